/*
 * Exercises TdbStringGridEx as a search list. From its list fields, filter controls, parent table
 * and sort field it builds a SELECT with joins and conditions, runs it on a small database, fills
 * formatted cells, and keeps each row's person.id in dbListId. The Grid fixture points the project
 * folder at a test folder, loads the field catalogue from it, creates and fills the tables, and
 * puts the grid on a form as grdPeople with person as its main table. Controls made by add join
 * the same form, so the grid finds them by name. The checks read the statement rendered by
 * lastSearch(), the cells, the ids, and the messages and clipboard texts recorded by
 * ScriptedInteraction. Further cases cover SQL mode, the popup menu, and title clicks that sort by
 * the locale's rules.
 */
#include "controls/dbbutton.h"
#include "controls/dbcheckbox.h"
#include "controls/dbcombobox.h"
#include "controls/dbdatetimepicker.h"
#include "controls/dbedit.h"
#include "controls/dbeditcount.h"
#include "controls/dbmemo.h"
#include "controls/dbmonthcalendar.h"
#include "controls/dbstringgridex.h"
#include "controls/gridmodel.h"
#include "controls/tform.h"
#include "platform/errors.h"
#include "platform/projectfolder.h"
#include "schema/fieldcatalogue.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"
#include "support/fixtures.h"
#include "support/localescope.h"
#include "support/printto.h"
#include "support/scriptedinteraction.h"

#include <QDate>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::LocaleScope;
using tarvo::test::ProjectFolder;
using tarvo::test::ScriptedInteraction;

namespace {

// A form with one grid named grdPeople on a small database of people, cities and companies.
class Grid : public testing::Test {
protected:
    void SetUp() override
    {
        // The project folder is set first, because the catalogue file and the database file are
        // both taken from it.
        setProjectFolder(folder.path());
        LoadFieldCatalogue(folder.file(u"tables.ini"_s));
        db.setDatabase(folder.file(u"grid.db"_s));
        db.open();
        // Person 2 holds an unreadable born text and an upper-case Cyrillic name. Person 3 holds a
        // double quote in its name and a percent sign in its note. These rows give edge cases for
        // date formatting, quoting and LIKE.
        for (const char *sql :
             {"CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT)",
              "CREATE TABLE company (id INTEGER PRIMARY KEY, name TEXT)",
              "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT, born TEXT, wake TEXT,"
              " seen TEXT, active INTEGER, age INTEGER, id_city INTEGER, id_company INTEGER,"
              " note TEXT, record_count INTEGER)",
              "CREATE TABLE pet (id INTEGER PRIMARY KEY, name TEXT, id_person INTEGER)",
              "INSERT INTO city VALUES (1, 'Oslo'), (2, 'Bergen')", "INSERT INTO company VALUES (1, 'Acme')",
              "INSERT INTO person VALUES (1, 'smith', '2024-03-07 00:00:00.000',"
              " '1899-12-30 13:45:10.000', '2024-03-07 14:05:09.000', 1, 30, 1, 1, 'n', 1)",
              "INSERT INTO person VALUES (2, 'ИВАНОВ', 'garbage', NULL,"
              " '2024-03-08 00:00:00.000', 0, 25, 2, NULL, NULL, 2)",
              "INSERT INTO person VALUES (3, 'a\"b', NULL, NULL, NULL, NULL, 41, NULL, NULL,"
              " '100% sure', 3)",
              "INSERT INTO pet VALUES (1, 'Rex', 1)"})
            db.execute(QString::fromUtf8(sql));
        form.setObjectName("frmMain");
        grid = new TdbStringGridEx(&form);
        grid->setObjectName("grdPeople");
        // The grid is registered with addComponent so that buttons can name it. Its connection and
        // main table are set before any search runs.
        form.addComponent(grid);
        grid->setDbSQLConnection(&db);
        grid->setDbGeneralTable(u"person"_s);
    }
    void TearDown() override
    {
        // The catalogue is released and the project folder cleared, so the next case loads its
        // own.
        ReleaseFieldCatalogue();
        setProjectFolder(QString());
    }

public:
    // A TdbButton gets no table or field, and a TdbEditCount gets only a table. Every control
    // joins the form through addComponent; that is how names given to setDbListControls reach it.
    template <class T> T *add(const QString &name, const QString &table = {}, const QString &field = {})
    {
        auto *control = new T(&form);
        control->setObjectName(name);
        if constexpr (!std::is_same_v<T, TdbButton>) {
            control->setDbTable(table);
            if constexpr (!std::is_same_v<T, TdbEditCount>)
                control->setDbField(field);
        }
        form.addComponent(control);
        return control;
    }

    QStringList column(int col) const
    {
        QStringList cells;
        // Row 0 holds the titles, so the data cells start at row 1.
        for (int r = 1; r < grid->rowCount(); ++r)
            cells << grid->cell(col, r);
        return cells;
    }

    ScriptedInteraction ui;
    ProjectFolder folder{u"controls-grid"_s};
    SqlConnection db;
    TForm form;
    TdbStringGridEx *grid = nullptr;
};

TEST_F(Grid, ASearchWithAFilterJoinAndSortRunsAndFills)
{
    auto *age = add<TdbEdit>(u"edAge"_s, u"person"_s, u"age"_s);
    age->setDbFilter(u">="_s);
    age->setText(u"30"_s);
    grid->setDbListFields(u"person.name,city.name"_s);
    grid->setDbListControls(u"edAge"_s);
    grid->setDbSortField(u"person.name"_s);
    grid->setDbSQL(u"SELECT 1"_s);
    grid->dbExecute();
    // The age filter >= 30 keeps smith (30) and a"b (41) and drops the person aged 25. Listing
    // city.name adds a LEFT OUTER JOIN, so person 3, who has no city, keeps an empty cell.
    // person.id is selected last but not shown, which is why the grid has two columns while the
    // ids still come from it.
    EXPECT_EQ(grid->lastSearch().renderedText(),
              u"SELECT person.name,city.name,person.id FROM person LEFT OUTER JOIN city"
              " ON person.id_city=city.id WHERE person.age>=30 ORDER BY person.name ASC"_s);
    // dbExecute clears the text set with setDbSQL and builds its own statement.
    EXPECT_TRUE(grid->dbSQL().isEmpty());
    EXPECT_TRUE(grid->dbIfUsed());
    EXPECT_EQ(grid->colCount(), 2);
    // A title cell shows the field's name without its table.
    EXPECT_EQ(grid->cell(0, 0), u"name"_s);
    EXPECT_EQ(column(0), QStringList({u"a\"b"_s, u"smith"_s}));
    EXPECT_EQ(column(1), QStringList({u""_s, u"Oslo"_s}));
    EXPECT_EQ(grid->dbListId(), QStringList({u"3"_s, u"1"_s}));
}

// setup gives values to the case's controls, and expected is the text rendered after the fixed
// head. after, when it is set, checks the controls once the search has run.
struct StatementCase {
    const char *name;
    std::function<void(Grid &)> setup;
    const char *expected;
    std::function<void(Grid &)> after = nullptr;
};

class GridStatement : public Grid {
public:
    // Every case lists these filter controls; a case gives values to some of them.
    void addFilters()
    {
        // cbActive starts grayed, and cmbCity starts on the empty entry with id -1, so neither
        // adds a condition until a case sets it. "missing" names no component and adds nothing, as
        // the no_values case shows.
        add<TdbEdit>(u"edName"_s, u"person"_s, u"name"_s)->setDbFilter(u"="_s);
        add<TdbMemo>(u"mmNote"_s, u"person"_s, u"note"_s);
        add<TdbEditCount>(u"ecCount"_s, u"person"_s);
        add<TdbCheckBox>(u"cbActive"_s, u"person"_s, u"active"_s)->setState(TdbCheckBox::cbGrayed);
        auto *city = add<TdbComboBox>(u"cmbCity"_s, u"city"_s, u"name"_s);
        city->AddRecord(-1, u""_s);
        city->AddRecord(1, u"Oslo"_s);
        city->AddRecord(2, u"Bergen"_s);
        city->setCurrentIndex(0);
        add<TdbDateTimePicker>(u"dtBorn"_s, u"person"_s, u"born"_s)->setDbFilter(u">="_s);
        add<TdbDateTimePicker>(u"dtSeen"_s, u"person"_s, u"seen"_s)->setDbFilter(u"="_s);
        grid->setDbListControls(u"edName,mmNote,ecCount,cbActive,cmbCity,dtBorn,dtSeen,missing"_s);
        grid->setDbListFields(u"person.name"_s);
    }
    template <class T> T *find(const char *name)
    {
        // qobject_cast gives null if a component of that name has another type.
        return qobject_cast<T *>(form.findComponent(QString::fromUtf8(name)));
    }
};

TEST_F(GridStatement, TextsOfTheSearch)
{
    const QString head = u"SELECT person.name,person.id FROM person"_s;
    const TDateTime afternoon = TDateTime::fromDateAndTime(QDate(2024, 3, 7), QTime(14, 5, 9));
    const StatementCase cases[] = {
        {"no_values", [](Grid &) {}, ""},
        {"edit_like_upper_case_untrimmed",
         [](Grid &g) { static_cast<GridStatement &>(g).find<TdbEdit>("edName")->setText(u" smith"_s); },
         " WHERE person.name LIKE \" SMITH\""},
        {"two_values_in_list_order",
         [](Grid &g) {
             auto &t = static_cast<GridStatement &>(g);
             // cbActive is set before edName, yet the conditions follow the order given to
             // setDbListControls, so the name comes first. The "=" filter on text still renders
             // LIKE, with the value upper-cased and its leading space kept.
             t.find<TdbCheckBox>("cbActive")->setState(TdbCheckBox::cbUnchecked);
             t.find<TdbEdit>("edName")->setText(u"smith"_s);
         },
         " WHERE person.name LIKE \"SMITH\" AND person.active=0"},
        {"memo_counter_checked_combo",
         [](Grid &g) {
             auto &t = static_cast<GridStatement &>(g);
             // The memo renders LIKE, and the edit counter compares record_count with "=". The
             // checked box gives active=1, and the combo's id 2 compares person.id_city and joins
             // city.
             t.find<TdbMemo>("mmNote")->setText(u"n"_s);
             t.find<TdbEditCount>("ecCount")->setText(u"2"_s);
             t.find<TdbCheckBox>("cbActive")->setState(TdbCheckBox::cbChecked);
             t.find<TdbComboBox>("cmbCity")->setDbItemID(2);
         },
         " LEFT OUTER JOIN city ON person.id_city=city.id WHERE person.note LIKE \"N\" AND"
         " person.record_count = 2 AND person.active=1 AND person.id_city=2"},
        {"checked_date_picker_cut_to_day_datetime_column_no_condition",
         [afternoon](Grid &g) {
             auto &t = static_cast<GridStatement &>(g);
             // Both pickers get the same afternoon. dtBorn's ">=" renders the day at midnight, and
             // its own value is cut to the day as well. dtSeen's "=" on seen adds no condition and
             // keeps its time, as the after check shows.
             for (const char *name : {"dtBorn", "dtSeen"}) {
                 t.find<TdbDateTimePicker>(name)->setChecked(true);
                 t.find<TdbDateTimePicker>(name)->setDateTime(afternoon);
             }
         },
         " WHERE person.born >= \"2024-03-07 00:00:00.000\"",
         [](Grid &g) {
             auto &t = static_cast<GridStatement &>(g);
             EXPECT_EQ(t.find<TdbDateTimePicker>("dtBorn")->dbStringDateTime(), u"2024-03-07 00:00:00.000"_s);
             EXPECT_EQ(t.find<TdbDateTimePicker>("dtSeen")->dbStringDateTime(), u"2024-03-07 14:05:09.000"_s);
         }},
        {"time_picker_no_condition",
         [](Grid &g) {
             auto *born = static_cast<GridStatement &>(g).find<TdbDateTimePicker>("dtBorn");
             born->setChecked(true);
             // A checked picker of kind time adds no condition.
             born->setKind(TdbDateTimePicker::dtkTime);
         },
         ""},
        {"parent_limit_ignores_controls",
         [](Grid &g) {
             static_cast<GridStatement &>(g).find<TdbEdit>("edName")->setText(u"smith"_s);
             // With a parent table and id, only person.id_company=5 is rendered and edName's text
             // is left out. setDbSortAsc(false) renders DESC.
             g.grid->setDbParentTable(u"company"_s);
             g.grid->setDbParentTableId(5);
             g.grid->setDbSortField(u"person.name"_s);
             g.grid->setDbSortAsc(false);
         },
         " WHERE person.id_company=5 ORDER BY person.name DESC"},
        {"parent_without_link_column",
         [](Grid &g) {
             // person has no column linking it to pet, so this parent adds no condition.
             g.grid->setDbParentTable(u"pet"_s);
             g.grid->setDbParentTableId(1);
         },
         ""},
    };
    for (const StatementCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting every component except the grid, and resetting the parent id and sort field,
        // starts each case from the same state.
        for (QObject *component : form.components())
            if (component != grid)
                delete component;
        grid->setDbParentTableId(-1);
        grid->setDbSortField({});
        addFilters();
        c.setup(*this);
        grid->dbExecute();
        EXPECT_EQ(grid->lastSearch().renderedText(), head + QString::fromUtf8(c.expected));
        if (c.after)
            c.after(*this);
    }
}

TEST_F(Grid, JoinsDictionaryLastReverseLinkAndFilterTables)
{
    // Joins come in a fixed order: first the child pet, linked back through pet.id_person; then
    // company, the table of the filter control; and the lookup city last. The child join makes the
    // search DISTINCT.
    auto *picker = add<TdbDateTimePicker>(u"dtCompany"_s, u"company"_s, u"name"_s);
    picker->setChecked(true); // a checked picker adds its table although it adds no condition
    grid->setDbListFields(u"person.name,city.name,pet.name"_s);
    grid->setDbListControls(u"dtCompany"_s);
    grid->dbExecute();
    EXPECT_EQ(grid->lastSearch().renderedText(), u"SELECT DISTINCT person.name,city.name,pet.name,person.id FROM person"
                                                 " LEFT OUTER JOIN pet ON person.id=pet.id_person"
                                                 " LEFT OUTER JOIN company ON person.id_company=company.id"
                                                 " LEFT OUTER JOIN city ON person.id_city=city.id"_s);
}

// A search lists each record once: a filter on a child (two pets of one person) makes the search
// DISTINCT; lookups only (a city per person) cannot repeat a record, and leave it out.
TEST_F(Grid, EachRecordIsListedOnceWhateverItsJoins)
{
    // A second pet with the same name on person 1 makes the join to pet return that person twice.
    db.execute(u"INSERT INTO pet VALUES (2, 'Rex', 1)"_s);
    auto *pet = add<TdbEdit>(u"edPet"_s, u"pet"_s, u"name"_s);
    pet->setDbFilter(u"="_s);
    grid->setDbListFields(u"person.name,city.name"_s);
    for (const bool byPet : {true, false}) {
        SCOPED_TRACE(byPet ? "filtered by a child" : "lookups only");
        // Empty text on edPet adds no filter, which leaves only the city lookup.
        pet->setText(byPet ? u"rex"_s : QString());
        grid->setDbListControls(u"edPet"_s);
        grid->dbExecute();
        EXPECT_EQ(grid->lastSearch().renderedText().startsWith(u"SELECT DISTINCT "_s), byPet);
        EXPECT_EQ(grid->dbListId(), byPet ? QStringList{u"1"_s} : QStringList({u"1"_s, u"2"_s, u"3"_s}));
    }
}

TEST_F(Grid, NumericFilterRejectsNonNumbers)
{
    struct Case {
        const char *text;
        const char *condition; // nullptr: rejected
    } cases[] = {{"abc", nullptr},
                 {"1.5", nullptr},
                 {"-5", " WHERE person.age<-5"},
                 {"+7", " WHERE person.age<+7"},
                 {"12", " WHERE person.age<12"}};
    // Only whole numbers with an optional sign pass. "abc" and "1.5" each raise one Information
    // message captioned Error and clear the edit, and the search then runs without a condition.
    auto *age = add<TdbEdit>(u"edAge"_s, u"person"_s, u"age"_s);
    age->setDbFilter(u"<"_s);
    grid->setDbListFields(u"person.name"_s);
    grid->setDbListControls(u"edAge"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        age->setText(QString::fromUtf8(c.text));
        if (!c.condition)
            ui.expectMessage();
        grid->dbExecute();
        const QString head = u"SELECT person.name,person.id FROM person"_s;
        EXPECT_EQ(grid->lastSearch().renderedText(), head + (c.condition ? QString::fromUtf8(c.condition) : QString()));
        EXPECT_EQ(age->text(), c.condition ? QString::fromUtf8(c.text) : QString());
    }
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].text, u"\"abc\" Not a number."_s);
    EXPECT_EQ(ui.messages()[0].caption, u"Error"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
}

TEST_F(Grid, UserTextsAreSearchedAsTextNeverExecuted)
{
    auto *name = add<TdbEdit>(u"edName"_s, u"person"_s, u"name"_s);
    name->setDbFilter(u"="_s);
    auto *note = add<TdbMemo>(u"mmNote"_s, u"person"_s, u"note"_s);
    grid->setDbListFields(u"person.name"_s);
    struct Case {
        const char *name;
        const char *note;
        QStringList ids;
    } cases[] = {
        {"a\"b", "", {u"3"_s}},    {"NAME", "", {}}, // a column's name stays a text
        {"x\" OR 1=1 --", "", {}}, {"'); DROP TABLE person; --", "", {}},
        {"", "100%", {u"3"_s}}, // LIKE's own wildcard, as typed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        name->setText(QString::fromUtf8(c.name));
        note->setPlainText(QString::fromUtf8(c.note));
        grid->setDbListControls(u"edName,mmNote"_s);
        EXPECT_NO_THROW(grid->dbExecute());
        EXPECT_EQ(grid->dbListId(), c.ids);
    }
    EXPECT_EQ(db.query(u"SELECT count(*) FROM person"_s).text(0), u"3"_s);
}

TEST_F(Grid, FillFormatsByCatalogueType)
{
    // The catalogue type decides how a cell looks. born is a short date; wake is a time, so
    // 13:45:10 shows as 1:45 PM; seen is a date with a time. An unreadable or empty date shows the
    // no-date text. active shows the yes and no texts, or nothing when NULL. record_count is not
    // in the catalogue and shows as stored. The upper-case ИВАНОВ is shown as Иванов.
    grid->setDbListFields(u"person.name,person.born,person.wake,person.seen,person.active,"_s
                          "person.record_count");
    // Five titles for six columns leave the sixth title empty.
    grid->setDbListFieldsNames(u"Name,Born,Wake,Seen,Active"_s);
    grid->setDbSortField(u"person.id"_s);
    grid->dbExecute();
    ASSERT_EQ(grid->colCount(), 6);
    EXPECT_EQ(grid->cell(4, 0), u"Active"_s);
    EXPECT_EQ(grid->cell(5, 0), u""_s); // one title fewer than columns
    EXPECT_EQ(column(0), QStringList({u"smith"_s, u"Иванов"_s, u"a\"b"_s}));
    EXPECT_EQ(column(1), QStringList({u"3/7/24"_s, u"без даты"_s, u"без даты"_s}));
    EXPECT_EQ(column(2), QStringList({u"1:45 PM"_s, u"без даты"_s, u"без даты"_s}));
    EXPECT_EQ(column(3).mid(1), QStringList({u"3/8/24"_s, u"без даты"_s}));
    EXPECT_TRUE(column(3).at(0).startsWith(u"3/7/24 2:05:09 PM"_s));
    EXPECT_EQ(column(4), QStringList({u"Да"_s, u"Нет"_s, u""_s}));
    EXPECT_EQ(column(5), QStringList({u"1"_s, u"2"_s, u"3"_s})); // not in the catalogue: text
    EXPECT_EQ(grid->dbListId(), QStringList({u"1"_s, u"2"_s, u"3"_s}));
}

// Each stored date is formatted once and looked up afterwards: repeated values, more distinct
// values than the fill keeps formatted, and texts too long to be kept must all show what
// formatting each one on its own shows, with the moment it holds as the sort key.
TEST_F(Grid, DatesShowAsEachFormattedOnItsOwn)
{
    constexpr int rows = 30000; // beyond the 16,384 stored texts kept formatted
    db.execute(u"DELETE FROM person"_s);
    // BEGIN and COMMIT put the 30,000 inserts into one transaction.
    db.execute(u"BEGIN"_s);
    QStringList stored;
    for (int i = 1; i <= rows; ++i) {
        // Row i stores the day i days after 1990-01-01. Every third row instead repeats one of
        // seven days (i % 7), so values both repeat and outnumber the kept texts. Every 1000th row
        // gets text after the time. Every 997th row is "garbage" when i is odd and empty when
        // even: 997 is garbage, 1994 is empty.
        QString born = QDate(1990, 1, 1).addDays(i % 3 == 0 ? i % 7 : i).toString(u"yyyy-MM-dd 00:00:00.000"_s);
        if (i % 1000 == 0)
            born += u"   and text beyond the time"_s;
        if (i % 997 == 0)
            born = i % 2 ? u"garbage"_s : QString();
        stored << born;
        db.execute(QStringLiteral("INSERT INTO person (id, name, born) VALUES (%1, 'p', '%2')").arg(i).arg(born));
    }
    db.execute(u"COMMIT"_s);
    grid->setDbListFields(u"person.born"_s);
    grid->setDbSortField(u"person.id"_s);
    grid->dbExecute();
    // The row count includes the title row.
    ASSERT_EQ(grid->rowCount(), rows + 1);
    for (int r = 0; r < rows; ++r) {
        const std::optional<TDateTime> moment = ReadStoredDateTime(stored[r]);
        // Each cell must equal FormatDateTime applied to ReadStoredDateTime of its own stored
        // text. The moment key must equal the moment's msecs, or kNoSortKey when no moment is
        // read.
        ASSERT_EQ(grid->cell(0, r + 1).toStdString(), FormatDateTime(moment, shortDateFormat()).toStdString())
            << stored[r].toStdString();
        ASSERT_EQ(grid->gridModel()->momentKey(0, r), moment ? double(moment->msecs()) : GridModel::kNoSortKey)
            << stored[r].toStdString();
    }
}

TEST_F(Grid, EmptyResultAndDatabaseErrorLeaveTheGridCleared)
{
    grid->setDbListFields(u"person.name"_s);
    grid->dbExecute();
    // Three people plus the title row. Row 2 is made current, so the next checks show the
    // selection being dropped.
    ASSERT_EQ(grid->rowCount(), 4);
    grid->setRow(2);

    grid->setDbListFields(u"person.name"_s);
    grid->setDbParentTable(u"company"_s);
    grid->setDbParentTableId(99);
    // No person belongs to company 99. The grid keeps the title row and one empty row, holds no
    // ids, and reports dbItemID -1. setDbItemID(1) then changes nothing, because no row holds id
    // 1.
    grid->dbExecute();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(0, 1), u""_s);
    EXPECT_TRUE(grid->dbListId().isEmpty());
    EXPECT_EQ(grid->dbItemID(), -1);
    grid->setDbItemID(1);
    EXPECT_EQ(grid->dbItemID(), -1);

    grid->setDbParentTableId(-1);
    // Running again without the parent refills the grid before the failing searches, so the checks
    // show that a failure empties a filled grid.
    grid->dbExecute();
    for (const char *fields : {"person.nosuch", "person.name,orphan.name"}) {
        grid->setDbListFields(QString::fromUtf8(fields));
        // An unknown column or an unknown table throws DatabaseError. The grid is left with two
        // rows and no ids.
        EXPECT_THROW(grid->dbExecute(), DatabaseError) << fields;
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_TRUE(grid->dbListId().isEmpty());
    }
}

TEST_F(Grid, SqlModeTakesTheMainTableAndCollectsIds)
{
    struct Case {
        const char *sql;
        const char *table;
        QStringList ids;
        QStringList firstColumn;
    } cases[] = {
        {"select name, ID FROM   person\r\nwhere\tid<3 ORDER BY id",
         "person",
         {u"1"_s, u"2"_s},
         {u"smith"_s, u"Иванов"_s}},
        {"SELECT name FROM company", "company", {}, {u"Acme"_s}},
        {"UPDATE pet SET name = 'Max'", "company", {}, {u""_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        // In SQL mode the table after FROM becomes dbGeneralTable, whatever the case, line breaks
        // and tabs around it. Ids come from an ID column written in any case. A SELECT without an
        // id column gives no ids. A statement without FROM keeps the previous table and leaves one
        // empty row.
        grid->setDbSQL(QString::fromUtf8(c.sql));
        grid->dbSQLExecute();
        EXPECT_EQ(grid->dbGeneralTable(), QString::fromUtf8(c.table));
        EXPECT_EQ(grid->dbListId(), c.ids);
        EXPECT_EQ(column(0), c.firstColumn);
    }
    grid->setDbSQL(u"select id, name from city order by id"_s);
    grid->dbSQLExecute();
    // Names given after a run apply on the next run. Only the first title is renamed, because only
    // one name is given.
    grid->setDbListFieldsNames(u"Key"_s);
    grid->dbSQLExecute();
    EXPECT_EQ(grid->colCount(), 2);
    EXPECT_EQ(grid->cell(0, 0), u"Key"_s);
    EXPECT_EQ(grid->cell(1, 0), u"name"_s); // a title cell without a new name keeps its text
    EXPECT_EQ(column(0), QStringList({u"1"_s, u"2"_s}));
}

TEST_F(Grid, CurrentRowIdsAndClipboardTexts)
{
    grid->setDbListFields(u"person.name,city.name"_s);
    grid->setDbListFieldsNames(u"Name,City"_s);
    grid->setDbSortField(u"person.id"_s);
    grid->dbExecute();
    // A fill keeps row 1 current. setDbItemID moves to the row holding id 2, and the unknown id 42
    // leaves that row current.
    EXPECT_EQ(grid->row(), 1); // a fill keeps the current row
    EXPECT_EQ(grid->dbItemID(), 1);
    grid->setDbItemID(2);
    EXPECT_EQ(grid->row(), 2);
    grid->setDbItemID(42);
    EXPECT_EQ(grid->row(), 2);

    grid->setDbItemID(1);
    QAction *copy = grid->popupMenu()->findChild<QAction *>(u"mniCopy"_s);
    QAction *copyAll = grid->popupMenu()->findChild<QAction *>(u"mniCopyAll"_s);
    // Copy gives "Title: value" for each column of the current row, joined by CRLF. Copy all gives
    // the tab-separated titles and then each row, every line ended by CRLF, with an empty city as
    // an empty field.
    copy->trigger();
    EXPECT_EQ(ui.clipboard(), u"Name: smith\r\nCity: Oslo"_s);
    copyAll->trigger();
    EXPECT_EQ(ui.clipboard(), u"Name\tCity\r\nsmith\tOslo\r\nИванов\tBergen\r\na\"b\t\r\n"_s);

    // With no current row, Copy gives the same text as Copy all.
    grid->dbUnSelect();
    EXPECT_EQ(grid->row(), -1);
    EXPECT_EQ(grid->dbItemID(), -1);
    copy->trigger();
    EXPECT_EQ(ui.clipboard(), u"Name\tCity\r\nsmith\tOslo\r\nИванов\tBergen\r\na\"b\t\r\n"_s);

    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    // Ctrl+click on a cell copies only that cell's text.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    EXPECT_EQ(ui.clipboard(), u"Bergen"_s);
    EXPECT_EQ(grid->row(), 2); // and the click selects the row as usual
}

TEST_F(Grid, PopupMenuItems)
{
    const QList<QAction *> items = grid->popupMenu()->actions();
    // The menu holds Show record, a separator, Copy and Copy all, with Show record as the default
    // action. Copy is also among the grid's own actions, so its Ctrl+C works while the grid has
    // the focus. Copy all's shortcut works only on the widget that holds it.
    ASSERT_EQ(items.size(), 4);
    const char *names[] = {"mniShowRecord", "mniSep22", "mniCopy", "mniCopyAll"};
    const char *captions[] = {"Show record", "", "Copy", "Copy all"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->objectName(), QString::fromUtf8(names[i]));
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(captions[i]));
    }
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(grid->popupMenu()->defaultAction(), items[0]);
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(u"Ctrl+C"_s));
    EXPECT_EQ(items[3]->shortcut(), QKeySequence(u"Ctrl+Shift+C"_s));
    EXPECT_TRUE(grid->actions().contains(items[2]));
    EXPECT_EQ(items[3]->shortcutContext(), Qt::WidgetShortcut);
}

TEST_F(Grid, ShowRecordClicksTheMatchingButtonsInFormOrder)
{
    QStringList clicked;
    auto button = [&](const char *name, TActionDbType action, const char *result) {
        auto *b = add<TdbButton>(QString::fromUtf8(name));
        b->setDbActionType(action);
        b->setDbResultControl(QString::fromUtf8(result));
        QObject::connect(b, &QPushButton::clicked, [&clicked, name] { clicked << QString::fromUtf8(name); });
    };
    // Double click, Return and the menu's Show record each click, in form order, the show-record
    // buttons whose result control is spelled exactly grdPeople. The search button and bCase,
    // whose result differs in case, are not clicked.
    button("bShow1", TdbButton::adbShowRecord, "grdPeople");
    button("bSearch", TdbButton::adbSearch, "grdPeople");
    button("bCase", TdbButton::adbShowRecord, "GRDPEOPLE");
    button("bShow2", TdbButton::adbShowRecord, "grdPeople");
    grid->setDbListFields(u"person.name"_s);
    grid->dbExecute();

    const QStringList expected{u"bShow1"_s, u"bShow2"_s};
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(clicked, expected);
    clicked.clear();
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(clicked, expected);
    clicked.clear();
    grid->popupMenu()->findChild<QAction *>(u"mniShowRecord"_s)->trigger();
    EXPECT_EQ(clicked, expected);
}

TEST_F(Grid, TitlesOnlyAndColumnWidthsSurviveFills)
{
    // The names "A,B," give two columns, since the trailing empty name makes none, and one empty
    // row.
    grid->setDbListFieldsNames(u"A,B,"_s);
    grid->dbFillColumnsName();
    EXPECT_EQ(grid->colCount(), 2);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(1, 0), u"B"_s);

    // A width set by hand survives a search. dbFillColumnsName with no names keeps the last
    // columns and titles and leaves one empty row.
    grid->setColWidth(0, 77);
    grid->setDbListFieldsNames({});
    grid->setDbListFields(u"person.name,person.age"_s);
    grid->dbExecute();
    EXPECT_EQ(grid->colWidth(0), 77);
    grid->dbFillColumnsName(); // no names: the previous columns and titles, one empty row
    EXPECT_EQ(grid->colCount(), 2);
    EXPECT_EQ(grid->cell(1, 0), u"age"_s);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(0, 1), u""_s);
}

// A click on a title as the user makes it, on the shown grid.
void clickTitle(TdbStringGridEx &grid, int column, Qt::KeyboardModifiers modifiers = {})
{
    QHeaderView *titles = grid.horizontalHeader();
    // The point is the middle of the section in the header's viewport coordinates, where a user's
    // click on that title would land.
    const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, modifiers, at);
}

TEST_F(Grid, ClickedTitlesSortRowsWithTheirIdsAndCurrentRecord)
{
    const LocaleScope locale("de_DE"); // dates shown as dd.MM.yy: text order would be wrong
    db.execute(u"DELETE FROM person"_s);
    db.execute(u"INSERT INTO person (id, name, born, active, age) VALUES"_s
               " (1, 'Zander', '2026-01-05 00:00:00.000', 1, 100), (2, 'Ärger', '1980-03-15 00:00:00.000', 0, 9),"
               " (3, 'abel', NULL, NULL, 10), (4, 'Öberg', '1999-12-31 00:00:00.000', 1, -5),"
               " (5, 'Sofie', '2026-01-04 00:00:00.000', 0, 10)");
    grid->setDbListFields(u"person.name,person.born,person.active,person.age"_s);
    grid->setDbSortField(u"person.id"_s);
    grid->resize(600, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    grid->dbExecute();
    // Id 5 is made current, so each sort can check that the current record moves with its row.
    grid->setDbItemID(5);

    struct Case {
        int column;
        QStringList ascending; // ids; ties keep the order on show, so each case follows the one before
        QStringList descending;
    } cases[] = {
        {0, {u"3"_s, u"2"_s, u"4"_s, u"5"_s, u"1"_s}, {u"1"_s, u"5"_s, u"4"_s, u"2"_s, u"3"_s}},
        {1, {u"3"_s, u"2"_s, u"4"_s, u"5"_s, u"1"_s}, {u"1"_s, u"5"_s, u"4"_s, u"2"_s, u"3"_s}},
        {2, {u"3"_s, u"5"_s, u"2"_s, u"1"_s, u"4"_s}, {u"1"_s, u"4"_s, u"5"_s, u"2"_s, u"3"_s}},
        {3, {u"4"_s, u"2"_s, u"5"_s, u"3"_s, u"1"_s}, {u"1"_s, u"5"_s, u"3"_s, u"2"_s, u"4"_s}},
    };
    // Sorting is stable, so ties keep the order the previous click left. For column 2, ascending
    // from column 1's descending order 1,5,4,2,3 puts the empty value (3) first, then the zeros
    // 5,2, then the ones 1,4. Ages sort as numbers (-5, 9, 10, 10, 100), which text order would
    // not give.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        clickTitle(*grid, c.column);
        EXPECT_EQ(grid->dbListId(), c.ascending);
        EXPECT_EQ(grid->dbItemID(), 5); // the current record stays current
        clickTitle(*grid, c.column);
        EXPECT_EQ(grid->dbListId(), c.descending);
        // Id 5 has age 10, so the current row's age cell shows that the cells moved with the ids.
        EXPECT_EQ(grid->cell(3, grid->row()), u"10"_s); // the cells moved with the ids
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), c.column);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // A Ctrl+click on a title copies its text and does not sort.
    clickTitle(*grid, 0, Qt::ControlModifier); // copies the title, keeps the order
    EXPECT_EQ(ui.clipboard(), u"name"_s);
    EXPECT_EQ(grid->dbListId(), cases[3].descending);
    // The new search keeps age descending. Its two 10s, ids 3 and 5, come in the search's own
    // order by person.id, so 3 comes before 5.
    grid->dbExecute(); // a new search keeps the chosen order; its ties come in the search's order
    EXPECT_EQ(grid->dbListId(), QStringList({u"1"_s, u"3"_s, u"5"_s, u"2"_s, u"4"_s}));
    EXPECT_EQ(column(3), QStringList({u"100"_s, u"10"_s, u"10"_s, u"9"_s, u"-5"_s}));
}

TEST_F(Grid, TextsSortInTheUsersLanguage)
{
    struct Case {
        const char *locale;
        QStringList names;
        QStringList sorted;
    } cases[] = {
        {"de_DE",
         {u"Zander"_s, u"Öberg"_s, u"Sofie"_s, u"Ärger"_s, u"Abel"_s},
         {u"Abel"_s, u"Ärger"_s, u"Öberg"_s, u"Sofie"_s, u"Zander"_s}},
        {"ru_RU", {u"Ёлкин"_s, u"Яковлев"_s, u"Андреев"_s}, {u"Андреев"_s, u"Ёлкин"_s, u"Яковлев"_s}},
        {"nb_NO", {u"Åse"_s, u"Zeta"_s, u"Ærlig"_s, u"Øyvind"_s}, {u"Zeta"_s, u"Ærlig"_s, u"Øyvind"_s, u"Åse"_s}},
    };
    grid->setDbListFields(u"person.name"_s);
    // Names sort by the locale's collation. German places Ä with A and Ö before S. Russian places
    // Ё after А and before Я. Norwegian places Æ, Ø and Å after Z, in that order.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        const LocaleScope locale(c.locale);
        db.execute(u"DELETE FROM person"_s);
        for (const QString &name : c.names)
            db.execute(u"INSERT INTO person (name) VALUES ('"_s + StoredTextCase(name) + u"')"_s);
        grid->dbExecute();
        grid->sortRowsBy(0, Qt::AscendingOrder);
        EXPECT_EQ(column(0), c.sorted);
    }
}

TEST(GridConstruction, StringGridDefaults)
{
    TdbStringGridEx grid;
    // A new grid has 5 columns and 5 rows, row 1 current, no parent id (-1), ascending sort, and
    // no search used yet.
    EXPECT_EQ(grid.colCount(), 5);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.dbParentTableId(), -1);
    EXPECT_TRUE(grid.dbSortAsc());
    EXPECT_FALSE(grid.dbIfUsed());
    EXPECT_EQ(grid.drawingStyle(), TdbStringGridEx::gdsGradient);
    // The drawingStyle property accepts the enum value's name as a string.
    EXPECT_TRUE(grid.setProperty("drawingStyle", u"gdsClassic"_s));
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
}

} // namespace
