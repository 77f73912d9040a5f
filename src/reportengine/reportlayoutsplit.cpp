#include "reportengine/reportlayouter.h"

#include <QTextLayout>

namespace tarvo::reportlayout {

// A band taller than a page: each page takes what fits. Growing texts continue line by line
// on the next page; other items that would cross the page's end move there whole.
void Layouter::split(const CompiledBand &band, MeasuredBand &m)
{
    struct Rest {
        MeasuredItem item;
        QStringList lines; // growing texts
    };
    QList<Rest> rest;
    for (const MeasuredItem &mi : m.items)
        rest << Rest{mi, mi.source->metrics ? wrappedLines(*mi.source, mi.text) : QStringList()};
    double offset = 0; // the band's part already placed
    double end = m.height;
    for (;;) {
        const double pieceEnd = offset + (m_footerTop - m_y);
        const bool freshPage = !m_bodyPlaced;
        MeasuredBand piece;
        for (qsizetype i = 0; i < rest.size();) {
            MeasuredItem &mi = rest[i].item;
            QStringList &lines = rest[i].lines;
            if (mi.top >= pieceEnd - epsilon) {
                ++i;
                continue;
            }
            MeasuredItem part = mi;
            part.top = mi.top - offset;
            if (mi.top + mi.height <= pieceEnd + epsilon) {
                piece.items << part;
                rest.removeAt(i);
                continue;
            }
            if (!lines.isEmpty()) {
                const double lh = lineHeight(*mi.source);
                qsizetype fit = qsizetype((pieceEnd - mi.top + epsilon) / lh);
                if (fit == 0 && freshPage && mi.top <= offset + epsilon)
                    fit = 1; // a line taller than the page: cut it rather than loop
                fit = std::min(fit, lines.size());
                if (fit > 0) {
                    part.text = lines.mid(0, fit).join(QLatin1Char('\n'));
                    part.height = std::min(fit * lh, pieceEnd - mi.top);
                    piece.items << part;
                    lines.remove(0, fit);
                }
                if (lines.isEmpty()) {
                    rest.removeAt(i);
                    continue;
                }
                mi.text = lines.join(QLatin1Char('\n'));
                mi.height = lines.size() * lh;
            } else if (mi.height > freshRoom() || (freshPage && mi.top <= offset + epsilon)) {
                part.height = pieceEnd - mi.top; // taller than any page: cut
                piece.items << part;
                rest.removeAt(i);
                continue;
            }
            mi.top = pieceEnd;
            end = std::max(end, mi.top + mi.height);
            ++i;
        }
        place(band, piece, m_y);
        if (rest.isEmpty() && end <= pieceEnd + epsilon) {
            m.height = end - offset;
            return;
        }
        m_bodyPlaced = true;
        offset = pieceEnd;
        newPage();
    }
}

} // namespace tarvo::reportlayout
