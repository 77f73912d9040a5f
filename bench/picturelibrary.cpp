// LoadPictureLibrary over 200 PNG and JPEG pictures (about 40 MB inflated) into TdbImage
// controls, against its floor in the same run: zlib inflating and Qt decoding the same pictures.
#include "schema/picturelibrary.h"
#include "app/librarypictures.h"
#include "controls/dbimage.h"
#include "controls/tform.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// One picture as the benchmark stores it: its name in the file, the format name handed to QImage
// when the floor decodes it, its encoded bytes, and those bytes deflated by zlib as they are
// written to the file.
struct Entry {
    QString name;
    QByteArray format;
    QByteArray picture;
    QByteArray stream;
};

// Encodes the image into memory in the given format; a quality of -1 leaves the choice to Qt. If
// the save fails, the result is empty.
QByteArray encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Noisy pictures, so that neither PNG nor JPEG shrinks them much: about 200 KB each.
QImage noise(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit word, so a line can be written as words:
        // the top byte is forced to 0xff and the other 24 bits are random.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
    }
    return image;
}

// Built once, on the first call of library(). The file holds a little-endian qint32 count, then
// for each picture its name length, its Latin-1 name, its inflated size and its zlib stream, with
// every length a little-endian qint32.
struct Library {
    QTemporaryDir dir;
    QString path;
    QList<Entry> entries;
    qint64 inflated = 0;

    Library()
    {
        // The first four bytes hold the count, which is filled in after the loop.
        QByteArray file(4, '\0');
        for (int i = 0; i < 200; ++i) {
            const bool png = i % 2 == 0;
            Entry e;
            // For example, i = 3 gives "Pictures.frmBench.img3.jpg", the same form and control
            // names that BM_LoadPictureLibrary creates.
            e.name = QStringLiteral("Pictures.frmBench.img%1.%2").arg(i).arg(png ? u"png"_s : u"jpg"_s);
            e.format = png ? "png" : "jpeg";
            e.picture = png ? encode(noise(256, 256, i), "PNG", -1) : encode(noise(420, 420, i), "JPEG", 95);
            // compressBound gives the largest size the stream can take, so compress2 at level 6
            // cannot overflow the buffer. The buffer is then cut to the length that compress2
            // reports.
            uLongf length = compressBound(uLong(e.picture.size()));
            e.stream.resize(qsizetype(length));
            compress2(reinterpret_cast<Bytef *>(e.stream.data()), &length,
                      reinterpret_cast<const Bytef *>(e.picture.constData()), uLong(e.picture.size()), 6);
            e.stream.resize(qsizetype(length));
            const QByteArray name = e.name.toLatin1();
            QByteArray header(4, '\0'), size(4, '\0');
            qToLittleEndian(qint32(name.size()), header.data());
            qToLittleEndian(qint32(e.picture.size()), size.data());
            file += header + name + size + e.stream;
            // The sum of the encoded sizes, which each benchmark reports as bytes processed per
            // iteration.
            inflated += e.picture.size();
            entries << e;
        }
        qToLittleEndian(qint32(entries.size()), file.data());
        path = dir.filePath(QStringLiteral("graphics.dll"));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file);
    }
};

Library &library()
{
    static Library instance;
    return instance;
}

void BM_LoadPictureLibrary(benchmark::State &state)
{
    Library &lib = library();
    tarvo::TForm form;
    form.setObjectName(QStringLiteral("frmBench"));
    // Adds one TdbImage for each entry, named img0 to img199, on a form named frmBench, so that
    // each name in the file has a control with the matching name.
    for (int i = 0; i < lib.entries.size(); ++i) {
        auto *image = new tarvo::TdbImage(&form);
        image->setObjectName(QStringLiteral("img%1").arg(i));
        form.addComponent(image);
    }
    for (auto _ : state)
        tarvo::LoadPictureLibrary(lib.path, tarvo::loadLibraryPicture);
    state.SetBytesProcessed(state.iterations() * lib.inflated);
}

void BM_Floor_InflateAndDecode(benchmark::State &state)
{
    Library &lib = library();
    for (auto _ : state)
        for (const Entry &e : lib.entries) {
            // The buffer is exactly the size that was stored for the picture, so uncompress fills
            // it completely.
            QByteArray out(e.picture.size(), Qt::Uninitialized);
            uLongf length = uLongf(out.size());
            uncompress(reinterpret_cast<Bytef *>(out.data()), &length,
                       reinterpret_cast<const Bytef *>(e.stream.constData()), uLong(e.stream.size()));
            QImage image;
            image.loadFromData(out, e.format.constData());
            benchmark::DoNotOptimize(image);
        }
    state.SetBytesProcessed(state.iterations() * lib.inflated);
}

// Registered floor first, so that the floor's row comes just before the loader's row in the
// output.
BENCHMARK(BM_Floor_InflateAndDecode)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LoadPictureLibrary)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
