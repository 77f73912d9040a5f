/*
 * Edits a date or time as one line of text while the full value lives in m_value, so a picker
 * showing only a date or only a time keeps the other part. applyDisplayFormat turns the designer's
 * or the locale's format into Qt letters without a weekday. showValue then renders m_value through
 * walkFormat and records where each letter run stands in m_sections, together with the exact text
 * and value it showed. Each keystroke runs takeTypedText, which sets m_value only once the text
 * parses to a day in range. finishTyping, on focus loss, Enter and before stepping, either marks a
 * bad text or redraws a good one.
 */
#include "controls/dbdatetimepicker.h"

#include "controls/controlcaption.h"
#include "controls/oneline.h"
#include "controls/typeddate.h"
#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "schema/storeddatetime.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>

namespace tarvo {

namespace {

// The days the picker accepts; typed text, arrow steps and the calendar are all held to this
// range.
const QDate kFirstDay(100, 1, 1);
const QDate kLastDay(9999, 12, 31);

// The letters that stand for a part of the value; any other character outside quotes is shown as
// it stands.
bool isFormatLetter(QChar c)
{
    return QStringView(u"dMyhHmszAa").contains(c);
}

// Calls `visit(letter, run)` for every run of one format letter outside quotes, and
// `literal(text)` for the text between them ("AP" and "ap" are one run).
template <class Run, class Literal> void walkFormat(const QString &format, Run visit, Literal literal)
{
    // `quoted` flips at each lone quote, so in "'at' h" the letters a and t go to `literal` and
    // only "h" reaches `visit`.
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // A doubled quote is one literal quote, inside or outside quotes, and leaves `quoted` as
        // it was.
        if (c == u'\'' && i + 1 < format.size() && format.at(i + 1) == u'\'') {
            literal(QStringLiteral("'"));
            i += 2;
        } else if (c == u'\'') {
            quoted = !quoted;
            ++i;
        } else if (quoted || !isFormatLetter(c)) {
            literal(QString(c));
            ++i;
        } else {
            qsizetype run = 1;
            while (i + run < format.size() && format.at(i + run) == c)
                ++run;
            // At "A" in "hh:mm AP" the run is 1; the following "P" lowers to "p", so the run grows
            // to 2 and "AP" is visited as one section.
            if ((c == u'A' || c == u'a') && i + run < format.size() && format.at(i + run).toLower() == u'p')
                ++run;
            visit(c, format.mid(i, run));
            i += run;
        }
    }
}

// Whether the format shows any of `letters` outside its quoted texts.
bool formatHas(const QString &format, QStringView letters)
{
    bool found = false;
    walkFormat(
        format, [&](QChar c, const QString &) { found = found || letters.contains(c); }, [](const QString &) {});
    return found;
}

// One run of the format as shown; "h" is a 12-hour clock only where the format has AM/PM.
QString sectionText(const QDateTime &value, const QString &run, bool twelveHours, const QLocale &locale)
{
    // A lone run such as "h" carries no AM/PM marker, so the locale would format it as a 24-hour
    // hour; it is formatted here instead. Hour 0 shows as 12 and hour 13 as 1, padded to the run's
    // length, so "hh" at 9:00 gives "09".
    if (run.front() == u'h' && twelveHours) {
        const int hour = value.time().hour() % 12 == 0 ? 12 : value.time().hour() % 12;
        return QStringLiteral("%1").arg(hour, int(run.size()), 10, QLatin1Char('0'));
    }
    return locale.toString(value, run);
}

// The value moved by `steps` of the part a format letter stands for.
QDateTime stepped(const QDateTime &value, QChar letter, int steps)
{
    // The AM/PM section steps by 12 hours, which flips the half of the day. Milliseconds ("z")
    // fall to the default case and step by one millisecond each.
    switch (letter.unicode()) {
    case u'd':
        return value.addDays(steps);
    case u'M':
        return value.addMonths(steps);
    case u'y':
        return value.addYears(steps);
    case u'h':
    case u'H':
        return value.addSecs(3600LL * steps);
    case u'm':
        return value.addSecs(60LL * steps);
    case u's':
        return value.addSecs(steps);
    case u'A':
    case u'a':
        return value.addSecs(12 * 3600LL * steps);
    default:
        return value.addMSecs(steps);
    }
}

} // namespace

TdbDateTimePicker::TdbDateTimePicker(QWidget *parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_check);
    layout->addWidget(m_edit, 1);
    // The focus goes to the editor while the check box is hidden; setShowCheckbox moves it.
    setFocusProxy(m_edit);
    m_check->hide();
    // An unchecked picker has no value: a date typed into it could only be lost.
    connect(m_check, &QCheckBox::toggled, this, [this] { enableEditor(); });
    // The calendar button is the editor's first action; applyDisplayFormat reaches it through
    // actions().constFirst() to hide it for formats without a date.
    QAction *calendar = m_edit->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(tr("Calendar (Alt+Down)"));
    connect(calendar, &QAction::triggered, this, [this] { guarded([this] { openCalendar(); }); });
    keepOnOneLine(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { guarded([this] { takeTypedText(); }); });
    m_edit->installEventFilter(this);
    // Starts at the current time; applyDisplayFormat then shows it, which needs the calendar
    // action added above.
    m_value = TDateTime::now();
    applyDisplayFormat();
}

QString TdbDateTimePicker::dbStringDateTime() const
{
    return storedDateTimeText(m_value, false);
}

void TdbDateTimePicker::setDbStringDateTime(const QString &text)
{
    const auto parsed = parseStoredDateTime(text);
    // The parse fails before setDateTime, so both the value and the text stay as they were.
    if (!parsed)
        throw ConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    setDateTime(*parsed);
}

QString TdbDateTimePicker::dbGetDate() const
{
    return storedDateTimeText(m_value.datePart(), true);
}

QString TdbDateTimePicker::dbGetTime() const
{
    return storedDateTimeText(m_value.timePart(), false);
}

void TdbDateTimePicker::setDateTime(const TDateTime &value)
{
    m_value = value;
    showValue();
}

void TdbDateTimePicker::requireValidInput()
{
    // Nothing is refused while the text parses, or while the picker is unchecked and so holds no
    // value.
    if (!m_invalid || !checked())
        return;
    markInvalid(true);
    m_edit->setFocus();
    m_edit->selectAll();
    const QLocale locale;
    const QString example = showsDate() ? tr("%1 or %2")
                                              .arg(locale.toString(QDate(1980, 3, 15), typingDateFormat(locale)),
                                                   QStringLiteral("1980-03-15"))
                                        : locale.toString(QTime(14, 30), QLocale::ShortFormat);
    throw ConversionError(tr("%1: \"%2\" is not a %3. Type it as %4.")
                              .arg(fieldCaption(), m_edit->text(), showsDate() ? tr("date") : tr("time"), example));
}

QString TdbDateTimePicker::fieldCaption() const
{
    // The form label comes first, then dbField, then objectName.
    if (const QString label = labelCaptionOf(this); !label.isEmpty())
        return label;
    return m_field.isEmpty() ? objectName() : m_field;
}

void TdbDateTimePicker::setKind(TDateTimeKind kind)
{
    m_kind = kind;
    applyDisplayFormat();
}

void TdbDateTimePicker::setFormat(const QString &format)
{
    m_format = format;
    applyDisplayFormat();
}

void TdbDateTimePicker::setDateFormat(TDTDateFormat format)
{
    m_dateFormat = format;
    applyDisplayFormat();
}

bool TdbDateTimePicker::checked() const
{
    return m_check->isChecked();
}

void TdbDateTimePicker::setChecked(bool checked)
{
    m_check->setChecked(checked);
    enableEditor();
}

bool TdbDateTimePicker::showCheckbox() const
{
    return !m_check->isHidden();
}

void TdbDateTimePicker::setShowCheckbox(bool show)
{
    m_check->setVisible(show);
    // The check box comes first for the keyboard; Tab goes on from it to the editor.
    setFocusProxy(show ? static_cast<QWidget *>(m_check) : m_edit);
    enableEditor();
}

void TdbDateTimePicker::enableEditor()
{
    // The editor is always enabled while the check box is hidden; with the box shown, only while
    // it is checked.
    m_edit->setEnabled(!showCheckbox() || checked());
}

void TdbDateTimePicker::applyDisplayFormat()
{
    // A designer format wins over the locale's. Without one, kind dtkTime uses the short time
    // format, and otherwise dateFormat chooses the short or long date format.
    if (!m_format.isEmpty())
        m_displayFormat = qtDisplayFormat(m_format);
    else if (m_kind == dtkTime)
        m_displayFormat = QLocale().timeFormat(QLocale::ShortFormat);
    else
        m_displayFormat = QLocale().dateFormat(m_dateFormat == dfLong ? QLocale::LongFormat : QLocale::ShortFormat);
    m_displayFormat = withoutWeekday(m_displayFormat);
    m_edit->actions().constFirst()->setVisible(showsDate());
    showValue();
}

bool TdbDateTimePicker::showsDate() const
{
    return formatHas(m_displayFormat, u"dMy");
}

bool TdbDateTimePicker::showsTime() const
{
    return formatHas(m_displayFormat, u"hHmszAa");
}

// The value in the display format, remembering where each part stands for clicks and arrows.
void TdbDateTimePicker::showValue()
{
    const QDateTime value = m_value.toQDateTime();
    const QLocale locale;
    // Only a two-letter marker ("AP" or "ap", any case) makes "h" a 12-hour clock here.
    const bool twelveHours = m_displayFormat.contains(QLatin1StringView("AP"), Qt::CaseInsensitive);
    QString text;
    QList<Section> sections;
    walkFormat(
        m_displayFormat,
        [&](QChar letter, const QString &run) {
            const QString part = sectionText(value, run, twelveHours, locale);
            // For "MMMM d, yyyy" on 15 March 1980 the text is "March 15, 1980": MMMM starts at 0
            // with length 5, d at 6 with length 2, yyyy at 10 with length 4.
            sections.append({text.size(), part.size(), letter});
            text += part;
        },
        [&](const QString &literal) { text += literal; });
    m_sections = sections;
    m_shownText = text;
    // takeTypedText restarts from m_shownValue on each keystroke. finishTyping and selectSectionAt
    // compare the editor with m_shownText to tell whether the user changed it.
    m_shownValue = m_value;
    m_edit->setText(text);
    m_invalid = false;
    markInvalid(false);
}

// Read as the user types; the parts the format does not show stay as they were.
void TdbDateTimePicker::takeTypedText()
{
    // Which parts are read follows the display format: with no date letters, only a time is read.
    const TypedParts parts = !showsDate() ? TypedParts::Time : showsTime() ? TypedParts::DateAndTime : TypedParts::Date;
    const auto typed = parseTypedDateTime(m_edit->text(), parts, QLocale(), m_value.date(), m_displayFormat);
    m_invalid = !typed || typed->date() < kFirstDay || typed->date() > kLastDay;
    m_value = m_shownValue; // a text on its way to a date is no value yet
    if (m_invalid)
        return;
    const QTime kept = m_value.time();
    const auto shown = [this](QStringView letters) { return formatHas(m_displayFormat, letters); };
    // Only the fields the format shows come from the typed text. Example: with "HH:mm", typing
    // "14:30" over 09:05:42 gives 14:30:42.
    const QTime time = !showsTime() ? kept
                                    : QTime(shown(u"hH") ? typed->time().hour() : kept.hour(),
                                            shown(u"m") ? typed->time().minute() : kept.minute(),
                                            shown(u"s") ? typed->time().second() : kept.second(),
                                            shown(u"z") ? typed->time().msec() : kept.msec());
    m_value = TDateTime::fromDateAndTime(showsDate() ? typed->date() : m_value.date(), time);
    markInvalid(false);
}

void TdbDateTimePicker::finishTyping()
{
    // A bad text stays and is marked. A good text that differs from the shown one, such as
    // "3/15/80", is redrawn in the display format. An unchanged text is left as it is, so its
    // selection survives.
    if (m_invalid)
        markInvalid(true);
    else if (m_edit->text() != m_shownText)
        showValue();
}

void TdbDateTimePicker::markInvalid(bool invalid)
{
    if (!invalid) {
        // A default QPalette restores the editor's normal colours.
        m_edit->setPalette(QPalette());
        m_edit->setToolTip(QString());
        return;
    }
    QPalette marked = m_edit->palette();
    marked.setColor(QPalette::Base, QColor(255, 210, 210));
    m_edit->setPalette(marked);
    m_edit->setToolTip(tr("Not a %1").arg(showsDate() ? tr("date") : tr("time")));
}

// The part of the date under a click, so that what is typed next replaces it.
void TdbDateTimePicker::selectSectionAt(qsizetype position)
{
    // Position counts characters; a click at the end of a section still selects it, and the first
    // match wins, so position 5 in "March 15, 1980" selects "March".
    if (m_edit->text() == m_shownText) {
        for (const Section &section : std::as_const(m_sections))
            if (position >= section.start && position <= section.start + section.length) {
                m_edit->setSelection(int(section.start), int(section.length));
                return;
            }
        return;
    }
    // Once the user has typed, the sections no longer match, so the run of letters and digits
    // around the click is selected instead.
    const QString text = m_edit->text();
    qsizetype start = position, end = position;
    while (start > 0 && text.at(start - 1).isLetterOrNumber())
        --start;
    while (end < text.size() && text.at(end).isLetterOrNumber())
        ++end;
    // A click between separators, with no letter or digit on either side, selects nothing.
    if (end > start)
        m_edit->setSelection(int(start), int(end - start));
}

void TdbDateTimePicker::stepSectionAtCursor(int steps)
{
    // Finishing first redraws a valid typed text, so the sections match the editor before one is
    // stepped.
    finishTyping();
    if (m_invalid || m_sections.isEmpty())
        return;
    const qsizetype cursor = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    qsizetype index = 0;
    // Takes the last section that starts at or before the cursor. A cursor inside a literal
    // belongs to the section before it: at 9 in "March 15, 1980" Up adds a day. A cursor before
    // the first section uses the first.
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (cursor >= m_sections[i].start)
            index = i;
    const QDateTime moved = stepped(m_value.toQDateTime(), m_sections[index].letter, steps);
    // A step that would leave the year range is dropped, and the value and text stay unchanged.
    if (moved.date() < kFirstDay || moved.date() > kLastDay)
        return;
    m_value = TDateTime::fromQDateTime(moved);
    showValue();
    // m_sections was rebuilt by showValue, so the new length is selected ("9" stepped to "10"),
    // and repeated Up keeps stepping the same part.
    m_edit->setSelection(int(m_sections[index].start), int(m_sections[index].length));
}

void TdbDateTimePicker::openCalendar()
{
    // There is no calendar for time-only formats, or while the editor is disabled because the
    // picker is unchecked.
    if (!showsDate() || !m_edit->isEnabled())
        return;
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setDateRange(kFirstDay, kLastDay);
    calendar->setSelectedDate(m_value.date());
    // Clicking or activating a day replaces only the date and keeps the time of day.
    const auto choose = [this, calendar](QDate day) {
        guarded([&] {
            m_value = TDateTime::fromDateAndTime(day, m_value.time());
            showValue();
            calendar->close();
            m_edit->setFocus();
        });
    };
    connect(calendar, &QCalendarWidget::clicked, this, choose);
    connect(calendar, &QCalendarWidget::activated, this, choose);
    // The popup opens just below the picker's bottom edge.
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus();
}

bool TdbDateTimePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        finishTyping();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Dragging over a selection keeps it; a plain click selects the part under the cursor.
        if (!m_edit->hasSelectedText())
            selectSectionAt(m_edit->cursorPosition());
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        if ((key->key() == Qt::Key_Down && alt) || key->key() == Qt::Key_F4) {
            openCalendar();
            return true;
        }
        // Up and Down are consumed here, so the line edit never sees them. Enter below finishes
        // typing but still passes the key on.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            stepSectionAtCursor(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            finishTyping();
    }
    return false;
}

// Outside quotes, any run of three or more "d" is removed with the commas and spaces after it,
// while "d" and "dd" stay. Example: "MMMM d, dddd" becomes "MMMM d, ", and the trailing ", " is
// then trimmed.
QString withoutWeekday(const QString &format)
{
    // The weekday follows from the date, and the long format with it would not fit the width
    // designers gave the control.
    QString out;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        int run = 0;
        while (!quoted && c == QLatin1Char('d') && i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (run < 3) {
            out += c;
            continue;
        }
        i += run;
        while (i < format.size() && (format.at(i) == QLatin1Char(',') || format.at(i).isSpace()))
            ++i;
        // This steps back one character because the loop's ++i would otherwise skip the first
        // character after the removed weekday.
        --i;
    }
    while (!out.isEmpty() && (out.back() == QLatin1Char(',') || out.back().isSpace()))
        out.chop(1);
    return out;
}

// Outside quotes, "t" becomes "A" and "tt" becomes "AP", so "h:mm tt" becomes "h:mm AP". A "ttt"
// becomes "AP" followed by "A".
QString qtDisplayFormat(const QString &designerFormat)
{
    // Letters mean the same in both except the AM/PM marker ("t"/"tt" against "A"/"AP").
    QString out;
    bool quoted = false;
    for (int i = 0; i < designerFormat.size(); ++i) {
        const QChar c = designerFormat.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            const bool pair = i + 1 < designerFormat.size() && designerFormat.at(i + 1) == c;
            out += pair ? QStringLiteral("AP") : QStringLiteral("A");
            i += pair ? 1 : 0;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace tarvo
