// adbDelete: the grid's current row, after an optional confirmation; cascades are the database's.
#include "actions/actioncommon.h"
#include "actions/actioncontext.h"
#include "actions/actions.h"
#include "controls/dbbutton.h"
#include "controls/dbstringgridex.h"
#include "controls/form.h"
#include "platform/interaction.h"
#include "schema/fieldcatalogue.h"
#include "schema/sqlconnection.h"

namespace tarvo {

namespace {

// A lookup column names its table ("id_" + table) but has no foreign key: the database would let
// the row go and leave the records that use it pointing nowhere. Parent links cascade instead.
bool isLookupColumn(SqlConnection &connection, const QString &table, const QString &column)
{
    return !connection.foreignKeyColumns(table).contains(column, Qt::CaseInsensitive);
}

// "2 records of the table customers", one entry per table whose lookup fields still use the row.
QStringList usesOf(SqlConnection &connection, const QString &table, qint64 id)
{
    const QString column = QStringLiteral("id_") + table;
    QStringList uses;
    QStringList seen;
    for (const CatalogueEntry &entry : FieldCatalogue()) {
        if (entry.field != column || entry.table == table || seen.contains(entry.table))
            continue;
        seen << entry.table;
        if (!isLookupColumn(connection, entry.table, column))
            continue;
        const qint64 count = connection
                                 .query(QStringLiteral("SELECT count(*) FROM ") + entry.table
                                        + QStringLiteral(" WHERE ") + column + u'=' + QString::number(id))
                                 .integer(0);
        if (count > 0)
            uses << QStringLiteral("%1 %2 of the table %3")
                        .arg(count)
                        .arg(count == 1 ? QStringLiteral("record") : QStringLiteral("records"), entry.table);
    }
    return uses;
}

struct CascadedRows {
    QString table;
    qint64 count = 0;
};

// The rows the database removes with the records that `ids` (SQL giving ids) selects in
// `table`: every table whose parent link to it cascades, and their children in turn.
void collectCascade(SqlConnection &connection, const QString &table, const QString &ids, QStringList &seen,
                    QList<CascadedRows> &rows)
{
    const QString column = QStringLiteral("id_") + table;
    for (const CatalogueEntry &entry : FieldCatalogue()) {
        if (entry.field != column || seen.contains(entry.table) || isLookupColumn(connection, entry.table, column))
            continue;
        seen << entry.table;
        const QString where = column + QStringLiteral(" IN (") + ids + u')';
        const qint64 count =
            connection.query(QStringLiteral("SELECT count(*) FROM ") + entry.table + QStringLiteral(" WHERE ") + where)
                .integer(0);
        if (count == 0)
            continue;
        rows.append({entry.table, count});
        collectCascade(connection, entry.table,
                       QStringLiteral("SELECT id FROM ") + entry.table + QStringLiteral(" WHERE ") + where, seen, rows);
    }
}

// "2 records of the table orders and 3 of the table order_lines will be deleted with it."
QString cascadeLine(const QList<CascadedRows> &rows)
{
    QStringList parts;
    for (const CascadedRows &r : rows)
        parts << (parts.isEmpty()
                      ? QStringLiteral("%1 %2 of the table %3")
                            .arg(r.count)
                            .arg(r.count == 1 ? QStringLiteral("record") : QStringLiteral("records"), r.table)
                      : QStringLiteral("%1 of the table %2").arg(r.count).arg(r.table));
    const QString last = parts.takeLast();
    const QString listed = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return listed + QStringLiteral(" will be deleted with it.");
}

// Asked when the button wants a confirmation, and always when more than the record goes: the
// question then names what goes with it, and No is its default.
bool confirmDelete(const TdbButton &button, const ActionContext &context, const QString &table, qint64 id)
{
    QStringList seen{table};
    QList<CascadedRows> cascade;
    collectCascade(*context.connection, table, QString::number(id), seen, cascade);
    if (cascade.isEmpty() && !button.dbConfirmDelete())
        return true;
    QString text = QStringLiteral("Are you sure you want to delete the record?");
    if (!cascade.isEmpty())
        text += u'\n' + cascadeLine(cascade);
    Message question{text, QStringLiteral("Confirm"), MessageIcon::Question, MessageButtons::YesNo};
    question.noByDefault = !cascade.isEmpty();
    return interaction().showMessage(messageOwner(context), question) == MessageAnswer::Yes;
}

} // namespace

void actionDelete(TdbButton &button, ActionContext &context)
{
    TdbStringGridEx *grid = resultGrid(button);
    if (!grid)
        return;
    if (grid->idCount() == 0) {
        showActionMessage(context, QStringLiteral("Entry to be deleted is not selected."), QStringLiteral("Info"));
        return;
    }
    const qint64 id = grid->dbItemID();
    if (id == -1) {
        showActionMessage(context, QStringLiteral("Unable to determine the record ID"), QStringLiteral("Error"));
        return;
    }
    if (const QStringList uses = usesOf(*context.connection, grid->dbGeneralTable(), id); !uses.isEmpty()) {
        showActionMessage(context,
                          QStringLiteral("The record cannot be deleted: it is still used by %1.")
                              .arg(uses.join(QStringLiteral(", "))),
                          QStringLiteral("Error"));
        return;
    }
    if (!confirmDelete(button, context, grid->dbGeneralTable(), id))
        return;
    deleteRecord(*context.connection, grid->dbGeneralTable(), id);
    // Only the grid whose name matches exactly is re-run.
    for (TdbStringGridEx *g : buttonForm(button).componentsOf<TdbStringGridEx>())
        if (g->objectName() == button.dbResultControl())
            rerunGrid(*g);
}

} // namespace tarvo
