#pragma once
// The designer's page: bands stacked top to bottom in the order they print (1 scene unit = 1 mm),
// groups' and the detail's bands among the page's own, their items movable
// and resizable with a 1 mm snap (mouse: drag, drag the lower-right corner; keyboard: arrows,
// Shift+arrows; both move every selected item), band heights by dragging a band's lower edge.
// An item belongs to the band under its top edge: moved into another band, it goes over to that
// band, its position relative to it. Clicking a band's background chooses the band (framed on
// the page) and the point where the next new item goes.
// Edits go straight into the template; the signals tell the designer afterwards.
#include "reportengine/reporttemplate.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

class ReportDataSet;

// "Master data", "Group header: Report."city"", "Detail data: Lines"
QString bandSlotCaption(const ReportTemplate &tpl, const BandRef &ref);

struct ItemRef {
    BandRef band;
    int index;
    bool operator==(const ItemRef &) const = default;
};

class DesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    DesignScene(ReportTemplate &tpl, const ReportDataSet &data, QObject *parent = nullptr);

    // Redraws everything from the template, keeping the selection when it still exists.
    void rebuild();
    // The selected items in page order.
    QList<ItemRef> selectedRefs() const;
    // The selection's current item: the one last clicked, else the first.
    std::optional<ItemRef> currentRef() const;
    ReportItem *selectedItem(); // the current item
    ReportItem &item(const ItemRef &ref);
    // Selects exactly `refs`; the first gets the keyboard focus when `focus` is set.
    void select(const QList<ItemRef> &refs, bool focus = true);
    // Moves every selected item by `step` (mm) or, with `resize`, grows it by `step`.
    void moveSelection(QPointF step, bool resize);
    // Takes the positions of the selected items on the page into the template.
    void storeSelectedPositions();
    // The band new items go into: the band chosen last (by clicking it or one of its items, or
    // in the designer's band list), else the selected item's, else the master-data band.
    BandRef currentBand() const;
    // Chooses `band`; `at` (mm within the band) is where the next new item goes.
    void chooseBand(const BandRef &band, std::optional<QPointF> at = std::nullopt);
    // Where the band was clicked, once: the next new item goes there.
    std::optional<QPointF> takeInsertPoint() { return std::exchange(m_insertAt, std::nullopt); }

    double bandTop(const BandRef &band) const;
    ReportTemplate &reportTemplate() { return m_tpl; }
    const ReportDataSet &data() const { return m_data; }

signals:
    void geometryEdited(); // an item was moved or resized
    void bandResized();    // a band's height changed; the scene rebuilds itself
    void bandChosen();     // currentBand() changed

private:
    void populate();
    void select(const QList<ItemRef> &refs, std::optional<ItemRef> focus);
    // The band whose place on the page (its caption above it included) holds `y`; the nearest
    // band beyond the first or last.
    BandRef bandAtHeight(double y) const;
    // Moves items whose top edge left their band into the band now under it; returns where the
    // selected items are afterwards.
    QList<ItemRef> moveToBandsUnderThem();
    void showChosenBand();

    ReportTemplate &m_tpl;
    const ReportDataSet &m_data;
    std::optional<BandRef> m_currentBand;
    std::optional<QPointF> m_insertAt;
    // Items rebuilt away while one of them may still be handling an event: deleted after it.
    std::vector<std::unique_ptr<QGraphicsItem>> m_retired;
};

} // namespace tarvo
