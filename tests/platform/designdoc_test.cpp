// docs/DESIGN.md tells a maintainer where things are: every path of the tree and every
// `Type::member` it names must still exist, so the page cannot drift from the code unnoticed.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kRoot = QStringLiteral(TARVO_SOURCE_DIR "/");

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every header of src/ and tests/ with its text, where types are declared.
QList<QPair<QString, QString>> headers()
{
    QList<QPair<QString, QString>> found;
    for (const QString &folder : {QStringLiteral("src"), QStringLiteral("tests")}) {
        QDirIterator it(kRoot + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.append({path, readText(path)});
        }
    }
    return found;
}

// The code spans of the page: `...`.
QStringList codeSpans(const QString &text)
{
    static const QRegularExpression span(QStringLiteral("`([^`\\n]+)`"));
    QStringList spans;
    for (auto match = span.globalMatch(text); match.hasNext();)
        spans << match.next().captured(1);
    return spans;
}

// Whether some file declares `type` (a class, struct or enum) and names `member` too.
bool memberExists(const QList<QPair<QString, QString>> &files, const QString &type, const QString &member)
{
    const QRegularExpression declaration(
        QStringLiteral(R"(\b(class|struct|enum(\s+class)?)\s+%1\b[^;])").arg(QRegularExpression::escape(type)));
    const QRegularExpression name(QStringLiteral(R"(\b%1\b)").arg(QRegularExpression::escape(member)));
    for (const auto &[path, text] : files)
        if (declaration.match(text).hasMatch() && name.match(text).hasMatch())
            return true;
    return false;
}

} // namespace

TEST(DesignDoc, NamedPathsAndMembersExist)
{
    const QString page = readText(kRoot + QStringLiteral("docs/DESIGN.md"));
    ASSERT_FALSE(page.isEmpty());
    const auto files = headers();
    static const QRegularExpression path(QStringLiteral(R"(^(src|tests|docs|scripts|bench|fuzz)/[\w./-]*$)"));
    static const QRegularExpression member(QStringLiteral(R"(^(\w+)::(\w+)(\(\))?$)"));
    static const QRegularExpression pair(QStringLiteral(R"(^(.*)\.h/\.cpp$)"));
    QStringList missing;
    int paths = 0, members = 0;
    for (const QString &span : codeSpans(page)) {
        if (path.match(span).hasMatch()) {
            ++paths;
            // "dir/file.h/.cpp" names both files.
            const auto both = pair.match(span);
            const QStringList named = both.hasMatch() ? QStringList{both.captured(1) + QStringLiteral(".h"),
                                                                    both.captured(1) + QStringLiteral(".cpp")}
                                                      : QStringList{span};
            for (const QString &file : named)
                if (!QFileInfo::exists(kRoot + file) && !file.contains(QLatin1String("xxx")))
                    missing << file;
        } else if (const auto m = member.match(span); m.hasMatch()) {
            ++members;
            if (!memberExists(files, m.captured(1), m.captured(2)))
                missing << span;
        }
    }
    // The page names many of each; none found means the patterns no longer read it.
    EXPECT_GT(paths, 10);
    EXPECT_GT(members, 5);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
}
