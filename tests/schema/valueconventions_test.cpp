/*
 * Checks the shared value rules: how texts are cased for display, search and storage, how stored
 * date-times are formatted, and how the next record counter of a table is found. It also checks
 * how typed numbers become SQL literals in the user's locale, and that realText matches QLocale's
 * general notation. Tests that change the default locale save the previous one and set it back
 * before comparing. The counter tests first load a field catalogue from a tables.ini they write
 * and release it afterwards.
 */
#include "platform/errors.h"
#include "platform/projectfolder.h"
#include "schema/fieldcatalogue.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"
#include "support/fixtures.h"
#include "support/printto.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using namespace tarvo;

// In these cases, texts made only of characters below 248 keep their case for display and search,
// while the others are shown with an upper first letter and the rest lower. The search form is all
// upper case with each double quote doubled.
TEST(ValueConventions, CaseRules)
{
    const struct {
        const char *text;
        const char *display;
        const char *search;
    } cases[] = {
        {"иВАНОВ пЁтр", "Иванов пётр", "ИВАНОВ ПЁТР"},
        {"McDonald", "McDonald", "McDonald"},
        {"Zoë Ærö", "Zoë Ærö", "Zoë Ærö"},    // Latin-1 below 247
        {"Jø", "Jø", "JØ"},                   // ø is 248
        {"straße ÿ", "Straße ÿ", "STRAßE Ÿ"}, // ÿ (255) is non-Latin; ß keeps its length
        {"", "", ""},
        {"ООО \"рога\"", "Ооо \"рога\"", "ООО \"\"РОГА\"\""},
        {"say \"hi\"", "say \"hi\"", "say \"\"hi\"\""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(NormalizeDisplayCase(text), QString::fromUtf8(c.display)) << c.text;
        EXPECT_EQ(PrepareSearchText(text), QString::fromUtf8(c.search)) << c.text;
        // The stored form is the search form with each doubled quote turned back into one quote.
        EXPECT_EQ(StoredTextCase(text),
                  QString::fromUtf8(c.search).replace(QStringLiteral("\"\""), QStringLiteral("\"")))
            << c.text;
    }
}

TEST(ValueConventions, FormatStoredDateTime)
{
    const struct {
        const char *stored;
        QString format;
        const char *expected;
    } cases[] = {
        {"2014-05-17 00:00:00.000", shortDateFormat(), "5/17/14"},
        {"1899-12-30 13:45:10.000", shortTimeFormat(), "1:45 PM"},
        {"2014-05-17 00:00:00.000", dateTimeFormatC(), "5/17/14"},
        {"2014-05-17 13:45:10.000", dateTimeFormatC(), "5/17/14 1:45:10 PM"},
        {"2014-5-7 9:05", QStringLiteral("yyyy.MM.dd hh:mm"), "2014.05.07 09:05"},
        {"", shortDateFormat(), "без даты"},
        {"17.05.2014", shortDateFormat(), "без даты"},
        {"2014-05-17 13:45:10.000 trailing", shortTimeFormat(), "1:45 PM"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatStoredDateTime(QString::fromUtf8(c.stored), c.format), QString::fromUtf8(c.expected))
            << c.stored;

    // Where the decimal separator is not ".", the milliseconds are simply dropped.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The locale is set back before comparing, so a failure cannot leave German formatting to
    // later tests.
    const QString german = FormatStoredDateTime(QStringLiteral("2014-05-17 13:45:10.500"), dateTimeFormatC());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(german, QStringLiteral("17.05.14 13:45:10"));
}

namespace {

// The catalogue gives table hundred a start of 100 and table bad a setting that is no number;
// plain and other have no start setting.
class CounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.write(QStringLiteral("tables.ini"),
                       QStringLiteral("[hundred]\n*record_count=100\n[plain]\n_x=TEXT\n[bad]\n*record_count=abc\n"));
        LoadFieldCatalogue(m_folder.file(QStringLiteral("tables.ini")));
        m_db.setDatabase(m_folder.file(QStringLiteral("sqlite.db")));
        m_db.open();
        for (const char *table : {"hundred", "plain", "bad", "other"})
            m_db.execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY ASC, record_count INTEGER, x TEXT)")
                             .arg(QLatin1String(table)));
    }
    // The catalogue is loaded for the whole program, so each test releases it again.
    void TearDown() override { ReleaseFieldCatalogue(); }
    qint64 next(const char *table) { return GetNextRecordCount(m_db, QString::fromLatin1(table)); }

    test::ProjectFolder m_folder;
    SqlConnection m_db;
};

} // namespace

// On an empty table the counter is the catalogue's start, and 0 where there is none or it does not
// parse. Once rows exist it is the highest stored count plus one: 3, 7, 5 give 8.
TEST_F(CounterTest, NextRecordCount)
{
    EXPECT_EQ(next("hundred"), 100);
    EXPECT_EQ(next("plain"), 0);
    EXPECT_EQ(next("bad"), 0);
    m_db.execute(QStringLiteral("INSERT INTO plain (record_count) VALUES (3), (7), (5)"));
    EXPECT_EQ(next("plain"), 8);
    EXPECT_THROW(next("missing"), DatabaseError);
}

// A highest counter that is no whole number, or the largest one, is reported instead of
// continuing with a made-up number.
TEST_F(CounterTest, CounterThatCannotGoOnIsReported)
{
    // A real, a text, and the largest 64-bit integer, whose next value would overflow, must each
    // throw ConversionError.
    for (const char *highest : {"7.5", "'x12'", "9223372036854775807"}) {
        m_db.execute(QStringLiteral("DELETE FROM plain; INSERT INTO plain (record_count) VALUES (%1)")
                         .arg(QLatin1String(highest)));
        try {
            next("plain");
            ADD_FAILURE() << highest << " was counted on";
        } catch (const ConversionError &error) {
            EXPECT_TRUE(
                error.message().startsWith(QStringLiteral("The record counter of table plain cannot go on after '")))
                << error.message().toStdString();
        }
    }
}

TEST(ValueConventions, NumbersTypedIntoNumberFieldsInTheUsersLocale)
{
    const struct {
        const char *locale, *typed, *integer, *real;
    } cases[] = {
        {"en_US", "12", "12", "12"},
        {"en_US", " +12 ", "12", "12"},
        {"en_US", "-7", "-7", "-7"},
        {"en_US", "007", "7", "7"},
        {"en_US", "12.50", nullptr, "12.5"},
        {"en_US", "12,50", nullptr, nullptr}, // no group separators: "12,50" is no number here
        {"en_US", "1,250", nullptr, nullptr},
        {"en_US", "1e3", nullptr, "1000"},
        {"de_DE", "12,50", nullptr, "12.5"}, // the user's decimal comma
        {"de_DE", "12.50", nullptr, "12.5"}, // and a point still works
        {"en_US", "two", nullptr, nullptr},
        {"en_US", "abc", nullptr, nullptr},
        {"en_US", "", nullptr, nullptr},
        {"en_US", "1 2", nullptr, nullptr},
        {"en_US", "99999999999999999999", nullptr, "1e+20"},
        {"en_US", "inf", nullptr, nullptr},
        {"en_US", "nan", nullptr, nullptr},
    };
    // The previous default locale is restored after the loop.
    const QLocale before;
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const QString typed = QString::fromUtf8(c.typed);
        // integerLiteral and realLiteral give the normalised literal text, or nullopt when the
        // typed text is no number of that kind.
        EXPECT_EQ(integerLiteral(typed), c.integer ? std::optional(QString::fromLatin1(c.integer)) : std::nullopt)
            << c.locale << " " << c.typed;
        EXPECT_EQ(realLiteral(typed), c.real ? std::optional(QString::fromLatin1(c.real)) : std::nullopt)
            << c.locale << " " << c.typed;
    }
    QLocale::setDefault(before);
}

// realText writes the text QLocale writes, also where it takes its own faster way: every sign,
// separator and digit of the locale, exponents, and values that need all 15 digits.
TEST(ValueConventions, RealTextIsTheLocalesGeneralNotation)
{
    // Signed zeros, values that need all 15 digits, large and tiny exponents, the smallest
    // subnormal, infinity and NaN.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             0.1 + 0.2,
                             1234.5,
                             -1234.5,
                             1.0 / 3,
                             -2.0 / 3,
                             123456789012345.0,
                             1234567890123456.0,
                             0.0001,
                             0.00001,
                             99999.99999,
                             1e300,
                             -1e-300,
                             5e-324,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    const QLocale before;
    for (const char *name : {"C", "en_US", "de_DE", "ru_RU", "sv_SE", "de_CH", "ar_EG", "fa_IR", "hi_IN"}) {
        QLocale locale{QString::fromLatin1(name)};
        QLocale::setDefault(locale);
        // The number option is set only on the comparison copy after setDefault, so the default
        // locale keeps its group separators and realText must leave them out on its own.
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        for (const double value : values)
            EXPECT_EQ(realText(value), locale.toString(value, 'g', 15)) << name << " " << value;
    }
    QLocale::setDefault(before);
}
