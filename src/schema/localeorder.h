#pragma once
// The order of texts in the user's language (QLocale(), the system's unless a test sets another),
// for the sorts Tarvo builds: "Ärger" after "Abel" in German, "Ё" after "А" in Russian, "Å" after
// "Z" in Norwegian. The file database compares with ICU through a collation registered on each
// connection; the server uses its own ICU collation of the same language (serverCollationNames).
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <mutex>

struct UCollator;

namespace tarvo {

// The name under which each file database connection knows the user's order.
inline constexpr char kFileSortCollation[] = "tarvo_locale";

// One locale's ICU collator, opened once and used for every comparison of a connection.
class LocaleOrder {
public:
    explicit LocaleOrder(const QLocale &locale);
    ~LocaleOrder();
    LocaleOrder(const LocaleOrder &) = delete;
    LocaleOrder &operator=(const LocaleOrder &) = delete;

    // <0, 0 or >0. Texts the language counts as equal (a composed and a decomposed "é") are put
    // in the order of their bytes, so that the order is total and matches the server's
    // deterministic collations.
    int compare(QByteArrayView left, QByteArrayView right) const;
    // Whether differences between plain ASCII characters are decided without ICU.
    bool ranksAscii() const { return asciiRanks()['a'] != 0; }

private:
    void rankAsciiCharacters() const;
    // The ranks, made on first use: asking ICU whether they hold costs milliseconds, which a
    // connection that never sorts should not pay when it opens.
    const std::array<std::uint8_t, 128> &asciiRanks() const;

    UCollator *m_collator = nullptr; // null when ICU has no collator: the bytes' order
    // The collator's primary rank of each ASCII character ("a" and "A" share one), 0 where ICU
    // must decide: all 0 when the language joins ASCII characters (Danish "aa", Czech "ch").
    mutable std::array<std::uint8_t, 128> m_asciiRank{};
    mutable std::once_flag m_ranked;
};

// Whether the catalogue's column sorts in the user's language: a text column does; numbers,
// dates (stored as ISO texts) and unknown columns keep their own order.
bool sortsInUsersOrder(const QString &table, const QString &field);

// The server's ICU collations that may stand for `locale`, best first: language and country,
// language, the root order ("de-DE-x-icu", "de-x-icu", "und-x-icu").
QStringList serverCollationNames(const QLocale &locale);

} // namespace tarvo
