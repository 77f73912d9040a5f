/*
 * Exercises the report engine and its preview dialog through scripted interaction. Each test
 * builds an engine from the list fixture with a chosen number of customer rows. showReport then
 * opens the preview modally, and the callback registered with expectModal drives it. Answers for
 * save, print, page-setup, progress and message dialogs are queued on the ScriptedInteraction
 * before the action that opens them is triggered. Results are checked after showReport returns, by
 * counting PDF pages with the external pdfinfo tool or by reading exported files from a
 * ProjectFolder.
 */
#include "reporttestdata.h"

#include "platform/errors.h"
#include "reportengine/reportengine.h"
#include "reportui/reportdesigner.h"
#include "reportui/reportpreview.h"
#include "reportui/reportwindows.h"
#include "support/externaltool.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <chrono>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Sets the data set before loading the template, so the template is loaded against
// customers(rows); 40 rows make three pages in the tests below.
ReportEngine listEngine(int rows)
{
    ReportEngine engine;
    engine.setDataSet(customers(rows));
    engine.loadTemplate(fixturePath(u"report-list/list.trp"_s));
    return engine;
}

// Reads the count that follows "Pages:", skipping its six characters, and takes the rest of that
// line, so "Pages:          3\n" gives 3. It returns -1 when the label is absent and 0 when the
// text is not a number.
int pdfPages(const QString &path)
{
    const QString info = QString::fromUtf8(runTool(u"pdfinfo"_s, {path}));
    const qsizetype at = info.indexOf(u"Pages:"_s);
    return at < 0 ? -1 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
}

void trigger(QWidget *dialog, const char *action)
{
    // Actions are looked up by object name, so each name passed in must match a QAction's
    // objectName in the dialog. ASSERT_TRUE leaves only this helper, so the calling test records
    // the failure and carries on.
    QAction *a = dialog->findChild<QAction *>(QString::fromUtf8(action));
    ASSERT_TRUE(a) << action;
    a->trigger();
}

} // namespace

TEST(ReportEngine, MissingTemplateLoadsQuietlyButCannotBeShown)
{
    ScriptedInteraction ui;
    ReportEngine engine;
    // Loading a missing file does not throw: no template is held, but the file name is kept, and
    // the error surfaces only when the report is shown.
    engine.loadTemplate(u"/nonexistent/Report/a.trp"_s);
    EXPECT_FALSE(engine.hasTemplate());
    EXPECT_EQ(engine.fileName(), u"/nonexistent/Report/a.trp"_s);
    try {
        showReport(engine);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), u"Report template not found: /nonexistent/Report/a.trp"_s);
    }
    // clear also forgets the remembered file name.
    engine.clear();
    EXPECT_TRUE(engine.fileName().isEmpty());
}

TEST(ReportEngine, FieldsTheQueryLacksAreNamedBeforeThePreviewOpens)
{
    ScriptedInteraction ui;
    ReportEngine engine = listEngine(0);
    // The data set is swapped after the template is loaded, so the missing "balance" field is
    // reported by showReport, with the template file and line that use it.
    engine.setDataSet(ReportDataSet({u"id"_s, u"NAME"_s}, {{1, u"a"_s}}));
    try {
        showReport(engine);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().endsWith(u"list.trp\", line 17: data set \"Report\" has no field \"balance\""_s))
            << e.what();
    }
}

TEST(ReportPreview, ShowsMaximisedPagesNavigatesFindsAndExports)
{
    ScriptedInteraction ui;
    const ProjectFolder folder;
    ReportEngine engine = listEngine(40);
    ui.expectModal([&](QDialog *dialog) {
        auto *preview = qobject_cast<ReportPreview *>(dialog);
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(preview->view()->pageCount(), 3);
        EXPECT_EQ(preview->currentPage(), 1);
        QApplication::setActiveWindow(preview); // shortcuts reach the active window only
        // Ctrl+End jumps to the last of the three pages.
        QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(preview->currentPage(), 3);
        trigger(preview, "previous");
        EXPECT_EQ(preview->currentPage(), 2);
        trigger(preview, "first");
        EXPECT_EQ(preview->currentPage(), 1);

        auto *findBox = preview->findChild<QLineEdit *>(u"findText"_s);
        findBox->setText(u"customer 3"_s);
        QTest::keyClick(findBox, Qt::Key_Return); // "Customer 3" on page 1
        EXPECT_EQ(preview->currentPage(), 1);
        trigger(preview, "find"); // then "Customer 30" on page 2
        EXPECT_EQ(preview->currentPage(), 2);
        EXPECT_FALSE(preview->find(u"no such text"_s));

        // Each expectSaveFile answers the next save dialog, so it is queued before the export that
        // opens it.
        ui.expectSaveFile(folder.file(u"out.pdf"_s));
        trigger(preview, "exportPdf");
        ui.expectSaveFile(folder.file(u"out.html"_s));
        trigger(preview, "exportHtml");
        ui.expectSaveFile(folder.file(u"out.xml"_s));
        trigger(preview, "exportXml");
        ui.expectSaveFile(QString()); // cancelled: nothing written
        trigger(preview, "exportPdf");
    });
    showReport(engine);
    // The exported PDF holds every page of the preview.
    EXPECT_EQ(pdfPages(folder.file(u"out.pdf"_s)), 3);
    EXPECT_TRUE(folder.read(u"out.html"_s).contains("Customer 40"));
    EXPECT_TRUE(folder.read(u"out.xml"_s).contains("Customer 40"));
}

TEST(ReportPreview, PrintsTheChosenRangeAndRepaginatesAfterPageSetup)
{
    ScriptedInteraction ui;
    const ProjectFolder folder;
    ReportEngine engine = listEngine(40);
    ui.expectModal([&](QDialog *dialog) {
        auto *preview = qobject_cast<ReportPreview *>(dialog);
        ui.expectPrintDialog([&](QPrinter &printer) {
            // The printer handed to the print dialog already carries the report's A5 page size.
            EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
            printer.setOutputFileName(folder.file(u"printed.pdf"_s));
            printer.setPrintRange(QPrinter::PageRange);
            // Pages 2 to 3 of three are printed, so printed.pdf ends up with 2 pages.
            printer.setFromTo(2, 3);
            return true;
        });
        trigger(preview, "print");

        ui.expectPageSetup([](QPrinter &printer) {
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        });
        trigger(preview, "pageSetup");
        // Accepting the page setup writes the new orientation into the report's layout and
        // repaginates.
        EXPECT_EQ(preview->report().layout.orientation(), QPageLayout::Landscape);
        EXPECT_GT(preview->view()->pageCount(), 3); // 108 mm above the footer instead of 180

        // Declining the page setup must leave the pagination untouched.
        ui.expectPageSetup([](QPrinter &) { return false; });
        const int pages = preview->view()->pageCount();
        trigger(preview, "pageSetup");
        EXPECT_EQ(preview->view()->pageCount(), pages);
    });
    showReport(engine);
    EXPECT_EQ(pdfPages(folder.file(u"printed.pdf"_s)), 2);
}

TEST(ReportPreview, EditOpensTheDesignerThenShowsTheEditedReport)
{
    ScriptedInteraction ui;
    ReportEngine engine = listEngine(40);
    ui.expectModal([&](QDialog *dialog) {
        auto *preview = qobject_cast<ReportPreview *>(dialog);
        ui.expectModal([&](QDialog *designer) {
            ASSERT_TRUE(qobject_cast<ReportDesigner *>(designer));
            // Taller rows: 7 on the first page, 8 on the others.
            auto *d = static_cast<ReportDesigner *>(designer);
            d->scene()->reportTemplate().band(BandType::MasterData)->height = 20;
        });
        trigger(preview, "edit");
        // At 7 rows on the first page and 8 on each later one, five pages hold 7 + 4 × 8 = 39
        // rows, so the 40th row needs a sixth page.
        EXPECT_EQ(preview->view()->pageCount(), 6);
    });
    showReport(engine);
    // The designer's edit stays in the engine's template after the preview closes.
    EXPECT_EQ(engine.reportTemplate().band(BandType::MasterData)->height, 20);
}

TEST(ReportPreview, EveryCommandFitsA1024PixelWideWindowAndThePageStartsAtItsTopLeft)
{
    ReportEngine engine = listEngine(40);
    // Built directly instead of through showReport; the second callback prepares the report again
    // with the optional layout it is given.
    ReportPreview preview(
        engine.prepare(), [&](std::optional<QPageLayout> layout) { return engine.prepare(layout); }, [] {});
    preview.resize(1024, 700);
    preview.show();
    // Gives the event loop time to lay out the toolbar before its geometry is read.
    QTest::qWait(50);
    auto *bar = preview.findChild<QToolBar *>();
    ASSERT_TRUE(bar);
    for (QAction *a : bar->actions()) {
        if (!a->isSeparator()) {
            QWidget *button = bar->widgetForAction(a);
            // Each non-separator action needs a visible button whose right edge lies left of x =
            // 1024.
            EXPECT_TRUE(button && button->isVisible() && button->geometry().right() < 1024) << a->text().toStdString();
        }
    }
    EXPECT_TRUE(preview.action(u"edit"_s) && preview.action(u"exportPdf"_s));
    auto *view = preview.view()->findChild<QAbstractScrollArea *>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
    EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum());
}

// Maximising the window, fitting the page to the width and laying out many pages all happen
// after the preview is first shown; none of them may take the view away from the report's start.
TEST(ReportPreview, OpensAtTheTopLeftOfTheFirstPageWhateverItsLength)
{
    for (const int rows : {40, 8000}) { // 3 and about 500 pages
        ReportEngine engine = listEngine(rows);
        // Each report is opened three times, checked after waits of 0, 100 and 200 ms, so a scroll
        // that arrives late is still caught.
        for (int attempt = 0; attempt < 3; ++attempt) {
            ScriptedInteraction ui;
            ui.expectModal([&](QDialog *dialog) {
                auto *preview = qobject_cast<ReportPreview *>(dialog);
                ASSERT_TRUE(preview && QTest::qWaitForWindowExposed(preview));
                QTest::qWait(attempt * 100);
                auto *view = preview->view()->findChild<QGraphicsView *>();
                ASSERT_TRUE(view);
                EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum()) << rows;
                EXPECT_EQ(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum()) << rows;
                EXPECT_EQ(preview->currentPage(), 1);
                // The paper's top edge and the title's dark text are near the top of the view.
                const QImage shot = view->viewport()->grab().toImage();
                int paper = -1, ink = -1;
                // Scans rows from the top: the first white pixel marks the paper's edge, and the
                // first pixel darker than lightness 80 at or below it marks the title. The outer
                // loop stops once that is found.
                for (int y = 0; y < shot.height() && ink < 0; ++y) {
                    for (int x = 0; x < shot.width(); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        if (paper < 0 && c == Qt::white)
                            paper = y;
                        if (paper >= 0 && c.lightness() < 80) {
                            ink = y;
                            break;
                        }
                    }
                }
                // The paper must start within the top tenth of the viewport. The title must lie
                // within an eighth of the viewport's width below the paper's edge, for example 200
                // pixels at a width of 1600.
                EXPECT_TRUE(paper >= 0 && paper < shot.height() / 10) << rows << " paper at " << paper;
                EXPECT_TRUE(ink > paper && ink < paper + shot.width() / 8) << rows << " title at " << ink;
            });
            showReport(engine);
        }
    }
}

// Printing shows the pages sent; Cancel stops before the next page, the pages sent print, and
// the preview says how many those are.
TEST(ReportPreview, PrintingShowsThePagesSentAndCancelStopsBetweenPages)
{
    ScriptedInteraction ui;
    const ProjectFolder folder;
    // 100 rows give more than three pages, as asserted after the preview closes.
    ReportEngine engine = listEngine(100);
    int pages = 0;
    ui.expectModal([&](QDialog *dialog) {
        auto *preview = qobject_cast<ReportPreview *>(dialog);
        // The page count is read here because the preview can be reached only inside this
        // callback.
        pages = int(preview->report().pages.size());
        ui.expectPrintDialog([&](QPrinter &printer) {
            printer.setOutputFileName(folder.file(u"printed.pdf"_s));
            return true;
        });
        // Progress shows at once, and the callback lets printing continue only while fewer than
        // two pages are sent, so it stops after the second.
        ui.showProgressAfter(0ms, [](qint64 sent) { return sent < 2; });
        // One message is expected, the one reporting the cancellation.
        ui.expectMessage();
        trigger(preview, "print");
    });
    showReport(engine);
    ASSERT_GT(pages, 3);
    ASSERT_EQ(ui.progressWindows().size(), 1u);
    // The progress window counts against the full page count, not the two pages actually sent.
    EXPECT_EQ(ui.progressWindows().front().total, pages);
    EXPECT_TRUE(ui.progressWindows().front().label.contains(u"of %1"_s.arg(pages)));
    EXPECT_TRUE(ui.progressWindows().front().closed);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages().front().text.startsWith(u"Printing was cancelled after 2 of %1 pages"_s.arg(pages)));
    // Only the two pages sent before cancelling reach the PDF.
    EXPECT_EQ(pdfPages(folder.file(u"printed.pdf"_s)), 2);
}
