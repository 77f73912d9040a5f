/*
 * Implements the report template's band model and the queries over it. Band types map to XML names
 * and translatable captions through a table indexed by the enum, which is checked at compile time.
 * Page bands live in the ordered list m_bands, while group and detail bands are optional members
 * of groups and detail; the BandRef functions route between the two through ownedBand. bandSlots
 * gives the print order, and visitExpressions walks it to read or rewrite every expression, which
 * missingFields and renameGroup rely on. tableLayout builds a starter template with one column per
 * data field.
 */
#include "reportengine/reporttemplate.h"

#include "reportengine/reportdataset.h"
#include "reportengine/reportexpression.h"

#include <QCoreApplication>
#include <algorithm>

namespace tarvo {

namespace {

struct BandTypeInfo {
    BandType type;
    const char *name;    // in the XML
    const char *caption; // for people
};

// In the order of the enum.
constexpr BandTypeInfo bandTypes[] = {
    {BandType::ReportTitle, "reportTitle", QT_TRANSLATE_NOOP("Report", "Report title")},
    {BandType::PageHeader, "pageHeader", QT_TRANSLATE_NOOP("Report", "Page header")},
    {BandType::MasterData, "masterData", QT_TRANSLATE_NOOP("Report", "Master data")},
    {BandType::Summary, "summary", QT_TRANSLATE_NOOP("Report", "Summary")},
    {BandType::PageFooter, "pageFooter", QT_TRANSLATE_NOOP("Report", "Page footer")},
    {BandType::GroupHeader, "groupHeader", QT_TRANSLATE_NOOP("Report", "Group header")},
    {BandType::GroupFooter, "groupFooter", QT_TRANSLATE_NOOP("Report", "Group footer")},
    {BandType::DetailHeader, "detailHeader", QT_TRANSLATE_NOOP("Report", "Detail header")},
    {BandType::DetailData, "detailData", QT_TRANSLATE_NOOP("Report", "Detail data")},
    {BandType::DetailFooter, "detailFooter", QT_TRANSLATE_NOOP("Report", "Detail footer")},
};

// Requires that every row's index equals its enum value and that there is one row per value up to
// DetailFooter, so infoOf can index the table directly. Adding an enum value without a matching
// row stops compilation.
static_assert(
    [] {
        for (int i = 0; i < int(std::size(bandTypes)); ++i) {
            if (int(bandTypes[i].type) != i)
                return false;
        }
        return int(std::size(bandTypes)) == int(BandType::DetailFooter) + 1;
    }(),
    "bandTypes lists every band type in the order of the enum");

const BandTypeInfo &infoOf(BandType type)
{
    return bandTypes[int(type)];
}

} // namespace

QString bandTypeName(BandType type)
{
    return QLatin1String(infoOf(type).name);
}

QString bandCaption(BandType type)
{
    // QT_TRANSLATE_NOOP only marks the caption for translation; the translation is looked up here,
    // on each call.
    return QCoreApplication::translate("Report", infoOf(type).caption);
}

// Accepts any int and returns true only for the five listed kinds, so a number read from a file
// can be checked before it is used as a kind.
bool isItemKind(int number)
{
    switch (ItemKind(number)) {
    case ItemKind::Text:
    case ItemKind::Line:
    case ItemKind::Rect:
    case ItemKind::Image:
    case ItemKind::Barcode:
        return true;
    }
    return false;
}

const QList<ItemKind> &allItemKinds()
{
    // Counts up from 0 until the first number that is not a kind, so the list holds kinds numbered
    // consecutively from 0. It is built once, on first use.
    static const QList<ItemKind> kinds = [] {
        QList<ItemKind> made;
        for (int number = 0; isItemKind(number); ++number)
            made << ItemKind(number);
        return made;
    }();
    return kinds;
}

const QList<BandType> &allBandTypes()
{
    // Only the five page bands are listed; group and detail types are left out, and isPageBand
    // relies on that.
    static const QList<BandType> types{BandType::ReportTitle, BandType::PageHeader, BandType::MasterData,
                                       BandType::Summary, BandType::PageFooter};
    return types;
}

QFont ReportItem::qfont() const
{
    // The family and the other attributes come from the stored font; then the item's own size,
    // bold, italic and underline fields override them.
    QFont f(font);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QPageLayout PageSetup::layout() const
{
    return QPageLayout(size, orientation, margins, QPageLayout::Millimeter);
}

// Margins are always read back in millimetres, whatever unit the given layout uses.
void PageSetup::setLayout(const QPageLayout &layout)
{
    size = layout.pageSize();
    orientation = layout.orientation();
    margins = layout.margins(QPageLayout::Millimeter);
}

const ReportBand *ReportTemplate::band(BandType type) const
{
    for (const ReportBand &b : m_bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

ReportBand *ReportTemplate::band(BandType type)
{
    // Non-const access: a copy of the template that shares the bands gets its own before an edit.
    for (ReportBand &b : m_bands) {
        if (b.type == type)
            return &b;
    }
    return nullptr;
}

// Calls detach on every item list, including those of the optional group and detail bands, so no
// item list stays shared with another copy of the template.
void ReportTemplate::detach()
{
    auto own = [](std::optional<ReportBand> &band) {
        if (band)
            band->items.detach();
    };
    for (ReportBand &band : m_bands) // non-const iteration gives the list of bands its own copy
        band.items.detach();
    for (ReportGroup &group : groups) {
        own(group.header);
        own(group.footer);
    }
    if (detail) {
        own(detail->header);
        own(detail->data);
        own(detail->footer);
    }
}

// Returns the existing band if there is one, so there is at most one band per type. Otherwise it
// inserts the new band before the first band with a higher enum value, which keeps m_bands in enum
// order. For example, with [ReportTitle, MasterData], adding PageHeader puts it before MasterData.
// The returned reference may be invalidated by a later insert or removal.
ReportBand &ReportTemplate::addBand(BandType type)
{
    if (ReportBand *existing = band(type))
        return *existing;
    const auto pos = std::find_if(m_bands.begin(), m_bands.end(),
                                  [type](const ReportBand &b) { return int(b.type) > int(type); });
    ReportBand created;
    created.type = type;
    return *m_bands.insert(pos, created);
}

void ReportTemplate::removeBand(BandType type)
{
    m_bands.removeIf([type](const ReportBand &b) { return b.type == type; });
}

// Lists bands in print order: group headers from outer to inner, then group footers from inner to
// outer. With two groups the order is GroupHeader 0, GroupHeader 1, MasterData, GroupFooter 1,
// GroupFooter 0. Page slots are listed whether or not the band exists, and detail slots only when
// there is a detail.
QList<BandRef> ReportTemplate::bandSlots() const
{
    QList<BandRef> places{BandType::ReportTitle, BandType::PageHeader};
    for (int g = 0; g < groups.size(); ++g)
        places << BandRef(BandType::GroupHeader, g);
    places << BandType::MasterData;
    if (detail)
        places << BandType::DetailHeader << BandType::DetailData << BandType::DetailFooter;
    for (int g = int(groups.size()) - 1; g >= 0; --g)
        places << BandRef(BandType::GroupFooter, g);
    places << BandType::Summary << BandType::PageFooter;
    return places;
}

namespace {

// The optional band a group or the detail holds for `ref`; null for the page's own bands and
// for groups or a detail that are not there.
template <class Template> auto ownedBand(Template &t, const BandRef &ref) -> decltype(&t.detail->data)
{
    // The decltype return type makes this a pointer to the optional band, const when Template is
    // const. An out-of-range group index gives null.
    const bool inGroup = ref.type == BandType::GroupHeader || ref.type == BandType::GroupFooter;
    if (inGroup) {
        if (ref.group < 0 || ref.group >= t.groups.size())
            return nullptr;
        auto &group = t.groups[ref.group];
        return ref.type == BandType::GroupHeader ? &group.header : &group.footer;
    }
    if (!t.detail)
        return nullptr;
    switch (ref.type) {
    case BandType::DetailHeader:
        return &t.detail->header;
    case BandType::DetailData:
        return &t.detail->data;
    case BandType::DetailFooter:
        return &t.detail->footer;
    default:
        return nullptr;
    }
}

bool isPageBand(BandType type)
{
    return allBandTypes().contains(type);
}

} // namespace

// Page band types are looked up in m_bands; other types return the optional's content only when it
// is engaged.
const ReportBand *ReportTemplate::bandAt(const BandRef &ref) const
{
    if (isPageBand(ref.type))
        return band(ref.type);
    const auto *owned = ownedBand(*this, ref);
    return owned && *owned ? &**owned : nullptr;
}

ReportBand *ReportTemplate::bandAt(const BandRef &ref)
{
    if (isPageBand(ref.type))
        return band(ref.type);
    auto *owned = ownedBand(*this, ref);
    return owned && *owned ? &**owned : nullptr;
}

// Creates a missing group or detail band in place. It returns null only for an unknown group, or
// for a detail type when there is no detail.
ReportBand *ReportTemplate::addBandAt(const BandRef &ref)
{
    if (isPageBand(ref.type))
        return &addBand(ref.type);
    auto *owned = ownedBand(*this, ref);
    if (!owned)
        return nullptr;
    if (!*owned) {
        ReportBand created;
        created.type = ref.type;
        *owned = created;
    }
    return &**owned;
}

// Resetting the optional empties the band but keeps the group or detail that held it.
void ReportTemplate::removeBandAt(const BandRef &ref)
{
    if (isPageBand(ref.type))
        removeBand(ref.type);
    else if (auto *owned = ownedBand(*this, ref))
        owned->reset();
}

// Collects page bands in list order, then each group's header and footer, then the detail's three
// bands, skipping any that are absent. The pointers become invalid once bands are added or
// removed.
QList<const ReportBand *> ReportTemplate::allBands() const
{
    QList<const ReportBand *> all;
    for (const ReportBand &b : m_bands)
        all << &b;
    auto add = [&](const std::optional<ReportBand> &b) {
        if (b)
            all << &*b;
    };
    for (const ReportGroup &g : groups) {
        add(g.header);
        add(g.footer);
    }
    if (detail) {
        add(detail->header);
        add(detail->data);
        add(detail->footer);
    }
    return all;
}

QString templateProblem(const QString &source, int line, const QString &problem, int column)
{
    const QString where = line <= 0     ? QString()
                          : column <= 0 ? QStringLiteral(", line %1").arg(line)
                                        : QStringLiteral(", line %1, column %2").arg(line).arg(column);
    return QStringLiteral("Report template \"%1\"%2: %3").arg(source, where, problem);
}

QString ReportTemplate::problemAt(int line, const QString &problem) const
{
    return templateProblem(sourceName, line, problem);
}

namespace {

// Calls visit(expression, bracketed, line) for every expression of `t`, a text item's text as a
// text with [expressions] (bracketed), the others bare; `t` may be const or not.
template <class Template, class Visit> void visitExpressions(Template &t, Visit visit)
{
    // Every page slot is visited, so every existing band is reached, in print order. When t is not
    // const, visit receives references to the stored strings and may rewrite them.
    for (const BandRef &slot : t.bandSlots()) {
        auto *band = t.bandAt(slot);
        if (!band)
            continue;
        visit(band->printIf, false, band->line);
        for (auto &item : band->items) {
            visit(item.printIf, false, item.line);
            for (auto &h : item.highlights)
                visit(h.condition, false, item.line);
            if (item.kind == ItemKind::Text)
                visit(item.text, true, item.line);
            if (item.kind == ItemKind::Barcode)
                visit(item.value, false, item.line);
        }
    }
    for (auto &g : t.groups)
        visit(g.condition, false, g.line);
    for (auto &v : t.variables)
        visit(v.expression, false, v.line);
}

} // namespace

// Reports each unknown name only once, with the line where it is first used. Image fields are
// checked separately because they are plain field names rather than expressions.
QList<NameUse> ReportTemplate::missingFields(const ReportDataSet &data) const
{
    QList<NameUse> missing;
    auto note = [&](const QString &name, int line) {
        if (data.columnIndex(name) < 0
            && std::none_of(missing.begin(), missing.end(), [&](const NameUse &use) { return use.name == name; }))
            missing << NameUse{name, line};
    };
    visitExpressions(*this, [&](const QString &text, bool bracketed, int line) {
        const ReportExpression e = bracketed ? ReportExpression::parse(text) : ReportExpression::parseExpression(text);
        for (const QString &name : e.fieldNames(data.name()))
            note(name, line);
    });
    for (const ReportBand *b : allBands()) {
        for (const ReportItem &item : b->items) {
            if (item.kind == ItemKind::Image && !item.field.isEmpty())
                note(item.field, item.line);
        }
    }
    return missing;
}

void ReportTemplate::renameGroup(int index, const QString &name)
{
    const QString old = groups[index].name;
    groups[index].name = name;
    // After the group's own name changes, every expression that refers to the old scope name is
    // rewritten to use the new one.
    visitExpressions(*this, [&](QString &text, bool bracketed, int) {
        text = ReportExpression::renameScope(text, bracketed, old, name);
    });
}

// Returns one line per missing field, or an empty string when nothing is missing.
QString ReportTemplate::missingFieldsProblem(const ReportDataSet &data) const
{
    QStringList problems;
    for (const NameUse &use : missingFields(data))
        problems << problemAt(use.line,
                              QStringLiteral("data set \"%1\" has no field \"%2\"").arg(data.name(), use.name));
    return problems.join(QLatin1Char('\n'));
}

// Gives each data field an equal share of the printable width of the default page; for example,
// 180 mm across 4 fields makes 45 mm columns. With no fields the divisor stays 1. Every page band
// except Summary is created.
ReportTemplate ReportTemplate::tableLayout(const ReportDataSet &data, const QString &title)
{
    ReportTemplate t;
    t.title = title;
    const double width = t.page.layout().paintRect(QPageLayout::Millimeter).width();
    const int columns = std::max<qsizetype>(1, data.columns().size());
    const double columnWidth = width / columns;

    ReportItem caption;
    caption.rect = QRectF(0, 0, width, 10);
    caption.text = title;
    caption.size = 16;
    caption.bold = true;
    caption.align = Qt::AlignHCenter | Qt::AlignVCenter;
    for (BandType type : allBandTypes()) {
        if (type != BandType::Summary)
            t.addBand(type);
    }
    t.band(BandType::ReportTitle)->height = 14;
    t.band(BandType::ReportTitle)->items << caption;

    // References into the bands are taken only after all addBand calls, because each insertion may
    // move the list's elements.
    ReportBand &header = *t.band(BandType::PageHeader);
    header.height = 7;
    ReportBand &rows = *t.band(BandType::MasterData);
    rows.height = 6;
    for (int c = 0; c < data.columns().size(); ++c) {
        const QString &name = data.columns()[c];
        ReportItem head;
        head.rect = QRectF(c * columnWidth, 0, columnWidth, 6);
        head.text = name;
        head.bold = true;
        head.align = Qt::AlignLeft | Qt::AlignVCenter;
        header.items << head;
        ReportItem cell = head;
        cell.bold = false;
        // Data cells grow with their text and are aligned to the top, so multi-line values expand
        // the row downward.
        cell.grow = true;
        cell.align = Qt::AlignLeft | Qt::AlignTop;
        cell.text = ReportExpression::fieldReference(data.name(), name);
        rows.items << cell;
    }
    ReportItem rule;
    rule.kind = ItemKind::Line;
    // A rule at 6.5 mm, just below the 6 mm-tall headings and inside the 7 mm header band.
    rule.rect = QRectF(0, 6.5, width, 0);
    header.items << rule;

    ReportBand &footer = *t.band(BandType::PageFooter);
    footer.height = 8;
    ReportItem pages;
    pages.rect = QRectF(0, 2, width, 6);
    // The page numbers are written in brackets because text items are parsed as text with
    // bracketed expressions.
    pages.text = QStringLiteral("Page [Page#] of [TotalPages#]");
    pages.size = 8;
    pages.align = Qt::AlignRight | Qt::AlignVCenter;
    footer.items << pages;
    return t;
}

} // namespace tarvo
