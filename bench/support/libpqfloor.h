#pragma once
// The floors of the server benchmarks: a statement run with libpq alone (PQexecParams, results as
// text) and every value read in place; for a grid, in the batches of a cursor, as Tarvo reads it.
#include <QByteArray>
#include <QList>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <stdexcept>
#include <vector>

namespace libpqfloor {

inline PGresult *checked(PGconn *conn, PGresult *result, ExecStatusType wanted)
{
    if (PQresultStatus(result) != wanted) {
        const std::string message = PQerrorMessage(conn);
        PQclear(result);
        throw std::runtime_error(message);
    }
    return result;
}

// Values bound as text, as Tarvo binds a search's.
struct TextParameters {
    explicit TextParameters(const QList<QVariant> &parameters)
    {
        for (const QVariant &parameter : parameters)
            texts.push_back(parameter.toString().toUtf8());
        for (const QByteArray &text : texts)
            values.push_back(text.constData());
    }
    int count() const { return int(values.size()); }
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
};

inline qint64 readValues(PGresult *result)
{
    const int rows = PQntuples(result), columns = PQnfields(result);
    qint64 bytes = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            benchmark::DoNotOptimize(PQgetvalue(result, r, c));
            bytes += PQgetlength(result, r, c);
        }
    return bytes;
}

inline void askForRows(PGconn *conn, int rows)
{
    if (!PQsendQuery(conn, ("FETCH FORWARD " + std::to_string(rows) + " FROM floor_rows").c_str()))
        throw std::runtime_error(PQerrorMessage(conn));
}

} // namespace libpqfloor

// The rows of a cursor in batches of 1,000 and then 10,000, each asked for before the one before
// it is read. `onBatch` (may be empty) is called after each batch.
template <typename OnBatch>
void readEveryValueInBatches(PGconn *conn, const QByteArray &sql, const QList<QVariant> &parameters, OnBatch onBatch)
{
    using namespace libpqfloor;
    const TextParameters values(parameters);
    PQclear(checked(conn, PQexec(conn, "BEGIN"), PGRES_COMMAND_OK));
    PQclear(checked(conn,
                    PQexecParams(conn, ("DECLARE floor_rows NO SCROLL CURSOR FOR " + sql).constData(), values.count(),
                                 nullptr, values.values.data(), nullptr, nullptr, 0),
                    PGRES_COMMAND_OK));
    int asked = 1000;
    askForRows(conn, asked);
    qint64 bytes = 0;
    for (;;) {
        PGresult *batch = checked(conn, PQgetResult(conn), PGRES_TUPLES_OK);
        PQclear(PQgetResult(conn)); // the end of the FETCH's answer
        const bool more = PQntuples(batch) == asked;
        if (more)
            askForRows(conn, asked = 10000);
        bytes += readValues(batch);
        PQclear(batch);
        onBatch();
        if (!more)
            break;
    }
    PQclear(checked(conn, PQexec(conn, "COMMIT"), PGRES_COMMAND_OK));
    benchmark::DoNotOptimize(bytes);
}

inline void readEveryValueWithLibpq(PGconn *conn, const QByteArray &sql, const QList<QVariant> &parameters = {})
{
    const libpqfloor::TextParameters values(parameters);
    PGresult *result = libpqfloor::checked(conn,
                                           PQexecParams(conn, sql.constData(), values.count(), nullptr,
                                                        values.values.data(), nullptr, nullptr, 0),
                                           PGRES_TUPLES_OK);
    benchmark::DoNotOptimize(libpqfloor::readValues(result));
    PQclear(result);
}
