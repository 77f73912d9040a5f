#pragma once
// The database engines Tarvo knows, and which one a location names: a file path, or a server
// named by the form of text its engine reads (a connection URI, keyword=value text). The one
// table of engines is in engineregistry.cpp; nothing else decides which engine runs.
#include <QList>
#include <QString>
#include <memory>

namespace tarvo {

class DatabaseEngine;
class SqlDialect;

struct EngineKind {
    const char *name;
    // The location is a path of a file that Tarvo may create and the options dialog may browse
    // for; otherwise it names a server, which has no file to look for.
    bool isFile;
    // Whether `location` has the form of this engine's locations.
    bool (*names)(const QString &location);
    // Connects, or opens or creates the file. `password`: as the user gave it, empty when none
    // was asked for. Raises PasswordRequiredError when a server wants one, DatabaseError else.
    std::unique_ptr<DatabaseEngine> (*open)(const QString &location, const QString &password);
    // What messages say of the location (a server's host, port and database, never a password).
    QString (*describe)(const QString &location);
    const SqlDialect &(*dialect)();
};

// Every engine, in the order their forms are tried; the last, the file, takes any location.
const QList<EngineKind> &databaseEngines();
const EngineKind &engineFor(const QString &location);
inline bool isFileLocation(const QString &location)
{
    return engineFor(location).isFile;
}

} // namespace tarvo
