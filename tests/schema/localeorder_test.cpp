#include "schema/localeorder.h"

#include <QCollator>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Short texts from pieces that languages join, split or weigh apart from their letters: Danish
// "aa", Czech "ch", Lithuanian "y", Hungarian "cs", Spanish "ll", signs, digits, accents that
// combine, and letters beyond ASCII.
QString randomText(QRandomGenerator &random)
{
    static const QStringList pieces = {
        u"a"_s,  u"A"_s, u"aa"_s, u"b"_s,      u"c"_s,      u"ch"_s, u"cs"_s, u"h"_s,  u"i"_s, u"l"_s,
        u"ll"_s, u"y"_s, u"z"_s,  u"Z"_s,      u"o"_s,      u"1"_s,  u"9"_s,  u"10"_s, u" "_s, u"-"_s,
        u"."_s,  u"'"_s, u"_"_s,  u"\u0301"_s, u"\u030a"_s, u"å"_s,  u"ä"_s,  u"ö"_s,  u"é"_s, u"ß"_s,
        u"ı"_s,  u"İ"_s, u"ё"_s,  u"е"_s,      u"я"_s,      u"ς"_s,  u"σ"_s,  u"\t"_s,
    };
    QString text;
    for (int n = random.bounded(7); n > 0; --n)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

} // namespace

// The table of ASCII ranks must give ICU's answer wherever it answers: whole-text comparisons
// against Qt's collator (ICU through another door) in languages with their own rules for Latin.
TEST(LocaleOrder, AgreesWithTheLanguagesCollatorOnEveryPair)
{
    // Not "C": Qt compares code points there, where Tarvo takes ICU's root order.
    for (const char *name : {"en_US", "de_DE", "ru_RU", "nb_NO", "da_DK", "sv_SE", "cs_CZ", "lt_LT", "et_EE", "hu_HU",
                             "es_ES", "tr_TR", "el_GR", "fr_CA", "ja_JP"}) {
        const QLocale locale(QString::fromLatin1(name));
        const LocaleOrder order(locale);
        QCollator reference(locale);
        QRandomGenerator random(7);
        for (int pair = 0; pair < 4000; ++pair) {
            const QString left = randomText(random);
            const QString right = pair % 3 ? randomText(random) : left.left(left.size() / 2) + randomText(random);
            const int expected = sign(reference.compare(left, right));
            if (expected == 0)
                continue; // equal to the language: put in the bytes' order, which Qt leaves out
            ASSERT_EQ(sign(order.compare(left.toUtf8(), right.toUtf8())), expected)
                << name << ": \"" << left.toStdString() << "\" against \"" << right.toStdString() << '"';
        }
    }
}

// The ranks serve the languages that weigh ASCII letters alone, and only those.
TEST(LocaleOrder, RanksAsciiWhereTheLanguageWeighsItAlone)
{
    for (const char *name : {"en_US", "de_DE", "ru_RU", "el_GR", "fr_CA", "es_ES"})
        EXPECT_TRUE(LocaleOrder(QLocale(QString::fromLatin1(name))).ranksAscii()) << name;
    for (const char *name : {"da_DK", "nb_NO", "cs_CZ", "hu_HU", "lt_LT"})
        EXPECT_FALSE(LocaleOrder(QLocale(QString::fromLatin1(name))).ranksAscii()) << name;
}

TEST(LocaleOrder, TextsEqualToTheLanguageFollowTheirBytes)
{
    const LocaleOrder order(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray composed = QString(u"é"_s).toUtf8();
    const QByteArray decomposed = QString(u"e\u0301"_s).toUtf8();
    EXPECT_EQ(sign(order.compare(composed, decomposed)), sign(composed.compare(decomposed)));
    EXPECT_EQ(order.compare("abc", "abc"), 0);
    EXPECT_LT(order.compare("", "a"), 0);
    EXPECT_LT(order.compare("a", "B"), 0);
    EXPECT_LT(order.compare("Abel", "Ärger"), 0);
    EXPECT_LT(order.compare("Ärger", "b"), 0);
    // Differences past the first eight bytes, where the comparison reads a word at a time.
    EXPECT_LT(order.compare("name 000017", "name 000042"), 0);
    EXPECT_GT(order.compare("abcdefgh-z", "abcdefgh-a"), 0);
    EXPECT_LT(order.compare("abcdefghijklmnopq", "abcdefghijklmnopQ"), 0);
    EXPECT_LT(order.compare("abcdefghijklmnop", "abcdefghijklmnopa"), 0);
}
