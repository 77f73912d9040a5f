// tarvo-migrate <project folder> <server address> [database file]: copies a project's SQLite
// database to an empty PostgreSQL database. Exit code 0 when copied and counted, 1 when nothing
// was copied, 2 for wrong arguments.
#include "app/settings.h"
#include "migrate/consoleinteraction.h"
#include "migrate/servercopy.h"
#include "platform/errors.h"
#include "platform/projectfolder.h"
#include "schema/createtables.h"
#include "schema/engineregistry.h"
#include "schema/postgresengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The file the program itself would open: the stored location when it is a file, otherwise the
// project folder's sqlite.db.
QString projectDatabaseFile(const QString &folder)
{
    // Set first, so that the stored location and projectFolder() below refer to this project.
    tarvo::setProjectFolder(folder);
    const QString stored = tarvo::ReadDatabaseFileName();
    // A stored location that is no file, such as a server address, gives nothing to copy from; the
    // folder's sqlite.db is used then.
    if (!stored.isEmpty() && tarvo::isFileLocation(stored))
        return stored;
    return tarvo::projectFolder() + QStringLiteral("sqlite.db");
}

// Redrawn on one line of the terminal whenever the percentage moves.
class ProgressBar {
public:
    void show(qint64 done, qint64 total)
    {
        // For 250 of 1000 rows this gives 25. A total of 0, as for an empty database, shows 100
        // and never divides by zero.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        // Each batch reports progress, but the line is written only when the whole percentage
        // changes.
        if (percent == m_percent)
            return;
        m_percent = percent;
        // At 25 percent, 25 * 40 / 100 gives 10 marks of '#' followed by 30 dots.
        const int filled = percent * kWidth / 100;
        // The leading '\r' returns to the start of the line, so each drawing overwrites the last.
        // The flush is needed because no newline ends the line.
        m_err << "\r[" << QString(filled, u'#') << QString(kWidth - filled, u'.') << "] " << percent << "%  " << done
              << " of " << total << " rows" << Qt::flush;
    }
    void finish()
    {
        // Ends the bar's line only if the bar was ever drawn, so the next output starts on a fresh
        // line.
        if (m_percent >= 0)
            m_err << '\n' << Qt::flush;
    }

private:
    static constexpr int kWidth = 40;
    // Starts at -1, which no percentage equals, so the first call always draws, even at 0 percent.
    int m_percent = -1;
    QTextStream m_err{stderr};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The list includes the program name, so 3 or 4 entries mean 2 or 3 arguments. A folder
    // starting with '-' is taken as a mistyped option.
    if (arguments.size() < 3 || arguments.size() > 4 || arguments.value(1).startsWith(u'-')
        || !tarvo::isPostgresLocation(arguments.value(2))) {
        err << "usage: tarvo-migrate <project folder> <server address> [database file]\n"
               "  server address: postgresql://user@host:port/database or libpq's keyword=value text\n";
        return 2;
    }
    tarvo::ConsoleInteraction console;
    tarvo::setInteraction(&console);
    // Relative folders resolve against the current directory. The trailing '/' lets file names be
    // appended directly.
    const QString folder = QDir(arguments[1]).absolutePath() + u'/';
    const QString server = arguments[2];
    ProgressBar bar;
    try {
        // Checked before any database is opened, so a wrong folder fails fast.
        if (!QFileInfo::exists(folder + QStringLiteral("tables.ini")))
            throw tarvo::FileError(QStringLiteral("There is no tables.ini in ") + folder);
        // A fourth argument replaces the file the program would open.
        const QString file = arguments.size() == 4 ? arguments[3] : projectDatabaseFile(folder);
        err << "Copying " << file << " to " << tarvo::serverDescription(server) << '\n';
        const tarvo::CopyReport copied =
            tarvo::copyToServer(file, tarvo::ReadTableDefinitions(folder + QStringLiteral("tables.ini")), server,
                                [&bar](qint64 done, qint64 total) { bar.show(done, total); });
        // Called before the table list is printed, so the list does not continue the bar's line.
        bar.finish();
        for (const tarvo::CopiedTable &table : copied.tables)
            out << table.name << ": " << table.rows << " rows\n";
        // Tables and columns in the file that tables.ini does not define; the copy still succeeds
        // without them.
        if (!copied.leftBehind.isEmpty())
            out << "Not copied, as tables.ini does not define them: " << copied.leftBehind.join(QStringLiteral(", "))
                << '\n';
        out << "Every table has as many rows on the server as in the file. To use the server, enter its "
               "address in Options, Database location.\n";
        return 0;
    } catch (const tarvo::Error &error) {
        bar.finish();
        err << "tarvo-migrate: " << error.message() << '\n';
        return 1;
    }
}
