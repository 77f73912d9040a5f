/*
 * Shows a prepared report in a print preview dialog. QPrintPreviewWidget asks for pages through
 * paintRequested, which paints m_report's pages and marks the text in m_highlight. Around the view
 * sit an outline tree that jumps to positions, a page spin box kept in step with the view, a
 * search across the pages' texts, and commands for printing, page setup, export, and saving and
 * opening prepared reports. m_prepare lays the report out again for a page layout, and m_edit
 * opens the template for editing. Both are emptied once a saved report is opened, since its pages
 * then come from the file. TopLeftHold keeps the view at its top-left corner while it refits,
 * until the user first scrolls or the code moves to a page.
 */
#include "reportui/reportpreview.h"

#include "platform/errorhandler.h"
#include "platform/guardedaction.h"
#include "platform/interaction.h"
#include "platform/waitcursor.h"
#include "reportengine/reportexport.h"
#include "reportengine/reportfile.h"
#include "reportengine/reportpainter.h"
#include "reportui/reportprint.h"

#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvo {

namespace {

QString titleFor(const PreparedReport &report)
{
    return report.title.isEmpty() ? ReportPreview::tr("Preview") : ReportPreview::tr("Preview - %1").arg(report.title);
}

// holdTopLeft and releaseTopLeft find a view's hold by this object name among its direct children,
// which keeps it to one hold per view.
const QString holdName = QStringLiteral("topLeftHold");

// Scrolls its view back to the top-left corner whenever the view's size or scroll range changes;
// the user's first scroll ends it. The corner is restored after the event loop's turn, when the
// view has handled the change itself (a print preview fits its pages on resizing).
class TopLeftHold : public QObject {
public:
    // The view is the parent, so the hold is deleted with the view.
    explicit TopLeftHold(QAbstractScrollArea *view) : QObject(view), m_view(view)
    {
        setObjectName(holdName);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
            connect(bar, &QAbstractSlider::rangeChanged, this, &TopLeftHold::restoreSoon);
            // actionTriggered comes from user actions on a scroll bar, such as dragging, clicking
            // or the wheel, not from setValue. The hold's own scrolling therefore does not end it.
            connect(bar, &QAbstractSlider::actionTriggered, this, &TopLeftHold::release);
        }
        // The first restore is queued at once, so the view starts at the corner even if no resize
        // follows.
        restoreSoon();
    }

    void release()
    {
        m_released = true;
        // Timers queued before the deletion can still fire; m_released makes them do nothing.
        deleteLater();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            restoreSoon();
        // Returning false only observes the event and lets the view handle it as usual.
        return false;
    }

private:
    void restoreSoon()
    {
        // A zero delay runs the scroll after the events now being handled, once the view has laid
        // itself out again.
        QTimer::singleShot(0, this, [this] {
            if (!m_released)
                scrollToTopLeft(m_view);
        });
    }

    QAbstractScrollArea *m_view;
    bool m_released = false;
};

} // namespace

ReportPreview::ReportPreview(PreparedReport report, Prepare prepare, std::function<void()> edit, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_prepare(std::move(prepare)), m_edit(std::move(edit)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportPreview"));
    // The title is "Preview", or "Preview - " followed by the report's title when it has one.
    setWindowTitle(titleFor(m_report));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The preview printer takes the report's layout, so the preview's pages have the report's page
    // size.
    m_printer->setPageLayout(m_report.layout);
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { guarded([&] { paintRequested(printer); }); });
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, [this] {
        guarded([&] {
            // Showing the page is no request to go there.
            const QSignalBlocker quiet(m_pageBox);
            // Without pages the range is still 1 to 1, and the label reads " of 0 ".
            m_pageBox->setRange(1, std::max(1, m_view->pageCount()));
            m_pageBox->setValue(m_view->currentPage());
            m_pageCount->setText(tr(" of %1 ").arg(m_view->pageCount()));
        });
    });
    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setHeaderHidden(true);
    // Enter on the keyboard's entry activates it; a click jumps at once.
    connect(m_outline, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { guarded([&] { showEntry(item); }); });
    connect(m_outline, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { guarded([&] { showEntry(item); }); });
    // The layout must exist before buildToolBar, which adds the bar through layout(). buildToolBar
    // must run before fillOutline, which looks up the "outline" action, and before any
    // previewChanged, which uses m_pageBox.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("problems"));
    m_problems->setWordWrap(true);
    m_problems->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_problems->setStyleSheet(QStringLiteral("background:#fff3c4;color:#000;padding:4px;"));
    layout->addWidget(m_problems);
    showProblems();
    auto *split = new QSplitter(this);
    split->addWidget(m_outline);
    split->addWidget(m_view);
    split->setStretchFactor(1, 1);
    // The outline and the view start 220 and 800 pixels wide, and extra width goes to the view.
    split->setSizes({220, 800});
    layout->addWidget(split, 1);
    fillOutline();
    m_view->fitToWidth();
    m_view->updatePreview();
}

void ReportPreview::fillOutline()
{
    m_outline->clear();
    // The entries come in report order with their levels: the last item seen at each level is
    // the parent of the next entry one level deeper.
    QList<QTreeWidgetItem *> parents;
    for (qsizetype i = 0; i < m_report.outline.size(); ++i) {
        const OutlineEntry &entry = m_report.outline[i];
        // Levels 0, 1, 1, 2, 0 give a root, two children of it, a grandchild under the second
        // child, and a new root. A level deeper than the tree so far is cut to one below the last
        // item, so a 3 after a 0 becomes 1.
        const int level = std::min(entry.level, int(parents.size()));
        parents.resize(level);
        auto *item = level == 0 ? new QTreeWidgetItem(m_outline) : new QTreeWidgetItem(parents.last());
        item->setText(0, entry.text);
        item->setToolTip(0, entry.text);
        // The entry's index in the outline is kept on the item so showEntry can find its page and
        // position.
        item->setData(0, Qt::UserRole, qlonglong(i));
        parents << item;
    }
    // Only the top level is expanded at first.
    m_outline->expandToDepth(0);
    const bool any = !m_report.outline.isEmpty();
    m_outline->setVisible(any);
    QAction *toggle = action(QStringLiteral("outline"));
    // The toggle is disabled and unchecked when the report has no outline.
    toggle->setEnabled(any);
    toggle->setChecked(any);
}

void ReportPreview::showProblems()
{
    constexpr qsizetype shown = 3;
    const QStringList &problems = m_report.problems;
    // Five problems show the heading, the first three, and "and 2 more."; with none the label is
    // hidden.
    QStringList lines{tr("Some items print as crossed boxes:")};
    lines << problems.mid(0, shown);
    if (problems.size() > shown)
        lines << tr("and %1 more.").arg(problems.size() - shown);
    m_problems->setText(lines.join(QLatin1Char('\n')));
    m_problems->setVisible(!problems.isEmpty());
}

void ReportPreview::showEntry(QTreeWidgetItem *item)
{
    const qsizetype index = item->data(0, Qt::UserRole).toLongLong();
    // Indexes outside the outline are ignored.
    if (index >= 0 && index < m_report.outline.size())
        showPosition(m_report.outline[index].page, m_report.outline[index].y);
}

void ReportPreview::showPosition(int page, double y)
{
    // page counts from 0, while goTo counts from 1.
    goTo(page + 1);
    auto *view = m_view->findChild<QGraphicsView *>();
    if (!view || !view->scene())
        return;
    // The preview's pages are the scene's top-level items, laid out in reading order.
    QList<QGraphicsItem *> pages;
    for (QGraphicsItem *item : view->scene()->items()) {
        if (!item->parentItem())
            pages << item;
    }
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        return std::pair(a->pos().y(), a->pos().x()) < std::pair(b->pos().y(), b->pos().x());
    });
    // When the page has no item in the scene, the view stays where goTo put it.
    if (page < 0 || page >= pages.size())
        return;
    // A page item's paper starts at its origin; its bounding box adds the same border on all
    // sides, so the paper's height is twice the box's centre.
    const QGraphicsItem *paper = pages[page];
    // A box from -b to h + b has its centre at h / 2, so twice the centre is h.
    const double paperHeight = 2 * paper->boundingRect().center().y();
    // y is measured from the top margin. On an A4 page 297 mm high with a 10 mm top margin, y = 50
    // gives 60 / 297 of the paper's height down the page item.
    const double fromTop = m_report.layout.margins(QPageLayout::Millimeter).top() + y;
    const double pageHeight = m_report.layout.fullRect(QPageLayout::Millimeter).height();
    const QPoint at = view->mapFromScene(paper->mapToScene(0, paperHeight * fromTop / pageHeight));
    QScrollBar *bar = view->verticalScrollBar();
    constexpr int room = 8; // pixels above the position, so that it does not stick to the edge
    // Scrolls by the point's offset in the viewport, less 8 pixels, so the point comes to rest 8
    // pixels below the view's top edge.
    bar->setValue(bar->value() + at.y() - room);
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window reaches its final size only after showing; the report starts at page 1 however
    // often the pages are fitted again until the user moves.
    if (auto *view = m_view->findChild<QAbstractScrollArea *>())
        holdTopLeft(view);
}

void scrollToTopLeft(QAbstractScrollArea *view)
{
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
}

void holdTopLeft(QAbstractScrollArea *view)
{
    // A hold that already exists is kept rather than doubled.
    if (!view->findChild<QObject *>(holdName, Qt::FindDirectChildrenOnly))
        new TopLeftHold(view);
}

void releaseTopLeft(QAbstractScrollArea *view)
{
    // A view without a hold is left as it is.
    if (auto *hold = static_cast<TopLeftHold *>(view->findChild<QObject *>(holdName, Qt::FindDirectChildrenOnly)))
        hold->release();
}

void disconnectChildren(QObject *owner)
{
    // Every connection from any descendant to the owner as receiver is removed, including lambdas
    // connected with the owner as their context.
    for (QObject *child : owner->findChildren<QObject *>())
        QObject::disconnect(child, nullptr, owner, nullptr);
}

ReportPreview::~ReportPreview()
{
    // The preview widget outlives this part of the object and may still report changes.
    disconnectChildren(this);
}

void ReportPreview::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->addWidget(bar);
    // Tool bar actions' shortcuts work while the dialog's window is active, and action() finds
    // them by these names.
    bar->addAction(guardedAction(this, QStringLiteral("print"), tr("Print"), QKeySequence::Print, [this] { print(); }));
    bar->addAction(guardedAction(this, QStringLiteral("pageSetup"), tr("Page setup"), {}, [this] { pageSetup(); }));
    bar->addSeparator();
    // Zooms and exports are menus, which keeps the whole bar within 1024 pixels.
    addMenuButton(
        bar, QStringLiteral("zoom"), tr("Zoom"),
        {guardedAction(this, QStringLiteral("zoomIn"), tr("Zoom in"), QKeySequence::ZoomIn,
                       [this] { m_view->zoomIn(); }),
         guardedAction(this, QStringLiteral("zoomOut"), tr("Zoom out"), QKeySequence::ZoomOut,
                       [this] { m_view->zoomOut(); }),
         guardedAction(this, QStringLiteral("fitWidth"), tr("Fit width"), {}, [this] { m_view->fitToWidth(); }),
         guardedAction(this, QStringLiteral("fitPage"), tr("Fit page"), {}, [this] { m_view->fitInView(); }),
         guardedAction(this, QStringLiteral("actualSize"), tr("100 %"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] {
             m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
             m_view->setZoomFactor(1.0);
         })});
    bar->addSeparator();
    bar->addAction(guardedAction(this, QStringLiteral("first"), tr("First"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                                 [this] { goTo(1); }));
    bar->addAction(guardedAction(this, QStringLiteral("previous"), tr("Previous"),
                                 QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { goTo(currentPage() - 1); }));
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("pageNumber"));
    m_pageBox->setKeyboardTracking(false);
    // Without keyboard tracking, valueChanged waits for Enter, focus loss or the arrows. Typing
    // "12" therefore does not jump to page 1 first.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { guarded([&] { goTo(page); }); });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    bar->addAction(guardedAction(this, QStringLiteral("next"), tr("Next"), QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                                 [this] { goTo(currentPage() + 1); }));
    bar->addAction(guardedAction(this, QStringLiteral("last"), tr("Last"), QKeySequence(Qt::CTRL | Qt::Key_End),
                                 [this] { goTo(m_view->pageCount()); }));
    bar->addSeparator();
    m_findBox = new QLineEdit(bar);
    m_findBox->setObjectName(QStringLiteral("findText"));
    m_findBox->setPlaceholderText(tr("Find"));
    m_findBox->setMaximumWidth(120);
    bar->addWidget(m_findBox);
    // F3 repeats the search. When the box still holds the last found text, find continues after
    // the page found before.
    QAction *findAction = guardedAction(this, QStringLiteral("find"), tr("Find"), QKeySequence(Qt::Key_F3),
                                        [this] { find(m_findBox->text()); });
    bar->addAction(findAction);
    // Enter in the find box runs the same search as F3.
    connect(m_findBox, &QLineEdit::returnPressed, findAction, &QAction::trigger);
    addAction(guardedAction(this, QStringLiteral("focusFind"), tr("Find"), QKeySequence::Find, [this] {
        m_findBox->setFocus();
        m_findBox->selectAll();
    }));
    m_findStatus = new QLabel(bar);
    bar->addWidget(m_findStatus);
    bar->addSeparator();
    QAction *toggle = guardedAction(this, QStringLiteral("outline"), tr("Outline"), {},
                                    [this] { m_outline->setVisible(action(QStringLiteral("outline"))->isChecked()); });
    toggle->setCheckable(true);
    bar->addAction(toggle);
    bar->addAction(
        guardedAction(this, QStringLiteral("open"), tr("Open"), QKeySequence::Open, [this] { openSavedReport(); }));
    bar->addAction(guardedAction(this, QStringLiteral("save"), tr("Save"), QKeySequence::Save, [this] { save(); }));
    addMenuButton(bar, QStringLiteral("export"), tr("Export"),
                  {guardedAction(this, QStringLiteral("exportPdf"), tr("PDF"), {},
                                 [this] { exportAs(tr("PDF files (*.pdf)"), QStringLiteral("pdf"), &exportPdf); }),
                   guardedAction(this, QStringLiteral("exportHtml"), tr("HTML"), {},
                                 [this] {
                                     exportAs(tr("HTML files (*.html *.htm)"), QStringLiteral("html"), &exportHtml);
                                 }),
                   guardedAction(this, QStringLiteral("exportXml"), tr("XML spreadsheet"), {}, [this] {
                       exportAs(tr("XML spreadsheets (*.xml)"), QStringLiteral("xml"), &exportSpreadsheetXml);
                   })});
    // The Edit command exists only when an edit callback was given.
    if (m_edit) {
        bar->addSeparator();
        bar->addAction(guardedAction(this, QStringLiteral("edit"), tr("Edit"), {}, [this] { edit(); }));
    }
    bar->addSeparator();
    bar->addAction(guardedAction(this, QStringLiteral("close"), tr("Close"), {}, [this] { close(); }));
}

void ReportPreview::addMenuButton(QToolBar *bar, const QString &name, const QString &text,
                                  const QList<QAction *> &commands)
{
    auto *menu = new QMenu(bar);
    menu->addActions(commands);
    // The dialog holds them too, so that their shortcuts work while the menu is closed.
    addActions(commands);
    QAction *menuAction = menu->menuAction();
    menuAction->setObjectName(name);
    menuAction->setText(text);
    bar->addAction(menuAction);
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(menuAction)))
        button->setPopupMode(QToolButton::InstantPopup);
}

QAction *ReportPreview::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::goTo(int page)
{
    // Any move releases the top-left hold first, or the hold would scroll back to page 1.
    if (auto *view = m_view->findChild<QAbstractScrollArea *>())
        releaseTopLeft(view);
    const int count = m_view->pageCount();
    // With no pages nothing moves, and the box keeps its value.
    if (count == 0)
        return;
    // Page 0 becomes 1 and count + 1 becomes count, so Previous on the first page and Next on the
    // last one stay put.
    m_view->setCurrentPage(std::clamp(page, 1, count));
    // Setting the box emits valueChanged, which calls goTo with the same page. That second call
    // sets an equal value and stops.
    m_pageBox->setValue(m_view->currentPage());
}

void ReportPreview::paintRequested(QPrinter *printer)
{
    QPainter painter(printer);
    // The options carry the text of the last find, so the repaint marks it.
    const PaintOptions options{m_highlight};
    for (qsizetype i = 0; i < m_report.pages.size(); ++i) {
        // A new page starts between pages only, so n pages make n - 1 breaks.
        if (i > 0)
            printer->newPage();
        paintPage(painter, m_report.pages[i], options);
    }
}

void ReportPreview::relayout(std::optional<QPageLayout> layout)
{
    // relayout is called only from pageSetup and edit. Their actions are disabled once m_prepare
    // has been emptied.
    setReport(m_prepare(layout));
}

void ReportPreview::setReport(PreparedReport report)
{
    m_report = std::move(report);
    // The printer gets the new layout before refresh, so the repaint uses the new page size.
    m_printer->setPageLayout(m_report.layout);
    fillOutline();
    showProblems();
    // refresh keeps the current page number, clamped to the new page count.
    refresh();
}

void ReportPreview::save()
{
    // The suggested file name is the title, or "report" when there is none, followed by the
    // suffix.
    const QString base = m_report.title.isEmpty() ? QStringLiteral("report") : m_report.title;
    const QString suffix = preparedReportSuffix();
    const QString path = interaction().saveFileName(this, base + QLatin1Char('.') + suffix,
                                                    tr("Saved reports (*.%1)").arg(suffix), suffix);
    if (path.isEmpty())
        return;
    const WaitCursor busy;
    savePreparedReport(m_report, path);
}

void ReportPreview::openSavedReport()
{
    const QString path =
        interaction().openFileName(this, tr("Saved reports (*.%1);;All files (*)").arg(preparedReportSuffix()));
    if (path.isEmpty())
        return;
    // The wait cursor lasts only for the load. If the load throws, m_prepare, m_edit and the
    // report are left as they were, since they change only afterwards.
    PreparedReport report = [&] {
        const WaitCursor busy;
        return loadPreparedReport(path);
    }();
    // The pages now come from the file, not from a template and data: nothing to lay out again.
    m_prepare = {};
    m_edit = {};
    for (const char *name : {"pageSetup", "edit"}) {
        if (QAction *a = action(QLatin1String(name)))
            a->setEnabled(false);
    }
    // The last hit indexed the old report's pages, so the next find starts from the current page.
    m_foundPage = -1;
    setWindowTitle(titleFor(report));
    setReport(std::move(report));
    goTo(1);
}

void ReportPreview::refresh()
{
    const int page = currentPage();
    m_view->updatePreview();
    goTo(page);
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report.layout);
    printer.setDocName(m_report.title);
    // The print dialog offers the whole report as its page range.
    printer.setFromTo(1, int(m_report.pages.size()));
    if (!interaction().choosePrinter(printer, this))
        return;
    const bool range = printer.printRange() == QPrinter::PageRange;
    // A printer may enlarge the margins or change the paper: lay out for what it prints on.
    const QPageLayout chosen = printer.pageLayout();
    // When the printer keeps the report's layout, or there is nothing to lay out again with, the
    // shown pages print as they are. Otherwise the report is laid out for the printer, while the
    // preview keeps its own pages.
    const PreparedReport report = chosen.isEquivalentTo(m_report.layout) || !m_prepare ? m_report : m_prepare(chosen);
    const PrintedPages sent = [&] {
        const WaitCursor busy;
        // Both page bounds are passed as 0 when no page range was chosen.
        return printReport(report, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
    }();
    // This message appears when fewer pages were sent than asked for.
    if (sent.printed < sent.asked)
        interaction().showMessage(this, {tr("Printing was cancelled after %1 of %2 pages; those %1 pages were sent "
                                            "to the printer and print.")
                                             .arg(sent.printed)
                                             .arg(sent.asked),
                                         windowTitle(), MessageIcon::Information, MessageButtons::Ok});
}

void ReportPreview::pageSetup()
{
    // A fresh printer carries the report's layout into the dialog. Only an accepted dialog lays
    // the report out again.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report.layout);
    if (interaction().pageSetup(printer, this))
        relayout(printer.pageLayout());
}

void ReportPreview::exportAs(const QString &filter, const QString &suffix,
                             void (*write)(const PreparedReport &, const QString &))
{
    const QString base = m_report.title.isEmpty() ? QStringLiteral("report") : m_report.title;
    const QString path = interaction().saveFileName(this, base + QLatin1Char('.') + suffix, filter, suffix);
    if (path.isEmpty())
        return;
    const WaitCursor busy;
    // For example, the PDF command passes exportPdf with the "pdf" suffix. A cancelled file dialog
    // writes nothing.
    write(m_report, path);
}

void ReportPreview::edit()
{
    m_edit();
    // Once the callback returns, the report is laid out again with no layout given, so template
    // changes show.
    relayout(std::nullopt);
}

bool ReportPreview::find(const QString &text)
{
    // An empty text returns false and leaves the marker and the status as they were.
    if (text.isEmpty())
        return false;
    const int count = int(m_report.pages.size());
    // A search for the same text as last time (ignoring case), after a hit, starts on the page
    // after that hit. Any other search starts on the current page, counted from 0.
    const int start = text.compare(m_highlight, Qt::CaseInsensitive) == 0 && m_foundPage >= 0 ? m_foundPage + 1
                                                                                              : currentPage() - 1;
    for (int n = 0; n < count; ++n) {
        // The search wraps around: with 5 pages and a start of 3 it checks 3, 4, 0, 1, 2. A start
        // equal to the page count wraps to 0. It stops at the first page with a match, not at the
        // next match on the same page.
        const int page = (start + n) % count;
        for (const PreparedItem &item : m_report.pages[page].items) {
            // Texts only: they are what the marker shows (a barcode's value is no text on the page).
            if (item.source->kind == ItemKind::Text && item.text.contains(text, Qt::CaseInsensitive)) {
                m_highlight = text;
                m_foundPage = page;
                m_findStatus->clear();
                // refresh repaints with the new marker and keeps the old page; goTo then moves to
                // the found page.
                refresh();
                goTo(page + 1);
                return true;
            }
        }
    }
    m_highlight.clear();
    m_foundPage = -1;
    m_findStatus->setText(tr("Not found"));
    // The repaint drops the old marker from the pages.
    refresh();
    return false;
}

} // namespace tarvo
