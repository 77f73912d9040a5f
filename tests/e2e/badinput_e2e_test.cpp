// What users and the database throw at a save: rejected statements, vanished files, awkward
// texts, a busy database and a second writer.
#include "controls/dbedit.h"
#include "controls/dbfiletodatabase.h"
#include "controls/dbimagedatabase.h"
#include "e2e/e2eapp.h"
#include "platform/errorhandler.h"
#include "support/pictures.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::ctl;
using tarvo::test::E2eApp;

namespace {

class BadInputE2e : public tarvo::test::ShopE2e {
protected:
    void SetUp() override
    {
        ShopE2e::SetUp();
        app.folder.write(QStringLiteral("photo.png"), test::encodedPicture("PNG"));
        app.folder.write(QStringLiteral("contract.txt"), QByteArray("Terms"));
    }
    void choosePhoto(const char *form)
    {
        app.ui.expectOpenFile(app.folder.file(QStringLiteral("photo.png")));
        ctl<TdbImageDataBase>(form, "imgPhoto").ToolButtonOpenClick();
    }
    // The one message the general error handler showed.
    void expectDatabaseError(const QString &text)
    {
        // ASSERT here returns only from this helper, but it keeps the [0] reads below from running
        // on an empty message list.
        ASSERT_EQ(app.ui.messages().size(), 1u);
        EXPECT_EQ(app.ui.messages()[0].text, text);
        EXPECT_EQ(app.ui.messages()[0].caption, applicationTitle());
        EXPECT_EQ(app.ui.messages()[0].icon, MessageIcon::Error);
    }
    // Counts through E2eApp::rows, which opens a separate connection rather than using the form's,
    // so it counts what reached the database; with no rows, value(0) is an empty string and toInt
    // gives 0.
    int customerCount() const { return app.rows(QStringLiteral("SELECT count(*) FROM customers")).value(0).toInt(); }
};

} // namespace

TEST_P(BadInputE2e, RequiredColumnLeftOutIsReportedAndTheFormKeepsTheInput)
{
    // expectModal only queues this script; it runs once the bNew click at the end opens
    // frmCustomer modally, so everything inside happens while the form is up.
    app.ui.expectModal([&](QDialog *form) {
        ctl<TdbEdit>("frmCustomer", "edPhone").setText(QStringLiteral("555"));
        choosePhoto("frmCustomer");
        // Queued before the save, since the failed save shows exactly one error message and the
        // scripted desktop must expect it.
        app.ui.expectMessage();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);

        // The engine's own text is passed through unchanged, so each engine has its own expected
        // wording.
        expectDatabaseError(app.byEngine("NOT NULL constraint failed: customers.name.",
                                         "null value in column \"name\" of relation \"customers\" violates "
                                         "not-null constraint."));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(customerCount(), 0);
        // Both the typed phone and the chosen picture survive the rejected save, so the user only
        // has to add the name.
        EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edPhone").text(), QStringLiteral("555"));
        EXPECT_FALSE(ctl<TdbImageDataBase>("frmCustomer", "imgPhoto").dbFileName().isEmpty());

        // The user completes the form and saves again: one row, with the picture.
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada"));
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_FALSE(form->isVisible());
    });
    E2eApp::click(u"frmMain"_s, u"bNew"_s);

    // One row carrying both the earlier phone and the picture shows that the second save wrote
    // everything the form held.
    EXPECT_EQ(app.row(QStringLiteral("SELECT name, phone, photo IS NOT NULL FROM customers")),
              QStringList({u"Ada"_s, u"555"_s, u"1"_s}));
}

TEST_P(BadInputE2e, AServerThatWentAwayIsReportedTheInputKeptAndTheNextSaveConnectsAgain)
{
    // The connection loss below is made with server functions, so the file engine has nothing to
    // test.
    if (GetParam() == test::Engine::File)
        GTEST_SKIP() << "a server only";
    app.ui.expectModal([&](QDialog *form) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada"));
        // Ends every other session on the current database, which includes the application's
        // connection. The reader that runs this query is left alone, because its own pid is
        // excluded.
        app.rows(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
                                "AND datname = current_database()"));
        app.ui.expectMessage();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);

        ASSERT_EQ(app.ui.messages().size(), 1u);
        EXPECT_TRUE(app.lastMessage().contains(QStringLiteral("was lost"))) << app.lastMessage().toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edName").text(), QStringLiteral("Ada"));

        // The same button, pressed again with no other change, has to reconnect and insert.
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_FALSE(form->isVisible());
    });
    E2eApp::click(u"frmMain"_s, u"bNew"_s);
    // A single Ada row shows that the failed attempt wrote nothing.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM customers")), QStringList({u"Ada"_s}));
}

TEST_P(BadInputE2e, UnknownColumnIsReportedAndNothingIsWritten)
{
    app.ui.expectModal([&](QDialog *form) {
        // frmBroken binds an edit to a column that customers lacks, so the insert is rejected
        // whatever the other fields hold.
        ctl<TdbEdit>("frmBroken", "edName").setText(QStringLiteral("Ada"));
        ctl<TdbEdit>("frmBroken", "edBogus").setText(QStringLiteral("x"));
        choosePhoto("frmBroken");
        app.ui.expectMessage();
        E2eApp::click(u"frmBroken"_s, u"bSave"_s);

        expectDatabaseError(app.byEngine("table customers has no column named nosuchcolumn.",
                                         "column \"nosuchcolumn\" of relation \"customers\" does not exist."));
        EXPECT_TRUE(form->isVisible());
        // The loaded picture is still in the control after the rejected save.
        EXPECT_FALSE(ctl<TdbImageDataBase>("frmBroken", "imgPhoto").picture().isNull());
    });
    E2eApp::click(u"frmMain"_s, u"bBroken"_s);
    EXPECT_EQ(customerCount(), 0);
}

TEST_P(BadInputE2e, VanishedFileStopsAnInsertButLeavesTheStoredFileOnUpdate)
{
    // Picks contract.txt through the scripted open-file dialog, then deletes it, so the save finds
    // the chosen path gone.
    const auto chooseThenLoseContract = [&] {
        app.ui.expectOpenFile(app.folder.file(QStringLiteral("contract.txt")));
        ctl<TdbFileToDatabase>("frmCustomer", "fileContract").LeftButtonClick();
        QFile::remove(app.folder.file(QStringLiteral("contract.txt")));
    };

    app.ui.expectModal([&](QDialog *form) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada"));
        chooseThenLoseContract();
        app.ui.expectMessage();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);

        ASSERT_EQ(app.ui.messages().size(), 1u);
        // The error names the full path of the missing file.
        EXPECT_TRUE(app.ui.messages()[0].text.contains(app.folder.file(QStringLiteral("contract.txt"))));
        EXPECT_EQ(app.ui.messages()[0].icon, MessageIcon::Error);
        EXPECT_TRUE(form->isVisible());
        E2eApp::click(u"frmCustomer"_s, u"bCancel"_s);
    });
    E2eApp::click(u"frmMain"_s, u"bNew"_s);
    EXPECT_EQ(customerCount(), 0);

    app.seed(
        QStringLiteral("INSERT INTO customers (name, contract, contract_filename) VALUES ('Grace', 'Old', 'old.txt')"));
    // Reloads the main grid so that it lists the seeded row, which bEdit then opens.
    E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).dbExecute();
    // The file is written again so the dialog has something to pick; chooseThenLoseContract
    // deletes it again straight away.
    app.folder.write(QStringLiteral("contract.txt"), QByteArray("New"));
    app.ui.expectModal([&](QDialog *) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Grace Hopper"));
        chooseThenLoseContract();
        // No message is queued here, so the update must succeed without one; the expected row
        // keeps Grace's old contract and filename while the name changes.
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    E2eApp::click(u"frmMain"_s, u"bEdit"_s);
    EXPECT_EQ(app.row(QStringLiteral("SELECT name, contract, contract_filename FROM customers")),
              QStringList({u"Grace Hopper"_s, u"Old"_s, u"old.txt"_s}));
}

TEST_P(BadInputE2e, AwkwardTextsAreStoredAndShownBackByTheCaseRules)
{
    struct Case {
        const char *typed;
        const char *stored;
        const char *shown;
    };
    const Case cases[] = {
        {R"(O'Hara "the" Great)", R"(O'Hara "the" Great)", R"(O'Hara "the" Great)"},
        {"анна каренина", "АННА КАРЕНИНА", "Анна каренина"},
        {"name", "name", "name"},
        {"x\"); DROP TABLE customers; --", "x\"); DROP TABLE customers; --", "x\"); DROP TABLE customers; --"},
        {"NULL", "NULL", "NULL"},
        {":photo", ":photo", ":photo"},
    };
    // Each case inserts one row into a fresh table, so the row for a case is expected to have the
    // case's position counting from 1.
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ++id;
        app.ui.expectModal([&](QDialog *) {
            ctl<TdbEdit>("frmCustomer", "edName").setText(QString::fromUtf8(c.typed));
            ctl<TdbEdit>("frmCustomer", "edPhone").setText(QString::fromUtf8(c.typed));
            E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        });
        E2eApp::click(u"frmMain"_s, u"bNew"_s);
        // The phone column gets the same typed text and must be stored the same way as the name.
        EXPECT_EQ(app.row(QStringLiteral("SELECT name, phone FROM customers WHERE id=%1").arg(id)),
                  QStringList({QString::fromUtf8(c.stored), QString::fromUtf8(c.stored)}));

        // Makes this case's row the current one, so that bEdit opens it.
        E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setDbItemID(id);
        app.ui.expectModal([&](QDialog *) {
            EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edName").text(), QString::fromUtf8(c.shown));
            E2eApp::click(u"frmCustomer"_s, u"bSave"_s); // saved back unchanged
        });
        E2eApp::click(u"frmMain"_s, u"bEdit"_s);
        // Saving the shown text back must leave the stored form unchanged, e.g. "Анна каренина"
        // goes back as "АННА КАРЕНИНА".
        EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM customers WHERE id=%1").arg(id)),
                  QStringList({QString::fromUtf8(c.stored)}));
    }
    // One row per case: the edit saves updated rows and added none.
    EXPECT_EQ(customerCount(), int(std::size(cases)));
}

TEST_P(BadInputE2e, SaveWaitsForAnotherWriterThatHoldsTheDatabaseBriefly)
{
    if (GetParam() == test::Engine::Server)
        GTEST_SKIP() << "a server makes a save wait only for the record or counter it needs (engines, other users)";
    // A second connection opens a transaction and writes, so it holds the file database's write
    // lock until the commit.
    SqlConnection other;
    other.setDatabase(app.database());
    other.open();
    SqlTransaction holding(other);
    other.execute(QStringLiteral("INSERT INTO city (name) VALUES ('Oslo')"));
    // The other writer lets go a moment after the user clicked Save. A save that did not wait
    // would fail at once with "database is locked" (the strict desktop fails the test); one that
    // returns before the other writer began to commit cannot have written.
    std::atomic<bool> clicking = false;
    std::atomic<bool> committing = false;
    // Waits for the click to begin, holds the lock for 300 ms more, and sets committing before
    // commit. The save cannot finish before that commit, so a save that returned has seen the flag
    // set.
    std::thread release([&] {
        while (!clicking)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        committing = true;
        holding.commit();
    });

    app.ui.expectModal([&](QDialog *) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada"));
        clicking = true;
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_TRUE(committing);
    });
    E2eApp::click(u"frmMain"_s, u"bNew"_s);
    // Joined only after the modal run, because the save is what waited on this thread.
    release.join();

    EXPECT_EQ(customerCount(), 1);
    // The other writer's row is also there, so waiting did not undo its transaction.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM city")), QStringList({u"Oslo"_s}));
}

TEST_P(BadInputE2e, TwoWritersAtOnceLoseNoRow)
{
    constexpr int kRowsEach = 40;
    std::atomic<int> failures = 0;
    // Each writer uses its own connection, and any exception from an insert counts as a failure
    // instead of ending the thread.
    const auto writer = [&](const QString &who) {
        SqlConnection own;
        own.setDatabase(app.database());
        own.open();
        for (int i = 0; i < kRowsEach; ++i) {
            try {
                own.execute(SqlStatement(QStringLiteral("INSERT INTO customers (name) VALUES ("))
                                .text(who + QString::number(i))
                                .sql(QStringLiteral(")")));
            } catch (...) {
                ++failures;
            }
        }
    };
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    a.join();
    b.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(customerCount(), 2 * kRowsEach);
    // 80 distinct names (a0 to a39 and b0 to b39): no insert was lost or doubled.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT count(DISTINCT name) FROM customers")), QStringList({u"80"_s}));
}

// Instantiates the suite on the file engine and the server engine.
TARVO_BOTH_ENGINES(BadInputE2e);
