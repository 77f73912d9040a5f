/*
 * Presents a QTableView over a GridModel with string-grid addressing: grid row 0 maps to the
 * model's titles, and grid row r maps to model data row r-1. Column widths are remembered by
 * position in m_colWidths and put back after each model reset. A click on a title sorts the model
 * rows and FListId together and keeps the current record current. The popup menu, Enter and
 * double-click lead to ShowRecord, Ctrl+click copies a cell or a title, and every such handler
 * runs inside guarded.
 */
#include "controls/dbstringgridex.h"

#include "controls/dbbutton.h"
#include "controls/form.h"
#include "controls/gridmodel.h"
#include "controls/gridsort.h"
#include "controls/sharedresources.h"
#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "platform/interaction.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionHeader>
#include <qdrawutil.h>

namespace tarvo {

namespace {
constexpr int kNewGridColumns = 5;
// The model gets kNewGridRows - 1 data rows, because the title row is not a model row: a new grid
// has 4 data rows and rowCount() returns 5.
constexpr int kNewGridRows = 5; // the title row and four empty data rows

// The title row in the grid's drawing style: themed is the desktop's own header; classic a flat
// raised button face; gradient a face shaded from light at the top to darker at the bottom.
class TitleRow : public QHeaderView {
public:
    // The grid is also the header's parent; its drawing style is read again at every paint, so a
    // style change needs only a repaint.
    explicit TitleRow(TdbStringGridEx *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int section) const override
    {
        const TdbStringGridEx::TGridDrawingStyle style = m_grid->drawingStyle();
        if (style == TdbStringGridEx::gdsThemed) {
            QHeaderView::paintSection(painter, rect, section);
            return;
        }
        const QPalette &pal = palette();
        // Saving and restoring the painter keeps this section's pen from reaching the next
        // section's paint.
        painter->save();
        if (style == TdbStringGridEx::gdsGradient) {
            // Shaded from lighter(125) at the top to darker(125) at the bottom; the dark lines on
            // the right and bottom edges separate the sections.
            QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
            shade.setColorAt(0, pal.color(QPalette::Button).lighter(125));
            shade.setColorAt(1, pal.color(QPalette::Button).darker(125));
            painter->fillRect(rect, shade);
            painter->setPen(pal.color(QPalette::Dark));
            painter->drawLine(rect.topRight(), rect.bottomRight());
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        } else {
            // A raised panel (sunken false) with a 1-pixel line, filled with the palette's button
            // brush.
            qDrawShadePanel(painter, rect, pal, false, 1, &pal.brush(QPalette::Button));
        }
        // The title text is inset by 3 pixels on each side.
        QRect textRect = rect.adjusted(3, 0, -3, 0);
        if (isSortIndicatorShown() && sortIndicatorSection() == section)
            textRect.setRight(drawSortArrow(painter, rect) - 2);
        painter->setPen(pal.color(QPalette::ButtonText));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          model()->headerData(section, orientation()).toString());
        painter->restore();
    }

private:
    // The style's own sort arrow at the right end of the title; returns where the arrow starts.
    int drawSortArrow(QPainter *painter, const QRect &rect) const
    {
        // The arrow is at most 12 pixels and shrinks in low rows: height 20 gives 12, height 9
        // gives 9. It sits 3 pixels from the right edge, centred vertically.
        const int size = qMin(rect.height(), 12);
        QStyleOptionHeader arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(rect.right() - size - 3, rect.center().y() - size / 2, size, size);
        // Qt's own header draws ascending as SortDown; the styles expect that.
        arrow.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                         : QStyleOptionHeader::SortUp;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        return arrow.rect.left();
    }

    TdbStringGridEx *m_grid;
};
} // namespace

TdbStringGridEx::TdbStringGridEx(QWidget *parent)
    : QTableView(parent), m_model(new GridModel(kNewGridColumns, kNewGridRows - 1, this))
{
    // The header is set before setModel, so setModel also hands the model to this custom header.
    setHorizontalHeader(new TitleRow(this));
    setModel(m_model);
    // Cells change only through setCell and the model; the user cannot edit them.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control of the form, as in every other control.
    setTabKeyNavigation(false);
    // Whole rows, one at a time, matching row() as the single current record.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    // A column may shrink to 0, so a width of 0 given to setColWidth is kept as given.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // The filter sees the mouse press before sectionClicked fires, so m_titleClickWithCtrl is
    // already set when sortByClickedTitle runs.
    horizontalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { sortByClickedTitle(column); }); });

    // A model reset drops the header's section sizes; the user's widths stay per position.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_restoringWidths = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { restoreColumnWidths(); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_restoringWidths)
            return;
        // The list grows with -1 for positions never sized: resizing column 3 when only column 0
        // is known gives [w0, -1, -1, width].
        if (m_colWidths.size() <= column)
            m_colWidths.resize(column + 1, -1);
        m_colWidths[column] = width;
    });

    buildPopupMenu();
    // The first data row starts as the current row.
    setRow(1);
}

TdbStringGridEx::~TdbStringGridEx() = default;

void TdbStringGridEx::buildPopupMenu()
{
    FPopupMenu = new QMenu(this);
    QAction *show = FPopupMenu->addAction(QStringLiteral("Show record"));
    show->setObjectName(QStringLiteral("mniShowRecord"));
    QFont bold = show->font();
    bold.setBold(true);
    show->setFont(bold);
    FPopupMenu->setDefaultAction(show);
    FPopupMenu->addSeparator()->setObjectName(QStringLiteral("mniSep22"));
    QAction *copy = FPopupMenu->addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("mniCopy"));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction *copyAllAction = FPopupMenu->addAction(QStringLiteral("Copy all"));
    copyAllAction->setObjectName(QStringLiteral("mniCopyAll"));
    copyAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // Adding the actions to the grid as well makes their shortcuts work outside the menu, and
    // WidgetShortcut limits them to when the grid has the focus.
    for (QAction *action : {copy, copyAllAction}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action); // the shortcuts act while the grid has the focus
    }
    connect(show, &QAction::triggered, this, [this] { guarded([this] { ShowRecord(); }); });
    connect(copy, &QAction::triggered, this, [this] { guarded([this] { copyCurrentRecord(); }); });
    connect(copyAllAction, &QAction::triggered, this, [this] { guarded([this] { copyAll(); }); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is in viewport coordinates, so the menu opens where the mouse is.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { FPopupMenu->popup(viewport()->mapToGlobal(pos)); });
}

void TdbStringGridEx::setDrawingStyle(TGridDrawingStyle style)
{
    m_drawingStyle = style;
    // Only the header is repainted, because TitleRow reads the style at paint time.
    horizontalHeader()->viewport()->update();
}

int TdbStringGridEx::colCount() const
{
    return m_model->columns();
}

void TdbStringGridEx::setColCount(int count)
{
    // At least one column; the data row count stays the same.
    keepCurrentRowAcross([&] { m_model->setShape(qMax(count, 1), m_model->dataRows()); });
}

int TdbStringGridEx::rowCount() const
{
    return m_model->dataRows() + 1;
}

void TdbStringGridEx::setRowCount(int count)
{
    // count includes the title row: setRowCount(0) leaves 1 data row (rowCount 2), and
    // setRowCount(10) gives 9 data rows.
    keepCurrentRowAcross([&] { m_model->setShape(m_model->columns(), qMax(count, 2) - 1); });
}

QString TdbStringGridEx::cell(int col, int row) const
{
    // For example, cell(2, 3) reads model data row 2, and cell(2, 0) reads the title of column 2.
    return row == 0 ? m_model->title(col) : m_model->cell(col, row - 1);
}

void TdbStringGridEx::setCell(int col, int row, const QString &text)
{
    if (row == 0)
        m_model->setTitle(col, text);
    else
        m_model->setCell(col, row - 1, text);
}

int TdbStringGridEx::colWidth(int col) const
{
    // Existing columns report their live header size. Positions past colCount, and negative ones
    // (value() gives -1), report the remembered width or the default.
    if (col >= 0 && col < colCount())
        return horizontalHeader()->sectionSize(col);
    const int kept = m_colWidths.value(col, -1);
    return kept >= 0 ? kept : defaultColWidth();
}

void TdbStringGridEx::setColWidth(int col, int width)
{
    if (col < 0)
        return;
    if (m_colWidths.size() <= col)
        m_colWidths.resize(col + 1, -1);
    m_colWidths[col] = width;
    // A width for a column that does not exist yet is only remembered; restoreColumnWidths applies
    // it once the column is there.
    if (col < colCount())
        horizontalHeader()->resizeSection(col, width);
}

int TdbStringGridEx::defaultColWidth() const
{
    return horizontalHeader()->defaultSectionSize();
}

// Like the string grid it stands for, a new default width applies to every column.
void TdbStringGridEx::setDefaultColWidth(int width)
{
    m_colWidths.clear();
    horizontalHeader()->setDefaultSectionSize(width);
    // Resizes the existing columns to the new default now; the flag set inside keeps these resizes
    // out of m_colWidths.
    restoreColumnWidths();
}

int TdbStringGridEx::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TdbStringGridEx::setDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
}

int TdbStringGridEx::row() const
{
    const QModelIndex current = currentIndex();
    // Model row + 1; with no current index the result is -1.
    return current.isValid() ? current.row() + 1 : -1;
}

void TdbStringGridEx::setRow(int row)
{
    // Row 0 (the titles) and rows past the end are ignored. The current column is kept, and 0 is
    // used when there is none.
    if (row < 1 || row >= rowCount())
        return;
    const int column = qMax(currentIndex().column(), 0);
    setCurrentIndex(m_model->index(row - 1, column));
}

void TdbStringGridEx::restoreColumnWidths()
{
    // Without the flag, the sectionResized handler would record these default widths as user
    // widths, and a later default change would not reach them.
    m_restoringWidths = true;
    for (int c = 0; c < colCount(); ++c)
        horizontalHeader()->resizeSection(c, m_colWidths.value(c, -1) >= 0 ? m_colWidths.at(c)
                                                                           : horizontalHeader()->defaultSectionSize());
    m_restoringWidths = false;
}

void TdbStringGridEx::sortByClickedTitle(int column)
{
    if (m_titleClickWithCtrl)
        return;
    // Clicking the same column again while it is ascending sorts it descending; any other click
    // sorts ascending. With column 1: ascending, then descending, then ascending.
    const bool again = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder;
    sortRowsBy(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TdbStringGridEx::sortRowsBy(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicator(column, order);
    // Column -1 hides the indicator and returns to the search's own order.
    horizontalHeader()->setSortIndicatorShown(column >= 0);
    applyChosenSort();
}

// The rows, their ids and the current row move together: the record that was current stays so.
void TdbStringGridEx::applyChosenSort()
{
    // The chosen column and order are kept even when nothing is sorted here: with no column, a
    // column past colCount, or fewer than 2 data rows.
    if (m_sortColumn < 0 || m_sortColumn >= colCount() || m_model->dataRows() < 2)
        return;
    const QList<int> order = sortedRows(*m_model, m_sortColumn, m_sortOrder);
    const int current = row() - 1;
    const int column = qMax(currentIndex().column(), 0);
    // New row i takes the former row order[i]; the ids below are rearranged the same way, but only
    // when there is one id per row.
    m_model->reorderRows(order);
    if (FListId.size() == order.size()) {
        PackedCells ids;
        ids.reserveLike(FListId);
        for (const int from : order)
            ids.append(FListId.view(from));
        FListId = std::move(ids);
    }
    if (current >= 0)
        setCurrentIndex(m_model->index(int(order.indexOf(current)), column));
}

// A model reset forgets the current row; the grid keeps it, as far as the rows reach.
void TdbStringGridEx::keepCurrentRowAcross(const std::function<void()> &change)
{
    const int before = row();
    change();
    // No current row before (-1) means none is restored. Otherwise the row is clamped to the last
    // data row: row 7 before, with 4 data rows after, becomes row 4.
    if (before >= 1)
        setRow(qMin(before, rowCount() - 1));
}

qint64 TdbStringGridEx::dbItemID() const
{
    const int current = row();
    // Grid row 1 matches FListId index 0. A row without an id, or with an id that is not a number,
    // gives -1.
    if (current < 1 || current - 1 >= FListId.size())
        return -1;
    bool ok = false;
    const qint64 id = FListId.view(current - 1).toLongLong(&ok);
    return ok ? id : -1;
}

void TdbStringGridEx::setDbItemID(qint64 id)
{
    // Only rows that have both an id and a data row are scanned. An id that is not a number
    // compares as -1, so setDbItemID(-1) selects the first such row.
    const int rows = qMin<qsizetype>(FListId.size(), rowCount() - 1);
    for (int i = 0; i < rows; ++i) {
        bool ok = false;
        const qint64 rowId = FListId.view(i).toLongLong(&ok);
        if ((ok ? rowId : -1) == id) {
            setRow(i + 1);
            return;
        }
    }
}

QStringList TdbStringGridEx::dbListId() const
{
    QStringList ids;
    // A new list is built from the packed ids on each call.
    ids.reserve(FListId.size());
    for (qsizetype i = 0; i < FListId.size(); ++i)
        ids.append(FListId.at(i));
    return ids;
}

void TdbStringGridEx::dbClear()
{
    PackedCells empty;
    // One empty cell per column, making the single empty data row.
    empty.appendEmpty(colCount());
    keepCurrentRowAcross([&] { m_model->fill(colCount(), 1, std::move(empty)); });
    FListId = PackedCells();
}

void TdbStringGridEx::dbFillColumnsName()
{
    dbClear();
    if (FListFieldsNames.isEmpty())
        return;
    // Split on commas: "Name,Date," gives Name and Date. A lone "," gives one column with an empty
    // title. An empty string returns above and leaves the columns as they were.
    QStringList names = FListFieldsNames.split(QLatin1Char(','));
    if (names.size() > 1 && names.last().isEmpty())
        names.removeLast(); // a trailing comma adds no column
    setColCount(int(names.size()));
    setTitles(names);
}

void TdbStringGridEx::setTitles(const QStringList &titles)
{
    // Extra titles are ignored, and columns beyond the list keep their titles.
    for (int c = 0; c < colCount() && c < titles.size(); ++c)
        m_model->setTitle(c, titles.at(c));
}

void TdbStringGridEx::dbUnSelect()
{
    // QItemSelectionModel::clear also drops the current index, so row() and dbItemID become -1.
    selectionModel()->clear();
}

SqlConnection &TdbStringGridEx::connection() const
{
    // The grid's own connection comes first, then the shared one; with neither, DatabaseError is
    // raised.
    SqlConnection *connection = FSQLConnection ? FSQLConnection : sharedResources().connection;
    if (!connection)
        throw DatabaseError(QStringLiteral("No database connection"));
    return *connection;
}

SearchParameters TdbStringGridEx::searchParameters() const
{
    // The values are passed by position, so their order must follow the members of
    // SearchParameters.
    return {FGeneralTable, FListFields, FListControls, FParentTable, FParentTableId, FSortField, FSortAsc};
}

void TdbStringGridEx::ShowRecord()
{
    const FormBase *form = formOf(this);
    if (!form)
        return;
    QList<QPointer<TdbButton>> buttons;
    // A button matches by exact, case-sensitive comparison of its dbResultControl with this grid's
    // objectName.
    for (TdbButton *button : form->componentsOf<TdbButton>())
        if (button->dbActionType() == TdbButton::adbShowRecord && button->dbResultControl() == objectName())
            buttons << button;
    // A click may open a modal form; a button destroyed meanwhile is skipped.
    for (const QPointer<TdbButton> &button : buttons)
        if (button)
            button->click();
}

QString TdbStringGridEx::currentRecordText() const
{
    const int current = row();
    if (current < 1)
        return {};
    QStringList lines;
    for (int c = 0; c < colCount(); ++c)
        lines << cell(c, 0) + QStringLiteral(": ") + cell(c, current);
    return lines.join(QStringLiteral("\r\n"));
}

QString TdbStringGridEx::allRowsText() const
{
    QString text;
    // The title row is included; cells are separated by tabs, and every row, the last one too,
    // ends with CRLF.
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < colCount(); ++c) {
            if (c > 0)
                text += QLatin1Char('\t');
            text += cell(c, r);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TdbStringGridEx::copyCurrentRecord()
{
    // With no current row the clipboard stays as it was.
    if (row() >= 1)
        interaction().setClipboardText(currentRecordText());
}

void TdbStringGridEx::copyAll()
{
    interaction().setClipboardText(allRowsText());
}

void TdbStringGridEx::keyPressEvent(QKeyEvent *event)
{
    // Both Enter keys show the record and are not passed on to the view.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        guarded([this] { ShowRecord(); });
        return;
    }
    // The view's own copy would bypass the desktop layer and copy a single cell.
    if (event->matches(QKeySequence::Copy)) {
        guarded([this] { copyCurrentRecord(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

void TdbStringGridEx::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first, so the clicked row is current when ShowRecord reads it.
    QTableView::mouseDoubleClickEvent(event);
    guarded([this] { ShowRecord(); });
}

void TdbStringGridEx::mousePressEvent(QMouseEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTableView::mousePressEvent(event);
        return;
    }
    const QModelIndex under = indexAt(event->position().toPoint());
    if (under.isValid())
        guarded([&] { interaction().setClipboardText(m_model->cell(under.column(), under.row())); });
    // Ctrl would toggle the row's selection off; the click selects as a plain click does.
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                      event->button(), event->buttons(), event->modifiers() & ~Qt::ControlModifier,
                      event->pointingDevice());
    QTableView::mousePressEvent(&plain);
}

bool TdbStringGridEx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The flag is set on every title press, so a plain press clears it before its
        // sectionClicked arrives.
        m_titleClickWithCtrl = mouse->modifiers() & Qt::ControlModifier;
        if (m_titleClickWithCtrl) {
            const int column = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
            if (column >= 0)
                guarded([&] { interaction().setClipboardText(m_model->title(column)); });
        }
    }
    // The press still goes on to the header, which sorts or resizes as usual.
    return QTableView::eventFilter(watched, event);
}

} // namespace tarvo
