/*
 * Paints prepared pages through any QPainter and writes whole reports to PDF. paintPage turns each
 * item's millimetre rectangle into device dots from the device's logical DPI, then draws it
 * according to its kind. Text items go through paintText, which shares one font cache per
 * paintPage call. exportPdf opens a QSaveFile, sets up a QPdfWriter with the report's page layout,
 * and paints every page through paintAll, starting a new PDF page and advancing progress between
 * pages. Painter state is saved and restored around each page, so the caller's pen, brush and font
 * are unchanged afterwards.
 */
#include "reportengine/reportpainter.h"

#include "platform/errors.h"
#include "platform/workprogress.h"

#include <QFile>
#include <QHash>
#include <QObject>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace tarvo {

namespace {

// Draws the fill, then the highlight marker over it, then the border, then the text, so the text
// always ends up on top.
void paintText(QPainter &p, const PreparedItem &item, const QRectF &r, const PaintOptions &options,
               QHash<const ReportItem *, QFont> &fonts)
{
    const ReportItem &style = *item.source;
    if (style.fill.isValid())
        p.fillRect(r, style.fill);
    if (!options.highlight.isEmpty() && item.text.contains(options.highlight, Qt::CaseInsensitive))
        p.fillRect(r, QColor(255, 235, 59));
    if (style.border > 0) {
        // The border width is in millimetres: 0.5 mm at 1200 dpi becomes 0.5 * 1200 / 25.4, about
        // 23.6 dots.
        p.setPen(QPen(style.borderColour, style.border * p.device()->logicalDpiX() / 25.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    // Items that share one source ReportItem build their QFont only once per page.
    auto font = fonts.find(&style);
    if (font == fonts.end())
        font = fonts.insert(&style, style.qfont());
    p.setFont(*font);
    p.setPen(style.colour);
    // The template's alignment flags are combined with word wrapping only when the item asks to
    // wrap.
    p.drawText(r, int(style.align) | (style.wrap ? Qt::TextWordWrap : 0), item.text);
}

// Scales the image to fit inside the rectangle while keeping its aspect ratio, and centres it. For
// example, a 200x100 image in a 50x50 rectangle is drawn 50x25, 12.5 down from the top. A null
// image or an empty rectangle draws nothing.
void paintImage(QPainter &p, const QImage &image, const QRectF &r)
{
    if (image.isNull() || r.isEmpty())
        return;
    QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
    const QRectF target(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2, size.width(),
                        size.height());
    p.drawImage(target, image);
}

} // namespace

void paintPage(QPainter &p, const PreparedPage &page, const PaintOptions &options)
{
    // Horizontal and vertical resolution are taken separately because a device may differ in the
    // two directions; at 1200 dpi one millimetre is about 47.24 dots.
    const double dotsPerMm = p.device()->logicalDpiX() / 25.4;
    const double dotsPerMmY = p.device()->logicalDpiY() / 25.4;
    QHash<const ReportItem *, QFont> fonts;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const PreparedItem &item : page.items) {
        const ReportItem &style = *item.source;
        const QRectF r(item.rect.x() * dotsPerMm, item.rect.y() * dotsPerMmY, item.rect.width() * dotsPerMm,
                       item.rect.height() * dotsPerMmY);
        const QPen pen(style.colour, style.lineWidth * dotsPerMm);
        switch (style.kind) {
        case ItemKind::Text:
            paintText(p, item, r, options, fonts);
            break;
        case ItemKind::Line:
            p.setPen(pen);
            // A line runs from the rectangle's top-left to its bottom-right corner, so a rectangle
            // with zero height gives a horizontal rule.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ItemKind::Rect:
            // A rectangle with zero line width gets no outline, and one with an invalid fill
            // colour gets no brush.
            p.setPen(style.lineWidth > 0 ? pen : QPen(Qt::NoPen));
            p.setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush(Qt::NoBrush));
            p.drawRect(r);
            break;
        case ItemKind::Image:
            paintImage(p, item.image, r);
            break;
        case ItemKind::Barcode:
            // The barcode is drawn in millimetre coordinates: the scale maps item.rect onto dots,
            // and restore undoes the scale before the next item.
            p.save();
            p.scale(dotsPerMm, dotsPerMmY);
            paintBarcode(p, item.rect, style.symbology, item.text, style.showText, style.colour);
            p.restore();
            break;
        }
    }
    p.restore();
}

void exportPdf(const PreparedReport &report, const QString &path)
{
    // The file appears only when whole: a cancelled or failed export leaves what was there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot write the file %1.").arg(path));
    QPdfWriter writer(&file);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Tarvo"));
    // Painter coordinates become 1200ths of an inch; paintPage derives its dots per millimetre
    // from this value.
    writer.setResolution(1200);
    writer.setPageLayout(report.layout);
    QPainter painter;
    if (!painter.begin(&writer))
        throw FileError(QStringLiteral("Cannot write the file %1.").arg(path));
    WorkProgress progress(QObject::tr("Writing page %1"), report.pages.size(), 1);
    // paintAll calls this only between pages, so no blank page is added at the end. It always
    // returns true, so painting only stops when advanceOrAbort leaves by throwing.
    paintAll(painter, report, 0, int(report.pages.size()) - 1, [&] {
        progress.advanceOrAbort();
        writer.newPage();
        return true;
    });
    // Ending the painter finishes the PDF stream; only then does commit replace the target file.
    if (!painter.end() || !file.commit())
        throw FileError(QStringLiteral("Cannot write the file %1.").arg(path));
}

} // namespace tarvo
