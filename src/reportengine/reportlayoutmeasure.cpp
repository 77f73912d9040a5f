#include "reportengine/reportlayouter.h"

#include <QTextLayout>

namespace tarvo::reportlayout {

ExpressionContext Layouter::contextFor(const CompiledBand &band) const
{
    ExpressionContext c = m_context;
    c.scope = band.scope;
    c.group = band.group;
    c.wholeScope = band.wholeScope;
    return c;
}

// The width of a line of Western letters, digits and signs (which a text font holds itself,
// no tab stops) from the characters' advances; nullopt for any other text.
std::optional<double> Layouter::ownFontWidth(const CompiledItem &ci, const QString &text)
{
    double width = 0;
    for (const QChar c : text) {
        if (c.unicode() >= kOwnFontCharacters || c == u'\t')
            return std::nullopt;
        width += ci.advances[c.unicode()];
    }
    return width;
}

double Layouter::textHeight(const CompiledItem &ci, const QString &text) const
{
    const ReportItem &item = *ci.item;
    const int flags = int(item.align) | (item.wrap ? Qt::TextWordWrap : 0);
    const double width = item.rect.width() * dotsPerMm;
    // Most cells hold one short line, which its characters' advances or at least the
    // text's own advance tell much more cheaply than a layout.
    if (!text.contains(QLatin1Char('\n'))) {
        const std::optional<double> own = ownFontWidth(ci, text);
        if (own ? *own * kKerningAllowance <= width : ci.metrics->horizontalAdvance(text) <= width)
            return ci.metrics->height() / dotsPerMm;
    }
    return ci.metrics->boundingRect(QRectF(0, 0, width, 1e7), flags, text).height() / dotsPerMm;
}

MeasuredBand Layouter::measure(const CompiledBand &band) const
{
    MeasuredBand m;
    if (!band.band)
        return m;
    const ExpressionContext c = contextFor(band);
    m.height = band.band->height;
    for (const CompiledItem &ci : band.items) {
        if (!ci.printIf.isEmpty() && !ci.printIf.isTrue(c))
            continue;
        MeasuredItem mi;
        mi.source = &ci;
        mi.style = ci.item;
        for (const auto &[when, style] : ci.highlights) {
            if (when.isTrue(c)) {
                mi.style = style;
                break;
            }
        }
        mi.text = valueOf(ci, c);
        mi.top = ci.item->rect.y();
        mi.height = ci.item->rect.height();
        if (ci.metrics) {
            mi.height = std::max(mi.height, textHeight(ci, mi.text));
            m.height = std::max(m.height, band.band->height - ci.item->rect.bottom() + mi.top + mi.height);
        }
        m.items << mi;
    }
    return m;
}

bool Layouter::printable(const CompiledBand &band) const
{
    return band.band && (band.printIf.isEmpty() || band.printIf.isTrue(contextFor(band)));
}

QString Layouter::textsOf(const MeasuredBand &m)
{
    QStringList texts;
    for (const MeasuredItem &mi : m.items) {
        if (mi.source->item->kind == ItemKind::Text && !mi.text.trimmed().isEmpty())
            texts << mi.text.simplified();
    }
    return texts.join(QLatin1Char(' '));
}

// Lines of a growing text as they wrap at its width on the reference device.
QStringList Layouter::wrappedLines(const CompiledItem &ci, const QString &text)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(ci.item->wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, ci.item->qfont(), &m_device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(ci.item->rect.width() * dotsPerMm);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines;
}

// What an item shows: a text's text, expressions expanded, or a barcode's value.
QString Layouter::valueOf(const CompiledItem &ci, const ExpressionContext &c)
{
    switch (ci.item->kind) {
    case ItemKind::Text:
        return ci.expression.expand(c);
    case ItemKind::Barcode:
        return reportValueText(ci.expression.evaluate(c));
    default:
        return {};
    }
}

void Layouter::setNumber(PreparedItem &p, const CompiledItem &ci) const
{
    const int column = ci.expression.singleFieldColumn();
    if (column < 0 || m_context.row < 0 || m_context.row >= m_data.rowCount())
        return;
    const QVariant &v = m_data.value(m_context.row, column);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        p.number = v;
}

// A barcode whose symbology cannot encode its value prints as a placeholder; the report
// tells why, naming the value.
void Layouter::checkBarcode(const ReportItem &item, const QString &value)
{
    if (item.kind != ItemKind::Barcode || m_out->problems.size() >= maxProblems)
        return;
    const QString problem = barcodeProblem(item.symbology, value);
    if (problem.isEmpty())
        return;
    const QString shown = value.size() > longestValueShown ? value.left(longestValueShown) + QChar(0x2026) : value;
    const QString message = m_tpl.problemAt(item.line, QStringLiteral("the %1 barcode cannot encode \"%2\": %3")
                                                           .arg(symbologyCaption(item.symbology), shown, problem));
    if (!m_out->problems.contains(message))
        m_out->problems << message;
}

} // namespace tarvo::reportlayout
