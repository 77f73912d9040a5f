/*
 * Renders a prepared report as one self-contained HTML document with one paper-sized box per page,
 * positioned in millimetres. Text items become absolutely positioned divs styled from their
 * template item, and pictures become img elements carrying inline PNG data. The lines, rectangles
 * and barcodes of a page are gathered into a single SVG that covers that page. Item rectangles are
 * shifted by the left and top margins, because they are measured from the printable area.
 * exportHtml writes the result through QSaveFile and throws FileError when opening, writing or
 * committing fails.
 */
#include "reportengine/reportexport.h"

#include "platform/errors.h"
#include "platform/workprogress.h"

#include <QBuffer>
#include <QObject>
#include <QPainterPath>
#include <QSaveFile>

namespace tarvo {

namespace {

// Every CSS length is written with two decimals and the mm unit, so 3.5 becomes "3.50mm".
QString mm(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString box(const QRectF &r)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
}

QString textStyle(const ReportItem &s)
{
    // The family comes from the template: keep only what a font name needs, so it cannot
    // carry further CSS into the page.
    QString family;
    for (QChar c : s.font) {
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            family += c;
    }
    QString css = QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                      .arg(family, QString::number(s.size), s.colour.name());
    if (s.bold)
        css += QStringLiteral("font-weight:bold;");
    if (s.italic)
        css += QStringLiteral("font-style:italic;");
    if (s.underline)
        css += QStringLiteral("text-decoration:underline;");
    if (s.fill.isValid())
        css += QStringLiteral("background:%1;").arg(s.fill.name());
    // Inside the item's box, as the printed frame keeps the text's place.
    if (s.border > 0)
        css += QStringLiteral("border:%1 solid %2;box-sizing:border-box;").arg(mm(s.border), s.borderColour.name());
    // Without wrap, white-space:pre overrides the stylesheet's pre-wrap, so long lines are clipped
    // by the box instead of being broken.
    if (!s.wrap)
        css += QStringLiteral("white-space:pre;");
    // Horizontal alignment tests centre, then right, then justify; left needs no rule because it
    // is the default.
    if (s.align & Qt::AlignHCenter)
        css += QStringLiteral("text-align:center;");
    else if (s.align & Qt::AlignRight)
        css += QStringLiteral("text-align:right;");
    else if (s.align & Qt::AlignJustify)
        css += QStringLiteral("text-align:justify;");
    // Vertical centre and bottom turn the div into a flex column, because a plain block does not
    // place its content vertically.
    if (s.align & Qt::AlignVCenter)
        css += QStringLiteral("display:flex;flex-direction:column;justify-content:center;");
    else if (s.align & Qt::AlignBottom)
        css += QStringLiteral("display:flex;flex-direction:column;justify-content:flex-end;");
    return css;
}

// Encodes the picture as PNG in memory and inlines it as base64, so the HTML file needs no
// separate image files.
QString pngDataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Lines and rectangles go into one SVG per page whose user unit is the millimetre.
QString shape(const PreparedItem &item, const QPointF &origin)
{
    // A line runs from its rectangle's top-left corner to its bottom-right corner, so a line with
    // a negative width or height runs left or up. A rectangle gets "none" as its fill without a
    // valid fill colour, and as its stroke when its line width is zero.
    const ReportItem &s = *item.source;
    const QRectF r = item.rect.translated(origin);
    if (s.kind == ItemKind::Line)
        return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>")
            .arg(r.left())
            .arg(r.top())
            .arg(r.right())
            .arg(r.bottom())
            .arg(s.colour.name())
            .arg(s.lineWidth);
    return QStringLiteral(
               "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" stroke=\"%6\" stroke-width=\"%7\"/>")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(s.fill.isValid() ? s.fill.name() : QStringLiteral("none"),
             s.lineWidth > 0 ? s.colour.name() : QStringLiteral("none"))
        .arg(s.lineWidth);
}

// A barcode as SVG in millimetres: its modules as one path, its text as text, or the crossed
// frame of a value that cannot be encoded.
QString barcodeShape(const PreparedItem &item, const QPointF &origin)
{
    const ReportItem &s = *item.source;
    const QRectF r = item.rect.translated(origin);
    // Nothing is drawn for an empty value or for a rectangle without area.
    if (item.text.isEmpty() || r.isEmpty())
        return {};
    const std::optional<BarcodeDrawing> drawing = drawBarcode(s.symbology, item.text, s.showText, r.size());
    // When drawBarcode gives no drawing, a grey frame is drawn around the rectangle. After Z
    // closes the frame back at the top-left corner, the path adds both diagonals.
    if (!drawing)
        return QStringLiteral("<path d=\"M%1 %2H%3V%4H%1ZL%3 %4M%3 %2L%1 %4\" fill=\"none\" stroke=\"#969696\" "
                              "stroke-width=\"0.2\"/>")
            .arg(r.left())
            .arg(r.top())
            .arg(r.right())
            .arg(r.bottom());
    QString d;
    const QPainterPath &path = drawing->modules;
    // Each element of the module path becomes a move or a line in the SVG path data, offset by the
    // item's corner, because the drawing is measured from the item's own top-left.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        d += QStringLiteral("%1%2 %3").arg(e.isMoveTo() ? u'M' : u'L').arg(r.x() + e.x).arg(r.y() + e.y);
    }
    QString svg = QStringLiteral("<path d=\"%1\" fill=\"%2\" fill-rule=\"nonzero\"/>").arg(d, s.colour.name());
    for (const BarcodeCaption &c : drawing->captions) {
        // Caption alignment maps left to start, right to end and anything else to middle. Caption
        // text is stripped of control characters and escaped, like every other text written into
        // the page.
        const char *anchor = c.align == Qt::AlignLeft ? "start" : c.align == Qt::AlignRight ? "end" : "middle";
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"%3\" font-family=\"Arial,sans-serif\" "
                              "text-anchor=\"%4\" fill=\"%5\">%6</text>")
                   .arg(r.x() + c.baseline.x())
                   .arg(r.y() + c.baseline.y())
                   .arg(c.size)
                   .arg(QLatin1String(anchor), s.colour.name(), withoutControlCharacters(c.text).toHtmlEscaped());
    }
    return svg;
}

} // namespace

QByteArray htmlDocument(const PreparedReport &report)
{
    // The page box takes the full paper size while items sit inside the margins, so origin is the
    // top-left margin corner. The same size goes into @page with zero margin, so printing the HTML
    // keeps the report's paper size.
    const QSizeF page = report.layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = report.layout.margins(QPageLayout::Millimeter);
    const QPointF origin(margins.left(), margins.top());
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>%1</title>\n<style>\n"
                                  "body{margin:0;background:#808080}\n"
                                  ".page{position:relative;overflow:hidden;background:#fff;margin:0 auto 5mm auto;"
                                  "page-break-after:always}\n"
                                  ".page div,.page img{position:absolute;overflow:hidden;white-space:pre-wrap;"
                                  "line-height:1.15;margin:0}\n.page img{object-fit:contain}\n"
                                  ".page svg{position:absolute;left:0;top:0;width:100%;height:100%}\n"
                                  "@media print{body{background:none}.page{margin:0}}\n"
                                  "@page{size:%2 %3;margin:0}\n</style></head><body>\n")
                       .arg(withoutControlCharacters(report.title).toHtmlEscaped(), mm(page.width()),
                            mm(page.height()));
    // Progress counts pages and is advanced before each page is written.
    WorkProgress progress(QObject::tr("Writing page %1"), report.pages.size(), 1);
    for (const PreparedPage &p : report.pages) {
        progress.advanceOrAbort();
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                    .arg(mm(page.width()), mm(page.height()));
        // A page's shapes are collected and emitted after its text and images as one SVG. Because
        // it comes later in the page, the positioned SVG is painted above them.
        QString shapes;
        for (const PreparedItem &item : p.items) {
            const QRectF r = item.rect.translated(origin);
            switch (item.source->kind) {
            case ItemKind::Text:
                html += QStringLiteral("<div style=\"%1%2\">%3</div>\n")
                            .arg(box(r), textStyle(*item.source), withoutControlCharacters(item.text).toHtmlEscaped());
                break;
            case ItemKind::Image:
                if (!item.image.isNull())
                    html +=
                        QStringLiteral("<img style=\"%1\" src=\"%2\" alt=\"\"/>\n").arg(box(r), pngDataUrl(item.image));
                break;
            case ItemKind::Line:
            case ItemKind::Rect:
                shapes += shape(item, origin);
                break;
            case ItemKind::Barcode:
                shapes += barcodeShape(item, origin);
                break;
            }
        }
        // A page without lines, rectangles or barcodes gets no SVG element.
        if (!shapes.isEmpty())
            html += QStringLiteral("<svg viewBox=\"0 0 %1 %2\">%3</svg>\n")
                        .arg(page.width())
                        .arg(page.height())
                        .arg(shapes);
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

void exportHtml(const PreparedReport &report, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any step leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(htmlDocument(report)) < 0 || !file.commit())
        throw FileError(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
}

} // namespace tarvo
