#include "schema/postgresengine.h"

#include "platform/workprogress.h"
#include "schema/localeorder.h"
#include "schema/textmatch.h"
#include "schema/valueconventions.h"

#include <QRegularExpression>
#include <charconv>
#include <libpq-fe.h>
#include <poll.h>
#include <utility>
#include <vector>

namespace tarvo {

namespace {

struct ResultDeleter {
    void operator()(PGresult *result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

// The channel of the change triggers; the payload names the changed table.
constexpr const char *kChannel = "tarvo_changes";

// Server error codes that mean "another connection holds what this one waits for".
bool isBusyState(const char *state)
{
    static const char *const busy[] = {"55P03" /* lock_not_available */, "40001" /* serialization_failure */,
                                       "40P01" /* deadlock_detected */};
    for (const char *code : busy)
        if (state && qstrcmp(state, code) == 0)
            return true;
    return false;
}

// The first key of Tarvo's advisory locks ("tarv"), so that they meet no other program's.
constexpr int kCounterLockClass = 0x74617276;

QString trimmedMessage(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

enum class Kind { Integer, Real, Boolean, Bytes, Text };

Kind kindOf(Oid type)
{
    switch (type) {
    case 20:
    case 21:
    case 23:
    case 26:
        return Kind::Integer; // int8, int2, int4, oid
    case 700:
    case 701:
    case 1700:
        return Kind::Real; // float4, float8, numeric
    case 16:
        return Kind::Boolean;
    case 17:
        return Kind::Bytes;
    default:
        return Kind::Text;
    }
}

// A whole result, read forward in place: the values stay libpq's texts until asked for.
class PostgresCursor final : public ResultCursor {
public:
    explicit PostgresCursor(ResultHandle result) : m_result(std::move(result)), m_rows(PQntuples(m_result.get()))
    {
        const int columns = PQnfields(m_result.get());
        m_kinds.reserve(columns);
        for (int c = 0; c < columns; ++c)
            m_kinds.push_back(kindOf(PQftype(m_result.get(), c)));
    }

    int columnCount() const override { return int(m_kinds.size()); }
    QString columnName(int column) const override { return QString::fromUtf8(PQfname(m_result.get(), column)); }
    bool step() override { return ++m_row < m_rows; }

    bool isNull(int column) const override { return PQgetisnull(m_result.get(), m_row, column); }
    bool isBlob(int column) const override { return m_kinds[column] == Kind::Bytes && !isNull(column); }

    QString text(int column) const override
    {
        if (isNull(column))
            return QString();
        switch (m_kinds[column]) {
        case Kind::Real:
            return realText(real(column));
        case Kind::Boolean:
            return raw(column) == "t" ? QStringLiteral("1") : QStringLiteral("0");
        case Kind::Bytes:
            return QString::fromUtf8(bytes(column));
        default:
            return QString::fromUtf8(raw(column));
        }
    }

    std::optional<QByteArrayView> utf8(int column) const override
    {
        if (isNull(column))
            return QByteArrayView();
        switch (m_kinds[column]) {
        case Kind::Integer:
        case Kind::Text:
            return raw(column);
        case Kind::Boolean:
            return raw(column) == "t" ? QByteArrayView("1") : QByteArrayView("0");
        default:
            return std::nullopt;
        }
    }

    qint64 integer(int column) const override
    {
        if (isNull(column))
            return 0;
        switch (m_kinds[column]) {
        case Kind::Integer: {
            const QByteArrayView digits = raw(column);
            qint64 number = 0;
            std::from_chars(digits.begin(), digits.end(), number);
            return number;
        }
        case Kind::Boolean:
            return raw(column) == "t" ? 1 : 0;
        default:
            return integerOfText(text(column));
        }
    }

    QByteArray bytes(int column) const override
    {
        if (m_kinds[column] != Kind::Bytes)
            return raw(column).toByteArray();
        size_t length = 0;
        unsigned char *decoded =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_result.get(), m_row, column)),
                            &length);
        const QByteArray out(reinterpret_cast<const char *>(decoded), qsizetype(length));
        PQfreemem(decoded);
        return out;
    }

    QVariant value(int column) const override
    {
        if (isNull(column))
            return QVariant();
        switch (m_kinds[column]) {
        case Kind::Integer:
        case Kind::Boolean:
            return QVariant(integer(column));
        case Kind::Real:
            return QVariant(real(column));
        case Kind::Bytes:
            return QVariant(bytes(column));
        default:
            return QVariant(QString::fromUtf8(raw(column)));
        }
    }

    bool holds(int column, const QVariant &earlier) const override
    {
        const QVariant now = value(column);
        return now.typeId() == earlier.typeId() && now == earlier;
    }

private:
    QByteArrayView raw(int column) const
    {
        return QByteArrayView(PQgetvalue(m_result.get(), m_row, column), PQgetlength(m_result.get(), m_row, column));
    }
    double real(int column) const { return std::strtod(PQgetvalue(m_result.get(), m_row, column), nullptr); }

    ResultHandle m_result;
    int m_rows;
    int m_row = -1;
    std::vector<Kind> m_kinds;
};

// The columns of a new table on the server. Integers are 64 bits, as in the file database.
QString serverType(const QString &type)
{
    static const QList<QPair<QStringList, QString>> mapped = {
        {{QStringLiteral("INTEGER"), QStringLiteral("INT")}, QStringLiteral("BIGINT")},
        {{QStringLiteral("REAL"), QStringLiteral("FLOAT"), QStringLiteral("DOUBLE")},
         QStringLiteral("DOUBLE PRECISION")},
        {{QStringLiteral("BLOB")}, QStringLiteral("BYTEA")},
        {{QString()}, QStringLiteral("TEXT")}, // no declared type: the file database keeps any value
    };
    for (const auto &[words, serverWord] : mapped)
        if (words.contains(type.trimmed(), Qt::CaseInsensitive))
            return serverWord;
    return type;
}

QString serverCreateStatement(const TableDefinition &table)
{
    QString sql = QStringLiteral("CREATE TABLE ") + table.name
                  + QStringLiteral(" (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    for (const ColumnDefinition &column : table.columns)
        sql += QStringLiteral(", ") + column.name + u' ' + serverType(column.type)
               + (column.notNull ? QStringLiteral(" NOT NULL") : QString());
    return sql + u')';
}

// Added after all tables exist: the server checks that a referenced table is there.
QString serverForeignKey(const TableDefinition &table, const ColumnDefinition &key)
{
    return QStringLiteral("ALTER TABLE ") + table.name + QStringLiteral(" ADD FOREIGN KEY (") + key.name
           + QStringLiteral(") REFERENCES ") + key.type + QStringLiteral("(id) ON DELETE CASCADE");
}

void ignoreNotice(void *, const char *) {}

QByteArray conninfoValue(const QString &location, const char *keyword)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(location.toUtf8().constData(), &error);
    PQfreemem(error);
    QByteArray value;
    for (PQconninfoOption *o = options; o && o->keyword; ++o)
        if (qstrcmp(o->keyword, keyword) == 0 && o->val)
            value = o->val;
    PQconninfoFree(options);
    return value;
}

class PostgresDialect final : public SqlDialect {
public:
    QString parameterMarker(int n) const override { return u'$' + QString::number(n); }
    // The column folded in SQL, the pattern folded by Tarvo (comparableText), so both engines fold
    // alike; ESCAPE '' keeps a backslash an ordinary character, as it is in the file database's LIKE.
    QString caseInsensitiveMatch(const QString &column, const QString &marker) const override
    {
        return serverComparableSql(column) + QStringLiteral(" LIKE ") + marker + QStringLiteral(" ESCAPE ''");
    }
    // The server orders a SELECT DISTINCT only by what its select list holds.
    QString selectedInUsersOrder(const QString &column, const QString &collate) const override
    {
        return column + collate;
    }
    bool readsEscapeStringLiterals() const override { return true; }
    bool nestsBlockComments() const override { return true; }
};

} // namespace

bool isPostgresLocation(const QString &location)
{
    static const QRegularExpression keywordForm(
        QStringLiteral("^\\s*(host|hostaddr|port|dbname|user|service|sslmode)\\s*="));
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)
           || keywordForm.match(location).hasMatch();
}

QString serverDescription(const QString &location)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(location.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options)
        return QString();
    PQconninfoFree(options);
    const auto orDefault = [](const QByteArray &value, const QString &fallback) {
        return value.isEmpty() ? fallback : QString::fromUtf8(value);
    };
    return QStringLiteral("host %1, port %2, database %3")
        .arg(orDefault(conninfoValue(location, "host"), QStringLiteral("localhost")),
             orDefault(conninfoValue(location, "port"), QStringLiteral("5432")),
             orDefault(conninfoValue(location, "dbname"), QStringLiteral("(the user's)")));
}

const SqlDialect &postgresDialect()
{
    static const PostgresDialect dialect;
    return dialect;
}

PostgresEngine::PostgresEngine(const QString &location, const QString &password) : m_location(location)
{
    char *parseError = nullptr;
    PQconninfoOption *parsed = PQconninfoParse(location.toUtf8().constData(), &parseError);
    if (!parsed) {
        const QString reason = parseError ? trimmedMessage(parseError) : QStringLiteral("out of memory");
        PQfreemem(parseError);
        throw DatabaseError(QStringLiteral("The database server address cannot be read: ") + reason);
    }
    PQconninfoFree(parsed);

    // Later entries win over what the address says, earlier ones give way to it: a timeout of its
    // own in the address counts, the encoding never changes.
    const QByteArray address = location.toUtf8();
    const QByteArray secret = password.toUtf8();
    std::vector<const char *> keys = {"connect_timeout", "fallback_application_name", "dbname", "client_encoding"};
    std::vector<const char *> values = {"10", "tarvo", address.constData(), "UTF8"};
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(secret.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString reason = trimmedMessage(PQerrorMessage(m_conn));
        // A refused password counts as none: the user is asked (again).
        const bool wantsPassword = PQconnectionNeedsPassword(m_conn) || PQconnectionUsedPassword(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        const QString where = serverDescription(location);
        if (wantsPassword)
            throw PasswordRequiredError(QStringLiteral("The database server (%1) asks for a password.").arg(where));
        throw DatabaseError(QStringLiteral("The database server cannot be reached (%1): %2").arg(where, reason));
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    try {
        setUpSession();
    } catch (...) {
        PQfinish(m_conn);
        throw;
    }
}

PostgresEngine::~PostgresEngine()
{
    PQfinish(m_conn);
}

// How long the change log keeps a change, and how long after its last look a connection that reads
// it takes for granted that it may have missed some.
constexpr const char *kChangeLogAge = "1 hour";
constexpr qint64 kLookGapMs = 30 * 60 * 1000;

// A wait for a lock ends after the same 5 s as with the file database; changes arrive as
// notifications from the triggers that come with the schema. Opening changes nothing in the
// database: a connection may only be looking (the options dialog's test).
// A pooler in between (PgBouncer) gives the client a key of its own, so the backend's pid differs
// from the one libpq was told; then nothing is set on the session, which the next transaction may
// not have.
void PostgresEngine::setUpSession()
{
    m_pooled = firstColumn(query(QStringLiteral("SELECT pg_backend_pid()"), {}, false))
               != QStringList{QString::number(PQbackendPID(m_conn))};
    if (m_pooled) {
        // Placeholder values are quoted for a server that reads backslashes in '…' as text.
        if (qstrcmp(PQparameterStatus(m_conn, "standard_conforming_strings"), "on") != 0)
            throw DatabaseError(QStringLiteral("The database server (%1) must have standard_conforming_strings on.")
                                    .arg(serverDescription(m_location)));
        return;
    }
    // Backslashes in a '…' literal stay text, as placeholder values are escaped for (E'…' aside).
    execute(QStringLiteral("SET lock_timeout = '5s'; SET bytea_output = 'hex'; SET standard_conforming_strings = on; "
                           "LISTEN ")
                + QLatin1String(kChannel),
            {});
    m_sortCollation = usersCollation();
}

// The first of the ICU collations for the user's locale that the server has, quoted for COLLATE;
// empty on a server built without ICU, whose sorts keep the database's order.
QString PostgresEngine::usersCollation()
{
    const QStringList names = serverCollationNames(QLocale());
    const QString wanted = u'{' + names.join(u',') + u'}';
    const QStringList found = firstColumn(
        query(QStringLiteral("SELECT collname FROM pg_collation WHERE collprovider = 'i' "
                             "AND collname = ANY ($1::text[]) "
                             "ORDER BY array_position($1::text[], collname::text) LIMIT 1"),
              {wanted}, false));
    return found.isEmpty() ? QString() : u'"' + found.first() + u'"';
}

void PostgresEngine::shareTables(const QStringList &tables)
{
    if (firstColumn(query(QStringLiteral("SELECT to_regclass('tarvo_change_log') IS NOT NULL"), {}, false))
        == QStringList{QStringLiteral("1")})
        return;
    beginWrite();
    try {
        followChangesOf(tables);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

// The table tarvo_change_log marks a database readied for several users. The trigger function
// names the changed table to every listening connection, and writes it with its transaction into
// the log for connections that cannot listen (through a pooler). A change older than the log's age
// is removed now and then by a later one; rows another writer is removing are left to it. The
// function writes the log with its owner's rights, so that users who may only change the tables
// need none on the log; the log's schema is named, so that no other table of that name is written.
void PostgresEngine::followChangesOf(const QStringList &tables)
{
    const QString log = firstColumn(query(QStringLiteral("SELECT quote_ident(current_schema())"), {}, false)).value(0)
                        + QStringLiteral(".tarvo_change_log");
    QString sql =
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS %1 (xact xid8 NOT NULL, tablename TEXT NOT NULL, "
            "at TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(), PRIMARY KEY (xact, tablename));"
            "CREATE INDEX IF NOT EXISTS tarvo_change_log_at ON %1 (at);"
            "GRANT SELECT ON %1 TO PUBLIC;"
            "CREATE OR REPLACE FUNCTION tarvo_notify_change() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
            "SET search_path = pg_catalog, pg_temp AS $$BEGIN "
            "PERFORM pg_notify('tarvo_changes', TG_TABLE_NAME); "
            "INSERT INTO %1 (xact, tablename) VALUES (pg_current_xact_id(), TG_TABLE_NAME) ON CONFLICT DO NOTHING; "
            "IF random() < 0.01 THEN DELETE FROM %1 WHERE ctid = ANY (ARRAY(SELECT ctid FROM %1 "
            "WHERE at < clock_timestamp() - interval '%2' FOR UPDATE SKIP LOCKED)); END IF; "
            "RETURN NULL; END$$;")
            .arg(log, QLatin1String(kChangeLogAge));
    for (const QString &table : tables)
        if (table != QLatin1String("tarvo_writer") && table != QLatin1String("tarvo_change_log"))
            sql += QStringLiteral("CREATE OR REPLACE TRIGGER tarvo_changes AFTER INSERT OR UPDATE OR DELETE ON ")
                   + table + QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION tarvo_notify_change();");
    execute(sql, {});
}

// The connection, made again when the server went away since the last action.
PGconn *PostgresEngine::connected()
{
    if (PQstatus(m_conn) == CONNECTION_OK)
        return m_conn;
    PQreset(m_conn);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DatabaseError(QStringLiteral("The database server cannot be reached (%1): %2")
                                .arg(serverDescription(m_location), trimmedMessage(PQerrorMessage(m_conn))));
    setUpSession();
    return m_conn;
}

namespace {

// How long one wait for the server's answer lasts before the windows get their turn.
constexpr int kWaitMs = 50;

// Hands the text to the server without waiting for it; false when it could not be sent.
bool send(PGconn *conn, const QString &sql, const QList<QVariant> &values)
{
    const QByteArray text = sql.toUtf8();
    if (values.isEmpty()) // several statements may stand in a text without parameters
        return PQsendQuery(conn, text.constData());
    std::vector<QByteArray> kept;
    std::vector<const char *> pointers;
    std::vector<int> lengths, formats;
    kept.reserve(values.size());
    for (const QVariant &value : values) {
        const bool isBytes = value.typeId() == QMetaType::QByteArray;
        kept.push_back(isBytes ? value.toByteArray() : value.toString().toUtf8());
        pointers.push_back(kept.back().constData());
        lengths.push_back(int(kept.back().size()));
        formats.push_back(isBytes ? 1 : 0);
    }
    return PQsendQueryParams(conn, text.constData(), int(values.size()), nullptr, pointers.data(), lengths.data(),
                             formats.data(), 0);
}

// Until the next result has arrived in full the windows repaint, and after a while the progress
// window offers Cancel. False when the user cancelled; a broken connection ends the wait too and
// shows in the result. Notices that come meanwhile stay queued for drainNotifications().
bool awaitResult(PGconn *conn)
{
    while (PQisBusy(conn)) {
        pollfd socket{PQsocket(conn), POLLIN, 0};
        poll(&socket, 1, kWaitMs);
        if (!PQconsumeInput(conn))
            return true;
        if (PQisBusy(conn) && !WorkProgress::pulse())
            return false;
    }
    return true;
}

// The server stops the statement (inside a transaction, that fails the transaction, which its
// owner rolls back); what is left of the answer is read so the connection serves the next one.
void cancel(PGconn *conn)
{
    if (PGcancel *request = PQgetCancel(conn)) {
        char reason[256];
        PQcancel(request, reason, sizeof reason);
        PQfreeCancel(request);
    }
    while (PGresult *left = PQgetResult(conn))
        PQclear(left);
}

// The last result of the text, as one blocking call would give it: an error ends the text there.
// Null when the text could not be sent. Raises SilentAbort when the user cancels.
ResultHandle run(PGconn *conn, const QString &sql, const QList<QVariant> &values)
{
    if (!send(conn, sql, values))
        return nullptr;
    ResultHandle last;
    for (;;) {
        if (!awaitResult(conn)) {
            cancel(conn);
            throw SilentAbort();
        }
        ResultHandle next(PQgetResult(conn));
        if (!next)
            return last;
        last = std::move(next);
    }
}

} // namespace

void PostgresEngine::execute(const QString &sql, const QList<QVariant> &values)
{
    PGconn *conn = connected();
    const ResultHandle result = run(conn, sql, values);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return;
    raise(result.get());
}

std::unique_ptr<ResultCursor> PostgresEngine::query(const QString &sql, const QList<QVariant> &values, bool)
{
    PGconn *conn = connected();
    ResultHandle result = run(conn, sql, values);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_EMPTY_QUERY)
        throw DatabaseError(QStringLiteral("not an SQL statement"));
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        raise(result.get());
    return std::make_unique<PostgresCursor>(std::move(result));
}

void PostgresEngine::raise(const PGresult *result)
{
    if (PQstatus(m_conn) != CONNECTION_OK)
        // Plain words first; libpq's own text, for whoever looks after the server, on a line of its own.
        throw DatabaseError(
            QStringLiteral("The connection to the database server (%1) was lost: the server "
                           "stopped or restarted, closed the connection, or another server took "
                           "over. This action did not finish; the next action connects again.\n%2")
                .arg(serverDescription(m_location), QString::fromUtf8(PQerrorMessage(m_conn)).simplified()));
    const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    const QString message = primary ? QString::fromUtf8(primary) : trimmedMessage(PQerrorMessage(m_conn));
    if (isBusyState(PQresultErrorField(result, PG_DIAG_SQLSTATE)))
        throw DatabaseBusyError(message);
    throw DatabaseError(message);
}

// No turn shared by all writers: a save locks its own row and, for a record counter, its table's
// counter, so saves of other records never wait for it.
// Through a pooler the lock timeout is the transaction's own, and the transaction's id tells its
// changes in the log from other users' ones.
void PostgresEngine::beginWrite()
{
    if (!m_pooled) {
        execute(QStringLiteral("BEGIN"), {});
        return;
    }
    m_ownXacts << firstColumn(
        query(QStringLiteral("BEGIN; SET LOCAL lock_timeout = '5s'; SELECT pg_current_xact_id()::text"), {}, false));
}

void PostgresEngine::lockRecord(const QString &table, qint64 id)
{
    query(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id = $1 FOR UPDATE"), {id}, true);
}

// A transaction advisory lock keyed by the table: counters of one table are taken one at a time
// (max + 1 inside the same transaction as the insert), counters of other tables meanwhile.
void PostgresEngine::lockRecordCounter(const QString &table)
{
    query(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(lower($1)))").arg(kCounterLockClass), {table},
          true);
}

void PostgresEngine::commit()
{
    execute(QStringLiteral("COMMIT"), {});
}

void PostgresEngine::rollback()
{
    if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        ResultHandle(PQexec(m_conn, "ROLLBACK"));
}

// Notifications of this connection's own commits come back to it too: they name what it changed.
void PostgresEngine::drainNotifications()
{
    if (PQstatus(m_conn) != CONNECTION_OK || !PQconsumeInput(m_conn))
        return;
    const int self = PQbackendPID(m_conn);
    while (PGnotify *notice = PQnotifies(m_conn)) {
        if (notice->be_pid != self) {
            m_othersChanged = true;
        } else {
            const QString table = QString::fromUtf8(notice->extra);
            if (!m_changedTables.contains(table, Qt::CaseInsensitive))
                m_changedTables.append(table);
        }
        PQfreemem(notice);
    }
}

// One round trip first: the server hands over the notices of commits made before it answers.
bool PostgresEngine::othersChanged()
{
    if (m_pooled) {
        lookAtChangeLog();
    } else {
        if (PQstatus(m_conn) == CONNECTION_OK)
            ResultHandle(PQexec(m_conn, ""));
        drainNotifications();
    }
    return std::exchange(m_othersChanged, false);
}

// The changes committed since the last look: those not yet visible then and visible now. Own
// transactions have all ended by now, so the next look starts without them.
void PostgresEngine::lookAtChangeLog()
{
    std::unique_ptr<ResultCursor> rows =
        m_seenSnapshot.isEmpty() ? query(QStringLiteral("SELECT pg_current_snapshot()::text"), {}, false)
                                 : query(QStringLiteral("SELECT pg_current_snapshot()::text, c.xact::text, c.tablename "
                                                        "FROM (SELECT 1) AS here LEFT JOIN tarvo_change_log c "
                                                        "ON c.xact >= pg_snapshot_xmin($1::pg_snapshot) "
                                                        "AND NOT pg_visible_in_snapshot(c.xact, $1::pg_snapshot)"),
                                         {m_seenSnapshot}, true);
    const bool first = m_seenSnapshot.isEmpty();
    while (rows->step()) {
        m_seenSnapshot = rows->text(0);
        if (first || rows->isNull(1))
            continue;
        const QString xact = rows->text(1);
        const QString table = rows->text(2);
        if (m_reportedXacts.contains(xact))
            continue;
        if (!m_ownXacts.contains(xact))
            m_othersChanged = true;
        else if (!m_changedTables.contains(table, Qt::CaseInsensitive))
            m_changedTables.append(table);
    }
    if (!first && m_sinceLook.elapsed() > kLookGapMs)
        m_othersChanged = true;
    m_sinceLook.start();
    m_ownXacts.clear();
    m_reportedXacts.clear();
}

// Through a pooler, the tables of the own transactions are known at the next look: the ones ended
// so far count as reported, as their notices would have been.
QStringList PostgresEngine::takeChangedTables()
{
    if (m_pooled)
        m_reportedXacts << std::exchange(m_ownXacts, {});
    else
        drainNotifications();
    return std::exchange(m_changedTables, {});
}

int PostgresEngine::changeNoticeSocket() const
{
    return m_pooled ? -1 : PQsocket(m_conn);
}

QStringList PostgresEngine::foreignKeyColumns(const QString &table)
{
    return firstColumn(
        query(QStringLiteral(
                  "SELECT a.attname FROM pg_constraint c JOIN pg_attribute a ON a.attrelid = c.conrelid "
                  "AND a.attnum = ANY (c.conkey) WHERE c.contype = 'f' AND c.conrelid = to_regclass(lower($1))"),
              {table}, false));
}

QStringList PostgresEngine::tableNames()
{
    return firstColumn(query(QStringLiteral("SELECT lower(table_name) FROM information_schema.tables "
                                            "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"),
                             {}, false));
}

// All tables or none: a failure rolls back what ran before it.
void PostgresEngine::createSchema(const QList<TableDefinition> &tables)
{
    beginWrite();
    try {
        QStringList names;
        for (const TableDefinition &table : tables) {
            execute(serverCreateStatement(table), {});
            names << table.name;
        }
        for (const TableDefinition &table : tables)
            for (const ColumnDefinition &key : table.foreignKeys)
                execute(serverForeignKey(table, key), {});
        followChangesOf(names);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

} // namespace tarvo
