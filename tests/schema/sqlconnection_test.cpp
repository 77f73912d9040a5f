/*
 * Checks SqlConnection and its query and statement types against a real SQLite file in a fresh
 * project folder: opening and its errors, running multi-statement texts, reading values as text,
 * numbers and bytes, binding user texts and blobs, and moving queries. Most tests share the
 * fixture's open connection. The sharing tests open further connections to the same file, from
 * threads or side by side, and check that nothing is lost and that open reads block writers only
 * while they live.
 */
#include "platform/errors.h"
#include "schema/sqlconnection.h"
#include "support/fixtures.h"
#include "support/openerror.h"
#include "support/printto.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::openError;

namespace {

// Each test gets its own folder and an already open connection to sqlite.db in it.
class SqlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.setDatabase(m_folder.file(QStringLiteral("sqlite.db")));
        m_db.open();
    }
    // Returns the first column of the query's first row as text.
    QString scalar(const QString &sql) { return m_db.query(sql).text(0); }

    test::ProjectFolder m_folder;
    SqlConnection m_db;
};

} // namespace

TEST(SqlConnectionOpen, CreatesFileWithForeignKeysOn)
{
    test::ProjectFolder folder;
    SqlConnection connection;
    connection.setDatabase(folder.file(QStringLiteral("new.db")));
    connection.open();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("new.db"))));
    EXPECT_EQ(connection.query(QStringLiteral("PRAGMA foreign_keys")).integer(0), 1);
}

// Expects SQLite's own messages for three failures: a file with text content, a folder given as
// the file, and a path whose folders do not exist.
TEST(SqlConnectionOpen, BadFilesFailWithSqliteMessage)
{
    test::ProjectFolder folder;
    folder.write(QStringLiteral("text.db"),
                 QByteArray("This is a text file, long enough to hold a header. ").repeated(20));
    EXPECT_EQ(openError(folder.file(QStringLiteral("text.db"))), QStringLiteral("file is not a database"));
    EXPECT_EQ(openError(folder.path()), QStringLiteral("unable to open database file"));
    EXPECT_EQ(openError(folder.file(QStringLiteral("no/such/folder/x.db"))),
              QStringLiteral("unable to open database file"));
}

TEST_F(SqlConnectionTest, ExecutesEveryStatementOfAText)
{
    // Three statements in one text, with a trailing space after the last semicolon; all must run,
    // so table a gets its row and table b exists but is empty.
    m_db.execute(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY ASC, x TEXT); "
                                "CREATE TABLE b (id INTEGER PRIMARY KEY ASC); INSERT INTO a (x) VALUES ('1'); "));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM a")), QStringLiteral("1"));
    EXPECT_TRUE(m_db.query(QStringLiteral("SELECT * FROM b")).isEmpty());
    // A failing statement must throw DatabaseError carrying SQLite's message unchanged.
    try {
        m_db.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
        FAIL();
    } catch (const DatabaseError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("no such table: nowhere"));
    }
}

TEST_F(SqlConnectionTest, ValueTextRules)
{
    m_db.execute(QStringLiteral("CREATE TABLE v (i INTEGER, r REAL, t TEXT, n TEXT, b BLOB)"));
    m_db.execute(QStringLiteral("INSERT INTO v VALUES (-42, 1234567.125, ' 12 ', NULL, x'00ff'), "
                                "(9007199254740993, 0.1, 'abc', '', NULL)"));
    SqlQuery q = m_db.query(QStringLiteral("SELECT i, r, t, n AS Alias, b FROM v"));
    // Column names come back as the query wrote them, so the alias keeps its case.
    EXPECT_EQ(q.columnNames(), QStringList({u"i"_s, u"r"_s, u"t"_s, u"Alias"_s, u"b"_s}));
    // Name lookup ignores case, and a name that is not there gives -1.
    EXPECT_EQ(q.columnIndex(QStringLiteral("ALIAS")), 3);
    EXPECT_EQ(q.columnIndex(QStringLiteral("missing")), -1);
    EXPECT_EQ(q.text(0), QStringLiteral("-42"));
    EXPECT_EQ(q.text(1), QStringLiteral("1234567.125")); // no group separators
    // The spaces around ' 12 ' do not stop the conversion to an integer.
    EXPECT_EQ(q.integer(2), 12);
    EXPECT_TRUE(q.isNull(3));
    // A NULL reads as an empty text and as integer 0, so only isNull tells it apart.
    EXPECT_EQ(q.text(QStringLiteral("alias")), QString());
    EXPECT_EQ(q.integer(3), 0);
    EXPECT_TRUE(q.isBlob(4));
    EXPECT_EQ(q.bytes(4), QByteArray("\x00\xff", 2));
    q.next();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so both reads must take the
    // integer without rounding it.
    EXPECT_EQ(q.integer(0), 9007199254740993LL);
    EXPECT_EQ(q.text(0), QStringLiteral("9007199254740993"));
    // The smallest 64-bit integer is written as an expression because SQLite does not read its
    // positive half as an integer literal.
    SqlQuery two = m_db.query(QStringLiteral("SELECT -9223372036854775807 - 1, 7"));
    // Both views are taken before either is compared, so reading column 1 must leave column 0's
    // bytes intact.
    const QByteArrayView smallest = *two.utf8(0), seven = *two.utf8(1);
    EXPECT_EQ(smallest, "-9223372036854775808"); // each column's digits stay readable beside another's
    EXPECT_EQ(seven, "7");
    // The first query still reads its second row correctly after another query has run on the same
    // connection.
    EXPECT_EQ(q.text(1), QStringLiteral("0.1"));
    // An empty text is not NULL, yet it reads as the same empty QString that a NULL gives.
    EXPECT_FALSE(q.isNull(3));
    EXPECT_EQ(q.text(3), QString());
    // 'abc' cannot convert, and the failure is a ConversionError that quotes the value.
    try {
        q.integer(2);
        FAIL();
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.isEmpty());

    // The locale is set back before the check, so a failing expectation cannot leave the German
    // locale to later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = scalar(QStringLiteral("SELECT r FROM v WHERE i = -42"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(german, QStringLiteral("1234567,125"));
}

TEST_F(SqlConnectionTest, BlobMarkersOutsideQuotesOnly)
{
    // A :name marker inside single or double quotes stays literal text, and the doubled quote in
    // it''s must not end the quoted part early. The blobs bind in the order of the markers that
    // stand outside quotes, and data itself contains the bytes ":data".
    m_db.execute(
        QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY ASC, note TEXT, other TEXT, data BLOB, thumb BLOB)"));
    const QByteArray data("\x00\x01\x02:data\xff", 9);
    const QByteArray thumb(1000, '\x7f');
    m_db.executeWithBlobs(QStringLiteral("INSERT INTO f (note, other, data, thumb) "
                                         "VALUES (':data it''s', \"x:thumb\", :data, :thumb)"),
                          {data, thumb});
    SqlQuery q = m_db.query(QStringLiteral("SELECT note, other, data, thumb FROM f"));
    EXPECT_EQ(q.text(0), QStringLiteral(":data it's"));
    EXPECT_EQ(q.text(1), QStringLiteral("x:thumb"));
    EXPECT_TRUE(q.isBlob(2));
    EXPECT_EQ(q.bytes(2), data);
    EXPECT_EQ(q.bytes(3), thumb);
}

TEST_F(SqlConnectionTest, UserTextsAreBoundAsText)
{
    m_db.execute(QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY ASC, name TEXT, pic BLOB)"));
    m_db.execute(QStringLiteral("INSERT INTO people (name) VALUES ('other')"));
    // "name" equals a column name, and the second text mixes quotes with SQL, so both check that a
    // text is bound as a value and never spliced into the statement.
    const QStringList texts = {QStringLiteral("name"), QStringLiteral("say \"hi\"\"; DROP TABLE people; --"),
                               QStringLiteral("it's"), QStringLiteral("ПЁТР")};
    for (const QString &text : texts) {
        SqlStatement insert;
        // sql() adds statement text, text() a bound text value, and blob() a named blob marker, in
        // the order the calls are made.
        insert.sql(QStringLiteral("INSERT INTO people (name, pic) VALUES ("))
            .text(text)
            .sql(QStringLiteral(", "))
            .blob(QStringLiteral("pic"), QByteArray("\x89PNG", 4))
            .sql(QStringLiteral(")"));
        m_db.execute(insert);
        SqlStatement search(QStringLiteral("SELECT name, pic FROM people WHERE name = "));
        search.text(text);
        SqlQuery q = m_db.query(search);
        ASSERT_FALSE(q.isEmpty()) << text.toStdString();
        EXPECT_EQ(q.text(0), text);
        EXPECT_EQ(q.bytes(1), QByteArray("\x89PNG", 4));
        q.next();
        EXPECT_TRUE(q.eof()) << "a text equal to a column name matched every row";
    }
    // One row from the setup plus one per text in the list: 1 + 4 = 5.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM people")), QStringLiteral("5"));

    SqlStatement rendered(QStringLiteral("UPDATE people SET name = "));
    rendered.text(QStringLiteral("say \"hi\"")).sql(QStringLiteral(", pic = ")).blob(QStringLiteral("pic"), "x");
    // renderedText puts a text in double quotes with each inner quote doubled and shows a blob by
    // its marker; the connection's statementText turns both into ? placeholders.
    EXPECT_EQ(rendered.renderedText(), QStringLiteral("UPDATE people SET name = \"say \"\"hi\"\"\", pic = :pic"));
    EXPECT_EQ(m_db.statementText(rendered), QStringLiteral("UPDATE people SET name = ?, pic = ?"));
}

TEST_F(SqlConnectionTest, QueryErrorsAndMoves)
{
    // A syntax error is caught when the query is prepared, before any row is read.
    EXPECT_THROW(m_db.query(QStringLiteral("SELEC 1")), DatabaseError);
    SqlQuery first = m_db.query(QStringLiteral("SELECT 1 UNION ALL SELECT 2"));
    SqlQuery moved = std::move(first);
    // After the move the old query reads as finished, and the new one carries on from the same
    // first row.
    EXPECT_TRUE(first.eof());
    EXPECT_EQ(moved.integer(0), 1);
    moved.next();
    EXPECT_EQ(moved.integer(0), 2);
    SqlConnection closed;
    // A connection that was never opened throws DatabaseError rather than running anything.
    EXPECT_THROW(closed.execute(QStringLiteral("SELECT 1")), DatabaseError);
}

TEST(SqlConnectionSharing, TwoWritersOnOneFileLoseNothing)
{
    test::ProjectFolder folder;
    const QString path = folder.file(QStringLiteral("shared.db"));
    {
        SqlConnection setup;
        setup.setDatabase(path);
        setup.open();
        setup.execute(QStringLiteral("CREATE TABLE log (id INTEGER PRIMARY KEY ASC, writer INTEGER, n INTEGER)"));
    }
    // Each of the two threads writes 150 rows, reading the count after each insert.
    constexpr int kRows = 150;
    // Each thread writes only its own slot, so the two slots need no lock.
    QString errors[2];
    auto writer = [&](int who) {
        try {
            SqlConnection connection;
            connection.setDatabase(path);
            connection.open();
            for (int n = 0; n < kRows; ++n) {
                connection.execute(QStringLiteral("INSERT INTO log (writer, n) VALUES (%1, %2)").arg(who).arg(n));
                // A reader in between keeps shared and exclusive locks contending.
                connection.query(QStringLiteral("SELECT count(*) FROM log")).integer(0);
            }
        } catch (const Error &error) {
            errors[who] = error.message();
        }
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    a.join();
    b.join();
    // Neither writer may see an error, so lock contention between the two connections must be
    // waited out rather than reported.
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());
    SqlConnection check;
    check.setDatabase(path);
    check.open();
    // Counting distinct writer-n pairs makes a lost or doubled row show: the count must be 2 * 150
    // = 300.
    EXPECT_EQ(check.query(QStringLiteral("SELECT count(DISTINCT writer || '-' || n) FROM log")).integer(0), 2 * kRows);
}

TEST_F(SqlConnectionTest, KeptStatementsAreReusedReadTwiceAtOnceAndReleaseTheirLock)
{
    m_db.execute(QStringLiteral(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t (name) VALUES ('a'), ('b');"));
    // The id goes in as a bound text, and the expectations below require it to match the integer
    // ids 1 to 4.
    const auto byId = [](const char *id) {
        return SqlStatement(QStringLiteral("SELECT name FROM t WHERE id=")).text(QString::fromLatin1(id));
    };
    {
        SqlQuery first = m_db.queryKept(byId("1"));
        // Both kept queries use the same statement text and are open at the same time, yet each
        // reads its own row.
        SqlQuery second = m_db.queryKept(byId("2")); // same text while the first is open
        EXPECT_EQ(first.text(0), QStringLiteral("a"));
        EXPECT_EQ(second.text(0), QStringLiteral("b"));
        // An open read holds a shared lock: another user cannot write meanwhile.
        SqlConnection other;
        other.setDatabase(m_folder.file(QStringLiteral("sqlite.db")));
        other.open();
        // A busy timeout of 0 makes the blocked insert fail at once with DatabaseBusyError instead
        // of waiting.
        sqlite3_busy_timeout(other.handle(), 0);
        EXPECT_THROW(other.execute(QStringLiteral("INSERT INTO t (name) VALUES ('c')")), DatabaseBusyError);
    }
    SqlConnection other;
    other.setDatabase(m_folder.file(QStringLiteral("sqlite.db")));
    other.open();
    // Once both kept queries are destroyed at the end of the block, their shared lock is gone and
    // this insert succeeds.
    other.execute(QStringLiteral("INSERT INTO t (name) VALUES ('c')")); // the kept statements let go
    EXPECT_EQ(m_db.queryKept(byId("3")).text(0), QStringLiteral("c"));
    // A reused kept statement with an id that matches no row gives an empty query.
    EXPECT_TRUE(m_db.queryKept(byId("4")).isEmpty());
}
