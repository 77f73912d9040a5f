// The same connection on both engines: what a value reads back as, the id of a new row, Unicode
// searches, the schema of a new database, writers taking turns, other users' changes, and long
// statements that the user waits for or cancels.
#include "platform/errors.h"
#include "platform/workprogress.h"
#include "schema/createtables.h"
#include "schema/engineregistry.h"
#include "schema/postgresengine.h"
#include "schema/sqlconnection.h"
#include "schema/sqldialect.h"
#include "schema/sqliteengine.h"
#include "schema/textmatch.h"
#include "support/fixtures.h"
#include "support/openerror.h"
#include "support/printto.h"
#include "support/scriptedinteraction.h"
#include "support/serverdatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>

using namespace tarvo;
using namespace std::chrono_literals;
using tarvo::test::openError;
using test::Engine;

namespace {

class Engines : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Server) {
            if (test::testServer().isEmpty())
                GTEST_SKIP() << "no test server (scripts/test starts one)";
            m_server = std::make_unique<test::ServerDatabase>();
        }
        open(m_db);
    }
    QString location() const { return m_server ? m_server->location() : m_folder.file(QStringLiteral("sqlite.db")); }
    void open(SqlConnection &connection) const
    {
        connection.setDatabase(location());
        connection.open();
    }
    // A table as tables.ini would make it.
    void createTables(const QByteArray &ini)
    {
        m_folder.write(QStringLiteral("tables.ini"), ini);
        m_db.createSchema(ReadTableDefinitions(m_folder.file(QStringLiteral("tables.ini"))));
    }

    test::ProjectFolder m_folder;
    std::unique_ptr<test::ServerDatabase> m_server;
    SqlConnection m_db;
};

const QByteArray kShop = "[city]\n_name=TEXT\n[customers]\n-name=TEXT\n_born=DATE\n_done=BOOLEAN\n_price=REAL\n"
                         "_photo=IMAGE\n^id_city=city\n*record_count=1\n";

TEST_P(Engines, ValuesReadBackAlikeAndInsertsReturnTheirId)
{
    createTables(kShop);
    const qint64 city = m_db.query(SqlStatement(QStringLiteral("INSERT INTO city (name) VALUES ("))
                                       .text(QStringLiteral("Tromsø"))
                                       .sql(QStringLiteral(") RETURNING id")))
                            .integer(0);
    const QByteArray photo("\x00\x01\xff\x89PNG", 7);
    m_db.executeWithBlobs(QStringLiteral(
                              "INSERT INTO customers (name, born, done, price, photo, id_city, record_count) "
                              "VALUES ('Åsa', '2014-05-17 00:00:00.000', 1, 2.5, :photo, %1, 7)")
                              .arg(city),
                          {photo});
    SqlQuery row = m_db.query(QStringLiteral("SELECT name, born, done, price, photo, id_city, record_count, "
                                             "photo_filename, id FROM customers"));
    EXPECT_EQ(row.columnNames().join(u','),
              QStringLiteral("name,born,done,price,photo,id_city,record_count,photo_filename,id"));
    EXPECT_EQ(row.text(0), QStringLiteral("Åsa"));
    EXPECT_EQ(row.text(1), QStringLiteral("2014-05-17 00:00:00.000"));
    EXPECT_EQ(row.value(2), QVariant(qint64(1)));
    EXPECT_EQ(row.value(3), QVariant(2.5));
    EXPECT_TRUE(row.isBlob(4));
    EXPECT_EQ(row.bytes(4), photo);
    EXPECT_EQ(row.integer(5), city);
    EXPECT_EQ(row.text(QStringLiteral("RECORD_COUNT")), QStringLiteral("7"));
    EXPECT_TRUE(row.isNull(7));
    EXPECT_EQ(row.text(7), QString());
    EXPECT_TRUE(row.holds(0, QStringLiteral("Åsa")));
    EXPECT_FALSE(row.holds(5, QVariant(QString::number(city)))); // same digits, other storage class
    EXPECT_EQ(city, 1);
    EXPECT_EQ(m_db.foreignKeyColumns(QStringLiteral("customers")), QStringList{QStringLiteral("id_city")});
    EXPECT_TRUE(m_db.foreignKeyColumns(QStringLiteral("city")).isEmpty());
    QStringList tables = m_db.tableNames();
    tables.removeAll(QStringLiteral("tarvo_change_log"));
    tables.sort();
    EXPECT_EQ(tables, (QStringList{QStringLiteral("city"), QStringLiteral("customers")}));
}

TEST_P(Engines, SearchesIgnoreCaseAndNormalizationBeyondAscii)
{
    createTables("[people]\n_name=TEXT\n");
    // "Jose\u0301" is decomposed: e and a combining acute accent.
    m_db.execute(QString::fromUtf8("INSERT INTO people (name) VALUES ('Müller'), ('CAFÉ'), ('Иванов'), "
                                   "('Jos\u00e9'), ('Jose\u0301 Luis'), ('Smith'), ('50% off'), ('a\\b'), "
                                   "('Straße'), ('STRASSE 2'), ('İzmir'), ('ıslak'), ('ΟΔΟΣ'), ('οδος'), "
                                   "('Ёлка'), ('\uFB01le')"));
    const auto found = [&](const QString &pattern) {
        QStringList names;
        for (SqlQuery q = m_db.query(SqlStatement(QStringLiteral("SELECT name FROM people WHERE "))
                                         .matches(QStringLiteral("people.name"), pattern)
                                         .sql(QStringLiteral(" ORDER BY id")));
             !q.eof(); q.next())
            names << q.text(0);
        return names.join(u'|');
    };
    const struct {
        const char *pattern, *names;
    } cases[] = {
        {"müller", "Müller"},
        {"MÜLLER", "Müller"},
        {"café", "CAFÉ"},
        {"ИВАНОВ", "Иванов"},
        {"иван%", "Иванов"},
        {"jos\u00e9%", "Jos\u00e9|Jose\u0301 Luis"},
        {"JOSE\u0301", "Jos\u00e9"},
        {"_mith", "Smith"},
        {"%\\%", "a\\b"}, // a backslash is an ordinary character, as in the file's LIKE
        {"a\\b", "a\\b"},
        {"50% OFF", "50% off"},
        {"nobody", ""},
        // Full case folding, the same for every language.
        {"%straße%", "Straße|STRASSE 2"},
        {"%STRASSE%", "Straße|STRASSE 2"},
        {"%\u1E9E%", "Straße|STRASSE 2"}, // the capital sharp s
        {"stra__e", "Straße"},            // "_" is one character of the folded text
        {"izmir", "İzmir"},
        {"İZMİR", "İzmir"},
        {"ıslak", "ıslak"},
        {"ISLAK", ""}, // the dotless i is a letter of its own
        {"οδοσ", "ΟΔΟΣ|οδος"},
        {"ΟΔΟΣ", "ΟΔΟΣ|οδος"},
        {"ёлка", "Ёлка"},
        {"елка", ""},
        {"file", "\uFB01le"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.names)) << c.pattern;
}

// A file has one writer at a time; a server makes a writer wait only for what another locked:
// the same record, or the same table's record counter.
TEST_P(Engines, AWriterWaitsForAnotherAtMostFiveSecondsThenHearsItIsBusy)
{
    createTables("[city]\n_name=TEXT\n[street]\n_name=TEXT\n");
    m_db.execute(QStringLiteral("INSERT INTO city (name) VALUES ('one'), ('two')"));
    SqlConnection other;
    open(other);
    SqlTransaction holding(other);
    other.lockRecord(QStringLiteral("city"), 1);
    other.lockRecordCounter(QStringLiteral("street"));
    other.execute(QStringLiteral("INSERT INTO city (name) VALUES ('held')"));
    const auto waitsUntilBusy = [&](const std::function<void()> &write) {
        QElapsedTimer waited;
        waited.start();
        try {
            SqlTransaction mine(m_db);
            write();
            ADD_FAILURE() << "no wait";
        } catch (const DatabaseBusyError &) {
            EXPECT_GE(waited.elapsed(), 4500);
            EXPECT_LT(waited.elapsed(), 9000);
        }
    };
    waitsUntilBusy([&] { m_db.lockRecord(QStringLiteral("city"), 1); });
    if (GetParam() == Engine::Server) {
        waitsUntilBusy([&] { m_db.lockRecordCounter(QStringLiteral("street")); });
        SqlTransaction other2(m_db); // another record and another counter go on at once
        m_db.lockRecord(QStringLiteral("city"), 2);
        m_db.lockRecordCounter(QStringLiteral("city"));
        m_db.execute(QStringLiteral("UPDATE city SET name='TWO' WHERE id=2"));
        other2.commit();
    }
    holding.commit();
    SqlTransaction mine(m_db);
    m_db.lockRecord(QStringLiteral("city"), 1);
    m_db.execute(QStringLiteral("INSERT INTO city (name) VALUES ('mine')"));
    mine.commit();
    EXPECT_EQ(m_db.query(QStringLiteral("SELECT count(*) FROM city")).integer(0), 4);
}

TEST_P(Engines, OwnChangesNameTheirTablesAndOthersAreNoticed)
{
    createTables("[city]\n_name=TEXT\n[street]\n_name=TEXT\n");
    SqlConnection other;
    open(other);
    EXPECT_FALSE(m_db.othersChanged());
    m_db.takeChangedTables();
    m_db.execute(QStringLiteral("INSERT INTO street (name) VALUES ('a')"));
    m_db.execute(QStringLiteral("INSERT INTO city (name) VALUES ('b')"));
    EXPECT_EQ(m_db.takeChangedTables(), (QStringList{QStringLiteral("street"), QStringLiteral("city")}));
    EXPECT_FALSE(m_db.othersChanged());
    other.execute(QStringLiteral("UPDATE city SET name = 'c'"));
    // The server's notice travels on its own: it may come a moment after the other's commit.
    bool noticed = false;
    for (int wait = 0; wait < 200 && !noticed; ++wait) {
        noticed = m_db.othersChanged();
        if (!noticed)
            QThread::msleep(10);
    }
    EXPECT_TRUE(noticed);
    EXPECT_FALSE(m_db.othersChanged());
    EXPECT_TRUE(m_db.takeChangedTables().isEmpty());
}

TEST_P(Engines, ATableThatDiffersFromTheDefinitionsIsNamedByTheFirstFailingStatement)
{
    createTables("[customers]\n_name=TEXT\n");
    try {
        m_db.query(QStringLiteral("SELECT customers.phone FROM customers"));
        FAIL() << "no error";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("phone"))) << error.message().toStdString();
        if (GetParam() == Engine::Server) { // SQLite names the column only, as "customers.phone"
            EXPECT_TRUE(error.message().contains(QStringLiteral("customers"))) << error.message().toStdString();
        }
    }
}

// Minutes of work unless it is stopped.
QString longStatement(Engine engine)
{
    return engine == Engine::Server
               ? QStringLiteral("SELECT 1 FROM pg_sleep(120)")
               : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000000) "
                                "SELECT count(*) FROM n");
}

TEST_P(Engines, CancelStopsALongStatementAndTheConnectionServesTheNext)
{
    createTables("[city]\n_name=TEXT\n");
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a write transaction" : "on its own");
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        {
            test::ScriptedInteraction desktop;
            desktop.showProgressAfter(0ms, [&](qint64) {
                cancelledAt = clock.elapsed();
                return false;
            });
            WorkProgress work(QStringLiteral("Searching"));
            std::optional<SqlTransaction> writing;
            if (inTransaction) {
                writing.emplace(m_db);
                m_db.execute(QStringLiteral("INSERT INTO city (name) VALUES ('cancelled')"));
            }
            clock.start();
            EXPECT_THROW(m_db.query(longStatement(GetParam())), SilentAbort);
        }
        const qint64 stopped = clock.elapsed();
        ASSERT_GE(cancelledAt, 0);
        EXPECT_LT(stopped - cancelledAt, 2000);
        std::cout << "[ figures  ] " << test::engineName(GetParam()) << ": " << (stopped - cancelledAt)
                  << " ms from Cancel to stop\n";
        m_db.execute(QStringLiteral("INSERT INTO city (name) VALUES ('next')"));
    }
    EXPECT_EQ(m_db.query(QStringLiteral("SELECT count(*) FROM city WHERE name = 'next'")).integer(0), 2);
    EXPECT_EQ(m_db.query(QStringLiteral("SELECT count(*) FROM city")).integer(0), 2);
}

// Every row of every column as text, row after row.
QStringList everyValue(SqlQuery query)
{
    QStringList values;
    for (; !query.eof(); query.next())
        for (int c = 0; c < query.columnCount(); ++c)
            values << query.text(c);
    return values;
}

TEST_P(Engines, ALargeResultReadsAsTheWholeOneDoes)
{
    createTables("[city]\n_name=TEXT\n");
    m_db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
                                "INSERT INTO city (name) SELECT 'city ' || i FROM n"));
    const QString statements[] = {
        QStringLiteral("SELECT id, name FROM city ORDER BY id"),             // several batches
        QStringLiteral("SELECT id FROM city WHERE id <= 11000 ORDER BY id"), // batches full to the last row
        QStringLiteral("  select count(*) from city"),
        QStringLiteral("WITH c AS (SELECT name FROM city WHERE id <= 3) SELECT name FROM c ORDER BY name"),
        QStringLiteral("SELECT name FROM city WHERE id < 0"),
        QStringLiteral("SELECT 1; SELECT 2"), // no single query: read at once, as query() reads it
        QStringLiteral("UPDATE city SET name = name WHERE id = 1"),
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList whole = everyValue(m_db.query(sql));
        EXPECT_EQ(everyValue(m_db.queryLarge(sql)), whole);
        EXPECT_EQ(m_db.queryLarge(sql).columnCount(), m_db.query(sql).columnCount());
    }

    // A statement that comes while one is read is answered, and the read goes on where it was.
    SqlQuery rows = m_db.queryLarge(QStringLiteral("SELECT id FROM city ORDER BY id"));
    for (int i = 0; i < 1500; ++i)
        rows.next();
    EXPECT_EQ(m_db.query(QStringLiteral("SELECT count(*) FROM city")).integer(0), 25000);
    EXPECT_EQ(rows.integer(0), 1501);
    EXPECT_EQ(everyValue(std::move(rows)).size(), 25000 - 1500);
}

INSTANTIATE_TEST_SUITE_P(, Engines, ::testing::Values(Engine::File, Engine::Server),
                         [](const auto &p) { return std::string(test::engineName(p.param)); });

// ---- the server only ----

class Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::testServer().isEmpty())
            GTEST_SKIP() << "no test server (scripts/test starts one)";
        m_server = std::make_unique<test::ServerDatabase>();
    }
    std::unique_ptr<test::ServerDatabase> m_server;
    test::ProjectFolder m_folder;
};

TEST_F(Server, SchemaIsMadeAllOrNothing)
{
    m_folder.write(QStringLiteral("tables.ini"),
                   QByteArray("[city]\n_name=TEXT\n[orders]\n^id_customers=customers\n[customers]\n_name=TEXT\n"
                              "[broken]\n_when=NO SUCH TYPE\n"));
    SqlConnection db;
    db.setDatabase(m_server->location());
    db.open();
    try {
        db.createSchema(ReadTableDefinitions(m_folder.file(QStringLiteral("tables.ini"))));
        FAIL() << "no error";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("syntax error"))) << error.message().toStdString();
    }
    EXPECT_TRUE(db.tableNames().isEmpty());

    // Without the broken table: a foreign key may name a table defined later, and it cascades.
    m_folder.write(QStringLiteral("tables.ini"),
                   QByteArray("[orders]\n^id_customers=customers\n[customers]\n_name=TEXT\n"));
    db.createSchema(ReadTableDefinitions(m_folder.file(QStringLiteral("tables.ini"))));
    db.execute(QStringLiteral("INSERT INTO customers (id, name) VALUES (5, 'a'); INSERT INTO orders (id_customers) "
                              "VALUES (5); DELETE FROM customers"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM orders")).integer(0), 0);
}

// Opening only looks (the options dialog tests addresses with it); a database that other means
// made gets the writers' turn and the change notices when it is shared.
TEST_F(Server, ADatabaseMadeElsewhereChangesOnlyWhenShared)
{
    SqlConnection db;
    db.setDatabase(m_server->location());
    db.open();
    db.execute(QStringLiteral("CREATE TABLE city (id SERIAL PRIMARY KEY, name TEXT); CREATE TABLE notes (x TEXT)"));
    SqlConnection other;
    other.setDatabase(m_server->location());
    other.open();
    EXPECT_EQ(other.tableNames().size(), 2);

    // Readied by an earlier version, whose writers took turns on this table: the change log is new.
    db.execute(QStringLiteral("CREATE TABLE tarvo_writer (turn BIGINT NOT NULL)"));
    other.shareTables({QStringLiteral("city")});
    other.shareTables({QStringLiteral("city")}); // a second user's start finds it ready
    EXPECT_TRUE(other.tableNames().contains(QStringLiteral("tarvo_change_log")));
    db.othersChanged();
    {
        SqlTransaction writing(other);
        other.execute(QStringLiteral("INSERT INTO city (name) VALUES ('Oslo')"));
        writing.commit();
    }
    bool noticed = false;
    for (int wait = 0; wait < 200 && !noticed; ++wait) {
        noticed = db.othersChanged();
        if (!noticed)
            QThread::msleep(10);
    }
    EXPECT_TRUE(noticed);
}

TEST_F(Server, TheWindowsGetTheirTurnWhileTheServerWorks)
{
    SqlConnection db;
    db.setDatabase(m_server->location());
    db.open();
    test::ScriptedInteraction desktop;
    int ticks = 0; // of a timer, as the paint of a window dragged over Tarvo's would come
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    {
        WorkProgress work(QStringLiteral("Searching"));
        EXPECT_EQ(db.query(QStringLiteral("SELECT 7 FROM pg_sleep(0.6)")).text(0), QStringLiteral("7"));
    }
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(desktop.progressWindows().empty());

    // Once the delay is over, the progress window shows and follows the wait.
    desktop.showProgressAfter(0ms);
    {
        WorkProgress work(QStringLiteral("Searching"));
        EXPECT_EQ(db.query(QStringLiteral("SELECT 7 FROM pg_sleep(0.6)")).text(0), QStringLiteral("7"));
    }
    ASSERT_EQ(desktop.progressWindows().size(), 1u);
    EXPECT_GE(desktop.progressWindows().front().updates.size(), 5);
    EXPECT_TRUE(desktop.progressWindows().front().closed);
}

// The server sends the notices of a commit with the answer to the statement that waited for it.
TEST_F(Server, ChangeNoticesThatComeWithALongStatementAreKept)
{
    m_folder.write(QStringLiteral("tables.ini"), QByteArray("[city]\n_name=TEXT\n[street]\n_name=TEXT\n"));
    SqlConnection db;
    db.setDatabase(m_server->location());
    db.open();
    db.createSchema(ReadTableDefinitions(m_folder.file(QStringLiteral("tables.ini"))));
    SqlConnection other;
    other.setDatabase(m_server->location());
    other.open();
    db.takeChangedTables();
    EXPECT_FALSE(db.othersChanged());

    test::ScriptedInteraction desktop;
    bool theirs = false;
    desktop.showProgressAfter(0ms, [&](qint64) {
        if (!std::exchange(theirs, true))
            other.execute(QStringLiteral("INSERT INTO street (name) VALUES ('theirs')"));
        return true;
    });
    {
        WorkProgress work(QStringLiteral("Saving"));
        db.execute(QStringLiteral("INSERT INTO city (name) VALUES ('mine'); SELECT pg_sleep(0.3)"));
    }
    ASSERT_TRUE(theirs);
    EXPECT_EQ(db.takeChangedTables(), QStringList{QStringLiteral("city")});
    EXPECT_TRUE(db.othersChanged());
}

// A large result is read through a cursor in a transaction of its own: a failure in its middle, a
// Cancel between its batches and its end all end that transaction.
TEST_F(Server, ALargeReadEndsItsTransactionHoweverItEnds)
{
    SqlConnection db;
    db.setDatabase(m_server->location());
    db.open();
    const auto outsideATransaction = [&] {
        return db.query(QStringLiteral("SELECT transaction_timestamp() = statement_timestamp()")).text(0)
               == QStringLiteral("1");
    };
    {
        SqlQuery rows = db.queryLarge(QStringLiteral("SELECT 1 / (20000 - i) FROM generate_series(1, 30000) i"));
        EXPECT_THROW(
            {
                while (!rows.eof())
                    rows.next();
            },
            DatabaseError);
    }
    EXPECT_TRUE(outsideATransaction());

    test::ScriptedInteraction desktop;
    int updates = 0;
    desktop.showProgressAfter(0ms, [&](qint64) { return ++updates < 3; });
    {
        WorkProgress work(QStringLiteral("Reading"));
        EXPECT_THROW(
            {
                SqlQuery rows = db.queryLarge(
                    QStringLiteral("SELECT i, pg_sleep(0.0002) FROM generate_series(1, 30000) i"));
                while (!rows.eof())
                    rows.next();
            },
            SilentAbort);
    }
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(outsideATransaction());

    { // read to the end: the transaction ends with the last batch, while the query is still there
        SqlQuery rows = db.queryLarge(QStringLiteral("SELECT i FROM generate_series(1, 12000) i"));
        while (!rows.eof())
            rows.next();
        EXPECT_TRUE(outsideATransaction());
    }
    { // left after a few rows, read from the server's cursor
        SqlQuery rows = db.queryLarge(QStringLiteral("SELECT i FROM generate_series(1, 30000) i"));
        rows.next();
        EXPECT_EQ(db.query(QStringLiteral("SELECT string_agg(name, ',') FROM pg_cursors")).text(0),
                  QStringLiteral("tarvo_rows"));
    }
    EXPECT_TRUE(outsideATransaction());
    EXPECT_EQ(db.query(QStringLiteral("SELECT 7")).text(0), QStringLiteral("7"));
}

TEST_F(Server, BadLocationsAreReportedWithoutThePassword)
{
    EXPECT_TRUE(openError(QStringLiteral("postgresql://tarvo@127.0.0.1/x?no_such_option=1"))
                    .startsWith(QStringLiteral("The database server address cannot be read")));
    const QString closedPort = openError(QStringLiteral("postgresql://tarvo:s3cret@127.0.0.1:1/shop"));
    EXPECT_TRUE(closedPort.startsWith(QStringLiteral("The database server cannot be reached (host 127.0.0.1, port 1, "
                                                     "database shop)")))
        << closedPort.toStdString();
    EXPECT_FALSE(closedPort.contains(QStringLiteral("s3cret")));
    const QString unknownHost = openError(QStringLiteral("postgresql://tarvo@no-such-host.invalid/shop"));
    EXPECT_TRUE(unknownHost.contains(QStringLiteral("no-such-host.invalid"))) << unknownHost.toStdString();
    EXPECT_TRUE(openError(test::serverLocation(test::testServer(), QStringLiteral("no_such_database")))
                    .contains(QStringLiteral("no_such_database")));
}

TEST_F(Server, APasswordIsAskedForAgainWhenRefusedAndCancellingEnds)
{
    test::ScriptedInteraction ui;
    SqlConnection owner; // prepares the database for change notices, which the clerk may not
    owner.setDatabase(m_server->location());
    owner.open();
    const QString clerk = test::serverLocation(test::testServer(), m_server->name(), QStringLiteral("clerk"));
    ui.expectPassword(QStringLiteral("wrong"));
    ui.expectPassword(qEnvironmentVariable("TARVO_TEST_SERVER_CLERK_PASSWORD"));
    SqlConnection db;
    db.setDatabase(clerk);
    db.open();
    EXPECT_EQ(db.query(QStringLiteral("SELECT current_user")).text(0), QStringLiteral("clerk"));
    ASSERT_EQ(ui.passwordPrompts().size(), 2);
    EXPECT_TRUE(ui.passwordPrompts()[0].contains(QStringLiteral("asks for a password")));
    EXPECT_TRUE(ui.passwordPrompts()[1].startsWith(QStringLiteral("The password was refused.")));
    db.close();
    db.open(); // the password is kept for the run
    EXPECT_TRUE(db.isOpen());

    ui.expectPassword(std::nullopt);
    const QString cancelled = openError(clerk);
    EXPECT_TRUE(cancelled.endsWith(QStringLiteral("No password was given."))) << cancelled.toStdString();
}

TEST_F(Server, ALostConnectionIsReportedAndTheNextActionConnectsAgain)
{
    SqlConnection db;
    db.setDatabase(m_server->location());
    db.open();
    db.execute(QStringLiteral("CREATE TABLE t (x TEXT)"));
    SqlConnection admin;
    admin.setDatabase(m_server->location());
    admin.open();
    admin.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                                 "AND datname = current_database()"));
    try {
        db.execute(QStringLiteral("INSERT INTO t VALUES ('lost')"));
        FAIL() << "no error";
    } catch (const DatabaseError &error) {
        // What happened and what comes next in plain words, the server's own text on a line after.
        const QStringList lines = error.message().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << error.message().toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("was lost: the server stopped or restarted, closed the "
                                                     "connection, or another server took over.")));
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("the next action connects again.")));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("terminat"))) << lines[1].toStdString();
    }
    db.execute(QStringLiteral("INSERT INTO t VALUES ('again')"));
    EXPECT_EQ(admin.query(QStringLiteral("SELECT string_agg(x, ',') FROM t")).text(0), QStringLiteral("again"));
}

TEST(EngineRegistry, EachLocationFormPicksItsEngine)
{
    const struct {
        const char *location;
        const char *engine;
    } cases[] = {
        {"postgresql://u@h:5432/db?sslmode=prefer", "PostgreSQL"},
        {"POSTGRES://h/db", "PostgreSQL"},
        {"host=db.example.org dbname=shop", "PostgreSQL"},
        {" dbname = shop", "PostgreSQL"},
        {"service=shop", "PostgreSQL"},
        {"/home/a/shop.db", "SQLite"},
        {"C:\\data\\a=b.db", "SQLite"},
        {"sqlite.db", "SQLite"},
        {"postgresql.db", "SQLite"},
        {"my host=x.db", "SQLite"},
        {"", "SQLite"},
    };
    for (const auto &c : cases) {
        const EngineKind &engine = engineFor(QString::fromUtf8(c.location));
        EXPECT_STREQ(engine.name, c.engine) << c.location;
        EXPECT_EQ(engine.isFile, qstrcmp(c.engine, "SQLite") == 0) << c.location;
    }
    EXPECT_EQ(engineFor(QStringLiteral("postgresql://me:pw@db.example.org:6543/shop"))
                  .describe(QStringLiteral("postgresql://me:pw@db.example.org:6543/shop")),
              QStringLiteral("host db.example.org, port 6543, database shop"));
}

// The statement texts each engine runs: markers, the case-insensitive match and the user's order.
TEST(EngineRegistry, EachDialectWritesItsEnginesStatements)
{
    SqlStatement search(QStringLiteral("SELECT DISTINCT "));
    search.selectedInUsersOrder(QStringLiteral("name"))
        .sql(QStringLiteral(", id FROM t WHERE id = "))
        .text(QStringLiteral("7"))
        .sql(QStringLiteral(" AND "))
        .matches(QStringLiteral("name"), QStringLiteral("M%"))
        .sql(QStringLiteral(" AND pic = "))
        .blob(QStringLiteral("pic"), "x")
        .sql(QStringLiteral(" ORDER BY "))
        .inUsersOrder(QStringLiteral("name"));
    EXPECT_EQ(search.parameterisedSql(sqliteDialect(), QStringLiteral("tarvo_locale")),
              QStringLiteral("SELECT DISTINCT name, id FROM t WHERE id = ? AND name LIKE ? AND pic = ? "
                             "ORDER BY name COLLATE tarvo_locale"));
    EXPECT_EQ(search.parameterisedSql(postgresDialect(), QStringLiteral("\"de-x-icu\"")),
              QStringLiteral("SELECT DISTINCT name COLLATE \"de-x-icu\", id FROM t WHERE id = $1 AND ")
                  + serverComparableSql(QStringLiteral("name"))
                  + QStringLiteral(" LIKE $2 ESCAPE '' AND pic = $3 ORDER BY name COLLATE \"de-x-icu\""));
    EXPECT_EQ(search.parameterisedSql(postgresDialect(), QString()).count(QStringLiteral("COLLATE")), 0);
}

} // namespace
