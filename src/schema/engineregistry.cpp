/*
 * Holds the one static table of database engines and picks an engine for a location by asking each
 * entry's names test in table order. PostgreSQL is tried first. SQLite's test accepts any text, so
 * SQLite takes every location the server form rejects.
 */
#include "schema/engineregistry.h"

#include "schema/postgresengine.h"
#include "schema/sqliteengine.h"

#include <QDir>

namespace tarvo {

const QList<EngineKind> &databaseEngines()
{
    // Built on first call and shared after that; the order of entries is the order in which
    // engineFor tries them.
    static const QList<EngineKind> engines = {
        {"PostgreSQL", false, isPostgresLocation,
         [](const QString &location, const QString &password) -> std::unique_ptr<DatabaseEngine> {
             return std::make_unique<PostgresEngine>(location, password);
         },
         serverDescription, postgresDialect},
        {"SQLite", true, [](const QString &) { return true; },
         [](const QString &location, const QString &) -> std::unique_ptr<DatabaseEngine> {
             return std::make_unique<SqliteEngine>(location);
         },
         [](const QString &location) { return QDir::toNativeSeparators(location); }, sqliteDialect},
    };
    return engines;
}

const EngineKind &engineFor(const QString &location)
{
    const QList<EngineKind> &engines = databaseEngines();
    for (const EngineKind &engine : engines)
        if (engine.names(location))
            return engine;
    // Reached only if every test rejects the location, which SQLite's never does; back() is then
    // that file engine.
    return engines.back();
}

} // namespace tarvo
