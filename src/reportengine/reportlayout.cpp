/*
 * Prepares a report by laying out its template's bands against a data set. The Layouter compiles
 * the variables, bands, groups and detail bands once, in its constructor. run then walks the data
 * rows: at each break it closes and opens groups, then places the master band and that row's
 * detail, and it ends with the summary band. prepareReport gives the layouter its own copy of the
 * template and a style store, both held by the PreparedReport it returns.
 */
#include "reportengine/reportlayout.h"

#include "platform/workprogress.h"
#include "reportengine/reportlayouter.h"

#include <QLocale>

namespace tarvo::reportlayout {

namespace {

QImage referenceDevice()
{
    QImage device(1, 1, QImage::Format_Mono);
    // Dots per metre from dots per inch: an inch is 0.0254 m, so 96 dpi would give 3780.
    const int dotsPerMeter = qRound(referenceDpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

} // namespace

Layouter::Layouter(const ReportTemplate &tpl, const ReportDataSet &data, const QDateTime &now,
                   std::deque<ReportItem> &styles)
    : m_tpl(tpl), m_data(data), m_device(referenceDevice()), m_styles(styles)
{
    const QLocale locale;
    m_context.data = &data;
    m_context.aggregates = this;
    // Date and time are taken once from now, in the default locale's short formats, so the whole
    // report uses the same moment.
    m_context.date = locale.toString(now.date(), QLocale::ShortFormat);
    m_context.time = locale.toString(now.time(), QLocale::ShortFormat);
    if (tpl.detail)
        m_names.detail = tpl.detail->name;
    compileVariables();
    for (BandType type : allBandTypes())
        m_bands[int(type)] = compile(tpl.band(type), scopeOf(type), -1,
                                     type == BandType::ReportTitle || type == BandType::PageHeader);
    for (const ReportGroup &g : tpl.groups)
        compileGroup(g);
    if (tpl.detail) {
        m_detailHeader = compile(optionalBand(tpl.detail->header), BandScope::Detail, -1, true);
        m_detailData = compile(optionalBand(tpl.detail->data), BandScope::Detail, -1, false);
        m_detailFooter = compile(optionalBand(tpl.detail->footer), BandScope::Detail, -1, false);
    }
}

void Layouter::run(PreparedReport &out, QSizeF pageSize)
{
    m_out = &out;
    m_pageWidth = pageSize.width();
    const double pageHeight = pageSize.height();
    // The footer's top is fixed by the page height. If the header and footer together fill the
    // page, layout stops with an error that names the footer's template line, or the header's line
    // when there is no footer.
    m_footerTop = pageHeight - bandHeightOf(BandType::PageFooter);
    if (m_footerTop - bandHeightOf(BandType::PageHeader) <= 0) {
        const CompiledBand &footer = m_bands[int(BandType::PageFooter)];
        fail(footer.band ? footer.band->line : m_bands[int(BandType::PageHeader)].band->line,
             QStringLiteral("the page header and footer leave no room for data on the page"));
    }
    findGroups();
    openPage(true);
    const CompiledBand &master = m_bands[int(BandType::MasterData)];
    const int rows = m_data.rowCount();
    WorkProgress progress(QObject::tr("Preparing the report: row %1"), rows, 16);
    for (int row = 0; row < rows; ++row) {
        progress.advanceOrAbort();
        // The previous row's groups are closed down to the level where the values change, before
        // this row's groups open; the context line is one-based.
        const int level = breakLevel(row);
        if (row > 0)
            closeGroups(level, row - 1);
        openGroups(level, row);
        m_context.row = row;
        m_context.line = row + 1;
        placeFlowing(master);
        m_placedRows = row + 1;
        m_pageLast.last() = row;
        placeDetail(row);
    }
    if (rows > 0)
        closeGroups(0, rows - 1);
    m_context.row = rows - 1;
    m_context.line = rows;
    m_breakPending = false;
    placeFlowing(m_bands[int(BandType::Summary)]);
    closePage();
    resolvePending();
}

} // namespace tarvo::reportlayout

namespace tarvo {

PreparedReport prepareReport(const ReportTemplate &tpl, const ReportDataSet &data, std::optional<QPageLayout> layout,
                             const QDateTime &now)
{
    PreparedReport out;
    // The prepared report keeps its own shared copy of the template, and the styles live in a
    // deque, whose elements stay in place as it grows.
    auto source = std::make_shared<const ReportTemplate>(tpl);
    auto styles = std::make_shared<std::deque<ReportItem>>();
    out.source = source;
    out.styles = styles;
    out.title = tpl.title;
    out.layout = layout.value_or(tpl.page.layout());
    out.layout.setUnits(QPageLayout::Millimeter);
    reportlayout::Layouter layouter(*source, data, now, *styles);
    // Item positions come out relative to the printable area, because the layouter is given the
    // paint rectangle's size in millimetres.
    layouter.run(out, out.layout.paintRect(QPageLayout::Millimeter).size());
    return out;
}

} // namespace tarvo
