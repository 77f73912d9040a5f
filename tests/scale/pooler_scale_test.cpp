// Two hundred simulated users (tests/support/serverusers.h) through PgBouncer in transaction
// pooling mode, in front of a server that takes at most 40 connections (scripts/test-server's
// pooler; skipped without it). Nothing may fail or get lost, and no record counter is given twice.
#include "support/serverdatabase.h"
#include "support/serverusers.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kUsers = 200;
constexpr int kRoundsEach = 5;

TEST(ThroughPooler, TwoHundredUsersOnFortyServerConnectionsLoseNothing)
{
    const QString pooler = qEnvironmentVariable("TARVO_TEST_POOLER");
    if (pooler.isEmpty())
        GTEST_SKIP() << "TARVO_TEST_POOLER names no pooler";
    ServerDatabase database(qEnvironmentVariable("TARVO_TEST_POOLED_SERVER"));
    const QString location = serverLocation(pooler, database.name());
    {
        SqlConnection setup;
        setup.setDatabase(location);
        setup.open();
        setup.createSchema(orderTables());
        setup.execute(u"INSERT INTO customers (name) VALUES ('Ada')"_s);
    }

    const LoadResult result = runLoad<TarvoUser>(location, kUsers, kRoundsEach);
    std::printf("through the pooler: %lld saves by %d users in %.1f s: %.0f saves/s, p95 %.1f ms\n",
                qlonglong(result.saveMs.size()), kUsers, result.seconds, result.savesPerSecond(), result.p95());
    EXPECT_EQ(result.errors, QStringList());
    EXPECT_EQ(result.saved.size(), kUsers * kRoundsEach);

    SqlConnection reader;
    reader.setDatabase(database.location());
    reader.open();
    const QString n = QString::number(kUsers * kRoundsEach);
    SqlQuery counts = reader.query(u"SELECT count(*), count(DISTINCT number), count(DISTINCT record_count) "
                                   "FROM orders"_s);
    EXPECT_EQ(QStringList({counts.text(0), counts.text(1), counts.text(2)}), QStringList({n, n, n}));
    QSet<QString> stored;
    for (SqlQuery q = reader.query(u"SELECT number || ' ' || note FROM orders"_s); !q.eof(); q.next())
        stored.insert(q.text(0));
    for (const QString &saved : result.saved)
        EXPECT_TRUE(stored.contains(saved)) << saved.toStdString();
}

} // namespace
