// Every layer includes only itself and the layers below it. All layers share one include root,
// so an upward include of a header alone would still compile and link: this test is the guard.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Layers, EveryIncludePointsDown)
{
    // Every layer but platformui, the desktop that only the program's main.cpp installs.
    const QStringList everyLayer = {QStringLiteral("app"),          QStringLiteral("actions"),
                                    QStringLiteral("forms"),        QStringLiteral("reportui"),
                                    QStringLiteral("reportengine"), QStringLiteral("controls"),
                                    QStringLiteral("schema"),       QStringLiteral("platform")};
    // The layers each layer may use, as src/CMakeLists.txt links them.
    const QHash<QString, QStringList> below = {
        {QStringLiteral("platform"), {}},
        {QStringLiteral("platformui"), {QStringLiteral("platform")}},
        {QStringLiteral("schema"), {QStringLiteral("platform")}},
        {QStringLiteral("controls"), {QStringLiteral("schema"), QStringLiteral("platform")}},
        {QStringLiteral("forms"), {QStringLiteral("controls"), QStringLiteral("schema"), QStringLiteral("platform")}},
        {QStringLiteral("reportengine"), {QStringLiteral("schema"), QStringLiteral("platform")}},
        {QStringLiteral("reportui"),
         {QStringLiteral("reportengine"), QStringLiteral("schema"), QStringLiteral("platform")}},
        {QStringLiteral("actions"),
         {QStringLiteral("forms"), QStringLiteral("reportui"), QStringLiteral("reportengine"),
          QStringLiteral("controls"), QStringLiteral("schema"), QStringLiteral("platform")}},
        {QStringLiteral("app"),
         {QStringLiteral("actions"), QStringLiteral("forms"), QStringLiteral("reportui"),
          QStringLiteral("reportengine"), QStringLiteral("controls"), QStringLiteral("schema"),
          QStringLiteral("platform")}},
        // The project checker and the move of a database to a server are programs of their own
        // on top of the layers. The checker links no windows of the application.
        {QStringLiteral("check"),
         {QStringLiteral("actions"), QStringLiteral("forms"), QStringLiteral("reportui"),
          QStringLiteral("reportengine"), QStringLiteral("controls"), QStringLiteral("schema"),
          QStringLiteral("platform")}},
        {QStringLiteral("migrate"), everyLayer},
    };
    const QString src = QStringLiteral(TARVO_SOURCE_DIR "/src/");
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"(\w+)/)"),
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    QDirIterator it(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(src.size());
        const QString layer = path.section(u'/', 0, 0);
        if (!path.contains(u'/'))
            continue; // main.cpp sits above every layer
        if (!below.contains(layer)) {
            offenders << path + QStringLiteral(" (a folder this test does not know)");
            continue;
        }
        QFile file(src + path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (auto match = include.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
            const QString used = match.next().captured(1);
            if (used != layer && below.contains(used) && !below[layer].contains(used))
                offenders << path + QStringLiteral(" includes ") + used;
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// The report engine is for programs without windows too (a command-line tool, the fuzzers): none
// of its files, nor those of the layers below it, includes a header of Qt's widgets or printing,
// and none of their link lines names either. The headless report test links the engine without
// them and would fail to link on a call into widget code.
TEST(Layers, ReportEngineWithoutWidgets)
{
    const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    ASSERT_TRUE(QFileInfo::exists(headers + QStringLiteral("/QtWidgets/QWidget"))) << headers.toStdString();
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*<(?:\w+/)?(\w+)>)"),
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    for (const char *layer : {"reportengine", "schema", "platform"}) {
        QDirIterator it(QStringLiteral(TARVO_SOURCE_DIR "/src/") + QLatin1String(layer),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            for (auto match = include.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();) {
                const QString header = match.next().captured(1);
                for (const QString &module : {QStringLiteral("QtWidgets"), QStringLiteral("QtPrintSupport")})
                    if (QFileInfo::exists(headers + u'/' + module + u'/' + header))
                        offenders << QLatin1String(layer) + u'/' + it.fileName() + QStringLiteral(" includes ")
                                         + header;
            }
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();

    const QStringList links = QStringLiteral(TARVO_REPORTENGINE_LINKS).split(u'|');
    EXPECT_TRUE(links.contains(QStringLiteral("tarvo_schema"))) << TARVO_REPORTENGINE_LINKS;
    for (const QString &library :
         {QStringLiteral("Qt6::Widgets"), QStringLiteral("Qt6::PrintSupport"), QStringLiteral("tarvo_reportui")})
        EXPECT_FALSE(links.contains(library)) << TARVO_REPORTENGINE_LINKS;
}
