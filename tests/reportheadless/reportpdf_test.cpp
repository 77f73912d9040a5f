// The report engine in a program without widgets, as a command-line tool would use it: a
// QGuiApplication, nobody at the desktop, a template and an SQLite file in, a PDF out.
#include "platform/headlessinteraction.h"
#include "reportengine/reportengine.h"
#include "reportengine/reportpainter.h"
#include "schema/sqlconnection.h"
#include "support/externaltool.h"
#include "support/fixtures.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;

TEST(HeadlessReport, TemplateAndSqliteFileToPdf)
{
    const ProjectFolder folder;
    SqlConnection db;
    db.setDatabase(folder.file(QStringLiteral("customers.db")));
    db.open();
    db.execute(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, balance REAL)"));
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                              "INSERT INTO customers SELECT i, 'Customer ' || i, i * 1.5 FROM n"));

    ReportEngine engine;
    SqlQuery rows = db.query(QStringLiteral("SELECT id, name, balance FROM customers ORDER BY id"));
    engine.dataSet().connect(rows);
    engine.loadTemplate(fixturePath(QStringLiteral("report-list/list.trp")));
    const QString pdf = folder.file(QStringLiteral("customers.pdf"));
    exportPdf(engine.prepare(), pdf);

    EXPECT_TRUE(folder.read(QStringLiteral("customers.pdf")).startsWith("%PDF"));
    const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {pdf}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    const QString text = QString::fromUtf8(
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Customer list")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Customer 15")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Customers: 40")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Page 3 of 3")));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    HeadlessInteraction nobody;
    setInteraction(&nobody);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
