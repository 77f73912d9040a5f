// Sorts that Tarvo builds follow the user's language on both engines: a search's sort column and
// a sorted lookup list. Numbers and whatever the designer wrote sort as before.
#include "controls/dbstringgridex.h"
#include "controls/tform.h"
#include "platform/projectfolder.h"
#include "schema/createtables.h"
#include "schema/databaseengine.h"
#include "schema/fieldcatalogue.h"
#include "schema/lookuplist.h"
#include "schema/sqlconnection.h"
#include "support/fixtures.h"
#include "support/localescope.h"
#include "support/printto.h"
#include "support/serverdatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tarvo;
using namespace Qt::StringLiterals;
using test::Engine;

namespace {

class UsersOrder : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::Server) {
            if (test::testServer().isEmpty())
                GTEST_SKIP() << "no test server (scripts/test starts one)";
            server = std::make_unique<test::ServerDatabase>();
        }
        folder.write(u"tables.ini"_s, QByteArray("[person]\n-name=TEXT\n>age=INTEGER\n"));
        setProjectFolder(folder.path());
        LoadFieldCatalogue(folder.file(u"tables.ini"_s));
        open();
        db.createSchema(ReadTableDefinitions(folder.file(u"tables.ini"_s)));
    }
    void TearDown() override
    {
        ReleaseFieldCatalogue();
        setProjectFolder(QString());
    }

    // The order is the locale's when the connection opens, as at start-up.
    void open()
    {
        db.setDatabase(server ? server->location() : folder.file(u"order.db"_s));
        db.open();
    }

    // Names as stored: the stored-case convention keeps Cyrillic in capitals.
    void store(const QStringList &names)
    {
        db.execute(u"DELETE FROM person"_s);
        for (int i = 0; i < names.size(); ++i)
            db.execute(
                SqlStatement(u"INSERT INTO person (name, age) VALUES ("_s).text(names[i]).sql(u", %1)"_s.arg(i % 3)));
    }

    QStringList searched(const QString &sortField, bool ascending = true)
    {
        TForm form;
        auto *grid = new TdbStringGridEx(&form);
        form.addComponent(grid);
        grid->setDbSQLConnection(&db);
        grid->setDbGeneralTable(u"person"_s);
        grid->setDbListFields(u"person.name,person.age"_s);
        grid->setDbSortField(sortField);
        grid->setDbSortAsc(ascending);
        grid->dbExecute();
        QStringList shown;
        for (int r = 1; r < grid->rowCount(); ++r)
            shown << grid->cell(0, r) + u'/' + grid->cell(1, r);
        return shown;
    }

    QStringList lookupList()
    {
        QStringList stored;
        for (SqlQuery row = db.query(lookupQuery(u"person"_s, u"name"_s, true)); !row.eof(); row.next())
            stored << row.text(1);
        return stored;
    }

    test::ProjectFolder folder;
    std::unique_ptr<test::ServerDatabase> server;
    SqlConnection db;
};

TEST_P(UsersOrder, SearchesAndLookupListsSortTextsInTheUsersLanguage)
{
    struct Case {
        const char *locale;
        QStringList stored;   // in the order they are written
        QStringList expected; // as stored, in the user's order
    };
    const Case cases[] = {
        // By code point the umlauts come after Z.
        {"de_DE",
         {u"Zander"_s, u"Öberg"_s, u"Sofie"_s, u"Ärger"_s, u"Abel"_s},
         {u"Abel"_s, u"Ärger"_s, u"Öberg"_s, u"Sofie"_s, u"Zander"_s}},
        // Ё comes before А by code point; Russian puts it with Е.
        {"ru_RU",
         {u"ЁЛКИН"_s, u"ЖУКОВ"_s, u"АНДРЕЕВ"_s, u"ЕГОРОВ"_s},
         {u"АНДРЕЕВ"_s, u"ЕГОРОВ"_s, u"ЁЛКИН"_s, u"ЖУКОВ"_s}},
        // Norwegian letters follow Z as Æ, Ø, Å (by code point Å comes first).
        {"nb_NO",
         {u"Åse"_s, u"Zander"_s, u"Ørjan"_s, u"Ærlig"_s, u"Abel"_s},
         {u"Abel"_s, u"Zander"_s, u"Ærlig"_s, u"Ørjan"_s, u"Åse"_s}},
        // Letter case does not split the alphabet.
        {"en_US", {u"bodil"_s, u"Carl"_s, u"abel"_s, u"Bodil"_s}, {u"abel"_s, u"bodil"_s, u"Bodil"_s, u"Carl"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        const test::LocaleScope locale(c.locale);
        open();
        store(c.stored);
        EXPECT_EQ(lookupList(), c.expected);
        QStringList names;
        for (const QString &row : searched(u"person.name"_s))
            names << row.section(u'/', 0, 0);
        QStringList shown;
        for (const QString &name : c.expected)
            shown << (name.front().unicode() >= 0x400 ? name.front() + name.mid(1).toLower() : name);
        EXPECT_EQ(names, shown);
        QStringList backwards;
        for (const QString &row : searched(u"person.name"_s, false))
            backwards.prepend(row.section(u'/', 0, 0));
        EXPECT_EQ(backwards, shown);
    }
}

TEST_P(UsersOrder, NumbersExpressionsAndSeveralColumnsSortAsWritten)
{
    const test::LocaleScope locale("de_DE");
    open();
    store({u"Zander"_s, u"Öberg"_s, u"Abel"_s, u"Ärger"_s}); // ages 0, 1, 2, 0
    EXPECT_EQ(searched(u"person.age"_s).mid(2), QStringList({u"Öberg/1"_s, u"Abel/2"_s}));
    // The text column of several in the user's order, the number after it as it is.
    EXPECT_EQ(searched(u"person.age,person.name"_s),
              QStringList({u"Ärger/0"_s, u"Zander/0"_s, u"Öberg/1"_s, u"Abel/2"_s}));
    EXPECT_EQ(searched(u"name"_s).value(1), u"Ärger/0"_s); // a column of the main table without its name
}

INSTANTIATE_TEST_SUITE_P(Engines, UsersOrder, testing::Values(Engine::File, Engine::Server),
                         [](const auto &engine) { return std::string(test::engineName(engine.param)); });

TEST(UsersOrderOnServer, TakesTheLocalesIcuCollationAndFallsBackToTheRootOrder)
{
    if (test::testServer().isEmpty())
        GTEST_SKIP() << "no test server (scripts/test starts one)";
    const test::ServerDatabase server;
    struct Case {
        const char *locale;
        const char *collation;
    };
    for (const Case c :
         {Case{"de_DE", "\"de-DE-x-icu\""}, Case{"nb_NO", "\"nb-NO-x-icu\""}, Case{"C", "\"und-x-icu\""}}) {
        SCOPED_TRACE(c.locale);
        const test::LocaleScope locale(c.locale);
        SqlConnection db;
        db.setDatabase(server.location());
        db.open();
        EXPECT_EQ(db.engine().sortCollation(), QString::fromLatin1(c.collation));
    }
}

} // namespace
