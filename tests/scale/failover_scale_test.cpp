// A standby takes over while people work (scripts/test-server's primary and its synchronous
// standby; skipped without them): the primary stops, the standby is promoted, and the address of
// both (target_session_attrs=read-write) brings every user's next action to the new primary.
// Simulated users save all the while (tests/support/serverusers.h); one user has a record open in
// the real windows. Nothing acknowledged is lost, and the save that met the failure says so, keeps
// the form with the user's input, and stores it when repeated.
#include "controls/dbedit.h"
#include "e2e/e2eapp.h"
#include "support/serverusers.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kUsers = 4;

// The failover address with another database.
QString failoverLocation(const QString &database)
{
    QString address = qEnvironmentVariable("TARVO_TEST_FAILOVER");
    return address.replace(u"/postgres?"_s, u'/' + database + u'?');
}

void runShell(const char *variable)
{
    QProcess shell;
    shell.start(u"sh"_s, {u"-c"_s, qEnvironmentVariable(variable)});
    ASSERT_TRUE(shell.waitForFinished(120000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
}

// A simulated user saving until told to stop. A round that fails (the connection lost, no
// server taking writes yet) is tried again with the next number.
struct Worker {
    QStringList saved;
    QStringList failures;
    int savedAfterSwitch = 0;
};

void work(const QString &location, int u, Worker &worker, const std::atomic<bool> &switched,
          const std::atomic<bool> &stop)
{
    std::optional<TarvoUser> user;
    try {
        user.emplace(location, QStringLiteral("u%1").arg(u));
    } catch (const Error &error) {
        worker.failures << error.message();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; !(stop && (worker.savedAfterSwitch > 0 || !switched)) && clock.elapsed() < 180000; ++i) {
        const bool afterSwitch = switched;
        QList<double> saveMs;
        try {
            worker.saved << user->round(i, saveMs);
            worker.savedAfterSwitch += afterSwitch ? 1 : 0;
        } catch (const Error &error) {
            worker.failures << error.message();
            QThread::msleep(20);
        }
    }
}

TEST(Failover, TheStandbyTakesOverAndNothingAcknowledgedIsLost)
{
    if (qEnvironmentVariable("TARVO_TEST_FAILOVER").isEmpty())
        GTEST_SKIP() << "TARVO_TEST_FAILOVER names no primary with a standby";
    ServerDatabase database(qEnvironmentVariable("TARVO_TEST_FAILOVER_PRIMARY"));
    const QString location = failoverLocation(database.name());
    E2eApp app(u"e2e-shop"_s);
    app.folder.write(u"settings.ini"_s, u"[Options]\r\nserver="_s + location + u"\r\n"_s);
    ASSERT_TRUE(app.start());
    // The simulated users note a change on their orders.
    app.seed(u"INSERT INTO customers (name, phone) VALUES ('Ada', '1'); ALTER TABLE orders ADD COLUMN note TEXT"_s);
    E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).dbExecute();

    std::atomic<bool> switched = false, stop = false;
    std::vector<Worker> workers(kUsers);
    std::vector<std::thread> threads;
    for (int u = 0; u < kUsers; ++u)
        threads.emplace_back(work, location, u, std::ref(workers[u]), std::cref(switched), std::cref(stop));
    QThread::msleep(1000); // the users are at work

    E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setDbItemID(1);
    app.ui.expectModal([&](QDialog *form) {
        auto &phone = E2eApp::control<TdbEdit>(u"frmCustomer"_s, u"edPhone"_s);
        phone.setText(u"555"_s);
        runShell("TARVO_TEST_FAILOVER_STOP_PRIMARY");
        runShell("TARVO_TEST_FAILOVER_PROMOTE");
        switched = true;

        app.ui.expectMessage();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_TRUE(app.lastMessage().startsWith(u"The connection to the database server"_s))
            << app.lastMessage().toStdString();
        EXPECT_TRUE(app.lastMessage().contains(u"another server took over"_s));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(phone.text(), u"555"_s);

        E2eApp::click(u"frmCustomer"_s, u"bSave"_s); // the next action reaches the new primary
        EXPECT_FALSE(form->isVisible());
    });
    E2eApp::click(u"frmMain"_s, u"bEdit"_s);
    stop = true;
    for (std::thread &thread : threads)
        thread.join();

    SqlConnection reader;
    reader.setDatabase(location);
    reader.open();
    EXPECT_EQ(reader.query(u"SELECT pg_is_in_recovery()"_s).text(0), u"0"_s);
    EXPECT_EQ(reader.query(u"SELECT phone FROM customers WHERE id = 1"_s).text(0), u"555"_s);
    QSet<QString> stored;
    for (SqlQuery q = reader.query(u"SELECT number || ' ' || note FROM orders"_s); !q.eof(); q.next())
        stored.insert(q.text(0));
    for (const Worker &worker : workers) {
        EXPECT_GT(worker.saved.size(), worker.savedAfterSwitch); // saved before the switch too
        for (const QString &saved : worker.saved)
            EXPECT_TRUE(stored.contains(saved)) << saved.toStdString();
        // What failed met the lost connection, or found no server taking writes before the promotion.
        for (const QString &failure : worker.failures)
            EXPECT_TRUE(failure.startsWith(u"The connection to the database server"_s)
                        || failure.startsWith(u"The database server cannot be reached"_s))
                << failure.toStdString();
    }
    std::printf("failover: %s\n", qPrintable([&] {
                    QStringList counts;
                    for (const Worker &worker : workers)
                        counts << QStringLiteral("%1 saved (%2 after the switch), %3 failed")
                                      .arg(worker.saved.size())
                                      .arg(worker.savedAfterSwitch)
                                      .arg(worker.failures.size());
                    return counts.join(u"; "_s);
                }()));
}

} // namespace
