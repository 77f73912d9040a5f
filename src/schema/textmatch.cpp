#include "schema/textmatch.h"

#include <string_view>
#include <utility>

namespace tarvo {

namespace {

// Foldings that simple case folding and lower() leave out: Unicode's multi-character foldings
// of the Latin script (sharp s, ligatures, capital I with dot) and the letters whose folded form
// is another letter (final sigma, long s, micro sign).
constexpr std::pair<char16_t, std::u16string_view> kExtraFoldings[] = {
    {u'\u00DF', u"ss"},     {u'\u1E9E', u"ss"}, {u'\u0130', u"i"},  {u'\u03C2', u"\u03C3"}, {u'\u017F', u"s"},
    {u'\u00B5', u"\u03BC"}, {u'\uFB00', u"ff"}, {u'\uFB01', u"fi"}, {u'\uFB02', u"fl"},     {u'\uFB03', u"ffi"},
    {u'\uFB04', u"ffl"},    {u'\uFB05', u"st"}, {u'\uFB06', u"st"},
};

QString withExtraFoldings(const QString &folded)
{
    QString out;
    out.reserve(folded.size() + 4);
    for (QChar c : folded) {
        const auto *extra = std::find_if(std::begin(kExtraFoldings), std::end(kExtraFoldings),
                                         [c](const auto &entry) { return entry.first == c.unicode(); });
        if (extra == std::end(kExtraFoldings))
            out += c;
        else
            out += QStringView(extra->second);
    }
    return out;
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The UTF-16 units of the character at `i`: "_" stands for a whole character, surrogate pairs too.
qsizetype characterLength(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

} // namespace

QString comparableText(QStringView text)
{
    if (isAscii(text))
        return text.toString().toLower(); // folding is lower-casing here, and no composition applies
    return withExtraFoldings(text.toString().normalized(QString::NormalizationForm_C).toCaseFolded());
}

QString serverComparableSql(const QString &expression)
{
    QString sql = QStringLiteral("lower(normalize(CAST(%1 AS TEXT), NFC))").arg(expression);
    for (const auto &[from, to] : kExtraFoldings)
        if (!QChar(from).isUpper()) // lower() has taken care of capitals
            sql = QStringLiteral("replace(%1, '%2', '%3')").arg(sql, QChar(from), QStringView(to).toString());
    return sql;
}

TextPattern::TextPattern(QStringView pattern, QChar escape) : m_folded(comparableText(pattern)), m_escape(escape) {}

// Greedy matching with one remembered "%": on a mismatch the last "%" takes one more character.
bool TextPattern::matches(QStringView original) const
{
    const QString folded = comparableText(original);
    const QStringView text(folded);
    const QStringView pattern(m_folded);
    qsizetype t = 0, p = 0;
    qsizetype starPattern = -1, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            if (c == u'%' && c != m_escape) {
                starPattern = ++p;
                starText = t;
                continue;
            }
            if (c == u'_' && c != m_escape) {
                ++p;
                t += characterLength(text, t);
                continue;
            }
            const bool escaped = !m_escape.isNull() && c == m_escape && p + 1 < pattern.size();
            const QChar literal = escaped ? pattern[p + 1] : c;
            if (literal == text[t]) {
                p += escaped ? 2 : 1;
                ++t;
                continue;
            }
        }
        if (starPattern < 0)
            return false;
        p = starPattern;
        starText += characterLength(text, starText);
        t = starText;
    }
    while (p < pattern.size() && pattern[p] == u'%' && pattern[p] != m_escape)
        ++p;
    return p == pattern.size();
}

} // namespace tarvo
