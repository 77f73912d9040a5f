/*
 * Prints a prepared report on a printer the caller has set up. It clamps the requested 1-based
 * page range, opens a painter on the printer and passes the pages to paintAll. Its callback
 * advances the progress display and starts each next printer page.
 */
#include "reportui/reportprint.h"

#include "platform/errors.h"
#include "platform/workprogress.h"
#include "reportengine/reportpainter.h"

#include <QObject>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace tarvo {

PrintedPages printReport(const PreparedReport &report, QPrinter &printer, int fromPage, int toPage)
{
    const int last = int(report.pages.size()) - 1;
    // Clamps to the last page. With 5 pages, fromPage 9 gives index 4, and 0 or less means the
    // first page.
    const int from = fromPage > 0 ? std::min(fromPage - 1, last) : 0;
    const int to = toPage > 0 ? std::min(toPage - 1, last) : last;
    printer.setDocName(report.title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw FileError(QStringLiteral("The printer cannot print the report."));
    const int pages = to - from + 1;
    WorkProgress progress(QObject::tr("Pages sent to the printer: %1 of %2. Cancel stops before the next page; "
                                      "the pages sent print.")
                              .replace(QStringLiteral("%2"), QString::number(pages)),
                          pages, 1);
    const int printed = paintAll(painter, report, from, to, [&] {
        // A cancel returns false before newPage() runs, so no blank sheet follows the last page
        // sent.
        if (!progress.advance())
            return false;
        printer.newPage();
        return true;
    });
    painter.end();
    return PrintedPages{printed, pages};
}

} // namespace tarvo
