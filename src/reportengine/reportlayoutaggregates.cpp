/*
 * Computes the sum, count, avg, min and max that report expressions call. aggregate picks the data
 * set and row range from the call's scope and the band's context, accumulate folds those rows into
 * an Accumulator cached per call in m_accumulators, and result turns the Accumulator into the
 * call's value. Because the cache is keyed by the call's address, a running total that grows by
 * one row per band evaluates only that new row.
 */
#include "reportengine/reportlayouter.h"

#include <cmath>

namespace tarvo::reportlayout {

namespace {

// Both values numeric: compared as numbers; otherwise compared by their displayed text.
bool less(const QVariant &a, const QVariant &b)
{
    const auto x = reportNumber(a), y = reportNumber(b);
    return x && y ? *x < *y : reportValueText(a) < reportValueText(b);
}

} // namespace

QVariant Layouter::aggregate(const AggregateCall &call, const ExpressionContext &c) const
{
    // Detail rows are used when the call asks for them, or when a detail band calls it with no
    // scope and no argument.
    if (call.onDetail || (c.scope == BandScope::Detail && call.scope.isEmpty() && !call.argument)) {
        if (!c.detail)
            return result(call, Accumulator());
        // Inside a detail band that is not whole-scope the total runs up to the current detail
        // row; otherwise it takes every detail row.
        const int last = c.scope == BandScope::Detail && !c.wholeScope ? c.detailRow : c.detail->rowCount() - 1;
        return result(call, accumulate(call, c, c.detail, 0, last));
    }
    // Master rows by default; a group narrows this to the instance being printed, and "page" to
    // the rows of the current page (c.page is 1-based).
    int from = 0, last = m_data.rowCount() - 1;
    const int level = groupOf(call, c);
    if (level >= 0) {
        from = m_groups[level].start;
        last = m_groups[level].end - 1;
    } else if (call.scope.compare(QLatin1String("page"), Qt::CaseInsensitive) == 0
               || (call.scope.isEmpty() && c.scope == BandScope::Page)) {
        from = m_pageFirst.value(c.page - 1);
        // A page with no recorded rows yields last -1, an empty range.
        last = m_pageLast.value(c.page - 1, -1);
    }
    // Running totals stop at the current row; whole-scope bands such as headers see the full
    // range.
    if (!c.wholeScope)
        last = std::min(last, c.row);
    return result(call, accumulate(call, c, &m_data, from, last));
}

int Layouter::groupOf(const AggregateCall &call, const ExpressionContext &c) const
{
    if (!call.scope.isEmpty())
        return groupNamed(call.scope);
    return c.scope == BandScope::Group ? c.group : -1;
}

// Rows from..last of `set`, continuing from the rows taken before when the range only grew
// (running totals take one row at a time).
const Accumulator &Layouter::accumulate(const AggregateCall &call, const ExpressionContext &c, const ReportDataSet *set,
                                        int from, int last) const
{
    Accumulator &a = m_accumulators[&call];
    // A different set, a different start or a shrunken range restarts the Accumulator; otherwise
    // it continues: rows 0..4, then 0..5, evaluates only row 5.
    if (a.set != set || a.from != from || a.to > last)
        a = Accumulator{set, from, from - 1};
    ExpressionContext at = c;
    for (int r = a.to + 1; r <= last; ++r) {
        (set == &m_data ? at.row : at.detailRow) = r;
        // With no argument each row counts as 1.
        const QVariant v = call.argument ? evaluateExpression(*call.argument, at) : QVariant(qint64(1));
        a.to = r;
        // Null values are skipped but still mark the row as taken.
        if (v.isNull())
            continue;
        ++a.count;
        if (const auto x = reportNumber(v)) {
            a.sum += *x;
            // whole stays true only while every numeric value is an integer type, so the sum
            // returns as an integer.
            a.whole = a.whole && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int);
        }
        if (a.min.isNull() || less(v, a.min))
            a.min = v;
        if (a.max.isNull() || less(a.max, v))
            a.max = v;
    }
    return a;
}

QVariant Layouter::result(const AggregateCall &call, const Accumulator &a)
{
    switch (call.kind) {
    case AggregateKind::Sum:
        return a.whole ? QVariant(qint64(std::llround(a.sum))) : QVariant(a.sum);
    case AggregateKind::Count:
        return a.count;
    case AggregateKind::Avg:
        // Averages over non-null values; none gives null.
        return a.count ? QVariant(a.sum / double(a.count)) : QVariant();
    case AggregateKind::Min:
        return a.min;
    case AggregateKind::Max:
        return a.max;
    }
    return {};
}

} // namespace tarvo::reportlayout
