/*
 * Builds SQL statements from pieces that keep user values apart from the SQL text, runs them on
 * whichever database engine is open, and wraps the results as forward-only queries. SqlStatement
 * only records pieces. At run time SqlConnection asks the open engine for its dialect and sort
 * collation, which turn those pieces into parameterised text, while parameters() yields the bound
 * values in the same order as the markers. SqlConnection owns the engine and replaces it on each
 * open(), asking the user for a password whenever the engine demands one. SqlTransaction begins a
 * write when created and rolls it back when destroyed, unless it was already committed or rolled
 * back.
 */
#include "schema/sqlconnection.h"

#include "platform/errors.h"
#include "platform/interaction.h"
#include "schema/databaseengine.h"
#include "schema/engineregistry.h"
#include "schema/sqliteengine.h"
#include "schema/textmatch.h"
#include "schema/valueconventions.h"

#include <utility>

namespace tarvo {

namespace {

// ":name" outside quoted text becomes the dialect's marker; quoted text is copied as it is.
QString markersToParameters(const QString &sql, const SqlDialect &dialect)
{
    // Markers are numbered from 1 in order of appearance. For "a=:x AND b=:x" the dialect gets
    // markers 1 and 2, so a name used twice takes two values.
    int count = 0;
    QString out;
    out.reserve(sql.size());
    // Holds the quote character that opened the current quoted text, and is null outside quotes.
    // In 'it''s :x' the doubled quote closes and at once reopens, so ":x" stays inside and is
    // copied unchanged.
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == u'_')) {
            // Skips the rest of the name. The colon itself is never copied, so the whole ":name"
            // is replaced by the marker.
            while (i + 1 < sql.size() && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == u'_'))
                ++i;
            out += dialect.parameterMarker(++count);
        } else {
            out += c;
        }
    }
    return out;
}

// Example: ab"c becomes ab""c, which the callers then wrap as "ab""c".
QString doubledQuotes(const QString &value)
{
    QString copy = value;
    return copy.replace(u'"', QStringLiteral("\"\""));
}

} // namespace

// ---- SqlStatement ----

SqlStatement &SqlStatement::sql(const QString &piece)
{
    // Pieces stay in the order appended. parameterisedSql and parameters walk the same list, so
    // the n-th marker meets the n-th value.
    m_pieces.append({Piece::Sql, piece, {}, {}});
    return *this;
}

SqlStatement &SqlStatement::text(const QString &value)
{
    m_pieces.append({Piece::Text, value, {}, {}});
    return *this;
}

SqlStatement &SqlStatement::numberOrText(const QString &value)
{
    return isWholeNumber(value) ? sql(value) : text(value);
}

SqlStatement &SqlStatement::matches(const QString &column, const QString &pattern)
{
    m_pieces.append({Piece::Match, pattern, column, {}});
    return *this;
}

SqlStatement &SqlStatement::blob(const QString &name, const QByteArray &bytes)
{
    m_pieces.append({Piece::Blob, name, {}, bytes});
    return *this;
}

SqlStatement &SqlStatement::inUsersOrder(const QString &column)
{
    m_pieces.append({Piece::Ordered, {}, column, {}});
    return *this;
}

SqlStatement &SqlStatement::selectedInUsersOrder(const QString &column)
{
    m_pieces.append({Piece::SelectedOrdered, {}, column, {}});
    return *this;
}

SqlStatement &SqlStatement::append(const SqlStatement &other)
{
    // The other statement's values come after this one's because its pieces follow, so the
    // combined parameter order still matches the markers.
    m_pieces.append(other.m_pieces);
    return *this;
}

QString SqlStatement::renderedText() const
{
    QString out;
    for (const Piece &piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Sql:
            out += piece.text;
            break;
        case Piece::Text:
            out += u'"' + doubledQuotes(piece.text) + u'"';
            break;
        case Piece::Blob:
            out += u':' + piece.text;
            break;
        case Piece::Match:
            // Shows the pattern as given. When run, parameters() binds it folded by comparableText
            // instead.
            out += piece.column + QStringLiteral(" LIKE \"") + doubledQuotes(piece.text) + u'"';
            break;
        case Piece::Ordered:
        case Piece::SelectedOrdered:
            out += piece.column;
            break;
        }
    }
    return out;
}

QString SqlStatement::parameterisedSql(const SqlDialect &dialect, const QString &sortCollation) const
{
    // With a collation named c, each ordered column gains " COLLATE c". With an empty name the
    // columns stay bare.
    const QString collate = sortCollation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + sortCollation;
    QString out;
    int count = 0;
    for (const Piece &piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Sql:
            out += piece.text;
            break;
        case Piece::Text:
        case Piece::Blob:
            // Only Text, Blob and Match consume a marker, exactly the kinds for which parameters()
            // emits a value. Example: sql("a=").text("x").sql(" AND ").matches("b","y%") on the
            // SQLite dialect gives "a=? AND b LIKE ?", bound to "x" and the folded "y%".
            out += dialect.parameterMarker(++count);
            break;
        case Piece::Match:
            out += dialect.caseInsensitiveMatch(piece.column, dialect.parameterMarker(++count));
            break;
        case Piece::Ordered:
            out += piece.column + collate;
            break;
        case Piece::SelectedOrdered:
            out += dialect.selectedInUsersOrder(piece.column, collate);
            break;
        }
    }
    return out;
}

QList<QVariant> SqlStatement::parameters() const
{
    QList<QVariant> values;
    for (const Piece &piece : m_pieces) {
        if (piece.kind == Piece::Text)
            values.append(piece.text);
        else if (piece.kind == Piece::Match)
            values.append(comparableText(piece.text)); // the server's side is folded in SQL
        else if (piece.kind == Piece::Blob)
            values.append(piece.bytes);
    }
    return values;
}

// ---- SqlQuery ----

SqlQuery::SqlQuery(std::unique_ptr<ResultCursor> cursor, SqlConnection *connection)
    : m_cursor(std::move(cursor)), m_connection(connection)
{
    // Steps once here, so the first row is already current, and isEmpty() can say whether the
    // result had any row at all. A failing step throws from the cursor, and no query is made.
    m_eof = !m_cursor->step();
    m_empty = m_eof;
}

// A moved-from query reads as finished.
SqlQuery::SqlQuery(SqlQuery &&other) noexcept
    : m_cursor(std::move(other.m_cursor)), m_connection(other.m_connection), m_eof(std::exchange(other.m_eof, true)),
      m_empty(std::exchange(other.m_empty, true))
{
}

SqlQuery &SqlQuery::operator=(SqlQuery &&other) noexcept
{
    // Replacing m_cursor releases the result this query held before. The source is left reading as
    // finished.
    m_cursor = std::move(other.m_cursor);
    m_connection = other.m_connection;
    m_eof = std::exchange(other.m_eof, true);
    m_empty = std::exchange(other.m_empty, true);
    return *this;
}
SqlQuery::~SqlQuery() = default;

int SqlQuery::columnCount() const
{
    // A moved-from query has no cursor, so columnCount gives 0, columnNames gives an empty list
    // and columnIndex gives -1.
    return m_cursor ? m_cursor->columnCount() : 0;
}

QString SqlQuery::columnName(int column) const
{
    return m_cursor->columnName(column);
}

QStringList SqlQuery::columnNames() const
{
    QStringList names;
    for (int i = 0; i < columnCount(); ++i)
        names.append(columnName(i));
    return names;
}

int SqlQuery::columnIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        // The first name that matches without regard to case wins when the result has duplicate
        // column names.
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void SqlQuery::next()
{
    if (m_eof || !m_cursor)
        return;
    m_eof = true; // stays at the end when the step fails
    m_eof = !m_cursor->step();
}

bool SqlQuery::isNull(int column) const
{
    return m_cursor->isNull(column);
}
bool SqlQuery::isBlob(int column) const
{
    return m_cursor->isBlob(column);
}
QString SqlQuery::text(int column) const
{
    return m_cursor->text(column);
}
std::optional<QByteArrayView> SqlQuery::utf8(int column) const
{
    return m_cursor->utf8(column);
}
qint64 SqlQuery::integer(int column) const
{
    return m_cursor->integer(column);
}
QByteArray SqlQuery::bytes(int column) const
{
    return m_cursor->bytes(column);
}
QVariant SqlQuery::value(int column) const
{
    return m_cursor->value(column);
}
bool SqlQuery::holds(int column, const QVariant &earlier) const
{
    return m_cursor->holds(column, earlier);
}

QString SqlQuery::text(const QString &name) const
{
    const int column = columnIndex(name);
    // An absent column gives the same null text as a NULL value, so the two cannot be told apart
    // here.
    return column < 0 ? QString() : text(column);
}

// ---- SqlConnection ----

SqlConnection::SqlConnection() = default;

SqlConnection::~SqlConnection() = default;

void SqlConnection::setDatabase(const QString &location)
{
    // A password is kept only for the location it was given for. Setting the same location again
    // keeps it.
    if (location != m_location)
        m_password.clear();
    m_location = location;
}

void SqlConnection::open()
{
    // The old engine is dropped first, so a failed open leaves isOpen() false.
    close();
    const EngineKind &kind = engineFor(m_location);
    // Asked again after a refusal; cancelling ends the attempt with the server's request.
    for (;;) {
        try {
            m_engine = kind.open(m_location, m_password);
            return;
        } catch (const PasswordRequiredError &request) {
            // A password that is not empty here was already sent and refused, so the prompt says
            // so.
            const QString prompt = m_password.isEmpty()
                                       ? request.message()
                                       : QStringLiteral("The password was refused. ") + request.message();
            const std::optional<QString> password = interaction().askPassword(nullptr, prompt);
            // Cancelling or giving an empty password ends the loop with DatabaseError. Any other
            // answer is tried on the next pass.
            if (!password || password->isEmpty())
                throw DatabaseError(request.message() + QStringLiteral(" No password was given."));
            m_password = *password;
        }
    }
}

void SqlConnection::close()
{
    m_engine.reset();
}

DatabaseEngine &SqlConnection::engine() const
{
    if (!m_engine)
        throw DatabaseError(QStringLiteral("Database is not open"));
    return *m_engine;
}

sqlite3 *SqlConnection::handle() const
{
    // The cast gives null for any engine other than SqliteEngine, and for no engine at all.
    const auto *file = dynamic_cast<const SqliteEngine *>(m_engine.get());
    return file ? file->handle() : nullptr;
}

void SqlConnection::execute(const QString &sql)
{
    engine().execute(sql, {});
}

void SqlConnection::execute(const SqlStatement &statement)
{
    engine().execute(statementText(statement), statement.parameters());
}

const SqlDialect &SqlConnection::dialect() const
{
    return engine().dialect();
}

QString SqlConnection::statementText(const SqlStatement &statement) const
{
    const DatabaseEngine &db = engine();
    return statement.parameterisedSql(db.dialect(), db.sortCollation());
}

void SqlConnection::lockRecord(const QString &table, qint64 id)
{
    engine().lockRecord(table, id);
}

void SqlConnection::lockRecordCounter(const QString &table)
{
    engine().lockRecordCounter(table);
}

void SqlConnection::executeWithBlobs(const QString &sql, const QList<QByteArray> &values)
{
    DatabaseEngine &db = engine();
    QList<QVariant> parameters;
    for (const QByteArray &value : values)
        parameters.append(value);
    // Values bind by position only. The marker names are discarded by markersToParameters.
    db.execute(markersToParameters(sql, db.dialect()), parameters);
}

SqlQuery SqlConnection::query(const QString &sql)
{
    return run(SqlStatement(sql), Reading::Once);
}

SqlQuery SqlConnection::query(const SqlStatement &statement)
{
    return run(statement, Reading::Once);
}

SqlQuery SqlConnection::queryKept(const SqlStatement &statement)
{
    return run(statement, Reading::Kept);
}

SqlQuery SqlConnection::queryLarge(const QString &sql)
{
    return run(SqlStatement(sql), Reading::Large);
}

SqlQuery SqlConnection::queryLarge(const SqlStatement &statement)
{
    return run(statement, Reading::Large);
}

SqlQuery SqlConnection::run(const SqlStatement &statement, Reading reading)
{
    const QString sql = statementText(statement);
    const QList<QVariant> values = statement.parameters();
    // Only Kept passes reuse=true to the engine, letting it keep the prepared statement. Large
    // goes to queryLarge instead. SqlQuery then steps to the first row.
    return SqlQuery(reading == Reading::Large ? engine().queryLarge(sql, values)
                                              : engine().query(sql, values, reading == Reading::Kept),
                    this);
}

bool SqlConnection::othersChanged()
{
    return engine().othersChanged();
}

QStringList SqlConnection::takeChangedTables()
{
    return engine().takeChangedTables();
}

int SqlConnection::changeNoticeSocket() const
{
    // Unlike the other members, this one does not throw when no engine is open.
    return m_engine ? m_engine->changeNoticeSocket() : -1;
}

QStringList SqlConnection::foreignKeyColumns(const QString &table)
{
    return engine().foreignKeyColumns(table);
}

QStringList SqlConnection::tableNames()
{
    return engine().tableNames();
}

void SqlConnection::createSchema(const QList<TableDefinition> &tables)
{
    engine().createSchema(tables);
}

void SqlConnection::shareTables(const QStringList &tables)
{
    engine().shareTables(tables);
}

// ---- SqlTransaction ----

SqlTransaction::SqlTransaction(SqlConnection &connection) : m_connection(connection)
{
    // If beginWrite throws, no object exists, so no rollback is attempted for a write that never
    // began.
    m_connection.engine().beginWrite();
}

SqlTransaction::~SqlTransaction()
{
    rollback();
}

void SqlTransaction::rollback()
{
    // Skipped after close(), because engine() would throw inside the destructor. m_done makes a
    // second rollback or a rollback after commit do nothing.
    if (!m_done && m_connection.isOpen())
        m_connection.engine().rollback();
    m_done = true;
}

void SqlTransaction::commit()
{
    // m_done is set only after commit returns. If commit throws, the destructor still rolls back.
    m_connection.engine().commit();
    m_done = true;
}

} // namespace tarvo
