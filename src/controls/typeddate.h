#pragma once
// Dates and times as people type them, read in their locale. A text is read as a date when it
// is one of:
// - day, month and year as numbers in the order of the shown format (the locale's short date
//   by default: "15.03.1980" in de_DE, "3/15/80" in en_US), with a four- or two-digit year, or
//   without the year (the current one);
// - ISO "1980-03-15" (a four-digit year first);
// - a day, a month name (full or its first three letters, in the locale or in English) and a
//   year in any order ("15 Mar 1980", "March 15, 1980", "15. März 1980");
// - the short date's digits without separators ("15031980", "150380").
// A two-digit year is the year ending in those digits from 80 years before the current year to
// 19 after it (in 2026: 46 is 1946, 45 is 2045). Times are "14:30", "14:30:15", "2:30 pm"
// ("14.30" and "1430" where the text holds a time alone). Anything else is no date: nothing is
// guessed from a text that could mean two dates.
#include <QDateTime>
#include <QLocale>
#include <optional>

namespace tarvo {

enum class TypedParts { Date, Time, DateAndTime };

// The value of `typed`; a date alone is read at midnight, a time alone on `today`. In
// DateAndTime the time may be left out (midnight). `shownFormat` (Qt's letters) gives the order
// of day, month and year when it has all three; otherwise the locale's short date does.
std::optional<QDateTime> parseTypedDateTime(QStringView typed, TypedParts parts, const QLocale &locale, QDate today,
                                            const QString &shownFormat = QString());

// The full year of a two-digit year typed in `currentYear`.
int fullYearOf(int twoDigitYear, int currentYear);

// The locale's short date format with a four-digit year ("M/d/yy" -> "M/d/yyyy"), the form
// named in messages and used for editing.
QString typingDateFormat(const QLocale &locale);

} // namespace tarvo
