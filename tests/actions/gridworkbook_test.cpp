/*
 * Exercises writeGridWorkbook on its own. Given a block of texts whose first row holds the titles,
 * and optionally column widths in pixels, it writes an xlsx file that the test readers parse back.
 * The checks cover the title row's styling, freezing and filter, column widths, and how texts in
 * the current locale become typed numbers and dates. Further cases cover round-tripping of texts
 * that look like escapes, cutting an overlong cell, a path that cannot be written, and cancelling
 * through the progress window without leaving or damaging a file.
 */
#include "actions/gridworkbook.h"
#include "platform/errors.h"
#include "support/fixtures.h"
#include "support/localescope.h"
#include "support/printto.h"
#include "support/scriptedinteraction.h"
#include "workbookreader.h"

#include <QDir>
#include <chrono>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace tarvo;
using tarvo::test::readWorkbook;

TEST(GridWorkbook, TitleIsBoldShadedFrozenAndFiltersEveryCellBorderedAndShrunk)
{
    test::ProjectFolder folder;
    const QString path = folder.file(QStringLiteral("grid.xlsx"));
    const QList<QStringList> block = {
        {QStringLiteral("Имя"), QStringLiteral("Born"), QStringLiteral("Code")},
        {QStringLiteral("Иванов"), QStringLiteral("3/7/24"), QStringLiteral("007")},
        {QStringLiteral("O'Brien & \"Co\" <x>"), QString(), QStringLiteral("x")},
    };
    // Two widths are given for three columns, so the third column has none.
    writeGridWorkbook(path, block, {70, 140});

    const auto book = readWorkbook(path);
    ASSERT_EQ(book.rows.size(), 3);
    for (int r = 0; r < book.rows.size(); ++r)
        for (const auto &cell : book.rows[r]) {
            SCOPED_TRACE(cell.text.toStdString());
            EXPECT_EQ(cell.fill, r == 0 ? QStringLiteral("FFC8C8C8") : QString());
            EXPECT_TRUE(cell.thinBorders);
            EXPECT_TRUE(cell.shrink);
        }
    const test::Sheet sheet = test::readSheet(path);
    EXPECT_EQ(sheet.frozenAt, QStringLiteral("A2"));
    // The filter spans the whole block: three columns by three rows.
    EXPECT_EQ(sheet.filter, QStringLiteral("A1:C3"));
    EXPECT_EQ(sheet.boldTitles, QList<bool>({true, true, true}));
    // As wide as in the grid: about seven pixels a character; a column without a width keeps the default.
    ASSERT_EQ(sheet.widths.size(), 3);
    // At about seven pixels a character, 70 pixels gives a width near 10 and 140 pixels a width
    // near 20.
    EXPECT_NEAR(sheet.widths[0], 70 / 7.0, 1);
    EXPECT_NEAR(sheet.widths[1], 140 / 7.0, 1);
    EXPECT_NEAR(sheet.widths[2], 13, 1);
}

// The sheet shows each text as the grid did: numbers and dates in the user's locale become
// numbers whose format shows the same text; codes, phone numbers and everything else stay text.
TEST(GridWorkbook, NumbersAndDatesOfTheUsersLocaleBecomeNumbersThatShowTheSameText)
{
    using test::SheetCell;
    // Each helper pairs an input text with the cell it must read back as. text gives a shared
    // string (type s) in the General format; typed gives the stated type, stored value and number
    // format.
    const auto text = [](const char *t) {
        return std::pair{QString::fromUtf8(t),
                         SheetCell{QStringLiteral("s"), QString::fromUtf8(t), QStringLiteral("General")}};
    };
    const auto typed = [](const char *t, const char *type, const char *value, const char *format) {
        return std::pair{QString::fromUtf8(t),
                         SheetCell{QLatin1String(type), QLatin1String(value), QLatin1String(format)}};
    };
    struct Case {
        const char *locale;
        QList<std::pair<QString, SheetCell>> cells;
    };
    // In en_US the inputs that stay text are leading zeros, grouping commas, exponents, minus
    // zero, a missing leading digit, a 16-digit integer, units, and day-first or ISO dates. In
    // de_DE the comma is the decimal separator, so 1,250 becomes 1.25 with three decimals while
    // 12.5 stays text.
    const QList<Case> cases = {
        {"en_US",
         {typed("1234", "n", "1234.0", "0"),
          typed("-12.5", "n", "-12.5", "0.0"),
          typed("2.50", "n", "2.5", "0.00"),
          typed("0", "n", "0.0", "0"),
          typed("0.5", "n", "0.5", "0.0"),
          typed("123456789012345", "n", "123456789012345.0", "0"),
          text("007"),
          text("0301234"),
          text("+49 30 1234567"),
          text("1,250"),
          text("1e5"),
          text("-0"),
          text(".5"),
          text("1234567890123456"),
          text("12 kg"),
          text("Иванов"),
          typed("3/7/24", "d", "2024-03-07 00:00:00", "m\\/d\\/yy"),
          typed("2:05 PM", "d", "14:05:00", "h\\:mm\\ AM/PM"),
          typed("3/7/24 2:05:09 PM", "d", "2024-03-07 14:05:09", "m\\/d\\/yy\\ h\\:mm\\:ss\\ AM/PM"),
          text("13/7/24"),
          text("03/07/24"),
          text("2024-03-07")}},
        {"de_DE",
         {typed("1234", "n", "1234.0", "0"), typed("-12,5", "n", "-12.5", "0.0"), typed("1,250", "n", "1.25", "0.000"),
          text("12.5"), text("1.234,5"), text("007"), typed("07.03.24", "d", "2024-03-07 00:00:00", "dd\\.mm\\.yy"),
          typed("14:05", "d", "14:05:00", "hh\\:mm"),
          typed("07.03.24 14:05:09", "d", "2024-03-07 14:05:09", "dd\\.mm\\.yy\\ hh\\:mm\\:ss"), text("7.3.24"),
          text("3/7/24")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        // Typing follows the current locale, so each case sets its own locale and restores the
        // previous one when the scope ends.
        const test::LocaleScope locale(c.locale);
        test::ProjectFolder folder;
        // Each case writes one column under the title T with one row per cell, so sheet row r+1
        // holds case cell r.
        QList<QStringList> block = {{QStringLiteral("T")}};
        for (const auto &[cellText, expected] : c.cells)
            block << QStringList{cellText};
        writeGridWorkbook(folder.file(QStringLiteral("typed.xlsx")), block);
        const test::Sheet sheet = test::readSheet(folder.file(QStringLiteral("typed.xlsx")));
        ASSERT_EQ(sheet.rows.size(), block.size());
        for (int r = 0; r < c.cells.size(); ++r) {
            SCOPED_TRACE(c.cells[r].first.toStdString());
            EXPECT_EQ(sheet.rows[r + 1].value(0), c.cells[r].second);
        }
    }
}

TEST(GridWorkbook, TextsThatLookLikeWorkbookEscapesComeBackUnchanged)
{
    test::ProjectFolder folder;
    const QString path = folder.file(QStringLiteral("escapes.xlsx"));
    // Texts containing _xHHHH_ patterns, control characters or an escaped underscore must read
    // back exactly as given.
    const QList<QStringList> block = {{QStringLiteral("T")},
                                      {QStringLiteral("code _x0041_ and _x00e9_")},
                                      {QStringLiteral("tab\tbell\x07 end")},
                                      {QStringLiteral("_x005F_x0041_")}};
    writeGridWorkbook(path, block);
    EXPECT_EQ(readWorkbook(path).texts(), block);
}

TEST(GridWorkbook, OverlongCellIsCutNotFailed)
{
    test::ProjectFolder folder;
    const QString path = folder.file(QStringLiteral("long.xlsx"));
    // The cut falls inside a surrogate pair: the half character is dropped, not written.
    QString text = QString(32766, QLatin1Char('x')) + QString::fromUtf8("😀") + QStringLiteral("tail");
    writeGridWorkbook(path, {{QStringLiteral("T")}, {text}});
    // Each x is one UTF-16 unit, so the emoji's first half would be unit 32767; the result keeps
    // only the 32766 x's and drops the whole emoji and the tail.
    EXPECT_EQ(readWorkbook(path).texts()[1][0], QString(32766, QLatin1Char('x')));
}

TEST(GridWorkbook, UnwritablePathIsAFileError)
{
    // The folder does not exist, so the writer throws FileError instead of returning.
    EXPECT_THROW(writeGridWorkbook(QStringLiteral("/nonexistent-folder/x.xlsx"), {{QStringLiteral("T")}}), FileError);
}

TEST(GridWorkbook, CancelLeavesNoWorkbookAndKeepsAnEarlierOne)
{
    QList<QStringList> block;
    // 2000 rows of two columns, so the progress window reports a total of 2000.
    for (int r = 0; r < 2000; ++r)
        block << QStringList{QString::number(r), QStringLiteral("row %1").arg(r)};
    // With earlier set, a file of the same name exists beforehand, which checks that a cancel
    // leaves it intact.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "a new file");
        test::ProjectFolder folder;
        if (earlier)
            folder.write(QStringLiteral("grid.xlsx"), QByteArray("earlier"));
        test::ScriptedInteraction desktop;
        // Returning false at the first update cancels the write, and the cancel surfaces as
        // SilentAbort.
        desktop.showProgressAfter(std::chrono::milliseconds(0), [](qint64) { return false; });
        EXPECT_THROW(writeGridWorkbook(folder.file(QStringLiteral("grid.xlsx")), block), SilentAbort);
        ASSERT_EQ(desktop.progressWindows().size(), 1u);
        EXPECT_EQ(desktop.progressWindows().front().total, 2000);
        // Hidden files are listed too, so a temporary file left over from the write would fail
        // this check.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  earlier ? QStringList({u"grid.xlsx"_s}) : QStringList());
        if (earlier) {
            EXPECT_EQ(folder.read(QStringLiteral("grid.xlsx")), "earlier");
        }
    }
}
