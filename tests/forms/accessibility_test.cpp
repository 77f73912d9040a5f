/*
 * Checks that a form loaded from XML presents its controls to assistive technology the way a
 * sighted user reads them: by accessible name and description, grid column headers, a greyed check
 * box's mixed state, a combo box's popup entries, and label ampersand keys that move the focus.
 * Each test loads the shared recordForm text into a fresh LoadedForms fixture. frmA is left empty
 * so that the main window takes it, and every control under test sits on the further form frmB.
 * Controls are looked up by designer name, and their Qt accessible interfaces are queried through
 * accessibleOf.
 */
#include "formtesting.h"

#include "controls/dbcheckbox.h"
#include "controls/dbcombobox.h"
#include "controls/dbdatetimepicker.h"
#include "controls/dbstringgridex.h"
#include "forms/keyboardorder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tarvo::test {
namespace {

// A record form as designers lay them out: labels left of their controls or above them, a
// label that two controls share, controls with only a hint, a name, or a field to go by.
const QString recordForm = uR"(<main><frmA/><frmB Width="600" Height="400">
    <TdbLabel Name="l1" Caption="&amp;Surname" Left="12" Top="16" Height="16"/>
    <TdbEdit Name="edSurname" Left="100" Top="12" Width="150" Height="22" Hint="As in the passport"/>
    <TdbLabel Name="l2" Caption="&amp;Born" Left="12" Top="46" Height="16"/>
    <TdbDateTimePicker Name="dtBorn" Left="100" Top="42" Width="150" Height="22" dbField="born"/>
    <TdbMemo Name="mmNotes" Left="12" Top="72" Width="240" Height="60" Hint="Notes on the customer"/>
    <TdbLabel Name="l3" Caption="C&amp;ity" Left="300" Top="10" Height="16"/>
    <TdbComboBox Name="cbCity" Left="300" Top="28" Width="150" Height="22"/>
    <TdbCheckBox Name="chPaid" Caption="Paid" Left="300" Top="60" Width="100" Height="20"
                 AllowGrayed="True" dbDefaultState="cbGrayed"/>
    <TdbLabel Name="l4" Caption="&amp;Delivery" Left="12" Top="146" Height="16"/>
    <TdbMonthCalendar Name="calDelivery" Left="100" Top="142" Width="280" Height="170"/>
    <TdbDateTimePicker Name="dtDeliveryTime" Kind="dtkTime" Left="392" Top="142" Width="120" Height="22"/>
    <TdbImageDataBase Name="imgPhoto" Left="400" Top="200" Width="100" Height="100" dbField="photo"/>
    <TdbStringGrid Name="gridLines" Left="12" Top="320" Width="300" Height="70" dbListFieldsNames="Product,Price"/>
    <TdbButton Name="bSave" Caption="Save" Left="400" Top="340" Width="80" Height="28"/>
    </frmB></main>)"_s;

// Returns Qt's accessible interface for the object and records a non-fatal failure when there is
// none. EXPECT_NE is used here because gtest's ASSERT_* macros can only be used in functions that
// return void.
QAccessibleInterface *accessibleOf(QObject *object)
{
    QAccessibleInterface *found = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(found, nullptr);
    return found;
}

// Expected naming order, as the table below shows: a label to the left or directly above wins,
// then the control's own caption, then its hint, then its database field, and last its designer
// name. A hint is also reported as the description.
TEST(Accessibility, EveryControlIsNamedByWhatASightedUserReadsForIt)
{
    LoadedForms f;
    f.loadText(recordForm);
    TForm *form = f.form(u"frmB"_s);
    // Each row pairs a designer name with the expected accessible name and description. An empty
    // QString means no description is expected.
    const struct {
        const char *control;
        QString name;
        QString description;
    } cases[] = {
        {"edSurname", u"Surname"_s, u"As in the passport"_s}, // the label wins; the hint describes
        {"dtBorn", u"Born"_s, {}},
        {"mmNotes", u"Notes on the customer"_s, u"Notes on the customer"_s}, // "Born" above is the picker's
        {"cbCity", u"City"_s, {}},                                           // the label directly above
        {"chPaid", u"Paid"_s, {}},                                           // its own caption
        {"calDelivery", u"Delivery"_s, {}},
        {"dtDeliveryTime", u"Delivery"_s, {}}, // the same row's label, past the calendar
        {"imgPhoto", u"photo"_s, {}},          // no label, no hint: its field
        {"gridLines", u"gridLines"_s, {}},     // nothing else: the designer's name
        {"bSave", u"Save"_s, {}},
    };
    // Streaming c.control after each expectation tags a failure with the row it came from, so one
    // bad control does not hide the others.
    for (const auto &c : cases) {
        QAccessibleInterface *control = accessibleOf(f.control(*form, QString::fromUtf8(c.control)));
        EXPECT_EQ(control->text(QAccessible::Name), c.name) << c.control;
        EXPECT_EQ(control->text(QAccessible::Description), c.description) << c.control;
    }
    // The picker's parts take the focus for it and are read out with its name.
    auto *born = f.control<TdbDateTimePicker>(*form, u"dtBorn"_s);
    // The picker's editor and check box are separate widgets that receive the focus, so each one
    // must repeat the picker's label name.
    EXPECT_EQ(accessibleOf(born->editor())->text(QAccessible::Name), u"Born"_s);
    EXPECT_EQ(accessibleOf(born->checkBox())->text(QAccessible::Name), u"Born"_s);
}

TEST(Accessibility, GridTitlesAreColumnHeadersAndAGreyedCheckBoxSaysSo)
{
    LoadedForms f;
    f.loadText(recordForm);
    TForm *form = f.form(u"frmB"_s);
    auto *grid = f.control<TdbStringGridEx>(*form, u"gridLines"_s);
    // The columns are only filled from dbListFieldsNames ("Product,Price") by this call, so it
    // must come before the headers are read.
    grid->dbFillColumnsName();
    // tableInterface() is null for anything that is not exposed as a table, so the ASSERT stops
    // the test before that pointer is dereferenced.
    QAccessibleTableInterface *table = accessibleOf(grid)->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnDescription(0), u"Product"_s);
    EXPECT_EQ(table->columnDescription(1), u"Price"_s);

    // chPaid has AllowGrayed="True" and dbDefaultState="cbGrayed" in recordForm, so it is expected
    // to report itself as checkable and in the mixed state.
    const QAccessible::State paid = accessibleOf(f.control(*form, u"chPaid"_s))->state();
    EXPECT_TRUE(paid.checkable);
    EXPECT_TRUE(paid.checkStateMixed);
}

TEST(Accessibility, AComboBoxsListIsReadWithItsNameAndItsEmptyEntryAsNoValue)
{
    LoadedForms f;
    f.loadText(recordForm);
    TForm *form = f.form(u"frmB"_s);
    // The form is shown before the popup is opened, so the list is exercised the way a user
    // reaches it.
    form->show();
    auto *city = f.control<TdbComboBox>(*form, u"cbCity"_s);
    // The record with id -1 and no text becomes the first entry, and the list must read that entry
    // as "No value" rather than as an empty name.
    city->AddRecord(-1, {});
    city->AddRecords({1, 2}, {u"Oslo"_s, u"Bergen"_s});
    city->showPopup();
    QAccessibleInterface *list = accessibleOf(city->view());
    EXPECT_EQ(list->text(QAccessible::Name), u"City"_s);
    // At least three entries are needed before child(0) and child(1) are used; the ASSERT keeps a
    // short list from being dereferenced.
    ASSERT_GE(list->childCount(), 3);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), u"No value"_s);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), u"Oslo"_s);
    city->hidePopup();
}

TEST(Accessibility, ALabelsAmpersandKeyFocusesItsControl)
{
    LoadedForms f;
    f.loadText(recordForm);
    TForm *form = f.form(u"frmB"_s);
    form->show();
    // Qt delivers Alt+letter shortcuts only to the active window, so the test activates the form
    // and waits for it before it sends any key.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const struct {
        Qt::Key key;
        const char *control;
    } cases[] = {
        {Qt::Key_B, "dtBorn"}, // not the memo under its label
        {Qt::Key_I, "cbCity"},
        {Qt::Key_D, "calDelivery"}, // the nearer of the two controls on the label's row
        {Qt::Key_S, "edSurname"},
    };
    for (const auto &c : cases) {
        // The key goes to the current focus widget, or to the form when nothing has focus yet,
        // which is where a user's keystroke would arrive.
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, c.key, Qt::AltModifier);
        // focusTarget is compared rather than the control itself, because a compound control such
        // as the picker hands the focus on to one of its parts.
        EXPECT_EQ(form->focusWidget(), focusTarget(f.control(*form, QString::fromUtf8(c.control)))) << c.control;
    }
}

} // namespace
} // namespace tarvo::test
