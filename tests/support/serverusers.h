#pragma once
// Simulated users of one server database, each a thread with a connection of its own, working
// through Tarvo's save and search code without windows. Every round: a search of the user's
// orders, a new order with its record counter, the same order saved again as a shown record (its
// row locked and compared with the row as shown), and after each action the look at other users'
// changes that follows every action. The load benchmark and the tests of many users share it; the
// benchmark's floor (FloorUser) sends the same statements through bare libpq.
#include "actions/storedrow.h"
#include "platform/errors.h"
#include "schema/createtables.h"
#include "schema/postgresengine.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <latch>
#include <libpq-fe.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tarvo::test {

// customers and their orders, as a project's tables.ini would give them.
inline QList<TableDefinition> orderTables()
{
    return {{QStringLiteral("customers"), {{QStringLiteral("name"), QStringLiteral("TEXT")}}, {}},
            {QStringLiteral("orders"),
             {{QStringLiteral("number"), QStringLiteral("TEXT")},
              {QStringLiteral("note"), QStringLiteral("TEXT")},
              {QStringLiteral("record_count"), QStringLiteral("INTEGER")},
              {QStringLiteral("id_customers"), QStringLiteral("INTEGER")}},
             {{QStringLiteral("id_customers"), QStringLiteral("customers")}}}};
}

// The nearest-rank percentile: the smallest value that `share` of the values do not exceed.
inline double percentile(QList<double> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = qsizetype(std::ceil(share * double(values.size())));
    return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
}

struct LoadResult {
    double seconds = 0;
    QList<double> saveMs; // every acknowledged save, new and shown
    QStringList saved;    // "<number> <note>" of every order whose both saves were acknowledged
    QStringList errors;   // one per failed round or connection
    double savesPerSecond() const { return seconds > 0 ? double(saveMs.size()) / seconds : 0; }
    double p95() const { return percentile(saveMs, 0.95); }
};

// The search statement of the user's orders, as a search field of a form builds it.
inline SqlStatement searchOfOrders(const QString &tag)
{
    return SqlStatement(QStringLiteral("SELECT id, number, note, record_count FROM orders WHERE "))
        .matches(QStringLiteral("number"), tag + QStringLiteral("-%"));
}

inline double millisecondsOf(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// One user through Tarvo's connection, transactions, locks, record counter and row check.
class TarvoUser {
public:
    TarvoUser(const QString &location, const QString &tag) : m_tag(tag)
    {
        m_db.setDatabase(location);
        m_db.open();
        m_db.othersChanged(); // the first look only takes note
    }

    // Appends the round's save times; returns what was saved.
    QString round(int i, QList<double> &saveMs)
    {
        search();
        const QString number = m_tag + u'-' + QString::number(i);
        QElapsedTimer clock;
        clock.start();
        const qint64 id = saveNew(number);
        saveMs << millisecondsOf(clock);
        followChanges();
        const std::optional<StoredRow> shown = readStoredRow(m_db, QStringLiteral("orders"), id);
        if (!shown)
            throw DatabaseError(QStringLiteral("the new order %1 is not stored").arg(number));
        const QString note = QStringLiteral("changed ") + number;
        clock.start();
        saveShown(*shown, note);
        saveMs << millisecondsOf(clock);
        followChanges();
        return number + u' ' + note;
    }

private:
    void search()
    {
        for (SqlQuery rows = m_db.queryLarge(searchOfOrders(m_tag)); !rows.eof(); rows.next()) // as a grid reads
            (void)rows.text(1);
        followChanges();
    }

    qint64 saveNew(const QString &number)
    {
        SqlTransaction transaction(m_db);
        m_db.lockRecordCounter(QStringLiteral("orders"));
        const qint64 count = GetNextRecordCount(m_db, QStringLiteral("orders"));
        const qint64 id =
            m_db.query(SqlStatement(QStringLiteral("INSERT INTO orders (number, record_count, "
                                                   "id_customers) VALUES ("))
                           .text(number)
                           .sql(QStringLiteral(", ") + QString::number(count) + QStringLiteral(", 1) RETURNING id")))
                .integer(0);
        transaction.commit();
        return id;
    }

    void saveShown(const StoredRow &shown, const QString &note)
    {
        SqlTransaction transaction(m_db);
        m_db.lockRecord(shown.table, shown.id);
        if (changeSince(shown, m_db) != RowChange::None)
            throw DatabaseError(QStringLiteral("another user changed the order"));
        m_db.execute(SqlStatement(QStringLiteral("UPDATE orders SET note = "))
                         .text(note)
                         .sql(QStringLiteral(" WHERE id = ") + QString::number(shown.id)));
        transaction.commit();
    }

    void followChanges()
    {
        m_db.othersChanged();
        m_db.takeChangedTables();
    }

    SqlConnection m_db;
    QString m_tag;
};

// The same statements through libpq alone, each answer read in full.
class FloorUser {
public:
    FloorUser(const QString &location, const QString &tag)
        : m_conn(PQconnectdb(location.toUtf8().constData())), m_tag(tag)
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
        run("SET lock_timeout = '5s'");
        const SqlStatement search = searchOfOrders(tag);
        m_search = search.parameterisedSql(postgresDialect(), QString()).toUtf8(); // no sorted column
        for (const QVariant &value : search.parameters())
            m_searchValues << value.toString().toUtf8();
    }
    ~FloorUser() { PQfinish(m_conn); }
    FloorUser(const FloorUser &) = delete;
    FloorUser &operator=(const FloorUser &) = delete;

    QString round(int i, QList<double> &saveMs)
    {
        run("BEGIN"); // a grid's search, read from a cursor
        run("DECLARE tarvo_rows NO SCROLL CURSOR FOR " + m_search, m_searchValues);
        run("FETCH FORWARD 1000 FROM tarvo_rows");
        run("COMMIT");
        run("");
        const QByteArray number = (m_tag + u'-' + QString::number(i)).toUtf8();
        QElapsedTimer clock;
        clock.start();
        run("BEGIN");
        run("SELECT pg_advisory_xact_lock(1952543350, hashtext(lower($1)))", {"orders"});
        const QByteArray count = QByteArray::number(run("SELECT max(record_count) FROM orders").toLongLong() + 1);
        const QByteArray id = run("INSERT INTO orders (number, record_count, id_customers) VALUES ($1, " + count
                                      + ", 1) RETURNING id",
                                  {number});
        run("COMMIT");
        saveMs << millisecondsOf(clock);
        run("");
        run("SELECT * FROM orders WHERE id=$1", {id});
        const QByteArray note = "changed " + number;
        clock.start();
        run("BEGIN");
        run("SELECT 1 FROM orders WHERE id = $1 FOR UPDATE", {id});
        run("SELECT * FROM orders WHERE id=$1", {id});
        run("UPDATE orders SET note = $1 WHERE id = " + id, {note});
        run("COMMIT");
        saveMs << millisecondsOf(clock);
        run("");
        return QString::fromUtf8(number + ' ' + note);
    }

private:
    // The first value of the answer.
    QByteArray run(const QByteArray &sql, const QList<QByteArray> &values = {})
    {
        std::vector<const char *> pointers;
        for (const QByteArray &value : values)
            pointers.push_back(value.constData());
        PGresult *result = PQexecParams(m_conn, sql.constData(), int(pointers.size()), nullptr, pointers.data(),
                                        nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
            const std::string message = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error(message);
        }
        QByteArray first;
        const int rows = PQntuples(result), columns = PQnfields(result);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (r == 0 && c == 0)
                    first = QByteArray(PQgetvalue(result, r, c), PQgetlength(result, r, c));
        PQclear(result);
        return first;
    }

    PGconn *m_conn;
    QString m_tag;
    QByteArray m_search;
    QList<QByteArray> m_searchValues;
};

// `users` threads of User on `location`, `rounds` rounds each; the clock runs once all are
// connected. A failed round is an error and the user goes on with the next.
template <class User> LoadResult runLoad(const QString &location, int users, int rounds)
{
    LoadResult all;
    std::mutex guard;
    std::latch connected(users + 1);
    auto fail = [&](const QString &what) {
        const std::lock_guard<std::mutex> lock(guard);
        all.errors << what;
    };
    auto work = [&](int u) {
        std::unique_ptr<User> user;
        try {
            user = std::make_unique<User>(location, QStringLiteral("u%1").arg(u));
        } catch (const Error &error) {
            fail(error.message());
        } catch (const std::exception &error) {
            fail(QString::fromUtf8(error.what()));
        }
        connected.arrive_and_wait();
        for (int i = 0; user && i < rounds; ++i) {
            QList<double> saveMs;
            try {
                const QString saved = user->round(i, saveMs);
                const std::lock_guard<std::mutex> lock(guard);
                all.saved << saved;
                all.saveMs << saveMs;
            } catch (const Error &error) {
                fail(error.message());
            } catch (const std::exception &error) {
                fail(QString::fromUtf8(error.what()));
            }
        }
    };
    std::vector<std::thread> threads;
    for (int u = 0; u < users; ++u)
        threads.emplace_back(work, u);
    connected.arrive_and_wait();
    QElapsedTimer clock;
    clock.start();
    for (std::thread &thread : threads)
        thread.join();
    all.seconds = double(clock.nsecsElapsed()) / 1e9;
    return all;
}

} // namespace tarvo::test
