#include "actions/actioncontext.h"
#include "actions/actions.h"
#include "controls/dbstringgridex.h"
#include "controls/tform.h"
#include "schema/sqlconnection.h"
#include "support/scriptedinteraction.h"

#include <QMetaEnum>
#include <chrono>
#include <gtest/gtest.h>
#include <set>

using namespace tarvo;
using namespace std::chrono_literals;

// Every action type that forms.xml may name does something, and no two do the same: a type
// appended to the enum without its action, or with a copied one, fails here.
TEST(Dispatcher, EveryActionTypeHasItsOwnAction)
{
    const QMetaEnum types = QMetaEnum::fromType<TdbButton::TActionDbType>();
    std::set<ActionFunction> seen;
    for (int i = 0; i < types.keyCount(); ++i) {
        const auto type = TdbButton::TActionDbType(types.value(i));
        const ActionFunction action = actionFor(type);
        if (type == TdbButton::adbNone) {
            EXPECT_EQ(action, nullptr);
            continue;
        }
        EXPECT_NE(action, nullptr) << types.key(i);
        EXPECT_TRUE(seen.insert(action).second) << types.key(i) << " shares its action";
    }
}

// The progress window of a long grid fill lets events through; a click that arrives then is
// refused by the dispatcher itself, whoever delivers it, and works again once the fill is over.
TEST(Dispatcher, ClickDuringLongWorkIsRefused)
{
    test::ScriptedInteraction ui;
    SqlConnection db;
    db.setDatabase(QStringLiteral(":memory:"));
    db.open();
    db.execute(QStringLiteral("CREATE TABLE city (id INTEGER PRIMARY KEY, name TEXT)"));
    TForm form;
    auto *grid = new TdbStringGridEx(&form);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDbSQLConnection(&db);
    form.addComponent(grid);
    auto *add = new TdbButton(&form);
    add->setObjectName(QStringLiteral("bAdd"));
    add->setDbActionType(TdbButton::adbSQL);
    add->setDbSQL(QStringLiteral("INSERT INTO city (name) VALUES ('Oslo')"));
    form.addComponent(add);
    ActionContext context;
    context.mainWindow = &form;
    context.connection = &db;
    const auto cities = [&] { return db.query(QStringLiteral("SELECT count(*) FROM city")).integer(0); };

    int updates = 0;
    ui.showProgressAfter(0ms, [&](qint64) {
        if (updates++ == 0)
            OnButtonClick(*add, context);
        return true;
    });
    grid->setDbSQL(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                                  " SELECT i FROM n"));
    grid->dbSQLExecute();
    ASSERT_GT(updates, 0);
    EXPECT_EQ(cities(), 0);
    EXPECT_EQ(context.actionsRunning, 0);

    OnButtonClick(*add, context);
    EXPECT_EQ(cities(), 1);
}
