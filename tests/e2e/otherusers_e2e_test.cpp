// Several people on one database file: another user's deletes, changes and locks, played by a
// second connection of the test, while the user works in the real windows.
#include "controls/dbcheckbox.h"
#include "controls/dbcombobox.h"
#include "controls/dbedit.h"
#include "e2e/e2eapp.h"

#include <QElapsedTimer>
#include <QTest>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::ctl;
using tarvo::test::E2eApp;

namespace {

// Fixture for another user working on the same database. It seeds two cities and two customers,
// then opens the second connection `other`, whose writes play that user. Each test acts in the
// app's windows and reads the results back through app.row or app.rows.
class OtherUsersE2e : public tarvo::test::ShopE2e {
protected:
    void SetUp() override
    {
        ShopE2e::SetUp();
        // When the base setup did not start the app, seeding and opening the second connection are
        // skipped.
        if (!started())
            return;
        // The tests rely on the ids these inserts give: Oslo is city 1 and Bergen city 2, Ada is
        // customer 1 in Oslo and Bob is customer 2 in Bergen.
        seed(QStringLiteral("INSERT INTO city (name) VALUES ('Oslo'), ('Bergen');"
                            "INSERT INTO customers (name, phone, id_city) VALUES ('Ada', '1', 1), ('Bob', '2', 2);"));
        // `other` uses the app's own database, so its changes reach the app only through that
        // database, as another user's would.
        other.setDatabase(app.database());
        other.open();
    }
    // Gives the customer's name, phone and id_city as text read straight from the database. A NULL
    // comes back as "<null>", as the test on a missing link expects.
    QStringList customer(int id) const
    {
        return app.row(QStringLiteral("SELECT name, phone, id_city FROM customers WHERE id=%1").arg(id));
    }

    // Kept open for the whole test. A SqlTransaction opened on it keeps its writes uncommitted and
    // holds their locks against the app's own connection.
    SqlConnection other; // the other user
};

} // namespace

TEST_P(OtherUsersE2e, ShowingARecordAnotherUserDeletedOpensNoFormAndDropsTheRow)
{
    // Opening and cancelling Ada's form first means the failed Edit later has a previously shown
    // record it must leave alone.
    showCustomer(1, [](QDialog *) { E2eApp::click(u"frmCustomer"_s, u"bCancel"_s); });
    other.execute(QStringLiteral("DELETE FROM customers WHERE id=2"));

    // Selecting id 2 still works because the grid was filled before the delete and has not been
    // read again.
    E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setDbItemID(2); // the row is still listed
    // Arms the test desktop to answer one message box, which the failed Edit is expected to show.
    app.ui.expectMessage();
    E2eApp::click(u"frmMain"_s, u"bEdit"_s); // no modal form is expected: a strict desktop would fail

    EXPECT_TRUE(app.lastMessage().contains(QStringLiteral("no longer exists")));
    // After the message the grid has been read again, so only Ada is left in its first column.
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0), QStringList({u"Ada"_s}));
    EXPECT_EQ(customer(1), QStringList({u"Ada"_s, u"1"_s, u"1"_s})); // the record shown before is untouched
}

TEST_P(OtherUsersE2e, AChangeByAnotherUserIsNeverSilentlyUndone)
{
    // The update runs after the form was filled, so the form still holds phone 1 while the
    // database holds 999.
    showCustomer(1, [&](QDialog *form) {
        other.execute(QStringLiteral("UPDATE customers SET phone='999' WHERE id=1"));
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada Lovelace"));

        app.ui.expectMessage(MessageAnswer::No); // keep the form, save nothing
        // Save finds that the stored row changed since the form read it and asks whether to
        // overwrite. Answering No writes nothing and leaves the typed name in the form.
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_TRUE(app.lastMessage().contains(QStringLiteral("changed this record")));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edName").text(), QStringLiteral("Ada Lovelace"));
        EXPECT_EQ(customer(1), QStringList({u"Ada"_s, u"999"_s, u"1"_s}));

        app.ui.expectMessage(MessageAnswer::Yes); // overwrite with my values
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_FALSE(form->isVisible());
    });
    // Overwriting writes every value of the form, so the phone goes from 999 back to 1 along with
    // the new name.
    EXPECT_EQ(customer(1), QStringList({u"Ada Lovelace"_s, u"1"_s, u"1"_s}));
}

TEST_P(OtherUsersE2e, ARecordDeletedWhileOpenCanBeSavedAgainAsANewRecord)
{
    showCustomer(2, [&](QDialog *form) {
        // Bob is deleted after his form has opened, so the save below finds no row to update.
        other.execute(QStringLiteral("DELETE FROM customers WHERE id=2"));
        ctl<TdbEdit>("frmCustomer", "edPhone").setText(QStringLiteral("22"));
        app.ui.expectMessage(MessageAnswer::Yes);
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_TRUE(app.lastMessage().contains(QStringLiteral("deleted this record")));
        EXPECT_FALSE(form->isVisible());
    });
    // Rows are ordered by id. Bob, saved again with the new phone 22 and city 2, comes after Ada.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name || ',' || phone || ',' || id_city FROM customers ORDER BY id")),
              QStringList({u"Ada,1,1"_s, u"Bob,22,2"_s}));
}

TEST_P(OtherUsersE2e, AnUntouchedRecordSavesWithoutQuestionsAndKeepsWhatItsControlsCannotShow)
{
    // A city added by another user after the lists were filled, and a flag value no check box shows.
    other.execute(QStringLiteral("INSERT INTO city (name) VALUES ('Tromsø');"
                                 "UPDATE customers SET id_city=3, is_active=7 WHERE id=1;"));
    // A link to a city that no longer exists (lookups carry no foreign key).
    other.execute(QStringLiteral("UPDATE customers SET id_city=42 WHERE id=2;"));

    // The combo box is expected to show Tromsø, a city inserted by `other` after the app had
    // filled its lists.
    showCustomer(1, [](QDialog *) {
        EXPECT_EQ(ctl<TdbComboBox>("frmCustomer", "cbCity").currentText(), QStringLiteral("Tromsø"));
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    // Bob's city 42 matches no list entry; saving without any change must still leave 42 stored.
    showCustomer(2, [](QDialog *) { E2eApp::click(u"frmCustomer"_s, u"bSave"_s); });

    // coalesce turns a NULL is_active into the text 'null'. The expected 7 shows that a value no
    // check box can show survives an untouched save.
    EXPECT_EQ(app.rows(QStringLiteral(
                  "SELECT id_city || ',' || coalesce(CAST(is_active AS TEXT), 'null') FROM customers ORDER BY id")),
              QStringList({u"3,7"_s, u"42,null"_s}));
}

TEST_P(OtherUsersE2e, ARecordWithoutALinkShowsNoneInsteadOfThePreviousRecordsOne)
{
    other.execute(QStringLiteral("UPDATE customers SET id_city=NULL WHERE id=2"));
    // Showing Ada first leaves Oslo selected in cbCity. Bob's form must not inherit that
    // selection.
    showCustomer(1, [](QDialog *) { E2eApp::click(u"frmCustomer"_s, u"bCancel"_s); });
    showCustomer(2, [](QDialog *) {
        // An item id of -1 means nothing is selected, since Bob's id_city is now NULL.
        EXPECT_EQ(ctl<TdbComboBox>("frmCustomer", "cbCity").dbItemID(), -1);
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    // The save keeps the NULL link rather than writing the previous record's city.
    EXPECT_EQ(customer(2), QStringList({u"Bob"_s, u"2"_s, u"<null>"_s}));
}

TEST_P(OtherUsersE2e, GridsAndListsFollowOtherUsersAfterTheNextAction)
{
    // The filter is set to Bergen (id 2) before `other` adds Alta, which gets id 3, and a customer
    // Cleo in Alta.
    auto &filterCity = ctl<TdbComboBox>("frmMain", "cbCity");
    filterCity.setDbItemID(2);
    other.execute(QStringLiteral("INSERT INTO city (name) VALUES ('Alta');"
                                 "INSERT INTO customers (name, id_city) VALUES ('Cleo', 3);"));

    E2eApp::click(u"frmMain"_s, u"bNothing"_s); // any action

    // The grid shows the customer inserted by `other` after just that one click.
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0), QStringList({u"Ada"_s, u"Bob"_s, u"Cleo"_s}));
    // The filter list now also holds the new city, id 3, while its selection stays on Bergen.
    EXPECT_TRUE(filterCity.hasItemID(3));
    EXPECT_EQ(filterCity.currentText(), QStringLiteral("Bergen")); // the selection is kept
}

TEST_P(OtherUsersE2e, OnTheServerGridsAndListsFollowOtherUsersWithoutAnyAction)
{
    // Skipped on the file engine, which the app only checks again at the next action.
    if (GetParam() == test::Engine::File)
        GTEST_SKIP() << "the file database is asked at the next action";
    other.execute(QStringLiteral("INSERT INTO city (name) VALUES ('Alta');"
                                 "INSERT INTO customers (name, id_city) VALUES ('Cleo', 3);"));
    // qWaitFor keeps the event loop running until the grid shows Cleo or its timeout passes. No
    // click is made meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([] {
        return E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0) == QStringList({u"Ada"_s, u"Bob"_s, u"Cleo"_s});
    }));
    EXPECT_TRUE(ctl<TdbComboBox>("frmMain", "cbCity").hasItemID(3));
}

TEST_P(OtherUsersE2e, ListsFollowTheDesignersOwnSql)
{
    // bAddCity inserts a city named after edName's text. With two seeded cities, the new one gets
    // id 3.
    ctl<TdbEdit>("frmMain", "edName").setText(QStringLiteral("Alta"));
    E2eApp::click(u"frmMain"_s, u"bAddCity"_s);
    // The customer form's city list must hold the new city, id 3.
    EXPECT_TRUE(ctl<TdbComboBox>("frmCustomer", "cbCity").hasItemID(3));
}

TEST_P(OtherUsersE2e, ASaveThatMeetsALongLockKeepsTheFormAndItsInput)
{
    // The transaction stays open until the COMMIT below. The lock taken inside it is what the
    // app's save runs into.
    SqlTransaction holding(other);
    // A file is locked whole by any writer; a server locks the rows a writer touches.
    if (GetParam() == test::Engine::File)
        other.execute(QStringLiteral("UPDATE city SET name='Oslo' WHERE id=1"));
    else
        other.query(QStringLiteral("SELECT id FROM customers WHERE id=1 FOR UPDATE"));
    showCustomer(1, [&](QDialog *form) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada Lovelace"));
        app.ui.expectMessage();
        // The clock measures how long Save blocks before it reports the lock.
        QElapsedTimer clock;
        clock.start();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        // At least 4000 ms passing shows that Save waited for the lock before giving up, rather
        // than failing at once.
        EXPECT_GE(clock.elapsed(), 4000); // it waited for the other writer first
        EXPECT_TRUE(app.lastMessage().contains(QStringLiteral("Another user is saving")));
        // After the failed save the form is still open and keeps the typed name for a retry.
        EXPECT_TRUE(form->isVisible());

        // COMMIT ends `other`'s transaction and releases its lock, so the second Save writes and
        // closes the form.
        other.execute(QStringLiteral("COMMIT"));
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_FALSE(form->isVisible());
    });
    // The retried save stored the name typed before the lock was met.
    EXPECT_EQ(customer(1), QStringList({u"Ada Lovelace"_s, u"1"_s, u"1"_s}));
}

TEST_P(OtherUsersE2e, OnTheServerSavesOfOtherRecordsGoOnWhileOneIsLocked)
{
    if (GetParam() == test::Engine::File)
        GTEST_SKIP() << "a file database has one writer at a time";
    // Bob's phone is read before `other`'s uncommitted change, so it can be compared later.
    const QStringList phoneBefore = app.rows(QStringLiteral("SELECT phone FROM customers WHERE id=2"));
    SqlTransaction holding(other); // another user's save waits on record 2 and holds it
    other.query(QStringLiteral("SELECT id FROM customers WHERE id=2 FOR UPDATE"));
    // This update stays uncommitted inside `holding`, so record 2 stays locked by `other`.
    other.execute(QStringLiteral("UPDATE customers SET phone='held' WHERE id=2"));
    showCustomer(1, [&](QDialog *form) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada Lovelace"));
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s); // no message: it did not wait for record 2
        EXPECT_FALSE(form->isVisible());
    });
    // Ada's row is saved and readable although record 2 is still locked.
    EXPECT_EQ(customer(1), QStringList({u"Ada Lovelace"_s, u"1"_s, u"1"_s}));
    // Stored and visible to everybody while the other transaction is still open.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT phone FROM customers WHERE id=2")), phoneBefore);
    // Committing ends `other`'s transaction once the checks on record 2 are done.
    holding.commit();
}

TEST_P(OtherUsersE2e, AFailedEarlySaveLeavesOneSaveClickWritingOneRowAndClosing)
{
    showCustomer(1, [&](QDialog *) {
        // Arms a callback for the next modal dialog, the order form opened by bNewOrder below.
        // Every step on the order form runs inside it.
        app.ui.expectModal([&](QDialog *order) {
            app.ui.expectMessage(); // adding a line saves the order first: its number is missing
            // Adding a line on an unsaved order saves the order first. Without a number that save
            // fails, the message shows, and the order form stays open.
            E2eApp::click(u"frmOrder"_s, u"bNewLine"_s);
            EXPECT_TRUE(order->isVisible());

            ctl<TdbEdit>("frmOrder", "edNumber").setText(QStringLiteral("A-1"));
            // After the failed early save, one Save with a number has to write the order and close
            // the form.
            E2eApp::click(u"frmOrder"_s, u"bSave"_s);
            EXPECT_FALSE(order->isVisible());
        });
        E2eApp::click(u"frmCustomer"_s, u"bNewOrder"_s);
        E2eApp::click(u"frmCustomer"_s, u"bCancel"_s);
    });
    // Exactly one order row shows that the failed early save wrote nothing and the final save did
    // not insert twice.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT number FROM orders")), QStringList({u"A-1"_s}));
}

TARVO_BOTH_ENGINES(OtherUsersE2e);
