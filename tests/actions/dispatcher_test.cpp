#include "actions/actions.h"

#include <QMetaEnum>
#include <gtest/gtest.h>
#include <set>

using namespace tarvo;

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
