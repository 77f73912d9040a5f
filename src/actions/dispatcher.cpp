#include "actions/actions.h"

#include "actions/followchanges.h"

#include "controls/dbbutton.h"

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

void OnButtonClick(TdbButton &button, ActionContext &context)
{
    if (const ActionFunction action = actionFor(button.dbActionType()))
        action(button, context);
    followDatabaseChanges(context);
}

} // namespace tarvo
