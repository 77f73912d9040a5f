/*
 * Turns report values into display text. reportNumber and reportDateTime read a value as a number
 * or as a date-time. DisplayFormat::parse splits a format string into a kind and a pattern, and
 * for numbers it also splits the pattern into a positive section and an optional negative section.
 * apply then picks the formatting by kind. A value that cannot be read for the format yields
 * nullopt, and the caller prints it unchanged. Number patterns are interpreted here, while date
 * and time patterns go to QLocale as they are.
 */
#include "reportengine/reportformat.h"

#include <cmath>

namespace tarvo {

namespace {

// The generic currency sign that a number section's prefix or suffix may hold; applyNumber
// replaces it with the locale's currency symbol.
const QChar currencyMark(0x00A4);

bool isNumberPatternChar(QChar c)
{
    // These four characters form a section's core: the text before the first of them becomes the
    // prefix, and the text after their run becomes the suffix.
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

} // namespace

std::optional<double> reportNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Int:
        return double(value.toInt());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QDateTime reportDateTime(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString().trimmed();
    // The six patterns all have different lengths, so the text's length alone picks the one
    // pattern tried: a 10-character text is only read as yyyy-MM-dd. Time-only texts get a fixed
    // date so that the result is a valid QDateTime.
    static const char *const patterns[] = {
        "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd", "hh:mm:ss.zzz", "hh:mm:ss"};
    for (const char *pattern : patterns) {
        const QString p = QLatin1String(pattern);
        if (text.size() != p.size())
            continue;
        if (p.startsWith(QLatin1String("hh"))) {
            const QTime t = QTime::fromString(text, p);
            if (t.isValid())
                return QDateTime(QDate(1899, 12, 30), t);
        } else {
            const QDateTime dt = QDateTime::fromString(text, p);
            if (dt.isValid())
                return dt;
        }
    }
    return {};
}

DisplayFormat DisplayFormat::parse(const QString &format, QString *problem)
{
    problem->clear();
    DisplayFormat f;
    const QString trimmed = format.trimmed();
    if (trimmed.isEmpty())
        return f;
    // The text before the first colon is the kind, matched case-insensitively. The rest, which may
    // contain further colons, is the pattern: "Date:dd.MM.yyyy" gives kind date and pattern
    // dd.MM.yyyy.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString kind = (colon < 0 ? trimmed : trimmed.left(colon)).toLower();
    const QString pattern = colon < 0 ? QString() : trimmed.mid(colon + 1);
    const std::pair<const char *, Kind> kinds[] = {{"number", Kind::Number},
                                                   {"currency", Kind::Currency},
                                                   {"date", Kind::Date},
                                                   {"time", Kind::Time},
                                                   {"datetime", Kind::DateTime}};
    for (const auto &[name, k] : kinds) {
        if (kind == QLatin1String(name))
            f.m_kind = k;
    }
    if (f.m_kind == Kind::None) {
        *problem = QStringLiteral("unknown format \"%1\" (number, currency, date, time or datetime)").arg(format);
        return f;
    }
    f.m_pattern = pattern;
    if (f.m_kind != Kind::Number)
        return f;
    // Without a pattern, a number uses #,##0.##, which means grouping and two decimals. A pattern
    // is split at semicolons, and only its first two sections are read; any third is ignored.
    const QStringList sections = pattern.isEmpty() ? QStringList{QStringLiteral("#,##0.##")}
                                                   : pattern.split(QLatin1Char(';'));
    for (qsizetype s = 0; s < sections.size() && s < 2; ++s) {
        const QString &text = sections[s];
        const qsizetype begin = std::find_if(text.begin(), text.end(), isNumberPatternChar) - text.begin();
        qsizetype end = begin;
        while (end < text.size() && isNumberPatternChar(text[end]))
            ++end;
        if (begin == text.size()) {
            *problem = QStringLiteral("number format \"%1\" has no digits (#, 0)").arg(pattern);
            return f;
        }
        NumberSection section;
        // For "¤ #,##0.00" the core starts at index 2, so the prefix is "¤ ", the core is
        // "#,##0.00" and the suffix is empty. Grouping is on, and decimals is 8 - 5 - 1 = 2. Every
        // character after the point counts as a fixed decimal, so a # there prints a digit just as
        // 0 does.
        const QString core = text.mid(begin, end - begin);
        section.prefix = text.left(begin);
        section.suffix = text.mid(end);
        section.grouping = core.contains(QLatin1Char(','));
        const qsizetype point = core.indexOf(QLatin1Char('.'));
        section.decimals = point < 0 ? 0 : int(core.size() - point - 1);
        if (s == 0)
            f.m_positive = section;
        else
            f.m_negative = section;
    }
    return f;
}

QString DisplayFormat::applyNumber(double value, const QLocale &locale) const
{
    // When the format has a negative section, it prints the absolute value and carries the sign in
    // its own prefix and suffix: -1234.5 under #,##0.00;(#,##0.00) gives "(1,234.50)" in an
    // English locale. Without a negative section, the locale's minus sign stays in the digits.
    const NumberSection &section = value < 0 && m_negative ? *m_negative : m_positive;
    QLocale l = locale;
    l.setNumberOptions(section.grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString digits = l.toString(value < 0 && m_negative ? -value : value, 'f', section.decimals);
    // "-0.00" reads as a loss that is not there.
    if (value < 0 && !m_negative && l.toDouble(digits) == 0)
        digits.remove(0, l.negativeSign().size());
    auto expand = [&](QString text) { return text.replace(currencyMark, locale.currencySymbol()); };
    return expand(section.prefix) + digits + expand(section.suffix);
}

// Currency ignores any pattern and uses the locale's own notation. For the three date kinds, a
// pattern replaces the short format whatever the kind is. Kind None, and values that cannot be
// read for the kind, fall through to nullopt.
std::optional<QString> DisplayFormat::apply(const QVariant &value, const QLocale &locale) const
{
    switch (m_kind) {
    case Kind::None:
        break;
    case Kind::Number:
    case Kind::Currency:
        if (const auto number = reportNumber(value))
            return m_kind == Kind::Number ? applyNumber(*number, locale) : locale.toCurrencyString(*number);
        break;
    case Kind::Date:
    case Kind::Time:
    case Kind::DateTime: {
        const QDateTime dt = reportDateTime(value);
        if (!dt.isValid())
            break;
        if (!m_pattern.isEmpty())
            return locale.toString(dt, m_pattern);
        if (m_kind == Kind::Date)
            return locale.toString(dt.date(), QLocale::ShortFormat);
        if (m_kind == Kind::Time)
            return locale.toString(dt.time(), QLocale::ShortFormat);
        return locale.toString(dt, QLocale::ShortFormat);
    }
    }
    return std::nullopt;
}

} // namespace tarvo
