/*
 * Tests the data-bound input controls on their own, with no database behind them. The combo box
 * keeps a list of ids beside its items, so an index can be turned into an id and an id back into
 * an index. The date-time picker and the month calendar read and write their value as stored text,
 * and the picker throws on text it cannot read. The check box reaches its grayed state by setter
 * or, once allowed, by click, and its designer properties are set by name.
 */
#include "controls/dbcheckbox.h"
#include "controls/dbcombobox.h"
#include "controls/dbdatetimepicker.h"
#include "controls/dbeditcount.h"
#include "controls/dbmonthcalendar.h"
#include "platform/errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Each case adds its ids in order with the texts "item <id>", selects an index, may then write an
// id, and checks the index and id that result.
struct ComboCase {
    const char *name;
    std::vector<int> ids; // AddRecord order
    int select;           // item index to select first (-1: none)
    int write;            // dbItemID written afterwards (INT_MIN: none)
    int expectedIndex;
    int expectedId;
};

class ComboIds : public testing::TestWithParam<ComboCase> {};

TEST_P(ComboIds, Bookkeeping)
{
    const ComboCase &c = GetParam();
    TdbComboBox combo;
    for (int id : c.ids)
        combo.AddRecord(id, QStringLiteral("item %1").arg(id));
    // An index of -1 leaves nothing selected, and the box then reports id -1 even though -1 is
    // also the id of the first item.
    combo.setCurrentIndex(c.select);
    if (c.write != INT_MIN)
        combo.setDbItemID(c.write);
    EXPECT_EQ(combo.currentIndex(), c.expectedIndex);
    EXPECT_EQ(combo.dbItemID(), c.expectedId);
}

// Each case's name becomes its test name. Writing the unknown id 42 leaves index 2 and id 9 as
// they were. In {-1, 5, 3, 5}, writing 5 selects index 1, the first match, and not index 3.
INSTANTIATE_TEST_SUITE_P(Cases, ComboIds,
                         testing::Values(ComboCase{"nothing_selected", {-1, 7, 9}, -1, INT_MIN, -1, -1},
                                         ComboCase{"empty_first_item", {-1, 7, 9}, 0, INT_MIN, 0, -1},
                                         ComboCase{"selected_item_id", {-1, 7, 9}, 2, INT_MIN, 2, 9},
                                         ComboCase{"write_known_id", {-1, 7, 9}, 0, 7, 1, 7},
                                         ComboCase{"write_unknown_keeps", {-1, 7, 9}, 2, 42, 2, 9},
                                         ComboCase{"duplicate_selects_first", {-1, 5, 3, 5}, 0, 5, 1, 5}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(ComboBox, BatchFillKeepsIdsInStepWithItemsAndSelectsLikeSingleAdds)
{
    TdbComboBox combo;
    combo.AddRecord(-1, QString());
    // The single add into the empty box already selected index 0, and the batch add does not move
    // that selection.
    combo.AddRecords({7}, {QStringLiteral("seven")});
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), QString());
    combo.AddRecord(9, QStringLiteral("nine"));
    combo.AddRecords({3, 7}, {QStringLiteral("three"), QStringLiteral("seven again")});
    EXPECT_EQ(combo.itemIdStrings(), QStringList({u"-1"_s, u"7"_s, u"9"_s, u"3"_s, u"7"_s}));
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(3), QStringLiteral("three"));
    // Item 4 also has id 7, but index 1 is found first, so the ids must stay in step with the
    // items across single and batch adds.
    combo.setDbItemID(7);
    EXPECT_EQ(combo.currentIndex(), 1);
    combo.setCurrentIndex(3);
    EXPECT_EQ(combo.dbItemID(), 3);
    combo.Clear();
    EXPECT_EQ(combo.count(), 0);
    // With no items left, the box reports id -1.
    EXPECT_EQ(combo.dbItemID(), -1);
    TdbComboBox fresh;
    fresh.AddRecords({-1, 4}, {QString(), QStringLiteral("four")});
    EXPECT_EQ(fresh.currentIndex(), 0); // as after AddRecord into an empty box
}

TEST(ComboBox, ClearEmptiesBothListsAndDropDownCountIsMaxVisibleItems)
{
    TdbComboBox combo;
    EXPECT_FALSE(combo.isEditable());
    combo.AddRecord(-1, QString());
    combo.AddRecord(4, QStringLiteral("Oslo"));
    combo.setCurrentIndex(1);
    combo.Clear();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_TRUE(combo.itemIdStrings().isEmpty());
    EXPECT_EQ(combo.dbItemID(), -1);

    // The designer's dropDownCount is read through Qt's maxVisibleItems.
    combo.setProperty("dropDownCount", 12);
    EXPECT_EQ(combo.maxVisibleItems(), 12);
}

// The 250 ms part tells the two controls apart: the picker's text shows .000 while the calendar
// keeps .250.
const TDateTime kSample = TDateTime::fromDateAndTime(QDate(2024, 3, 7), QTime(14, 5, 9, 250));

TEST(DateTimePicker, StoredTextsOfSevenMarch)
{
    // Each kind keeps the whole value. dbGetDate zeroes the time, and dbGetTime puts the time on
    // the date 1899-12-30.
    for (auto kind : {TdbDateTimePicker::dtkDate, TdbDateTimePicker::dtkTime}) {
        TdbDateTimePicker picker;
        picker.setKind(kind); // the hidden part of the value survives the kind
        picker.setDateTime(kSample);
        EXPECT_EQ(picker.dbStringDateTime(), u"2024-03-07 14:05:09.000"_s);
        EXPECT_EQ(picker.dbGetDate(), u"2024-03-07 00:00:00.000"_s);
        EXPECT_EQ(picker.dbGetTime(), u"1899-12-30 14:05:09.000"_s);
        EXPECT_EQ(picker.dateTime(), kSample);
    }
    TdbMonthCalendar calendar;
    calendar.setDateTime(kSample);
    EXPECT_EQ(calendar.dbStringDateTime(), u"2024-03-07 14:05:09.250"_s);
    EXPECT_EQ(calendar.dbGetDate(), u"2024-03-07 00:00:00.000"_s);
    EXPECT_EQ(calendar.selectedDate(), QDate(2024, 3, 7));
}

TEST(DateTimePicker, WritingStoredTexts)
{
    // For text the picker cannot read, its setter throws ConversionError and keeps kSample. The
    // calendar takes 1899-12-30 00:00 instead, whether the text is words, empty, or a day that
    // does not exist such as 2024-02-30.
    struct Case {
        const char *text;
        const char *pickerReads; // nullptr: rejected, value kept
        const char *calendarReads;
    } cases[] = {
        {"2024-03-07", "2024-03-07 00:00:00.000", "2024-03-07 00:00:00.000"},
        {"2024-03-07 14:05:09.250", "2024-03-07 14:05:09.000", "2024-03-07 14:05:09.250"},
        {"13:45", "1899-12-30 13:45:00.000", "1899-12-30 13:45:00.000"},
        {"hello", nullptr, "1899-12-30 00:00:00.000"},
        {"", nullptr, "1899-12-30 00:00:00.000"},
        {"2024-02-30", nullptr, "1899-12-30 00:00:00.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TdbDateTimePicker picker;
        picker.setDateTime(kSample);
        if (c.pickerReads) {
            picker.setDbStringDateTime(QString::fromUtf8(c.text));
            EXPECT_EQ(picker.dbStringDateTime(), QString::fromUtf8(c.pickerReads));
        } else {
            EXPECT_THROW(picker.setDbStringDateTime(QString::fromUtf8(c.text)), ConversionError);
            EXPECT_EQ(picker.dateTime(), kSample);
        }
        TdbMonthCalendar calendar;
        calendar.setDateTime(kSample);
        calendar.setDbStringDateTime(QString::fromUtf8(c.text));
        EXPECT_EQ(calendar.dbStringDateTime(), QString::fromUtf8(c.calendarReads));
    }
}

TEST(DateTimePicker, DesignerFormatAndPropertiesByName)
{
    // The designer's "tt" becomes Qt's "AP", while quoted text and HH pass through unchanged.
    EXPECT_EQ(qtDisplayFormat(QStringLiteral("dd.MM.yyyy hh:mm tt")), u"dd.MM.yyyy hh:mm AP"_s);
    EXPECT_EQ(qtDisplayFormat(QStringLiteral("'at' HH:mm")), u"'at' HH:mm"_s);

    TdbDateTimePicker picker;
    // Enum properties are set by the names of their values, given as strings.
    EXPECT_TRUE(picker.setProperty("kind", u"dtkTime"_s));
    EXPECT_TRUE(picker.setProperty("checked", true));
    EXPECT_TRUE(picker.setProperty("dateFormat", u"dfLong"_s));
    EXPECT_EQ(picker.kind(), TdbDateTimePicker::dtkTime);
    EXPECT_TRUE(picker.checked());
    EXPECT_EQ(picker.dateFormat(), TdbDateTimePicker::dfLong);
}

// From grayed, clicks go to checked and then to unchecked. Without allowGrayed the next click
// skips grayed, and with it a click from unchecked lands on grayed.
TEST(CheckBox, GrayedStateBySetterWithoutLettingTheUserReachIt)
{
    TdbCheckBox box;
    box.setState(TdbCheckBox::cbGrayed);
    EXPECT_EQ(box.state(), TdbCheckBox::cbGrayed);
    box.click();
    EXPECT_EQ(box.state(), TdbCheckBox::cbChecked);
    box.click();
    EXPECT_EQ(box.state(), TdbCheckBox::cbUnchecked);

    box.click();
    EXPECT_EQ(box.state(), TdbCheckBox::cbChecked); // grayed skipped

    box.setState(TdbCheckBox::cbUnchecked);
    EXPECT_TRUE(box.setProperty("allowGrayed", true));
    box.click();
    EXPECT_EQ(box.state(), TdbCheckBox::cbGrayed);
    EXPECT_TRUE(box.setProperty("dbDefaultState", u"cbChecked"_s));
    EXPECT_EQ(box.dbDefaultState(), TdbCheckBox::cbChecked);
}

TEST(EditCount, ReadOnlyAndEmptyAfterConstruction)
{
    TdbEditCount count;
    // A fresh count control is read-only and shows no text until something sets it.
    EXPECT_TRUE(count.isReadOnly());
    EXPECT_TRUE(count.text().isEmpty());
}

} // namespace
