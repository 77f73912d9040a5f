/*
 * Tests how placeholders written in braces are replaced by values in SQL text. replacePlaceholder
 * takes one name and one value: it matches the name regardless of case, quotes or escapes the
 * value according to where it falls, and leaves comments untouched. expandPlaceholders walks a
 * form's input controls and substitutes each one's value in the given engine dialect. Table cases
 * check the exact output text. Parameterised tests run the result on a file database, and on a
 * server database when a test server is configured, to see a hostile value come back unchanged.
 */
#include "actions/placeholders.h"
#include "controls/dbcheckbox.h"
#include "controls/dbcombobox.h"
#include "controls/dbdatetimepicker.h"
#include "controls/dbedit.h"
#include "controls/dbmonthcalendar.h"
#include "controls/tform.h"
#include "support/fixtures.h"
#include "support/printto.h"
#include "support/serverdatabase.h"

#include "platform/errors.h"
#include "schema/postgresengine.h"
#include "schema/sqlconnection.h"
#include "schema/sqliteengine.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tarvo;

TEST(Placeholders, ReplacementIgnoresCaseAndEscapesInsideQuotedLiterals)
{
    // Each case gives the SQL, the typed value and the exact expected text. Inside a literal, the
    // value's quotes of that kind are doubled. Outside any literal, a plain number stays bare, a
    // signed number gets parentheses, an empty value becomes '', and anything else becomes a
    // single-quoted text.
    const struct {
        const char *sql, *value, *expected;
    } cases[] = {
        {"DELETE FROM t WHERE id={Edit1}", "", "DELETE FROM t WHERE id=''"},
        {"SELECT * FROM t WHERE id={EDIT1}", "7", "SELECT * FROM t WHERE id=7"},
        {"SELECT * FROM t WHERE name='{edit1}'", "O'Brien", "SELECT * FROM t WHERE name='O''Brien'"},
        {"SELECT * FROM t WHERE name=\"{Edit1}\"", "say \"hi\"", "SELECT * FROM t WHERE name=\"say \"\"hi\"\"\""},
        {"SELECT 'it''s {Edit1}' || {Edit1}", "x'", "SELECT 'it''s x''' || 'x'''"},
        {"SELECT \"a'b\", '{Edit1}'", "'", "SELECT \"a'b\", ''''"},
        {"SELECT {Other}", "1", "SELECT {Other}"},
        // Outside quotes a typed value is a number literal or a quoted text, never SQL.
        {"DELETE FROM v WHERE p={Edit1}", "1 OR 1=1", "DELETE FROM v WHERE p='1 OR 1=1'"},
        {"DELETE FROM v WHERE p={Edit1}", "0; DELETE FROM city", "DELETE FROM v WHERE p='0; DELETE FROM city'"},
        {"SELECT {Edit1}", "1 -- x", "SELECT '1 -- x'"},
        {"SELECT {Edit1}", "/* x */ 1", "SELECT '/* x */ 1'"},
        {"SELECT {Edit1}", "it's", "SELECT 'it''s'"},
        {"SELECT {Edit1}", "Müller", "SELECT 'Müller'"},
        {"SELECT {Edit1}", "12,5", "SELECT '12,5'"},
        {"SELECT {Edit1}", "1e5", "SELECT 1e5"},
        {"SELECT {Edit1}", "2.50", "SELECT 2.50"},
        {"SELECT 10-{Edit1}", "-5", "SELECT 10-(-5)"},
        {"SELECT {Edit1}", "+2.5E-3", "SELECT (+2.5E-3)"},
        // Comments are not expanded, and a quote inside one does not open a literal.
        {"SELECT 1 -- {Edit1}\n", "x", "SELECT 1 -- {Edit1}\n"},
        {"/* {Edit1} */ SELECT {Edit1}", "7", "/* {Edit1} */ SELECT 7"},
        {"-- it's\nSELECT {Edit1}", "1 OR 1=1", "-- it's\nSELECT '1 OR 1=1'"},
        {"/* say \"hi */ SELECT {Edit1}", "a\"b", "/* say \"hi */ SELECT 'a\"b'"},
        // In the server's E'…' literal a backslash escapes: the value's are doubled, the SQL's kept.
        {"SELECT E'{Edit1}'", "a\\' OR 1=1 --", "SELECT E'a\\\\'' OR 1=1 --'"},
        {"SELECT e'x\\'{Edit1}'", "y", "SELECT e'x\\'y'"},
        {"SELECT name'{Edit1}'", "a\\", "SELECT name'a\\'"},
        // A literal of ours right after one of the SQL's would join it and take its escapes.
        {"SELECT E'a'{Edit1}", "\\' OR 1=1 --", "SELECT E'a' '\\'' OR 1=1 --'"},
        {"SELECT 'a'{Edit1}", "b", "SELECT 'a' 'b'"},
        {"SELECT 'a'{Edit1}", "7", "SELECT 'a' 7"},
        {"SELECT {Edit1}e'x'", "2", "SELECT 2 e'x'"},
        {"SELECT {Edit1}'x'", "a", "SELECT 'a' 'x'"},
        {"SELECT E{Edit1}", "\\'", "SELECT E '\\'''"},
    };
    // The whole string is compared, so a space inserted between adjacent literals is part of the
    // expected behaviour.
    for (const auto &c : cases)
        EXPECT_EQ(replacePlaceholder(QString::fromUtf8(c.sql), QStringLiteral("Edit1"), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected))
            << c.sql;
}

// After a comment inside a comment the engines disagree on where literals begin: a value there
// is refused rather than placed where one of them would read it as SQL.
TEST(Placeholders, AValueAfterACommentInsideACommentIsRefused)
{
    const QString sql = QStringLiteral("SELECT /* a /* b */ ' */ {Edit1} -- '");
    try {
        replacePlaceholder(sql, QStringLiteral("Edit1"), QStringLiteral("1 OR 1=1"));
        FAIL() << "no error";
    } catch (const Error &e) {
        // The refusal is an Error whose message names the nested comment.
        EXPECT_TRUE(e.message().contains(QStringLiteral("comment inside a comment"))) << e.what();
    }
    // A nested comment after the placeholder is accepted, because the value comes before the
    // ambiguity starts.
    EXPECT_EQ(replacePlaceholder(QStringLiteral("SELECT {Edit1} /* a /* b */"), QStringLiteral("Edit1"),
                                 QStringLiteral("7")),
              QStringLiteral("SELECT 7 /* a /* b */"));
}

// What each engine makes of the expanded statement: a hostile value comes back as itself.
class PlaceholdersOnEngine : public testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        // The server case needs a configured test server and is skipped without one. Its database
        // comes from ServerDatabase, while the file case uses a fresh folder.
        if (GetParam() == test::Engine::Server) {
            if (test::testServer().isEmpty())
                GTEST_SKIP() << "no test server (scripts/test starts one)";
            m_server = std::make_unique<test::ServerDatabase>();
        }
        m_db.setDatabase(m_server ? m_server->location() : m_folder.file(QStringLiteral("sqlite.db")));
        m_db.open();
    }
    test::ProjectFolder m_folder;
    std::unique_ptr<test::ServerDatabase> m_server;
    SqlConnection m_db;
};

TEST_P(PlaceholdersOnEngine, AHostileValueReadsBackAsItself)
{
    // The third statement has a quote inside a block comment and another in a line comment, so any
    // quote misread as opening a literal would change the result.
    QStringList statements = {QStringLiteral("SELECT {Edit1}"), QStringLiteral("SELECT '{Edit1}'"),
                              QStringLiteral("SELECT /* it's */ {Edit1} -- '")};
    // E'…' literals are added only for the server engine.
    if (GetParam() == test::Engine::Server)
        statements << QStringLiteral("SELECT E'{Edit1}'");
    // The values put a backslash before a quote, close a parenthesis and add a statement, close a
    // comment, and surround a quote with backslashes.
    const QString values[] = {QStringLiteral("a\\' OR 1=1 --"), QStringLiteral("x'); DROP TABLE t; --"),
                              QStringLiteral("*/ 1 /*"), QStringLiteral("\\\\'\\")};
    for (const QString &sql : statements)
        for (const QString &value : values) {
            const QString expanded = replacePlaceholder(sql, QStringLiteral("Edit1"), value);
            SCOPED_TRACE(expanded.toStdString());
            SqlQuery query = m_db.query(expanded);
            // A value read as SQL would fail, return no row or change the column, so reading back
            // the value itself shows it stayed one literal.
            ASSERT_FALSE(query.eof());
            EXPECT_EQ(query.value(0).toString(), value);
        }
}

// A picker's date and a calendar's day are texts to the engine that runs the statement, whether it
// stands alone or in a comparison.
TEST_P(PlaceholdersOnEngine, DatesOfPickersAndCalendarsAreTextsOnEveryEngine)
{
    // Days are stored as texts with milliseconds, so comparing against the placeholder texts
    // selects both rows.
    m_db.execute(QStringLiteral("CREATE TABLE visit (id INTEGER PRIMARY KEY, day TEXT)"));
    m_db.execute(QStringLiteral(
        "INSERT INTO visit (id, day) VALUES (1, '2024-05-01 00:00:00.000'), (2, '2024-05-02 00:00:00.000')"));
    TForm form;
    auto *picker = new TdbDateTimePicker(&form);
    picker->setObjectName(QStringLiteral("Day"));
    // The picker's time is 9:30, but the first column shows its placeholder value is midnight of
    // that day.
    picker->setDateTime(TDateTime::fromQDateTime({QDate(2024, 5, 1), QTime(9, 30)}));
    picker->setChecked(true);
    form.addComponent(picker);
    auto *calendar = new TdbMonthCalendar(&form);
    calendar->setObjectName(QStringLiteral("Cal"));
    calendar->setDateTime(TDateTime::fromQDateTime({QDate(2024, 5, 2), QTime(8, 0)}));
    form.addComponent(calendar);

    // With the picker at 2024-05-01 and the calendar at 2024-05-02, both stored days fall in
    // range, so the count is 2.
    const QString sql = expandPlaceholders(
        form, QStringLiteral("SELECT {Day}, count(*) FROM visit WHERE day >= {Day} AND day <= {Cal}"), m_db.dialect());
    SqlQuery query = m_db.query(sql);
    EXPECT_EQ(query.text(0), QStringLiteral("2024-05-01 00:00:00.000")) << sql.toStdString();
    EXPECT_EQ(query.integer(1), 2);
}

// One instance runs per engine, and each test name's suffix comes from engineName.
INSTANTIATE_TEST_SUITE_P(, PlaceholdersOnEngine, testing::Values(test::Engine::File, test::Engine::Server),
                         [](const auto &p) { return std::string(test::engineName(p.param)); });

TEST(Placeholders, ValuesOfEveryInputControlInComponentOrder)
{
    TForm form;
    // Adds each control to the form by name; expandPlaceholders looks controls up there in
    // component order.
    auto add = [&](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        form.addComponent(w);
        return w;
    };
    auto *edit = static_cast<TdbEdit *>(add(new TdbEdit(&form), "Edit1"));
    edit->setText(QStringLiteral("Smith"));
    auto *combo = static_cast<TdbComboBox *>(add(new TdbComboBox(&form), "Combo"));
    // The first record has id -1 and no text. The combo's value is the current record's id: -1
    // here, and 42 once index 1 is chosen.
    combo->AddRecord(-1, QString());
    combo->AddRecord(42, QStringLiteral("Oslo"));
    auto *box = static_cast<TdbCheckBox *>(add(new TdbCheckBox(&form), "Box"));
    box->setState(TdbCheckBox::cbGrayed);
    auto *date = static_cast<TdbDateTimePicker *>(add(new TdbDateTimePicker(&form), "Day"));
    date->setDateTime(TDateTime::fromQDateTime({QDate(2024, 5, 1), QTime(9, 30)}));
    date->setChecked(true);
    auto *time = static_cast<TdbDateTimePicker *>(add(new TdbDateTimePicker(&form), "Clock"));
    time->setKind(TdbDateTimePicker::dtkTime);
    time->setDateTime(TDateTime::fromQDateTime({QDate(2024, 5, 1), QTime(14, 5)}));
    time->setChecked(false);
    auto *calendar = static_cast<TdbMonthCalendar *>(add(new TdbMonthCalendar(&form), "Cal"));
    calendar->setDateTime(TDateTime::fromQDateTime({QDate(2024, 5, 2), QTime(8, 0)}));

    // The names are written in mixed case to show that matching ignores case.
    const QString sql = QStringLiteral("{edit1}|{Combo}|{box}|{Day}|{Clock}|{Cal}");
    // The SQLite dialect puts dates in double quotes and the PostgreSQL dialect in single quotes.
    // A grayed box and an unchecked picker both give NULL, and texts are single-quoted in both
    // dialects.
    EXPECT_EQ(expandPlaceholders(form, sql, sqliteDialect()),
              QStringLiteral("'Smith'|-1|NULL|\"2024-05-01 00:00:00.000\"|NULL|\"2024-05-02 00:00:00.000\""));
    EXPECT_EQ(expandPlaceholders(form, sql, postgresDialect()),
              QStringLiteral("'Smith'|-1|NULL|'2024-05-01 00:00:00.000'|NULL|'2024-05-02 00:00:00.000'"));

    combo->setCurrentIndex(1);
    box->setState(TdbCheckBox::cbChecked);
    time->setChecked(true);
    // A checked time picker gives its time on the day 1899-12-30, and a checked box gives 1.
    EXPECT_EQ(expandPlaceholders(form, QStringLiteral("{Combo},{Box},{Clock}"), sqliteDialect()),
              QStringLiteral("42,1,\"1899-12-30 14:05:00.000\""));
}

TEST(Placeholders, ATypedValueCanNeitherWidenADeleteNorAddAStatement)
{
    SqlConnection db;
    db.setDatabase(QStringLiteral(":memory:"));
    db.open();
    // The values try to widen the WHERE clause, add a statement, comment out the rest, close a
    // parenthesis, break the quoting, or overflow a number.
    const char *values[] = {"1 OR 1=1", "0; DELETE FROM city",      "0 --", "0 /*", "1) OR (1=1", "'", "\\", "", "-1",
                            "1e400",    "x'); DELETE FROM city; --"};
    for (const char *value : values) {
        // The tables are rebuilt on each pass so that one value's effect cannot hide another's.
        db.execute(QStringLiteral("DROP TABLE IF EXISTS visit; DROP TABLE IF EXISTS city;"
                                  "CREATE TABLE visit (id INTEGER PRIMARY KEY, id_patient INTEGER);"
                                  "CREATE TABLE city (name TEXT); INSERT INTO city VALUES ('Oslo');"
                                  "INSERT INTO visit (id_patient) VALUES (1), (2), (3);"));
        const QString sql = replacePlaceholder(QStringLiteral("DELETE FROM visit WHERE id_patient={e}\n  AND id > 0"),
                                               QStringLiteral("e"), QString::fromUtf8(value));
        try {
            db.execute(sql);
        } catch (const DatabaseError &) {
            // refusing the statement is as good as deleting nothing
        }
        // All three visits and the city must remain, whatever the value.
        EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM visit")).integer(0), 3)
            << value << " -> " << sql.toStdString();
        EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM city")).integer(0), 1) << value;
    }
}
