/*
 * Shared helpers for the button actions: message boxes owned by the main window, finding a
 * button's form and its result grid, splitting name lists, re-running a grid, and deleting one row
 * in a transaction of its own. Questions return true only when interaction() answers
 * MessageAnswer::Yes.
 */
#include "actions/actioncommon.h"

#include "actions/actioncontext.h"
#include "controls/dbbutton.h"
#include "controls/dbstringgridex.h"
#include "controls/form.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "schema/sqlconnection.h"

namespace tarvo {

QWidget *messageOwner(const ActionContext &context)
{
    return context.mainWindow ? context.mainWindow->widget() : nullptr;
}

void showActionMessage(const ActionContext &context, const QString &text, const QString &caption)
{
    interaction().showMessage(messageOwner(context), {text, caption, MessageIcon::Information, MessageButtons::Ok});
}

bool askActionQuestion(const ActionContext &context, const QString &text, const QString &caption)
{
    return interaction().showMessage(messageOwner(context),
                                     {text, caption, MessageIcon::Question, MessageButtons::YesNo})
           == MessageAnswer::Yes;
}

FormBase &buttonForm(const TdbButton &button)
{
    FormBase *form = formOf(&button);
    // A button outside any form is thrown as an Error rather than returned as null, so callers may
    // use the reference directly.
    if (!form)
        throw Error(QStringLiteral("The button %1 belongs to no form").arg(button.objectName()));
    return *form;
}

TdbStringGridEx *resultGrid(const TdbButton &button)
{
    // qobject_cast gives null when the named component is not a TdbStringGridEx.
    return qobject_cast<TdbStringGridEx *>(buttonForm(button).findComponent(button.dbResultControl()));
}

QStringList splitNames(const QString &list)
{
    // An empty list gives no names instead of one empty name; "a,,b" keeps its empty middle entry.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
}

void rerunGrid(TdbStringGridEx &grid)
{
    if (grid.dbSQL().isEmpty())
        grid.dbExecute();
    else
        grid.dbSQLExecute();
}

void deleteRecord(SqlConnection &connection, const QString &table, qint64 id)
{
    SqlTransaction transaction(connection);
    connection.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id=") + QString::number(id));
    // The commit is reached only when execute returned without throwing.
    transaction.commit();
}

} // namespace tarvo
