/*
 * Serves a grid's cells to views as a table model, stored as PackedCells: one flat text plus one
 * end offset per cell. fill swaps in a whole buffer in one reset and appendRows adds rows at the
 * end; setShape and reorderRows build a new buffer and hand it to fill. Cells set one by one sit
 * in a side map that view checks first.
 */
#include "controls/gridmodel.h"

namespace tarvo {

void PackedCells::appendEmpty(qsizetype count)
{
    // Each empty cell ends where the text ends, so its start and end offsets are equal and view
    // gives it zero length.
    for (qsizetype i = 0; i < count; ++i)
        m_ends.append(quint32(m_text.size()));
}

void PackedCells::append(const PackedCells &other)
{
    // The other buffer's offsets count from its own start, so each is shifted by the length held:
    // held ends [2] and other ends [1, 3] give [2, 3, 5].
    const quint32 start = quint32(m_text.size());
    m_text.append(other.m_text);
    m_ends.reserve(m_ends.size() + other.m_ends.size());
    for (const quint32 end : other.m_ends)
        m_ends.append(start + end);
}

QStringView PackedCells::view(qsizetype index) const
{
    // Edited cells win over the packed text; the emptiness check spares a hash lookup on the usual
    // unedited grid.
    if (!m_edited.isEmpty()) {
        const auto edited = m_edited.constFind(index);
        if (edited != m_edited.cend())
            return *edited;
    }
    // A cell starts where the one before it ends: with ends [2, 3, 5], cell 2 is the two
    // characters from offset 3.
    const quint32 start = index > 0 ? m_ends.at(index - 1) : 0;
    return QStringView(m_text.constData() + start, m_ends.at(index) - start);
}

void PackedCells::reserveLike(const PackedCells &other)
{
    m_ends.reserve(other.m_ends.size());
    m_text.reserve(other.m_text.size());
}

void PackedCells::squeeze()
{
    m_text.squeeze();
    m_ends.squeeze();
}

qsizetype PackedCells::bytesHeld() const
{
    // An estimate from capacities, not sizes; each edited cell counts its key, a QString and two
    // bytes per reserved character.
    qsizetype bytes = sizeof(*this) + m_text.capacity() * qsizetype(sizeof(QChar))
                      + m_ends.capacity() * qsizetype(sizeof(quint32));
    for (const QString &text : m_edited)
        bytes += qsizetype(sizeof(qsizetype) + sizeof(QString)) + text.capacity() * 2;
    return bytes;
}

GridModel::GridModel(int columns, int dataRows, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns), m_dataRows(dataRows)
{
    m_titles.resize(columns);
    m_cells.appendEmpty(qsizetype(columns) * dataRows);
}

void GridModel::setTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_columns)
        return;
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString GridModel::cell(int column, int dataRow) const
{
    if (column < 0 || column >= m_columns || dataRow < 0 || dataRow >= m_dataRows)
        return {};
    return m_cells.at(qsizetype(dataRow) * m_columns + column);
}

void GridModel::setCell(int column, int dataRow, const QString &text)
{
    if (column < 0 || column >= m_columns || dataRow < 0 || dataRow >= m_dataRows)
        return;
    m_cells.set(qsizetype(dataRow) * m_columns + column, text);
    const QModelIndex changed = index(dataRow, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void GridModel::setShape(int columns, int dataRows)
{
    if (columns == m_columns && dataRows == m_dataRows)
        return;
    PackedCells cells;
    // cell gives an empty text outside the old shape, which makes the new cells, and it reads
    // edited cells, so their texts move into the new buffer.
    for (int r = 0; r < dataRows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.append(cell(c, r));
    fill(columns, dataRows, std::move(cells));
}

void GridModel::fill(int columns, int dataRows, PackedCells &&cells, QList<QList<double>> &&momentKeys)
{
    Q_ASSERT(cells.size() == qsizetype(columns) * dataRows);
    // Squeezed before the reset, so the model keeps no spare capacity; the reset makes views drop
    // all they cached.
    cells.squeeze();
    beginResetModel();
    m_titles.resize(columns);
    m_columns = columns;
    m_dataRows = dataRows;
    m_cells = std::move(cells);
    m_momentKeys = std::move(momentKeys);
    endResetModel();
}

void GridModel::appendRows(int dataRows, const PackedCells &cells, const QList<QList<double>> &momentKeys)
{
    Q_ASSERT(cells.size() == qsizetype(m_columns) * dataRows);
    if (dataRows == 0)
        return;
    // Rows go after the last one held: with 1000 rows and 512 added, views are told of rows 1000
    // to 1511.
    beginInsertRows({}, m_dataRows, m_dataRows + dataRows - 1);
    m_cells.append(cells);
    // A column's key list grows only when this batch has keys for it; momentKey answers kNoSortKey
    // for rows past a column's keys.
    m_momentKeys.resize(qMax(m_momentKeys.size(), momentKeys.size()));
    for (qsizetype c = 0; c < momentKeys.size(); ++c)
        m_momentKeys[c].append(momentKeys.at(c));
    m_dataRows += dataRows;
    endInsertRows();
}

void GridModel::reorderRows(const QList<int> &order)
{
    Q_ASSERT(order.size() == m_dataRows);
    PackedCells cells;
    cells.reserveLike(m_cells);
    // order[i] is the old row that goes to position i; cellView reads edited cells too, so the
    // rebuilt buffer carries them.
    for (const int row : order)
        for (int c = 0; c < m_columns; ++c)
            cells.append(cellView(c, row));
    QList<QList<double>> momentKeys(m_momentKeys.size());
    for (qsizetype c = 0; c < m_momentKeys.size(); ++c) {
        if (m_momentKeys.at(c).isEmpty())
            continue;
        momentKeys[c].reserve(order.size());
        for (const int row : order)
            momentKeys[c].append(m_momentKeys.at(c).at(row));
    }
    fill(m_columns, m_dataRows, std::move(cells), std::move(momentKeys));
}

double GridModel::momentKey(int column, int dataRow) const
{
    // Columns beyond the key lists, and rows past a column's keys, have no moment.
    if (column < 0 || column >= m_momentKeys.size())
        return kNoSortKey;
    const QList<double> &keys = m_momentKeys.at(column);
    return dataRow >= 0 && dataRow < keys.size() ? keys.at(dataRow) : kNoSortKey;
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataRows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole && columnKind(index.column()) == CellKind::Number)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return cell(index.column(), index.row());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return title(section);
}

} // namespace tarvo
