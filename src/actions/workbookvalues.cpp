/*
 * Turns grid texts into workbook cell values: read tries a number first, then a date or time in
 * one of the locale's short date, short time and date-with-long-time forms. The constructor
 * translates each of those Qt formats once into a workbook format code with workbookDateFormat. A
 * form whose code comes out empty is never used for reading. A text counts as a date only when
 * formatting the parsed value back in the same form gives that exact text. Date results, failures
 * included, are cached in a mutable hash so that read stays const.
 */
#include "actions/workbookvalues.h"

#include "schema/valueconventions.h"

#include <algorithm>
#include <optional>

namespace tarvo {

namespace {

// Beyond this a double no longer holds every digit, and the sheet would show another number.
constexpr int kMaxSignificantDigits = 15;

// The workbook's day 0; its serial numbers are right from 1 March 1900 on (its calendar has a
// 29 February 1900), so earlier dates stay texts.
const QDate kSerialEpoch(1899, 12, 30);
// Date forms reject days before this. A time-only value never uses it.
const QDate kFirstSerialDate(1900, 3, 1);

// An empty view is false, and only ASCII digits pass, so digits of other scripts keep a text as
// text.
bool isDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Leading zeros of the whole and fraction parts together do not count, but trailing ones do:
// "0.0500" gives "00500", first is 2, and the result is 3.
int significantDigits(QStringView whole, QStringView fraction)
{
    const QString digits = whole.toString() + fraction.toString();
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    return int(digits.size() - first);
}

} // namespace

// The format is read left to right. Quoted text and every non-letter are copied with a backslash
// before each character. Each run of letters must start with a listed token, or the whole result
// is empty.
QString workbookDateFormat(const QString &qtFormat)
{
    // Longest first within each letter, so that "MMM" is not read as three "M".
    static const QList<std::pair<QString, QString>> tokens = {
        {QStringLiteral("dddd"), QStringLiteral("dddd")}, {QStringLiteral("ddd"), QStringLiteral("ddd")},
        {QStringLiteral("dd"), QStringLiteral("dd")},     {QStringLiteral("d"), QStringLiteral("d")},
        {QStringLiteral("MMMM"), QStringLiteral("mmmm")}, {QStringLiteral("MMM"), QStringLiteral("mmm")},
        {QStringLiteral("MM"), QStringLiteral("mm")},     {QStringLiteral("M"), QStringLiteral("m")},
        {QStringLiteral("yyyy"), QStringLiteral("yyyy")}, {QStringLiteral("yy"), QStringLiteral("yy")},
        {QStringLiteral("HH"), QStringLiteral("hh")},     {QStringLiteral("H"), QStringLiteral("h")},
        {QStringLiteral("hh"), QStringLiteral("hh")},     {QStringLiteral("h"), QStringLiteral("h")},
        {QStringLiteral("mm"), QStringLiteral("mm")},     {QStringLiteral("m"), QStringLiteral("m")},
        {QStringLiteral("ss"), QStringLiteral("ss")},     {QStringLiteral("s"), QStringLiteral("s")},
        {QStringLiteral("AP"), QStringLiteral("AM/PM")},  {QStringLiteral("ap"), QStringLiteral("AM/PM")},
        {QStringLiteral("A"), QStringLiteral("AM/PM")},   {QStringLiteral("a"), QStringLiteral("AM/PM")},
    };
    QString out;
    for (qsizetype i = 0; i < qtFormat.size();) {
        const QChar c = qtFormat[i];
        // "'at'" becomes "\a\t" and "''" becomes "\'". An unclosed quote takes the rest of the
        // format as literal text.
        if (c == u'\'') { // quoted text; '' is a quote
            const qsizetype end = qtFormat.indexOf(u'\'', i + 1);
            const QString literal = end == i + 1 ? QStringLiteral("'")
                                                 : qtFormat.mid(i + 1, end < 0 ? -1 : end - i - 1);
            for (const QChar l : literal)
                out += u'\\' + QString(l);
            i = end < 0 ? qtFormat.size() : end + 1;
            continue;
        }
        if (!c.isLetter()) {
            out += u'\\' + QString(c);
            ++i;
            continue;
        }
        // The first listed token that matches wins. Both "HH" and "hh" give "hh", and every AM/PM
        // spelling gives "AM/PM".
        const auto token = std::find_if(tokens.begin(), tokens.end(), [&](const auto &t) {
            return QStringView(qtFormat).sliced(i).startsWith(t.first);
        });
        if (token == tokens.end())
            return {}; // a time zone, milliseconds: nothing in the workbook shows them alike
        out += token->second;
        i += token->first.size();
    }
    return out;
}

// The forms are kept in the order date, time, date with time, which is the order readDateOrTime
// tries them in.
WorkbookValueReader::WorkbookValueReader(const QLocale &locale, QDate today) : m_locale(locale), m_today(today)
{
    // The forms the grid shows dates, times and dates with times in (FormatStoredDateTime).
    for (const auto &[format, parts] : {std::pair{locale.dateFormat(QLocale::ShortFormat), TypedParts::Date},
                                        std::pair{locale.timeFormat(QLocale::ShortFormat), TypedParts::Time},
                                        std::pair{dateAndLongTimeFormat(locale), TypedParts::DateAndTime}})
        m_dateForms.append({format, workbookDateFormat(format), parts});
}

// Neither reading gives the default value: text, number 0, empty format.
WorkbookValue WorkbookValueReader::read(const QString &text) const
{
    if (std::optional<WorkbookValue> value = number(text))
        return *value;
    if (std::optional<WorkbookValue> value = dateOrTime(text))
        return *value;
    return {};
}

std::optional<WorkbookValue> WorkbookValueReader::number(const QString &text) const
{
    QStringView rest(text);
    bool negative = false;
    // Only one leading sign is taken off, either ASCII "-" or the locale's own negative sign.
    for (const QString &sign : {QStringLiteral("-"), m_locale.negativeSign()}) {
        if (!sign.isEmpty() && rest.startsWith(sign)) {
            rest = rest.sliced(sign.size());
            negative = true;
            break;
        }
    }
    const QString point = m_locale.decimalPoint();
    // The split is at the first decimal point. "12." has an empty fraction and ".5" an empty whole
    // part; both fail isDigits, and so does a text with a second point.
    const qsizetype at = rest.indexOf(point);
    const QStringView whole = at < 0 ? rest : rest.first(at);
    const QStringView fraction = at < 0 ? QStringView() : rest.sliced(at + point.size());
    if (!isDigits(whole) || (at >= 0 && !isDigits(fraction)))
        return std::nullopt;
    // "007", "0301234": codes and phone numbers, whose zeros a number would lose.
    if (whole.size() > 1 && whole.front() == u'0')
        return std::nullopt;
    // For example, "1234567890.1234567" has 17 significant digits and stays text.
    if (significantDigits(whole, fraction) > kMaxSignificantDigits)
        return std::nullopt;
    const double value =
        (whole.toString() + u'.' + (fraction.isEmpty() ? QStringLiteral("0") : fraction.toString())).toDouble();
    if (negative && value == 0)
        return std::nullopt; // "-0" would show as "0"
    WorkbookValue number;
    number.isText = false;
    number.number = negative ? -value : value;
    // The format repeats the fraction's width, so "3,50" gets "0.00" and keeps its trailing zero,
    // while a whole number gets "0".
    number.numberFormat = fraction.isEmpty() ? QStringLiteral("0")
                                             : QStringLiteral("0.") + QString(fraction.size(), u'0');
    return number;
}

std::optional<WorkbookValue> WorkbookValueReader::dateOrTime(const QString &text) const
{
    // Most texts of a grid are no dates: those without a digit, or long, are not read as one.
    constexpr qsizetype kLongestShownDate = 40;
    // A cached nullopt also counts as a hit, so a failed text is not parsed again.
    if (text.size() > kLongestShownDate || !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    if (const auto known = m_readDates.constFind(text); known != m_readDates.cend())
        return *known;
    // At the bound the whole cache is dropped rather than trimmed, which keeps its memory limited.
    if (m_readDates.size() >= 16384)
        m_readDates.clear();
    return *m_readDates.insert(text, readDateOrTime(text));
}

std::optional<WorkbookValue> WorkbookValueReader::readDateOrTime(const QString &text) const
{
    const QString shortDate = m_locale.dateFormat(QLocale::ShortFormat);
    for (const ShownForm &form : m_dateForms) {
        if (form.workbookFormat.isEmpty())
            continue;
        // Each form is tried in turn; a form that fails to parse, round-trip or reach the first
        // serial date passes on to the next form.
        const std::optional<QDateTime> read = parseTypedDateTime(text, form.parts, m_locale, m_today, shortDate);
        if (!read)
            continue;
        const bool timeOnly = form.parts == TypedParts::Time;
        // Only a text the grid would show for this value, in this form, is one.
        if (m_locale.toString(QDateTime(read->date(), read->time(), Qt::UTC), form.qtFormat) != text)
            continue;
        if (!timeOnly && read->date() < kFirstSerialDate)
            continue;
        WorkbookValue date;
        date.isText = false;
        // The serial is the days since the epoch plus the fraction of a day: 1 March 1900 06:00
        // gives 61 + 0.25 = 61.25. A time-only 18:00 gives 0.75.
        date.number = (timeOnly ? 0 : double(kSerialEpoch.daysTo(read->date())))
                      + read->time().msecsSinceStartOfDay() / 86400000.0;
        date.numberFormat = form.workbookFormat;
        return date;
    }
    return std::nullopt;
}

} // namespace tarvo
