// The picture container graphics.dll: its format read forward, damage reported per entry, and
// the entries delivered into TdbImage controls of open forms.
#include "app/librarypictures.h"
#include "controls/dbimage.h"
#include "controls/dbimagedatabase.h"
#include "controls/tform.h"
#include "platform/errors.h"
#include "schema/picturelibrary.h"
#include "support/fixtures.h"
#include "support/pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace tarvo {
namespace {

using test::int32;

// Compresses `data` into a zlib stream at the fastest level; the buffer is first sized to
// compressBound, the most the output can take, and then cut to the length compress2 writes back
// into `length`.
QByteArray zlibStream(const QByteArray &data)
{
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), Z_BEST_SPEED);
    out.resize(qsizetype(length));
    return out;
}

// Builds one container entry: a 32-bit name length, the name, the stated uncompressed size and
// then the zlib stream, with no length for the stream, so the reader finds its end only by
// inflating it. The default `statedSize` of -1 states the picture's true size; any other value
// lets a test state a wrong one.
QByteArray entry(const QByteArray &name, const QByteArray &picture, qint32 statedSize = -1)
{
    return int32(name.size()) + name + int32(statedSize < 0 ? qint32(picture.size()) : statedSize)
           + zlibStream(picture);
}

// Square picture of `side` pixels, so the image size seen on a control after loading tells which
// entry reached it.
QByteArray picture(const char *format, int side)
{
    return test::anyPicture(format, side, side);
}

// What the callback received, in delivery order; both lists grow in the same call, so their
// indexes stay paired.
struct Delivered {
    QStringList names;
    QList<QByteArray> pictures;
};

class PictureLibrary : public ::testing::Test {
protected:
    // Reads `bytes` as graphics.dll and records what reaches the callback.
    Delivered read(const QByteArray &bytes)
    {
        // Each call overwrites graphics.dll, so one test can read several containers in turn.
        folder.write(QStringLiteral("graphics.dll"), bytes);
        Delivered delivered;
        // Errors from the loader leave this method uncaught, so a damaged container returns
        // nothing and the caller sees the exception.
        LoadPictureLibrary(folder.file(QStringLiteral("graphics.dll")),
                           [&](const QByteArray &picture, const QString &name) {
                               delivered.names << name;
                               delivered.pictures << picture;
                           });
        return delivered;
    }

    test::ProjectFolder folder;
};

TEST_F(PictureLibrary, ReadsConsecutiveEntriesWithoutACompressedLength)
{
    const QByteArray first(3000, 'a'), second("second picture");
    // The bytes after the second entry show that reading stops after the counted entries, without
    // reading or rejecting what follows.
    const Delivered got = read(int32(2) + entry("Pictures.frmMain.imgA.png", first)
                               + entry("\xcf\xf0.frmMain.imgB.png", second) + QByteArray("trailing"));
    EXPECT_EQ(got.names, QStringList({u"Pictures.frmMain.imgA.png"_s, u"Пр.frmMain.imgB.png"_s}));
    ASSERT_EQ(got.pictures.size(), 2);
    EXPECT_EQ(got.pictures[0], first);
    EXPECT_EQ(got.pictures[1], second);

    for (qint32 none : {0, -1}) // the count alone decides; what follows is not read
        EXPECT_TRUE(read(int32(none) + entry("x.frmMain.imgA.png", first)).names.isEmpty());
    // A stated size of 0 with the stream of empty input must read without an error.
    EXPECT_TRUE(read(int32(1) + entry("x.f.c.png", QByteArray())).pictures.value(0).isEmpty());
}

TEST_F(PictureLibrary, DamageRaisesParseErrorNamingTheEntryAfterEarlierEntriesArrived)
{
    // `good` always comes first, so every error must name entry 2 while entry 1 has already been
    // delivered.
    const QByteArray data(500, 'p');
    const QByteArray good = entry("x.frmMain.imgGood.png", data);
    const QByteArray name = "x.frmMain.imgBad.png";
    QByteArray damaged = entry(name, data);
    // The offset skips the 4-byte name length, the 20-byte name, the 4-byte stated size and the
    // 2-byte zlib header: 4 + 20 + 4 + 2 = 30. In 0x07 the low bit marks the final block and the
    // next two bits are 3, which deflate reserves.
    damaged[4 + name.size() + 4 + 2] = char(0x07); // first deflate block: an invalid block type
    // The bare stream of `data`, placed after hand-built headers so those cases differ from a good
    // entry only in the field under test.
    const QByteArray stream = zlibStream(data);

    const struct {
        const char *what;
        QByteArray second;
        const char *reason;
    } cases[] = {
        {"negative name length", int32(-5) + name, "name length -5"},
        {"name length over the bound", int32(kMaxPictureNameLength + 1) + QByteArray(70000, 'n'), "name length 65537"},
        {"name longer than the file", int32(100) + name, "name length 100"},
        {"negative size", int32(name.size()) + name + int32(-1) + stream, "picture size -1"},
        {"size over the bound", int32(name.size()) + name + int32(kMaxPictureSize + 1) + stream,
         "picture size 268435457"},
        {"file ends in the size", int32(name.size()) + name + QByteArray(2, '\0'), "ends before the picture size"},
        {"stream cut short", entry(name, data).chopped(8), "ends early"},
        {"damaged stream", damaged, "damaged"},
        {"more than stated", entry(name, data, 499), "more than the stated 499"},
        {"fewer than stated", entry(name, data, 501), "500 bytes instead of the stated 501"},
        {"stated size far above the stream", entry(name, data, kMaxPictureSize), "instead of the stated"},
    };
    // Each case writes a count of 2, the good entry, then the case's bytes as the second entry.
    for (const auto &c : cases) {
        Delivered got;
        folder.write(QStringLiteral("graphics.dll"), int32(2) + good + c.second);
        try {
            LoadPictureLibrary(folder.file(QStringLiteral("graphics.dll")),
                               [&](const QByteArray &, const QString &n) { got.names << n; });
            // Reached only when the loader returns normally, which no case allows.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ParseError &error) {
            EXPECT_TRUE(error.message().contains(u"graphics.dll"_s)) << c.what;
            // Entries are numbered from 1, so the faulty second entry is "entry 2".
            EXPECT_TRUE(error.message().contains(u"entry 2"_s)) << c.what << ": " << error.what();
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.reason))) << c.what << ": " << error.what();
        }
        // Checked on both paths: the good entry must already have reached the callback before the
        // damaged one was found, not held back until the whole file was read.
        EXPECT_EQ(got.names, QStringList{u"x.frmMain.imgGood.png"_s}) << c.what;
    }
}

TEST_F(PictureLibrary, TruncatedCountOrMissingFileRaises)
{
    // Two bytes cannot hold the 4-byte count, and a count of 3 with nothing after it ends before
    // the first name length; both raise ParseError rather than returning fewer entries.
    EXPECT_THROW(read(QByteArray(2, '\1')), ParseError);
    EXPECT_THROW(read(int32(3)), ParseError);
    // A file that does not exist raises FileError, a type apart from format damage.
    EXPECT_THROW(LoadPictureLibrary(folder.file(QStringLiteral("absent.dll")), [](auto &&...) {}), FileError);
}

class PictureLibraryForms : public PictureLibrary {
protected:
    // Both forms carry the object name frmMain, so a test can see which one receives a picture
    // addressed to that form.
    PictureLibraryForms()
    {
        main.setObjectName(QStringLiteral("frmMain"));
        twin.setObjectName(QStringLiteral("frmMain"));
        for (const char *name : {"imgLogo", "imgPhoto", "imgIcon", "imgGif", "imgBmp", "imgTif"})
            images[name] = add<TdbImage>(main, name);
        twinLogo = add<TdbImage>(twin, "imgLogo");
        dbImage = add<TdbImageDataBase>(main, "imgDb");
    }
    // Creates a control with `form` as its parent, names it and registers it with the form.
    template <class T> T *add(TForm &form, const char *name)
    {
        auto *control = new T(&form);
        control->setObjectName(QString::fromLatin1(name));
        form.addComponent(control);
        return control;
    }
    // Image size currently shown by a named control on `main`; at() throws for a name the
    // constructor did not create.
    QSize sizeOf(const char *name) const { return images.at(name)->picture().image().size(); }

    TForm main, twin;
    std::map<std::string, TdbImage *> images;
    TdbImage *twinLogo;
    // A control of another type with a matching entry name, to show that only TdbImage controls
    // take pictures.
    TdbImageDataBase *dbImage;
};

TEST_F(PictureLibraryForms, RealPicturesReachTheNamedImagesByTheNameRules)
{
    // The count of 13 matches the entries that follow. The sides 90 to 93 belong to entries that
    // must not land, so any of them on imgPhoto would show a broken name rule; extensions match in
    // any case (PNG, Gif).
    const QByteArray container = int32(13) + entry("Pictures.frmMain.imgLogo.PNG", picture("PNG", 10))
                                 + entry("Pictures.FRMMAIN.imgPhoto.png", picture("PNG", 90)) + // form names are exact
                                 entry("Pictures.frmMain.IMGPHOTO.png", picture("PNG", 91)) +   // so are control names
                                 entry("frmMain.imgPhoto.png", picture("PNG", 92)) +            // three parts
                                 entry("a.b.frmMain.imgPhoto.png", picture("PNG", 93)) +        // five parts
                                 entry("Pictures.frmMain.imgPhoto.jpeg", picture("JPEG", 11))
                                 + entry("Pictures.frmMain.imgIcon.jpg", picture("JPEG", 12))
                                 + entry("Pictures.frmMain.imgGif.Gif", picture("GIF", 13))
                                 + entry("Pictures.frmMain.imgBmp.bmp", picture("BMP", 14))
                                 + entry("Pictures.frmMain.imgTif.tif", picture("TIFF", 15)) + // unknown format
                                 entry("Pictures.frmMain.imgDb.png", picture("PNG", 16)) +     // not a TdbImage
                                 entry("Pictures.frmMain.imgNone.png", picture("PNG", 17))
                                 + entry("Later.frmMain.imgBmp.png", picture("PNG", 18)); // the later entry wins
    folder.write(QStringLiteral("graphics.dll"), container);
    // loadLibraryPicture is the callback that delivers each entry to the controls of open forms.
    LoadPictureLibrary(folder.file(QStringLiteral("graphics.dll")), loadLibraryPicture);

    EXPECT_TRUE(images.at("imgLogo")->picture().isNull()); // the last matching form takes it
    EXPECT_EQ(twinLogo->picture().image().size(), QSize(10, 10));
    // 11 comes from the .jpeg entry; the four imgPhoto entries before it were all skipped by the
    // name rules.
    EXPECT_EQ(sizeOf("imgPhoto"), QSize(11, 11));
    EXPECT_EQ(sizeOf("imgIcon"), QSize(12, 12));
    EXPECT_EQ(sizeOf("imgGif"), QSize(13, 13));
    // The .bmp entry first sets 14, then the last entry sets 18; its first part differs, so only
    // form, control and extension decide the target.
    EXPECT_EQ(sizeOf("imgBmp"), QSize(18, 18));
    // The TIFF entry is skipped without an error, since loading went on to the entries after it.
    EXPECT_TRUE(images.at("imgTif")->picture().isNull());
    EXPECT_TRUE(dbImage->picture().isNull());
}

TEST_F(PictureLibraryForms, PictureTheDecoderRejectsEndsLoadingAtThatEntry)
{
    // The middle entry holds bytes no JPEG decoder accepts, between two valid PNG entries.
    folder.write(QStringLiteral("graphics.dll"), int32(3) + entry("P.frmMain.imgLogo.png", picture("PNG", 10))
                                                     + entry("P.frmMain.imgPhoto.jpg", QByteArray("not a jpeg"))
                                                     + entry("P.frmMain.imgIcon.png", picture("PNG", 12)));
    try {
        LoadPictureLibrary(folder.file(QStringLiteral("graphics.dll")), loadLibraryPicture);
        ADD_FAILURE() << "no error";
    } catch (const ParseError &error) {
        // The error names the entry by its full name.
        EXPECT_TRUE(error.message().contains(u"P.frmMain.imgPhoto.jpg"_s)) << error.what();
    }
    // The first entry was applied before the failure, on twin as the last frmMain form; the third
    // was never reached.
    EXPECT_EQ(twinLogo->picture().image().size(), QSize(10, 10));
    EXPECT_TRUE(images.at("imgIcon")->picture().isNull());
}

} // namespace
} // namespace tarvo
