#pragma once
// The fields of a report item that a template file stores as attributes, one row each: the
// template reader and writer (reporttemplatexml.cpp) and the designer's property panel
// (designproperties.cpp) read and write items through these rows, so a field's name, the items
// that have it, its bounds and its default are said here once. ReportItem (reporttemplate.h)
// holds the values; a new field is its member there and its row here. What is no attribute (a
// text item's text, an image's picture, highlights) the reader, writer and panel handle
// themselves, and saved reports keep the fields that the paint path reads (reportfile.cpp).
#include "reportengine/reporttemplate.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>

namespace tarvo {

enum class ItemFieldType {
    Length,         // millimetres, a number from `min` to `max`
    Points,         // a font size, a number from `min` to `max`
    Flag,           // 0 or 1
    Text,           // as written
    Colour,         // #RRGGBB
    OptionalColour, // #RRGGBB, or none (an invalid colour)
    Choice,         // one of `choices`
};

struct ItemFieldChoice {
    QString key;     // in the file
    QString caption; // for people
    int value;
};

struct ItemField {
    QString attribute; // in the template file
    QString property;  // the designer panel's editor of it (its object name); empty: none of its own
    const char *label; // the panel's label, to translate
    ItemFieldType type;
    QList<ItemKind> kinds; // the items that have it
    std::function<QVariant(const ReportItem &)> get;
    std::function<void(ReportItem &, const QVariant &)> set;
    QVariant fallback; // what a new item has, and what a file that does not give the field means
    double min = 0, max = 0;
    bool signedForLines = false; // a width or height: a line runs in any direction, so down to -max
    QList<ItemFieldChoice> choices = {};
    // Whether the file writes the field; unset: when it differs from `fallback`.
    std::function<bool(const ReportItem &)> written = {};

    bool appliesTo(ItemKind kind) const { return kinds.contains(kind); }
    bool isWritten(const ReportItem &item) const { return written ? written(item) : get(item) != fallback; }
    double minFor(ItemKind kind) const { return signedForLines && kind == ItemKind::Line ? -max : min; }
};

// Every field, in the order a template file writes an item's attributes.
const QList<ItemField> &itemFields();
// The field of the attribute `attribute`; null for none.
const ItemField *itemField(QStringView attribute);

} // namespace tarvo
