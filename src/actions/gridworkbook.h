#pragma once
// The spreadsheet workbook of a grid export: the export block (title row first, every cell as the
// text the grid shows) in a new .xlsx file. Numbers and dates in the user's locale become
// numbers with formats that show the same texts (actions/workbookvalues.h), everything else
// stays text. The title row is bold, shaded 0xC8C8C8, frozen and filters the rows; thin borders
// and shrink-to-fit on every cell of the block; columns as wide as the grid's; the first cell
// selected.
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo {

// Rows of equal length. Raises FileError when the workbook cannot be written, Error when the
// block does not fit a worksheet, and SilentAbort when the user cancels its progress window; the
// file at `path` then stays as it was. Cells longer than a worksheet cell holds are cut.
// `columnWidths`: in pixels, per column; a missing or non-positive one keeps the default width.
void writeGridWorkbook(const QString &path, const QList<QStringList> &block, const QList<int> &columnWidths = {});

// A new, uniquely named folder under the temporary folder that outlives Tarvo, so that the
// spreadsheet application can still read the workbook after the export returns.
QString newExportFolder();

} // namespace tarvo
