// The record life cycle as a user drives it: new, show, update, pictures and files, delete and
// the designer's own SQL, read back from the database file.
#include "controls/dbcheckbox.h"
#include "controls/dbcombobox.h"
#include "controls/dbdatetimepicker.h"
#include "controls/dbedit.h"
#include "controls/dbeditcount.h"
#include "controls/dbfiletodatabase.h"
#include "controls/dbimagedatabase.h"
#include "controls/dbmemo.h"
#include "controls/dbmonthcalendar.h"
#include "e2e/e2eapp.h"
#include "reportengine/reportdataset.h"
#include "support/pictures.h"

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::ctl;
using tarvo::test::E2eApp;

namespace {

// Fixture with no members of its own. Each test seeds its rows and drives the shop app's windows
// through ShopE2e.
class RecordsE2e : public tarvo::test::ShopE2e {};

// On a fresh table these inserts give Oslo id 1 and Bergen id 2, which the expected id_city values
// rely on.
const QString kCities = QStringLiteral("INSERT INTO city (name) VALUES ('Oslo'), ('Bergen');");

} // namespace

TEST_P(RecordsE2e, NewCustomerFromTheMainWindowIsInsertedAndListed)
{
    seed(kCities);
    auto &save = ctl<TdbButton>("frmCustomer", "bSave");
    // A stale id is put on the save button before the form opens. Opening for a new record must
    // reset it to -1, or the save would update record 7 instead of inserting.
    save.setDbGeneralTableId(7); // left from an earlier showing
    // Runs when bNew opens frmCustomer modally. The checks before any typing test how the form is
    // prepared for a new record.
    app.ui.expectModal([&](QDialog *form) {
        // Prepared for a new record: defaults, no parent link.
        EXPECT_EQ(save.dbGeneralTableId(), -1);
        EXPECT_EQ(save.dbParentTableId(), -1);
        // The defaults the form must show: phone "+47", the active box checked, no birthday, and
        // the first entry of the city list.
        EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edPhone").text(), QStringLiteral("+47"));
        EXPECT_EQ(ctl<TdbCheckBox>("frmCustomer", "chActive").state(), TdbCheckBox::cbChecked);
        EXPECT_FALSE(ctl<TdbDateTimePicker>("frmCustomer", "dtBirthday").checked());
        EXPECT_EQ(ctl<TdbComboBox>("frmCustomer", "cbCity").currentIndex(), 0);
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada"));
        // Choosing Bergen by its text has to store its id, 2.
        ctl<TdbComboBox>("frmCustomer", "cbCity").setCurrentText(QStringLiteral("Bergen"));
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
        EXPECT_FALSE(form->isVisible());
    });

    E2eApp::click(u"frmMain"_s, u"bNew"_s);

    // Unset fields are stored as NULL, read back as "<null>". The defaulted phone and the checked
    // box are stored as +47 and 1.
    EXPECT_EQ(app.row(QStringLiteral("SELECT name, phone, note, birthday, is_active, id_city, photo FROM customers")),
              QStringList({u"Ada"_s, u"+47"_s, u"<null>"_s, u"<null>"_s, u"1"_s, u"2"_s, u"<null>"_s}));
    // The main grid was read again on return, so the new customer is listed.
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0), QStringList({u"Ada"_s})); // re-run on return
    // The grid's second column shows the city name for id_city 2.
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 1), QStringList({u"Bergen"_s}));
}

TEST_P(RecordsE2e, NewOrderWithTwoLinesOnAnUnsavedOrderForm)
{
    // Grace's order OTHER and its line belong to another customer. They must stay out of Ada's
    // order grid and remain unchanged.
    seed(kCities
         + QStringLiteral("INSERT INTO customers (name) VALUES ('Ada'), ('Grace');"
                          "INSERT INTO orders (id_customers, number, record_count) VALUES (2, 'OTHER', 1);"
                          "INSERT INTO order_lines (id_orders, product) VALUES (1, 'Not ours');"));
    // addLine arms a callback for the line form and then clicks bNewLine. The callback checks that
    // quantity starts at 1, fills product and quantity, and saves. The [=] capture copies the two
    // pointers into the callback.
    const auto addLine = [&](const char *product, const char *quantity) {
        app.ui.expectModal([=](QDialog *) {
            EXPECT_EQ(ctl<TdbEdit>("frmOrderLine", "edQuantity").text(), QStringLiteral("1"));
            ctl<TdbEdit>("frmOrderLine", "edProduct").setText(QString::fromUtf8(product));
            ctl<TdbEdit>("frmOrderLine", "edQuantity").setText(QString::fromUtf8(quantity));
            E2eApp::click(u"frmOrderLine"_s, u"bSave"_s);
        });
        E2eApp::click(u"frmOrder"_s, u"bNewLine"_s);
    };
    int orderId = -1;

    showCustomer(1, [&](QDialog *) {
        app.ui.expectModal([&](QDialog *orderForm) {
            // The counter shows 2, one past the record_count 1 seeded for OTHER.
            EXPECT_EQ(ctl<TdbEditCount>("frmOrder", "ecNumber").text(), QStringLiteral("2"));
            ctl<TdbEdit>("frmOrder", "edNumber").setText(QStringLiteral("A-1"));
            // The order is not saved yet, so adding this line saves it first, as an early save,
            // before the line form opens.
            addLine("Cards", "500");
            // The early save wrote the order under the customer and kept the form open.
            EXPECT_TRUE(orderForm->isVisible());
            const QStringList order = app.row(
                QStringLiteral("SELECT id, number, id_customers FROM orders WHERE id_customers=1"));
            // Stops the test if the row is missing, since order[0] is read just below.
            ASSERT_EQ(order.size(), 3);
            EXPECT_EQ(order.mid(1), QStringList({u"A-1"_s, u"1"_s}));
            orderId = order[0].toInt();
            // After the early save the form's save button carries the new order id, so the final
            // Save updates that row. dbDoCloseForm still being true means that Save still closes
            // the form.
            EXPECT_EQ(ctl<TdbButton>("frmOrder", "bSave").dbGeneralTableId(), orderId);
            EXPECT_TRUE(ctl<TdbButton>("frmOrder", "bSave").dbDoCloseForm());
            EXPECT_EQ(E2eApp::gridColumn(u"frmOrder"_s, u"gridLines"_s, 0), QStringList({u"Cards"_s}));

            addLine("Engine", "1"); // already saved: no second order
            EXPECT_EQ(E2eApp::gridColumn(u"frmOrder"_s, u"gridLines"_s, 0), QStringList({u"Cards"_s, u"Engine"_s}));

            ctl<TdbEdit>("frmOrder", "edNumber").setText(QStringLiteral("A-1b"));
            E2eApp::click(u"frmOrder"_s, u"bSave"_s); // updates the early-saved row
        });
        E2eApp::click(u"frmCustomer"_s, u"bNewOrder"_s);
        // The customer form's order grid lists the customer's orders only.
        EXPECT_EQ(E2eApp::gridColumn(u"frmCustomer"_s, u"gridOrders"_s, 1), QStringList({u"A-1b"_s}));
        E2eApp::click(u"frmCustomer"_s, u"bCancel"_s);
    });

    // Only two orders exist, OTHER and the early-saved one now renamed A-1b, so the final save did
    // not insert a second order.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT number FROM orders ORDER BY id")), QStringList({u"OTHER"_s, u"A-1b"_s}));
    // Both lines hang on the early-saved order, in the order they were added.
    EXPECT_EQ(app.rows(
                  QStringLiteral("SELECT product || ':' || quantity FROM order_lines WHERE id_orders=%1 ORDER BY id")
                      .arg(orderId)),
              QStringList({u"Cards:500"_s, u"Engine:1"_s}));
}

TEST_P(RecordsE2e, FailedEarlySaveOpensNoChildForm)
{
    // The form opens for a new customer with an empty name, which the customers.name NOT NULL
    // column rejects.
    app.ui.expectModal([&](QDialog *form) {
        // No name: the customer cannot be written, so no order may be created under it.
        app.ui.expectMessage();
        E2eApp::click(u"frmCustomer"_s, u"bNewOrder"_s); // the strict desktop fails if frmOrder shows
        ASSERT_EQ(app.ui.messages().size(), 1u);
        // The message is the engine's own error, so its wording differs between the two engines.
        // byEngine picks the text for the engine under test.
        EXPECT_EQ(
            app.ui.messages()[0].text,
            app.byEngine("NOT NULL constraint failed: customers.name.",
                         "null value in column \"name\" of relation \"customers\" violates not-null constraint."));
        EXPECT_TRUE(form->isVisible());
        // The save button's id stays -1 because no row was written.
        EXPECT_EQ(ctl<TdbButton>("frmCustomer", "bSave").dbGeneralTableId(), -1);
        E2eApp::click(u"frmCustomer"_s, u"bCancel"_s);
    });
    E2eApp::click(u"frmMain"_s, u"bNew"_s);
    // The two counts add up to 0: neither the customer nor an order under it was written.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT (SELECT count(*) FROM customers) + (SELECT count(*) FROM orders)")),
              QStringList({u"0"_s}));
}

TEST_P(RecordsE2e, ExistingOrderShowsAndStoresCounterCalendarsAndLinkedTime)
{
    seed(QStringLiteral("INSERT INTO customers (name) VALUES ('Ada');"
                        "INSERT INTO orders (id_customers, number, ordered, delivery, paid, record_count) VALUES "
                        "(1, 'A-1', '2026-11-02 00:00:00.000', '2026-11-05 14:30:00.000', 1, 5);"));
    // calDelivery and dtDelivery both show the delivery column. As the stored result shows, the
    // calendar supplies the date and the picker the time.
    auto &calDelivery = ctl<TdbMonthCalendar>("frmOrder", "calDelivery");
    auto &dtDelivery = ctl<TdbDateTimePicker>("frmOrder", "dtDelivery");

    showCustomer(1, [&](QDialog *) {
        EXPECT_EQ(E2eApp::gridColumn(u"frmCustomer"_s, u"gridOrders"_s, 1), QStringList({u"A-1"_s}));
        E2eApp::grid(u"frmCustomer"_s, u"gridOrders"_s).setDbItemID(1);
        app.ui.expectModal([&](QDialog *) {
            EXPECT_EQ(ctl<TdbEditCount>("frmOrder", "ecNumber").text(), QStringLiteral("5"));
            EXPECT_EQ(ctl<TdbEdit>("frmOrder", "edNumber").text(), QStringLiteral("A-1"));
            EXPECT_EQ(ctl<TdbCheckBox>("frmOrder", "chPaid").state(), TdbCheckBox::cbChecked);
            EXPECT_EQ(ctl<TdbMonthCalendar>("frmOrder", "calOrdered").dbStringDateTime(),
                      QStringLiteral("2026-11-02 00:00:00.000"));
            EXPECT_TRUE(dtDelivery.checked());
            EXPECT_EQ(dtDelivery.dbStringDateTime(), QStringLiteral("2026-11-05 14:30:00.000"));
            // The calendar's date drops the time part: 14:30 becomes 00:00:00.000.
            EXPECT_EQ(calDelivery.dbGetDate(), QStringLiteral("2026-11-05 00:00:00.000"));

            // The time given here is dropped: ordered is stored as 2026-11-03 00:00:00.000.
            ctl<TdbMonthCalendar>("frmOrder", "calOrdered")
                .setDbStringDateTime(QStringLiteral("2026-11-03 17:45:00.000"));
            calDelivery.setDbStringDateTime(QStringLiteral("2026-12-24 00:00:00.000"));
            // The picker sets 09:15 on 11-05, and the calendar sets 12-24. The stored delivery,
            // 2026-12-24 09:15, takes its date from the calendar and its time from the picker.
            dtDelivery.setDateTime(TDateTime::fromDateAndTime(QDate(2026, 11, 5), QTime(9, 15)));
            E2eApp::click(u"frmOrder"_s, u"bSave"_s);
        });
        E2eApp::click(u"frmCustomer"_s, u"bEditOrder"_s);
        E2eApp::click(u"frmCustomer"_s, u"bCancel"_s);
    });

    EXPECT_EQ(app.row(QStringLiteral("SELECT record_count, ordered, delivery, paid FROM orders")),
              QStringList({u"5"_s, u"2026-11-03 00:00:00.000"_s, u"2026-12-24 09:15:00.000"_s, u"1"_s}));
}

TEST_P(RecordsE2e, ShowingAndUpdatingUsesEveryControlAndKeepsWhatNullCannotSay)
{
    // Row 1 holds an upper-case Cyrillic name, a note with a line break and is_active 0. Row 2
    // holds NULL in every optional column.
    seed(
        kCities
        + QStringLiteral(
            "INSERT INTO customers (name, phone, note, birthday, is_active, id_city) "
            "VALUES ('АННА', '555', 'Two\nlines', '1985-12-10 00:00:00.000', 0, 2), ('Nulls', NULL, NULL, NULL, NULL, NULL);"));

    showCustomer(1, [&](QDialog *) {
        // The edit shows Анна while the database holds АННА. The read after the save still finds
        // АННА, so the name is shown differently from how it is stored, and the save leaves it
        // unchanged.
        EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edName").text(), QStringLiteral("Анна"));
        EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edPhone").text(), QStringLiteral("555"));
        EXPECT_EQ(ctl<TdbMemo>("frmCustomer", "memoNote").toPlainText(), QStringLiteral("Two\nlines"));
        EXPECT_EQ(ctl<TdbComboBox>("frmCustomer", "cbCity").currentText(), QStringLiteral("Bergen"));
        EXPECT_TRUE(ctl<TdbDateTimePicker>("frmCustomer", "dtBirthday").checked());
        EXPECT_EQ(ctl<TdbDateTimePicker>("frmCustomer", "dtBirthday").dbStringDateTime(),
                  QStringLiteral("1985-12-10 00:00:00.000"));
        EXPECT_EQ(ctl<TdbCheckBox>("frmCustomer", "chActive").state(), TdbCheckBox::cbUnchecked);
        // Record id 1 reaches the save button, the new-order button's parent link and the order
        // grid's parent link.
        EXPECT_EQ(ctl<TdbButton>("frmCustomer", "bSave").dbGeneralTableId(), 1);
        EXPECT_EQ(ctl<TdbButton>("frmCustomer", "bNewOrder").dbParentTableId(), 1);
        EXPECT_EQ(E2eApp::grid(u"frmCustomer"_s, u"gridOrders"_s).dbParentTableId(), 1);

        // The expected row after this save shows that a cleared edit, an unchecked date picker and
        // a grayed check box are each stored as NULL.
        ctl<TdbEdit>("frmCustomer", "edPhone").clear();
        ctl<TdbComboBox>("frmCustomer", "cbCity").setCurrentText(QStringLiteral("Oslo"));
        ctl<TdbDateTimePicker>("frmCustomer", "dtBirthday").setChecked(false);
        ctl<TdbCheckBox>("frmCustomer", "chActive").setState(TdbCheckBox::cbGrayed);
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });

    EXPECT_EQ(app.row(
                  QStringLiteral("SELECT name, phone, note, birthday, is_active, id_city FROM customers WHERE id=1")),
              QStringList({u"АННА"_s, u"<null>"_s, u"Two\nlines"_s, u"<null>"_s, u"<null>"_s, u"1"_s}));
    // Still two rows: the save updated record 1 and inserted nothing.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT count(*) FROM customers")), QStringList({u"2"_s}));

    showCustomer(2, [&](QDialog *) {
        EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edPhone").text(), QString());
        EXPECT_EQ(ctl<TdbMemo>("frmCustomer", "memoNote").toPlainText(), QString());
        // No link: the empty entry, not the city of the record shown before.
        EXPECT_EQ(ctl<TdbComboBox>("frmCustomer", "cbCity").currentText(), QString());
        EXPECT_FALSE(ctl<TdbDateTimePicker>("frmCustomer", "dtBirthday").checked());
        // A NULL is_active shows as the grayed state.
        EXPECT_EQ(ctl<TdbCheckBox>("frmCustomer", "chActive").state(), TdbCheckBox::cbGrayed);
        E2eApp::click(u"frmCustomer"_s, u"bCancel"_s);
    });
    // Cancel wrote nothing, so both NULLs are still there.
    EXPECT_EQ(app.row(QStringLiteral("SELECT phone, id_city FROM customers WHERE id=2")),
              QStringList({u"<null>"_s, u"<null>"_s}));
}

TEST_P(RecordsE2e, PicturesAndFilesAreStoredShownReplacedAndRemoved)
{
    // The two pictures differ in size, 8x6 and 10x4, so the shown image tells which one is stored.
    const QByteArray first = test::encodedPicture("PNG", 8, 6);
    const QByteArray second = test::encodedPicture("PNG", 10, 4, Qt::darkRed);
    app.folder.write(QStringLiteral("first.png"), first);
    app.folder.write(QStringLiteral("second.png"), second);
    app.folder.write(QStringLiteral("contract.txt"), QByteArray("Terms and conditions"));
    auto &photo = ctl<TdbImageDataBase>("frmCustomer", "imgPhoto");
    auto &contract = ctl<TdbFileToDatabase>("frmCustomer", "fileContract");
    // Reads both blob lengths and both file names. All four come back as "<null>" once the
    // contents are removed.
    const auto stored = [&] {
        return app.row(
            QStringLiteral("SELECT length(photo), photo_filename, length(contract), contract_filename FROM customers"));
    };

    app.ui.expectModal([&](QDialog *) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada"));
        // The next file dialog is answered with first.png. ToolButtonOpenClick then loads it into
        // the photo control.
        app.ui.expectOpenFile(app.folder.file(QStringLiteral("first.png")));
        photo.ToolButtonOpenClick();
        app.ui.expectOpenFile(app.folder.file(QStringLiteral("contract.txt")));
        contract.LeftButtonClick();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    E2eApp::click(u"frmMain"_s, u"bNew"_s);
    // The stored blobs equal the file bytes exactly.
    EXPECT_EQ(app.blob(QStringLiteral("SELECT photo FROM customers")), first);
    EXPECT_EQ(app.blob(QStringLiteral("SELECT contract FROM customers")), QByteArray("Terms and conditions"));
    // The full path chosen in the dialog is stored as the file name.
    EXPECT_EQ(stored()[1], app.folder.file(QStringLiteral("first.png")));
    EXPECT_EQ(stored()[3], app.folder.file(QStringLiteral("contract.txt")));
    EXPECT_TRUE(photo.dbFileName().isEmpty()); // cleared once the save succeeded

    showCustomer(1, [&](QDialog *) {
        EXPECT_EQ(photo.picture().image().size(), QSize(8, 6));
        EXPECT_EQ(contract.text(), QStringLiteral("contract.txt"));
        // The right-hand button is enabled because a file is stored for this record.
        EXPECT_TRUE(contract.rightButtonEnabled());
        app.ui.expectOpenFile(app.folder.file(QStringLiteral("second.png")));
        photo.ToolButtonOpenClick();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    // Replacing the picture leaves the contract blob as it was.
    EXPECT_EQ(app.blob(QStringLiteral("SELECT photo FROM customers")), second);
    EXPECT_EQ(app.blob(QStringLiteral("SELECT contract FROM customers")), QByteArray("Terms and conditions"));

    showCustomer(1, [&](QDialog *) {
        EXPECT_EQ(photo.picture().image().size(), QSize(10, 4));
        // Each removal asks first; Yes lets it go ahead.
        app.ui.expectMessage(MessageAnswer::Yes);
        photo.ToolButtonDeleteClick();
        app.ui.expectMessage(MessageAnswer::Yes);
        contract.mniDeleteFileClick();
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    // Both blob columns and both file name columns are NULL again.
    EXPECT_EQ(stored(), QStringList({u"<null>"_s, u"<null>"_s, u"<null>"_s, u"<null>"_s}));
}

TEST_P(RecordsE2e, DeleteAsksWhenConfiguredAndCascadesToChildren)
{
    // Ada (id 1) has two orders, and her order 1 has one line. Grace (id 2) has one order, and
    // Alan (id 3) has none.
    seed(QStringLiteral("INSERT INTO customers (name) VALUES ('Ada'), ('Grace'), ('Alan');"
                        "INSERT INTO orders (id_customers, number) VALUES (1, 'A-1'), (1, 'A-2'), (2, 'G-1');"
                        "INSERT INTO order_lines (id_orders, product) VALUES (1, 'Cards');"));
    TdbStringGridEx &grid = E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s);

    grid.setDbItemID(1);
    app.ui.expectMessage(MessageAnswer::No);
    E2eApp::click(u"frmMain"_s, u"bDelete"_s);
    ASSERT_EQ(app.ui.messages().size(), 1u);
    // The question counts the dependent rows: Ada's 2 orders and the 1 line of her first order.
    EXPECT_EQ(app.ui.messages()[0].text, u"Are you sure you want to delete the record?\n2 records of the table "
                                         u"orders and 1 of the table order_lines will be deleted with it."_s);
    EXPECT_EQ(app.ui.messages()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(app.ui.messages()[0].buttons, MessageButtons::YesNo);
    // Pressing Enter answers No.
    EXPECT_TRUE(app.ui.messages()[0].noByDefault); // Enter keeps what hangs on the record
    // Answering No left all three customers.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT count(*) FROM customers")), QStringList({u"3"_s}));

    app.ui.expectMessage(MessageAnswer::Yes);
    E2eApp::click(u"frmMain"_s, u"bDelete"_s);
    // Ada's orders and their line went with her; Grace's order G-1 stayed.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM customers ORDER BY id")), QStringList({u"Grace"_s, u"Alan"_s}));
    EXPECT_EQ(app.rows(QStringLiteral("SELECT number FROM orders")), QStringList({u"G-1"_s}));
    EXPECT_EQ(app.rows(QStringLiteral("SELECT count(*) FROM order_lines")), QStringList({u"0"_s}));
    // The main grid is read again after the delete and lists the rest in its own order, Alan
    // before Grace.
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0), QStringList({u"Alan"_s, u"Grace"_s}));

    grid.setDbItemID(3);
    // Alan has no dependent rows, so this button deletes without asking.
    E2eApp::click(u"frmMain"_s, u"bDeleteQuietly"_s); // nothing hangs on it: no question
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM customers")), QStringList({u"Grace"_s}));
    // Still two messages: the quiet delete added none.
    EXPECT_EQ(app.ui.messages().size(), 2u);

    // A button that asks nothing still asks when more than the record would go.
    grid.setDbItemID(2);
    app.ui.expectMessage(MessageAnswer::No);
    // Grace has one order, so even the quiet button asks first.
    E2eApp::click(u"frmMain"_s, u"bDeleteQuietly"_s);
    ASSERT_EQ(app.ui.messages().size(), 3u);
    // With a count of 1 the text uses the singular "record".
    EXPECT_EQ(app.ui.messages()[2].text, u"Are you sure you want to delete the record?\n1 record of the table orders "
                                         u"will be deleted with it."_s);
    // Answering No kept Grace.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM customers")), QStringList({u"Grace"_s}));
}

TEST_P(RecordsE2e, EditAndDeleteOverAnEmptyGridSaySo)
{
    struct Case {
        const char *button, *text, *caption;
    };
    // Each button has its own text and caption when no grid row is selected.
    const Case cases[] = {
        {"bEdit", "Entry to edit is no selected.", "Error"},
        {"bDeleteQuietly", "Entry to be deleted is not selected.", "Info"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Each click is armed for one message. Messages pile up, so back() is the one just shown.
        app.ui.expectMessage();
        E2eApp::click(QStringLiteral("frmMain"), QString::fromLatin1(c.button));
        ASSERT_FALSE(app.ui.messages().empty());
        EXPECT_EQ(app.ui.messages().back().text, QString::fromLatin1(c.text));
        EXPECT_EQ(app.ui.messages().back().caption, QString::fromLatin1(c.caption));
    }
}

TEST_P(RecordsE2e, CustomSqlFillsTheGridOrRunsAsAStatementWithTheFormsValues)
{
    // O''Brien is the SQL escape for a name holding one quote, O'Brien.
    seed(QStringLiteral("INSERT INTO customers (name) VALUES ('Ada'), ('Alan'), ('O''Brien'), ('Grace');"
                        "INSERT INTO orders (id_customers, number) VALUES (2, 'A-1'), (2, 'A-2'), (1, 'A-3');"));
    auto &name = ctl<TdbEdit>("frmMain", "edName");

    name.setText(QStringLiteral("A"));
    // bTop runs the designer's query with edName's value A. Alan (2 orders) and Ada (1) match, and
    // row 0 of column 2 holds the header Orders.
    E2eApp::click(u"frmMain"_s, u"bTop"_s);
    TdbStringGridEx &grid = E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s);
    EXPECT_EQ(grid.cell(2, 0), QStringLiteral("Orders"));
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 1), QStringList({u"Alan"_s, u"Ada"_s}));
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 2), QStringList({u"2"_s, u"1"_s}));
    // dbListId holds the ids in grid row order: Alan is 2, Ada is 1.
    EXPECT_EQ(grid.dbListId(), QStringList({u"2"_s, u"1"_s}));
    // Numbers stand at the right of their cells, texts at the left, as they are drawn.
    grid.show();
    const QImage drawn = grid.viewport()->grab().toImage();
    // Finds the dark pixels (gray below 100) in one cell and returns the blank margins to their
    // left and right. The start values mean any dark pixel moves both ends.
    const auto inkSpan = [&](int column) {
        const QRect cell = grid.visualRect(grid.model()->index(1, column)); // a row not selected
        int left = cell.right(), right = cell.left();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGray(drawn.pixel(x, y)) < 100) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        return std::pair{left - cell.left(), cell.right() - right};
    };
    // The count ends within 8 pixels of the right edge and leaves more than 40 pixels free on the
    // left.
    EXPECT_LT(inkSpan(2).second, 8); // the count's digits end at the right edge
    EXPECT_GT(inkSpan(2).first, 40);
    EXPECT_LT(inkSpan(1).first, 8); // the name starts at the left

    // The grid now holds the query: a delete takes the table after FROM and re-runs the query.
    grid.setDbItemID(2);
    app.ui.expectMessage(MessageAnswer::Yes); // Alan's two orders go with him
    E2eApp::click(u"frmMain"_s, u"bDeleteQuietly"_s);
    // Three orders minus Alan's two leaves one.
    EXPECT_EQ(app.rows(QStringLiteral("SELECT count(*) FROM orders")), QStringList({u"1"_s}));
    // The header is still Orders, so the delete ran the designer's query again rather than the
    // plain list.
    EXPECT_EQ(grid.cell(2, 0), QStringLiteral("Orders"));
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 1), QStringList({u"Ada"_s}));

    // A quote typed into a value that sits inside the designer's literal stays part of the value.
    name.setText(QStringLiteral("O'B"));
    E2eApp::click(u"frmMain"_s, u"bTop"_s);
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 1), QStringList({u"O'Brien"_s}));

    // The typed text holds a quote, a parenthesis and a second statement. The checks expect it
    // stored whole as one city name, the customers left at 3, and no new message.
    name.setText(QStringLiteral("X'); DROP TABLE customers; --"));
    E2eApp::click(u"frmMain"_s, u"bAddCity"_s);
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM city")), QStringList({u"X'); DROP TABLE customers; --"_s}));
    EXPECT_EQ(app.rows(QStringLiteral("SELECT count(*) FROM customers")), QStringList({u"3"_s}));
    // The only message so far is the delete question asked earlier in this test.
    EXPECT_EQ(app.ui.messages().size(), 1u);
}

// Ids past 32 bits (a server's BIGINT identity, a SQLite rowid) travel whole through the grid,
// the lookup box, the form's buttons, a child's parent link, a save, report SQL and a delete.
TEST_P(RecordsE2e, RecordIdsBeyond32BitsTravelWhole)
{
    // 5,000,000,000 is larger than any 32-bit integer, signed or unsigned. The two cities take the
    // next two ids.
    constexpr qint64 ada = 5'000'000'000, oslo = ada + 1, bergen = ada + 2;
    // The placeholders are numbered: %1 is Ada, %2 Oslo and %3 Bergen. Each .arg fills the lowest
    // one left.
    seed(QStringLiteral("INSERT INTO city (id, name) VALUES (%2, 'Oslo'), (%3, 'Bergen');"
                        "INSERT INTO customers (id, name, id_city) VALUES (%1, 'Ada', %2), (7, 'Bob', NULL);")
             .arg(ada)
             .arg(oslo)
             .arg(bergen));
    const QString adaRow = QStringLiteral("SELECT name, id_city FROM customers WHERE id=%1").arg(ada);

    showCustomer(ada, [&](QDialog *) {
        auto &city = ctl<TdbComboBox>("frmCustomer", "cbCity");
        EXPECT_EQ(city.currentText(), u"Oslo"_s);
        // The combo reports Oslo's full 64-bit id.
        EXPECT_EQ(city.dbItemID(), oslo);
        EXPECT_EQ(ctl<TdbButton>("frmCustomer", "bSave").dbGeneralTableId(), ada);
        app.ui.expectModal([&](QDialog *) {
            ctl<TdbEdit>("frmOrder", "edNumber").setText(QStringLiteral("A-1"));
            E2eApp::click(u"frmOrder"_s, u"bSave"_s);
        });
        // The order saved here must store Ada's full id as its parent.
        E2eApp::click(u"frmCustomer"_s, u"bNewOrder"_s);
        ctl<TdbEdit>("frmCustomer", "edName").setText(QStringLiteral("Ada L."));
        // Selecting by a 64-bit id has to reach Bergen, whose id is then saved.
        city.setDbItemID(bergen);
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    EXPECT_EQ(app.row(adaRow), QStringList({u"Ada L."_s, QString::number(bergen)}));
    EXPECT_EQ(app.rows(QStringLiteral("SELECT id_customers FROM orders")), QStringList({QString::number(ada)}));

    // A report button takes the grid's record as $id.
    auto &report = ctl<TdbButton>("frmMain", "bNothing");
    // bNothing is turned into a report button that reads the grid's selected record as $id.
    report.setDbActionType(TdbButton::adbReport);
    report.setDbResultControl(QStringLiteral("gridCustomers"));
    report.setDbSQL(QStringLiteral("SELECT name FROM customers WHERE id=$id"));
    E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setDbItemID(ada);
    // The report designer opens modally and is rejected at once. The dataset the report was given
    // stays available for the checks.
    app.ui.expectModal([](QDialog *designer) { designer->reject(); });
    report.click();
    const ReportDataSet &data = app.main().frxReport.dataSet();
    ASSERT_EQ(data.rowCount(), 1);
    // $id was replaced by Ada's full id, so the report found her renamed row.
    EXPECT_EQ(data.text(0, 0), u"Ada L."_s);

    E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setDbItemID(ada);
    app.ui.expectMessage(MessageAnswer::Yes); // her order goes with her
    // Deleting by the 64-bit id removes Ada and her order.
    E2eApp::click(u"frmMain"_s, u"bDeleteQuietly"_s);
    EXPECT_TRUE(app.rows(adaRow).isEmpty());
    EXPECT_EQ(app.rows(QStringLiteral("SELECT name FROM customers")), QStringList({u"Bob"_s}));
    // The only message was the question about her order.
    EXPECT_EQ(app.ui.messages().size(), 1u);
}

TARVO_BOTH_ENGINES(RecordsE2e);
