// Preparing and exporting a 10,000-row report to PDF, against the floor: the same texts painted
// straight onto a QPdfWriter at the same places, without templates, expressions or layout. Once
// as a flat table, once grouped by region and city with counts and totals in headers and footers.
#include "reportengine/reportdataset.h"
#include "reportengine/reportlayout.h"
#include "reportengine/reportpainter.h"
#include "reportengine/reporttemplate.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tarvo;

namespace {

// The 10,000 rows behind every report in this file.
constexpr int rowCount = 10000;

const ReportDataSet &data()
{
    // Built on the first call and shared by every run. For example, i = 2600 gives a balance of
    // 3250, "Region 1" and "City 10". Integer division puts i = 1 to 2499 in Region 0 and only i =
    // 10000 in Region 4, and gives the cities 0 to 40.
    static const ReportDataSet set = [] {
        QList<QVariantList> rows;
        for (int i = 1; i <= rowCount; ++i)
            rows << QVariantList{qint64(i), QStringLiteral("Customer number %1").arg(i), i * 1.25,
                                 QStringLiteral("Region %1").arg(i / 2500), QStringLiteral("City %1").arg(i / 250)};
        return ReportDataSet({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("balance"),
                              QStringLiteral("region"), QStringLiteral("city")},
                             rows);
    }();
    return set;
}

// A table of the given columns of data().
ReportTemplate table(const QStringList &columns)
{
    // The dataset given here has column names but no rows. The rows come from data() when the
    // report is prepared.
    return ReportTemplate::tableLayout(ReportDataSet(columns, {}), QStringLiteral("Customers"));
}

ReportTemplate flat()
{
    return table({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("balance")});
}

// The table with two group levels: a header with the group's count and total before each group
// (worked out ahead), a footer with its total and average after it, and a running total per row.
ReportTemplate grouped()
{
    // Region is the outer group and city the inner one. The expressions in square brackets are
    // evaluated by the report engine.
    static const QByteArray groups = R"(<report title="Customers">
  <group name="region" condition='Report."region"'>
    <groupHeader height="8"><text x="0" y="1" w="190" h="6" size="12" bold="1">[Report."region"]: [COUNT()] customers, [SUM(Report."balance")]</text></groupHeader>
    <groupFooter height="7"><text x="0" y="0" w="190" h="6" bold="1">Total [Report."region"] [FORMAT(SUM(Report."balance"), "number:#,##0.00")]</text></groupFooter>
  </group>
  <group name="city" condition='Report."city"' repeatHeader="1">
    <groupHeader height="7"><text x="5" y="0" w="185" h="6" bold="1">[Report."city"] ([COUNT()])</text></groupHeader>
    <groupFooter height="7"><text x="5" y="0" w="185" h="6">[Report."city"]: [FORMAT(SUM(Report."balance"), "number:#,##0.00")], average [FORMAT(AVG(Report."balance"), "number:0.00")]</text></groupFooter>
  </group>
</report>)";
    ReportTemplate t = ReportTemplate::fromXml(groups, QStringLiteral("bench"));
    // A four-column table whose bands are copied into the grouped template for every band type the
    // table defines. addBand returns the new band by reference, which is why it can be assigned
    // to.
    const ReportTemplate rows = table(
        {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("balance"), QStringLiteral("running")});
    for (BandType type : allBandTypes()) {
        if (const ReportBand *band = rows.band(type))
            t.addBand(type) = *band;
    }
    // Replaces the text of the last cell of the data band, the "running" column, which is not in
    // data(). The new text is a sum of balance with "city" passed as its second argument.
    t.band(BandType::MasterData)->items.last().text = QStringLiteral("[SUM(Report.\"balance\", \"city\")]");
    return t;
}

// One temporary directory for the whole process, so every run writes over the same bench.pdf.
QString outputPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.pdf"));
}

// Each iteration times both preparing the report and writing the PDF. The page count is taken from
// the last iteration.
void engine(benchmark::State &state, ReportTemplate (*makeTemplate)())
{
    const ReportTemplate tpl = makeTemplate();
    qsizetype pages = 0;
    for (auto _ : state) {
        const PreparedReport report = prepareReport(tpl, data());
        exportPdf(report, outputPath());
        pages = report.pages.size();
    }
    state.counters["pages"] = double(pages);
    // kIsRate divides the value by the elapsed time, so this counter reports pages per second.
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}

// The floor paints the texts of the engine's pages, placed as the engine placed them.
void floor(benchmark::State &state, ReportTemplate (*makeTemplate)())
{
    // Preparing happens once, outside the timed loop, so the floor times only painting and writing
    // the PDF.
    const ReportTemplate tpl = makeTemplate();
    const PreparedReport report = prepareReport(tpl, data());
    struct Text {
        QRectF rect;
        QString text;
        int style;
    };
    QList<QList<Text>> pages;
    QList<QFont> fonts;
    // Each distinct source item becomes one style, and fonts is kept in step with it. qfont() is
    // therefore called once per style, and each text stores the style's index.
    QList<const ReportItem *> styles;
    for (const PreparedPage &page : report.pages) {
        pages.append(QList<Text>());
        for (const PreparedItem &item : page.items) {
            if (item.source->kind != ItemKind::Text)
                continue;
            if (!styles.contains(item.source)) {
                styles << item.source;
                fonts << item.source->qfont();
            }
            pages.last() << Text{item.rect, item.text, int(styles.indexOf(item.source))};
        }
    }
    for (auto _ : state) {
        QPdfWriter writer(outputPath());
        writer.setResolution(1200);
        writer.setPageLayout(report.layout);
        QPainter painter(&writer);
        // Item rectangles are in millimetres. At 1200 dpi, 1200 / 25.4 gives about 47.24 device
        // units per millimetre, so x = 5 mm becomes about 236.2.
        const double dpmm = 1200 / 25.4;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            // The writer already has its first page when painting begins, so newPage is needed
            // only before each later page.
            if (p > 0)
                writer.newPage();
            for (const Text &t : pages[p]) {
                painter.setFont(fonts[t.style]);
                // Takes the alignment from the source item and adds word wrap.
                painter.drawText(QRectF(t.rect.x() * dpmm, t.rect.y() * dpmm, t.rect.width() * dpmm,
                                        t.rect.height() * dpmm),
                                 int(styles[t.style]->align) | Qt::TextWordWrap, t.text);
            }
        }
    }
    state.counters["pages"] = double(pages.size());
    state.counters["pages/s"] = benchmark::Counter(double(pages.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

// The names put the engine and the floor of each report under one shared prefix, so each pair's
// results can be compared directly.
BENCHMARK_CAPTURE(engine, flat, flat)->Name("Report10kRows/EnginePrepareAndPdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floor, flat, flat)->Name("Report10kRows/FloorQPainterOnPdfWriter")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine, grouped, grouped)
    ->Name("Report10kRowsTwoGroupLevels/EnginePrepareAndPdf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floor, grouped, grouped)
    ->Name("Report10kRowsTwoGroupLevels/FloorQPainterOnPdfWriter")
    ->Unit(benchmark::kMillisecond);
