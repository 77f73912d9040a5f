// Texts in scripts above Latin-1 follow the case convention (stored in capitals, shown with one
// capital letter) unless settings.ini's [Options] KeepTypedCase=1 keeps them exactly as typed;
// searches ignore their case either way, on both engines.
#include "app/tfrmoptions.h"
#include "controls/dbcombobox.h"
#include "controls/dbedit.h"
#include "controls/dbmemo.h"
#include "e2eapp.h"
#include "schema/inifile.h"
#include "schema/valueconventions.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarvo {
namespace {

using test::BothEngines;
using test::ctl;
using test::E2eApp;

class TypedCaseE2e : public BothEngines {
protected:
    ~TypedCaseE2e() override { setKeepTypedCase(false); } // the next test starts from the default

    // The e2e-shop project started with KeepTypedCase=`value` in its settings (no key when null).
    std::unique_ptr<E2eApp> started(const char *value)
    {
        auto app = std::make_unique<E2eApp>(u"e2e-shop"_s, GetParam());
        if (value) {
            const QString settings = QString::fromUtf8(app->folder.read(u"settings.ini"_s));
            app->folder.write(u"settings.ini"_s, (settings.isEmpty() ? u"[Options]\n"_s : settings)
                                                     + u"KeepTypedCase="_s + QString::fromLatin1(value) + u'\n');
        }
        EXPECT_TRUE(app->start());
        return app;
    }
};
TARVO_BOTH_ENGINES(TypedCaseE2e);

// Typed into the customer form's edit and memo and saved; returns the new record's id.
qint64 saveNewCustomer(E2eApp &app, const QString &typed)
{
    app.ui.expectModal([&](QDialog *) {
        ctl<TdbEdit>("frmCustomer", "edName").setText(typed);
        ctl<TdbMemo>("frmCustomer", "memoNote").setText(typed);
        E2eApp::click(u"frmCustomer"_s, u"bSave"_s);
    });
    E2eApp::click(u"frmMain"_s, u"bNew"_s);
    return app.rows(u"SELECT max(id) FROM customers"_s).value(0).toLongLong();
}

void saveNewCity(E2eApp &app, const QString &typed)
{
    app.ui.expectModal([&](QDialog *) {
        ctl<TdbEdit>("frmCities", "edCity").setText(typed);
        E2eApp::click(u"frmCities"_s, u"bSaveCity"_s);
    });
    E2eApp::click(u"frmMain"_s, u"bCities"_s);
}

// The main grid's name cell of a record, after a search with the given filter.
QString shownInGrid(qint64 id, const QString &filter = QString())
{
    ctl<TdbEdit>("frmMain", "edName").setText(filter);
    E2eApp::click(u"frmMain"_s, u"bSearch"_s);
    TdbStringGridEx &grid = E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s);
    grid.setDbItemID(id);
    return grid.dbItemID() == id ? grid.cell(0, grid.row()) : u"<not listed>"_s;
}

QStringList cityList()
{
    auto &box = ctl<TdbComboBox>("frmMain", "cbCity");
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

TEST_P(TypedCaseE2e, TextsAreStoredAndShownAsTheSettingSays)
{
    if (serverMissing())
        GTEST_SKIP() << "no test server";
    const struct {
        const char *keepTypedCase; // nullptr: no key
        const char *typed, *stored, *shown;
    } cases[] = {
        {nullptr, "Olga Петрова", "OLGA ПЕТРОВА", "Olga петрова"},
        {nullptr, "Γιώργος Andersen", "ΓΙΏΡΓΟΣ ANDERSEN", "Γιώργοσ andersen"}, // capitals lose the final ς
        {nullptr, "Zoë Sjöström", "Zoë Sjöström", "Zoë Sjöström"}, // Latin-1 below U+00F7: as typed under both
        {nullptr, "Anna Müller", "ANNA MÜLLER", "ANNA MÜLLER"},    // ü is U+00FC, its capital is not
        {"0", "Olga Петрова", "OLGA ПЕТРОВА", "Olga петрова"},
        {"1", "Olga Петрова", "Olga Петрова", "Olga Петрова"},
        {"1", "Γιώργος Andersen", "Γιώργος Andersen", "Γιώργος Andersen"},
        {"1", "ЗАО «Вега»", "ЗАО «Вега»", "ЗАО «Вега»"},
        {"1", "Zoë Sjöström", "Zoë Sjöström", "Zoë Sjöström"},
        {"1", "Anna Müller", "Anna Müller", "Anna Müller"},
    };
    std::unique_ptr<E2eApp> app;
    QString running; // the setting the running program started with
    for (const auto &c : cases) {
        const QString setting = c.keepTypedCase ? QString::fromLatin1(c.keepTypedCase) : u"(none)"_s;
        SCOPED_TRACE(setting.toStdString() + " " + c.typed);
        if (!app || setting != running) {
            app.reset();
            app = started(c.keepTypedCase);
            running = setting;
        }
        const QString typed = QString::fromUtf8(c.typed);
        const QString stored = QString::fromUtf8(c.stored);
        const QString shown = QString::fromUtf8(c.shown);

        const qint64 id = saveNewCustomer(*app, typed);
        EXPECT_EQ(app->row(u"SELECT name, note FROM customers WHERE id = %1"_s.arg(id)), QStringList({stored, stored}));
        EXPECT_EQ(shownInGrid(id), shown);
        E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).setDbItemID(id);
        app->ui.expectModal([&](QDialog *) {
            EXPECT_EQ(ctl<TdbEdit>("frmCustomer", "edName").text(), shown);
            EXPECT_EQ(ctl<TdbMemo>("frmCustomer", "memoNote").text(), shown);
            E2eApp::click(u"frmCustomer"_s, u"bCancel"_s);
        });
        E2eApp::click(u"frmMain"_s, u"bEdit"_s);

        saveNewCity(*app, typed);
        EXPECT_EQ(app->rows(u"SELECT name FROM city ORDER BY id DESC LIMIT 1"_s), QStringList{stored});
        EXPECT_TRUE(cityList().contains(shown)) << cityList().join(u'|').toStdString();
    }
}

TEST_P(TypedCaseE2e, ASearchFindsTextsStoredAsTypedWhateverCaseTheFilterHas)
{
    if (serverMissing())
        GTEST_SKIP() << "no test server";
    const auto app = started("1");
    for (const char *name : {"Olga Петрова", "Γιώργος Andersen", "ıslak Evler"})
        saveNewCustomer(*app, QString::fromUtf8(name));
    app->seed(u"INSERT INTO customers (name) VALUES ('ИВАН ПЕТРОВ')"_s); // saved under the convention
    const struct {
        const char *filter;
        QStringList found; // as stored, and shown
    } cases[] = {
        {"olga петрова", {u"Olga Петрова"_s}},
        {"OLGA ПЕТРОВА", {u"Olga Петрова"_s}},
        {"%петров%", {u"Olga Петрова"_s, u"ИВАН ПЕТРОВ"_s}},
        {"γιώργος%", {u"Γιώργος Andersen"_s}},
        {"ΓΙΏΡΓΟΣ ANDERSEN", {u"Γιώργος Andersen"_s}},
        {"ıslak%", {u"ıslak Evler"_s}}, // in capitals it would be "ISLAK", another word to the search
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        ctl<TdbEdit>("frmMain", "edName").setText(QString::fromUtf8(c.filter));
        E2eApp::click(u"frmMain"_s, u"bSearch"_s);
        QStringList found = E2eApp::gridColumn(u"frmMain"_s, u"gridCustomers"_s, 0);
        found.removeAll(QString()); // the empty row of an empty result
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected);
    }
}

TEST_P(TypedCaseE2e, TheOptionsDialogStoresTheChoiceAndTheRunningProgramFollowsIt)
{
    if (serverMissing())
        GTEST_SKIP() << "no test server";
    const auto app = started(nullptr);
    const qint64 olga = saveNewCustomer(*app, u"Olga Петрова"_s);
    saveNewCity(*app, u"Нижний Новгород"_s);
    ASSERT_EQ(shownInGrid(olga), u"Olga петрова"_s);
    ASSERT_TRUE(cityList().contains(u"Нижний новгород"_s));

    const auto chooseKeepTypedCase = [&](bool keep) {
        app->ui.expectModal([&](QDialog *form) {
            auto *options = dynamic_cast<TfrmOptions *>(form);
            ASSERT_NE(options, nullptr);
            EXPECT_NE(options->chKeepTypedCase->isChecked(), keep);
            options->chKeepTypedCase->setChecked(keep);
            app->ui.expectMessage(); // the restart message, for the database location
            options->bOK->click();
        });
        qobject_cast<QAction *>(app->main().findComponent(u"mniDBLocation"_s))->trigger();
    };
    const auto stored = [&] {
        return IniFile::load(app->folder.file(u"settings.ini"_s)).value(u"Options"_s, u"KeepTypedCase"_s, u"(none)"_s);
    };

    chooseKeepTypedCase(true);
    EXPECT_EQ(stored(), u"1"_s);
    // What is on screen is read again at once: the stored capitals, as they are.
    EXPECT_EQ(E2eApp::grid(u"frmMain"_s, u"gridCustomers"_s).cell(0, 1), u"OLGA ПЕТРОВА"_s);
    EXPECT_TRUE(cityList().contains(u"НИЖНИЙ НОВГОРОД"_s)) << cityList().join(u'|').toStdString();
    const qint64 anna = saveNewCustomer(*app, u"Anna Петрова"_s);
    EXPECT_EQ(app->rows(u"SELECT name FROM customers WHERE id = %1"_s.arg(anna)), QStringList{u"Anna Петрова"_s});

    chooseKeepTypedCase(false);
    EXPECT_EQ(stored(), u"0"_s);
    EXPECT_EQ(shownInGrid(anna), u"Anna петрова"_s);
    EXPECT_TRUE(cityList().contains(u"Нижний новгород"_s));
}

} // namespace
} // namespace tarvo
