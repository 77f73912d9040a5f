/*
 * Turns a value into a barcode with libzint and draws it as vector shapes in millimetres. encode
 * sets up a zint_symbol from the symbology table, which is indexed by the enum, and asks libzint
 * for vector output. drawBarcode reads that output into one path of dark modules plus captions,
 * scaled and centred in the box, and first re-encodes linear symbols with a bar height that
 * matches the box's shape. paintBarcode draws the result, or a crossed frame when encoding fails.
 * barcodeProblem encodes only to report libzint's reason.
 */
#include "reportengine/barcode.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <memory>
#include <zint.h>

namespace tarvo {

namespace {

// One row per symbology: the template key, an untranslated caption marked for the Report context,
// libzint's symbology id and a value that encodes.
struct SymbologyInfo {
    Symbology symbology;
    const char *key;     // in templates
    const char *caption; // for people
    int zintId;
    const char *sample;
};

// In the order of the enum.
constexpr SymbologyInfo symbologies[] = {
    {Symbology::Code128, "code128", QT_TRANSLATE_NOOP("Report", "Code 128"), BARCODE_CODE128, "Tarvo 128"},
    {Symbology::Ean13, "ean13", QT_TRANSLATE_NOOP("Report", "EAN-13"), BARCODE_EANX, "400638133393"},
    {Symbology::QrCode, "qr", QT_TRANSLATE_NOOP("Report", "QR code"), BARCODE_QRCODE, "https://example.org/tarvo"},
    {Symbology::DataMatrix, "datamatrix", QT_TRANSLATE_NOOP("Report", "DataMatrix"), BARCODE_DATAMATRIX, "Tarvo"},
};

// Checked at compile time: entry i holds the symbology whose value is i, and the table has one
// entry for each value up to DataMatrix. infoOf's direct indexing depends on both.
static_assert(
    [] {
        for (int i = 0; i < int(std::size(symbologies)); ++i) {
            if (int(symbologies[i].symbology) != i)
                return false;
        }
        return int(std::size(symbologies)) == int(Symbology::DataMatrix) + 1;
    }(),
    "symbologies lists every symbology in the order of the enum");

// Indexes the table without a bounds check, so `symbology` must be one of the listed values.
const SymbologyInfo &infoOf(Symbology symbology)
{
    return symbologies[int(symbology)];
}

// Converts between modules and libzint's vector units: a bar height of 50 modules spans 100 units.
constexpr int unitsPerModule = 2;     // of libzint's vector output at scale 1
constexpr float minimumBarHeight = 5; // modules: a box much flatter than the symbol narrows it instead
constexpr int qrErrorCorrection = 2;  // M: about 15 % of the symbol may be damaged

// Symbol frees the libzint symbol through ZBarcode_Delete on every return path of encode,
// including the early failures.
struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// libzint's reason without its "Error 275: " prefix.
QString reasonOf(const zint_symbol &symbol)
{
    // Compiled once; only a prefix at the very start is removed, so a reason without one comes
    // back unchanged.
    static const QRegularExpression prefix(QStringLiteral("^(Error|Warning) \\d+: "));
    return QString::fromUtf8(symbol.errtxt).remove(prefix);
}

// An encoded symbol, or the reason it cannot be one. `barHeight` (modules) sets how tall the
// bars of a linear symbol are.
Symbol encode(Symbology symbology, const QString &value, bool showText, QString *problem, float barHeight = 0)
{
    // libzint would take fewer digits as EAN-8 or an add-on, and a "+" as an add-on.
    const bool digitsOnly = std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // An empty value passes all_of but fails the length test, so it is rejected here too;
    // "400638133393" passes, "1234567" does not.
    if (symbology == Symbology::Ean13 && (!digitsOnly || value.size() < 12 || value.size() > 13)) {
        *problem = QCoreApplication::translate("Report", "EAN-13 takes 12 digits, or 13 with the check digit");
        return nullptr;
    }
    const QByteArray utf8 = value.toUtf8();
    // The limit counts UTF-8 bytes, so a non-ASCII character uses two to four of them.
    if (utf8.size() > ZINT_MAX_DATA_LEN) {
        *problem = QCoreApplication::translate("Report", "the value is longer than %1 bytes").arg(ZINT_MAX_DATA_LEN);
        return nullptr;
    }
    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        *problem = QCoreApplication::translate("Report", "out of memory");
        return nullptr;
    }
    symbol->symbology = infoOf(symbology).zintId;
    symbol->input_mode = UNICODE_MODE;
    // Quiet zones are part of the vector, so the drawing's size and centring include them.
    symbol->output_options = BARCODE_QUIET_ZONES;
    symbol->show_hrt = showText ? 1 : 0;
    // 0 leaves libzint's own bar height, which drawBarcode reads back after its first call.
    if (barHeight > 0)
        symbol->height = barHeight;
    if (symbology == Symbology::QrCode)
        symbol->option_1 = qrErrorCorrection;
    // Restricts DataMatrix to square sizes.
    if (symbology == Symbology::DataMatrix)
        symbol->option_3 = DM_SQUARE;
    // Results below ZINT_ERROR are warnings and still give a symbol. The vector buffer is built
    // only after a successful encode, and drawBarcode reads it.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()))
            >= ZINT_ERROR
        || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR) {
        *problem = reasonOf(*symbol);
        return nullptr;
    }
    return symbol;
}

Qt::Alignment alignmentOf(int halign)
{
    return halign == 1 ? Qt::AlignLeft : halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
}

// The crossed frame for a value that cannot be encoded: a thin grey outline with both diagonals.
void paintPlaceholder(QPainter &p, const QRectF &box)
{
    p.setPen(QPen(QColor(150, 150, 150), 0.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

// Example: text 300 units wide at pixel size 100, with size 3, is 9 mm wide. With a width of 6 the
// shrink is 2/3, the scale 0.02 and the drawn width 6 mm, placed at x = 0, -6 or -3 for left,
// right or centre alignment.
void paintCaption(QPainter &p, const BarcodeCaption &caption, const QColor &colour)
{
    // Drawn at a pixel size of 100 and scaled: painter units here are millimetres.
    constexpr double nominal = 100;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(int(nominal));
    const double natural = QFontMetricsF(font).horizontalAdvance(caption.text) * caption.size / nominal;
    // A font wider than libzint's own keeps to the room it gives.
    const double shrink = caption.width > 0 && natural > caption.width ? caption.width / natural : 1.0;
    const double scale = caption.size / nominal * shrink;
    const double width = natural * shrink;
    const double x = caption.align == Qt::AlignLeft ? 0 : caption.align == Qt::AlignRight ? -width : -width / 2;
    // save and restore stop the translate and scale from carrying into the next caption or the
    // caller's drawing.
    p.save();
    p.translate(caption.baseline + QPointF(x, 0));
    p.scale(scale, scale);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPointF(0, 0), caption.text);
    p.restore();
}

} // namespace

// Casts any int and lets the switch decide, so 4 or -1 fall through to false.
bool isSymbology(int number)
{
    switch (Symbology(number)) {
    case Symbology::Code128:
    case Symbology::Ean13:
    case Symbology::QrCode:
    case Symbology::DataMatrix:
        return true;
    }
    return false;
}

const QList<Symbology> &allSymbologies()
{
    // Built once, counting up from 0 until isSymbology first rejects a number; this relies on the
    // enum values being contiguous from 0.
    static const QList<Symbology> all = [] {
        QList<Symbology> made;
        for (int number = 0; isSymbology(number); ++number)
            made << Symbology(number);
        return made;
    }();
    return all;
}

QString symbologyKey(Symbology symbology)
{
    return QLatin1String(infoOf(symbology).key);
}

QString symbologyCaption(Symbology symbology)
{
    // Uses the same Report context as QT_TRANSLATE_NOOP in the table, so the marked caption finds
    // its translation.
    return QCoreApplication::translate("Report", infoOf(symbology).caption);
}

QString sampleValue(Symbology symbology)
{
    return QLatin1String(infoOf(symbology).sample);
}

QString barcodeProblem(Symbology symbology, const QString &value)
{
    QString problem;
    // An empty value reports no problem without encoding, in line with paintBarcode, which draws
    // nothing for it; the encoded symbol is discarded.
    if (!value.isEmpty())
        encode(symbology, value, false, &problem);
    return problem;
}

std::optional<BarcodeDrawing> drawBarcode(Symbology symbology, const QString &value, bool showText, QSizeF size)
{
    QString problem;
    Symbol symbol = encode(symbology, value, showText, &problem);
    // An empty box gives nullopt even for a value that encodes.
    if (!symbol || size.isEmpty())
        return std::nullopt;
    // Symbols that libzint reports as fixed ratio keep the first encoding and are fitted as they
    // are.
    if (!(ZBarcode_Cap(symbol->symbology, ZINT_CAP_FIXED_RATIO) & ZINT_CAP_FIXED_RATIO)) {
        // Bars as tall as the box's shape asks: what is not bar (text, quiet zones) stays.
        const zint_vector &v = *symbol->vector;
        // Example: a vector of 200 × 110 units with a bar height of 50 modules leaves other = 10.
        // For a box of 50 × 20 mm, wanted = (200 · 20 / 50 − 10) / 2 = 35 modules, which gives a
        // 200 × 80 vector, the box's shape.
        const float other = v.height - symbol->height * unitsPerModule;
        const float wanted = float(v.width * size.height() / size.width() - other) / unitsPerModule;
        // When the box asks for less than minimumBarHeight, the floor wins, and the uniform scale
        // below then fits by height, leaving space on both sides.
        symbol = encode(symbology, value, showText, &problem, std::max(minimumBarHeight, wanted));
        if (!symbol)
            return std::nullopt;
    }
    const zint_vector &v = *symbol->vector;
    // One uniform scale, the smaller of the two ratios, so the whole symbol fits, and origin
    // centres what is left over. For example, 200 × 80 units in 50 × 20 mm gives scale 0.25 and
    // origin (0, 0).
    const double scale = std::min(size.width() / v.width, size.height() / v.height);
    const QPointF origin((size.width() - v.width * scale) / 2, (size.height() - v.height * scale) / 2);
    BarcodeDrawing drawing;
    // Runs of modules may overlap where libzint joins them: the winding rule fills overlaps once.
    drawing.modules.setFillRule(Qt::WindingFill);
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next) {
        if (r->colour == -1) // the foreground; others are the background's spaces
            drawing.modules.addRect(origin.x() + r->x * scale, origin.y() + r->y * scale, r->width * scale,
                                    r->height * scale);
    }
    for (const zint_vector_string *s = v.strings; s; s = s->next) {
        // libzint's text position, font size and width are in vector units and are scaled into
        // millimetres like the bars.
        drawing.captions << BarcodeCaption{origin + QPointF(s->x, s->y) * scale, s->fsize * scale, s->width * scale,
                                           alignmentOf(s->halign),
                                           QString::fromUtf8(reinterpret_cast<const char *>(s->text))};
    }
    return drawing;
}

void paintBarcode(QPainter &painter, const QRectF &box, Symbology symbology, const QString &value, bool showText,
                  const QColor &colour)
{
    // Nothing at all is painted, not even the placeholder, for an empty value or box.
    if (value.isEmpty() || box.isEmpty())
        return;
    const std::optional<BarcodeDrawing> drawing = drawBarcode(symbology, value, showText, box.size());
    painter.save();
    if (!drawing) {
        paintPlaceholder(painter, box);
    } else {
        // The drawing's coordinates start at the box's top-left corner.
        painter.translate(box.topLeft());
        // fillPath draws no outline, so bars keep their exact width.
        painter.fillPath(drawing->modules, colour);
        for (const BarcodeCaption &caption : drawing->captions)
            paintCaption(painter, caption, colour);
    }
    painter.restore();
}

} // namespace tarvo
