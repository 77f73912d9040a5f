// adbReport: the button's query (with the chosen record's id and the form's values put in) as
// the data set "Report", shown through a template of the Report folder, or the designer.
#include "actions/reportaction.h"

#include "actions/actioncommon.h"
#include "actions/actioncontext.h"
#include "actions/actions.h"
#include "actions/placeholders.h"
#include "controls/dbbutton.h"
#include "controls/dbstringgridex.h"
#include "controls/form.h"
#include "platform/projectfolder.h"
#include "platform/waitcursor.h"
#include "reportengine/reportengine.h"
#include "reportui/reportwindows.h"
#include "schema/sqlconnection.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo {

namespace {

// The Report folder of the project; it serves as both designer folders and as the base that a
// button's template file name is joined to.
QString reportFolder()
{
    return projectFolder() + QStringLiteral("Report");
}

// Takes the grid's current record; false when the action must stop.
bool takeRecordFromGrid(TdbButton &button, ActionContext &context)
{
    // A button that names no result control takes no record, and the action goes on with whatever
    // general table id the button already holds.
    if (button.dbResultControl().isEmpty())
        return true;
    TdbStringGridEx *grid = resultGrid(button);
    if (!grid)
        return true;
    // A grid with no ids stops the action with a hint, so the report never runs for a record the
    // user did not choose.
    if (grid->idCount() == 0) {
        showActionMessage(context, QStringLiteral("Please, select record in grid."), QStringLiteral("Info"));
        return false;
    }
    const qint64 id = grid->dbItemID();
    if (id == -1) {
        showActionMessage(context, QStringLiteral("Unable to determine the record ID"), QStringLiteral("Error"));
        return false;
    }
    // The id is kept on the button, where actionReport reads it back to replace "$id" in the
    // query.
    button.setDbGeneralTableId(id);
    return true;
}

} // namespace

// The menu path opens the designer straight away, with no query run and the data set left as it
// is.
void mniReportClick(ReportEngine &report)
{
    report.setDesignerFolders(reportFolder(), reportFolder());
    designReport(report);
}

void actionReport(TdbButton &button, ActionContext &context)
{
    if (!takeRecordFromGrid(button, context))
        return;
    QString sql = button.dbSQL();
    // "$id" is replaced in any letter case, only when an id is held: with id 42, "WHERE id = $id"
    // becomes "WHERE id = 42". The form's other placeholders are then expanded in the connection's
    // dialect.
    if (button.dbGeneralTableId() != -1)
        sql.replace(QStringLiteral("$id"), QString::number(button.dbGeneralTableId()), Qt::CaseInsensitive);
    sql = expandPlaceholders(buttonForm(button), sql, context.connection->dialect());

    ReportEngine &report = *context.report;
    // With an empty query, the data set keeps what it last held. The wait cursor lasts only for
    // the read.
    if (!sql.isEmpty()) {
        const WaitCursor busy;
        report.dataSet().read(*context.connection, sql);
        report.dataSet().setName(QStringLiteral("Report"));
    }
    // With no template named, the designer opens on a cleared report with no file name, so that a
    // new template starts over the fresh data.
    if (button.dbReportFile().isEmpty()) {
        report.setDesignerFolders(reportFolder(), reportFolder());
        report.clear();
        report.setFileName(QString());
        designReport(report, messageOwner(context));
        return;
    }
    const QString path = reportFolder() + QDir::separator() + button.dbReportFile();
    // A missing template shows its full path in the message, and nothing is displayed.
    if (!QFileInfo::exists(path)) {
        showActionMessage(context, QStringLiteral("Report file not found:\r") + path, QStringLiteral("Error"));
        return;
    }
    report.loadTemplate(path);
    showReport(report, messageOwner(context));
}

} // namespace tarvo
