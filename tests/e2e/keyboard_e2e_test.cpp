// The forms at the keyboard: where the focus starts, where Tab goes, what the arrows reach.
#include "controls/dbedit.h"
#include "e2eapp.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tarvo {
namespace {

using test::ctl;
using test::E2eApp;

// The control a focused widget belongs to ("dtBirthday" for its check box), as the form names it.
QString controlOf(const QWidget *widget)
{
    // Starts with the widget itself and climbs through its parents to the first one named by the
    // form; Qt's internal "qt_" names are skipped. It returns an empty name when no widget on the
    // way is named.
    for (; widget; widget = widget->parentWidget())
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1StringView("qt_")))
            return widget->objectName();
    return {};
}

// The controls Tab (or Shift+Tab) visits, from the one with the focus on, until it comes round
// again.
QStringList tabWalk(QWidget *window, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The window must be active, or the key clicks would not move the focus inside it.
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QStringList visited;
    QList<QWidget *> seen;
    // Stops when the focus returns to a widget already seen, when no widget has focus, or after 60
    // steps.
    for (QWidget *w = QApplication::focusWidget(); w && !seen.contains(w) && seen.size() < 60;
         w = QApplication::focusWidget()) {
        seen << w;
        // Consecutive stops inside the same control count once, so a control made of two focusable
        // widgets gives one name.
        if (visited.isEmpty() || visited.back() != controlOf(w))
            visited << controlOf(w);
        QTest::keyClick(w, modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
    }
    return visited;
}

TEST(KeyboardE2e, AFormOpensOnItsFirstControlAndTabVisitsEveryStopEveryTime)
{
    // The demo example project on the default file engine.
    E2eApp app(QStringLiteral("../../examples/demo"));
    ASSERT_TRUE(app.start());
    E2eApp::click(u"frmMain"_s, u"bSample"_s);
    const QStringList customer = {u"edName"_s,   u"edPhone"_s,      u"edEmail"_s, u"cbCity"_s,  u"dtBirthday"_s,
                                  u"chActive"_s, u"fileContract"_s, u"bSave"_s,   u"bCancel"_s, u"pages"_s};
    const QStringList order = {u"edNumber"_s,    u"dtOrdered"_s, u"calDelivery"_s, u"dtDelivery"_s,
                               u"chPaid"_s,      u"gridLines"_s, u"bNewLine"_s,    u"bEditLine"_s,
                               u"bDeleteLine"_s, u"bSave"_s,     u"bCancel"_s};
    // Opened twice, so the second opening must also start at edName rather than where the focus
    // was left.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        app.ui.expectModal([&](QDialog *form) {
            EXPECT_EQ(tabWalk(form), customer);
            // With Shift the walk goes from edName to the last stop first, giving edName, pages,
            // bCancel, bSave, and so on back to edPhone.
            QStringList backwards = customer.mid(1);
            std::reverse(backwards.begin(), backwards.end());
            EXPECT_EQ(tabWalk(form, Qt::ShiftModifier), QStringList{customer[0]} + backwards);
            ctl<TdbButton>("frmCustomer", "bCancel").click();
        });
        E2eApp::click(u"frmMain"_s, u"bNew"_s);
    }
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        app.ui.expectModal([&](QDialog *customerForm) {
            // The order form is modal on top of the customer form; its script is queued before
            // bEditOrder opens it.
            app.ui.expectModal([&](QDialog *form) {
                EXPECT_EQ(tabWalk(form), order);
                ctl<TdbButton>("frmOrder", "bCancel").click();
            });
            ctl<TdbStringGridEx>("frmCustomer", "gridOrders").setRow(1);
            ctl<TdbButton>("frmCustomer", "bEditOrder").click();
            // After the order form closes, the customer form is made active again before it is
            // cancelled.
            QApplication::setActiveWindow(customerForm);
            ctl<TdbButton>("frmCustomer", "bCancel").click();
        });
        // Selects the first data row, so that bEdit has a customer to open.
        E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setRow(1);
        E2eApp::click(u"frmMain"_s, u"bEdit"_s);
    }
}

TEST(KeyboardE2e, FromTheFilterTabReachesTheGridWhoseRowsTheArrowsWalk)
{
    E2eApp app(QStringLiteral("../../examples/demo"));
    ASSERT_TRUE(app.start());
    E2eApp::click(u"frmMain"_s, u"bSample"_s);
    QWidget *window = app.main().window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto &filter = ctl<TdbEdit>("frmMain", "edName");
    filter.setFocus();
    QTest::keyClick(&filter, Qt::Key_Return); // the search of the filter
    TdbStringGridEx &grid = E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s);
    int tabs = 0;
    // Tabs forward until the grid has the focus, with a limit of 20 so a tab order that never
    // reaches it ends the loop.
    while (QApplication::focusWidget() != &grid && tabs < 20) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++tabs;
    }
    EXPECT_EQ(tabs, 13); // the tab order of the form file
    ASSERT_EQ(QApplication::focusWidget(), &grid);
    // Row 0 is the title row, so 1 is the first data row.
    EXPECT_EQ(grid.row(), 1); // the current row shows from the start
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, {}));
    // PageDown goes to the last data row.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    EXPECT_EQ(grid.row(), grid.rowCount() - 1);
}

} // namespace
} // namespace tarvo
