// The options dialog and the database location it writes to settings.ini.
#include "app/settings.h"
#include "app/tfrmoptions.h"
#include "platform/projectfolder.h"
#include "schema/inifile.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"
#include "support/fixtures.h"
#include "support/scriptedinteraction.h"
#include "support/serverdatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::ProjectFolder;
using tarvo::test::ScriptedInteraction;

namespace {

// Each test gets its own project folder, which holds settings.ini and tables.ini, and a dialog
// that the test shows and hides itself.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() { setProjectFolder(folder.path()); }
    ~OptionsTest() override
    {
        setKeepTypedCase(false); // the next test starts from the default
        setProjectFolder(QString());
    }

    // Replaces the whole settings.ini with a single `server` key under [Options].
    void storeServer(const QString &value)
    {
        folder.write(QStringLiteral("settings.ini"), QStringLiteral("[Options]\nserver=%1\n").arg(value));
    }
    // Empty when there is no settings.ini or no `server` key; cases that expect the key removed
    // compare against `std::nullopt`.
    std::optional<QString> storedServer() const
    {
        return IniFile::load(folder.file(QStringLiteral("settings.ini")))
            .value(QStringLiteral("Options"), QStringLiteral("server"));
    }
    // The file-name choice counts as enabled only when both the edit and its browse button are
    // enabled.
    bool fileNameEnabled() const { return dialog.edFileName->isEnabled() && dialog.bOpenFile->isEnabled(); }

    ScriptedInteraction ui;
    ProjectFolder folder;
    TfrmOptions dialog;
};

} // namespace

// An empty `server` value reads the same as no file. A value with forward slashes comes back
// exactly as stored.
TEST_F(OptionsTest, ReadDatabaseFileName)
{
    EXPECT_EQ(ReadDatabaseFileName(), QString()); // no settings.ini
    storeServer(QString());
    EXPECT_EQ(ReadDatabaseFileName(), QString());
    storeServer(QStringLiteral("//PCNAME/Folder/sqlite.db"));
    EXPECT_EQ(ReadDatabaseFileName(), QStringLiteral("//PCNAME/Folder/sqlite.db"));
}

// With nothing stored, the application folder is chosen and the file-name controls are disabled.
// The edit keeps text left from an earlier showing instead of being cleared.
TEST_F(OptionsTest, ShowingReflectsTheStoredLocation)
{
    dialog.edFileName->setText(QStringLiteral("from an earlier showing"));
    dialog.show();
    EXPECT_TRUE(dialog.rbAppFolder->isChecked());
    EXPECT_FALSE(dialog.edFileName->isEnabled());
    EXPECT_FALSE(dialog.bOpenFile->isEnabled());
    EXPECT_EQ(dialog.edFileName->text(), QStringLiteral("from an earlier showing"));
    dialog.hide();

    // A stored file name selects the file choice and fills the edit with it.
    storeServer(QStringLiteral("/data/shop.db"));
    dialog.show();
    EXPECT_TRUE(dialog.rbDBFilename->isChecked());
    EXPECT_FALSE(dialog.rbAppFolder->isChecked());
    EXPECT_TRUE(fileNameEnabled());
    EXPECT_EQ(dialog.edFileName->text(), QStringLiteral("/data/shop.db"));

    dialog.rbAppFolder->click();
    EXPECT_FALSE(dialog.edFileName->isEnabled());
    EXPECT_FALSE(dialog.bOpenFile->isEnabled());
    dialog.rbDBFilename->click();
    EXPECT_TRUE(fileNameEnabled());
}

// A save-style dialog: a name that is not there yet is as good as an existing file.
TEST_F(OptionsTest, BrowseTakesAnExistingFileOrANewName)
{
    folder.write(QStringLiteral("chosen.db"), QByteArray("x"));
    storeServer(QStringLiteral("/old.db"));
    dialog.show();
    struct Case {
        QString chosen;
        QString expected;
    };
    // A cancelled browse leaves the shown name as it was. A chosen name, whether new or existing,
    // is shown with native separators.
    const Case cases[] = {
        {QString(), QStringLiteral("/old.db")}, // cancelled
        {folder.file(QStringLiteral("new.db")), QDir::toNativeSeparators(folder.file(QStringLiteral("new.db")))},
        {folder.file(QStringLiteral("chosen.db")), QDir::toNativeSeparators(folder.file(QStringLiteral("chosen.db")))},
    };
    for (const Case &c : cases) {
        ui.expectSaveFile(c.chosen);
        dialog.bOpenFile->click();
        EXPECT_EQ(dialog.edFileName->text(), c.expected) << c.chosen.toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("new.db")))); // made at OK, not before
}

// The next start refuses a stored file that is not there, so OK makes a new one first.
TEST_F(OptionsTest, OkMakesANewDatabaseFileWithTheTablesBeforeStoringIt)
{
    struct Case {
        const char *what;
        const char *tablesIni;
        bool made;
    };
    // Each case starts with no fresh.db and no settings.ini. In the second case the tables cannot
    // be created, so no file may remain and nothing may be stored.
    const Case cases[] = {
        {"the tables of tables.ini", "[city]\n-name=TEXT\n[customers]\n>id_city=city\n", true},
        {"a table that cannot be made: no file, nothing stored", "[first]\n_name=TEXT\n[second]\n_id=TEXT\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString fresh = folder.file(QStringLiteral("fresh.db"));
        QFile::remove(fresh);
        QFile::remove(folder.file(QStringLiteral("settings.ini")));
        folder.write(QStringLiteral("tables.ini"), QString::fromUtf8(c.tablesIni));
        dialog.show();
        dialog.rbDBFilename->click();
        dialog.edFileName->setText(fresh);
        ui.expectMessage();

        dialog.bOK->click();

        // A file is made only on success. Only then is its path stored and the dialog closed; on
        // failure the dialog stays open after an error message.
        EXPECT_EQ(QFile::exists(fresh), c.made);
        EXPECT_EQ(storedServer(), c.made ? std::optional<QString>(fresh) : std::nullopt);
        EXPECT_EQ(dialog.isVisible(), !c.made);
        if (c.made) {
            SqlConnection made;
            made.setDatabase(fresh);
            made.open();
            // Opening the new file lists exactly the two tables of tables.ini.
            EXPECT_EQ(made.tableNames(), QStringList({u"city"_s, u"customers"_s}));
        } else {
            EXPECT_EQ(ui.messages().back().icon, MessageIcon::Error);
            dialog.hide();
        }
    }
}

TEST_F(OptionsTest, OkWritesTheChoiceAndAsksForARestart)
{
    struct Case {
        const char *what;
        bool appFolder;
        QString typed;
        std::optional<QString> expected;
    };
    // A path with backslashes is kept as typed, with no separator conversion. An empty name leaves
    // the old value in place. Choosing the application folder deletes the key, whatever the edit
    // holds.
    const Case cases[] = {
        {"a file name is stored unchanged", false, QStringLiteral("\\\\PCNAME\\Folder\\sqlite.db"),
         QStringLiteral("\\\\PCNAME\\Folder\\sqlite.db")},
        {"an empty file name keeps the old value", false, QString(), QStringLiteral("/old.db")},
        {"the application folder removes the key", true, QStringLiteral("/ignored.db"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeServer(QStringLiteral("/old.db"));
        dialog.show();
        (c.appFolder ? dialog.rbAppFolder : dialog.rbDBFilename)->click();
        dialog.edFileName->setText(c.typed);
        // One message is expected per OK: the restart note checked below.
        ui.expectMessage();

        dialog.bOK->click();

        EXPECT_EQ(storedServer(), c.expected);
        ASSERT_FALSE(ui.messages().empty());
        const Message &shown = ui.messages().back();
        EXPECT_EQ(shown.text, QStringLiteral("Restart the program to apply the settings"));
        EXPECT_EQ(shown.caption, QStringLiteral("Info"));
        EXPECT_EQ(shown.icon, MessageIcon::Information);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The choice is written only when it changes (other programs may have written their own form of
// it) and the running program follows it at once.
TEST_F(OptionsTest, KeepTypedCaseIsShownStoredWhenChangedAndApplied)
{
    // A stored "2" shows as checked and, if checked again, stays "2". A stored "yes" shows as
    // unchecked and, if left unchecked, stays "yes". A stored "1" that is unchecked becomes "0".
    // With no file, leaving the box unchecked writes no file at all.
    const struct {
        const char *stored; // nullptr: no key, no file
        bool shown;
        bool chosen;
        const char *storedAfter; // nullptr: no key
    } cases[] = {
        {nullptr, false, false, nullptr}, {nullptr, false, true, "1"}, {"1", true, false, "0"},
        {"0", false, true, "1"},          {"2", true, true, "2"},      {"yes", false, false, "yes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        QFile::remove(folder.file(QStringLiteral("settings.ini")));
        if (c.stored)
            folder.write(QStringLiteral("settings.ini"),
                         QStringLiteral("[Options]\nKeepTypedCase=%1\n").arg(QString::fromLatin1(c.stored)));
        setKeepTypedCase(!c.chosen);
        dialog.show();
        EXPECT_EQ(dialog.chKeepTypedCase->isChecked(), c.shown);
        dialog.chKeepTypedCase->setChecked(c.chosen);
        ui.expectMessage();

        dialog.bOK->click();

        const std::optional<QString> after = IniFile::load(folder.file(QStringLiteral("settings.ini")))
                                                 .value(QStringLiteral("Options"), QStringLiteral("KeepTypedCase"));
        EXPECT_EQ(after, c.storedAfter ? std::optional(QString::fromLatin1(c.storedAfter)) : std::nullopt);
        // settings.ini exists afterwards only if it was there before or OK had something to write.
        EXPECT_EQ(QFile::exists(folder.file(QStringLiteral("settings.ini"))), c.stored || c.storedAfter);
        EXPECT_EQ(keepsTypedCase(), c.chosen);
    }
}

TEST_F(OptionsTest, CancelWritesNothing)
{
    dialog.show();
    dialog.rbDBFilename->click();
    dialog.edFileName->setText(QStringLiteral("/new.db"));
    dialog.bCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("settings.ini"))));
}

TEST_F(OptionsTest, UnwritableSettingsAreReportedAndTheDialogStaysOpen)
{
    // A folder named settings.ini makes the write fail.
    QDir(folder.path())
        .mkdir(QStringLiteral("settings.ini")); // tests run as root: a folder cannot be written as a file
    dialog.show();
    dialog.rbDBFilename->click();
    dialog.edFileName->setText(QStringLiteral("/new.db"));
    dialog.chKeepTypedCase->setChecked(true);
    ui.expectMessage();

    dialog.bOK->click();

    EXPECT_FALSE(keepsTypedCase()); // not stored, so not applied either
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().front().text,
              QStringLiteral("Unable to write to ") + folder.file(QStringLiteral("settings.ini")) + QLatin1Char('.'));
    EXPECT_EQ(ui.messages().front().icon, MessageIcon::Error);
    // On a failed write the dialog stays open, so the user can try again.
    EXPECT_TRUE(dialog.isVisible());
}

namespace {

// One Test connection case: a location (null or typed), the start of the message expected, and its
// icon.
struct Finding {
    const char *what;
    QString location; // "" with the first choice: the project folder's sqlite.db
    QString text;     // the start of the message
    MessageIcon icon;
};

} // namespace

class TestConnectionTest : public OptionsTest {
protected:
    TestConnectionTest()
    {
        // Every test of this fixture checks against these two tables, city and customers.
        folder.write(QStringLiteral("tables.ini"), QStringLiteral("[city]\n-name=TEXT\n[customers]\n>id_city=city\n"));
    }
    // What Test connection says of each location, with the message's caption.
    void expectFindings(const QList<Finding> &cases)
    {
        for (const Finding &c : cases) {
            SCOPED_TRACE(c.what);
            dialog.show();
            (c.location.isNull() ? dialog.rbAppFolder : dialog.rbDBFilename)->click();
            dialog.edFileName->setText(c.location);
            ui.expectMessage();

            dialog.bTestConnection->click();

            ASSERT_FALSE(ui.messages().empty());
            const Message &shown = ui.messages().back();
            // Only the start of the text is compared, since some messages end with details from
            // the driver or the server.
            EXPECT_TRUE(shown.text.startsWith(c.text)) << shown.text.toStdString();
            EXPECT_EQ(shown.icon, c.icon) << shown.text.toStdString();
            EXPECT_EQ(shown.caption, QStringLiteral("Test connection"));
            dialog.hide();
        }
    }
    // Opening the connection is what creates a new SQLite file. One `execute` call runs all the
    // statements in the string, as in the "all" case below.
    void makeDatabase(const QString &location, const QString &tables)
    {
        SqlConnection db;
        db.setDatabase(location);
        db.open();
        db.execute(tables);
    }
};

TEST_F(TestConnectionTest, SaysWhatIsInTheFileOrWhyThereIsNone)
{
    const QString some = folder.file(QStringLiteral("some.db"));
    makeDatabase(some, QStringLiteral("CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT)"));
    const QString all = folder.file(QStringLiteral("all.db"));
    // The table is named "Customers" here, yet the case expects both tables to be present, so
    // tables are matched without regard to case.
    makeDatabase(all, QStringLiteral("CREATE TABLE city (id INTEGER); CREATE TABLE Customers (id INTEGER)"));
    const QString none = folder.file(QStringLiteral("none.db"));
    makeDatabase(none, QStringLiteral("CREATE TABLE other (id INTEGER)"));
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    folder.write(QStringLiteral("text.db"), QByteArray("not a database, just text that is long enough to be read"));
    // The folder path ends with a separator, so "%1sqlite.db" makes a full path.
    const QString native = QDir::toNativeSeparators(folder.path());
    expectFindings({
        {"the project folder's file, not made yet", QString(),
         QStringLiteral(
             "The database file %1sqlite.db does not exist yet: it will be created, with the tables of tables.ini.")
             .arg(native),
         MessageIcon::Information},
        {"a new file", folder.file(QStringLiteral("new.db")),
         QStringLiteral("The database file %1new.db does not exist yet").arg(native), MessageIcon::Information},
        {"every table", all,
         QStringLiteral("The database file %1all.db exists.\nAll 2 tables of tables.ini are present.").arg(native),
         MessageIcon::Information},
        {"some tables", some,
         QStringLiteral("The database file %1some.db exists.\nThese tables of tables.ini are missing: customers. "
                        "Present: city.")
             .arg(native),
         MessageIcon::Warning},
        {"none of the tables", none,
         QStringLiteral("The database file %1none.db exists.\nNone of the tables of tables.ini are present: the "
                        "program creates tables only in a new database file.")
             .arg(native),
         MessageIcon::Warning},
        {"not a database", folder.file(QStringLiteral("text.db")),
         QStringLiteral("The file %1text.db cannot be used as a database: ").arg(native), MessageIcon::Error},
        {"a folder", folder.path() + QStringLiteral("sub"), QStringLiteral("%1sub is a folder").arg(native),
         MessageIcon::Error},
        {"a folder that is not there", QStringLiteral("/nonexistent/share/sqlite.db"),
         QStringLiteral("The folder of /nonexistent/share/sqlite.db is not found"), MessageIcon::Error},
        {"nothing typed", QStringLiteral(""), QStringLiteral("Enter a database file or a server address first."),
         MessageIcon::Warning},
        {"a malformed server address", QStringLiteral("postgresql://[bad"),
         QStringLiteral("The database server address cannot be read"), MessageIcon::Error},
        {"a server nobody answers at", QStringLiteral("postgresql://tarvo@127.0.0.1:9/shop?connect_timeout=3"),
         QStringLiteral("The database server cannot be reached (host 127.0.0.1, port 9, database shop): "),
         MessageIcon::Error},
    });
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("sqlite.db")))); // testing makes nothing
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("new.db"))));
}

TEST_F(TestConnectionTest, SaysWhatIsOnTheServerAndNeverItsPassword)
{
    // Runs only when a test server address is configured.
    if (test::testServer().isEmpty())
        GTEST_SKIP() << "no test server (scripts/test starts one)";
    const test::ServerDatabase empty, some, all;
    makeDatabase(some.location(), QStringLiteral("CREATE TABLE customers (id BIGINT)"));
    // The server lists to a role only the tables it may use.
    makeDatabase(all.location(), QStringLiteral("CREATE TABLE customers (id BIGINT); CREATE TABLE city (id BIGINT); "
                                                "GRANT SELECT ON customers, city TO clerk"));
    // The clerk's password in the address itself: the message names host, port and database only.
    const QString secret = qEnvironmentVariable("TARVO_TEST_SERVER_CLERK_PASSWORD");
    QUrl withPassword(test::serverLocation(test::testServer(), all.name(), QStringLiteral("clerk")));
    withPassword.setPassword(secret);
    const QUrl server(test::testServer());
    // The messages name the server by host, port and database only, and these are built from the
    // test server's address.
    const QString where = QStringLiteral("host %1, port %2, database ").arg(server.host()).arg(server.port());
    expectFindings({
        {"an empty database", empty.location(),
         QStringLiteral("Connected to the database server (%1%2).\nNone of the tables of tables.ini are present: "
                        "they will be created at the next start.")
             .arg(where, empty.name()),
         MessageIcon::Warning},
        {"some tables", some.location(),
         QStringLiteral("Connected to the database server (%1%2).\nThese tables of tables.ini are missing: city. "
                        "Present: customers.")
             .arg(where, some.name()),
         MessageIcon::Warning},
        {"every table, as the clerk", withPassword.toString(),
         QStringLiteral("Connected to the database server (%1%2).\nAll 2 tables of tables.ini are present.")
             .arg(where, all.name()),
         MessageIcon::Information},
        {"a database that is not there", test::serverLocation(test::testServer(), QStringLiteral("tarvo_no_such_db")),
         QStringLiteral("The database server cannot be reached (%1tarvo_no_such_db): ").arg(where), MessageIcon::Error},
    });
    // Without a password in the address, the user is asked for one.
    const QString clerk = test::serverLocation(test::testServer(), all.name(), QStringLiteral("clerk"));
    // The scripted answer to the password prompt, used by the next connection test.
    ui.expectPassword(secret);
    expectFindings({{"the clerk, asked for the password", clerk,
                     QStringLiteral("Connected to the database server (%1%2).\nAll 2 tables").arg(where, all.name()),
                     MessageIcon::Information}});
    // A prompt answered with no password must give an error that says none was given.
    ui.expectPassword(std::nullopt);
    expectFindings({{"the password not given", clerk,
                     QStringLiteral("The database server (%1%2) asks for a password. No password was given.")
                         .arg(where, all.name()),
                     MessageIcon::Error}});
    // Checks every message of the test, including those from each `expectFindings` call, for the
    // clerk's password.
    for (const Message &shown : ui.messages())
        EXPECT_FALSE(shown.text.contains(secret)) << shown.text.toStdString();
}
