/*
 * Reads dates and times from typed text. The text is cut into runs of digits and of letters. A
 * word must be a month name or a weekday, in the given locale or in the C locale. The numbers
 * become day, month and year in the order of the shown format, else of the locale's short date,
 * else day, month, year. parseTypedDateTime splits a date and time at the digits before the first
 * colon and reads each half, giving nothing as soon as one half fails. QDate and QTime check every
 * value, so an impossible one gives nothing rather than rolling over.
 */
#include "controls/typeddate.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <array>

namespace tarvo {

namespace {

// One run of letters or of digits. For a digit run, `text` holds ASCII digits only, so value() and
// digits() read it as typed: "03" is 3 with two digits, and the digit count is what tells a
// two-digit year from a four-digit one.
struct Token {
    QString text;
    bool number = false;
    int value() const { return text.toInt(); }
    qsizetype digits() const { return text.size(); }
};

// Letters and digits in runs; everything else separates ("15.Mar1980" -> 15, Mar, 1980).
QList<Token> tokensOf(QStringView text)
{
    QList<Token> tokens;
    for (qsizetype i = 0; i < text.size();) {
        const bool digit = text[i].isDigit();
        // Spaces, dots, slashes, commas and any other sign only end a run, so "15 . 03" and
        // "15.03" give the same tokens.
        if (!digit && !text[i].isLetter()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && (digit ? text[end].isDigit() : text[end].isLetter()))
            ++end;
        // Digits of other scripts ("١٥") read as their values.
        QString run;
        for (QChar c : text.mid(i, end - i))
            run += digit ? QChar(u'0' + c.digitValue()) : c;
        tokens.append({run, digit});
        i = end;
    }
    return tokens;
}

enum class Part { Day, Month, Year };
using Order = std::array<Part, 3>;

// Day, month and year in the order of a format ("M/d/yy": month, day, year); a weekday ("ddd",
// "dddd") is no day. Nothing for a format without all three.
std::optional<Order> orderOf(const QString &format)
{
    // The first position of each part in the format, -1 until found. Sorting these pairs by
    // position gives the order.
    std::array<std::pair<qsizetype, Part>, 3> at = {{{-1, Part::Day}, {-1, Part::Month}, {-1, Part::Year}}};
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        // An odd run of quotes opens or closes quoted text, while "''" (a literal quote) leaves
        // the state as it is. Letters inside quotes name no part.
        quoted = quoted != (c == u'\'' && run % 2 == 1);
        // Example "dddd, MMMM d, yyyy": the four-letter run is a weekday and is skipped, so MMMM
        // at 6, d at 11 and yyyy at 14 give month, day, year.
        const int slot = quoted ? -1 : c == u'd' && run <= 2 ? 0 : c == u'M' ? 1 : c == u'y' ? 2 : -1;
        // Only the first run of each letter counts, so a format that repeats a part keeps that
        // part's first place.
        if (slot >= 0 && at[slot].first < 0)
            at[slot].first = i;
        i += run;
    }
    for (const auto &[position, part] : at)
        if (position < 0)
            return std::nullopt;
    std::sort(at.begin(), at.end());
    return Order{at[0].second, at[1].second, at[2].second};
}

Order typingOrder(const QString &shownFormat, const QLocale &locale)
{
    // An empty shown format also has no parts and so falls through to the locale. Day, month, year
    // is used only when the locale's format lacks a part too.
    return orderOf(shownFormat)
        .value_or(orderOf(locale.dateFormat(QLocale::ShortFormat)).value_or(Order{Part::Day, Part::Month, Part::Year}));
}

QString bareName(const QString &name)
{
    // Lower case without dots, so "Mär." and "mär" compare equal.
    QString out = name.toLower();
    out.remove(u'.');
    return out;
}

// Which of 1..12 (or 1..7 for weekdays) a word names: the word and a name agree on their first
// three letters at least, one being the start of the other. 0 when none or several do.
template <class NameOf> int nameIndex(const QString &word, const QLocale &locale, int count, NameOf nameOf)
{
    const QString typed = bareName(word);
    // Fewer than three letters never name anything, as "ma" would fit several months.
    if (typed.size() < 3)
        return 0;
    QSet<int> found;
    // The C locale adds the English names, so "mar" is read in every locale. An index found in
    // both locales counts once, because `found` is a set.
    for (const QLocale &l : {locale, QLocale::c()})
        for (int i = 1; i <= count; ++i)
            for (const QString &name : nameOf(l, i)) {
                const QString bare = bareName(name);
                // Either text may be the start of the other. So "sept" fits "september", and a
                // typed full name fits its short form.
                if (bare.size() >= 3 && (bare.startsWith(typed) || typed.startsWith(bare)))
                    found.insert(i);
            }
    // In French "jui" starts both "juin" and "juillet". That is two indexes, so the word names no
    // month.
    return found.size() == 1 ? *found.begin() : 0;
}

int monthOf(const QString &word, const QLocale &locale)
{
    return nameIndex(word, locale, 12, [](const QLocale &l, int m) {
        // Both the formatting and the standalone forms count, as some languages inflect a month
        // name inside a date.
        return QStringList{l.monthName(m, QLocale::LongFormat), l.monthName(m, QLocale::ShortFormat),
                           l.standaloneMonthName(m, QLocale::LongFormat),
                           l.standaloneMonthName(m, QLocale::ShortFormat)};
    });
}

bool isWeekday(const QString &word, const QLocale &locale)
{
    return nameIndex(word, locale, 7,
                     [](const QLocale &l, int d) {
                         return QStringList{l.dayName(d, QLocale::LongFormat), l.dayName(d, QLocale::ShortFormat)};
                     })
           > 0;
}

std::optional<int> yearOf(const Token &token, QDate today)
{
    if (token.digits() == 4)
        return token.value();
    if (token.digits() == 2)
        return fullYearOf(token.value(), today.year());
    return std::nullopt; // one or three digits: which century, which digit is missing?
}

std::optional<QDate> validDate(std::optional<int> year, const Token &month, const Token &day)
{
    // A month or day of three or more digits is refused before QDate sees it. QDate then refuses
    // month 13 or day 31 of month 4.
    if (!year || month.digits() > 2 || day.digits() > 2)
        return std::nullopt;
    const QDate date(*year, month.value(), day.value());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Three numbers: ISO when the year comes first, otherwise the locale's order.
std::optional<QDate> dateOfNumbers(const QList<Token> &n, const Order &order, QDate today)
{
    if (n.size() == 2) {
        // Two numbers are a day and a month in the current year, placed by whichever part comes
        // first in the order. With month, day, year, "3/15" is day 15 of month 3.
        const bool dayFirst = std::find(order.begin(), order.end(), Part::Day)
                              < std::find(order.begin(), order.end(), Part::Month);
        return validDate(today.year(), dayFirst ? n[1] : n[0], dayFirst ? n[0] : n[1]);
    }
    if (n.size() != 3)
        return std::nullopt;
    // A four-digit first number is read as ISO year, month, day, whatever the locale's order.
    if (n[0].digits() == 4)
        return validDate(n[0].value(), n[1], n[2]);
    Token day, month, year;
    // Otherwise each number takes the part at its own position in the order.
    for (int i = 0; i < 3; ++i)
        (order[i] == Part::Day ? day : order[i] == Part::Month ? month : year) = n[i];
    return validDate(yearOf(year, today), month, day);
}

// "15031980" or "150380": the short date's digits in the locale's order.
std::optional<QDate> dateOfDigits(const Token &run, const Order &order, QDate today)
{
    // Only six or eight digits are split. A lone number of one or two digits never reads as a day.
    if (run.digits() != 6 && run.digits() != 8)
        return std::nullopt;
    const int yearDigits = run.digits() == 8 ? 4 : 2;
    QList<Token> parts;
    qsizetype at = 0;
    // Day and month take two digits each, the year two or four. In day, month, year order "150380"
    // splits as 15, 03, 80.
    for (Part part : order) {
        const int length = part == Part::Year ? yearDigits : 2;
        parts.append({run.text.mid(at, length), true});
        at += length;
    }
    return dateOfNumbers(parts, order, today);
}

// A month name with a day and perhaps a year: the number of three or four digits is the year.
std::optional<QDate> dateWithMonthName(int month, const QList<Token> &n, const Order &order, QDate today)
{
    const Token monthToken{QString::number(month), true};
    // With a month name and one number, that number is the day, in the current year.
    if (n.size() == 1)
        return validDate(today.year(), monthToken, n[0]);
    if (n.size() != 2)
        return std::nullopt;
    // A number of three or more digits can only be the year, and yearOf then refuses three. So
    // "March 15, 1980" gives year 1980, day 15.
    if (n[0].digits() > 2 || n[1].digits() > 2) {
        const bool yearFirst = n[0].digits() > 2;
        return validDate(yearOf(n[yearFirst ? 0 : 1], today), monthToken, n[yearFirst ? 1 : 0]);
    }
    // Two short numbers are placed by whether day comes before year in the order. In day, month,
    // year order, "Mar 15 80" is day 15 of the full year of 80.
    const bool dayFirst = std::find(order.begin(), order.end(), Part::Day)
                          < std::find(order.begin(), order.end(), Part::Year);
    return validDate(yearOf(n[dayFirst ? 1 : 0], today), monthToken, n[dayFirst ? 0 : 1]);
}

std::optional<QDate> dateOf(QStringView text, const QLocale &locale, QDate today, const Order &order)
{
    QList<Token> numbers;
    int month = 0;
    for (const Token &token : tokensOf(text)) {
        // After the first month name, a word must be a weekday. Weekdays are passed over without
        // being checked against the date, and any other word makes the text no date.
        if (token.number)
            numbers.append(token);
        else if (const int m = monthOf(token.text, locale); m > 0 && month == 0)
            month = m;
        else if (!isWeekday(token.text, locale))
            return std::nullopt;
    }
    if (month > 0)
        return dateWithMonthName(month, numbers, order, today);
    // A single number must hold the digits of the whole date. With none, or with more than three,
    // dateOfNumbers gives nothing.
    if (numbers.size() == 1)
        return dateOfDigits(numbers[0], order, today);
    return dateOfNumbers(numbers, order, today);
}

// "am"/"pm" (in the locale or in English, with or without dots) at the end of a time: 0 none,
// 1 am, 2 pm; -1 for letters that are neither.
int dayHalfOf(QString &time, const QLocale &locale)
{
    // Trailing letters and dots form the marker: "2:30 p.m." leaves "2:30" in `time` and reads as
    // "pm".
    qsizetype start = time.size();
    while (start > 0 && (time[start - 1].isLetter() || time[start - 1] == u'.'))
        --start;
    const QString marker = bareName(time.mid(start));
    time = time.left(start).trimmed();
    if (marker.isEmpty())
        return 0;
    // A single "a" or "p" counts as well. The locale's own texts are compared without case and
    // dots.
    if (marker == u"am" || marker == u"a" || marker == bareName(locale.amText()))
        return 1;
    if (marker == u"pm" || marker == u"p" || marker == bareName(locale.pmText()))
        return 2;
    return -1;
}

// "14:30", "14:30:15", "2:30 pm"; where the text is a time alone also "14.30" and "1430".
std::optional<QTime> timeOf(QStringView text, bool alone, const QLocale &locale)
{
    QString time = text.trimmed().toString();
    const int half = dayHalfOf(time, locale);
    // Letters that are no day half, or a marker with no time before it, give nothing.
    if (half < 0 || time.isEmpty())
        return std::nullopt;
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})(?:[:.](\\d{2}))?(?:[:.](\\d{2}))?$"));
    static const QRegularExpression joined(QStringLiteral("^(\\d{1,2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(time);
    // Only a time alone may be written without separators ("1430" is 14:30). A time after a date
    // must hold a colon.
    if (!m.hasMatch() && alone)
        m = joined.match(time);
    if (!m.hasMatch() || (!alone && !time.contains(u':')))
        return std::nullopt;
    int hour = m.captured(1).toInt();
    // With a day half the hour must be 1 to 12: 12 am becomes 0, 12 pm stays 12, and 2 pm becomes
    // 14.
    if (half > 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half == 2 ? 12 : 0);
    }
    // Missing minutes or seconds are empty captures, which read as 0. QTime refuses minute 60 and
    // hour 24.
    const QTime value(hour, m.captured(2).toInt(), m.captured(3).toInt());
    return value.isValid() ? std::optional(value) : std::nullopt;
}

// Where the time of a date and time begins: the digits before the first ":".
qsizetype timeStart(QStringView text)
{
    // With no colon, the whole text is the date.
    qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return text.size();
    // Backs over the hour's digits: in "15.03.1980 14:30" the time starts at "14".
    while (colon > 0 && text[colon - 1].isDigit())
        --colon;
    return colon;
}

} // namespace

int fullYearOf(int twoDigitYear, int currentYear)
{
    // The result lies between `earliest` and 99 years after it. With current year 2030, earliest
    // is 1950, so 50 gives 1950 and 49 gives 1949 + 100 = 2049.
    const int earliest = currentYear - 80;
    const int year = earliest - earliest % 100 + twoDigitYear;
    return year < earliest ? year + 100 : year;
}

QString typingDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A format that already has "yyyy" stays as it is, and so does one without any year letters.
    if (!format.contains(QLatin1StringView("yyyy")))
        format.replace(QLatin1StringView("yy"), QLatin1StringView("yyyy"));
    return format;
}

std::optional<QDateTime> parseTypedDateTime(QStringView typed, TypedParts parts, const QLocale &locale, QDate today,
                                            const QString &shownFormat)
{
    const QStringView text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (parts == TypedParts::Time) {
        const auto time = timeOf(text, true, locale);
        return time ? std::optional(QDateTime(today, *time)) : std::nullopt;
    }
    // In Date mode the whole text is the date. A trailing time then adds numbers, so "15.03.1980
    // 14:30" gives five numbers and no date.
    const qsizetype split = parts == TypedParts::DateAndTime ? timeStart(text) : text.size();
    const auto date = dateOf(text.left(split), locale, today, typingOrder(shownFormat, locale));
    if (!date)
        return std::nullopt;
    // With no time part, the value is at midnight.
    if (split == text.size())
        return QDateTime(*date, QTime(0, 0));
    const auto time = timeOf(text.mid(split), false, locale);
    return time ? std::optional(QDateTime(*date, *time)) : std::nullopt;
}

} // namespace tarvo
