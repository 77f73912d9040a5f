/*
 * Builds the one table of item fields that itemFields returns, in the order a file writes them.
 * Helper functions turn a ReportItem member, or a rectangle accessor, into a row whose get and set
 * exchange values as QVariant. Member rows take their fallback from a default-constructed
 * ReportItem and are written only when they differ from it. Geometry, alignment and symbology
 * rows, and the rows wrapped in always, are written every time. The table is built on the first
 * call to itemFields, and the pointers that itemField returns point into it.
 */
#include "reportengine/reportitemfields.h"

#include <QObject>

namespace tarvo {

namespace {

// The upper bound of every geometry field, and the lower bound of x and y when negated. Line width
// and border instead stop at maxLineWidth.
constexpr double maxLength = 2000; // mm, larger than any paper
constexpr double maxLineWidth = 50;

const QList<ItemKind> &allKinds = allItemKinds();
const QList<ItemKind> texts{ItemKind::Text};
const QList<ItemKind> barcodes{ItemKind::Barcode};

// Geometry rows read and write the item's rect through a QRectF getter and a setter function, and
// their fallback is 0. With signedForLines, minFor lets a line's width and height go down to
// -maxLength.
ItemField geometry(const char *attribute, const char *property, const char *label, double (QRectF::*get)() const,
                   void (*set)(QRectF &, double), double min, bool signedForLines)
{
    return {QLatin1String(attribute),
            QLatin1String(property),
            label,
            ItemFieldType::Length,
            allKinds,
            [get](const ReportItem &i) { return (i.rect.*get)(); },
            [set](ReportItem &i, const QVariant &v) { set(i.rect, v.toDouble()); },
            0.0,
            min,
            maxLength,
            signedForLines,
            {},
            [](const ReportItem &) { return true; }};
}

// Binds a member pointer: the getter wraps the member in a QVariant, and the setter converts it
// back with value<T>(), which yields a default T when the conversion fails. min and max stay 0
// unless length sets them.
template <class T>
ItemField member(const char *attribute, const char *property, const char *label, ItemFieldType type,
                 QList<ItemKind> kinds, T ReportItem::*m)
{
    return {QLatin1String(attribute),
            QLatin1String(property),
            label,
            type,
            std::move(kinds),
            [m](const ReportItem &i) { return QVariant::fromValue(i.*m); },
            [m](ReportItem &i, const QVariant &v) { i.*m = v.value<T>(); },
            QVariant::fromValue(ReportItem().*m)};
}

ItemField flag(const char *name, const char *label, bool ReportItem::*m, QList<ItemKind> kinds = texts)
{
    return member(name, name, label, ItemFieldType::Flag, std::move(kinds), m);
}

ItemField text(const char *name, const char *label, QList<ItemKind> kinds, QString ReportItem::*m)
{
    return member(name, name, label, ItemFieldType::Text, std::move(kinds), m);
}

ItemField length(const char *attribute, const char *property, const char *label, ItemFieldType type,
                 QList<ItemKind> kinds, double ReportItem::*m, double min, double max)
{
    ItemField field = member(attribute, property, label, type, std::move(kinds), m);
    field.min = min;
    field.max = max;
    return field;
}

// Makes the field written whatever its value, instead of the default rule of comparing it with the
// fallback.
ItemField always(ItemField field)
{
    field.written = [](const ReportItem &) { return true; };
    return field;
}

// Two rows share the one align member. Each row reads only the bits in its mask, and its setter
// clears those bits before adding the new value: with align Right|Bottom, setting align to Center
// gives HCenter|Bottom.
ItemField alignment(const char *name, const char *label, Qt::Alignment mask, Qt::Alignment fallback,
                    QList<ItemFieldChoice> choices)
{
    return {QLatin1String(name),
            QLatin1String(name),
            label,
            ItemFieldType::Choice,
            texts,
            [mask](const ReportItem &i) { return int(i.align & mask); },
            [mask](ReportItem &i, const QVariant &v) { i.align = (i.align & ~mask) | Qt::Alignment(v.toInt()); },
            int(fallback),
            0,
            0,
            false,
            std::move(choices),
            [](const ReportItem &) { return true; }};
}

// Offers every symbology with its file key, its caption and its enum value.
QList<ItemFieldChoice> symbologyChoices()
{
    QList<ItemFieldChoice> choices;
    for (Symbology s : allSymbologies())
        choices.append({symbologyKey(s), symbologyCaption(s), int(s)});
    return choices;
}

QList<ItemField> makeFields()
{
    ItemField symbology{QStringLiteral("symbology"),
                        QStringLiteral("symbology"),
                        QT_TR_NOOP("Symbology"),
                        ItemFieldType::Choice,
                        barcodes,
                        [](const ReportItem &i) { return int(i.symbology); },
                        [](ReportItem &i, const QVariant &v) {
                            // A number that is no symbology is ignored, so the item keeps its
                            // current symbology.
                            if (isSymbology(v.toInt()))
                                i.symbology = Symbology(v.toInt());
                        },
                        int(ReportItem().symbology),
                        0,
                        0,
                        false,
                        symbologyChoices(),
                        [](const ReportItem &) { return true; }};
    ItemField borderColour = member("borderColour", "borderColour", QT_TR_NOOP("Border colour"), ItemFieldType::Colour,
                                    texts, &ReportItem::borderColour);
    // The frame's colour goes with a frame only.
    borderColour.written = [](const ReportItem &i) { return i.border > 0; };
    // Attribute and panel property names differ where they would clash: the geometry width is
    // attribute w with property width, and the line width is attribute width with property
    // lineWidth.
    return {
        geometry(
            "x", "x", QT_TR_NOOP("X"), &QRectF::x, [](QRectF &r, double v) { r.moveLeft(v); }, -maxLength, false),
        geometry(
            "y", "y", QT_TR_NOOP("Y"), &QRectF::y, [](QRectF &r, double v) { r.moveTop(v); }, -maxLength, false),
        geometry(
            "w", "width", QT_TR_NOOP("Width"), &QRectF::width, [](QRectF &r, double v) { r.setWidth(v); }, 0, true),
        geometry(
            "h", "height", QT_TR_NOOP("Height"), &QRectF::height, [](QRectF &r, double v) { r.setHeight(v); }, 0, true),
        member("colour", "colour", QT_TR_NOOP("Colour"), ItemFieldType::Colour, allKinds, &ReportItem::colour),
        always(length("width", "lineWidth", QT_TR_NOOP("Line width"), ItemFieldType::Length,
                      {ItemKind::Line, ItemKind::Rect}, &ReportItem::lineWidth, 0, maxLineWidth)),
        // Edited in the panel through its font editor, with the size and the styles.
        always(member("font", "", QT_TR_NOOP("Font"), ItemFieldType::Text, texts, &ReportItem::font)),
        always(length("size", "size", QT_TR_NOOP("Size"), ItemFieldType::Points, texts, &ReportItem::size, 1, 500)),
        flag("bold", QT_TR_NOOP("Bold"), &ReportItem::bold),
        flag("italic", QT_TR_NOOP("Italic"), &ReportItem::italic),
        flag("underline", QT_TR_NOOP("Underline"), &ReportItem::underline),
        flag("grow", QT_TR_NOOP("Grow to fit"), &ReportItem::grow),
        flag("wrap", QT_TR_NOOP("Word wrap"), &ReportItem::wrap),
        alignment("align", QT_TR_NOOP("Align"), Qt::AlignHorizontal_Mask, Qt::AlignLeft,
                  {{QStringLiteral("left"), QObject::tr("Left"), Qt::AlignLeft},
                   {QStringLiteral("center"), QObject::tr("Center"), Qt::AlignHCenter},
                   {QStringLiteral("right"), QObject::tr("Right"), Qt::AlignRight},
                   {QStringLiteral("justify"), QObject::tr("Justify"), Qt::AlignJustify}}),
        alignment("valign", QT_TR_NOOP("Vertical"), Qt::AlignVertical_Mask, Qt::AlignTop,
                  {{QStringLiteral("top"), QObject::tr("Top"), Qt::AlignTop},
                   {QStringLiteral("center"), QObject::tr("Center"), Qt::AlignVCenter},
                   {QStringLiteral("bottom"), QObject::tr("Bottom"), Qt::AlignBottom}}),
        member("fill", "fill", QT_TR_NOOP("Fill"), ItemFieldType::OptionalColour, {ItemKind::Text, ItemKind::Rect},
               &ReportItem::fill),
        length("border", "border", QT_TR_NOOP("Border"), ItemFieldType::Length, texts, &ReportItem::border, 0,
               maxLineWidth),
        borderColour,
        text("format", QT_TR_NOOP("Format"), texts, &ReportItem::format),
        symbology,
        always(text("value", QT_TR_NOOP("Value"), barcodes, &ReportItem::value)),
        flag("showText", QT_TR_NOOP("Text under the bars"), &ReportItem::showText, barcodes),
        text("printIf", QT_TR_NOOP("Print if"), allKinds, &ReportItem::printIf),
        text("field", QT_TR_NOOP("Picture field"), {ItemKind::Image}, &ReportItem::field),
    };
}

} // namespace

// Built once, on first use, by a function-local static whose initialization C++ makes thread-safe.
// The returned reference stays valid for the rest of the program.
const QList<ItemField> &itemFields()
{
    static const QList<ItemField> fields = makeFields();
    return fields;
}

// A linear search by file attribute, not by panel property: "width" finds the line width row, and
// an unknown name gives null.
const ItemField *itemField(QStringView attribute)
{
    for (const ItemField &field : itemFields()) {
        if (field.attribute == attribute)
            return &field;
    }
    return nullptr;
}

} // namespace tarvo
