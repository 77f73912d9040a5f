#include "controls/searchstatement.h"

#include "controls/boundcontrols.h"
#include "controls/form.h"
#include "platform/interaction.h"
#include "schema/fieldcatalogue.h"
#include "schema/localeorder.h"
#include "schema/valueconventions.h"

namespace tarvo {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString columnOf(const QString &table, const QString &field)
{
    return table + QLatin1Char('.') + field;
}

QList<QObject *> filterControls(const SearchParameters &search, const FormBase *form)
{
    QList<QObject *> found;
    if (!form)
        return found;
    for (const QString &name : search.listControls.split(QLatin1Char(',')))
        if (QObject *component = form->findComponent(name))
            found << component;
    return found;
}

// The "table.field," items by which filter controls widen the set of joined tables.
QString filterTables(const QList<QObject *> &controls)
{
    QString items;
    const auto add = [&](const QString &table, const QString &field, bool filters) {
        if (filters)
            items += columnOf(table, field) + QLatin1Char(',');
    };
    for (QObject *c : controls)
        visitBoundControl(c, Overloads{
                                 [&](TdbEdit &e) { add(e.dbTable(), e.dbField(), !e.text().isEmpty()); },
                                 [&](TdbMemo &m) { add(m.dbTable(), m.dbField(), !m.text().isEmpty()); },
                                 [&](TdbEditCount &n) {
                                     if (!n.text().isEmpty())
                                         items += n.dbTable() + QStringLiteral(".null,");
                                 },
                                 [&](TdbCheckBox &b) {
                                     add(b.dbTable(), b.dbField(), b.state() != TdbCheckBox::cbGrayed);
                                 },
                                 [&](TdbComboBox &x) { add(x.dbTable(), x.dbField(), x.dbItemID() != -1); },
                                 [&](TdbDateTimePicker &p) { add(p.dbTable(), p.dbField(), p.checked()); },
                                 [&](TdbMonthCalendar &k) { add(k.dbTable(), k.dbField(), true); },
                                 Ignore<TdbStringGridEx, TdbImageDataBase, TdbFileToDatabase>{}, // no filters
                             });
    return items;
}

// The joins of the other tables, each through the "id_" column that links it to the main table or to
// a table joined before it.
struct Joins {
    QString sql;
    // No join repeats a row of the main table: each joined table is found through an "id_" column
    // of the rows it joins to, so it adds one row at most. A table that holds the "id_" column
    // itself (a child) may add many; so may one that cannot be joined at all (the server then
    // names the fault).
    bool oneRowPerRecord = true;
};

Joins joinClauses(const QString &generalTable, const QStringList &joined)
{
    const QStringList candidates = QStringList{generalTable} + joined;
    Joins joins;
    for (const QString &t : joined) {
        bool linked = false;
        for (const QString &l : candidates) {
            if (FindCatalogueField(l, QStringLiteral("id_") + t)) {
                joins.sql += QStringLiteral(" LEFT OUTER JOIN ") + t + QStringLiteral(" ON ") + l
                             + QStringLiteral(".id_") + t + QLatin1Char('=') + t + QStringLiteral(".id");
                linked = true;
                break;
            }
            if (FindCatalogueField(t, QStringLiteral("id_") + l)) {
                joins.sql += QStringLiteral(" LEFT OUTER JOIN ") + t + QStringLiteral(" ON ") + l
                             + QStringLiteral(".id=") + t + QStringLiteral(".id_") + l;
                joins.oneRowPerRecord = false;
                linked = true;
                break;
            }
        }
        joins.oneRowPerRecord = joins.oneRowPerRecord && linked;
    }
    return joins;
}

class Conditions {
public:
    explicit Conditions(SqlStatement &statement) : m_statement(statement) {}
    SqlStatement &next()
    {
        m_statement.sql(m_first ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "));
        m_first = false;
        return m_statement;
    }

private:
    SqlStatement &m_statement;
    bool m_first = true;
};

void editCondition(TdbEdit *edit, Conditions &where, QWidget *messageOwner)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    const QString column = columnOf(edit->dbTable(), edit->dbField());
    if (edit->dbFilter() == QLatin1String("=")) {
        where.next().matches(column, FilterTextCase(text));
        return;
    }
    if (!isWholeNumber(text)) {
        interaction().showMessage(messageOwner, {quoted(text) + QStringLiteral(" Not a number."),
                                                 QStringLiteral("Error"), MessageIcon::Information});
        edit->clear();
        return;
    }
    where.next().sql(column + edit->dbFilter() + text);
}

// A date condition compares the main table's column with midnight of the control's day.
template <class DateControl> void dateCondition(DateControl *control, const QString &generalTable, Conditions &where)
{
    if (GetCatalogueFieldType(control->dbTable(), control->dbField()) != QLatin1String("DATE"))
        return;
    control->setDateTime(control->dateTime().datePart());
    where.next()
        .sql(columnOf(generalTable, control->dbField()) + QLatin1Char(' ') + control->dbFilter() + QLatin1Char(' '))
        .text(control->dbStringDateTime());
}

void filterConditions(const QList<QObject *> &controls, const QString &generalTable, SqlStatement &statement,
                      QWidget *messageOwner)
{
    Conditions where(statement);
    for (QObject *c : controls)
        visitBoundControl(
            c, Overloads{
                   [&](TdbEdit &e) { editCondition(&e, where, messageOwner); },
                   [&](TdbMemo &m) {
                       if (!m.text().isEmpty())
                           where.next().matches(columnOf(m.dbTable(), m.dbField()), FilterTextCase(m.text()));
                   },
                   [&](TdbEditCount &n) {
                       if (!n.text().isEmpty())
                           where.next().sql(n.dbTable() + QStringLiteral(".record_count = ")).numberOrText(n.text());
                   },
                   [&](TdbCheckBox &b) {
                       if (b.state() != TdbCheckBox::cbGrayed)
                           where.next().sql(columnOf(b.dbTable(), b.dbField()) + QLatin1Char('=') + b.sqlValue());
                   },
                   [&](TdbComboBox &x) {
                       if (x.dbItemID() != -1)
                           where.next().sql(generalTable + QStringLiteral(".id_") + x.dbTable() + QLatin1Char('=')
                                            + QString::number(x.dbItemID()));
                   },
                   [&](TdbDateTimePicker &p) {
                       p.requireValidInput();
                       if (p.checked() && p.kind() == TdbDateTimePicker::dtkDate)
                           dateCondition(&p, generalTable, where);
                   },
                   [&](TdbMonthCalendar &k) { dateCondition(&k, generalTable, where); },
                   Ignore<TdbStringGridEx, TdbImageDataBase, TdbFileToDatabase>{}, // no filters
               });
}

// A sort or list item as "table.column"; an item without a table names the main table's column.
QString qualified(const QString &item, const QString &generalTable)
{
    const QString column = item.trimmed();
    return column.contains(QLatin1Char('.')) ? column : generalTable + QLatin1Char('.') + column;
}

// A sort item that names a text column of the catalogue sorts in the user's language; any other
// item (a number, a date, an expression) as written.
bool itemSortsInUsersOrder(const QString &item, const QString &generalTable)
{
    const QString column = qualified(item, generalTable);
    const qsizetype dot = column.indexOf(QLatin1Char('.'));
    return sortsInUsersOrder(column.left(dot), column.mid(dot + 1));
}

// Each item as written; those that are sorted in the user's order marked for the server, which
// orders a SELECT DISTINCT only by what its select list holds.
void selectList(const SearchParameters &search, SqlStatement &statement)
{
    QStringList textSorted;
    for (const QString &item : search.sortField.split(QLatin1Char(',')))
        if (itemSortsInUsersOrder(item, search.generalTable))
            textSorted << qualified(item, search.generalTable);
    const QStringList items = search.listFields.split(QLatin1Char(','));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            statement.sql(QStringLiteral(","));
        if (textSorted.contains(qualified(items[i], search.generalTable)))
            statement.selectedInUsersOrder(items[i]);
        else
            statement.sql(items[i]);
    }
}

void orderBy(const SearchParameters &search, SqlStatement &statement)
{
    statement.sql(QStringLiteral(" ORDER BY "));
    const QStringList items = search.sortField.split(QLatin1Char(','));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            statement.sql(QStringLiteral(","));
        if (itemSortsInUsersOrder(items[i], search.generalTable))
            statement.inUsersOrder(items[i]);
        else
            statement.sql(items[i]);
    }
    statement.sql(search.sortAsc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

} // namespace

SqlStatement buildSearchStatement(const SearchParameters &search, const FormBase *form, QWidget *messageOwner)
{
    const QString &gt = search.generalTable;
    const bool limitedToParent = search.parentTableId != -1;
    const QList<QObject *> controls = limitedToParent ? QList<QObject *>() : filterControls(search, form);

    const Joins joins = joinClauses(gt, GetJoinedTables(gt, filterTables(controls) + search.listFields));
    // With the main table's id in every row, DISTINCT removes only the repeats that a child's join
    // makes. Without such a join it removes nothing, but a server would still see every row before
    // giving the first.
    SqlStatement statement(joins.oneRowPerRecord ? QStringLiteral("SELECT ") : QStringLiteral("SELECT DISTINCT "));
    selectList(search, statement);
    statement.sql(QLatin1Char(',') + gt + QStringLiteral(".id FROM ") + gt);
    statement.sql(joins.sql);

    if (!limitedToParent)
        filterConditions(controls, gt, statement, messageOwner);
    else if (search.parentTableId >= 0 && FindCatalogueField(gt, QStringLiteral("id_") + search.parentTable))
        statement.sql(QStringLiteral(" WHERE ") + gt + QStringLiteral(".id_") + search.parentTable + QLatin1Char('=')
                      + QString::number(search.parentTableId));

    if (!search.sortField.isEmpty())
        orderBy(search, statement);
    return statement;
}

} // namespace tarvo
