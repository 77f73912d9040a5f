#include "actions/actions.h"

#include "actions/followchanges.h"

#include "actions/actioncontext.h"
#include "controls/dbbutton.h"
#include "platform/workprogress.h"

#include <QScopedValueRollback>

namespace tarvo {

// No default: an action type appended to TActionDbType fails the warning-as-error build here.
ActionFunction actionFor(TdbButton::TActionDbType type)
{
    switch (type) {
    case TdbButton::adbNone:
        return nullptr;
    case TdbButton::adbSearch:
        return actionSearch;
    case TdbButton::adbNewRecord:
        return actionNewRecord;
    case TdbButton::adbSaveRecord:
        return actionSaveRecord;
    case TdbButton::adbShowRecord:
        return actionShowRecord;
    case TdbButton::adbDelete:
        return actionDelete;
    case TdbButton::adbSQL:
        return actionSQL;
    case TdbButton::adbReport:
        return actionReport;
    case TdbButton::adbShowForm:
        return actionShowForm;
    case TdbButton::adbCloseForm:
        return actionCloseForm;
    case TdbButton::adbGridToExcel:
        return actionGridToExcel;
    }
    return nullptr; // a value outside the enum, which the form loader never sets
}

bool startWork(const std::function<void()> &work)
{
    // Long work lets events through: its progress window repaints and has Cancel. Work started
    // from one of them would run on data half read, with the running work's statement still on
    // the connection. The modal progress window keeps the user's own clicks out; this the rest.
    if (WorkProgress::running())
        return false;
    work();
    return true;
}

void OnButtonClick(TdbButton &button, ActionContext &context)
{
    startWork([&] {
        // Nested clicks (the new-record action's save) count too.
        const QScopedValueRollback running(context.actionsRunning, context.actionsRunning + 1);
        if (const ActionFunction action = actionFor(button.dbActionType()))
            action(button, context);
        followDatabaseChanges(context);
    });
}

} // namespace tarvo
