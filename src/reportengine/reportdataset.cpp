/*
 * Copies query results into a table of columns and rows under a progress window, and turns a
 * master row's values into the SQL of a detail query. connect and read both end in readRows, which
 * replaces the columns, rows and connection only after every row has been read. detailRows later
 * uses that remembered connection and the rows to build a statement, and a fresh data set reads
 * its result the same way.
 */
#include "reportengine/reportdataset.h"

#include "platform/errors.h"
#include "platform/workprogress.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"

#include <QObject>

namespace tarvo {

ReportDataSet::ReportDataSet(QStringList columns, QList<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
    // resize also cuts rows that are longer than the column list, so every row holds exactly one
    // value per column.
    for (QVariantList &row : m_rows)
        row.resize(m_columns.size()); // a short row reads as NULLs rather than out of range
}

namespace {

QString readingLabel()
{
    return QObject::tr("Reading the report's rows: %1");
}

} // namespace

void ReportDataSet::connect(SqlQuery &query)
{
    WorkProgress progress(readingLabel());
    readRows(query, progress);
}

void ReportDataSet::read(SqlConnection &db, const QString &sql)
{
    // The progress exists before db.query runs, so it also covers the time the database needs
    // before the first row.
    WorkProgress progress(readingLabel());
    SqlQuery query = db.query(sql);
    readRows(query, progress);
}

void ReportDataSet::readRows(SqlQuery &query, WorkProgress &progress)
{
    // Read into locals first: a row that fails half-way must leave the previous data intact,
    // not a mix of new columns and some of the new rows.
    QStringList columns = query.columnNames();
    QList<QVariantList> rows;
    const int count = query.columnCount();
    // The storage class decides the value type, as the database keeps it (a number stays a number).
    for (; !query.eof(); query.next()) {
        QVariantList row;
        row.reserve(count);
        for (int c = 0; c < count; ++c)
            row << query.value(c);
        rows << row;
        // May throw SilentAbort; at that point nothing has been assigned to the members yet.
        progress.advanceOrAbort();
    }
    // Assigned only after the last row, so the connection also changes only on success.
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    m_connection = query.connection();
}

ReportDataSet ReportDataSet::detailRows(const QString &written, int row) const
{
    SqlStatement statement;
    QString sql = written.trimmed();
    // The SQL is wrapped in "SELECT * FROM (...) AS detail", where a trailing semicolon would end
    // the statement early, so all trailing semicolons are stripped.
    if (m_readOnly) {
        while (sql.endsWith(QLatin1Char(';')))
            sql = sql.chopped(1).trimmed();
        statement.sql(QStringLiteral("SELECT * FROM ("));
    }
    QChar quote;
    qsizetype plain = 0; // start of the SQL not yet appended
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside '...' or "..." nothing counts as a parameter until the same quote closes it, so a
        // quoted ':x' stays text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        // A parameter is ':' followed by a letter or underscore; a ':' before a digit, as in
        // 12:30, or at the end stays as written.
        if (c != QLatin1Char(':') || i + 1 >= sql.size() || !(sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')))
            continue;
        qsizetype end = i + 1;
        while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_')))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        const int column = columnIndex(name);
        if (column < 0)
            throw Error(QStringLiteral("data set \"%1\" has no field \"%2\" for the parameter :%2").arg(m_name, name));
        // Appends the text between the previous parameter and this ':' unchanged.
        statement.sql(sql.mid(plain, i - plain));
        // `row` must be a valid row index; it is not checked.
        const QVariant &value = m_rows[row][column];
        // Integers are written in decimal and doubles with 17 significant digits, which round-trip
        // exactly; strings go through statement.text. Any other value, such as NULL or a BLOB,
        // becomes NULL.
        switch (value.typeId()) {
        case QMetaType::LongLong:
            statement.sql(QString::number(value.toLongLong()));
            break;
        case QMetaType::Double:
            statement.sql(QString::number(value.toDouble(), 'g', 17));
            break;
        case QMetaType::QString:
            statement.text(value.toString());
            break;
        default:
            statement.sql(QStringLiteral("NULL"));
            break;
        }
        plain = end;
        // Set to end - 1 because the loop's ++i then moves to the first character after the name.
        i = end - 1;
    }
    statement.sql(sql.mid(plain));
    if (m_readOnly)
        statement.sql(QStringLiteral("\n) AS detail"));
    // Checked after the statement is built, so an unknown field is reported before a missing
    // connection.
    if (!m_connection)
        throw Error(QStringLiteral("there is no database connection"));
    SqlQuery query = m_connection->query(statement);
    ReportDataSet detail;
    // The detail set keeps the default name, is not read-only, and remembers the connection its
    // query came from.
    detail.connect(query);
    return detail;
}

int ReportDataSet::columnIndex(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        // The first match wins, so of columns "ID" and "id" only the first is ever found.
        if (m_columns[c].compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

QString ReportDataSet::text(int row, int column) const
{
    return reportValueText(m_rows[row][column]);
}

QString reportValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::Double:
        return realText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Any other type, including a null QVariant and a QByteArray BLOB, prints as empty text.
    default:
        return {};
    }
}

} // namespace tarvo
