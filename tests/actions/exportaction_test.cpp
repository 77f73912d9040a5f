/*
 * Drives the grid-to-Excel button from click to opened workbook. A fixture builds a form whose
 * grid reads a small people table through a field catalogue, and a button that names that grid.
 * Each test clicks the button under a scripted desktop, then reads back the workbook the action
 * opened. SetUp points TMPDIR at a private folder and TearDown restores it, so the per-export
 * folders can be counted. The cases cover a missing spreadsheet application, a normal export, an
 * empty grid, a workbook the desktop refuses to open, and a cancelled progress window.
 */
#include "actions/actioncontext.h"
#include "actions/actions.h"
#include "controls/dbbutton.h"
#include "controls/dbstringgridex.h"
#include "controls/tform.h"
#include "platform/errors.h"
#include "platform/projectfolder.h"
#include "schema/fieldcatalogue.h"
#include "schema/sqlconnection.h"
#include "support/fixtures.h"
#include "support/printto.h"
#include "support/scriptedinteraction.h"
#include "workbookreader.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::ProjectFolder;
using tarvo::test::readWorkbook;
using tarvo::test::ScriptedInteraction;

namespace {

// A desktop whose spreadsheet application cannot be started.
class RefusingInteraction : public ScriptedInteraction {
public:
    // Records the URL through the base class so tests can still find the workbook's path, then
    // returns false as a desktop that cannot open it would.
    bool openUrl(const QUrl &url) override
    {
        ScriptedInteraction::openUrl(url);
        return false;
    }
};

// A form with a result grid over a small table of people and an Excel button naming it. The
// temporary folder is redirected so that what the export leaves there can be seen.
class GridExport : public testing::Test {
protected:
    void SetUp() override
    {
        // Both the old value and whether it was set are kept, because an unset TMPDIR must be
        // unset again rather than restored as an empty value.
        m_savedTmp = qgetenv("TMPDIR");
        m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QDir::cleanPath(temp.path()).toUtf8());

        // The catalogue is read from the project folder's tables.ini, so the folder is set first;
        // TearDown releases the catalogue and then clears the folder.
        setProjectFolder(folder.path());
        LoadFieldCatalogue(folder.file(u"tables.ini"_s));
        db.setDatabase(folder.file(u"grid.db"_s));
        db.open();
        // Person 1 has a date, a city and active=1. Person 2 has an upper-case Cyrillic name, no
        // date or city, active=0, and a note with a newline and XML-special characters, all of
        // which the export must carry through.
        for (const char *sql : {"CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT)",
                                "CREATE TABLE company (id INTEGER PRIMARY KEY, name TEXT)",
                                "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT, born TEXT, wake TEXT,"
                                " seen TEXT, active INTEGER, age INTEGER, id_city INTEGER, id_company INTEGER,"
                                " note TEXT, record_count INTEGER)",
                                "INSERT INTO city VALUES (1, 'Oslo')",
                                "INSERT INTO person VALUES (1, 'smith', '2024-03-07 00:00:00.000', NULL,"
                                " '2024-03-07 14:05:09.000', 1, 30, 1, NULL, 'n', 1)",
                                "INSERT INTO person VALUES (2, 'ИВАНОВ', NULL, NULL, NULL, 0, 25, NULL, NULL,"
                                " 'две\nстроки & <tag>', 2)"})
            db.execute(QString::fromUtf8(sql));

        form.setObjectName("frmMain");
        // The caption holds a colon, which CopiesTheGridAsShown expects to be left out of the
        // workbook's file name.
        form.setWindowTitle(u"People: Город"_s);
        grid = new TdbStringGridEx(&form);
        grid->setObjectName("grdPeople");
        grid->setDbSQLConnection(&db);
        grid->setDbGeneralTable(u"person"_s);
        // city.name comes in through person.id_city; person 2 has no city, so its City cell is
        // empty.
        grid->setDbListFields(u"person.name,person.born,person.active,city.name,person.note"_s);
        grid->setDbListFieldsNames(u"Имя,Born,Active,City,Note"_s);
        grid->setDbSortField(u"person.id"_s);
        form.addComponent(grid);
        button = new TdbButton(&form);
        button->setObjectName("bExcel");
        // These are set through properties by name rather than through the typed setters.
        button->setProperty("dbActionType", u"adbGridToExcel"_s);
        button->setProperty("dbResultControl", u"grdPeople"_s);
        form.addComponent(button);
    }
    void TearDown() override
    {
        if (m_hadTmp)
            qputenv("TMPDIR", m_savedTmp);
        else
            qunsetenv("TMPDIR");
        ReleaseFieldCatalogue();
        setProjectFolder(QString());
    }

    // Every test goes through the same dispatcher entry a real click uses, with the fixture's
    // shared context.
    void click() { OnButtonClick(*button, context); }

    QStringList exportFolders() const
    {
        return QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Returns an empty string when fewer URLs were opened than index needs, so a missing open
    // fails a comparison instead of reading out of range.
    QString openedWorkbook(const ScriptedInteraction &ui, std::size_t index) const
    {
        if (ui.openedUrls().size() <= index)
            return {};
        const QUrl url = ui.openedUrls()[index];
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        return url.toLocalFile();
    }

    ProjectFolder temp;
    // Built from the controls-grid fixture, whose tables.ini SetUp loads; temp starts empty and
    // receives the export folders.
    ProjectFolder folder{u"controls-grid"_s};
    SqlConnection db;
    TForm form;
    TdbStringGridEx *grid = nullptr;
    TdbButton *button = nullptr;
    ActionContext context;

private:
    QByteArray m_savedTmp;
    bool m_hadTmp = false;
};

TEST_F(GridExport, WithoutSpreadsheetApplicationShowsTheMessageThenOffersToSaveTheWorkbook)
{
    struct Case {
        const char *label;
        const char *chosen; // empty: the user cancels the save dialog
    };
    // Both cases expect the same single message and no export folder; only the saved case also
    // finds Oslo at row 1, column 3 of the chosen file.
    for (const Case c : {Case{"cancelled", ""}, Case{"saved", "kept.xlsx"}}) {
        SCOPED_TRACE(c.label);
        ScriptedInteraction ui;
        ui.setHasApplication(false);
        grid->dbExecute();
        // An empty chosen path makes the scripted save dialog answer as a cancel.
        const QString chosen = *c.chosen ? temp.file(QString::fromLatin1(c.chosen)) : QString();
        ui.expectMessage();
        ui.expectSaveFile(chosen);
        click();
        ui.verify();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u"Your computer does not have Excel."_s);
        EXPECT_EQ(ui.messages()[0].caption, u"Error"_s);
        EXPECT_TRUE(ui.openedUrls().empty());
        // Without an application nothing is written under the temporary folder, even when the user
        // saves the workbook elsewhere.
        EXPECT_TRUE(exportFolders().isEmpty());
        if (!chosen.isEmpty()) {
            EXPECT_EQ(readWorkbook(chosen).texts().value(1).value(3), u"Oslo"_s);
        }
    }
}

TEST_F(GridExport, CopiesTheGridAsShownIntoANewWorkbookAndOpensIt)
{
    ScriptedInteraction ui;
    grid->dbExecute();
    click();
    ASSERT_EQ(ui.openedUrls().size(), 1u);
    const QString path = openedWorkbook(ui, 0);
    // Named by the form's caption, a character no file name holds left out, and the day.
    EXPECT_EQ(QFileInfo(path).fileName(), u"People Город "_s + QDate::currentDate().toString(Qt::ISODate) + u".xlsx"_s);
    // In a folder of its own under the temporary folder, which outlives the action.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(), QDir::cleanPath(temp.path()));
    EXPECT_EQ(exportFolders().size(), 1);

    const auto book = readWorkbook(path);
    // The date is a date of the sheet, shown as the grid shows it.
    const QString bornSerial = QString::number(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 7)));
    // The rows hold what the grid shows, not the stored values: active 1 and 0 become Да and Нет,
    // the missing date becomes без даты, and the Cyrillic name and the note are recased as the
    // grid displays them.
    const QList<QStringList> expected = {
        {u"Имя"_s, u"Born"_s, u"Active"_s, u"City"_s, u"Note"_s},
        {u"smith"_s, bornSerial, u"Да"_s, u"Oslo"_s, u"n"_s},
        {u"Иванов"_s, u"без даты"_s, u"Нет"_s, u""_s, QString::fromUtf8("Две\nстроки & <tag>")},
    };
    EXPECT_EQ(book.texts(), expected);
    for (int r = 0; r < book.rows.size(); ++r) {
        ASSERT_EQ(book.rows[r].size(), 5) << r;
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            // Only the title row is shaded; every cell, titles included, has thin borders and
            // shrinks to fit.
            EXPECT_EQ(book.rows[r][c].fill, r == 0 ? u"FFC8C8C8"_s : QString());
            EXPECT_TRUE(book.rows[r][c].thinBorders);
            EXPECT_TRUE(book.rows[r][c].shrink);
        }
    }
    // Cell B2 is stored as type d with the ISO date and a month/day/year format, so the sheet
    // holds a real date rather than text.
    EXPECT_EQ(test::readSheet(path).rows.value(1).value(1),
              (test::SheetCell{u"d"_s, u"2024-03-07 00:00:00"_s, u"m\\/d\\/yy"_s}));
    // The first cell is the selection: no other one is named (a selection without cells is A1).
    for (const QString &selection : test::elements(book.sheetXml, u"(<selection [^>]*>)"_s))
        for (const char *attribute : {"activeCell", "sqref"})
            EXPECT_TRUE(!selection.contains(QLatin1String(attribute))
                        || selection.contains(QLatin1String(attribute) + u"=\"A1\""_s))
                << selection.toStdString();

    // Exporting the same grid again opens a second, separate workbook.
    click();
    // The second export gets its own folder and file, and the first workbook is left in place.
    ASSERT_EQ(ui.openedUrls().size(), 2u);
    EXPECT_NE(openedWorkbook(ui, 1), path);
    EXPECT_EQ(exportFolders().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(readWorkbook(openedWorkbook(ui, 1)).texts(), expected);
}

TEST_F(GridExport, EmptyGridExportsTitlesAndOneEmptyRow)
{
    ScriptedInteraction ui;
    db.execute(u"DELETE FROM person"_s);
    grid->dbExecute();
    click();
    const auto book = readWorkbook(openedWorkbook(ui, 0));
    // Even with no records the sheet has a second row of five empty cells, bordered and shrunk
    // like data.
    EXPECT_EQ(book.texts(), (QList<QStringList>{{u"Имя"_s, u"Born"_s, u"Active"_s, u"City"_s, u"Note"_s},
                                                {u""_s, u""_s, u""_s, u""_s, u""_s}}));
    for (const auto &cell : book.rows.value(1))
        EXPECT_TRUE(cell.thinBorders && cell.shrink);
}

TEST_F(GridExport, WorkbookTheDesktopCannotOpenIsReportedAsAnError)
{
    RefusingInteraction ui;
    grid->dbExecute();
    try {
        click();
        FAIL() << "no error raised";
    } catch (const Error &error) {
        ASSERT_EQ(ui.openedUrls().size(), 1u);
        // The raised error names the path the desktop refused, which is found from the recorded
        // URL.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(openedWorkbook(ui, 0))) << error.what();
    }
}

} // namespace

TEST_F(GridExport, CancelledExportOpensNothingAndLeavesNothingBehind)
{
    // Rows 3 through 1000 add 998 people, so the export runs long enough to report progress and
    // lets the scripted window cancel it.
    db.execute(u"WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"_s
               " INSERT INTO person (id, name) SELECT i, 'p' || i FROM n");
    grid->dbExecute();
    ScriptedInteraction ui;
    // The callback returns false at its first update, which cancels the export.
    ui.showProgressAfter(std::chrono::milliseconds(0), [](qint64) { return false; });
    EXPECT_THROW(click(), SilentAbort); // the guard shows no message for it
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    EXPECT_TRUE(ui.openedUrls().empty());
    // A cancelled export opens nothing and leaves no folder under the temporary folder.
    EXPECT_TRUE(exportFolders().empty());
}
