#pragma once
// The order of a grid's rows when the user sorts by one column: numbers as numbers, dates and
// times as the moments they show, texts in the order of the user's language. Empty cells (and
// cells that are not what their column holds) come first in ascending order. The sort is stable:
// rows that compare equal keep the order the search gave them.
#include <QList>
#include <Qt>

namespace tarvo {

class GridModel;

// The data rows of `model` in the new order: each old row number once.
QList<int> sortedRows(const GridModel &model, int column, Qt::SortOrder order);

} // namespace tarvo
