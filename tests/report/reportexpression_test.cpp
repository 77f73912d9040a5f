// Expressions and display formats of report texts.
#include "reporttestdata.h"

#include "reportengine/reportexpression.h"
#include "reportengine/reportformat.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

TEST(ReportExpression, EvaluatesOperatorsAndFunctions)
{
    // FORMAT's grouping and the number printing follow the default locale, so it is pinned to US
    // English and set back to C at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const ReportDataSet data({u"id"_s, u"n"_s, u"when"_s, u"name"_s},
                             {{qint64(7), QVariant(), u"2026-11-02 14:30:00.000"_s, u"  Ada  "_s}});
    // The context points at row 0, and every Report."column" reference reads its value from that
    // row.
    ExpressionContext c;
    c.data = &data;
    c.row = 0;
    // Each case is a whole report text. A bracketed part that parses as an expression is replaced
    // by its value, and anything else stays as written. For example, id 7 gives 7 * 2 + 1 = 15, 10
    // / 4 gives 2.5 even though both are whole numbers, and a NULL column compared with 1 is false
    // while NULL + 1 prints nothing before the bar.
    const struct {
        const char *text;
        // Whole-number overflow continues in floating point: 9223372036854775807 + 1 prints as
        // 9.22337203685478E+18. SUBSTR positions far out of range are clamped, so start 2 with a
        // huge length gives bcdef.
        const char *expected;
    } cases[] = {
        {"[Report.\"id\" * 2 + 1] [10 / 4] [7 % 3] [-Report.\"id\"] [(1 + 2) * 3]", "15 2.5 1 -7 9"},
        {"[Report.\"id\" > 5 AND NOT (Report.\"id\" = 8)] [1 > 2 OR 2 <= 2] [3 <> 3]", "true true false"},
        {"[Report.\"n\" = 1] [Report.\"n\" + 1]|", "false |"}, // NULL compares false, sums to NULL
        {"[IIF(Report.\"id\" >= 7, \"big\", 'small')]", "big"},
        {"[UPPER(\"ab\") & LOWER(\"CD\") & TRIM(Report.\"name\") & LENGTH(\"hello\")]", "ABcdAda5"},
        {"[SUBSTR(\"abcdef\", 2, 3)] [SUBSTR(\"abcdef\", 5)] [\"a\" + 1] [\"2\" + 1]", "bcd ef a1 3"},
        {"[YEAR(Report.\"when\")]/[MONTH(Report.\"when\")]/[DAY(Report.\"when\")] [HOUR(Report.\"when\")]:[MINUTE(Report.\"when\")]",
         "2026/11/2 14:30"},
        {"[FORMAT(1234.5, \"number:#,##0.00\")] [ROUND(2.346, 2)] [ABS(-3)]", "1,234.50 2.35 3"},
        {"[see note] [Report.\"id\"", "[see note] [Report.\"id\""},           // not expressions: as written
        {"[Nobody + 1] [Other.\"x\" * 2]", "[Nobody + 1] [Other.\"x\" * 2]"}, // unknown names
        {"[10 / 0]|[\"x]\"]", "|x]"},                                         // "]" inside a text
        // Whole numbers whose result does not fit go on in floating point; positions are clamped.
        {"[9223372036854775807 + 1] [0 - 9223372036854775807 - 2] [3037000500 * 3037000500]",
         "9.22337203685478E+18 -9.22337203685478E+18 9.22337203700025E+18"},
        {"[(0 - 9223372036854775807 - 1) % -1] [ABS(0 - 9223372036854775807 - 1)]", "0 9.22337203685478E+18"},
        {"[SUBSTR(\"abcdef\", 2, 99999999999999999999)] [SUBSTR(\"abcdef\", 0 - 99999999999999999999, 2)]", "bcdef ab"},
    };
    for (const auto &tc : cases) {
        // parse splits the text into literal and bracketed pieces, and bind resolves column names
        // against the data set. Neither step may report an error, even for brackets that stay
        // literal such as unknown names.
        ReportExpression e = ReportExpression::parse(QString::fromUtf8(tc.text));
        e.bind(data);
        EXPECT_TRUE(e.errors().isEmpty()) << tc.text << ": " << e.errors().join(u"; "_s).toStdString();
        // expand evaluates each bound piece against c.row and joins the results with the literal
        // text around them.
        EXPECT_EQ(e.expand(c), QString::fromUtf8(tc.expected)) << tc.text;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ReportExpression, NamesUnknownFunctionsAndWrongArgumentCounts)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"[FOO(1)]", "unknown function FOO"},
        {"[IIF(1, 2)]", "IIF takes 3 argument(s), not 2"},
        {"[SUBSTR(\"a\")]", "SUBSTR takes 2 to 3 arguments, not 1"},
        {"[SUM(1, Report.\"id\")]", "the scope of SUM must be a text"},
        {"[FORMAT(1, \"money\")]", "unknown format \"money\""},
    };
    for (const auto &tc : cases) {
        // Every bad text must be reported through errors(), and the whole bracketed text must be
        // listed by unknownExpressions.
        const ReportExpression e = ReportExpression::parse(QString::fromUtf8(tc.text));
        EXPECT_TRUE(e.errors().join(u"; "_s).contains(QString::fromUtf8(tc.error)))
            << tc.text << ": " << e.errors().join(u"; "_s).toStdString();
        EXPECT_EQ(e.unknownExpressions(), QStringList{QString::fromUtf8(tc.text)});
    }
    // parseExpression takes a bare expression without brackets; a trailing operator is an error.
    EXPECT_FALSE(ReportExpression::parseExpression(u"Report.\"id\" >"_s).errors().isEmpty());
}

// The list the expression editor offers is the parser's own: names and argument counts agree.
TEST(ReportExpression, OffersEveryFunctionWithItsArgumentCounts)
{
    // The parser checks calls against this same table, so any mismatch between a hint and its
    // argument counts shows up here.
    const QList<ExpressionFunction> &functions = expressionFunctions();
    // SUBSTR must be listed with its optional third argument shown in the hint.
    ASSERT_TRUE(std::any_of(functions.begin(), functions.end(), [](const ExpressionFunction &f) {
        return f.hint == u"SUBSTR(text, start[, length])"_s && f.minArgs == 2 && f.maxArgs == 3;
    }));
    // Builds NAME(1, 1, ...) with count arguments; only the count matters for the error under
    // test.
    auto call = [](const ExpressionFunction &f, int count) {
        QStringList args;
        for (int i = 0; i < count; ++i)
            args << u"1"_s;
        return ReportExpression::parseExpression(f.name + u'(' + args.join(u", "_s) + u')').errors().join(u"; "_s);
    };
    for (const ExpressionFunction &f : functions) {
        EXPECT_TRUE(f.hint.startsWith(f.name + u'(')) << f.hint.toStdString();
        // One argument too many must give the "<name> takes" error, and so must one too few
        // wherever minArgs is above zero.
        EXPECT_TRUE(call(f, f.maxArgs + 1).startsWith(f.name + u" takes"_s)) << f.name.toStdString();
        if (f.minArgs > 0) {
            EXPECT_TRUE(call(f, f.minArgs - 1).startsWith(f.name + u" takes"_s)) << f.name.toStdString();
        }
    }
    // The system values the editor offers, in this fixed order.
    EXPECT_EQ(expressionSystemValues(), (QStringList{u"Page#"_s, u"TotalPages#"_s, u"Line#"_s, u"Date"_s, u"Time"_s}));
}

// Nesting deep enough to exhaust the stack is an error, not a crash; written nesting still parses.
TEST(ReportExpression, NestingTooDeepIsAnError)
{
    const auto repeated = [](const QString &piece, int times) { return piece.repeated(times); };
    // Five ways to nest 1000 levels: parentheses, function calls, unary minus, NOT, and a chain of
    // binary plus. Each goes past the 200 limit and must be rejected with the depth message.
    const QString tooDeep[] = {repeated(u"("_s, 1000) + u"1"_s + repeated(u")"_s, 1000),
                               repeated(u"ABS("_s, 1000) + u"1"_s + repeated(u")"_s, 1000),
                               repeated(u"-"_s, 1000) + u"1"_s, repeated(u"NOT "_s, 1000) + u"1"_s,
                               u"1"_s + repeated(u" + 1"_s, 1000)};
    for (const QString &text : tooDeep)
        EXPECT_TRUE(
            ReportExpression::parseExpression(text).errors().join(u"; "_s).contains(u"nested more than 200 deep"_s))
            << text.left(12).toStdString();
    // 150 levels stays under the limit, both in brackets and as a chain of operators.
    EXPECT_TRUE(
        ReportExpression::parseExpression(repeated(u"("_s, 150) + u"1"_s + repeated(u")"_s, 150)).errors().isEmpty());
    EXPECT_TRUE(ReportExpression::parseExpression(u"1"_s + repeated(u" + 1"_s, 150)).errors().isEmpty());
}

TEST(DisplayFormat, FormatsNumbersAndDatesInTheLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
    // A pattern is a kind, optionally followed by a colon and a picture. A second picture after
    // ";" formats negatives. -0.001 rounds to 0.00 with no minus sign. German uses a dot for
    // grouping and a comma for decimals. A value that does not fit the kind, such as a name under
    // a number pattern or an unreadable date, gets no result.
    const struct {
        const char *pattern;
        QVariant value;
        QLocale locale;
        const char *expected; // null: printed unchanged
    } cases[] = {
        {"number:#,##0.00", 1234.5, us, "1,234.50"},
        {"number:#,##0.00", qint64(1234), de, "1.234,00"},
        {"number:0.0", u"1234.56"_s, us, "1234.6"}, // numeric text from the database
        {"number:#,##0.00;(#,##0.00)", -1234.5, us, "(1,234.50)"},
        {"number:#,##0.00", -0.001, us, "0.00"},
        {"number:\u00A4#,##0.00", 3, us, "$3.00"},
        {"currency", 1325.5, us, "$1,325.50"},
        {"number:#,##0", u"Ada"_s, us, nullptr},
        {"date", u"2026-11-02 00:00:00.000"_s, us, "11/2/26"},
        {"date", u"2026-11-02"_s, de, "02.11.26"},
        {"date:dd.MM.yyyy", u"2026-11-02 00:00:00.000"_s, us, "02.11.2026"},
        {"datetime:yyyy-MM-dd hh:mm", u"2026-11-02 14:30:05"_s, us, "2026-11-02 14:30"},
        {"time:hh:mm", u"2026-11-02 14:30:00.000"_s, us, "14:30"},
        {"date", u"yesterday"_s, us, nullptr},
    };
    for (const auto &tc : cases) {
        QString problem;
        // parse reports a bad pattern through problem rather than by throwing, and every pattern
        // in cases must be valid.
        const DisplayFormat format = DisplayFormat::parse(QString::fromUtf8(tc.pattern), &problem);
        ASSERT_TRUE(problem.isEmpty()) << tc.pattern;
        const std::optional<QString> text = format.apply(tc.value, tc.locale);
        // A null expected means apply returns no value, leaving the value to be printed unchanged.
        if (tc.expected)
            EXPECT_EQ(text.value_or(u"(unchanged)"_s), QString::fromUtf8(tc.expected)) << tc.pattern;
        else
            EXPECT_FALSE(text.has_value()) << tc.pattern;
    }
    // An unknown kind and a number picture the parser cannot read must both set problem.
    for (const char *bad : {"money", "number:abc"}) {
        QString problem;
        DisplayFormat::parse(QString::fromUtf8(bad), &problem);
        EXPECT_FALSE(problem.isEmpty()) << bad;
    }
}
