#include "reportengine/reportlayouter.h"

namespace tarvo::reportlayout {

// Groups: where each instance of each level ends. A change in an outer group ends the inner
// ones too.
void Layouter::findGroups()
{
    const int rows = m_data.rowCount();
    m_breakLevels.fill(int(m_groups.size()), rows);
    ExpressionContext c = m_context;
    QStringList previous;
    for (int row = 0; row < rows; ++row) {
        c.row = row;
        QStringList keys;
        for (const CompiledGroup &g : m_groups)
            keys << reportValueText(g.condition.evaluate(c));
        for (qsizetype level = 0; level < keys.size(); ++level) {
            if (row == 0 || keys[level] != previous[level]) {
                m_breakLevels[row] = int(level);
                break;
            }
        }
        previous = keys;
    }
    for (qsizetype level = 0; level < m_groups.size(); ++level) {
        QList<int> &endOf = m_groups[level].endOf;
        endOf.resize(rows);
        int next = rows;
        for (int row = rows - 1; row >= 0; --row) {
            endOf[row] = next;
            if (m_breakLevels[row] <= level)
                next = row;
        }
    }
}

void Layouter::openGroups(int fromLevel, int row)
{
    if (fromLevel >= m_groups.size())
        return; // no group starts here
    m_context.row = row;
    m_context.line = row + 1;
    for (qsizetype level = fromLevel; level < m_groups.size(); ++level) {
        m_groups[level].start = row;
        m_groups[level].end = m_groups[level].endOf[row];
        m_groups[level].headerPlaced = false;
    }
    // Decided before the outermost header is placed, so that no header is left behind on the
    // page before: a nested group's new page takes the outer headers along.
    const bool anyNewPage = std::any_of(m_groups.begin() + fromLevel, m_groups.end(),
                                        [](const CompiledGroup &g) { return g.source->newPage; });
    if (m_bodyPlaced && anyNewPage)
        newPage();
    else if (m_bodyPlaced && !m_breakPending)
        keepHeadersWithWhatFollows(fromLevel);
    for (qsizetype level = fromLevel; level < m_groups.size(); ++level) {
        CompiledGroup &g = m_groups[level];
        QString shown;
        const Spot at = placeFlowing(g.header, &shown);
        g.headerPlaced = true;
        if (shown.isEmpty())
            shown = reportValueText(g.condition.evaluate(m_context));
        m_out->outline << OutlineEntry{shown, int(level), at.page, at.y};
    }
}

void Layouter::closeGroups(int toLevel, int lastRow)
{
    m_context.row = lastRow;
    m_context.line = lastRow + 1;
    for (qsizetype level = m_groups.size() - 1; level >= toLevel; --level) {
        placeFlowing(m_groups[level].footer);
        m_groups[level].headerPlaced = false;
    }
}

// A group header never ends a page: the headers opened at `fromLevel` go to a new page unless
// the room left holds them with what follows them, the first row or, for a group kept
// together, the whole group (when that fits a page at all).
void Layouter::keepHeadersWithWhatFollows(int fromLevel)
{
    double headers = 0;
    std::optional<double> follows;
    for (qsizetype level = fromLevel; level < m_groups.size() && !follows; ++level) {
        const CompiledGroup &g = m_groups[level];
        if (g.source->keepTogether) {
            if (const double whole = keptHeight(g); headers + whole <= freshRoom() + epsilon)
                follows = whole;
        }
        if (!follows && printable(g.header))
            headers += measure(g.header).height;
    }
    const CompiledBand &master = m_bands[int(BandType::MasterData)];
    const double needed = headers + follows.value_or(printable(master) ? measure(master).height : 0);
    if (needed > m_footerTop - m_y + epsilon && needed <= freshRoom() + epsilon)
        newPage();
}

// The height of a group's header, rows and footer, or more than a page.
double Layouter::keptHeight(const CompiledGroup &g)
{
    double height = measure(g.header).height + measure(g.footer).height;
    const ExpressionContext saved = m_context;
    for (int row = g.start; row < g.end && height <= freshRoom(); ++row) {
        m_context.row = row;
        height += measure(m_bands[int(BandType::MasterData)]).height;
    }
    m_context = saved;
    return height;
}

void Layouter::placeDetail(int row)
{
    if (!m_tpl.detail)
        return;
    try {
        m_details.push_back(m_data.detailRows(m_tpl.detail->sql, row));
    } catch (const Error &e) {
        throw Error(m_tpl.problemAt(m_tpl.detail->line, QStringLiteral("the query of detail \"%1\" failed: %2")
                                                            .arg(m_tpl.detail->name, e.message())));
    }
    ReportDataSet &detail = m_details.back();
    detail.setName(m_tpl.detail->name);
    m_context.detail = &detail;
    m_context.detailRow = 0;
    placeFlowing(m_detailHeader);
    for (int d = 0; d < detail.rowCount(); ++d) {
        m_context.detailRow = d;
        m_context.line = d + 1;
        placeFlowing(m_detailData);
    }
    m_context.detailRow = detail.rowCount() - 1;
    m_context.line = detail.rowCount();
    placeFlowing(m_detailFooter);
    m_context.line = row + 1;
}

// The room for the body on a page yet to be opened (no title there).
double Layouter::freshRoom() const
{
    double top = bandHeightOf(BandType::PageHeader);
    for (const CompiledGroup &g : m_groups) {
        if (g.headerPlaced && g.source->repeatHeader && g.header.band)
            top += g.header.band->height;
    }
    return m_footerTop - top;
}

// Places a band in the body: on a new page when it does not fit on this one but fits a
// page, split across pages when it fits no page. Returns where it begins (where it would
// have when it does not print); `shown`, when given, receives its texts.
Layouter::Spot Layouter::placeFlowing(const CompiledBand &band, QString *shown)
{
    if (!printable(band))
        return Spot{int(m_out->pages.size()) - 1, m_y};
    const BandType type = band.band->type;
    const bool startsBlock = type != BandType::GroupFooter && type != BandType::DetailFooter
                             && type != BandType::Summary;
    if (m_breakPending && startsBlock) {
        m_breakPending = false;
        newPage();
    }
    MeasuredBand m = measure(band);
    const int columns = type == BandType::MasterData ? band.band->columns : 1;
    if (columns > 1 && m_column > 0 && m_lineTop + m.height <= m_footerTop + epsilon) {
        // The next cell of a line of rows side by side.
        place(band, m, m_lineTop, m_column * m_pageWidth / columns);
        m_y = std::max(m_y, m_lineTop + m.height);
        m_column = (m_column + 1) % columns;
        if (band.band->pageBreakAfter)
            m_breakPending = true;
        return Spot{int(m_out->pages.size()) - 1, m_lineTop};
    }
    const double room = m_footerTop - m_y;
    // The first page also holds the title, so a page without it may have more room.
    if (m.height > room + epsilon && m.height <= freshRoom() + epsilon
        && (m_bodyPlaced || room < freshRoom() - epsilon)) {
        newPage();
    }
    const Spot at{int(m_out->pages.size()) - 1, m_y};
    if (shown)
        *shown = textsOf(m);
    if (m.height <= m_footerTop - m_y + epsilon)
        place(band, m, m_y);
    else
        split(band, m);
    m_y += m.height;
    m_bodyPlaced = true;
    // A row that starts a line on this page leaves the line's other cells to the next rows;
    // any other band ends the line.
    const bool lineOpen = columns > 1 && at.page == int(m_out->pages.size()) - 1;
    m_column = lineOpen ? 1 : 0;
    m_lineTop = at.y;
    if (band.band->pageBreakAfter) {
        m_breakPending = true;
        m_column = 0;
    }
    return at;
}

void Layouter::newPage()
{
    closePage();
    openPage(false);
}

void Layouter::openPage(bool first)
{
    m_out->pages.append(PreparedPage());
    m_context.page = int(m_out->pages.size());
    m_pageFirst << m_placedRows;
    m_pageLast << m_placedRows - 1;
    m_y = 0;
    m_bodyPlaced = false;
    m_column = 0;
    const ExpressionContext saved = m_context;
    m_context.row = std::min(m_placedRows, m_data.rowCount() - 1);
    m_context.line = m_placedRows;
    if (first)
        placeFixed(m_bands[int(BandType::ReportTitle)]);
    placeFixed(m_bands[int(BandType::PageHeader)]);
    m_context = saved;
    for (const CompiledGroup &g : m_groups) {
        // A header repeated only while it leaves room, so that pages keep filling with rows.
        if (g.headerPlaced && g.source->repeatHeader && g.header.band && m_y + g.header.band->height < m_footerTop - 1)
            placeFixed(g.header);
    }
}

void Layouter::closePage()
{
    const ExpressionContext saved = m_context;
    m_context.row = m_placedRows - 1;
    m_context.line = m_placedRows;
    const CompiledBand &footer = m_bands[int(BandType::PageFooter)];
    if (printable(footer)) {
        MeasuredBand m = measure(footer);
        place(footer, m, m_footerTop);
    }
    m_context = saved;
}

// Title, page header and repeated group headers: no page break before them, cut at the
// footer when too tall.
void Layouter::placeFixed(const CompiledBand &band)
{
    if (!printable(band))
        return;
    MeasuredBand m = measure(band);
    const double height = std::min(band.band->height, m_footerTop - m_y);
    for (MeasuredItem &mi : m.items)
        mi.height = std::min(mi.source->item->rect.height(), std::max(0.0, height - mi.top));
    place(band, m, m_y);
    m_y += height;
}

void Layouter::place(const CompiledBand &band, const MeasuredBand &m, double y, double x)
{
    PreparedPage &page = m_out->pages.last();
    const bool rowBand = band.band->type == BandType::MasterData;
    for (const MeasuredItem &mi : m.items) {
        const CompiledItem &ci = *mi.source;
        PreparedItem p;
        p.source = mi.style;
        p.band = band.band->type;
        p.row = rowBand ? m_context.row : -1;
        p.rect = QRectF(x + ci.item->rect.x(), y + mi.top, ci.item->rect.width(), mi.height);
        if (ci.item->kind == ItemKind::Text || ci.item->kind == ItemKind::Barcode) {
            p.text = mi.text;
            if (ci.item->kind == ItemKind::Text)
                setNumber(p, ci);
            if (ci.usesTotalPages || (ci.usesPageAggregates && band.band->type == BandType::PageHeader))
                m_pending << PendingText{int(m_out->pages.size()) - 1, page.items.size(), &ci, contextFor(band)};
            else
                checkBarcode(*ci.item, p.text);
        } else if (ci.item->kind == ItemKind::Image) {
            p.image = ci.imageColumn >= 0 && m_context.row >= 0
                          ? QImage::fromData(m_data.value(m_context.row, ci.imageColumn).toByteArray())
                          : ci.item->image;
        }
        page.items << p;
    }
}

void Layouter::resolvePending()
{
    const int total = int(m_out->pages.size());
    for (PendingText &pending : m_pending) {
        pending.context.totalPages = total;
        QString &text = m_out->pages[pending.page].items[pending.item].text;
        text = valueOf(*pending.source, pending.context);
        checkBarcode(*pending.source->item, text);
    }
}

} // namespace tarvo::reportlayout
