#include "schema/localeorder.h"

#include "schema/fieldcatalogue.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <vector>

namespace tarvo {

namespace {

using Collator = std::unique_ptr<UCollator, decltype(&ucol_close)>;
using Set = std::unique_ptr<USet, decltype(&uset_close)>;

bool isAscii(UChar unit)
{
    return unit < 0x80;
}

// Whether a contraction or expansion ties ASCII characters to something that the rank table
// cannot see: an ASCII character weighed unlike itself alone, or two of them read as one (Danish
// "aa", Czech "ch"). One ASCII character joined to others beyond ASCII (root's "l·") is harmless:
// the fast path leaves to ICU every difference next to a character beyond ASCII. ICU's own
// internal entries start with U+FDD1.
bool joinsAscii(const USet *set)
{
    for (int32_t item = 0; item < uset_getItemCount(set); ++item) {
        UErrorCode status = U_ZERO_ERROR;
        UChar32 start = 0, end = 0;
        UChar text[64];
        const int32_t length = uset_getItem(set, item, &start, &end, text, 64, &status);
        if (U_FAILURE(status) || (length == 0 && start < 0x80))
            return true;
        if (length == 0 || text[0] == 0xfdd1)
            continue;
        const auto ascii = std::count_if(text, text + length, isAscii);
        if (ascii > 1 || (ascii == 1 && length == 1))
            return true;
    }
    return false;
}

bool contractionsAndExpansionsJoinAscii(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    Set contractions(uset_openEmpty(), uset_close);
    Set expansions(uset_openEmpty(), uset_close);
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true, &status);
    return U_FAILURE(status) || joinsAscii(contractions.get()) || joinsAscii(expansions.get());
}

// Whether ICU's root order, on which every language builds, joins ASCII characters. Listing its
// contractions takes about 10 ms, so it is asked once.
bool rootJoinsAscii()
{
    static const bool joins = [] {
        UErrorCode status = U_ZERO_ERROR;
        Collator root(ucol_open("", &status), ucol_close);
        return U_FAILURE(status) || contractionsAndExpansionsJoinAscii(root.get());
    }();
    return joins;
}

// Whether each ASCII character stands for one weight of its own in this language, whatever comes
// before or after it: neither the root order nor the language's own rules join them (a language
// that reorders an ASCII letter, as Lithuanian "y", is left to ICU as well), signs are not
// ignored, and digits are not read as numbers.
bool weighsAsciiAlone(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const bool plain = ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE
                       && ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &status) == UCOL_OFF;
    Set tailored(ucol_getTailoredSet(collator, &status), uset_close);
    return plain && U_SUCCESS(status) && !joinsAscii(tailored.get()) && !rootJoinsAscii();
}

// The position of the first byte that differs, `common` when none does; eight bytes at a time,
// since texts that sort next to each other share long beginnings.
qsizetype firstDifference(const char *left, const char *right, qsizetype common)
{
    qsizetype at = 0;
    for (; at + 8 <= common; at += 8) {
        std::uint64_t leftWord = 0, rightWord = 0;
        std::memcpy(&leftWord, left + at, 8);
        std::memcpy(&rightWord, right + at, 8);
        if (leftWord != rightWord) {
            const std::uint64_t differing = leftWord ^ rightWord;
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(differing)
                                                                       : std::countl_zero(differing);
            return at + bit / 8;
        }
    }
    while (at < common && left[at] == right[at])
        ++at;
    return at;
}

} // namespace

LocaleOrder::LocaleOrder(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(locale.name().toLatin1().constData(), &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        m_collator = nullptr;
        return;
    }
}

// Most comparisons of a sort meet their first difference between two ASCII characters ("name 17"
// against "name 42"). When the collator weighs each of them alone, its first weights decide there
// already, and a table of their order answers without ICU.
void LocaleOrder::rankAsciiCharacters() const
{
    if (!m_collator || !weighsAsciiAlone(m_collator))
        return;
    UErrorCode status = U_ZERO_ERROR;
    Collator primary(ucol_clone(m_collator, &status), ucol_close);
    if (U_FAILURE(status))
        return;
    ucol_setStrength(primary.get(), UCOL_PRIMARY);
    const auto compareFirstWeights = [&](UChar left, UChar right) {
        return ucol_strcoll(primary.get(), &left, 1, &right, 1);
    };
    std::vector<UChar> printable;
    for (UChar c = 0x20; c < 0x7f; ++c)
        if (ucol_strcoll(primary.get(), &c, 1, nullptr, 0) != UCOL_EQUAL) // weighs something
            printable.push_back(c);
    std::sort(printable.begin(), printable.end(),
              [&](UChar left, UChar right) { return compareFirstWeights(left, right) == UCOL_LESS; });
    std::uint8_t rank = 0;
    for (std::size_t i = 0; i < printable.size(); ++i) {
        if (i == 0 || compareFirstWeights(printable[i - 1], printable[i]) != UCOL_EQUAL)
            ++rank;
        m_asciiRank[printable[i]] = rank;
    }
}

const std::array<std::uint8_t, 128> &LocaleOrder::asciiRanks() const
{
    std::call_once(m_ranked, [this] { rankAsciiCharacters(); });
    return m_asciiRank;
}

LocaleOrder::~LocaleOrder()
{
    ucol_close(m_collator);
}

namespace {

// A character's rank, -1 past the end, 0 where ICU must decide: not ASCII, or followed by
// something that is not (an accent may combine with it).
int rankAt(const std::array<std::uint8_t, 128> &ranks, QByteArrayView text, qsizetype at)
{
    if (at == text.size())
        return -1;
    const auto c = static_cast<unsigned char>(text[at]);
    const bool nextPlain = at + 1 == text.size() || static_cast<unsigned char>(text[at + 1]) < 0x80;
    return c < 0x80 && nextPlain ? ranks[c] : 0;
}

} // namespace

int LocaleOrder::compare(QByteArrayView left, QByteArrayView right) const
{
    const qsizetype common = std::min(left.size(), right.size());
    const qsizetype difference = firstDifference(left.data(), right.data(), common);
    if (difference == common && left.size() == right.size())
        return 0;
    // The first difference between two plain ASCII characters of different ranks decides; a text
    // that ended first comes first. Equal ranks ("a" against "A") are for ICU.
    if (difference == 0 || static_cast<unsigned char>(left[difference - 1]) < 0x80) {
        const std::array<std::uint8_t, 128> &ranks = asciiRanks();
        const int leftRank = rankAt(ranks, left, difference);
        const int rightRank = rankAt(ranks, right, difference);
        if (leftRank != 0 && rightRank != 0 && leftRank != rightRank)
            return leftRank - rightRank;
    }
    // ICU compares the UTF-8 bytes as they are stored: no conversion, nothing allocated.
    if (m_collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult order = ucol_strcollUTF8(m_collator, left.data(), int32_t(left.size()), right.data(),
                                                        int32_t(right.size()), &status);
        if (U_SUCCESS(status) && order != UCOL_EQUAL)
            return order;
    }
    const int bytes = common > 0 ? std::memcmp(left.data(), right.data(), size_t(common)) : 0;
    return bytes != 0 ? bytes : int(left.size() - right.size());
}

bool sortsInUsersOrder(const QString &table, const QString &field)
{
    return GetCatalogueFieldType(table, field).compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
}

QStringList serverCollationNames(const QLocale &locale)
{
    QStringList names;
    const auto add = [&](const QString &tag) {
        const QString name = tag + QStringLiteral("-x-icu");
        if (!tag.isEmpty() && !names.contains(name))
            names << name;
    };
    if (locale.language() != QLocale::C) {
        add(QLocale::languageToCode(locale.language()) + u'-' + QLocale::territoryToCode(locale.territory()));
        add(locale.bcp47Name());
        add(QLocale::languageToCode(locale.language()));
    }
    add(QStringLiteral("und"));
    return names;
}

} // namespace tarvo
