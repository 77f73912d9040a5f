#pragma once
// The result grid's table model: column titles (the horizontal header) and the data cells of a
// fill packed into one flat text buffer with one end offset per cell, row after row, so a cell
// costs its characters plus four bytes. Cells written one by one after a fill are kept beside
// the buffer. Every change of shape or content is one model reset, but for rows added at the end.
#include <QAbstractTableModel>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>

namespace tarvo {

// What a column holds, as far as showing and sorting it goes: numbers align right and sort as
// numbers, dates as dates, texts in the user's language order.
enum class CellKind { Text, Number, Date, Time, DateTime, Boolean };

// Cells of a grid, row-major, in one buffer.
class PackedCells {
public:
    void append(QStringView text)
    {
        m_text.append(text);
        m_ends.append(quint32(m_text.size()));
    }
    // UTF-8 text that is all ASCII, widened straight into the buffer while its bytes are checked:
    // one pass and no call per character. False, with nothing added, for any other text.
    bool appendAscii(QByteArrayView utf8)
    {
        const qsizetype start = m_text.size();
        m_text.resize(start + utf8.size());
        QChar *out = m_text.data() + start;
        uchar bits = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto byte = uchar(utf8[i]);
            bits |= byte;
            out[i] = QChar(char16_t(byte));
        }
        if (bits >= 0x80) {
            m_text.truncate(start);
            return false;
        }
        m_ends.append(quint32(m_text.size()));
        return true;
    }
    void appendEmpty(qsizetype count);
    // Every cell of `other` after those held.
    void append(const PackedCells &other);
    qsizetype size() const { return m_ends.size(); }
    QString at(qsizetype index) const { return view(index).toString(); }
    // Valid while the cells are not changed.
    QStringView view(qsizetype index) const;
    void set(qsizetype index, const QString &text) { m_edited.insert(index, text); }
    // Room for as many cells and characters as `other` holds.
    void reserveLike(const PackedCells &other);
    void squeeze();
    qsizetype bytesHeld() const;

private:
    QString m_text;
    QList<quint32> m_ends;
    QHash<qsizetype, QString> m_edited;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(int columns, int dataRows, QObject *parent = nullptr);

    int columns() const { return m_columns; }
    int dataRows() const { return m_dataRows; }
    QString title(int column) const { return m_titles.value(column); }
    void setTitle(int column, const QString &title);
    // Columns of numbers are shown right-aligned, so that their digits line up.
    void setColumnKinds(const QList<CellKind> &kinds) { m_kinds = kinds; }
    CellKind columnKind(int column) const { return m_kinds.value(column, CellKind::Text); }
    QString cell(int column, int dataRow) const;
    // The cell's text without a copy, valid while the cells are not changed; no range check.
    QStringView cellView(int column, int dataRow) const
    {
        return m_cells.view(qsizetype(dataRow) * m_columns + column);
    }
    void setCell(int column, int dataRow, const QString &text);

    // Keeps the titles and the cells that stay inside the new shape; new cells are empty.
    void setShape(int columns, int dataRows);
    // Replaces every cell by `cells` (columns * dataRows of them, row after row). `momentKeys`
    // holds, per column of dates or times, the moment of each row as a sortable number.
    void fill(int columns, int dataRows, PackedCells &&cells, QList<QList<double>> &&momentKeys = {});
    // Adds `dataRows` rows after those held, as fill() describes `cells` and `momentKeys`, without a
    // reset: the view keeps its place while a long fill brings more rows.
    void appendRows(int dataRows, const PackedCells &cells, const QList<QList<double>> &momentKeys);
    void squeeze() { m_cells.squeeze(); }
    // The moment a date or time cell shows, kNoSortKey where there is none.
    double momentKey(int column, int dataRow) const;
    static constexpr double kNoSortKey = -std::numeric_limits<double>::infinity();
    // Puts the data rows in the order `order` gives (each data row's number once), in one reset.
    void reorderRows(const QList<int> &order);
    qsizetype bytesHeld() const { return m_cells.bytesHeld(); }
    const PackedCells &cells() const { return m_cells; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int m_columns;
    int m_dataRows;
    QStringList m_titles;
    QList<CellKind> m_kinds;
    PackedCells m_cells;
    QList<QList<double>> m_momentKeys;
};

} // namespace tarvo
