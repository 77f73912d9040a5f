// The two fills of the result grid: the search (dbExecute) and the designer's SQL
// (dbSQLExecute). Each reads the whole result into packed cells and hands them to the model in
// one reset, so a large result costs no per-row relayout.
#include "controls/dbstringgridex.h"

#include "controls/form.h"
#include "controls/gridmodel.h"
#include "platform/waitcursor.h"
#include "platform/workprogress.h"
#include "schema/fieldcatalogue.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <array>
#include <cstring>

namespace tarvo {

namespace {

QList<CellKind> columnKinds(const QString &listFields)
{
    static const QHash<QString, CellKind> byType = {
        {QStringLiteral("DATE"), CellKind::Date},         {QStringLiteral("TIME"), CellKind::Time},
        {QStringLiteral("DATETIME"), CellKind::DateTime}, {QStringLiteral("BOOLEAN"), CellKind::Boolean},
        {QStringLiteral("INTEGER"), CellKind::Number},    {QStringLiteral("REAL"), CellKind::Number},
    };
    QList<CellKind> kinds;
    for (const QString &item : listFields.split(QLatin1Char(','))) {
        const int dot = item.indexOf(QLatin1Char('.'));
        const QString table = dot >= 0 ? item.left(dot) : QString();
        const QString field = item.mid(dot + 1);
        kinds << byType.value(GetCatalogueFieldType(table, field), CellKind::Text);
    }
    return kinds;
}

// A shown text as the grid displays it. ASCII texts are Latin and keep their case, so they go
// into the buffer without a QString of their own.
void appendText(PackedCells &cells, const SqlQuery &query, int column)
{
    const std::optional<QByteArrayView> utf8 = query.utf8(column);
    if (!utf8 || !cells.appendAscii(*utf8))
        cells.append(NormalizeDisplayCase(query.text(column)));
}

// An id as stored, mostly digits, which go into the buffer without a QString of their own.
void appendId(PackedCells &ids, const SqlQuery &query, int column)
{
    const std::optional<QByteArrayView> utf8 = query.utf8(column);
    if (!utf8 || !ids.appendAscii(*utf8))
        ids.append(query.text(column));
}

// Dates, times and moments as shown in one format, with their sort keys. They repeat down a
// column in no order, and formatting one through the locale costs far more than reading it, so
// each stored text is formatted once (up to kMaxEntries of them, so that a column of distinct
// values cannot grow the cache at will). The cache is kept compact, the stored bytes in place of
// the key and the shown texts in one buffer: as a QHash of byte arrays and strings, a lookup cost
// three or four cache misses, more than reading the cell. The probed table holds four bytes a
// slot, a part of the hash and an entry number: with the stored bytes in it, it outgrew the
// processor's cache and a probe of a column of distinct dates went to memory nearly every row.
class ShownMoments {
public:
    explicit ShownMoments(QString format) : m_format(std::move(format)) {}

    void append(PackedCells &cells, QList<double> &keys, const SqlQuery &query, int column)
    {
        const std::optional<QByteArrayView> utf8 = query.utf8(column);
        if (!utf8 || utf8->size() > kMaxStored) {
            const Shown value = shown(query.text(column));
            cells.append(value.text);
            keys.append(value.key);
            return;
        }
        const Entry &entry = m_entries.at(find(*utf8));
        cells.append(QStringView(m_texts).sliced(entry.textStart, entry.textSize));
        keys.append(entry.key);
    }

private:
    static constexpr qsizetype kMaxStored = 27; // the database writes at most 23 bytes
    static constexpr qsizetype kMaxEntries = 16384;
    static_assert(kMaxEntries < 65536, "an entry number and 1 fit a slot");
    using Stored = std::array<char, kMaxStored + 1>; // the bytes, zeros, their count + 1
    struct Slot {
        quint16 tag;   // the hash's top bits; its low bits choose the slot
        quint16 entry; // its index + 1; 0: free
    };
    struct Entry {
        Stored stored;
        quint32 textStart;
        quint32 textSize;
        double key;
    };
    struct Shown {
        QString text;
        double key;
    };

    Shown shown(const QString &stored) const
    {
        const std::optional<TDateTime> moment = ReadStoredDateTime(stored);
        return {FormatDateTime(moment, m_format), moment ? double(moment->msecs()) : GridModel::kNoSortKey};
    }

    // The entry of the stored text, made on its first sight.
    qsizetype find(QByteArrayView utf8)
    {
        Stored stored{};
        if (!utf8.isEmpty()) // an empty text may come without bytes at all
            std::memcpy(stored.data(), utf8.data(), size_t(utf8.size()));
        stored[kMaxStored] = char(utf8.size() + 1);
        if (m_entries.size() >= kMaxEntries) {
            m_slots.clear();
            m_entries.clear();
            m_texts.clear();
        }
        if (m_entries.size() >= m_slots.size() / 4 * 3)
            grow();
        const size_t hash = hashOf(stored);
        Slot &slot = slotFor(hash, stored);
        if (slot.entry == 0) {
            const Shown value = shown(QString::fromUtf8(utf8));
            m_entries.append({stored, quint32(m_texts.size()), quint32(value.text.size()), value.key});
            m_texts.append(value.text);
            slot = {tagOf(hash), quint16(m_entries.size())};
        }
        return slot.entry - 1;
    }

    size_t hashOf(const Stored &stored) const { return qHashBits(stored.data(), stored.size(), m_seed); }
    static quint16 tagOf(size_t hash) { return quint16(hash >> (sizeof(size_t) * 8 - 16)); }

    // The slot that holds `stored`, or the free one where it goes: open addressing, linear probing.
    Slot &slotFor(size_t hash, const Stored &stored)
    {
        const size_t mask = size_t(m_slots.size() - 1);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[qsizetype(i)];
            if (slot.entry == 0 || (slot.tag == tagOf(hash) && m_entries.at(slot.entry - 1).stored == stored))
                return slot;
        }
    }

    void grow()
    {
        const QList<Slot> old = std::exchange(m_slots, QList<Slot>(qMax<qsizetype>(256, m_slots.size() * 2)));
        const size_t mask = size_t(m_slots.size() - 1);
        for (const Slot &slot : old) {
            if (slot.entry == 0)
                continue;
            size_t i = hashOf(m_entries.at(slot.entry - 1).stored) & mask;
            while (m_slots.at(qsizetype(i)).entry != 0)
                i = (i + 1) & mask;
            m_slots[qsizetype(i)] = slot;
        }
    }

    const QString m_format;
    const size_t m_seed = QHashSeed::globalSeed();
    QList<Slot> m_slots;
    QList<Entry> m_entries;
    QString m_texts;
};

// Reads the cells of one row straight from the statement: allocating a QString per cell cost
// as much as SQLite's own stepping. Dates, times and moments also give their sort keys, since
// their shown form (two-digit years among them) cannot be read back in order.
class CellFormatter {
public:
    void append(PackedCells &cells, QList<double> &momentKeys, CellKind kind, const SqlQuery &query, int column) const
    {
        switch (kind) {
        case CellKind::Date:
            return m_dates.append(cells, momentKeys, query, column);
        case CellKind::Time:
            return m_times.append(cells, momentKeys, query, column);
        case CellKind::DateTime:
            return m_dateTimes.append(cells, momentKeys, query, column);
        case CellKind::Boolean:
            return cells.append(boolean(query, column));
        case CellKind::Text:
        case CellKind::Number:
            break;
        }
        appendText(cells, query, column);
    }

private:
    static QStringView boolean(const SqlQuery &query, int column)
    {
        const std::optional<QByteArrayView> utf8 = query.utf8(column);
        const QByteArray real = utf8 ? QByteArray() : query.text(column).toUtf8();
        const QByteArrayView value = utf8 ? *utf8 : QByteArrayView(real);
        if (value == "1")
            return u"Да";
        if (value == "0")
            return u"Нет";
        return {};
    }

    mutable ShownMoments m_dates{shortDateFormat()};
    mutable ShownMoments m_times{shortTimeFormat()};
    mutable ShownMoments m_dateTimes{dateTimeFormatC()};
};

QStringList titlesFrom(const QString &listFieldsNames, const SqlQuery &query)
{
    return listFieldsNames.isEmpty() ? query.columnNames() : listFieldsNames.split(QLatin1Char(','));
}

// The main table named after " from " in the designer's SQL, or an empty text.
QString tableAfterFrom(const QString &sql)
{
    QString text = sql;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\t'));
    text.replace(QStringLiteral("    "), QStringLiteral(" "));
    text.replace(QStringLiteral("   "), QStringLiteral(" "));
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    const QString from = QStringLiteral(" from ");
    const qsizetype at = text.indexOf(from, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    text += QLatin1Char(' ');
    const qsizetype start = at + from.size();
    return text.mid(start, text.indexOf(QLatin1Char(' '), start) - start).remove(QLatin1Char(' '));
}

// Rows between looks at the clock and the Cancel button: a look costs about as much as a row.
constexpr int kRowsPerCheck = 512;
// A fill that runs longer shows the rows read so far, and then more every so often, so that the
// first rows of a large result are there to see while the rest arrive.
constexpr qint64 kShowAfterMs = 250;
constexpr qint64 kShowEveryMs = 500;

} // namespace

// A result as it is read, before the grid shows it: all of it, or the rows since the last show.
struct TdbStringGridEx::GridFill {
    GridFill(TdbStringGridEx *into, FillSource from)
        : grid(into), source(std::move(from)), progress(TdbStringGridEx::tr("Reading rows: %1"), 0, kRowsPerCheck, into)
    {
        // A grid is mostly filled again with a result of about the size it holds (the same
        // search once more, the refresh after a save); buffers sized up front are not grown and
        // copied cell by cell.
        cells.reserveLike(grid->gridModel()->cells());
        ids.reserveLike(grid->FListId);
        clock.start();
    }

    // After each row: false when the user has cancelled.
    bool advance()
    {
        if (!progress.advance())
            return false;
        if (--untilLook > 0)
            return true;
        untilLook = kRowsPerCheck;
        if (clock.elapsed() >= nextShowAt) {
            grid->showRowsRead(*this);
            nextShowAt = clock.elapsed() + kShowEveryMs;
        }
        return true;
    }

    TdbStringGridEx *grid;
    FillSource source;
    WorkProgress progress;
    int columns = -1; // shown columns; -1 while the statement has given no result set
    QStringList titles;
    QList<CellKind> kinds; // per shown column
    PackedCells cells;
    QList<QList<double>> momentKeys; // per shown column; empty but for dates and times
    PackedCells ids;
    bool shown = false; // the grid shows this fill's header and the rows read until rowsShown
    int rowsShown = 0;
    int rowsRead() const { return int(progress.done()); } // a unit of progress is a row

private:
    QElapsedTimer clock;
    qint64 nextShowAt = kShowAfterMs;
    int untilLook = kRowsPerCheck;
};

void TdbStringGridEx::dbExecute()
{
    if (m_filling)
        return; // see fillFrom
    FSQL.clear();
    m_lastSearch = buildSearchStatement(searchParameters(), formOf(this), this);
    runLastSearch();
}

void TdbStringGridEx::dbRefresh()
{
    if (m_filling || !FIsUsed || (FSQL.isEmpty() && m_lastSearch.isEmpty()))
        return;
    const qint64 current = dbItemID();
    if (FSQL.isEmpty())
        runLastSearch();
    else
        dbSQLExecute();
    if (current != -1)
        setDbItemID(current);
}

void TdbStringGridEx::runLastSearch()
{
    const QList<CellKind> kinds = columnKinds(FListFields);
    fillFrom([&](GridFill &fill) {
        SqlQuery query = connection().queryLarge(m_lastSearch);
        const int shown = query.columnCount() - 1; // the trailing main-table id is not shown
        fill.titles = titlesFrom(FListFieldsNames, query) << QString();
        fill.columns = shown;
        for (int c = 0; c < shown; ++c)
            fill.kinds << kinds.value(c, CellKind::Text);
        fill.momentKeys.resize(shown);
        const CellFormatter format;
        for (; !query.eof(); query.next()) {
            for (int c = 0; c < shown; ++c)
                format.append(fill.cells, fill.momentKeys[c], fill.kinds.at(c), query, c);
            appendId(fill.ids, query, shown);
            if (!fill.advance())
                return;
        }
    });
}

void TdbStringGridEx::dbSQLExecute()
{
    if (m_filling)
        return;
    const QString table = tableAfterFrom(FSQL);
    if (!table.isNull())
        FGeneralTable = table;
    fillFrom([&](GridFill &fill) {
        SqlQuery query = connection().queryLarge(FSQL);
        const int columns = query.columnCount();
        if (columns < 1)
            return; // a statement without a result set
        fill.titles = titlesFrom(FListFieldsNames, query);
        fill.columns = columns;
        const int idColumn = query.columnIndex(QStringLiteral("id"));
        // Designer SQL names no field types: the first row's values tell the numbers.
        for (int c = 0; c < columns && !query.eof(); ++c)
            fill.kinds << (query.value(c).typeId() == QMetaType::LongLong
                                   || query.value(c).typeId() == QMetaType::Double
                               ? CellKind::Number
                               : CellKind::Text);
        for (; !query.eof(); query.next()) {
            for (int c = 0; c < columns; ++c)
                appendText(fill.cells, query, c);
            if (idColumn >= 0)
                appendId(fill.ids, query, idColumn);
            if (!fill.advance())
                return;
        }
    });
}

// Until it has run for a while a fill changes nothing on the screen: a fill cancelled by then leaves
// the grid as it was, and the windows repaint the old rows meanwhile. Cancelled later, the rows
// read so far stay. A fill asked for while one runs (a refresh for another user's change,
// noticed while the rows arrive) is left out: the running one shows the data as it now is.
void TdbStringGridEx::fillFrom(const std::function<void(GridFill &)> &read)
{
    const QScopedValueRollback filling(m_filling, true);
    const WaitCursor busy; // after the statement is built: its messages get the normal cursor
    GridFill fill(this, fillSource());
    try {
        read(fill);
    } catch (...) {
        // Cancel while the database works on the statement interrupts it; that is no failure.
        if (!fill.progress.cancelled()) {
            // A failed fill leaves no rows, of an earlier one or of its own beginning, that could
            // pass for its result.
            showFillHeader(fill);
            throw;
        }
    }
    if (fill.progress.cancelled() && !fill.shown) {
        if (m_filledBy) {
            FSQL = m_filledBy->sql;
            m_lastSearch = m_filledBy->search;
            FGeneralTable = m_filledBy->generalTable;
            FListFields = m_filledBy->listFields;
            FListFieldsNames = m_filledBy->listFieldsNames;
        }
        return;
    }
    showRowsRead(fill);
    gridModel()->squeeze();
    FListId.squeeze();
    applyChosenSort();
}

// Replaces what the grid held by the fill's titles, without a row.
void TdbStringGridEx::showFillHeader(GridFill &fill)
{
    dbClear();
    if (fill.columns >= 0) {
        setColCount(fill.columns);
        setTitles(fill.titles);
        gridModel()->setColumnKinds(fill.kinds);
        FIsUsed = true;
    }
    m_filledBy = fill.source;
    fill.shown = true;
    fill.rowsShown = 0;
}

// The rows read since the last show go to the model; the first show replaces what the grid held.
void TdbStringGridEx::showRowsRead(GridFill &fill)
{
    if (!fill.shown)
        showFillHeader(fill);
    const int rows = fill.rowsRead() - fill.rowsShown;
    if (rows <= 0 || fill.columns < 1)
        return;
    const qsizetype keyColumns = fill.momentKeys.size();
    if (fill.rowsShown == 0) {
        keepCurrentRowAcross([&] {
            gridModel()->fill(fill.columns, rows, std::exchange(fill.cells, {}), std::exchange(fill.momentKeys, {}));
        });
        FListId = std::exchange(fill.ids, {});
    } else {
        gridModel()->appendRows(rows, fill.cells, fill.momentKeys);
        FListId.append(fill.ids);
        fill.cells = {};
        fill.ids = {};
    }
    fill.momentKeys = QList<QList<double>>(keyColumns);
    fill.rowsShown += rows;
}

} // namespace tarvo
