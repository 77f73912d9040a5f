#pragma once
// The server engine: a PostgreSQL database through libpq.
#include "schema/databaseengine.h"

#include <QElapsedTimer>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace tarvo {

class LargeRead;

// A server named by a connection URI ("postgresql://user@host:5432/dbname?sslmode=prefer") or
// libpq's keyword=value text.
bool isPostgresLocation(const QString &location);
// "host db.example.org, port 5432, database shop": what messages say of a server, never its
// password. Empty for a text libpq cannot read.
QString serverDescription(const QString &location);
const SqlDialect &postgresDialect();

class PostgresEngine final : public DatabaseEngine {
public:
    // `location`: a connection URI or keyword/value text, anything libpq accepts; `password` as
    // the user gave it, empty when none was asked for. Raises PasswordRequiredError, or
    // DatabaseError naming the host, port and database.
    PostgresEngine(const QString &location, const QString &password);
    ~PostgresEngine() override;

    const SqlDialect &dialect() const override { return postgresDialect(); }
    QString sortCollation() const override { return m_sortCollation; }
    void execute(const QString &sql, const QList<QVariant> &values) override;
    std::unique_ptr<ResultCursor> query(const QString &sql, const QList<QVariant> &values, bool reuse) override;
    std::unique_ptr<ResultCursor> queryLarge(const QString &sql, const QList<QVariant> &values) override;
    void beginWrite() override;
    void lockRecord(const QString &table, qint64 id) override;
    void lockRecordCounter(const QString &table) override;
    void commit() override;
    void rollback() override;
    bool othersChanged() override;
    QStringList takeChangedTables() override;
    int changeNoticeSocket() const override;
    QStringList foreignKeyColumns(const QString &table) override;
    QStringList tableNames() override;
    void createSchema(const QList<TableDefinition> &tables) override;
    void shareTables(const QStringList &tables) override;

private:
    friend class LargeRead;
    PGconn *connected();
    void setUpSession();
    QString usersCollation();
    void followChangesOf(const QStringList &tables);
    void drainNotifications();
    void lookAtChangeLog();
    [[noreturn]] void raise(const PGresult *result);
    PGconn *m_conn = nullptr;
    LargeRead *m_largeRead = nullptr; // the large result being read, whose next batch may be on its way
    QString m_location;
    QString m_sortCollation; // chosen for the locale when the session is set up
    bool m_othersChanged = false;
    QStringList m_changedTables;
    // Through a pooler that hands each transaction to a server session of its choice (PgBouncer's
    // transaction pooling) nothing set on a session lasts and no notice arrives: each transaction
    // sets its own lock timeout, and the change log is read once per action instead.
    bool m_pooled = false;
    QString m_seenSnapshot;      // the server's snapshot at the last look at the change log
    QElapsedTimer m_sinceLook;   // a look long ago may have missed changes the log no longer holds
    QStringList m_ownXacts;      // this connection's write transactions since that look
    QStringList m_reportedXacts; // those whose tables takeChangedTables() gave away before the look
};

} // namespace tarvo
