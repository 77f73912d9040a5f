// What a user types on the demo's forms is what the database holds and what a search finds, on
// both engines: dates typed by hand in three locales, searches with letters that fold to others.
#include "controls/dbcheckbox.h"
#include "controls/dbdatetimepicker.h"
#include "controls/dbedit.h"
#include "e2eapp.h"
#include "schema/valueconventions.h"
#include "support/localescope.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using tarvo::test::LocaleScope;

namespace tarvo {
namespace {

using test::BothEngines;
using test::ctl;
using test::E2eApp;

class TypedInputE2e : public BothEngines {};
TARVO_BOTH_ENGINES(TypedInputE2e);

// Types `text` key by key, letters beyond ASCII too (as a keyboard layout would send them).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void showActive(QWidget *window)
{
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

TEST_P(TypedInputE2e, ABirthdayTypedInTheUsersLocaleIsStoredAsThatDayOrRefusedByName)
{
    if (serverMissing())
        GTEST_SKIP() << "no test server";
    const struct {
        const char *locale;
        const char *typed;
        const char *stored;  // nullptr: refused, the form stays open
        const char *example; // of the refusal
    } cases[] = {
        {"ru_RU", "15.03.1980", "1980-03-15 00:00:00.000", nullptr},
        {"ru_RU", "1980-03-15", "1980-03-15 00:00:00.000", nullptr},
        {"ru_RU", "31.02.1980", nullptr, "15.03.1980"},
        {"de_DE", "15.03.1980", "1980-03-15 00:00:00.000", nullptr},
        {"de_DE", "15.3.80", "1980-03-15 00:00:00.000", nullptr},
        {"en_US", "3/15/1980", "1980-03-15 00:00:00.000", nullptr},
        {"en_US", "15/03/1980", nullptr, "3/15/1980"},
    };
    const char *locale = "";
    std::unique_ptr<LocaleScope> scope;
    std::unique_ptr<E2eApp> app;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        if (qstrcmp(locale, c.locale) != 0) { // the program starts in the user's locale
            app.reset();
            scope.reset(); // the previous locale back before the next one is set
            scope = std::make_unique<LocaleScope>(c.locale);
            app = std::make_unique<E2eApp>(u"../../examples/demo"_s, GetParam());
            ASSERT_TRUE(app->start());
            locale = c.locale;
        }
        const QString name = u"Typed %1"_s.arg(++n);
        if (!c.stored)
            app->ui.expectMessage();
        app->ui.expectModal([&](QDialog *form) {
            showActive(form);
            QTest::keyClicks(QApplication::focusWidget(), name);
            auto &birthday = ctl<TdbDateTimePicker>("frmCustomer", "dtBirthday");
            birthday.checkBox()->setFocus();
            QTest::keyClick(birthday.checkBox(), Qt::Key_Space);
            QTest::keyClick(birthday.checkBox(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), birthday.editor());
            QTest::keyClicks(birthday.editor(), QString::fromUtf8(c.typed));
            auto &save = ctl<TdbButton>("frmCustomer", "bSave");
            QTest::mouseClick(&save, Qt::LeftButton);
            if (c.stored)
                return;
            EXPECT_TRUE(form->isVisible()); // the input is still there to be mended
            EXPECT_EQ(app->lastMessage(), u"Birthday: \"%1\" is not a date. Type it as %2 or 1980-03-15."_s.arg(
                                              QString::fromUtf8(c.typed), QString::fromLatin1(c.example)));
            ctl<TdbButton>("frmCustomer", "bCancel").click();
        });
        E2eApp::click(u"frmMain"_s, u"bNew"_s);
        const QStringList stored = app->rows(u"SELECT birthday FROM customers WHERE name = '%1'"_s.arg(name));
        EXPECT_EQ(stored, c.stored ? QStringList{QString::fromLatin1(c.stored)} : QStringList{});
    }
}

TEST_P(TypedInputE2e, SearchesFindTextsWhateverTheirCaseAndSpelling)
{
    if (serverMissing())
        GTEST_SKIP() << "no test server";
    E2eApp app(u"../../examples/demo"_s, GetParam());
    ASSERT_TRUE(app.start());
    // As the program stores them, and one written by another program in small letters.
    for (const char *name : {"Ärger-Straße GmbH", "Strasse 5", "İSTANBUL LTD", "ΟΔΌΣ 1", "ЁЛКИН", "Müller"})
        app.seed(u"INSERT INTO customers (name) VALUES ('%1')"_s.arg(QString::fromUtf8(name)));
    app.seed(u"INSERT INTO customers (name) VALUES ('οδός 2')"_s);
    const struct {
        const char *typed;
        QStringList found; // as stored
    } cases[] = {
        {"%straße%", {u"Strasse 5"_s, u"Ärger-Straße GmbH"_s}},
        {"%STRASSE%", {u"Strasse 5"_s, u"Ärger-Straße GmbH"_s}},
        {"%Straße GmbH", {u"Ärger-Straße GmbH"_s}},
        {"ärger-straße%", {u"Ärger-Straße GmbH"_s}},
        {"Ärger-Straße GmbH", {u"Ärger-Straße GmbH"_s}},
        {"istanbul%", {u"İSTANBUL LTD"_s}},
        {"ıstanbul%", {u"İSTANBUL LTD"_s}}, // the search's capitals make ı an I
        {"οδός%", {u"ΟΔΌΣ 1"_s, u"οδός 2"_s}},
        {"ёлкин", {u"ЁЛКИН"_s}},
        {"MÜLLER", {u"Müller"_s}},
    };
    auto &filter = ctl<TdbEdit>("frmMain", "edName");
    showActive(app.main().window());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        filter.setFocus();
        QTest::keyClick(&filter, Qt::Key_A, Qt::ControlModifier);
        typeText(&filter, QString::fromUtf8(c.typed));
        QTest::mouseClick(&ctl<TdbButton>("frmMain", "bSearch"), Qt::LeftButton);
        QStringList found = E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0);
        found.removeAll(QString()); // the empty row of an empty result
        found.sort();
        QStringList shown;
        for (const QString &stored : c.found)
            shown << NormalizeDisplayCase(stored);
        shown.sort();
        EXPECT_EQ(found, shown);
    }
}

} // namespace
} // namespace tarvo
