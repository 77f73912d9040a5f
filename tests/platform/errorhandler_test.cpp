/*
 * Tests the error handler: the rule that closes a message with a full stop, guarded() turning a
 * thrown error into one shown message or a quiet false, the title taken from the executable's
 * name, and which owner window each reported error is shown over. The last test installs its own
 * recording interaction and puts the previous one back before checking.
 */
#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "platform/headlessinteraction.h"
#include "support/scriptedinteraction.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvo;

// Text ending in a character whose code is at most '.' stays as is; one ending above it, such as
// '/' at 0x2F or a Cyrillic letter, gets a point; empty text stays empty.
TEST(ErrorHandler, FullStopRule)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"no such table: x", "no such table: x."},
        {"already ends.", "already ends."},
        {"ends in a blank ", "ends in a blank "},  // ' ' < '.'
        {"ends in a dash-", "ends in a dash-"},    // '-' < '.'
        {"ends in a slash/", "ends in a slash/."}, // '/' > '.'
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withFullStop(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(withFullStop(QStringLiteral("Ошибка")), QStringLiteral("Ошибка."));
}

TEST(ErrorHandler, GuardShowsTheMessageAndSwallowsSilentAborts)
{
    test::ScriptedInteraction ui;
    ui.expectMessage();
    EXPECT_FALSE(guarded([] { throw DatabaseError(QStringLiteral("database is locked")); }));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("database is locked."));
    EXPECT_EQ(ui.messages()[0].caption, applicationTitle());
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);

    // A SilentAbort also yields false, yet the count below stays at one: it shows nothing.
    EXPECT_FALSE(guarded([] { throw SilentAbort(); }));
    EXPECT_TRUE(guarded([] {}));
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST(ErrorHandler, TitleIsTheExecutableNameUpToTheFirstPoint)
{
    // The test binary is "platform_tests": first letter kept, the rest lower case.
    EXPECT_EQ(applicationTitle(), QStringLiteral("platform_tests"));
}

TEST(ErrorHandler, MessagesBelongToTheOwnerUntilItIsDestroyed)
{
    struct OwnerRecorder : HeadlessInteraction {
        QList<QWidget *> owners;
        MessageAnswer showMessage(QWidget *owner, const Message &) override
        {
            owners << owner;
            return MessageAnswer::Ok;
        }
    } ui;
    Interaction *previous = setInteraction(&ui);
    auto window = std::make_unique<QWidget>();
    QWidget *const owner = window.get();
    setErrorOwner(owner);
    reportErrorText(QStringLiteral("first"));
    window.reset();
    reportErrorText(QStringLiteral("second"));
    setErrorOwner(nullptr);
    setInteraction(previous);
    EXPECT_EQ(ui.owners, (QList<QWidget *>{owner, nullptr}));
}
