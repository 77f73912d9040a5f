/*
 * Runs the file commands, page setup, preview and closing. Every way of dropping the current
 * template goes through confirmDiscard first. m_saved holds the template as opened, made or saved,
 * and the undo stack's clean mark stands for it, so saving updates both. The template and file
 * name belong to the caller and change in place.
 */
#include "reportui/reportdesigner.h"

#include "platform/errorhandler.h"
#include "platform/interaction.h"
#include "reportengine/reportdataset.h"
#include "reportengine/reportengine.h"
#include "reportui/designerparts.h"
#include "reportui/reportpreview.h"

#include <QFileInfo>
#include <QPrinter>
#include <QUndoStack>

namespace tarvo {

namespace {

const QString templateFilter = QObject::tr("Tarvo reports (*.trp);;All files (*)");

} // namespace

bool ReportDesigner::confirmDiscard()
{
    if (!isModified())
        return true;
    const QString name = m_fileName.isEmpty() ? tr("the new report") : QFileInfo(m_fileName).fileName();
    const MessageAnswer answer = interaction().showMessage(this, {tr("Save the changes to %1?").arg(name),
                                                                  tr("Report designer"), MessageIcon::Question,
                                                                  MessageButtons::YesNoCancel});
    switch (answer) {
    case MessageAnswer::Yes:
        // Returns what saving returns, so cancelling a save-as dialog keeps the designer open.
        return save();
    case MessageAnswer::No:
        // The template is edited in place: whoever shows the report next gets it as it was.
        restore(m_saved);
        m_undo->setClean();
        return true;
    default:
        return false;
    }
}

void ReportDesigner::reject()
{
    bool leave = false;
    // leave stays false unless confirmDiscard returns true, so the dialog closes only after a
    // completed answer.
    guarded([&] { leave = confirmDiscard(); });
    if (leave)
        QDialog::reject();
}

void ReportDesigner::newReport()
{
    if (!confirmDiscard())
        return;
    // A table layout of the data's columns, or an empty template when there are none; either way
    // it ends up with at least a master data band.
    m_tpl = m_data.columns().isEmpty() ? ReportTemplate() : ReportTemplate::tableLayout(m_data, tr("Report"));
    if (m_tpl.bands().isEmpty())
        m_tpl.addBand(BandType::MasterData);
    m_fileName.clear();
    // restore shows the new template; startHistory then makes it the saved state with an empty
    // history.
    restore(m_tpl);
    startHistory();
}

void ReportDesigner::openTemplate()
{
    if (!confirmDiscard())
        return;
    const QString path = interaction().openFileName(this, templateFilter, m_openFolder);
    // A cancelled dialog leaves the template as it is, already reverted if the answer to saving
    // was No.
    if (path.isEmpty())
        return;
    m_tpl = ReportTemplate::load(path);
    m_fileName = path;
    restore(m_tpl);
    startHistory();
}

bool ReportDesigner::save()
{
    if (m_fileName.isEmpty())
        return saveAs();
    m_tpl.save(m_fileName);
    m_saved = snapshotOf(m_tpl);
    m_undo->setClean();
    return true;
}

bool ReportDesigner::saveAs()
{
    const QString base = m_fileName.isEmpty() ? tr("report") : QFileInfo(m_fileName).completeBaseName();
    // Example: file name orders.trp and save folder D suggest D/orders, a dot and the template
    // suffix; with neither set, report and the suffix.
    const QString suggested = m_saveFolder.isEmpty() ? base + QLatin1Char('.') + ReportEngine::templateSuffix()
                                                     : m_saveFolder + QLatin1Char('/') + base + QLatin1Char('.')
                                                           + ReportEngine::templateSuffix();
    const QString path = interaction().saveFileName(this, suggested, templateFilter, ReportEngine::templateSuffix());
    if (path.isEmpty())
        return false;
    m_tpl.save(path);
    m_fileName = path;
    m_saved = snapshotOf(m_tpl);
    m_undo->setClean();
    // Set here because the file name changed: cleanChanged does not fire when the stack was clean
    // already.
    updateTitle();
    return true;
}

void ReportDesigner::pageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_tpl.page.layout());
    if (!interaction().pageSetup(printer, this))
        return;
    m_tpl.page.setLayout(printer.pageLayout());
    m_scene->rebuild();
    recordEdit(tr("Page setup"));
}

void ReportDesigner::preview()
{
    // The designer previews whatever it has: fields the data lack print empty here.
    const ReportTemplate &tpl = m_tpl;
    const ReportDataSet &rows = m_data;
    // The callback prepares the report again for another page layout; its captured references stay
    // valid because the preview runs modally inside this call.
    ReportPreview view(
        prepareReport(tpl, rows),
        [&tpl, &rows](std::optional<QPageLayout> layout) { return prepareReport(tpl, rows, layout); }, {}, this);
    view.setWindowState(view.windowState() | Qt::WindowMaximized);
    interaction().showModal(&view);
}

} // namespace tarvo
