// Dates and times as people type them: the reading rules, and the picker under real keys.
#include "controls/dbdatetimepicker.h"
#include "controls/dbedit.h"
#include "controls/typeddate.h"
#include "platform/errors.h"
#include "support/localescope.h"
#include "support/printto.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::LocaleScope;

namespace {

// This is the reference day for parseTypedDateTime. A date typed without a year takes this year,
// so "15.03." reads as 2026-03-15. A time typed alone takes this day, so "14.30" reads as
// 2026-12-11 14:30:00.
const QDate kToday(2026, 12, 11);
// Every picker starts from this value. A date typed into a date-only picker keeps its time
// 14:05:09, and a refused text leaves "2024-03-07 14:05:09.000" stored.
const TDateTime kSample = TDateTime::fromDateAndTime(QDate(2024, 3, 7), QTime(14, 5, 9));

TEST(TypedDate, ReadsWhatPeopleTypeInTheirLocale)
{
    const struct {
        const char *locale;
        TypedParts parts;
        const char *typed;
        const char *read; // "yyyy-MM-dd HH:mm:ss"; nullptr: no date
    } cases[] = {
        {"de_DE", TypedParts::Date, "15.03.1980", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "15.3.80", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "1980-03-15", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "15 3 1980", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "15. März 1980", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "15 Mar 2026", "2026-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "15031980", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "15.03.", "2026-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "Samstag, 15. März 1980", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Date, "3/15/1980", nullptr},
        {"de_DE", TypedParts::Date, "31.02.2020", nullptr},
        {"de_DE", TypedParts::Date, "15.03.198", nullptr},
        {"de_DE", TypedParts::Date, "15.03.1980 Apfel", nullptr},
        {"de_DE", TypedParts::Date, "", nullptr},
        {"de_DE", TypedParts::DateAndTime, "15.03.1980 14:30", "1980-03-15 14:30:00"},
        {"de_DE", TypedParts::DateAndTime, "15.03.1980", "1980-03-15 00:00:00"},
        {"de_DE", TypedParts::Time, "14.30", "2026-12-11 14:30:00"},
        {"en_US", TypedParts::Date, "3/15/1980", "1980-03-15 00:00:00"},
        {"en_US", TypedParts::Date, "3/15/80", "1980-03-15 00:00:00"},
        {"en_US", TypedParts::Date, "3/15/45", "2045-03-15 00:00:00"},
        {"en_US", TypedParts::Date, "March 15, 1980", "1980-03-15 00:00:00"},
        {"en_US", TypedParts::Date, "1980-03-15", "1980-03-15 00:00:00"},
        {"en_US", TypedParts::Date, "15/03/1980", nullptr},
        {"en_US", TypedParts::Date, "Ju 15 1980", nullptr}, // June or July?
        {"en_US", TypedParts::Time, "2:30 pm", "2026-12-11 14:30:00"},
        {"en_US", TypedParts::Time, "12:05 AM", "2026-12-11 00:05:00"},
        {"en_US", TypedParts::Time, "1430", "2026-12-11 14:30:00"},
        {"en_US", TypedParts::Time, "25:00", nullptr},
        {"en_US", TypedParts::DateAndTime, "3/15/1980 2:30:15 PM", "1980-03-15 14:30:15"},
        {"ru_RU", TypedParts::Date, "15.03.1980", "1980-03-15 00:00:00"},
        {"ru_RU", TypedParts::Date, "15 марта 1980", "1980-03-15 00:00:00"},
        {"ru_RU", TypedParts::Date, "15 мар 1980", "1980-03-15 00:00:00"},
        {"ru_RU", TypedParts::Date, "1980-03-15", "1980-03-15 00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        // parseTypedDateTime reads each row in that row's locale against kToday. German reads day
        // first and refuses "3/15/1980", while American reads month first and refuses
        // "15/03/1980". The ISO form "yyyy-MM-dd" is read in all three locales. An impossible day
        // such as February 31, a three-digit year, trailing words or empty text give no date. A
        // DateAndTime read without a time lands at midnight.
        const auto read = parseTypedDateTime(QString::fromUtf8(c.typed), c.parts,
                                             QLocale(QString::fromLatin1(c.locale)), kToday);
        if (!c.read) {
            EXPECT_FALSE(read.has_value()) << read->toString(u"yyyy-MM-dd HH:mm:ss"_s).toStdString();
            continue;
        }
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->toString(u"yyyy-MM-dd HH:mm:ss"_s), QString::fromLatin1(c.read));
    }
}

TEST(TypedDate, TwoDigitYearsFallWithinEightyYearsBackAndNineteenAhead)
{
    // With 2026 as the current year, two-digit years land between 1946 (80 back) and 2045 (19
    // ahead): 46 gives 1946 and 45 gives 2045. The window moves with the current year, so in 2101
    // the 20 is read as 2120 and not 2020.
    EXPECT_EQ(fullYearOf(46, 2026), 1946);
    EXPECT_EQ(fullYearOf(45, 2026), 2045);
    EXPECT_EQ(fullYearOf(0, 2026), 2000);
    EXPECT_EQ(fullYearOf(99, 2026), 1999);
    EXPECT_EQ(fullYearOf(20, 2101), 2120);
    // The format offered for typing in en_US spells the year with four digits.
    EXPECT_EQ(typingDateFormat(QLocale(u"en_US"_s)), u"M/d/yyyy"_s);
}

// A picker on a shown window, its editor with the focus.
struct ShownPicker {
    // The picker is created with the window as its parent, so Qt deletes it together with the
    // window when the ShownPicker goes away.
    QWidget window;
    TdbDateTimePicker *picker = new TdbDateTimePicker(&window);
    QLineEdit *editor() const { return picker->editor(); }

    ShownPicker(TdbDateTimePicker::TDateTimeKind kind, TdbDateTimePicker::TDTDateFormat dateFormat,
                const QString &format = QString())
    {
        // The checkbox is shown and checked first, so the picker holds a value and its editor
        // takes typing. A picker left unchecked keeps its editor disabled.
        picker->setShowCheckbox(true);
        picker->setChecked(true);
        picker->setKind(kind);
        picker->setDateFormat(dateFormat);
        picker->setFormat(format);
        picker->setDateTime(kSample);
        // This field name is the one a refused text is named by in the ConversionError message.
        picker->setDbField(u"Birthday"_s);
        picker->resize(260, 28);
        // The window has to be shown and active before the focus and the key clicks reach the
        // editor. A failed wait is reported, but it does not stop the case.
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        editor()->setFocus();
    }
    // Selects everything and types over it, then leaves the field with Tab.
    void typeOver(const QString &text)
    {
        // Ctrl+A selects the whole text, so the typed keys replace it and add nothing to it. The
        // Tab that follows leaves the field, and the checks read the stored value right after it.
        QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor(), text);
        QTest::keyClick(editor(), Qt::Key_Tab);
    }
    // A click on the shown text `part` (the first place it stands).
    void clickInto(const QString &part)
    {
        const qsizetype at = editor()->text().indexOf(part);
        ASSERT_GE(at, 0) << part.toStdString() << " in " << editor()->text().toStdString();
        // The editor is scanned pixel by pixel for the x whose cursor position lies one character
        // after the part's start. The click then falls inside the part's first character rather
        // than on its left edge. If no x reaches that position, the case fails.
        for (int x = 0; x < editor()->width(); ++x)
            if (editor()->cursorPositionAt(QPoint(x, editor()->height() / 2)) == at + 1) {
                QTest::mouseClick(editor(), Qt::LeftButton, {}, QPoint(x, editor()->height() / 2));
                return;
            }
        FAIL() << "no point inside " << part.toStdString();
    }
};

TEST(DateTimePicker, TypedDatesAreStoredAsTypedInEachLocale)
{
    using P = TdbDateTimePicker;
    const struct {
        const char *locale;
        P::TDTDateFormat dateFormat;
        const char *typed;
        const char *stored; // nullptr: refused, the value kept
    } cases[] = {
        {"ru_RU", P::dfShort, "15.03.1980", "1980-03-15 14:05:09.000"},
        {"ru_RU", P::dfLong, "15.03.1980", "1980-03-15 14:05:09.000"},
        {"ru_RU", P::dfShort, "1980-03-15", "1980-03-15 14:05:09.000"},
        {"de_DE", P::dfShort, "15.03.1980", "1980-03-15 14:05:09.000"},
        {"de_DE", P::dfLong, "15 3 1980", "1980-03-15 14:05:09.000"},
        {"de_DE", P::dfShort, "15/03/1980", "1980-03-15 14:05:09.000"},
        {"en_US", P::dfShort, "3/15/1980", "1980-03-15 14:05:09.000"},
        {"en_US", P::dfLong, "15 Mar 2026", "2026-03-15 14:05:09.000"},
        {"en_US", P::dfLong, "1980-03-15", "1980-03-15 14:05:09.000"},
        {"en_US", P::dfShort, "15/03/1980", nullptr},
        {"en_US", P::dfShort, "2/30/2024", nullptr},
        {"de_DE", P::dfShort, "morgen", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        // Each case builds a fresh picker in its own locale and types over the sample date. A
        // date-only picker changes the day and keeps the sample's time. A refused text marks the
        // picker invalid and keeps the sample value. In de_DE, "15/03/1980" is read day first; in
        // en_US the same text is refused, because 15 cannot be a month.
        const LocaleScope locale(c.locale);
        ShownPicker shown(P::dtkDate, c.dateFormat);
        shown.typeOver(QString::fromUtf8(c.typed));
        EXPECT_EQ(shown.picker->hasInvalidInput(), c.stored == nullptr);
        EXPECT_EQ(shown.picker->dbStringDateTime(),
                  c.stored ? QString::fromLatin1(c.stored) : u"2024-03-07 14:05:09.000"_s);
        // An accepted text is shown again in the locale's long or short date format with the
        // weekday taken out. For a refused text the empty string gives an invalid QDate, which is
        // never compared.
        const QLocale::FormatType shownAs = c.dateFormat == P::dfLong ? QLocale::LongFormat : QLocale::ShortFormat;
        const QDate stored = QDate::fromString(QString::fromLatin1(c.stored ? c.stored : "").left(10), u"yyyy-MM-dd"_s);
        if (c.stored) { // shown again in the display format, as the value is
            EXPECT_EQ(shown.editor()->text(),
                      QLocale().toString(stored, withoutWeekday(QLocale().dateFormat(shownAs))));
        }
    }
}

TEST(DateTimePicker, AClickSelectsThePartThatTypingReplaces)
{
    using P = TdbDateTimePicker;
    // In en_US, a click inside one shown part selects exactly that part, the typed digits replace
    // only it, and Return stores the result. Clicking "March" and typing 4 gives April 7. Clicking
    // the "3" of the short date and typing 11 gives November 7. A custom format with a weekday,
    // and a time format with seconds, work the same way.
    const LocaleScope locale("en_US");
    const struct {
        P::TDateTimeKind kind;
        P::TDTDateFormat dateFormat;
        const char *format;
        const char *clicked;
        const char *typed;
        const char *stored;
    } cases[] = {
        {P::dtkDate, P::dfLong, "", "2024", "1970", "1970-03-07 14:05:09.000"},
        {P::dtkDate, P::dfLong, "", "7", "15", "2024-03-15 14:05:09.000"},
        {P::dtkDate, P::dfLong, "", "March", "4", "2024-04-07 14:05:09.000"},
        {P::dtkDate, P::dfShort, "", "3", "11", "2024-11-07 14:05:09.000"},
        {P::dtkDate, P::dfShort, "dddd dd.MM.yyyy", "2024", "2005", "2005-03-07 14:05:09.000"},
        {P::dtkTime, P::dfShort, "", "05", "30", "2024-03-07 14:30:09.000"},
        {P::dtkTime, P::dfShort, "HH:mm:ss", "14", "09", "2024-03-07 09:05:09.000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.clicked + " <- " + c.typed);
        ShownPicker shown(c.kind, c.dateFormat, QString::fromLatin1(c.format));
        shown.clickInto(QString::fromLatin1(c.clicked));
        EXPECT_EQ(shown.editor()->selectedText(), QString::fromLatin1(c.clicked));
        QTest::keyClicks(shown.editor(), QString::fromLatin1(c.typed));
        QTest::keyClick(shown.editor(), Qt::Key_Return);
        EXPECT_EQ(shown.picker->dbStringDateTime(), QString::fromLatin1(c.stored))
            << shown.editor()->text().toStdString();
    }
}

TEST(DateTimePicker, ArrowsStepThePartUnderTheCursorAndTheTimeKeepsTheDay)
{
    const LocaleScope locale("de_DE");
    ShownPicker date(TdbDateTimePicker::dtkDate, TdbDateTimePicker::dfShort);
    // In de_DE the short date shows the month as "03". Two Up presses step it to 05 and leave the
    // month selected, so further arrows keep stepping the month.
    date.clickInto(u"03"_s);
    QTest::keyClick(date.editor(), Qt::Key_Up);
    QTest::keyClick(date.editor(), Qt::Key_Up);
    EXPECT_EQ(date.picker->dbStringDateTime(), u"2024-05-07 14:05:09.000"_s);
    EXPECT_EQ(date.editor()->selectedText(), u"05"_s);

    // The short time format shows no seconds, so typing 9:30 replaces the hours and minutes and
    // leaves the sample's seconds and day as they were.
    ShownPicker time(TdbDateTimePicker::dtkTime, TdbDateTimePicker::dfShort);
    time.typeOver(u"9:30"_s); // the seconds are not shown, and stay
    EXPECT_EQ(time.picker->dbStringDateTime(), u"2024-03-07 09:30:09.000"_s);
}

TEST(DateTimePicker, ARefusedTextIsMarkedKeptAndNamedWhenItIsUsed)
{
    const LocaleScope locale("de_DE");
    ShownPicker shown(TdbDateTimePicker::dtkDate, TdbDateTimePicker::dfShort);
    // A point of the field's background, right of the text.
    const auto background = [&] {
        // The point at three fifths of the width and four pixels down lies right of the short date
        // text. It therefore samples the field's background and not a glyph.
        return shown.editor()->grab().toImage().pixelColor(shown.editor()->width() * 3 / 5, 4);
    };
    const QColor normal = background();
    // 32.13.1980 has neither a valid day nor a valid month. The text stays as typed instead of
    // going back to the stored date, and the background turns reddish: red exceeds blue by more
    // than 30.
    shown.typeOver(u"32.13.1980"_s);
    EXPECT_EQ(shown.editor()->text(), u"32.13.1980"_s);
    const QColor marked = background();
    EXPECT_NE(marked, normal);
    EXPECT_GT(marked.red(), marked.blue() + 30);
    try {
        // requireValidInput throws a ConversionError. Its message names the field set by
        // setDbField and the refused text, and shows the date both in the locale's short form and
        // in ISO form. The check afterwards shows that the focus is back in the editor.
        shown.picker->requireValidInput();
        ADD_FAILURE() << "a text that is no date was accepted";
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), u"Birthday: \"32.13.1980\" is not a date. Type it as 15.03.1980 or 1980-03-15."_s);
    }
    EXPECT_EQ(QApplication::focusWidget(), shown.editor());

    shown.picker->setChecked(false); // no value: nothing to refuse
    EXPECT_NO_THROW(shown.picker->requireValidInput());
    shown.picker->setChecked(true);
    // Typing a valid date over the refused text clears the invalid mark, and the background
    // returns to the color sampled before.
    shown.typeOver(u"15.03.1980"_s);
    EXPECT_FALSE(shown.picker->hasInvalidInput());
    EXPECT_EQ(background(), normal);
}

TEST(DateTimePicker, AltDownOpensACalendarWhoseDayIsTaken)
{
    ShownPicker shown(TdbDateTimePicker::dtkDate, TdbDateTimePicker::dfShort);
    // Alt+Down opens a QCalendarWidget child on the stored day and gives it the focus. Right moves
    // one day and Return takes it, so the day becomes March 8 while the time 14:05:09 stays. The
    // calendar then closes.
    QTest::keyClick(shown.editor(), Qt::Key_Down, Qt::AltModifier);
    auto *calendar = shown.picker->findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 7));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(shown.picker->dbStringDateTime(), u"2024-03-08 14:05:09.000"_s);
    EXPECT_FALSE(calendar->isVisible());

    shown.picker->setKind(TdbDateTimePicker::dtkTime); // a time has no calendar
    // Once the kind is a time, the editor's first action is hidden.
    EXPECT_FALSE(shown.editor()->actions().constFirst()->isVisible());
}

TEST(DateTimePicker, CheckBoxByKeyboardAndAnEditorOnlyForAValue)
{
    QWidget window;
    auto *picker = new TdbDateTimePicker(&window);
    // Without setChecked the picker starts unchecked. Focusing the picker puts the focus on its
    // checkbox, and the editor stays disabled until Space checks the box. The key clicks go to the
    // window handle, so they reach whichever widget holds the focus.
    picker->setShowCheckbox(true);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    picker->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), picker->checkBox());
    EXPECT_FALSE(picker->editor()->isEnabled()); // nothing typed can be lost
    QTest::keyClick(window.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(picker->checked());
    EXPECT_TRUE(picker->editor()->isEnabled());
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), picker->editor());
}

TEST(OneLineEdit, PastedLineBreaksAndTabsBecomeSingleSpaces)
{
    const struct {
        const char *pasted;
        const char *kept;
    } cases[] = {
        {"Straße 5\r\n12345 Berlin\n", "Straße 5 12345 Berlin"},
        {"a\tb\t\tc", "a b c"},
        {"\none line", "one line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        QWidget window;
        auto *edit = new TdbEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        // The text goes through the system clipboard and Ctrl+V, the same path a user's paste
        // takes.
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept));
        // Typing one more character shows where the cursor stands after the paste.
        QTest::keyClicks(edit, u"!"_s); // the cursor stays after the pasted text
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.kept) + u'!');
    }
}

} // namespace
