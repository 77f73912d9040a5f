#pragma once
// The one paint path for prepared pages: preview, printer and PDF all draw through paintPage
// (printing itself, which needs the print dialogs' library, is reportui/reportprint.h).
// The painter's origin is the top-left margin corner (as on QPrinter and QPdfWriter).
#include "reportengine/reportlayout.h"

#include <QPainter>
#include <QString>

namespace tarvo {

struct PaintOptions {
    QString highlight; // texts containing it (ignoring case) get a marker behind them
};

void paintPage(QPainter &painter, const PreparedPage &page, const PaintOptions &options = {});

// Pages from..to (0-based) through a painter already begun; `nextPage` runs between pages and
// returns false to stop there. Returns the count of pages painted.
template <class NextPage>
int paintAll(QPainter &painter, const PreparedReport &report, int from, int to, NextPage nextPage)
{
    for (int i = from; i <= to; ++i) {
        if (i > from && !nextPage())
            return i - from;
        paintPage(painter, report.pages[i]);
    }
    return to - from + 1;
}

// Writes the pages to a PDF file titled with the report's title. Raises FileError, or
// SilentAbort when the user cancels its progress window; either leaves no file behind.
void exportPdf(const PreparedReport &report, const QString &path);

} // namespace tarvo
