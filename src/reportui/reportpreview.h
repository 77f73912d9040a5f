#pragma once
// The report preview: a dialog with a toolbar over QPrintPreviewWidget (print, page setup, zoom,
// page navigation, find, save and open prepared reports, export to PDF, HTML and SpreadsheetML,
// edit) and, for reports with groups, an outline of the groups beside the pages. Above the pages
// it tells why items print as placeholders (a barcode whose value cannot be encoded). Callers show it
// modally through interaction(); every toolbar command runs guarded, so errors reach the error
// handler.
#include "reportengine/reportlayout.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPageLayout>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvo {

// Cuts the connections from `owner`'s descendants to `owner`. For destructors of windows whose
// children, destroyed after the window's own part, may still emit signals into it.
void disconnectChildren(QObject *owner);
// Scrolls a view to the top-left corner of what it shows.
void scrollToTopLeft(QAbstractScrollArea *view);
// Keeps `view` at the top-left corner of what it shows while its size and content settle (the
// window being maximised, pages fitted to the width or laid out anew) until the user scrolls it
// or releaseTopLeft() is called for it.
void holdTopLeft(QAbstractScrollArea *view);
void releaseTopLeft(QAbstractScrollArea *view);

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Lays the report out again: on another page layout (after page setup, for a printer) or,
    // given none, on the template's own page (after editing).
    using Prepare = std::function<PreparedReport(std::optional<QPageLayout>)>;
    // `edit`, when set, opens the designer. Without `prepare` (a report read from a file) the
    // pages stay as they are: no page setup, and printers print them as laid out.
    ReportPreview(PreparedReport report, Prepare prepare, std::function<void()> edit = {}, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport &report() const { return m_report; }
    QPrintPreviewWidget *view() const { return m_view; }
    int currentPage() const;
    QAction *action(const QString &objectName) const; // e.g. "print", "exportPdf", "next"

    // Finds `text` on the pages after the current match (wrapping), shows and marks it.
    bool find(const QString &text);

    // The outline of groups; hidden when the report has none. Activating an entry shows where
    // its group starts.
    QTreeWidget *outline() const { return m_outline; }
    // Shows position `y` (mm from the top margin) of `page` (0-based) at the top of the view.
    void showPosition(int page, double y);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar();
    void addMenuButton(QToolBar *bar, const QString &name, const QString &text, const QList<QAction *> &commands);
    void fillOutline();
    // Tells above the pages why items print as placeholders, when any do.
    void showProblems();
    void showEntry(QTreeWidgetItem *item);
    void setReport(PreparedReport report);
    void save();
    void openSavedReport();
    void paintRequested(QPrinter *printer);
    void relayout(std::optional<QPageLayout> layout);
    void refresh();
    void print();
    void pageSetup();
    void exportAs(const QString &filter, const QString &suffix, void (*write)(const PreparedReport &, const QString &));
    void edit();
    void goTo(int page);

    PreparedReport m_report;
    Prepare m_prepare;
    std::function<void()> m_edit;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_view = nullptr;
    QTreeWidget *m_outline = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QLineEdit *m_findBox = nullptr;
    QLabel *m_findStatus = nullptr;
    QLabel *m_problems = nullptr;
    QString m_highlight;
    int m_foundPage = -1;
};

} // namespace tarvo
