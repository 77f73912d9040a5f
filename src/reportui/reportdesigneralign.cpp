/*
 * Lines up or equalizes the rectangles of the selected items in the template, in place. Both
 * commands do nothing with fewer than two items selected; otherwise they rebuild the scene from
 * the changed rectangles, record the change as one undo step and reload the property panel.
 */
#include "reportui/reportdesigner.h"

namespace tarvo {

void ReportDesigner::align(Qt::Alignment edge)
{
    const QList<ItemRef> refs = m_scene->selectedRefs();
    if (refs.size() < 2)
        return;
    // Edges within the band: items in different bands line up as they would on their rows.
    auto edgeOf = [edge](const QRectF &r) {
        const QRectF n = r.normalized();
        return edge == Qt::AlignLeft    ? n.left()
               : edge == Qt::AlignRight ? n.right()
               : edge == Qt::AlignTop   ? n.top()
                                        : n.bottom();
    };
    // Left and top take the smallest edge, right and bottom the largest: with lefts at 10 and 25
    // the target is 10, and the shifts are 0 and -15.
    const bool lowest = edge == Qt::AlignLeft || edge == Qt::AlignTop;
    double target = edgeOf(m_scene->item(refs.first()).rect);
    for (const ItemRef &ref : refs) {
        const double e = edgeOf(m_scene->item(ref).rect);
        target = lowest ? std::min(target, e) : std::max(target, e);
    }
    for (const ItemRef &ref : refs) {
        QRectF &r = m_scene->item(ref).rect;
        const double shift = target - edgeOf(r);
        // Left and right move items sideways, top and bottom move them up or down; the size stays.
        r.translate(edge & (Qt::AlignLeft | Qt::AlignRight) ? QPointF(shift, 0) : QPointF(0, shift));
    }
    m_scene->rebuild();
    recordEdit(tr("Align"));
    loadProperties();
}

void ReportDesigner::sameSize(Qt::Orientation orientation)
{
    const QList<ItemRef> refs = m_scene->selectedRefs();
    const std::optional<ItemRef> current = m_scene->currentRef();
    if (refs.size() < 2 || !current)
        return;
    const QRectF model = m_scene->item(*current).rect;
    for (const ItemRef &ref : refs) {
        QRectF &r = m_scene->item(ref).rect;
        if (orientation == Qt::Horizontal)
            r.setWidth(model.width());
        else
            r.setHeight(model.height());
    }
    m_scene->rebuild();
    recordEdit(orientation == Qt::Horizontal ? tr("Same width") : tr("Same height"));
    loadProperties();
}

} // namespace tarvo
