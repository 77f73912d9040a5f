/*
 * Builds the report designer's menu bar and tool bar. Every command is made once through
 * command(), which wraps its handler with guardedAction, gives it an object name and adds it to
 * the designer. The tool bar then looks those same actions up by name, so every command must exist
 * before the tool bar loop runs. Undo and redo are enabled or disabled by the undo stack's
 * signals. The View toggles expect the splitter to hold the side panel at index 0 and the
 * properties at index 2.
 */
#include "reportui/reportdesigner.h"

#include "platform/guardedaction.h"

#include <QAction>
#include <QGraphicsItem>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace tarvo {

namespace {

// Zoom in multiplies by this factor and zoom out divides by it, so the two undo each other: from 1
// the steps go 1.25, 1.5625, and one zoom out returns to 1.25.
constexpr double zoomStep = 1.25;

} // namespace

// Adding the action to the designer widget makes its shortcut work while the designer's window is
// active, even for commands placed in no menu. The object name is the key that action() and the
// tool bar use to find it.
QAction *ReportDesigner::command(const QString &name, const QString &text, const QKeySequence &key,
                                 std::function<void()> run)
{
    QAction *a = guardedAction(this, name, text, key, std::move(run));
    addAction(a);
    return a;
}

// Returns null when no action below the designer has this object name. findChild searches
// recursively and returns the first match, so command names have to be unique.
QAction *ReportDesigner::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void ReportDesigner::buildMenus()
{
    auto *menus = new QMenuBar;
    // setMenuBar puts the bar above all the layout's items rather than among them. The tool bar
    // inserted at index 0 later therefore sits below the menus.
    layout()->setMenuBar(menus);
    QMenu *file = menus->addMenu(tr("&File"));
    file->addAction(command(QStringLiteral("new"), tr("New"), QKeySequence::New, [this] { newReport(); }));
    file->addAction(command(QStringLiteral("open"), tr("Open..."), QKeySequence::Open, [this] { openTemplate(); }));
    file->addAction(command(QStringLiteral("save"), tr("Save"), QKeySequence::Save, [this] { save(); }));
    file->addAction(command(QStringLiteral("saveAs"), tr("Save as..."), QKeySequence::SaveAs, [this] { saveAs(); }));
    file->addSeparator();
    file->addAction(command(QStringLiteral("pageSetup"), tr("Page setup..."), {}, [this] { pageSetup(); }));
    file->addAction(
        command(QStringLiteral("preview"), tr("Preview"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { preview(); }));
    file->addSeparator();
    file->addAction(command(QStringLiteral("close"), tr("Close"), {}, [this] { close(); }));

    QMenu *edit = menus->addMenu(tr("&Edit"));
    QAction *undo = command(QStringLiteral("undo"), tr("Undo"), QKeySequence::Undo, [this] { m_undo->undo(); });
    QAction *redo = command(QStringLiteral("redo"), tr("Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y),
                            [this] { m_undo->redo(); });
    // This replaces the single shortcut given to command(): Ctrl+Y stays and Ctrl+Shift+Z is
    // added.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Both start disabled because QUndoStack emits canUndoChanged and canRedoChanged only when the
    // state changes. A fresh stack sends nothing until its first push.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    edit->addAction(command(QStringLiteral("cut"), tr("Cut"), QKeySequence::Cut, [this] { cut(); }));
    edit->addAction(command(QStringLiteral("copy"), tr("Copy"), QKeySequence::Copy, [this] { copy(); }));
    edit->addAction(command(QStringLiteral("paste"), tr("Paste"), QKeySequence::Paste, [this] { paste(); }));
    edit->addAction(
        command(QStringLiteral("delete"), tr("Delete"), QKeySequence::Delete, [this] { removeSelected(); }));
    edit->addAction(command(QStringLiteral("selectAll"), tr("Select all"), QKeySequence::SelectAll, [this] {
        // Each item's selection is set to whether it is selectable. Every selectable item is
        // selected; items without the flag are passed false.
        for (QGraphicsItem *item : m_scene->items())
            item->setSelected(item->flags() & QGraphicsItem::ItemIsSelectable);
    }));

    QMenu *insert = menus->addMenu(tr("&Insert"));
    const std::pair<const char *, ItemKind> palette[] = {{"Text", ItemKind::Text},
                                                         {"Line", ItemKind::Line},
                                                         {"Rectangle", ItemKind::Rect},
                                                         {"Image", ItemKind::Image},
                                                         {"Barcode", ItemKind::Barcode}};
    for (const auto &[name, kind] : palette) {
        // The structured binding is copied into a plain local because a lambda cannot capture a
        // structured binding before C++20.
        const ItemKind k = kind;
        insert->addAction(
            command(QStringLiteral("add") + QLatin1String(name), tr(name), {}, [this, k] { addItem(k); }));
    }

    QMenu *arrange = menus->addMenu(tr("&Arrange"));
    const std::tuple<const char *, const char *, Qt::Alignment> edges[] = {
        {"alignLeft", "Align left edges", Qt::AlignLeft},
        {"alignRight", "Align right edges", Qt::AlignRight},
        {"alignTop", "Align top edges", Qt::AlignTop},
        {"alignBottom", "Align bottom edges", Qt::AlignBottom}};
    for (const auto &[name, text, edge] : edges) {
        // Copied for the same capture reason as in the Insert loop; align() receives one edge flag
        // per command.
        const Qt::Alignment e = edge;
        arrange->addAction(command(QLatin1String(name), tr(text), {}, [this, e] { align(e); }));
    }
    arrange->addSeparator();
    arrange->addAction(
        command(QStringLiteral("sameWidth"), tr("Same width"), {}, [this] { sameSize(Qt::Horizontal); }));
    arrange->addAction(
        command(QStringLiteral("sameHeight"), tr("Same height"), {}, [this] { sameSize(Qt::Vertical); }));

    QMenu *view = menus->addMenu(tr("&View"));
    view->addAction(
        command(QStringLiteral("zoomIn"), tr("Zoom in"), QKeySequence::ZoomIn, [this] { setZoom(m_zoom * zoomStep); }));
    view->addAction(command(QStringLiteral("zoomOut"), tr("Zoom out"), QKeySequence::ZoomOut,
                            [this] { setZoom(m_zoom / zoomStep); }));
    view->addAction(
        command(QStringLiteral("actualSize"), tr("100 %"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(1); }));
    view->addSeparator();
    // On a small screen the panels make way for the page.
    const std::tuple<const char *, const char *, int> panels[] = {{"showSidePanel", "Fields, bands and groups", 0},
                                                                  {"showProperties", "Properties", 2}};
    for (const auto &[name, text, index] : panels) {
        // Index 0 is the left side panel and index 2 the properties panel.
        QWidget *panel = m_split->widget(index);
        QAction *toggle = command(QLatin1String(name), tr(text), {},
                                  [panel] { panel->setVisible(!panel->isVisible()); });
        toggle->setCheckable(true);
        toggle->setChecked(true);
        view->addAction(toggle);
    }

    auto *bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // An empty string marks a separator. Every other entry must match a command name made above,
    // or action() returns null for it.
    for (const char *name :
         {"new", "open", "save", "preview", "", "undo", "redo", "", "addText", "addLine", "addRectangle", "addImage",
          "addBarcode", "delete", "", "zoomIn", "zoomOut", "", "close"}) {
        if (*name)
            bar->addAction(action(QLatin1String(name)));
        else
            bar->addSeparator();
    }
    // The cast expects the designer's layout to be a QVBoxLayout. Index 0 makes the tool bar the
    // layout's first item, just under the menu bar.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bar);
}

} // namespace tarvo
