#pragma once
// Barcodes of report items. libzint encodes the value; the symbol is drawn as vector shapes (one
// filled path of bars or modules, and the human-readable text as text), never as a picture, so
// it prints sharp on any device and scans from the PDF. Lengths are millimetres.
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;
class QRectF;

namespace tarvo {

enum class Symbology { Code128, Ean13, QrCode, DataMatrix };
// Whether a stored number is a symbology; its switch has no default, so a symbology appended to
// the enum fails the warning-as-error build there until it is listed.
bool isSymbology(int number);
const QList<Symbology> &allSymbologies();      // in declaration order
QString symbologyKey(Symbology symbology);     // in templates, e.g. "ean13"
QString symbologyCaption(Symbology symbology); // for people, e.g. "EAN-13"
// A value the symbology encodes, for the designer when the item's own value gives none.
QString sampleValue(Symbology symbology);

// Human-readable text under a linear symbol.
struct BarcodeCaption {
    QPointF baseline; // the start, centre or end of the text's baseline, after `align`
    double size = 0;  // the font's pixel size
    double width = 0; // the room it may take; 0: any
    Qt::Alignment align = Qt::AlignHCenter;
    QString text;
};

// A symbol laid into a box, quiet zones included, centred: from the box's top-left corner.
struct BarcodeDrawing {
    QPainterPath modules; // the dark bars or modules, one path so that no seam shows between them
    QList<BarcodeCaption> captions;
};

// Why `value` cannot be encoded in `symbology` (libzint's reason); empty when it can.
QString barcodeProblem(Symbology symbology, const QString &value);
// The symbol of `value` fitted into a box of `size`: linear symbols fill it (bars as tall as the
// box leaves room for), square ones keep square modules. nullopt when the value cannot be encoded.
std::optional<BarcodeDrawing> drawBarcode(Symbology symbology, const QString &value, bool showText, QSizeF size);

// Paints a barcode item into `box` (painter units of a millimetre): the symbol in `colour`; for a
// value that cannot be encoded, a thin crossed frame; for an empty value, nothing.
void paintBarcode(QPainter &painter, const QRectF &box, Symbology symbology, const QString &value, bool showText,
                  const QColor &colour);

} // namespace tarvo
