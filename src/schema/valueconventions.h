#pragma once
// The shared routines of the SQL value conventions: display of stored dates, the case rules for
// non-Latin texts and the record counter.
#include "schema/datetime.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace tarvo {

class SqlConnection;

// A REAL value as text: general notation, 15 significant digits, the locale's decimal separator,
// no group separators.
QString realText(double value);

// Optionally signed decimal digits and nothing else: what numeric filters and counters accept.
bool isWholeNumber(const QString &text);
// A stored text read as an integer (blanks around ignored); raises ConversionError when it is none.
qint64 integerOfText(const QString &text);
// What a user typed into a number field, as an SQL literal: a whole number that fits 64 bits for
// INTEGER; for REAL a number in the user's locale (its decimal separator, no group separators) or
// with a point. Blanks around are ignored; nullopt for anything else.
std::optional<QString> integerLiteral(const QString &text);
std::optional<QString> realLiteral(const QString &text);

// The case convention: non-Latin texts are stored in capitals and shown with only their first
// letter capital. Under "keep typed case" ([Options] KeepTypedCase in settings.ini) every text is
// stored and shown exactly as typed instead. One switch for the whole program, set at start-up
// and by the options dialog; the routines below follow it, so their callers need not.
void setKeepTypedCase(bool keep);
bool keepsTypedCase();

// A text is non-Latin when a UTF-16 code unit is at or above 247.
bool isNonLatin(const QString &text);
// Stored UTF-8 bytes that are all ASCII: Latin, so shown as they are, and read as Latin-1.
bool isAscii(QByteArrayView utf8);
// Non-Latin: lower case with the first character upper case; otherwise (or keeping typed case)
// unchanged.
QString NormalizeDisplayCase(const QString &text);
// StoredTextCase; then every double quote doubled.
QString PrepareSearchText(const QString &text);
// Upper-cases non-Latin texts only (none when keeping typed case); what a user's text is stored
// as (the quote doubling of PrepareSearchText belongs to the text form, not to bound values).
QString StoredTextCase(const QString &text);
// A search filter's typed text before the match folds both sides. Under the convention it is put
// in capitals like the stored texts, so that a typed "ı" finds the "I" its capitals were stored
// as; a text stored as typed is found by the text as typed (capitals would lose that "ı").
QString FilterTextCase(const QString &typed);

// The display formats the grid passes.
QString shortDateFormat(); // the locale's short date format
QString shortTimeFormat(); // the locale's short time format
inline QString dateTimeFormatC()
{
    return QStringLiteral("c");
} // short date + long time
// What "c" shows for a value with a time of day: the short date, a blank and the long time
// without its zone (a value at midnight shows the short date alone).
QString dateAndLongTimeFormat(const QLocale &locale);

// The stored text in `format`, using QLocale(); "без даты" when it does not parse.
QString FormatStoredDateTime(const QString &stored, const QString &format);
// The two halves of FormatStoredDateTime, for callers that keep the moment too.
std::optional<TDateTime> ReadStoredDateTime(const QString &stored);
QString FormatDateTime(const std::optional<TDateTime> &value, const QString &format);

// max(record_count) + 1; for an empty table the catalogue's "*record_count" start value (0 when
// absent or not an integer); -1 when the maximum is no integer.
qint64 GetNextRecordCount(SqlConnection &connection, const QString &table);

} // namespace tarvo
