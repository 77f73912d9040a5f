// Start-up from forms to grid layouts, and the layouts stored when the program closes.
#include "controls/dbcombobox.h"
#include "e2e/e2eapp.h"
#include "platform/errorhandler.h"
#include "schema/inifile.h"

#include <QFile>

using namespace tarvo;
using namespace Qt::StringLiterals;
using tarvo::test::E2eApp;

namespace {

const QString kCities = QStringLiteral("INSERT INTO city (name) VALUES ('Oslo'), ('Bergen'), ('МОСКВА');");
const QString kCustomers = QStringLiteral(
    "INSERT INTO customers (name, phone, id_city) VALUES ('Ada', '1', 1), ('Grace', '2', 2);");

// A first run creates the database and puts rows into it, so that the next run starts on data.
void prepareDatabase(E2eApp &app)
{
    app.start();
    app.seed(kCities + kCustomers);
    app.windows.reset();
}

QStringList comboTexts(const TdbComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

} // namespace

TEST(StartupE2e, FormsListsAutomaticGridsAndStoredLayoutsAreInPlaceWhenTheWindowShows)
{
    E2eApp app(QStringLiteral("e2e-shop"));
    prepareDatabase(app);
    app.folder.write(QStringLiteral("settings.ini"),
                     QStringLiteral("[Grids]\nfrmMain.gridCustomers.ColCount=3\n"
                                    "frmMain.gridCustomers.0=40\nfrmMain.gridCustomers.1=50\n"
                                    "frmMain.gridCustomers.2=60\nfrmMain.gridCustomers.3=70\n"
                                    "frmMain.gridCustomers.4=80\n"
                                    "frmCities.gridCities.ColCount=2\nfrmCities.gridCities.1=33\n"));

    ASSERT_TRUE(app.start());

    EXPECT_TRUE(app.ui.messages().empty());
    EXPECT_EQ(app.main().windowTitle(), QStringLiteral("Shop"));
    for (const char *name : {"frmCustomer", "frmOrder", "frmOrderLine", "frmCities", "frmBroken"})
        EXPECT_NE(findForm(QString::fromLatin1(name)), nullptr) << name;
    // Every lookup list on every form, sorted by name, with the empty first entry; Cyrillic in
    // display case.
    const QStringList cities({u""_s, u"Bergen"_s, u"Oslo"_s, u"Москва"_s});
    EXPECT_EQ(comboTexts(E2eApp::control<TdbComboBox>(u"frmMain"_s, u"cbCity"_s)), cities);
    EXPECT_EQ(comboTexts(E2eApp::control<TdbComboBox>(u"frmCustomer"_s, u"cbCity"_s)), cities);
    // The main window's automatic grid ran; the other form's automatic grid did not.
    EXPECT_EQ(E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0), QStringList({u"Ada"_s, u"Grace"_s}));
    EXPECT_TRUE(E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).dbIfUsed());
    EXPECT_FALSE(E2eApp::grid(u"frmCities"_s, u"gridCities"_s).dbIfUsed());
    EXPECT_TRUE(E2eApp::grid(u"frmCities"_s, u"gridCities"_s).dbListId().isEmpty());
    // The stored layout went on top of the filled grid: 3 columns, widths of keys 0..2.
    TdbStringGridEx &customers = E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s);
    ASSERT_EQ(customers.colCount(), 3);
    EXPECT_EQ(QList<int>({customers.colWidth(0), customers.colWidth(1), customers.colWidth(2)}),
              QList<int>({40, 50, 60}));
    // Grids that never ran get their layout too.
    TdbStringGridEx &idle = E2eApp::grid(u"frmCities"_s, u"gridCities"_s);
    EXPECT_EQ(idle.colCount(), 2);
    EXPECT_EQ(idle.colWidth(1), 33);
}

TEST(StartupE2e, MissingFormsXmlShowsTheParserMessageAndNothingLaterRuns)
{
    E2eApp app(QStringLiteral("e2e-shop"));
    QFile::remove(app.folder.file(QStringLiteral("forms.xml")));
    app.folder.write(QStringLiteral("settings.ini"), QStringLiteral("[Grids]\nfrmMain.gridCustomers.ColCount=3\n"));
    app.ui.expectMessage();

    EXPECT_TRUE(app.start());

    ASSERT_EQ(app.ui.messages().size(), 1u);
    EXPECT_EQ(app.ui.messages().front().caption, applicationTitle());
    EXPECT_EQ(app.ui.messages().front().icon, MessageIcon::Error);
    EXPECT_TRUE(app.ui.messages().front().text.startsWith(
        QStringLiteral("Cannot open file \"%1\".").arg(app.folder.file(QStringLiteral("forms.xml")))))
        << app.ui.messages().front().text.toStdString();
    EXPECT_TRUE(app.main().isVisible());
    EXPECT_EQ(findForm(QStringLiteral("frmCustomer")), nullptr);
    EXPECT_TRUE(app.main().componentsOf<TdbStringGridEx>().isEmpty());
    // The menu still works.
    app.ui.expectModal([](QDialog *about) { EXPECT_EQ(about->windowTitle(), QStringLiteral("About")); });
    app.main().mniAboutClick();
}

TEST(StartupE2e, ClosingStoresOnlyFilledGridsAndTheNextRunGetsThemBack)
{
    E2eApp app(QStringLiteral("e2e-shop"));
    prepareDatabase(app);
    // A layout of an earlier run for a grid that stays unused in this one.
    app.folder.write(QStringLiteral("settings.ini"),
                     QStringLiteral("[Grids]\nfrmMain.gridIdle.ColCount=4\nfrmMain.gridIdle.0=11\n"));
    ASSERT_TRUE(app.start());
    E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setColWidth(1, 123);

    app.main().close(); // "File", "Close" does the same through Close1Click

    const IniFile stored = IniFile::load(app.folder.file(QStringLiteral("settings.ini")));
    const QString grids = QStringLiteral("Grids");
    EXPECT_EQ(stored.value(grids, QStringLiteral("frmMain.gridCustomers.ColCount")), QStringLiteral("3"));
    EXPECT_EQ(stored.value(grids, QStringLiteral("frmMain.gridCustomers.1")), QStringLiteral("123"));
    EXPECT_EQ(stored.value(grids, QStringLiteral("frmMain.gridIdle.ColCount")), QStringLiteral("4"));
    EXPECT_EQ(stored.value(grids, QStringLiteral("frmMain.gridIdle.0")), QStringLiteral("11"));
    EXPECT_FALSE(stored.value(grids, QStringLiteral("frmCities.gridCities.ColCount")));

    // Second run on the same folder: the stored widths come back.
    app.windows.reset();
    ASSERT_TRUE(app.start());
    EXPECT_EQ(E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).colWidth(1), 123);
    EXPECT_EQ(E2eApp::grid(u"frmMain"_s, u"gridIdle"_s).colCount(), 4);
    EXPECT_EQ(E2eApp::grid(u"frmMain"_s, u"gridIdle"_s).colWidth(0), 11);
}

TEST(StartupE2e, StoredLayoutsOutsideASaneRangeAreIgnored)
{
    E2eApp app(QStringLiteral("e2e-shop"));
    prepareDatabase(app);
    app.folder.write(QStringLiteral("settings.ini"),
                     QStringLiteral("[Grids]\nfrmMain.gridCustomers.ColCount=100000000\nfrmMain.gridCustomers.0=99999\n"
                                    "frmMain.gridCustomers.1=-5\nfrmCities.gridCities.ColCount=0\n"));
    ASSERT_TRUE(app.start());
    TdbStringGridEx &customers = E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s);
    EXPECT_EQ(customers.colCount(), 5);
    EXPECT_EQ(customers.colWidth(0), 100);
    EXPECT_EQ(customers.colWidth(1), 100);
    EXPECT_EQ(E2eApp::grid(u"frmCities"_s, u"gridCities"_s).colCount(), 5);
}

TEST(StartupE2e, ClosingKeepsEveryLineTarvoDoesNotOwnAndNeverReplacesAnUnreadableFile)
{
    E2eApp app(QStringLiteral("e2e-shop"));
    prepareDatabase(app);
    const QByteArray mine = "; written by the office admin\n[Mine]\nfoo=bar\n\n[Grids]\nfrmMain.gridCustomers.1=7\n";
    app.folder.write(QStringLiteral("settings.ini"), mine);
    ASSERT_TRUE(app.start());
    app.main().close();
    QFile file(app.folder.file(QStringLiteral("settings.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    EXPECT_TRUE(written.startsWith("; written by the office admin\n[Mine]\nfoo=bar\n\n[Grids]\n"))
        << written.constData();
    EXPECT_TRUE(written.contains("frmMain.gridCustomers.ColCount=3\n")) << written.constData();

    // A file Tarvo cannot decode (UTF-16 without a byte-order mark) is reported once and kept.
    const QByteArray unreadable("[\0O\0p\0t\0i\0o\0n\0s\0]\0", 18);
    app.folder.write(QStringLiteral("settings.ini"), unreadable);
    app.windows.reset();
    ASSERT_TRUE(app.start());
    app.ui.expectMessage();
    app.main().close();
    ASSERT_EQ(app.ui.messages().size(), 1u);
    EXPECT_TRUE(app.ui.messages()[0].text.contains(QStringLiteral("could not be read")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), unreadable);
}

TEST(StartupE2e, AServerThatCannotBeReachedTakesThePathOfAMissingFile)
{
    E2eApp app(QStringLiteral("e2e-shop"));
    const QString unreachable = QStringLiteral("postgresql://tarvo:s3cret@127.0.0.1:1/shop");
    app.folder.write(QStringLiteral("settings.ini"), QStringLiteral("[Options]\nserver=") + unreachable + u'\n');
    app.ui.expectMessage();
    app.ui.expectModal([](QDialog *options) { EXPECT_EQ(options->objectName(), QStringLiteral("frmOptions")); });

    EXPECT_FALSE(app.start());

    const QString message = app.lastMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("The database server cannot be reached (host 127.0.0.1, port 1, "
                                                  "database shop)")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(app.main().exitRequested());
    EXPECT_FALSE(QFile::exists(app.folder.file(QStringLiteral("sqlite.db"))));
}

TEST(StartupE2e, AnEmptyServerDatabaseGetsAllTablesOrNone)
{
    if (test::testServer().isEmpty())
        GTEST_SKIP() << "no test server";
    E2eApp app(QStringLiteral("e2e-shop"), test::Engine::Server);
    QByteArray tables = app.folder.read(QStringLiteral("tables.ini"));
    app.folder.write(QStringLiteral("tables.ini"), tables + "\n[zz_broken]\n_at=NO SUCH TYPE\n");
    app.ui.expectMessage();
    app.ui.expectMessage(); // the lookup lists then find no table either
    ASSERT_TRUE(app.start());
    ASSERT_EQ(app.ui.messages().size(), 2u);
    EXPECT_TRUE(app.ui.messages()[0].text.startsWith(QStringLiteral("Exception raised with message: syntax error")))
        << app.ui.messages()[0].text.toStdString();
    EXPECT_EQ(app.rows(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_name = 'customers'")),
              QStringList{QStringLiteral("0")});

    // Mended: the next start makes every table, and the one after uses them unchanged.
    app.windows.reset();
    app.folder.write(QStringLiteral("tables.ini"), tables);
    ASSERT_TRUE(app.start());
    app.seed(kCities + kCustomers);
    app.windows.reset();
    ASSERT_TRUE(app.start());
    EXPECT_EQ(E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).rowCount(), 3);
}
