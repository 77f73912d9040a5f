#pragma once
// Printing prepared pages through the one paint path (reportpainter.h). It lives above the engine
// because QPrinter comes with the widgets' library.
#include "reportengine/reportlayout.h"

class QPrinter;

namespace tarvo {

struct PrintedPages {
    int printed = 0; // fewer than asked when the user cancelled
    int asked = 0;
};

// Prints pages from..to (1-based, inclusive; 0 for all) on a printer set up by the caller,
// showing the pages sent; Cancel stops before the next page, and the pages sent before print.
// Raises FileError when the printer cannot start.
PrintedPages printReport(const PreparedReport &report, QPrinter &printer, int fromPage = 0, int toPage = 0);

} // namespace tarvo
