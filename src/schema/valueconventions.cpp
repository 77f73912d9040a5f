#include "schema/valueconventions.h"

#include "platform/errors.h"
#include "schema/fieldcatalogue.h"
#include "schema/sqlconnection.h"
#include "schema/storeddatetime.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace tarvo {

namespace {

// How the default locale writes REAL values. QLocale formats a number in about half a
// microsecond, which a report of many numbers feels; where the locale writes ASCII digits, the C
// library's formatting with the locale's signs gives the same text in a tenth of that.
struct RealFormat {
    QLocale locale;
    QLocale withoutGroups;
    bool asciiDigits = false;
    QString decimalPoint;
    QString minus;

    explicit RealFormat(const QLocale &current)
        : locale(current), withoutGroups(current), asciiDigits(current.zeroDigit() == QLatin1String("0")),
          decimalPoint(current.decimalPoint()), minus(current.negativeSign())
    {
        withoutGroups.setNumberOptions(QLocale::OmitGroupSeparator);
    }

    QString format(double value) const
    {
        if (value == 0)
            value = 0; // QLocale writes -0 as 0
        char digits[32];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15);
        const QLatin1StringView plain(digits, error == std::errc() ? end - digits : 0);
        // Exponents, infinities and other digits keep QLocale's own forms.
        if (!asciiDigits || plain.isEmpty() || !std::isfinite(value) || plain.contains(u'e'))
            return withoutGroups.toString(value, 'g', 15);
        QString text;
        text.reserve(plain.size() + 2);
        for (const char c : plain) {
            if (c == '.')
                text += decimalPoint;
            else if (c == '-')
                text += minus;
            else
                text += QLatin1Char(c);
        }
        return text;
    }
};

} // namespace

QString realText(double value)
{
    // Kept until the default locale changes: comparing locales is cheap, building one is not.
    static thread_local RealFormat format{QLocale()};
    if (const QLocale current; current != format.locale)
        format = RealFormat(current);
    return format.format(value);
}

bool isWholeNumber(const QString &text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    return wholeNumber.match(text).hasMatch();
}

qint64 integerOfText(const QString &text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ConversionError(u'\'' + text + QStringLiteral("' is not a valid integer value"));
    return number;
}

std::optional<QString> integerLiteral(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!isWholeNumber(trimmed) || !ok)
        return std::nullopt;
    return QString::number(value);
}

std::optional<QString> realLiteral(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Group separators are refused: "1,250" would be 1250 to one user and 1.25 to another.
    QLocale users;
    users.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale point = QLocale::c();
    point.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = users.toDouble(trimmed, &ok);
    if (!ok)
        value = point.toDouble(trimmed, &ok);
    if (!ok || !qIsFinite(value))
        return std::nullopt;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// Character by character, so that a text keeps its length (no "ß" to "SS").
QString mapEach(const QString &text, QChar (QChar::*map)() const)
{
    QString out = text;
    for (QChar &c : out)
        c = (c.*map)();
    return out;
}

QString upper(const QString &text)
{
    return mapEach(text, &QChar::toUpper);
}
QString lower(const QString &text)
{
    return mapEach(text, &QChar::toLower);
}

// Qt's long time formats end in a time-zone name ("t"); stored values carry no zone.
QString longTimeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            out += c;
    }
    return out.trimmed();
}

// Set and read on the user-interface thread, like everything of the conventions.
bool keepTypedCase = false;

} // namespace

void setKeepTypedCase(bool keep)
{
    keepTypedCase = keep;
}

bool keepsTypedCase()
{
    return keepTypedCase;
}

bool isNonLatin(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 247)
            return true;
    }
    return false;
}

bool isAscii(QByteArrayView utf8)
{
    unsigned char any = 0;
    for (const char c : utf8)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

QString NormalizeDisplayCase(const QString &text)
{
    if (keepsTypedCase() || !isNonLatin(text))
        return text;
    QString out = lower(text);
    out[0] = out[0].toUpper();
    return out;
}

QString PrepareSearchText(const QString &text)
{
    return StoredTextCase(text).replace(u'"', QStringLiteral("\"\""));
}

QString StoredTextCase(const QString &text)
{
    return !keepsTypedCase() && isNonLatin(text) ? upper(text) : text;
}

QString FilterTextCase(const QString &typed)
{
    return keepsTypedCase() ? typed : typed.toUpper();
}

QString dateAndLongTimeFormat(const QLocale &locale)
{
    return locale.dateFormat(QLocale::ShortFormat) + u' ' + longTimeFormatWithoutZone(locale);
}

QString shortDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString shortTimeFormat()
{
    return QLocale().timeFormat(QLocale::ShortFormat);
}

QString FormatStoredDateTime(const QString &stored, const QString &format)
{
    return FormatDateTime(ReadStoredDateTime(stored), format);
}

std::optional<TDateTime> ReadStoredDateTime(const QString &stored)
{
    DateTimeParseRules rules;
    rules.millisecondSeparator = QLocale().decimalPoint().front();
    rules.ignoreTextAfterTime = true;
    return parseStoredDateTime(stored, rules);
}

QString FormatDateTime(const std::optional<TDateTime> &value, const QString &format)
{
    if (!value)
        return QStringLiteral("без даты");
    const QLocale locale;
    // Stored values carry no zone: a local-time QDateTime would consult the system zone on every
    // call and move clock times that fall in a daylight-saving gap.
    if (format != dateTimeFormatC())
        return locale.toString(QDateTime(value->date(), value->time(), Qt::UTC), format);
    if (value->time() == QTime(0, 0))
        return locale.toString(value->date(), QLocale::ShortFormat);
    return locale.toString(QDateTime(value->date(), value->time(), Qt::UTC), dateAndLongTimeFormat(locale));
}

qint64 GetNextRecordCount(SqlConnection &connection, const QString &table)
{
    SqlQuery query = connection.query(QStringLiteral("SELECT max(record_count) FROM ") + table);
    // max() over no rows is NULL: the table is empty, and the counter starts at its start value.
    if (query.isEmpty() || query.isNull(0)) {
        bool ok = false;
        const qint64 start = GetCatalogueFieldType(table, QStringLiteral("*record_count")).toLongLong(&ok, 10);
        return ok ? start : 0;
    }
    // A stored counter that is no whole number (or the largest one) cannot go on: saying so keeps
    // a record from being saved with a made-up number.
    qint64 next = 0;
    try {
        if (!qAddOverflow(query.integer(0), qint64(1), &next))
            return next;
    } catch (const ConversionError &) {
    }
    throw ConversionError(
        QStringLiteral("The record counter of table %1 cannot go on after '%2'").arg(table, query.text(0)));
}

} // namespace tarvo
