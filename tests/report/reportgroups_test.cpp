// Groups, aggregates, conditional styles, master-detail and the errors of bad templates.
#include "reporttestdata.h"

#include "platform/errors.h"
#include "schema/sqlconnection.h"

#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// A template on A5 (footer top at 180 mm) around the given bands.
ReportTemplate reportWith(const QString &bands)
{
    const QString xml =
        QStringLiteral("<report>\n<page size=\"A5\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>\n%1\n</report>")
            .arg(bands);
    // "test.trp" is the name that the error messages quote for the template.
    return ReportTemplate::fromXml(xml.toUtf8(), QStringLiteral("test.trp"));
}

QString textItem(const QString &text, const QString &attributes = QString())
{
    // Each text item is 120 mm wide and 6 mm high at its band's origin. Only the text is
    // HTML-escaped, so quotes in expressions survive as XML character data, while attributes are
    // inserted raw and must already be valid XML.
    return QStringLiteral("<text x=\"0\" y=\"0\" w=\"120\" h=\"6\" %1>%2</text>").arg(attributes, text.toHtmlEscaped());
}

// Every text of every page, in order, pages separated by "--".
QStringList allTexts(const PreparedReport &r)
{
    QStringList texts;
    for (const PreparedPage &page : r.pages) {
        // The separator goes in only once something has been collected, so there is no leading
        // "--", and a first page without text adds no marker either.
        if (!texts.isEmpty())
            texts << u"--"_s;
        for (const PreparedItem &item : page.items) {
            // Lines, rectangles, images and barcodes are skipped, so the tests compare only
            // printed words.
            if (item.source->kind == ItemKind::Text)
                texts << item.text;
        }
    }
    return texts;
}

ReportDataSet sales()
{
    // Rows are in city order: two Bergen rows (total 30) and three Oslo rows (total 15), 45 in
    // all. The amounts mix qint64 with doubles, so sums and averages show both whole and
    // fractional output.
    return ReportDataSet({u"city"_s, u"name"_s, u"amount"_s}, {{u"Bergen"_s, u"A"_s, qint64(10)},
                                                               {u"Bergen"_s, u"B"_s, qint64(20)},
                                                               {u"Oslo"_s, u"C"_s, qint64(5)},
                                                               {u"Oslo"_s, u"D"_s, 7.5},
                                                               {u"Oslo"_s, u"E"_s, 2.5}});
}

} // namespace

TEST(ReportGroups, HeadersFootersAndAggregatesOverGroupsRunningAndWholeReport)
{
    // The same SUM takes its scope from its band. In the title it covers all rows (45). In a group
    // header it covers the group (30 for Bergen). In master data it is a running total. With a
    // second argument "city" it restarts at each city, so C shows 5, D 12.5 and E 15.
    const ReportTemplate t = reportWith(
        u"<reportTitle height=\"6\">"_s + textItem(u"Total [SUM(Report.\"amount\")] in [COUNT()] rows"_s)
        + u"</reportTitle>"_s
          "<group name=\"city\" condition='Report.\"city\"'>"
          "<groupHeader height=\"6\">"
        + textItem(u"[Report.\"city\"] ([COUNT()]): [SUM(Report.\"amount\")]"_s)
        + u"</groupHeader>"_s
          "<groupFooter height=\"6\">"
        + textItem(u"Subtotal [Report.\"city\"] [SUM(Report.\"amount\")] avg [AVG(Report.\"amount\")] "_s
                   "min [MIN(Report.\"amount\")] max [MAX(Report.\"amount\")]")
        + u"</groupFooter>"_s
          "</group>"
          "<masterData height=\"6\">"
        + textItem(u"[Report.\"name\"] [Report.\"amount\"] running [SUM(Report.\"amount\")] "_s
                   "in group [SUM(Report.\"amount\", \"city\")]")
        + u"</masterData>"_s
          "<summary height=\"6\">"
        + textItem(u"Grand [SUM(Report.\"amount\")] in [COUNT(Report.\"name\", \"report\")]"_s) + u"</summary>"_s);
    // As a worked case, the Oslo footer's average is (5 + 7.5 + 2.5) / 3 = 5, with a minimum of
    // 2.5 and a maximum of 7.5. The grand line counts names with the explicit "report" scope and
    // gets 5.
    EXPECT_EQ(allTexts(prepareReport(t, sales(), std::nullopt, fixedNow)),
              (QStringList{u"Total 45 in 5 rows"_s, u"Bergen (2): 30"_s, u"A 10 running 10 in group 10"_s,
                           u"B 20 running 30 in group 30"_s, u"Subtotal Bergen 30 avg 15 min 10 max 20"_s,
                           u"Oslo (3): 15"_s, u"C 5 running 35 in group 5"_s, u"D 7.5 running 42.5 in group 12.5"_s,
                           u"E 2.5 running 45 in group 15"_s, u"Subtotal Oslo 15 avg 5 min 2.5 max 7.5"_s,
                           u"Grand 45 in 5"_s}));
}

TEST(ReportGroups, NestedGroupsBreakWhenAnOuterValueChanges)
{
    // The city stays "Oslo" from the second to the third row, but the country changes from NO to
    // SE, so the inner city group must break as well; that is why two "Oslo" footers are expected.
    const ReportDataSet data({u"country"_s, u"city"_s},
                             {{u"NO"_s, u"Oslo"_s}, {u"NO"_s, u"Oslo"_s}, {u"SE"_s, u"Oslo"_s}, {u"SE"_s, u"Lund"_s}});
    const ReportTemplate t = reportWith(
        u"<group name=\"country\" condition='Report.\"country\"'><groupHeader height=\"6\">"_s
        + textItem(u"[Report.\"country\"]"_s)
        + u"</groupHeader></group>"_s
          "<group name=\"city\" condition='Report.\"city\"'><groupFooter height=\"6\">"
        + textItem(u"[Report.\"city\"]: [COUNT()] of [COUNT(Report.\"city\", \"country\")]"_s)
        + u"</groupFooter></group>"_s);
    // A COUNT scoped to "country" runs within the enclosing country. In SE it is 1 at Oslo's
    // footer and 2 at Lund's, which gives "Oslo: 1 of 1" and then "Lund: 1 of 2".
    EXPECT_EQ(allTexts(prepareReport(t, data, std::nullopt, fixedNow)),
              (QStringList{u"NO"_s, u"Oslo: 2 of 2"_s, u"SE"_s, u"Oslo: 1 of 1"_s, u"Lund: 1 of 2"_s}));
}

TEST(ReportGroups, NewPagePerGroupRepeatedHeadersAndPageTotals)
{
    QList<QVariantList> rows;
    // There are 35 Bergen rows and then 5 Oslo rows, each with amount 1, so every page sum equals
    // that page's row count.
    for (int i = 0; i < 40; ++i)
        rows << QVariantList{i < 35 ? u"Bergen"_s : u"Oslo"_s, qint64(1)};
    const ReportTemplate t = reportWith(
        u"<pageHeader height=\"6\">"_s + textItem(u"Page sum [SUM(Report.\"amount\")]"_s)
        + u"</pageHeader>"_s
          "<group name=\"city\" condition='Report.\"city\"' newPage=\"1\" repeatHeader=\"1\">"
          "<groupHeader height=\"6\">"
        + textItem(u"City [Report.\"city\"]"_s)
        + u"</groupHeader></group>"_s
          "<masterData height=\"6\">"
        + textItem(u"row"_s)
        + u"</masterData>"_s
          "<pageFooter height=\"6\">"
        + textItem(u"[COUNT()] rows, [SUM(Report.\"amount\")]"_s) + u"</pageFooter>"_s);
    const PreparedReport r = prepareReport(t, ReportDataSet({u"city"_s, u"amount"_s}, rows), std::nullopt, fixedNow);
    // As a worked case, 190 mm of printable height minus the 6 mm page footer, the 6 mm page
    // header and the 6 mm group header leaves 172 mm, room for 28 rows of 6 mm. The remaining 7
    // Bergen rows follow the repeated header, and newPage puts Oslo on page 3.
    ASSERT_EQ(r.pages.size(), 3); // 28 Bergen rows, 7 more after the repeated header, then Oslo
    const QList<QStringList> expected{{u"Page sum 28"_s, u"City Bergen"_s, u"28 rows, 28"_s},
                                      {u"Page sum 7"_s, u"City Bergen"_s, u"7 rows, 7"_s},
                                      {u"Page sum 5"_s, u"City Oslo"_s, u"5 rows, 5"_s}};
    for (qsizetype p = 0; p < r.pages.size(); ++p) {
        // Each page is wrapped in a one-page PreparedReport so that allTexts reads that page
        // alone; the two trailing members are left empty.
        QStringList texts = allTexts(PreparedReport{r.source, r.styles, r.layout, {r.pages[p]}, r.title, {}, {}});
        // Dropping the "row" texts leaves only the page headers, page footers and group headers to
        // compare.
        texts.removeAll(u"row"_s);
        EXPECT_EQ(texts, expected[p]) << "page " << p + 1;
    }
}

TEST(ReportGroups, KeepTogetherMovesAGroupThatFitsAPageButNotTheRoomLeft)
{
    QList<QVariantList> rows;
    // This gives 20 rows of A, 20 of B and 5 of C, with no page header or footer, so each page has
    // 190 mm.
    for (int i = 0; i < 45; ++i)
        rows << QVariantList{i < 20 ? u"A"_s : (i < 40 ? u"B"_s : u"C"_s)};
    for (const bool keep : {false, true}) {
        const ReportTemplate t = reportWith(
            u"<group name=\"g\" condition='Report.\"g\"' keepTogether=\"%1\">"_s.arg(keep ? 1 : 0)
            + u"<groupHeader height=\"6\">"_s + textItem(u"Group [Report.\"g\"]"_s)
            + u"</groupHeader></group>"_s
              "<masterData height=\"6\">"
            + textItem(u"row"_s) + u"</masterData>"_s);
        const PreparedReport r = prepareReport(t, ReportDataSet({u"g"_s}, rows), std::nullopt, fixedNow);
        // A takes 126 of 190 mm; B needs as much again.
        const QString firstOnPage2 = r.pages.value(1).items.value(0).text;
        // Group A uses 21 × 6 = 126 mm, leaving 64 mm on page 1. Without keepTogether, B's header
        // and 9 rows take 60 mm there, so page 2 opens with a row. With it, the whole 126 mm of B
        // starts page 2.
        EXPECT_EQ(firstOnPage2, keep ? u"Group B"_s : u"row"_s) << keep;
        // On page 2, B (126 mm) plus C's header and 5 rows (36 mm) total 162 mm, which fits in
        // 190, so C's header appears exactly once.
        EXPECT_EQ(allTexts(r).count(u"Group C"_s), 1); // C follows B on page 2 either way
    }
}

TEST(ReportGroups, HighlightsAndPrintIfStyleAndHideItemsAndBands)
{
    // printIf on the band drops row B altogether. printIf on the "small" item keeps it only where
    // the amount is below 10, so row A (10) prints no "small", while C, D and E do.
    const ReportTemplate t = reportWith(
        u"<masterData height=\"6\" printIf='Report.\"name\" &lt;&gt; \"B\"'>"_s
        "<text x=\"0\" y=\"0\" w=\"50\" h=\"6\" fill=\"#EEEEEE\" border=\"0.3\">[Report.\"name\"]"
        "<highlight if='Report.\"amount\" &gt;= 10' colour=\"#C00000\" bold=\"1\"/></text>"
        + textItem(u"small"_s, u"printIf='Report.\"amount\" &lt; 10'"_s) + u"</masterData>"_s);
    const PreparedReport r = prepareReport(t, sales(), std::nullopt, fixedNow);
    EXPECT_EQ(allTexts(r), (QStringList{u"A"_s, u"C"_s, u"small"_s, u"D"_s, u"small"_s, u"E"_s, u"small"_s}));
    // Row A's name is the first item, because B's band is dropped and A prints no "small" item.
    const PreparedItem &a = r.pages[0].items[0];
    // Only A meets the highlight's condition (10 >= 10), and the prepared item's source carries
    // the highlighted colour and bold.
    EXPECT_EQ(a.source->colour, QColor("#C00000"));
    EXPECT_TRUE(a.source->bold);
    EXPECT_EQ(a.source->fill, QColor("#EEEEEE")); // the rest of the style stays
    // The second item is row C's name (amount 5), which is not highlighted and keeps the default
    // black.
    EXPECT_EQ(r.pages[0].items[1].source->colour, QColor(Qt::black));
}

TEST(ReportGroups, DetailRowsComeFromASecondQueryPerMasterRow)
{
    ProjectFolder folder;
    SqlConnection db;
    db.setDatabase(folder.file(u"orders.db"_s));
    db.open();
    db.execute(u"CREATE TABLE orders (id INTEGER PRIMARY KEY, number TEXT)"_s);
    db.execute(
        u"CREATE TABLE lines (id INTEGER PRIMARY KEY, id_orders INTEGER, product TEXT, quantity INTEGER, price REAL)"_s);
    // The doubled quote in 'A''3' is SQL's escape, so order 3 is named A'3. Order 2 gets no lines.
    db.execute(u"INSERT INTO orders VALUES (1, 'A-1'), (2, 'A-2'), (3, 'A''3')"_s);
    db.execute(
        u"INSERT INTO lines VALUES (1, 1, 'Engine', 1, 1200.5), (2, 1, 'Cards', 500, 0.25), (3, 3, 'Gear', 2, 3)"_s);
    // The detail query takes :id from the current master row's id column; ':id' in quotes is an
    // SQL string literal beside the real parameter. Line# restarts for each order, and amount is
    // quantity × price, so Cards gives 500 × 0.25 = 125 and Gear gives 2 × 3 = 6.
    const ReportTemplate t = reportWith(
        u"<masterData height=\"6\">"_s + textItem(u"Order [Report.\"number\"]"_s)
        + u"</masterData>"_s
          "<detail name=\"Lines\" sql=\"SELECT product, quantity * price AS amount FROM lines "
          "WHERE id_orders = :id AND product &lt;&gt; ':id' ORDER BY id\">"
          "<detailData height=\"6\">"
        + textItem(u"[Line#]. [Lines.\"product\"] [Lines.\"amount\"] [Report.\"number\"]"_s)
        + u"</detailData>"_s
          "<detailFooter height=\"6\">"
        + textItem(u"[COUNT()] lines"_s) + textItem(u"Total [SUM(Lines.\"amount\")]"_s, u"format=\"number:#,##0.00\""_s)
        + u"</detailFooter>"_s
          "</detail>");
    SqlQuery master = db.query(u"SELECT id, number FROM orders ORDER BY id"_s);
    ReportDataSet data;
    // The data set is fed from a live query on the SQLite file, not from rows held in memory, so
    // the detail query runs on the same connection.
    data.connect(master);
    // A-1's total is 1200.5 + 125 = 1325.5, which prints as 1,325.50 under the number format.
    EXPECT_EQ(allTexts(prepareReport(t, data, std::nullopt, fixedNow)),
              (QStringList{u"Order A-1"_s, u"1. Engine 1200.5 A-1"_s, u"2. Cards 125 A-1"_s, u"2 lines"_s,
                           u"Total 1,325.50"_s, u"Order A-2"_s, u"0 lines"_s,
                           u"Total 0.00"_s, // no lines: the order still prints
                           u"Order A'3"_s, u"1. Gear 6 A'3"_s, u"1 lines"_s, u"Total 6.00"_s}));
}

TEST(ReportGroups, BadTemplatesNameTheTemplateLineAndItem)
{
    ReportDataSet data = sales();
    const struct {
        const char *bands;
        const char *message;
    } cases[] = {
        {"<masterData>\n<text>[FOO(1)]</text></masterData>",
         "Report template \"test.trp\", line 4: unknown function FOO"},
        {"<masterData>\n<text>[IIF(1, 2)]</text></masterData>", "line 4: IIF takes 3 argument(s), not 2"},
        {"<masterData>\n<text printIf=\"nobody = 1\">x</text></masterData>",
         "line 4: \"nobody = 1\" names something the report lacks"},
        {"<masterData>\n<text>[SUM(1, \"region\")]</text></masterData>", "line 4: no group is named \"region\""},
        {"<variable name=\"a\" expression=\"b + 1\"/>\n<variable name=\"b\" expression=\"a * 2\"/>",
         "line 4: the variables a -> b -> a refer to each other in a cycle"},
        {"<group name=\"g\" condition='Report.\"ctiy\"'/>",
         "line 3: group \"g\" is on the field \"ctiy\" that data set \"Report\" lacks"},
        {"<detail name=\"Lines\" sql=\"SELECT 1\"/>\n<masterData/>",
         "line 3: the query of detail \"Lines\" failed: there is no database connection"},
        {"<detail name=\"Lines\" sql=\"SELECT :nope\"/>\n<masterData/>",
         "has no field \"nope\" for the parameter :nope"},
        // found while reading the file
        {"<groupHeader/>", "line 3: unknown element <groupHeader>"},
        {"<group condition=\"1\"/>", "line 3: <group> needs the attribute name"},
        {"<masterData>\n<text format=\"money\">x</text></masterData>", "line 4: unknown format \"money\""},
        {"<pageHeader columns=\"2\"/>", "line 3: columns is a whole number of <masterData>"},
        {"<masterData columns=\"2.5\"/>", "line 3: columns is a whole number of <masterData>"},
        {"<masterData columns=\"0\"/>",
         "line 3: attribute columns=\"0\" of <masterData> is not a number from 1 to 100"},
        {"<masterData>\n<text x=\"1\" colour=\"red\"/></masterData>",
         "line 4: attribute colour=\"red\" of <text> is not a colour #RRGGBB"},
        {"<masterData>\n<text></masterData>", "Report template \"test.trp\", line 4, column 19: not valid XML"},
        {"<group name=\"g\" condition=\"1\"><masterData/></group>", "line 3: unknown element <masterData> in <group>"},
    };
    // ADD_FAILURE records the failure and goes on, so every case is checked even after one fails.
    // Only exceptions of type Error are caught here.
    for (const auto &tc : cases) {
        try {
            prepareReport(reportWith(QString::fromUtf8(tc.bands)), data, std::nullopt, fixedNow);
            ADD_FAILURE() << "no error: " << tc.bands;
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(tc.message))) << e.message().toStdString();
        }
    }
}

TEST(ReportGroups, AMultiColumnBandPutsRowsSideBySideAcrossThePageLikeLabels)
{
    // A5 leaves 128 mm between the margins: three columns of 42.67 mm. Row "E" grows to two lines,
    // so the line it is in is taller; the footer starts below the last, partly filled line.
    ReportDataSet data = sales();
    // The data set is rebuilt with the same columns but five label rows; the last name is long
    // enough to wrap inside the 20 mm item.
    data = ReportDataSet(data.columns(), {{u"Bergen"_s, u"A"_s, 1},
                                          {u"Bergen"_s, u"B"_s, 2},
                                          {u"Bergen"_s, u"C"_s, 3},
                                          {u"Oslo"_s, u"D"_s, 4},
                                          {u"Oslo"_s, u"E E E E E E E E E E E E"_s, 5}});
    // columns="3" splits the 128 mm between the margins into cells of 128 / 3 ≈ 42.67 mm. The
    // item's x of 1 applies within each cell, so cells start at 1, 43.67 and 86.33; rows D and E
    // go on the second line at y = 10.
    const ReportTemplate tpl = reportWith(
        u"<masterData height=\"10\" columns=\"3\"><text x=\"1\" y=\"0\" w=\"20\" h=\"5\" grow=\"1\">[Report.\"name\"]</text>"
        "</masterData><summary height=\"6\">"_s
        + textItem(u"[COUNT()] labels"_s) + u"</summary>"_s);
    const PreparedReport r = prepareReport(tpl, data, std::nullopt, fixedNow);
    ASSERT_EQ(r.pages.size(), 1);
    QList<QPointF> cells;
    double labelsTop = 0;
    for (const PreparedItem &item : r.pages[0].items) {
        // x is rounded to hundredths so the thirds compare exactly; y is compared unrounded.
        if (item.band == BandType::MasterData)
            cells << QPointF(std::round(item.rect.x() * 100) / 100, item.rect.y());
        else if (item.text == u"5 labels"_s)
            labelsTop = item.rect.y();
    }
    const double w = 128.0 / 3;
    EXPECT_EQ(cells, (QList<QPointF>{{1, 0},
                                     {std::round((1 + w) * 100) / 100, 0},
                                     {std::round((1 + 2 * w) * 100) / 100, 0},
                                     {1, 10},
                                     {std::round((1 + w) * 100) / 100, 10}}));
    EXPECT_GT(labelsTop, 20); // below the grown "E E ..." label, not at 20
    // Writing and re-reading the template must keep the column count.
    const ReportTemplate reread = ReportTemplate::fromXml(tpl.toXml(), u"again.trp"_s);
    EXPECT_EQ(reread.band(BandType::MasterData)->columns, 3);
}

// Whatever the room left on a page, a group header never ends it: the region and city headers
// move on with the first row, or with the whole city when it is kept together, or when a city
// starts a new page.
TEST(ReportGroups, AGroupHeaderNeverEndsAPageNestedHeadersMoveWithTheirFirstRow)
{
    const struct {
        const char *name;
        bool keepCity, newPageCity;
    } cases[] = {{"plain", false, false}, {"city kept together", true, false}, {"city on a new page", false, true}};
    for (const auto &c : cases) {
        // Title heights from 0 to 40 mm shift every break across the room of one row and header.
        for (int title = 0; title <= 40; title += 2) {
            // groups[1] is the city group that the cases toggle, inside the region group.
            ReportTemplate t = regionsTemplate();
            t.band(BandType::ReportTitle)->height = title;
            t.groups[1].keepTogether = c.keepCity;
            t.groups[1].newPage = c.newPageCity;
            const PreparedReport r = prepareReport(t, regionCustomers(4), std::nullopt, fixedNow);
            // The last page is skipped: only pages that are followed by a break must not end on a
            // group header.
            for (qsizetype p = 0; p + 1 < r.pages.size(); ++p) {
                const PreparedItem *last = nullptr;
                for (const PreparedItem &item : r.pages[p].items) {
                    // The last item is the lowest one that is not in the page footer; with >=, a
                    // later item at the same top replaces an earlier one.
                    if (item.band != BandType::PageFooter && (!last || item.rect.top() >= last->rect.top()))
                        last = &item;
                }
                ASSERT_TRUE(last);
                EXPECT_NE(last->band, BandType::GroupHeader)
                    << c.name << ", title " << title << ": page " << p + 1 << " ends with " << last->text.toStdString();
            }
            // Under every setting, the row "Customer 4.3.6" must still reach the last page.
            EXPECT_TRUE(textsOf(r.pages.last(), BandType::MasterData).contains(u"Customer 4.3.6"_s));
        }
    }
}
