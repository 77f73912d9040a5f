/*
 * Brings the open windows up to date after database changes. When other users committed, every
 * visible grid is refreshed and every lookup list refilled; otherwise only the lists of tables
 * this connection changed are refilled.
 */
#include "actions/followchanges.h"

#include "actions/actioncontext.h"
#include "actions/dictionaries.h"
#include "controls/dbstringgridex.h"
#include "controls/form.h"
#include "schema/sqlconnection.h"

#include <QWidget>

namespace tarvo {

namespace {

void refreshVisibleGrids()
{
    for (FormBase *form : openForms())
        if (form->widget() && form->widget()->isVisible())
            for (TdbStringGridEx *grid : form->componentsOf<TdbStringGridEx>())
                grid->dbRefresh();
}

} // namespace

void followDatabaseChanges(ActionContext &context)
{
    if (!context.connection || !context.connection->isOpen())
        return;
    SqlConnection &connection = *context.connection;
    const bool othersChanged = connection.othersChanged();
    // Taken on every call, even when others changed, so that this connection's changes already
    // covered by the full refresh are not refilled again on the next call.
    const QStringList ownChanges = connection.takeChangedTables();
    if (othersChanged) {
        refreshVisibleGrids();
        RefreshDictionaries(connection, {}, true);
    } else if (!ownChanges.isEmpty()) {
        RefreshDictionaries(connection, ownChanges);
    }
}

void showStoredTextsAgain(ActionContext &context)
{
    if (!context.connection || !context.connection->isOpen())
        return;
    refreshVisibleGrids();
    RefreshDictionaries(*context.connection, {}, true);
}

} // namespace tarvo
