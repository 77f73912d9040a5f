/*
 * Shows a report template as an editable graphics scene in millimetres, one band below another,
 * and writes mouse and keyboard edits back into the template. DesignScene rebuilds the whole scene
 * from the template: each band gets a caption, a BandArea background, dashed column lines, one
 * ElementGraphic per item, and a draggable BandEdge. The graphics hold no copies of items, only a
 * band ref and an index, and read the template through the scene each time. Any change to a band's
 * item list therefore needs a repopulate before the graphics are used again. Moves and resizes are
 * stored through storeSelectedPositions, which also moves items whose top landed in another band
 * and repopulates; the scene then emits geometryEdited, and bandChosen when items changed band.
 */
#include "reportui/designscene.h"

#include "platform/errorhandler.h"
#include "reportengine/reportdataset.h"
#include "reportengine/reportexpression.h"
#include "reportui/expressioneditor.h"

#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace tarvo {

namespace {

constexpr double handle = 1.5;    // mm: the grip at an item's lower-right corner
constexpr double captionRoom = 6; // mm above each band for its caption
constexpr int refRole = 0;        // QGraphicsItem::data keys: the band type, its group, the item's index
constexpr int groupRole = 1;
constexpr int indexRole = 2;

// Snaps to whole millimetres: 12.4 becomes 12 and 12.5 becomes 13, since std::round rounds halves
// away from zero.
double snap(double mm)
{
    return std::round(mm);
}

// What a barcode shows in the designer: its value on the data's first row (or its constant
// value), else a sample of its symbology, so that the symbol is seen as it will print.
QString designValue(const ReportItem &item, const ReportDataSet &data)
{
    // A parse error skips evaluation. A value that evaluates to empty text also falls through to
    // the symbology's sample.
    ReportExpression e = ReportExpression::parseExpression(item.value);
    if (e.errors().isEmpty()) {
        e.bind(data);
        ExpressionContext c;
        c.data = &data;
        // Row -1 stands for an empty data set.
        c.row = data.rowCount() > 0 ? 0 : -1;
        if (QString value = reportValueText(e.evaluate(c)); !value.isEmpty())
            return value;
    }
    return sampleValue(item.symbology);
}

} // namespace

QString bandSlotCaption(const ReportTemplate &tpl, const BandRef &ref)
{
    const QString caption = bandCaption(ref.type);
    // The group is checked first, so a slot with a valid group index never shows the detail's
    // name. An out-of-range group index falls through to the checks below.
    if (ref.group >= 0 && ref.group < tpl.groups.size())
        return caption + QStringLiteral(": ") + tpl.groups[ref.group].condition;
    if (tpl.detail
        && (ref.type == BandType::DetailHeader || ref.type == BandType::DetailData
            || ref.type == BandType::DetailFooter))
        return caption + QStringLiteral(": ") + tpl.detail->name;
    return caption;
}

namespace {

class ElementGraphic : public QGraphicsItem {
public:
    // The band and index go into data roles so that refOf can recover them from any QGraphicsItem,
    // and elementOf can tell elements apart by the index role being set.
    ElementGraphic(DesignScene *scene, const BandRef &band, int index) : m_scene(scene), m_band(band), m_index(index)
    {
        setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
        setData(refRole, int(band.type));
        setData(groupRole, band.group);
        setData(indexRole, index);
        // The normalized rect gives the upper-left corner even for a line drawn up or to the left;
        // the band's top moves it into scene coordinates.
        setPos(model().rect.normalized().topLeft() + QPointF(0, scene->bandTop(band)));
        // Marks items that would not print as meant: a bracket that prints as written, an unknown
        // function, a field that the data set lacks, a value that the symbology cannot encode.
        const ReportItem &m = model();
        const bool barcode = m.kind == ItemKind::Barcode;
        // Worked out once, when the graphic is made, so it reflects the item as it was at the last
        // populate.
        m_suspicious = !expressionProblem(barcode ? ExpressionMode::Bare : ExpressionMode::Text,
                                          barcode ? m.value : m.text, scene->data(), scene->reportTemplate())
                            .isEmpty();
        if (barcode) {
            m_barcodeValue = designValue(m, scene->data());
            m_suspicious = m_suspicious || !barcodeProblem(m.symbology, m_barcodeValue).isEmpty();
        }
    }

    // Looks up the live item on every call; the reference holds only while the band's item list
    // stays as it was.
    ReportItem &model() const { return m_scene->reportTemplate().bandAt(m_band)->items[m_index]; }

    QRectF boundingRect() const override
    {
        const QSizeF size = model().rect.normalized().size();
        // At least 1 mm each way, so a horizontal or vertical line still has an area to grab, plus
        // half a millimetre around it for the frame.
        return QRectF(QPointF(0, 0), size.expandedTo(QSizeF(1, 1))).adjusted(-0.5, -0.5, 0.5, 0.5);
    }

    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const ReportItem &m = model();
        const QRectF r(QPointF(0, 0), m.rect.normalized().size());
        switch (m.kind) {
        case ItemKind::Text:
            paintText(p, m, r);
            break;
        case ItemKind::Line: {
            // `from` is the line's start within its normalized box. A line from (10,20) with width
            // -6 and height 5 has its box at (4,20), so it is drawn from (6,0) to (0,5).
            const QPointF from = m.rect.topLeft() - m.rect.normalized().topLeft();
            // The pen is at least 0.2 mm wide, so hairlines remain visible.
            p->setPen(QPen(m.colour, std::max(0.2, m.lineWidth)));
            p->drawLine(from, from + QPointF(m.rect.width(), m.rect.height()));
            break;
        }
        case ItemKind::Rect:
            p->setPen(m.lineWidth > 0 ? QPen(m.colour, m.lineWidth) : QPen(Qt::NoPen));
            p->setBrush(m.fill.isValid() ? QBrush(m.fill) : QBrush(Qt::NoBrush));
            p->drawRect(r);
            break;
        case ItemKind::Image:
            if (!m.image.isNull())
                p->drawImage(r, m.image);
            else
                paintPlaceholder(p, r,
                                 m.field.isEmpty() ? QObject::tr("picture") : QStringLiteral("[%1]").arg(m.field));
            break;
        case ItemKind::Barcode:
            paintBarcode(*p, r, m.symbology, m_barcodeValue, m.showText, m.colour);
            break;
        }
        // Cosmetic, so the frame is one pixel at any zoom: red for a suspicious item, dotted
        // unless selected.
        QPen frame(m_suspicious ? Qt::red : QColor(120, 120, 255), 0, isSelected() ? Qt::SolidLine : Qt::DotLine);
        frame.setCosmetic(true);
        p->setPen(frame);
        p->setBrush(Qt::NoBrush);
        p->drawRect(r);
        if (isSelected())
            p->fillRect(QRectF(r.bottomRight() - QPointF(handle, handle), QSizeF(handle, handle)), Qt::blue);
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        // Every position change, whether from a drag or from setPos, lands on whole millimetres of
        // the scene.
        if (change == ItemPositionChange)
            return QPointF(snap(value.toPointF().x()), snap(value.toPointF().y()));
        return QGraphicsItem::itemChange(change, value);
    }

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        const QRectF r(QPointF(0, 0), model().rect.normalized().size());
        // A press starts a resize only on an item already selected, within a Manhattan distance of
        // 3 mm of the lower-right corner. Pressing 1 mm left of and 1 mm above the corner gives 2,
        // which counts.
        m_resizing = isSelected() && (r.bottomRight() - event->pos()).manhattanLength() < 2 * handle;
        m_pressedAt = pos();
        // Chooses the band before the base handler, which handles selection and the start of a
        // drag.
        m_scene->chooseBand(m_band);
        QGraphicsItem::mousePressEvent(event);
    }

    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (!m_resizing)
            return QGraphicsItem::mouseMoveEvent(event);
        // The event's position is local to the item, so the new size is the pointer's distance
        // from the item's top-left corner, snapped; the item does not move.
        resizeTo(QSizeF(snap(event->pos().x()), snap(event->pos().y())));
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Taken before the base handler finishes the drag; a resize counts as an edit even if the
        // item did not move.
        const bool edited = pos() != m_pressedAt || m_resizing;
        QGraphicsItem::mouseReleaseEvent(event);
        m_resizing = false;
        // A click that moved nothing is no edit.
        if (edited)
            guarded([&] { m_scene->storeSelectedPositions(); });
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        QPointF step;
        switch (event->key()) {
        case Qt::Key_Left:
            step = {-1, 0};
            break;
        case Qt::Key_Right:
            step = {1, 0};
            break;
        case Qt::Key_Up:
            step = {0, -1};
            break;
        case Qt::Key_Down:
            step = {0, 1};
            break;
        default:
            return QGraphicsItem::keyPressEvent(event);
        }
        // With Shift, the arrows change the size by 1 mm instead of moving.
        guarded([&] { m_scene->moveSelection(step, event->modifiers() & Qt::ShiftModifier); });
    }

public:
    void resizeTo(QSizeF size)
    {
        // Needed before the size changes, because boundingRect is derived from the item's rect.
        prepareGeometryChange();
        ReportItem &m = model();
        const bool line = m.kind == ItemKind::Line;
        // Lines may be horizontal or vertical (zero extent); boxes keep at least 1 mm.
        const double minimum = line ? 0 : 1;
        // The rect's top-left stays; only width and height change, each floored at the minimum.
        m.rect.setWidth(std::max(minimum, size.width()));
        m.rect.setHeight(std::max(minimum, size.height()));
        update();
    }

    void storePosition()
    {
        ReportItem &m = model();
        // A line's start may lie right of or below its end: keep its direction.
        const QPointF offset = m.rect.topLeft() - m.rect.normalized().topLeft();
        // pos() is in scene coordinates; subtracting the band's top makes it relative to the band.
        // For the line above, with its box moved to (5,10), the start is stored at (11,10) and the
        // end stays at its side.
        m.rect.moveTopLeft(QPointF(pos().x(), pos().y() - m_scene->bandTop(m_band)) + offset);
    }

private:
    static void paintText(QPainter *p, const ReportItem &m, const QRectF &r)
    {
        if (m.fill.isValid())
            p->fillRect(r, m.fill);
        if (m.border > 0) {
            p->setPen(QPen(m.borderColour, m.border));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
        }
        // Scene units are millimetres; draw at 10 units a millimetre for a usable font size.
        p->save();
        p->scale(0.1, 0.1);
        QFont font = m.qfont();
        // Points to millimetres is ×25.4/72, and ×10 for the scale. 10 pt gives 3.53 mm, so 35
        // pixels; at least 1.
        font.setPixelSize(std::max(1, int(m.size * 25.4 / 72 * 10)));
        p->setFont(font);
        p->setPen(m.colour);
        const QRectF scaled(r.topLeft() * 10, r.size() * 10);
        // The item's alignment flags are passed with word wrap added when set.
        p->drawText(scaled, int(m.align) | (m.wrap ? Qt::TextWordWrap : 0), m.text);
        p->restore();
    }

    static void paintPlaceholder(QPainter *p, const QRectF &r, const QString &text)
    {
        p->fillRect(r, QColor(230, 230, 230));
        p->save();
        p->scale(0.1, 0.1);
        QFont font;
        // 30 units at the 0.1 scale give text 3 mm high.
        font.setPixelSize(30);
        p->setFont(font);
        p->setPen(Qt::darkGray);
        p->drawText(QRectF(r.topLeft() * 10, r.size() * 10), Qt::AlignCenter, text);
        p->restore();
    }

    DesignScene *m_scene;
    BandRef m_band;
    int m_index;
    bool m_resizing = false;
    QPointF m_pressedAt;
    bool m_suspicious = false;
    QString m_barcodeValue; // what a barcode shows
};

// A band's background: a click chooses the band and the point where the next new item goes, and
// leaves the rest to the view (a rubber band selection starts there).
class BandArea : public QGraphicsRectItem {
public:
    // The caption comes from populate, so showChosen can style it together with the frame.
    BandArea(DesignScene *scene, const BandRef &band, QGraphicsSimpleTextItem *caption, double width, double height)
        : QGraphicsRectItem(0, 0, width, height), m_scene(scene), m_band(band), m_caption(caption)
    {
        setBrush(Qt::white);
        // Below the column lines (-0.5) and the items, so clicks on those reach them first.
        setZValue(-1);
        showChosen(false);
    }

    const BandRef &band() const { return m_band; }

    void showChosen(bool chosen)
    {
        // A zero-width cosmetic pen is a hairline for bands that are not chosen.
        QPen pen(chosen ? QColor(0, 90, 220) : QColor(Qt::lightGray), chosen ? 2 : 0);
        pen.setCosmetic(true);
        setPen(pen);
        m_caption->setBrush(chosen ? QColor(0, 90, 220) : QColor(Qt::darkGray));
        QFont font = m_caption->font();
        font.setBold(chosen);
        m_caption->setFont(font);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // The press point in band coordinates, snapped and kept at 0 or more, becomes the place
        // for the next new item.
        const QPointF at(std::max(0.0, snap(event->pos().x())), std::max(0.0, snap(event->pos().y())));
        guarded([&] { m_scene->chooseBand(m_band, at); });
        event->ignore();
    }

private:
    DesignScene *m_scene;
    BandRef m_band;
    QGraphicsSimpleTextItem *m_caption;
};

// The lower edge of a band: drag it up or down to set the band's height.
class BandEdge : public QGraphicsRectItem {
public:
    BandEdge(DesignScene *scene, const BandRef &band, double width)
        : QGraphicsRectItem(0, -0.6, width, 1.2), m_scene(scene), m_band(band)
    {
        setFlags(ItemIsMovable | ItemSendsGeometryChanges);
        setCursor(Qt::SizeVerCursor);
        setPen(Qt::NoPen);
        setBrush(QColor(0, 0, 0, 30));
        // Above the items, so the edge can be grabbed where an item touches it.
        setZValue(2);
        setToolTip(QObject::tr("Drag to change the band's height"));
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        if (change == ItemPositionChange)
            return QPointF(0, std::max(m_scene->bandTop(m_band), snap(value.toPointF().y())));
        return QGraphicsRectItem::itemChange(change, value);
    }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        // Written on every release, even one that moved nothing.
        m_scene->reportTemplate().bandAt(m_band)->height = pos().y() - m_scene->bandTop(m_band);
        // Rebuilding deletes this item: leave its event handler first.
        QTimer::singleShot(0, m_scene, [scene = m_scene] {
            guarded([&] {
                emit scene->bandResized();
                scene->rebuild();
            });
        });
    }

private:
    DesignScene *m_scene;
    BandRef m_band;
};

ElementGraphic *elementOf(QGraphicsItem *item)
{
    // Only ElementGraphic sets the index role, which is what makes the static_cast hold.
    return item->data(indexRole).isValid() ? static_cast<ElementGraphic *>(item) : nullptr;
}

ItemRef refOf(const QGraphicsItem *item)
{
    return ItemRef{BandRef(BandType(item->data(refRole).toInt()), item->data(groupRole).toInt()),
                   item->data(indexRole).toInt()};
}

} // namespace

DesignScene::DesignScene(ReportTemplate &tpl, const ReportDataSet &data, QObject *parent)
    : QGraphicsScene(parent), m_tpl(tpl), m_data(data)
{
    // Fills the scene from the template at once.
    rebuild();
}

double DesignScene::bandTop(const BandRef &band) const
{
    // Sums height plus caption room for every slot above that has a band; empty slots take no
    // room. Bands of 20 and 30 mm above give 20+6+30+6 = 62. A slot not found gets the total
    // height.
    double y = 0;
    for (const BandRef &slot : m_tpl.bandSlots()) {
        if (slot == band)
            return y;
        if (const ReportBand *b = m_tpl.bandAt(slot))
            y += b->height + captionRoom;
    }
    return y;
}

void DesignScene::rebuild()
{
    // Kept as refs, because populate replaces every graphic.
    const QList<ItemRef> keep = selectedRefs();
    QGraphicsItem *focused = focusItem();
    // Focus is kept only when the focused item is an element.
    const std::optional<ItemRef> focus = focused && elementOf(focused) ? std::optional(refOf(focused)) : std::nullopt;
    {
        // The selection stays unless an item went: no passing through an empty one on the way.
        const QSignalBlocker quiet(this);
        populate();
        select(keep, focus);
    }
    // One selectionChanged, emitted only if the selection differs, for example after an item was
    // removed.
    if (selectedRefs() != keep)
        emit selectionChanged();
}

void DesignScene::populate()
{
    // An item may be rebuilt away from inside its own event handler (moved into another band):
    // the old items leave the scene now and are deleted once the event is over.
    for (QGraphicsItem *old : items()) {
        if (!old->parentItem()) {
            removeItem(old);
            m_retired.emplace_back(old);
        }
    }
    QTimer::singleShot(0, this, [this] { m_retired.clear(); });
    // The page's printable width in millimetres; every band and edge spans it.
    const double width = m_tpl.page.layout().paintRect(QPageLayout::Millimeter).width();
    for (const BandRef &ref : m_tpl.bandSlots()) {
        const ReportBand *band = m_tpl.bandAt(ref);
        if (!band)
            continue;
        const double top = bandTop(ref);
        QGraphicsSimpleTextItem *caption = addSimpleText(bandSlotCaption(m_tpl, ref));
        // Scaled and placed 5 mm above the band, inside the 6 mm caption room.
        caption->setScale(0.35);
        caption->setPos(0, top - 5);
        auto *area = new BandArea(this, ref, caption, width, band->height);
        area->setPos(0, top);
        addItem(area);
        // Where the rows beside the first one print.
        for (int column = 1; column < band->columns; ++column) {
            // Three columns on 180 mm draw lines at 60 and 120.
            const double x = column * width / band->columns;
            addLine(x, top, x, top + band->height, QPen(Qt::gray, 0, Qt::DashLine))->setZValue(-0.5);
        }
        for (int i = 0; i < band->items.size(); ++i)
            addItem(new ElementGraphic(this, ref, i));
        auto *edge = new BandEdge(this, ref, width);
        edge->setPos(0, top + band->height);
        addItem(edge);
    }
    setSceneRect(itemsBoundingRect().adjusted(-5, -5, 5, 5));
    // Restyles the new areas to show the chosen band.
    showChosenBand();
}

BandRef DesignScene::bandAtHeight(double y) const
{
    // Keeps the last slot whose caption starts at or above y. With tops 0 and 26, y = 19 gives the
    // first band (19 < 20) and y = 21 the second. The first band is taken for any y above it;
    // without bands the result is MasterData.
    std::optional<BandRef> found;
    for (const BandRef &slot : m_tpl.bandSlots()) {
        const ReportBand *band = m_tpl.bandAt(slot);
        if (!band)
            continue;
        // The caption above a band belongs to it; beyond the last band is the last band.
        if (found && y < bandTop(slot) - captionRoom)
            break;
        found = slot;
    }
    return found.value_or(BandRef(BandType::MasterData));
}

QList<ItemRef> DesignScene::moveToBandsUnderThem()
{
    struct Move {
        ItemRef from;
        BandRef to;
        ReportItem item;
    };
    const QList<ItemRef> selected = selectedRefs();
    QList<Move> moves;
    for (const ItemRef &ref : selected) {
        const ReportItem &model = item(ref);
        // The item's top in scene coordinates decides its band.
        const double top = bandTop(ref.band) + model.rect.normalized().top();
        const BandRef to = bandAtHeight(top);
        if (to == ref.band)
            continue;
        Move move{ref, to, model};
        // An item dropped on the caption above a band starts at the band's top.
        move.item.rect.translate(0, std::max(0.0, top - bandTop(to)) - model.rect.normalized().top());
        move.item.line = 0; // no longer where the file had it
        moves << move;
    }
    if (moves.isEmpty())
        return selected;
    // From the last: removing an item moves those after it in its band.
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
        m_tpl.bandAt(move->from.band)->items.removeAt(move->from.index);
    QList<ItemRef> now;
    for (const ItemRef &ref : selected) {
        const bool left = std::any_of(moves.begin(), moves.end(), [&](const Move &m) { return m.from == ref; });
        // Items that stay move down by the number of moved items before them in the same band:
        // with 1, 3 and 4 selected and 3 moved out, 4 becomes 3.
        const auto before = std::count_if(moves.begin(), moves.end(), [&](const Move &m) {
            return m.from.band == ref.band && m.from.index < ref.index;
        });
        if (!left)
            now << ItemRef{ref.band, ref.index - int(before)};
    }
    for (const Move &move : moves) {
        QList<ReportItem> &items = m_tpl.addBandAt(move.to)->items;
        items << move.item;
        // Moved items are appended, so each is last in its new band at the time it is added.
        now << ItemRef{move.to, int(items.size()) - 1};
    }
    // The band of the first move becomes the chosen one, and the insertion point is cleared.
    m_currentBand = moves.first().to;
    m_insertAt.reset();
    // The caller compares this with selectedRefs to see whether any item changed band.
    return now;
}

void DesignScene::chooseBand(const BandRef &band, std::optional<QPointF> at)
{
    // A click on an item passes no point, which clears any insertion point.
    m_currentBand = band;
    m_insertAt = at;
    showChosenBand();
    emit bandChosen();
}

void DesignScene::showChosenBand()
{
    const BandRef chosen = currentBand();
    for (QGraphicsItem *item : items()) {
        // Areas are found among all the scene's items; only BandArea passes the dynamic_cast.
        if (auto *area = dynamic_cast<BandArea *>(item))
            area->showChosen(area->band() == chosen);
    }
}

QList<ItemRef> DesignScene::selectedRefs() const
{
    QList<ItemRef> refs;
    for (QGraphicsItem *item : selectedItems()) {
        if (elementOf(item))
            refs << refOf(item);
    }
    const QList<BandRef> order = m_tpl.bandSlots();
    std::sort(refs.begin(), refs.end(), [&](const ItemRef &a, const ItemRef &b) {
        // selectedItems has no template order, so refs are sorted by slot position, then index; a
        // band missing from the slots gets -1 and sorts first.
        return std::pair(order.indexOf(a.band), a.index) < std::pair(order.indexOf(b.band), b.index);
    });
    return refs;
}

std::optional<ItemRef> DesignScene::currentRef() const
{
    // A focused, selected element wins; otherwise the first selected item in template order.
    if (QGraphicsItem *focused = focusItem(); focused && focused->isSelected() && elementOf(focused))
        return refOf(focused);
    const QList<ItemRef> refs = selectedRefs();
    return refs.isEmpty() ? std::nullopt : std::optional<ItemRef>(refs.first());
}

ReportItem &DesignScene::item(const ItemRef &ref)
{
    // Unchecked: `ref` must name an existing band and an index within it.
    return m_tpl.bandAt(ref.band)->items[ref.index];
}

ReportItem *DesignScene::selectedItem()
{
    const std::optional<ItemRef> ref = currentRef();
    return ref ? &item(*ref) : nullptr;
}

void DesignScene::select(const QList<ItemRef> &refs, bool focus)
{
    // With empty refs the selection is cleared and the chosen band stays.
    select(refs, focus && !refs.isEmpty() ? std::optional(refs.first()) : std::nullopt);
    if (!refs.isEmpty())
        chooseBand(refs.first().band);
}

void DesignScene::select(const QList<ItemRef> &refs, std::optional<ItemRef> focus)
{
    clearSelection();
    for (QGraphicsItem *item : items()) {
        if (!elementOf(item))
            continue;
        if (refs.contains(refOf(item)))
            item->setSelected(true);
        // Focus goes to the matching element whether or not it is in `refs`.
        if (focus == refOf(item))
            item->setFocus();
    }
}

void DesignScene::moveSelection(QPointF step, bool resize)
{
    for (QGraphicsItem *item : selectedItems()) {
        ElementGraphic *element = elementOf(item);
        if (!element)
            continue;
        if (resize)
            element->resizeTo(element->model().rect.normalized().size() + QSizeF(step.x(), step.y()));
        else
            element->setPos(element->pos() + step);
    }
    // Resizes are stored through here as well, since this is also where items change band.
    storeSelectedPositions();
}

void DesignScene::storeSelectedPositions()
{
    for (QGraphicsItem *item : selectedItems()) {
        if (ElementGraphic *element = elementOf(item))
            element->storePosition();
    }
    // Refs differ only when some item changed band; the scene is then rebuilt quietly and the
    // moved selection focused on its first item.
    if (const QList<ItemRef> now = moveToBandsUnderThem(); now != selectedRefs()) {
        {
            const QSignalBlocker quiet(this);
            populate();
            select(now, std::optional(now.first()));
        }
        emit bandChosen();
    }
    // Emitted after every store, whether or not an item changed band.
    emit geometryEdited();
}

BandRef DesignScene::currentBand() const
{
    // The remembered band is used only while its slot still exists; otherwise the current item's
    // band, else MasterData.
    if (m_currentBand && m_tpl.bandSlots().contains(*m_currentBand))
        return *m_currentBand;
    if (const std::optional<ItemRef> ref = currentRef())
        return ref->band;
    return BandType::MasterData;
}

} // namespace tarvo
