/*
 * Works out a row order for one column without moving any cell: sortedRows collates text columns
 * and gives every other row one number, then stableOrder sorts row indices into the order
 * GridModel::reorderRows takes.
 */
#include "controls/gridsort.h"

#include "controls/gridmodel.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

namespace tarvo {

namespace {

// Numbers are shown with the locale's decimal separator and no group separators.
double numberKey(QStringView text, const QLocale &locale)
{
    if (text.isEmpty())
        return GridModel::kNoSortKey;
    bool ok = false;
    // The locale is tried first and C notation second, so "3.5" still reads where the locale's
    // separator is a comma; an empty or unreadable text gets minus infinity, first when ascending.
    double number = locale.toDouble(text, &ok);
    if (!ok)
        number = text.toDouble(&ok);
    return ok ? number : GridModel::kNoSortKey;
}

double booleanKey(QStringView text)
{
    // Reads back the two texts the fill writes for 1 and 0.
    if (text == u"Да")
        return 1;
    if (text == u"Нет")
        return 0;
    return GridModel::kNoSortKey;
}

template <typename Less> QList<int> stableOrder(int rows, Qt::SortOrder order, Less less)
{
    QList<int> rowsInOrder(rows);
    std::iota(rowsInOrder.begin(), rowsInOrder.end(), 0);
    // Descending swaps the comparison instead of reversing an ascending result, so equal rows keep
    // their order both ways.
    if (order == Qt::AscendingOrder)
        std::stable_sort(rowsInOrder.begin(), rowsInOrder.end(), less);
    else
        std::stable_sort(rowsInOrder.begin(), rowsInOrder.end(), [&](int a, int b) { return less(b, a); });
    return rowsInOrder;
}

QList<int> textOrder(const GridModel &model, int column, Qt::SortOrder order)
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One sort key per row, then comparisons of keys: far cheaper than collating at every
    // comparison of the sort.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(model.dataRows()));
    for (int r = 0; r < model.dataRows(); ++r)
        keys.push_back(collator.sortKey(model.cellView(column, r).toString()));
    return stableOrder(model.dataRows(), order,
                       [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
}

std::vector<double> numericKeys(const GridModel &model, int column, CellKind kind)
{
    std::vector<double> keys(size_t(model.dataRows()));
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    for (int r = 0; r < model.dataRows(); ++r) {
        switch (kind) {
        case CellKind::Number:
            keys[size_t(r)] = numberKey(model.cellView(column, r), locale);
            break;
        case CellKind::Boolean:
            keys[size_t(r)] = booleanKey(model.cellView(column, r));
            break;
        // Text never reaches here, since sortedRows collates it first; dates and times use the
        // keys stored at fill.
        case CellKind::Text: // collated instead
        case CellKind::Date:
        case CellKind::Time:
        case CellKind::DateTime:
            keys[size_t(r)] = model.momentKey(column, r);
        }
    }
    return keys;
}

} // namespace

QList<int> sortedRows(const GridModel &model, int column, Qt::SortOrder order)
{
    const CellKind kind = model.columnKind(column);
    if (kind == CellKind::Text)
        return textOrder(model, column, order);
    const std::vector<double> keys = numericKeys(model, column, kind);
    return stableOrder(model.dataRows(), order, [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
}

} // namespace tarvo
