// The demo as a screen reader meets it: the real program on an X server, read through AT-SPI,
// the desktop accessibility interface. The test's command gives it a session bus of its own
// (dbus-run-session), on which the accessibility bus is started when the program asks for it.
#include <atspi/atspi.h> // before Qt: GLib's headers use words that Qt defines as macros

#include "support/fixtures.h"
#include "support/printto.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

// Owns one reference of a GObject that libatspi handed out.
template <class T> struct Ref {
    T *object = nullptr;
    explicit Ref(T *o) : object(o) {}
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref()
    {
        if (object)
            g_object_unref(object);
    }
    T *operator->() const { return object; }
    T *get() const { return object; }
};

QString takeText(gchar *text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

QString nameOf(AtspiAccessible *node)
{
    return takeText(atspi_accessible_get_name(node, nullptr));
}

struct FocusableControl {
    QString role;
    QString name;
};

bool isFocusable(AtspiAccessible *node)
{
    Ref<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    return states.get() && atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSABLE);
}

// Every focusable control under `node`, in tree order; a table's cells are its data, and a combo
// box's list is its own part, made and named when it drops down.
void collectFocusable(AtspiAccessible *node, QList<FocusableControl> &found)
{
    const AtspiRole role = atspi_accessible_get_role(node, nullptr);
    if (isFocusable(node))
        found.append({takeText(atspi_accessible_get_role_name(node, nullptr)), nameOf(node)});
    if (role == ATSPI_ROLE_TABLE || role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_COMBO_BOX)
        return;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, nullptr));
        if (child.get())
            collectFocusable(child.get(), found);
    }
}

AtspiAccessible *findByName(AtspiAccessible *node, const QString &name, AtspiRole role)
{
    if (atspi_accessible_get_role(node, nullptr) == role && nameOf(node) == name)
        return static_cast<AtspiAccessible *>(g_object_ref(node));
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, nullptr));
        if (AtspiAccessible *found = child.get() ? findByName(child.get(), name, role) : nullptr)
            return found;
    }
    return nullptr;
}

// Waits until `find` gives an object (the program starts, a window opens).
template <class Find> AtspiAccessible *waitFor(Find find)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        if (AtspiAccessible *found = find())
            return found;
        QThread::msleep(200);
    }
    return nullptr;
}

QStringList unnamed(const QList<FocusableControl> &controls)
{
    QStringList list;
    for (const FocusableControl &c : controls)
        if (c.name.trimmed().isEmpty())
            list << c.role;
    return list;
}

QStringList namesOf(const QList<FocusableControl> &controls)
{
    QStringList list;
    for (const FocusableControl &c : controls)
        list << c.name;
    return list;
}

class DemoThroughAtspi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(atspi_init(), 0) << "no accessibility bus";
        const QString placed = demo.file(QStringLiteral("tarvo"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_EXECUTABLE), placed));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(demo.path());
        program.start(placed, {});
        ASSERT_TRUE(program.waitForStarted());
    }
    void TearDown() override
    {
        program.kill();
        program.waitForFinished();
    }

    // The program's application object on the desktop.
    AtspiAccessible *application()
    {
        Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
        const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (gint i = 0; i < count; ++i) {
            AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop.get(), i, nullptr);
            if (app && atspi_accessible_get_process_id(app, nullptr) == guint(program.processId()))
                return app;
            if (app)
                g_object_unref(app);
        }
        return nullptr;
    }

    AtspiAccessible *window(AtspiAccessible *app, const QString &caption)
    {
        return waitFor([&] {
            AtspiAccessible *frame = findByName(app, caption, ATSPI_ROLE_FRAME);
            return frame ? frame : findByName(app, caption, ATSPI_ROLE_DIALOG);
        });
    }

    test::ProjectFolder demo{QStringLiteral("../../examples/demo")};
    QProcess program;
};

TEST_F(DemoThroughAtspi, EveryFocusableControlIsNamedByTheTextASightedUserReads)
{
    Ref<AtspiAccessible> app(waitFor([&] { return application(); }));
    ASSERT_NE(app.get(), nullptr) << "the program never appeared on the accessibility bus";

    Ref<AtspiAccessible> main(window(app.get(), QStringLiteral("Tarvo demo: customers and orders")));
    ASSERT_NE(main.get(), nullptr);
    QList<FocusableControl> mainControls;
    collectFocusable(main.get(), mainControls);
    std::printf("main window: %lld focusable controls, %lld without a name\n", qint64(mainControls.size()),
                qint64(unnamed(mainControls).size()));
    EXPECT_EQ(unnamed(mainControls), QStringList());
    for (const char *name : {"Name", "City", "Active", "Born from", "Search", "Customers found"})
        EXPECT_TRUE(namesOf(mainControls).contains(QString::fromUtf8(name))) << name;

    // The record form, opened as a user of the interface would: the "New" button's action.
    Ref<AtspiAccessible> newButton(findByName(main.get(), QStringLiteral("New"), ATSPI_ROLE_PUSH_BUTTON));
    ASSERT_NE(newButton.get(), nullptr);
    Ref<AtspiAction> press(atspi_accessible_get_action_iface(newButton.get()));
    ASSERT_NE(press.get(), nullptr);
    ASSERT_TRUE(atspi_action_do_action(press.get(), 0, nullptr));
    Ref<AtspiAccessible> record(window(app.get(), QStringLiteral("Customer")));
    ASSERT_NE(record.get(), nullptr) << "the record form did not open";
    QList<FocusableControl> recordControls;
    collectFocusable(record.get(), recordControls);
    std::printf("record form: %lld focusable controls, %lld without a name\n", qint64(recordControls.size()),
                qint64(unnamed(recordControls).size()));
    EXPECT_EQ(unnamed(recordControls), QStringList());
    for (const char *name :
         {"Name", "Phone", "E-mail", "City", "Birthday", "Contract", "The customer's orders", "Save"})
        EXPECT_TRUE(namesOf(recordControls).contains(QString::fromUtf8(name))) << name;
}

} // namespace
} // namespace tarvo
