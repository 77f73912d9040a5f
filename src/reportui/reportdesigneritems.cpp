#include "reportui/reportdesigner.h"

namespace tarvo {

namespace {

constexpr double pasteOffset = 2; // mm: a copy pasted into its own band lies beside the original

} // namespace

void ReportDesigner::addItem(ItemKind kind, const QString &text)
{
    const BandRef type = m_scene->currentBand();
    const std::optional<QPointF> clicked = m_scene->takeInsertPoint();
    ReportBand &band = *m_tpl.addBandAt(type);
    ReportItem item;
    item.kind = kind;
    const double height = std::clamp(band.height, 1.0, 6.0);
    item.rect = kind == ItemKind::Line ? QRectF(0, 0, 40, 0) : QRectF(0, 0, 40, kind == ItemKind::Text ? height : 20);
    if (kind == ItemKind::Barcode) {
        item.rect.setHeight(15); // about a Code 128's proportions
        item.value = chosenFieldExpression().value_or(QLatin1Char('"') + sampleValue(item.symbology)
                                                      + QLatin1Char('"'));
    }
    // Where the band was clicked, else beside what the band holds, not over it, while the page
    // is wide enough.
    double right = 0;
    for (const ReportItem &other : band.items)
        right = std::max(right, std::ceil(other.rect.normalized().right()) + 1);
    if (clicked)
        item.rect.moveTopLeft(*clicked);
    else if (right + item.rect.width() <= m_tpl.page.layout().paintRect(QPageLayout::Millimeter).width())
        item.rect.moveLeft(right);
    if (kind == ItemKind::Text)
        item.text = text.isEmpty() ? tr("Text") : text;
    band.items << item;
    m_scene->rebuild();
    refreshBandPanel();
    m_scene->select({ItemRef{type, int(band.items.size()) - 1}});
    recordEdit(tr("Add"));
}

void ReportDesigner::removeSelected()
{
    const QList<ItemRef> refs = m_scene->selectedRefs();
    if (refs.isEmpty())
        return;
    m_scene->clearSelection();
    // From the last: removing an item moves those after it in its band.
    for (auto ref = refs.rbegin(); ref != refs.rend(); ++ref)
        m_tpl.bandAt(ref->band)->items.removeAt(ref->index);
    m_scene->rebuild();
    recordEdit(tr("Delete"));
}

void ReportDesigner::copy()
{
    const QList<ItemRef> refs = m_scene->selectedRefs();
    if (refs.isEmpty())
        return;
    m_clipboard.clear();
    for (const ItemRef &ref : refs)
        m_clipboard.append({ref.band, m_scene->item(ref)});
}

void ReportDesigner::cut()
{
    copy();
    removeSelected();
}

void ReportDesigner::paste()
{
    if (m_clipboard.isEmpty())
        return;
    const BandRef target = m_scene->currentBand();
    ReportBand &band = *m_tpl.addBandAt(target);
    QList<ItemRef> pasted;
    for (auto &[from, item] : m_clipboard) {
        // Pasting again into the same band goes on down the diagonal.
        if (from == target)
            item.rect.translate(pasteOffset, pasteOffset);
        band.items << item;
        band.items.last().line = 0;
        pasted << ItemRef{target, int(band.items.size()) - 1};
    }
    m_scene->rebuild();
    refreshBandPanel();
    m_scene->select(pasted);
    recordEdit(tr("Paste"));
}

} // namespace tarvo
