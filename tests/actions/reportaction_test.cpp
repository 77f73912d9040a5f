// The report button and the report designer command, on a hand-built form over a real SQLite
// file, and the demo project's two reports end to end.
#include "actions/actioncontext.h"
#include "actions/actions.h"
#include "actions/reportaction.h"
#include "app/application.h"
#include "app/tfrmmain.h"
#include "controls/dbbutton.h"
#include "controls/dbedit.h"
#include "controls/dbstringgridex.h"
#include "controls/tform.h"
#include "platform/errors.h"
#include "platform/projectfolder.h"
#include "reportengine/reportengine.h"
#include "reportui/reportdesigner.h"
#include "reportui/reportpreview.h"
#include "schema/sqlconnection.h"
#include "support/fixtures.h"
#include "support/printto.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <chrono>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::ProjectFolder;
using tarvo::test::ScriptedInteraction;

namespace {

// The texts of every prepared page, in page order.
QStringList printedTexts(const PreparedReport &report)
{
    QStringList texts;
    // Pages are walked in order and each page's items in order, so the list reads like the printed
    // report. Items whose text is empty are skipped, so blank layout items never show up in a
    // comparison.
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            if (!item.text.isEmpty())
                texts << item.text;
    return texts;
}

// Runs `click` expecting the preview; returns what it printed (empty when no preview opened).
QStringList previewOf(ScriptedInteraction &ui, const std::function<void()> &click)
{
    QStringList texts;
    // The handler is registered before `click` runs and reads the report while the preview is
    // still open. If no preview opens, `texts` stays empty, and callers treat that as no preview.
    // A failed ASSERT here only leaves the lambda.
    ui.expectModal([&](QDialog *dialog) {
        auto *preview = qobject_cast<ReportPreview *>(dialog);
        ASSERT_NE(preview, nullptr);
        texts = printedTexts(preview->report());
    });
    click();
    return texts;
}

// Returns an empty list when the data set has no column of that name, because a negative index
// ends the loop before any row is read.
QStringList column(const ReportDataSet &data, const QString &name)
{
    QStringList values;
    const int c = data.columnIndex(name);
    for (int r = 0; c >= 0 && r < data.rowCount(); ++r)
        values << data.text(r, c);
    return values;
}

class ReportActionTest : public ::testing::Test {
protected:
    ReportActionTest()
    {
        // The project folder is where the action looks for its templates: `reportFolder()` is this
        // path plus "Report". The destructor sets it back to empty so the next test does not
        // inherit it.
        setProjectFolder(folder.path());
        db.setDatabase(folder.file(QStringLiteral("shop.db")));
        db.open();
        // Order 1 has one line and order 2 has two (Engine, Notes), so the join has 3 rows and a
        // query filtered on id 2 prints two products.
        db.execute(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, number TEXT)"));
        db.execute(QStringLiteral(
            "CREATE TABLE order_lines (id INTEGER PRIMARY KEY, id_orders INTEGER, product TEXT, quantity INTEGER)"));
        db.execute(QStringLiteral("INSERT INTO orders VALUES (1, 'A-1'), (2, 'B-2')"));
        db.execute(QStringLiteral(
            "INSERT INTO order_lines VALUES (1, 1, 'Cards', 500), (2, 2, 'Engine', 1), (3, 2, 'Notes', 2)"));

        // Each component is named because the action finds controls by name: the result control
        // "gridOrders" and the "{edNote}" placeholder in the query.
        grid = add(new TdbStringGridEx(&form), "gridOrders");
        grid->setDbSQLConnection(&db);
        note = add(new TdbEdit(&form), "edNote");
        button = add(new TdbButton(&form), "bReport");
        button->setDbActionType(TdbButton::adbReport);
        button->setDbGeneralTableId(-1); // as the form loader leaves a report button
        button->setDbReportFile(QStringLiteral("lines.trp"));

        // The action reaches the form, the database and the report engine only through this
        // context, which `click()` passes on each time.
        context.mainWindow = &form;
        context.connection = &db;
        context.report = &engine;
    }
    ~ReportActionTest() override { setProjectFolder(QString()); }

    // The name is set before the component is added to the form, so the form never holds a
    // component without its name.
    template <class T> T *add(T *component, const char *name)
    {
        component->setObjectName(QString::fromLatin1(name));
        form.addComponent(component);
        return component;
    }

    // A `currentRow` of 0 leaves the row wherever `dbSQLExecute` put it, so a case can test a grid
    // with no chosen row.
    void fillGrid(const QString &sql, int currentRow)
    {
        grid->setDbSQL(sql);
        grid->dbSQLExecute();
        if (currentRow > 0)
            grid->setRow(currentRow);
    }

    // Calls the click handler directly with this fixture's context, instead of going through the
    // button's own signal.
    void click() { OnButtonClick(*button, context); }
    QString reportFolder() const { return folder.path() + QStringLiteral("Report"); }

    // Members are built in declaration order and destroyed in reverse. So `ui` exists before every
    // other member and outlives them, and `folder` exists before `db` opens a file in it.
    ScriptedInteraction ui;
    ProjectFolder folder{QStringLiteral("report-action-shop")};
    SqlConnection db;
    ReportEngine engine;
    TForm form;
    TdbStringGridEx *grid = nullptr;
    TdbEdit *note = nullptr;
    TdbButton *button = nullptr;
    ActionContext context;
};

} // namespace

// Two ways a grid can lack a usable record: it has no rows at all (a note), or its id column is
// NULL (an error). In both cases the action must stop before it runs the button's query.
TEST_F(ReportActionTest, GridWithoutAUsableRowStopsBeforeTheQuery)
{
    const struct {
        const char *gridSql, *text, *caption;
    } cases[] = {
        {"SELECT id, number FROM orders WHERE 0", "Please, select record in grid.", "Info"},
        {"SELECT NULL AS id, number FROM orders", "Unable to determine the record ID", "Error"},
    };
    // A data set with a marker column "earlier". It is still there at the end of each case, which
    // proves the button's query was never run.
    engine.setDataSet(ReportDataSet({QStringLiteral("earlier")}, {{1}}));
    button->setDbResultControl(QStringLiteral("gridOrders"));
    button->setDbSQL(QStringLiteral("SELECT number, 'x' AS product, 1 AS quantity FROM orders"));
    for (const auto &c : cases) {
        fillGrid(QString::fromLatin1(c.gridSql), 1);
        const std::size_t before = ui.messages().size();
        ui.expectMessage();
        click(); // no preview expected
        ASSERT_EQ(ui.messages().size(), before + 1) << c.gridSql;
        EXPECT_EQ(ui.messages().back().text, QString::fromLatin1(c.text));
        EXPECT_EQ(ui.messages().back().caption, QString::fromLatin1(c.caption));
        // The button's record id is left at -1, so a refused click stores nothing on the button.
        EXPECT_EQ(button->dbGeneralTableId(), -1);
        EXPECT_EQ(engine.dataSet().columns(), QStringList{QStringLiteral("earlier")});
    }
}

// One query, three ways of choosing the record: nothing, an id on the button, or the current grid
// row.
TEST_F(ReportActionTest, RecordIdAndFormValuesArePutIntoTheQuery)
{
    // "$Id" inside a literal shows what the text became; the edit's quote must stay inside it.
    note->setText(QStringLiteral("O'Brien"));
    button->setDbSQL(QStringLiteral("SELECT '$Id/{edNote}' AS number, 'p' AS product, 1 AS quantity"));
    const struct {
        const char *resultControl;
        int buttonId, gridRow;
        const char *expected;
    } cases[] = {
        {"", -1, 0, "$Id/O'Brien"},         // nothing chosen: left for the designer to see
        {"", 7, 0, "7/O'Brien"},            // a form showing record 7
        {"gridOrders", -1, 2, "2/O'Brien"}, // the grid's current row
    };
    for (const auto &c : cases) {
        fillGrid(QStringLiteral("SELECT id, number FROM orders ORDER BY id"), c.gridRow);
        button->setDbResultControl(QString::fromLatin1(c.resultControl));
        button->setDbGeneralTableId(c.buttonId);
        const QStringList printed = previewOf(ui, [&] { click(); });
        // The grid case picks row 2 of an `ORDER BY id` list, whose id is 2; that id replaces
        // "$Id".
        EXPECT_TRUE(printed.contains(QStringLiteral("Order ") + QString::fromUtf8(c.expected)))
            << c.expected << ": " << printed.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(engine.dataSet().name(), QStringLiteral("Report"));
    }
    // After the grid case, the button holds the id taken from the grid row, so the action writes
    // the chosen id back to the button.
    EXPECT_EQ(button->dbGeneralTableId(), 2);
}

// Here the placeholder is written "$ID" in capitals and is still replaced. Row 2 is order 2, so
// the preview shows B-2 with its lines Engine 1 and Notes 2, in line-id order.
TEST_F(ReportActionTest, PreviewShowsTheChosenOrderAndAnEmptyQueryKeepsItsData)
{
    button->setDbResultControl(QStringLiteral("gridOrders"));
    button->setDbSQL(
        QStringLiteral("SELECT number, product, quantity FROM orders JOIN order_lines ON id_orders = orders.id "
                       "WHERE orders.id = $ID ORDER BY order_lines.id"));
    fillGrid(QStringLiteral("SELECT id, number FROM orders ORDER BY id"), 2);
    const QStringList second = previewOf(ui, [&] { click(); });
    EXPECT_EQ(second, QStringList({u"Order B-2"_s, u"Engine"_s, u"1"_s, u"Notes"_s, u"2"_s}));
    // The template is looked up in the project's Report folder, under the file name set on the
    // button.
    EXPECT_EQ(engine.fileName(), reportFolder() + QStringLiteral("/lines.trp"));

    // No query: the rows of the previous run, whatever the grid now points at.
    button->setDbSQL(QString());
    // Moving the grid back to order 1 has no effect here: with no query, the action uses the data
    // set already held by the engine.
    grid->setRow(1);
    EXPECT_EQ(previewOf(ui, [&] { click(); }), second);
}

TEST_F(ReportActionTest, WithoutATemplateTheDesignerOpensOnAClearedReportWithTheQueryData)
{
    // A template is loaded first and the designer folders are pointed elsewhere. The checks inside
    // the handler then prove that the action clears the template and resets both folders to the
    // Report folder.
    engine.loadTemplate(reportFolder() + QStringLiteral("/lines.trp"));
    engine.setDesignerFolders(QStringLiteral("/elsewhere"), QStringLiteral("/elsewhere"));
    button->setDbReportFile(QString());
    button->setDbSQL(QStringLiteral("SELECT product, quantity FROM order_lines ORDER BY id"));
    ui.expectModal([&](QDialog *dialog) {
        auto *designer = qobject_cast<ReportDesigner *>(dialog);
        ASSERT_NE(designer, nullptr);
        EXPECT_TRUE(engine.fileName().isEmpty());
        EXPECT_EQ(engine.designerOpenFolder(), reportFolder());
        EXPECT_EQ(engine.designerSaveFolder(), reportFolder());
        // A new table of the query's columns, not the template loaded before.
        EXPECT_NE(engine.reportTemplate().title, QStringLiteral("Order lines"));
        ASSERT_NE(engine.reportTemplate().band(BandType::MasterData), nullptr);
        EXPECT_TRUE(engine.reportTemplate().missingFields(engine.dataSet()).isEmpty());
        QStringList fields;
        for (int i = 0; i < designer->fieldList()->count(); ++i)
            fields << designer->fieldList()->item(i)->text();
        EXPECT_TRUE(fields.join(QLatin1Char('|')).contains(QStringLiteral("product")))
            << fields.join(QLatin1Char('|')).toStdString();
    });
    click();
    // After the designer closes, the engine still holds the query's rows, all three lines in id
    // order.
    EXPECT_EQ(column(engine.dataSet(), QStringLiteral("product")), QStringList({u"Cards"_s, u"Engine"_s, u"Notes"_s}));
}

// The preview run leaves a template and 3 joined rows in the engine. The designer command then
// opens them again without touching the closed database.
TEST_F(ReportActionTest, DesignerCommandKeepsTheReportAsLastUsed)
{
    button->setDbSQL(
        QStringLiteral("SELECT number, product, quantity FROM orders JOIN order_lines ON id_orders = orders.id"));
    previewOf(ui, [&] { click(); });
    db.close(); // the command must not run a query

    ui.expectModal([&](QDialog *dialog) {
        ASSERT_NE(qobject_cast<ReportDesigner *>(dialog), nullptr);
        EXPECT_EQ(engine.designerOpenFolder(), reportFolder());
        EXPECT_EQ(engine.designerSaveFolder(), reportFolder());
    });
    mniReportClick(engine);
    EXPECT_EQ(engine.fileName(), reportFolder() + QStringLiteral("/lines.trp"));
    EXPECT_EQ(engine.reportTemplate().title, QStringLiteral("Order lines"));
    EXPECT_EQ(engine.dataSet().rowCount(), 3);
}

// The message puts a carriage return between the sentence and the full path of the missing file.
TEST_F(ReportActionTest, MissingTemplateNamesThePathOnItsOwnLine)
{
    button->setDbReportFile(QStringLiteral("nope.trp"));
    button->setDbSQL(QStringLiteral("SELECT number FROM orders"));
    ui.expectMessage();
    click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              QStringLiteral("Report file not found:\r") + reportFolder() + QStringLiteral("/nope.trp"));
    EXPECT_EQ(ui.messages()[0].caption, QStringLiteral("Error"));
}

// After a good run, each failure (a template that does not parse, a query that cannot run, a query
// that fails partway) must reach the caller as an exception and must leave the earlier rows in the
// engine.
TEST_F(ReportActionTest, FailuresReachTheCallerAndLeaveThePreviousDataIntact)
{
    button->setDbSQL(
        QStringLiteral("SELECT number, product, quantity FROM orders JOIN order_lines ON id_orders = orders.id"));
    const QStringList first = previewOf(ui, [&] { click(); });

    button->setDbReportFile(QStringLiteral("bad.trp"));
    // Only ParseError is caught. Any other exception leaves the test and fails it, as does a click
    // that throws nothing.
    try {
        click();
        ADD_FAILURE() << "a template that is no XML was accepted";
    } catch (const ParseError &e) {
        EXPECT_TRUE(e.message().contains(reportFolder() + QStringLiteral("/bad.trp"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("not valid XML"))) << e.what();
    }

    button->setDbReportFile(QStringLiteral("lines.trp"));
    // -9223372036854775807 - 1 is the smallest 64-bit integer, and SQLite's `abs` has no 64-bit
    // result for it, so the second row raises an error during reading.
    const char *failing[] = {
        "SELECT number, product FROM no_such_table",
        // The second row overflows: the error comes while the rows are read, not when prepared.
        "SELECT 'X' AS number, abs(v) AS product, 1 AS quantity "
        "FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775807 - 1)",
    };
    for (const char *sql : failing) {
        button->setDbSQL(QString::fromLatin1(sql));
        EXPECT_THROW(click(), DatabaseError) << sql;
    }
    button->setDbSQL(QString());
    // With an empty query the action reuses the engine's rows, so getting the first output again
    // proves that none of the failures changed them.
    EXPECT_EQ(previewOf(ui, [&] { click(); }), first);
}

TEST_F(ReportActionTest, CancelWhileReadingOrPreparingOpensNoPreview)
{
    button->setDbSQL(
        QStringLiteral("SELECT number, product, quantity FROM orders JOIN order_lines ON id_orders = orders.id"));
    previewOf(ui, [&] { click(); });
    // Rows enough for the progress of reading them and of laying them out.
    button->setDbSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                                    " SELECT 'A-1' AS number, 'p' || i AS product, i AS quantity FROM n"));
    // Progress answers "continue" only while fewer windows than `cancelled` are open. With 1, the
    // first window (reading) is cancelled, and the engine keeps the 3 rows from the earlier run.
    // With 2, reading finishes and the second window (preparing) is cancelled, leaving all 300
    // rows.
    for (const std::size_t cancelled : {1u, 2u}) { // the window of reading the rows, of preparing
        SCOPED_TRACE(cancelled);
        ScriptedInteraction desktop; // strict: a preview would be an unexpected modal form
        desktop.showProgressAfter(std::chrono::milliseconds(0),
                                  [&](qint64) { return desktop.progressWindows().size() < cancelled; });
        EXPECT_THROW(click(), SilentAbort);
        EXPECT_EQ(desktop.progressWindows().size(), cancelled);
        EXPECT_EQ(engine.dataSet().rowCount(), cancelled == 1 ? 3 : 300); // reading keeps the data
    }
}

// The demo project as a user runs it: sample data, the customer list, then an order's invoice.
TEST(ReportDemo, CustomerListAndInvoiceShowTheSampleData)
{
    ScriptedInteraction ui;
    ProjectFolder folder;
    // `TARVO_SOURCE_DIR` is a build-time macro that is pasted into the literal. Each demo file is
    // copied into a fresh project folder under the same relative path.
    const QString demo = QStringLiteral(TARVO_SOURCE_DIR "/examples/demo");
    for (QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString from = it.next();
        folder.write(QDir(demo).relativeFilePath(from), [&] {
            QFile f(from);
            // A file that cannot be opened is written as empty rather than skipped.
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
    }
    setProjectFolder(folder.path());
    // A local guard resets the project folder when the test ends, even when an ASSERT returns
    // early.
    struct Restore {
        ~Restore() { setProjectFolder(QString()); }
    } restore;

    ApplicationWindows windows;
    ASSERT_TRUE(windows.showMainWindow());
    TfrmMain &main = windows.frmMain();
    auto buttonOf = [](FormBase &form, const char *name) {
        auto *b = qobject_cast<TdbButton *>(form.findComponent(QString::fromLatin1(name)));
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    // The sample button fills the database that the customer list and the invoice then read.
    buttonOf(main, "bSample")->click();

    const QStringList list = previewOf(ui, [&] { buttonOf(main, "bReport")->click(); });
    for (const char *expected :
         {"Customer list", "Ada Lovelace", "Oslo", "+47 555 0101", "ada@example.org", "Customers: 3", "Page 1 of 1"})
        EXPECT_TRUE(list.contains(QString::fromUtf8(expected)))
            << expected << ": " << list.join(QLatin1Char('|')).toStdString();

    auto *customers = qobject_cast<TdbStringGridEx *>(main.findComponent(QStringLiteral("gridCustomers")));
    ASSERT_NE(customers, nullptr);
    // The search fills the customer grid; the demo's sample data holds 3 customers.
    buttonOf(main, "bSearch")->click();
    ASSERT_EQ(customers->dbListId().size(), 3);
    customers->setRow(1); // Ada Lovelace, the first by name
    QStringList invoice;
    // The edit form opens as a modal dialog. Its handler chooses order A-1001 and clicks the
    // invoice button, whose preview is caught by the nested `previewOf` while the form is still
    // open.
    ui.expectModal([&](QDialog *dialog) {
        auto *form = dynamic_cast<FormBase *>(dialog);
        ASSERT_NE(form, nullptr);
        auto *orders = qobject_cast<TdbStringGridEx *>(form->findComponent(QStringLiteral("gridOrders")));
        ASSERT_NE(orders, nullptr);
        ASSERT_EQ(orders->dbListId().size(), 2);
        orders->setRow(1); // A-1001
        invoice = previewOf(ui, [&] { buttonOf(*form, "bInvoice")->click(); });
    });
    buttonOf(main, "bEdit")->click();
    // Shows that the nested handlers ran and produced a preview; without this, the `contains`
    // checks below would say little about an empty list.
    ASSERT_FALSE(invoice.isEmpty());
    // Dates and money in the test's locale (en_US), formatted by the template.
    for (const char *expected : {"No. A-1001", "11/2/26", "Ada Lovelace", "Analytical engine", "1,200.50",
                                 "Punched cards", "500", "0.25", "125.00", "$1,325.50"})
        EXPECT_TRUE(invoice.contains(QString::fromUtf8(expected)))
            << expected << ": " << invoice.join(QLatin1Char('|')).toStdString();
    // The other order's text must not appear, which shows that the invoice is limited to the
    // chosen order. In the expected figures above, 125.00 is 500 × 0.25, and $1,325.50 is 1,200.50
    // + 125.00.
    EXPECT_FALSE(invoice.join(QLatin1Char('|')).contains(QStringLiteral("Notes on the engine")));
}
