/*
 * Drives the report designer dialog with scripted keys, mouse moves and dialog answers, then
 * checks the template it edits, its undo history, the files it saves and what gets printed. The
 * ScriptedInteraction answers are queued before the action that opens a dialog, a file chooser, a
 * message, a font or a colour picker. ShownDesigner gathers the template, file name and data that
 * the designer changes in place, shows the window and focuses the page view. Its helpers turn
 * millimetres within a band into viewport pixels and perform drags. Some tests export PDFs or
 * screenshots and run pdftotext, pdftoppm or zbarimg to check printed positions and scanned
 * barcodes.
 */
#include "reporttestdata.h"

#include "reportengine/reportengine.h"
#include "reportengine/reportpainter.h"
#include "reportui/expressioneditor.h"
#include "reportui/reportdesigner.h"
#include "reportui/reportpreview.h"
#include "reportui/reportwindows.h"
#include "schema/sqlconnection.h"
#include "support/externaltool.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// Finds an action by object name anywhere under the widget and fires it. ASSERT_TRUE in a void
// helper only returns from the helper, so a missing action fails the test while the caller carries
// on.
void trigger(QWidget *dialog, const char *action)
{
    QAction *a = dialog->findChild<QAction *>(QString::fromUtf8(action));
    ASSERT_TRUE(a) << action;
    a->trigger();
}

// Returns the first list item matching text under Qt::MatchExactly, or null when none matches;
// callers assert on the result or hand it on.
QListWidgetItem *entry(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Every band of a page with a group, each holding a marker word at its top-left corner; the
// master data also holds "MOVE", the item the tests drag about.
const char *const everyBand = R"(<report>
  <page size="A5" left="10" top="10" right="10" bottom="10"/>
  <reportTitle height="10"><text x="0" y="0" w="30" h="5">Tref</text></reportTitle>
  <pageHeader height="10"><text x="0" y="0" w="30" h="5">Href</text></pageHeader>
  <group name="all" condition="1">
    <groupHeader height="10"><text x="0" y="0" w="30" h="5">GHref</text></groupHeader>
    <groupFooter height="10"><text x="0" y="0" w="30" h="5">GFref</text></groupFooter>
  </group>
  <masterData height="8"><text x="0" y="0" w="30" h="5">Mref</text><text x="60" y="1" w="30" h="5">MOVE</text></masterData>
  <summary height="10"><text x="0" y="0" w="30" h="5">Sref</text></summary>
  <pageFooter height="10"><text x="0" y="0" w="30" h="5">Fref</text></pageFooter>
</report>)";

// Each call parses the XML again, so every loop pass in the drag test starts from an unedited
// template.
ReportTemplate everyBandTemplate()
{
    return ReportTemplate::fromXml(everyBand, u"bands.trp"_s);
}

// Linear search for an item by exact text. The pointer it returns points into band->items and is
// only good while that list is unchanged; a null band or an absent text gives null.
const ReportItem *itemWithText(const ReportBand *band, const QString &text)
{
    if (!band)
        return nullptr;
    const auto found = std::find_if(band->items.begin(), band->items.end(),
                                    [&](const ReportItem &item) { return item.text == text; });
    return found == band->items.end() ? nullptr : &*found;
}

// The top-left corner (mm from the page's corner) of the first word `word` on page 1 of a PDF.
QPointF printedAt(const QString &pdf, const QString &word)
{
    // pdftotext -bbox writes each word of page 1 (-l 1) as a word element with its box in points;
    // '-' sends the output to stdout.
    const QString html = QString::fromUtf8(runTool(u"pdftotext"_s, {u"-bbox"_s, u"-l"_s, u"1"_s, pdf, u"-"_s}));
    // The word is inserted as regex text, so callers pass plain letters. [^>]* skips the xMax and
    // yMax attributes up to the word itself.
    const QRegularExpression box(uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>)re"_s + word + u"</word>"_s);
    const QRegularExpressionMatch m = box.match(html);
    // A missing word gives (-1, -1), so the offset checks fail rather than read an empty match.
    if (!m.hasMatch())
        return QPointF(-1, -1);
    // A point is 1/72 inch and an inch is 25.4 mm, so an xMin of 226.77 pt gives about 80.0 mm.
    constexpr double mmPerPoint = 25.4 / 72;
    return QPointF(m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint);
}

} // namespace

namespace {

// Selects the line edit `name` of `window`, types `text` over it and presses Enter.
void typeIntoField(QWidget &window, const char *name, const QString &text)
{
    // selectAll makes the typed text replace the current value. Return commits it, because the
    // designer checks fields when typing ends.
    auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

TEST(ReportDesigner, StartsWithATableOfTheDataAndSavesInTheSaveFolder)
{
    ScriptedInteraction ui;
    const ProjectFolder folder;
    ReportEngine engine;
    // No template is set, so the designer has to start from the data; the check after saving
    // expects three items in the master data band.
    engine.setDataSet(customers(3));
    engine.setDesignerFolders(folder.path() + u"open"_s, folder.path() + u"save"_s);
    // The designer runs modally, so its checks sit in a callback that runs while designReport
    // below is inside the dialog.
    ui.expectModal([&](QDialog *dialog) {
        auto *d = qobject_cast<ReportDesigner *>(dialog);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
        ASSERT_TRUE(entry(d->fieldList(), u"[Report.\"balance\"]"_s));
        ASSERT_TRUE(entry(d->fieldList(), u"[TotalPages#]"_s));
        // Queues the path that the save-as dialog will return.
        ui.expectSaveFile(folder.file(u"table.trp"_s));
        trigger(d, "save"); // no file name yet: save as
        EXPECT_EQ(d->windowTitle(), u"Report designer - table.trp"_s);
    });
    designReport(engine);
    // Once the dialog has closed, the engine keeps the file name the designer saved to.
    EXPECT_EQ(engine.fileName(), folder.file(u"table.trp"_s));
    const ReportTemplate saved = ReportTemplate::load(folder.file(u"table.trp"_s));
    EXPECT_EQ(saved.band(BandType::MasterData)->items.size(), 3);
    // An empty missingFields means every field the saved template names exists in the customer
    // data.
    EXPECT_TRUE(saved.missingFields(customers(1)).isEmpty());
}

TEST(ReportDesigner, PaletteFieldListKeyboardAndBandsEditTheTemplate)
{
    ScriptedInteraction ui;
    ReportTemplate tpl = listTemplate();
    QString fileName;
    const ReportDataSet data = customers(2);
    // The designer edits tpl and fileName in place, so the test reads its results straight from
    // them.
    ReportDesigner d(tpl, fileName, data);
    d.show();

    // chooseBand decides where addText puts its item. The list fixture's summary already holds two
    // items, so there are three after adding.
    d.scene()->chooseBand(BandType::Summary);
    trigger(&d, "addText");
    ReportBand *summary = tpl.band(BandType::Summary);
    ASSERT_EQ(summary->items.size(), 3);
    ReportItem *added = d.scene()->selectedItem();
    // The new item is selected, and its address is that of the last element of the band's list.
    ASSERT_EQ(added, &summary->items.last());

    d.textEditor()->setPlainText(u"Total: "_s);
    d.textEditor()->moveCursor(QTextCursor::End);
    // insertField pastes the entry's text at the editor's cursor, which was moved to the end,
    // after 'Total: '.
    d.insertField(entry(d.fieldList(), u"[Report.\"balance\"]"_s));
    EXPECT_EQ(summary->items.last().text, u"Total: [Report.\"balance\"]"_s);

    // Arrows move by a millimetre, Shift+arrows resize.
    QWidget *viewport = d.findChild<QGraphicsView *>(u"page"_s)->viewport();
    // The expected result implies the new item starts at (0, 0), 40 x 6. Right and Down move it to
    // (1, 1), and Shift+Right widens it to 41.
    QTest::keyClick(viewport, Qt::Key_Right);
    QTest::keyClick(viewport, Qt::Key_Down);
    QTest::keyClick(viewport, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(summary->items.last().rect, QRectF(1, 1, 41, 6));

    // Deletes the selected item, leaving the two items the band started with.
    trigger(&d, "delete");
    EXPECT_EQ(summary->items.size(), 2);

    // removeBand drops the band from the template, and addBand brings back an empty one.
    d.removeBand(BandType::ReportTitle);
    EXPECT_FALSE(tpl.band(BandType::ReportTitle));
    d.addBand(BandType::ReportTitle);
    EXPECT_TRUE(tpl.band(BandType::ReportTitle));
}

TEST(ReportDesigner, DraggingWithTheMouseSnapsToMillimetres)
{
    ScriptedInteraction ui;
    ReportTemplate tpl = listTemplate();
    QString fileName;
    const ReportDataSet data = customers(2);
    ReportDesigner d(tpl, fileName, data);
    // A fixed size and waiting for exposure give the view real geometry before scene points are
    // mapped to pixels.
    d.resize(1000, 800);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto *view = d.findChild<QGraphicsView *>(u"page"_s);
    // A reference into the band's list, read again after the drag.
    const ReportItem &name = tpl.band(BandType::MasterData)->items[1]; // x 15, y 0, 60 x 6
    // Scene units are millimetres, and a band item's scene y is the band's top plus its own y.
    const double top = d.scene()->bandTop(BandType::MasterData);
    const QPoint grab = view->mapFromScene(QPointF(30, top + 3));
    view->ensureVisible(QRectF(0, top, 100, 20));
    // Mapped after ensureVisible, since scrolling changes which pixel shows a given scene point.
    const QPoint from = view->mapFromScene(QPointF(30, top + 3));
    // The drag moves by (10.3, 2.2) mm, and snapping to whole millimetres turns the item's (15, 0)
    // into (25, 2).
    const QPoint to = view->mapFromScene(QPointF(40.3, top + 5.2));
    (void)grab;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // An intermediate move lets the view see motion with the button held before the target point.
    QTest::mouseMove(view->viewport(), from + QPoint(5, 5));
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(name.rect, QRectF(25, 2, 60, 6));
}

TEST(ReportDesigner, OpensFromTheOpenFolderAndPreviewsWithTheCurrentData)
{
    ScriptedInteraction ui;
    ReportTemplate tpl;
    QString fileName;
    // Forty rows fill three pages of the list template in the preview.
    const ReportDataSet data = customers(40);
    ReportDesigner d(tpl, fileName, data);
    ui.expectOpenFile(fixturePath(u"report-list/list.trp"_s));
    trigger(&d, "open");
    // open writes the chosen path into the caller's fileName and loads that file into tpl.
    EXPECT_EQ(fileName, fixturePath(u"report-list/list.trp"_s));
    EXPECT_EQ(tpl.title, u"Customer list"_s);
    ui.expectModal([](QDialog *dialog) {
        auto *preview = qobject_cast<ReportPreview *>(dialog);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->view()->pageCount(), 3);
        // A preview opened from the designer offers no edit action.
        EXPECT_FALSE(preview->findChild<QAction *>(u"edit"_s));
    });
    trigger(&d, "preview");
    // new empties fileName and replaces tpl with a generated table.
    trigger(&d, "new");
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(tpl.band(BandType::PageHeader)->items.size(), 4); // three captions and a rule
}

namespace {

// A designer on the list fixture, shown, with the page view focused.
struct ShownDesigner {
    // Declared first, so it is constructed before the designer and destroyed after it.
    ScriptedInteraction ui;
    ReportTemplate tpl;
    QString fileName;
    ReportDataSet data;
    // Members are initialised in declaration order, so tpl, fileName and data exist before the
    // designer binds to them. Moving d above them would hand it unbuilt objects.
    ReportDesigner d{tpl, fileName, data};
    // The designer's page view, found by its object name once the window is shown.
    QGraphicsView *view = nullptr;

    // By default this uses the list fixture and two customers. Both are moved into the members
    // before d is constructed.
    explicit ShownDesigner(ReportTemplate shown = listTemplate(), ReportDataSet rows = customers(2))
        : tpl(std::move(shown)), data(std::move(rows))
    {
        d.resize(1200, 800);
        d.show();
        // Shortcuts and focus need the window to be active, not merely shown.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        view = d.findChild<QGraphicsView *>(u"page"_s);
        // Focused so that keys sent to the viewport act on the page's selected items.
        view->setFocus();
    }
    // The viewport's point at `mm` within `band`.
    QPoint at(const BandRef &band, QPointF mm) const
    {
        // Adds the band's top to a point within the band. For example, y 3 in a band whose top is
        // at 70 is mapped from scene y 73.
        return view->mapFromScene(mm + QPointF(0, d.scene()->bandTop(band)));
    }
    void drag(QPoint from, QPoint to) const
    {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        // A 4-pixel first step means the mouse moves with the button held before it reaches the
        // target.
        QTest::mouseMove(view->viewport(), from + QPoint(4, 4));
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    }
    void click(QPoint point) const { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point); }
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Shortcuts reach the active window only; a dialog that was shown may have kept that.
        if (!d.isActiveWindow()) {
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        }
        // Qt::Key(key) turns the int back into the enum that QTest::keyClick takes.
        QTest::keyClick(view->viewport(), Qt::Key(key), modifiers);
    }
    // Dereferences the master data band without a check, so the template must have one.
    QList<ReportItem> &master() { return tpl.band(BandType::MasterData)->items; }
};

} // namespace

TEST(ReportDesigner, EveryKindOfEditUndoesAndRedoesFromTheKeyboard)
{
    ShownDesigner s;
    // states[0] is the template before any edit, and each edit appends the XML it leaves. Undoing
    // back to step i must therefore reproduce states[i].
    std::vector<QByteArray> states{s.tpl.toXml()};
    // Edits run in this order on one designer. Each must change the XML and add exactly one undo
    // command.
    const std::vector<std::pair<const char *, std::function<void()>>> edits{
        {"select and move",
         [&] {
             // Selects the second master data item, the name field, which the later edits act on.
             s.d.scene()->select({{BandType::MasterData, 1}});
             s.key(Qt::Key_Right);
         }},
        {"resize", [&] { s.key(Qt::Key_Down, Qt::ShiftModifier); }},
        {"type a text",
         [&] {
             s.d.textEditor()->setFocus();
             s.d.textEditor()->moveCursor(QTextCursor::End);
             QTest::keyClicks(s.d.textEditor(), u"abc"_s); // three keys, one edit
             s.view->setFocus();
         }},
        {"copy and paste",
         [&] {
             s.key(Qt::Key_C, Qt::ControlModifier);
             s.key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"delete", [&] { s.key(Qt::Key_Delete); }},
        {"add",
         [&] {
             s.d.action(u"addLine"_s)->trigger();
             s.view->setFocus();
         }},
        {"remove a band", [&] { s.d.removeBand(BandType::ReportTitle); }},
    };
    for (const auto &[what, edit] : edits) {
        edit();
        ASSERT_NE(s.tpl.toXml(), states.back()) << what;
        states.push_back(s.tpl.toXml());
    }
    // The typing went into the selected name item, appending abc to its field text.
    EXPECT_EQ(s.master()[1].text, u"[Report.\"name\"]abc"_s);
    // Seven edits give seven commands, so the three typed keys were merged into one.
    EXPECT_EQ(s.d.undoStack()->count(), int(edits.size()));
    EXPECT_TRUE(s.d.isModified());
    EXPECT_TRUE(s.d.windowTitle().endsWith(u" *"_s));

    // Runs i from size - 2 down to 0. The post-decrement in the test ends the loop before the
    // unsigned i could wrap.
    for (size_t i = states.size() - 1; i-- > 0;) {
        s.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(s.tpl.toXml(), states[i]) << "undo to state " << i;
    }
    // Back at the saved state, the modified flag clears and undo is disabled.
    EXPECT_FALSE(s.d.isModified());
    EXPECT_FALSE(s.d.action(u"undo"_s)->isEnabled());
    const Qt::KeyboardModifiers controlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Odd i uses Ctrl+Y and even i uses Ctrl+Shift+Z, so both redo shortcuts get exercised.
    for (size_t i = 1; i < states.size(); ++i) {
        if (i % 2) // both redo keys
            s.key(Qt::Key_Y, Qt::ControlModifier);
        else
            s.key(Qt::Key_Z, controlShift);
        EXPECT_EQ(s.tpl.toXml(), states[i]) << "redo to state " << i;
    }
}

TEST(ReportDesigner, ClosingWithUnsavedEditsAsksWhetherToSaveThem)
{
    // Each answer to the save question, with its outcome. Yes closes and saves, No closes and
    // drops the edit from tpl, and Cancel keeps both the window and the unsaved edit.
    const struct {
        MessageAnswer answer;
        bool closes;
        bool saved;
        bool editKept;
    } cases[] = {
        {MessageAnswer::Yes, true, true, true},
        {MessageAnswer::No, true, false, false},
        {MessageAnswer::Cancel, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // A fresh copy of the list fixture for each case, so a file saved by Yes does not carry
        // over into the next case.
        const ProjectFolder folder(u"report-list"_s);
        ShownDesigner s;
        // Set through the shared reference, so the designer saves to this copy.
        s.fileName = folder.file(u"list.trp"_s);
        s.d.close(); // nothing edited: no question
        EXPECT_TRUE(s.ui.messages().empty());
        s.d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&s.d));
        s.view->setFocus();
        s.d.scene()->select({{BandType::MasterData, 0}});
        // Moves item 0 one millimetre right, from x 0 to x 1; that change is what the cases look
        // for.
        s.key(Qt::Key_Right);
        s.ui.expectMessage(c.answer);
        // Escape asks the dialog to close, which raises the save question.
        QTest::keyClick(&s.d, Qt::Key_Escape);
        ASSERT_EQ(s.ui.messages().size(), 1u);
        EXPECT_EQ(s.ui.messages()[0].text, u"Save the changes to list.trp?"_s);
        EXPECT_EQ(s.ui.messages()[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(s.d.isVisible(), !c.closes);
        EXPECT_EQ(s.master()[0].rect.x(), c.editKept ? 1 : 0);
        // Reads the file back, where x is 1 only if Yes saved it.
        EXPECT_EQ(ReportTemplate::load(folder.file(u"list.trp"_s)).band(BandType::MasterData)->items[0].rect.x(),
                  c.saved ? 1 : 0);
    }
}

TEST(ReportDesigner, OpeningAnotherReportAsksFirstAndStartsANewHistory)
{
    ShownDesigner s;
    s.d.scene()->select({{BandType::MasterData, 0}});
    s.key(Qt::Key_Right);
    // Cancel at the question leaves the template and the history untouched.
    s.ui.expectMessage(MessageAnswer::Cancel);
    s.d.action(u"new"_s)->trigger();
    EXPECT_EQ(s.master().size(), 3); // still the list
    // No discards the moved item, and the queued open answer then loads the fixture again.
    s.ui.expectMessage(MessageAnswer::No);
    s.ui.expectOpenFile(fixturePath(u"report-list/list.trp"_s));
    s.d.action(u"open"_s)->trigger();
    EXPECT_EQ(s.master()[0].rect.x(), 0);
    EXPECT_FALSE(s.d.isModified());
    // Opening a file starts an empty undo history.
    EXPECT_EQ(s.d.undoStack()->count(), 0);
}

TEST(ReportDesigner, PastesCopiesAlignsAndSizesTheSelection)
{
    ShownDesigner s;
    // Each paste shifts the copies 2 mm further along the diagonal. Item 0 at (0, 0) lands at (2,
    // 2) and then (4, 4), and item 2 at (75, 0) lands at (77, 2).
    s.d.scene()->select({{BandType::MasterData, 0}, {BandType::MasterData, 2}});
    s.key(Qt::Key_C, Qt::ControlModifier);
    s.key(Qt::Key_V, Qt::ControlModifier);
    s.key(Qt::Key_V, Qt::ControlModifier); // further down the diagonal
    // Three items plus two pastes of two items each gives seven.
    ASSERT_EQ(s.master().size(), 7);
    EXPECT_EQ(s.master()[3].rect, QRectF(2, 2, 15, 6));
    EXPECT_EQ(s.master()[4].rect, QRectF(77, 2, 53, 6));
    EXPECT_EQ(s.master()[5].rect, QRectF(4, 4, 15, 6));
    EXPECT_EQ(s.master()[6].text, u"[Report.\"balance\"]"_s);
    // The copies from the last paste become the selection.
    EXPECT_EQ(s.d.scene()->selectedRefs(), (QList<ItemRef>{{BandType::MasterData, 5}, {BandType::MasterData, 6}}));

    // Items 0 (0, 0, 15 x 6) and 1 (15, 0, 60 x 6, made 8 high here), one after the other.
    s.master()[1].rect.setHeight(8);
    // Each action starts from the result of the one before. alignRight ends item 0 at 75 like item
    // 1 (60 + 15), and alignBottom moves it to y 2 so its bottom meets item 1's height of 8.
    // sameWidth and sameHeight copy item 0's 15 and 6 onto item 1.
    const struct {
        const char *action;
        QRectF first;
        QRectF second;
    } arrangements[] = {
        {"alignRight", {60, 0, 15, 6}, {15, 0, 60, 8}},  {"alignLeft", {15, 0, 15, 6}, {15, 0, 60, 8}},
        {"alignBottom", {15, 2, 15, 6}, {15, 0, 60, 8}}, {"alignTop", {15, 0, 15, 6}, {15, 0, 60, 8}},
        {"sameWidth", {15, 0, 15, 6}, {15, 0, 15, 8}}, // the first in page order is the model
        {"sameHeight", {15, 0, 15, 6}, {15, 0, 15, 6}},
    };
    s.d.scene()->select({{BandType::MasterData, 0}, {BandType::MasterData, 1}}, false);
    for (const auto &a : arrangements) {
        s.d.action(QString::fromLatin1(a.action))->trigger();
        EXPECT_EQ(s.master()[0].rect, a.first) << a.action;
        EXPECT_EQ(s.master()[1].rect, a.second) << a.action;
    }
    // Cut removes the two selected items, and pasting brings back two copies.
    s.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(s.master().size(), 5);
    s.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.master().size(), 7);
}

TEST(ReportDesigner, ZoomsInOutAndBackToThePrintedSize)
{
    ShownDesigner s;
    // At zoom 1 the view's horizontal scale m11 is the screen's dots per inch divided by 25.4, in
    // pixels per millimetre.
    const double printed = s.d.logicalDpiX() / 25.4; // pixels a millimetre
    EXPECT_DOUBLE_EQ(s.view->transform().m11(), printed);
    // Each Ctrl++ multiplies the zoom by 1.25, so pressing it twice gives 1.5625.
    s.key(Qt::Key_Plus, Qt::ControlModifier);
    s.key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(s.d.zoom(), 1.25 * 1.25);
    EXPECT_DOUBLE_EQ(s.view->transform().m11(), printed * 1.5625);
    s.key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(s.d.zoom(), 1.25);
    s.key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(s.d.zoom(), 1);
    // Twenty zoom-outs from 1 would reach 1.25^-20, about 0.0115, so the zoom stops at a floor of
    // 0.25.
    for (int i = 0; i < 20; ++i)
        s.d.action(u"zoomOut"_s)->trigger();
    EXPECT_DOUBLE_EQ(s.d.zoom(), 0.25);
}

TEST(ReportDesigner, ThePanelShowsTheItemsPropertiesAndEditsEverySelectedItem)
{
    ShownDesigner s;
    // isVisibleTo checks that the row would show along with the dialog, whether or not the dialog
    // is on screen.
    auto rowShown = [&](const char *name) { return s.d.propertyEditor(QString::fromLatin1(name))->isVisibleTo(&s.d); };
    // Item 3 of the list fixture's page header is its rule, so line properties show while text and
    // font do not.
    s.d.scene()->select({{BandType::PageHeader, 3}}); // the rule
    EXPECT_TRUE(rowShown("lineWidth"));
    EXPECT_FALSE(rowShown("text"));
    EXPECT_FALSE(rowShown("font"));
    EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox *>(s.d.propertyEditor(u"lineWidth"_s))->value(), 0.3);

    // The font dialog starts at the item's font and sets family, size and style at once.
    s.d.scene()->select({{BandType::MasterData, 0}, {BandType::MasterData, 1}});
    EXPECT_TRUE(rowShown("font"));
    QFont chosen(u"Courier"_s, 14);
    chosen.setItalic(true);
    s.ui.expectFont([&](const QFont &initial) {
        EXPECT_EQ(initial.family(), u"Arial"_s);
        // The font dialog is expected to open on the selected items' font, Arial at 10 pt.
        EXPECT_EQ(initial.pointSizeF(), 10);
        return chosen;
    });
    // One dialog result sets family, size and italic together on both selected items.
    QTest::mouseClick(s.d.findChild<QPushButton *>(u"font"_s), Qt::LeftButton);
    for (int i : {0, 1}) {
        EXPECT_EQ(s.master()[i].font, u"Courier"_s);
        EXPECT_EQ(s.master()[i].size, 14);
        EXPECT_TRUE(s.master()[i].italic);
    }
    EXPECT_EQ(qobject_cast<QDoubleSpinBox *>(s.d.propertyEditor(u"size"_s))->value(), 14);

    // Colours: chosen in the dialog, "None" for no fill, a cancelled dialog changes nothing.
    s.ui.expectColour([](const QColor &initial) {
        EXPECT_EQ(initial, QColor(Qt::white)); // no fill yet
        return QColor("#336699");
    });
    QTest::mouseClick(s.d.findChild<QPushButton *>(u"fill"_s), Qt::LeftButton);
    EXPECT_EQ(s.master()[1].fill, QColor("#336699"));
    // The fill button then shows the colour's hex name.
    EXPECT_EQ(s.d.findChild<QPushButton *>(u"fill"_s)->text(), u"#336699"_s);
    // The undo count is saved to show that a cancelled colour dialog adds no command.
    const int edits = s.d.undoStack()->count();
    // Returning nullopt from the script means the colour dialog was cancelled.
    s.ui.expectColour([](const QColor &) { return std::nullopt; });
    QTest::mouseClick(s.d.findChild<QPushButton *>(u"fill"_s), Qt::LeftButton);
    EXPECT_EQ(s.d.undoStack()->count(), edits);
    // fillNone clears the fill to an invalid QColor on every selected item.
    QTest::mouseClick(s.d.findChild<QToolButton *>(u"fillNone"_s), Qt::LeftButton);
    EXPECT_FALSE(s.master()[0].fill.isValid());
    EXPECT_FALSE(s.master()[1].fill.isValid());
}

TEST(ReportDesigner, GroupsAreAddedEditedNestedAndRemovedAsUndoableEdits)
{
    ShownDesigner s;
    auto click = [&](const char *button) {
        QTest::mouseClick(s.d.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    };
    const auto typeInto = [&](const char *name, const QString &text) { typeIntoField(s.d, name, text); };
    // Baseline XML, which undoing every step at the end must return to.
    const QByteArray before = s.tpl.toXml();

    // A group on the chosen field, then one on the first field, which goes inside it.
    s.d.fieldList()->setCurrentItem(entry(s.d.fieldList(), u"[Report.\"name\"]"_s));
    // addGroup groups on the chosen field. With no current field, the second group falls back to
    // the first field, id, and nests inside the first.
    click("addGroup");
    s.d.fieldList()->setCurrentItem(nullptr);
    click("addGroup");
    // The outer group is at index 0 and gets a header and footer, the header showing its field.
    ASSERT_EQ(s.tpl.groups.size(), 2);
    EXPECT_EQ(s.tpl.groups[0].condition, u"Report.\"name\""_s);
    EXPECT_EQ(s.tpl.groups[1].name, u"id"_s);
    ASSERT_TRUE(s.tpl.groups[0].header && s.tpl.groups[0].footer);
    EXPECT_EQ(s.tpl.groups[0].header->items.value(0).text, u"[Report.\"name\"]"_s);
    // On the page the headers come outermost first above the rows, the footers the other way below.
    const DesignScene *scene = s.d.scene();
    // Expected order of band tops on the page: page header, outer header, inner header, rows,
    // inner footer, outer footer.
    EXPECT_LT(scene->bandTop(BandType::PageHeader), scene->bandTop({BandType::GroupHeader, 0}));
    EXPECT_LT(scene->bandTop({BandType::GroupHeader, 0}), scene->bandTop({BandType::GroupHeader, 1}));
    EXPECT_LT(scene->bandTop({BandType::GroupHeader, 1}), scene->bandTop(BandType::MasterData));
    EXPECT_LT(scene->bandTop(BandType::MasterData), scene->bandTop({BandType::GroupFooter, 1}));
    EXPECT_LT(scene->bandTop({BandType::GroupFooter, 1}), scene->bandTop({BandType::GroupFooter, 0}));

    // The chosen (inner) group's settings: the expression from the expression editor or typed,
    // a bad one refused, the name, the flags.
    s.ui.expectModal([](QDialog *dialog) {
        // The expression editor opens on the inner group's condition, and Return accepts the typed
        // replacement.
        auto *editor = qobject_cast<ExpressionEditor *>(dialog);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->text(), u"Report.\"id\""_s);
        editor->textEdit()->selectAll();
        QTest::keyClicks(editor->textEdit(), u"LOWER(Report.\"name\")"_s);
        QTest::keyClick(editor->textEdit(), Qt::Key_Return);
    });
    auto *condition = s.d.findChild<QLineEdit *>(u"groupCondition"_s);
    // Changing the condition asks whether to update the header, and No keeps the header unchanged.
    s.ui.expectMessage(MessageAnswer::No); // keep the header as it is
    QTest::mouseClick(condition->findChild<QToolButton *>(u"expressionButton"_s), Qt::LeftButton);
    EXPECT_EQ(s.tpl.groups[1].condition, u"LOWER(Report.\"name\")"_s);
    typeInto("groupCondition", u"UPPER(Report.\"name\")"_s);
    EXPECT_EQ(s.tpl.groups[1].condition, u"UPPER(Report.\"name\")"_s);
    // One is a bad function call and the other a field the data lacks. Each is refused with a
    // message, and the line shows the stored condition again.
    for (const QString &bad : {u"SUBSTR(Report.\"name\")"_s, u"Report.\"town\""_s}) {
        s.ui.expectMessage();
        typeInto("groupCondition", bad);
        EXPECT_EQ(s.tpl.groups[1].condition, u"UPPER(Report.\"name\")"_s);
        EXPECT_EQ(condition->text(), u"UPPER(Report.\"name\")"_s);
        ASSERT_FALSE(s.ui.messages().empty());
        // bad.left(6) is the first six characters, SUBSTR or Report, which the message must
        // contain.
        EXPECT_TRUE(s.ui.messages().back().text.contains(bad.left(6))) << s.ui.messages().back().text.toStdString();
    }
    s.ui.expectMessage();
    typeInto("groupName", u"NAME"_s); // taken, whatever the case
    EXPECT_EQ(s.tpl.groups[1].name, u"id"_s);
    typeInto("groupName", u"initial"_s);
    auto *keep = s.d.findChild<QCheckBox *>(u"keepTogether"_s);
    keep->setFocus();
    // Space toggles the focused check box, setting keepTogether on the inner group.
    QTest::keyClick(keep, Qt::Key_Space);
    EXPECT_TRUE(s.tpl.groups[1].keepTogether);

    // Items in a group's band are edited like any other.
    s.d.scene()->select({{{BandType::GroupHeader, 1}, 0}});
    s.view->setFocus();
    s.key(Qt::Key_Right);
    EXPECT_EQ(s.tpl.groups[1].header->items[0].rect.left(), 1);

    // The inner group moves out; it keeps its bands and settings.
    click("groupOut");
    // groupOut moves the inner group to index 0, outside the other. Its name and flag move with
    // it, and the group list follows it.
    EXPECT_EQ(s.tpl.groups[0].name, u"initial"_s);
    EXPECT_TRUE(s.tpl.groups[0].keepTogether);
    EXPECT_EQ(s.d.groupList()->currentRow(), 0);
    const QByteArray nested = s.tpl.toXml();
    // A round trip through XML shows the nesting and the flag survive saving.
    const ReportTemplate reread = ReportTemplate::fromXml(nested, u"groups"_s);
    EXPECT_EQ(reread.groups.size(), 2);
    EXPECT_TRUE(reread.groups[0].keepTogether);

    // The band list names the groups' bands; a group may go without its footer.
    auto *bands = s.d.findChild<QComboBox *>(u"bandType"_s);
    // Band list entries for group bands carry the group's condition.
    EXPECT_EQ(bands->itemText(2), u"Group header: UPPER(Report.\"name\")"_s);
    // Removing the outer group's footer leaves the inner group's footer in place, and undo
    // restores the nested state.
    s.d.removeBand({BandType::GroupFooter, 0});
    EXPECT_FALSE(s.tpl.groups[0].footer);
    EXPECT_TRUE(s.tpl.groups[1].footer);
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.tpl.toXml(), nested);

    // removeGroup removes the chosen group, leaving only the group named name.
    click("removeGroup");
    ASSERT_EQ(s.tpl.groups.size(), 1);
    EXPECT_EQ(s.tpl.groups[0].name, u"name"_s);
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.tpl.toXml(), nested);
    // The undo stack's index counts the commands applied, so undoing that many returns to the
    // baseline.
    for (int steps = s.d.undoStack()->index(); steps > 0; --steps)
        s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.tpl.toXml(), before);
    // With no groups left, the group list empties and its fields are disabled.
    EXPECT_EQ(s.d.groupList()->count(), 0);
    EXPECT_FALSE(s.d.findChild<QLineEdit *>(u"groupName"_s)->isEnabled());
}

TEST(ReportDesigner, TextsThatWouldNotPrintAsMeantAreFramedInRed)
{
    ScriptedInteraction ui;
    const ReportDataSet data = customers(1);
    // Each text comes with whether it should be framed in red. A template variable and a detail
    // field resolve; an unknown field, an unknown function and an unclosed bracket do not.
    const std::pair<QString, bool> cases[] = {
        {u"[Report.\"name\"] owes [net]"_s, false}, // a variable of the template
        {u"[Items.\"amount\"]"_s, false},           // a field of the detail
        {u"[Report.\"town\"]"_s, true},
        {u"[SHOUT(Report.\"name\")]"_s, true},
        {u"[Report.\"name\""_s, true},
    };
    for (const auto &[text, red] : cases) {
        ReportTemplate tpl;
        tpl.variables = {{u"net"_s, u"Report.\"balance\" * 2"_s}};
        // emplace creates the optional detail and names it Items, so Items fields count as known.
        tpl.detail.emplace().name = u"Items"_s;
        ReportItem item;
        item.rect = QRectF(0, 0, 60, 6);
        item.text = text;
        tpl.addBand(BandType::MasterData).items << item;
        QString fileName;
        ReportDesigner d(tpl, fileName, data);
        d.scene()->select({{BandType::MasterData, 0}});
        // The drawn item's sceneBoundingRect, so the render covers only the item and its frame.
        const QRectF area = d.scene()->selectedItems().value(0)->sceneBoundingRect();
        QImage image(QSize(600, 60), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Renders that scene area stretched into the 600 x 60 image, where any pure red pixel
        // counts as a red frame.
        d.scene()->render(&painter, image.rect(), area);
        painter.end();
        bool redFound = false;
        // Both loops stop at the first red pixel.
        for (int y = 0; y < image.height() && !redFound; ++y) {
            for (int x = 0; x < image.width() && !redFound; ++x)
                redFound = QColor(image.pixel(x, y)) == QColor(Qt::red);
        }
        EXPECT_EQ(redFound, red) << text.toStdString();
    }
}

TEST(ReportDesigner, ThePanelSetsTheFirstHighlightAndDropsItWhenNothingIsLeft)
{
    ShownDesigner s;
    s.d.scene()->select({{BandType::MasterData, 2}}); // the balance
    auto *condition = qobject_cast<QLineEdit *>(s.d.propertyEditor(u"highlightIf"_s));
    ASSERT_TRUE(condition);
    condition->setFocus();
    // Typed into the empty condition, then Return commits a first highlight on the balance item.
    QTest::keyClicks(condition, u"Report.\"balance\" > 2"_s);
    QTest::keyClick(condition, Qt::Key_Return);
    s.ui.expectColour([](const QColor &) { return QColor("#c00000"); });
    QTest::mouseClick(s.d.findChild<QPushButton *>(u"highlightColour"_s), Qt::LeftButton);
    auto *bold = qobject_cast<QComboBox *>(s.d.propertyEditor(u"highlightBold"_s));
    bold->setFocus();
    QTest::keyClick(bold, Qt::Key_Down); // Unchanged -> Bold
    // A condition with a problem is refused with it, and the line shows the stored one again.
    s.ui.expectMessage();
    condition->setFocus();
    condition->selectAll();
    QTest::keyClicks(condition, u"Report.\"balanse\" > 2"_s);
    QTest::keyClick(condition, Qt::Key_Return);
    // Only one message appears; the stored condition is kept and shown again.
    ASSERT_EQ(s.ui.messages().size(), 1u);
    EXPECT_TRUE(s.ui.messages()[0].text.contains(u"balanse"_s)) << s.ui.messages()[0].text.toStdString();
    EXPECT_EQ(condition->text(), u"Report.\"balance\" > 2"_s);
    ASSERT_EQ(s.master()[2].highlights.size(), 1);
    const ReportHighlight set = s.master()[2].highlights[0];
    EXPECT_EQ(set.condition, u"Report.\"balance\" > 2"_s);
    EXPECT_EQ(set.colour, QColor("#c00000"));
    EXPECT_EQ(set.bold, true);

    // Printed: the rows over 2 in the highlight's style, the others as designed.
    const ReportDataSet rows = customers(3); // balances 1.5, 3, 4.5
    // Preparing the report evaluates the highlight row by row. Balances 3 and 4.5 pass the > 2
    // test, and 1.5 does not.
    const PreparedReport report = prepareReport(s.tpl, rows);
    QList<bool> boldRows;
    for (const PreparedItem &item : report.pages[0].items) {
        // Only the balance text of each master data row is collected, in page order.
        if (item.band == BandType::MasterData && item.source->text == u"[Report.\"balance\"]"_s)
            boldRows << (item.source->bold && item.source->colour == QColor("#c00000"));
    }
    EXPECT_EQ(boldRows, (QList<bool>{false, true, true}));

    // Taking every setting back takes the highlight away.
    condition->setFocus();
    condition->selectAll();
    QTest::keyClick(condition, Qt::Key_Delete);
    QTest::keyClick(condition, Qt::Key_Return);
    QTest::mouseClick(s.d.findChild<QToolButton *>(u"highlightColourNone"_s), Qt::LeftButton);
    bold->setFocus();
    QTest::keyClick(bold, Qt::Key_Up);
    // Once condition, colour and bold are all back to their defaults the highlight entry is gone.
    // One undo brings back its last state, bold included.
    EXPECT_TRUE(s.master()[2].highlights.isEmpty());
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.master()[2].highlights.value(0).bold, true);
}

TEST(ReportDesigner, TheBandPanelSetsPrintIfAndANewPageAfterTheChosenBand)
{
    ShownDesigner s;
    auto *bands = s.d.findChild<QComboBox *>(u"bandType"_s);
    // Chooses the summary band in the band list, so the panel edits that band.
    bands->setCurrentIndex(bands->findText(u"Summary"_s));
    auto *printIf = s.d.findChild<QLineEdit *>(u"bandPrintIf"_s);
    auto typeCondition = [&](const QString &text) {
        printIf->setFocus();
        printIf->selectAll();
        QTest::keyClicks(printIf, text);
        QTest::keyClick(printIf, Qt::Key_Return);
    };
    s.ui.expectMessage();
    // An unclosed call is refused with one message, and the field stays empty.
    typeCondition(u"COUNT( > 1"_s);
    EXPECT_EQ(s.ui.messages().size(), 1u);
    EXPECT_EQ(printIf->text(), QString());
    typeCondition(u"COUNT() > 1"_s);
    EXPECT_EQ(s.tpl.band(BandType::Summary)->printIf, u"COUNT() > 1"_s);
    auto *pageBreak = s.d.findChild<QCheckBox *>(u"bandPageBreak"_s);
    pageBreak->setFocus();
    // Space ticks page break after on the summary only.
    QTest::keyClick(pageBreak, Qt::Key_Space);
    EXPECT_TRUE(s.tpl.band(BandType::Summary)->pageBreakAfter);
    EXPECT_FALSE(s.tpl.band(BandType::MasterData)->pageBreakAfter);

    auto *columns = s.d.findChild<QSpinBox *>(u"bandColumns"_s);
    EXPECT_FALSE(columns->isEnabled()); // rows side by side are master data's

    // Another band shows its own settings; undo takes them back one by one.
    bands->setCurrentIndex(bands->findText(u"Master data"_s));
    // The panel switches to master data's own settings: no page break and no condition.
    EXPECT_FALSE(pageBreak->isChecked());
    EXPECT_EQ(printIf->text(), QString());
    ASSERT_TRUE(columns->isEnabled());
    columns->setFocus();
    // Up raises the column count from 1 to 2.
    QTest::keyClick(columns, Qt::Key_Up);
    EXPECT_EQ(s.tpl.band(BandType::MasterData)->columns, 2);
    // Three undos take back the columns, then the page break, then the condition, newest first.
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.tpl.band(BandType::MasterData)->columns, 1);
    EXPECT_EQ(columns->value(), 1);
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(s.tpl.band(BandType::Summary)->pageBreakAfter);
    EXPECT_EQ(s.tpl.band(BandType::Summary)->printIf, u"COUNT() > 1"_s);
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.tpl.band(BandType::Summary)->printIf, QString());
}

TEST(ReportDesigner, NewItemsGoBesideTheBandsItemsWhileThePageHasRoom)
{
    ScriptedInteraction ui;
    ReportTemplate tpl; // A4 portrait, 190 mm between the margins
    QString fileName;
    const ReportDataSet data = customers(1);
    ReportDesigner d(tpl, fileName, data);
    QList<double> lefts;
    for (int i = 0; i < 5; ++i) {
        // Each new text is 40 mm wide and goes 1 mm after the last, giving lefts 0, 41, 82 and
        // 123. A fifth at 164 would end at 204, past 190, so it wraps to 0.
        d.addItem(ItemKind::Text);
        lefts << tpl.band(BandType::MasterData)->items.last().rect.left();
    }
    EXPECT_EQ(lefts, (QList<double>{0, 41, 82, 123, 0}));
}

// An item dragged into another band belongs to it: the file, the panel, the page and the print
// all put it where it was dropped, relative to that band.
TEST(ReportDesigner, AnItemDraggedIntoAnotherBandPrintsWhereItWasDropped)
{
    // The bands the item is dragged into, each with its group index (-1 outside groups) and the
    // marker word at the band's corner.
    const struct {
        BandType type;
        int group;
        const char *marker;
    } targets[] = {{BandType::ReportTitle, -1, "Tref"}, {BandType::PageHeader, -1, "Href"},
                   {BandType::GroupHeader, 0, "GHref"}, {BandType::GroupFooter, 0, "GFref"},
                   {BandType::Summary, -1, "Sref"},     {BandType::PageFooter, -1, "Fref"}};
    for (const auto &target : targets) {
        SCOPED_TRACE(target.marker);
        const ProjectFolder folder;
        // Built fresh on each pass, so every drag starts from the same layout.
        ShownDesigner shown(everyBandTemplate(), customers(3));
        const BandRef band(target.type, target.group);
        // Grabbed 2 mm into the item, dropped with its corner at (80, 3) in the target band.
        shown.drag(shown.at(BandType::MasterData, {62, 3}), shown.at(band, {82, 5}));
        // The grab is (62 - 60, 3 - 1) = (2, 2) from the item's corner, so a drop at (82, 5) puts
        // the corner at (80, 3) in the target band.
        const ReportItem *moved = itemWithText(shown.tpl.bandAt(band), u"MOVE"_s);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->rect, QRectF(80, 3, 30, 5));
        EXPECT_FALSE(itemWithText(shown.tpl.band(BandType::MasterData), u"MOVE"_s));
        // The panel's y shows the band-relative 3, not the scene position.
        EXPECT_EQ(static_cast<QDoubleSpinBox *>(shown.d.propertyEditor(u"y"_s))->value(), 3);
        QGraphicsItem *drawn = shown.view->scene()->selectedItems().value(0);
        ASSERT_TRUE(drawn);
        // On the page, the drawn item sits at the target band's top plus 3.
        EXPECT_EQ(drawn->pos(), QPointF(80, shown.d.scene()->bandTop(band) + 3));
        EXPECT_EQ(shown.d.scene()->currentBand(), band);

        shown.fileName = folder.file(u"bands.trp"_s);
        ASSERT_TRUE(shown.d.save());
        const ReportTemplate reloaded = ReportTemplate::load(shown.fileName);
        ASSERT_TRUE(itemWithText(reloaded.bandAt(band), u"MOVE"_s));
        EXPECT_EQ(itemWithText(reloaded.bandAt(band), u"MOVE"_s)->rect, moved->rect);
        // Prints the reloaded template and measures the PDF. MOVE must sit 80 mm right of and 3 mm
        // below the band's marker, within 0.3 mm.
        exportPdf(prepareReport(reloaded, shown.data), folder.file(u"out.pdf"_s));
        const QPointF offset = printedAt(folder.file(u"out.pdf"_s), u"MOVE"_s)
                               - printedAt(folder.file(u"out.pdf"_s), QString::fromUtf8(target.marker));
        EXPECT_NEAR(offset.x(), 80, 0.3);
        EXPECT_NEAR(offset.y(), 3, 0.3);
    }
}

// Keyboard moves cross band edges too, and dragging within the band keeps the item there.
TEST(ReportDesigner, ArrowsAndDragsWithinABandKeepItemsInTheBandUnderTheirTopEdge)
{
    ShownDesigner shown(everyBandTemplate(), customers(3));
    // The drag moves by (10, 1) mm, so the item at (60, 1) goes to (70, 2).
    shown.drag(shown.at(BandType::MasterData, {62, 3}), shown.at(BandType::MasterData, {72, 4}));
    EXPECT_EQ(itemWithText(shown.tpl.band(BandType::MasterData), u"MOVE"_s)->rect, QRectF(70, 2, 30, 5));
    for (int i = 0; i < 6; ++i) // from y 2 of an 8 mm band: the sixth step crosses its lower edge
        QTest::keyClick(shown.view->viewport(), Qt::Key_Down);
    // In this layout the next band down from master data is the group footer, where the item
    // arrives at y 0.
    const ReportItem *moved = itemWithText(shown.tpl.bandAt({BandType::GroupFooter, 0}), u"MOVE"_s);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->rect.topLeft(), QPointF(70, 0));
    QTest::keyClick(shown.view->viewport(), Qt::Key_Down); // the item keeps the focus: on it goes
    EXPECT_EQ(itemWithText(shown.tpl.bandAt({BandType::GroupFooter, 0}), u"MOVE"_s)->rect.topLeft(), QPointF(70, 1));
    // Undoing the seventh and sixth steps puts the item back in master data, so each arrow step is
    // its own command.
    trigger(&shown.d, "undo");
    trigger(&shown.d, "undo");
    EXPECT_TRUE(itemWithText(shown.tpl.band(BandType::MasterData), u"MOVE"_s));
}

// Clicking a band's background, or choosing it in the band list, chooses it: it is framed on the
// page, and new items go there, at the point clicked.
TEST(ReportDesigner, ClickingABandOrChoosingItInTheListIsWhereNewItemsGo)
{
    ShownDesigner shown(everyBandTemplate(), customers(3));
    DesignScene *scene = shown.d.scene();
    auto *bands = shown.d.findChild<QComboBox *>(u"bandType"_s);
    shown.click(shown.at(BandType::MasterData, {62, 3})); // an item: its band
    // Clicking the summary's background clears the selection and chooses that band. The point
    // (40.2, 4.4) is kept for the next added item and snapped to (40, 4).
    shown.click(shown.at(BandType::Summary, {40.2, 4.4}));
    EXPECT_TRUE(scene->selectedItems().isEmpty());
    EXPECT_EQ(scene->currentBand(), BandRef(BandType::Summary));
    EXPECT_EQ(bands->currentText(), u"Summary"_s);
    // The chosen band's frame is drawn in its own colour.
    const QImage shot = shown.view->viewport()->grab().toImage();
    // y 0 of the summary is its top edge, and a 5-pixel column around it is searched for the frame
    // colour to allow for rounding.
    const QPoint frame = shown.at(BandType::Summary, {100, 0});
    bool framed = false;
    for (int y = frame.y() - 2; y <= frame.y() + 2; ++y)
        framed = framed || shot.pixelColor(frame.x(), y) == QColor(0, 90, 220);
    EXPECT_TRUE(framed);
    trigger(&shown.d, "addText");
    EXPECT_EQ(shown.tpl.band(BandType::Summary)->items.last().rect.topLeft(), QPointF(40, 4));
    trigger(&shown.d, "addLine"); // the click is used: beside the band's items
    // The text added at 40 ends at 80, so the line goes 1 mm after it, at 81.
    EXPECT_EQ(shown.tpl.band(BandType::Summary)->items.last().rect.topLeft(), QPointF(81, 0));

    bands->setCurrentIndex(bands->findText(u"Page header"_s));
    EXPECT_EQ(scene->currentBand(), BandRef(BandType::PageHeader));
    trigger(&shown.d, "addRectangle");
    // The page header gains the rectangle beside its marker, and the band list stays on that band.
    EXPECT_EQ(shown.tpl.band(BandType::PageHeader)->items.size(), 2);
    EXPECT_EQ(bands->currentText(), u"Page header"_s);
}

// Renaming a group renames it in every aggregate that names it, whatever the case, and a new
// "Group on" is offered to the header that showed the old value; each is one step to undo.
TEST(ReportDesigner, AGroupsNewNameAndValueReachItsAggregatesAndItsHeader)
{
    ReportTemplate t = regionsTemplate();
    // A reference into t, so the assignment rewrites the city group's header text in place.
    QString &cityHeader = t.groups[1].header->items[0].text;
    // Names the city group in upper case and another group in single quotes; only the CITY
    // aggregate must be renamed.
    cityHeader = u"[Report.\"city\"]: [COUNT(Report.\"name\", \"CITY\")] of [SUM(Report.\"balance\", 'region')]"_s;
    // An item's print condition and a summary text also name the group, the summary both inside an
    // aggregate and in a quoted string outside any bracket.
    t.band(BandType::MasterData)->items[0].printIf = u"COUNT(Report.\"name\", \"city\") > 0"_s;
    ReportBand &summary = t.addBand(BandType::Summary);
    summary.items << t.band(BandType::MasterData)->items[1];
    summary.items[0].text = u"\"city\": [MAX(Report.\"balance\", \"city\")]"_s;
    ShownDesigner s(t, regionCustomers(2));
    const auto typeInto = [&](const char *name, const QString &text) { typeIntoField(s.d, name, text); };
    const QByteArray before = s.tpl.toXml();
    s.d.groupList()->setCurrentRow(1);

    typeInto("groupName", u"town"_s);
    EXPECT_EQ(s.tpl.groups[1].name, u"town"_s);
    EXPECT_EQ(s.tpl.groups[1].header->items[0].text,
              u"[Report.\"city\"]: [COUNT(Report.\"name\", \"town\")] of [SUM(Report.\"balance\", 'region')]"_s);
    EXPECT_EQ(s.tpl.band(BandType::MasterData)->items[0].printIf, u"COUNT(Report.\"name\", \"town\") > 0"_s);
    // The quoted city outside the aggregate's brackets stays; only the aggregate's argument
    // changes.
    EXPECT_EQ(s.tpl.band(BandType::Summary)->items[0].text, u"\"city\": [MAX(Report.\"balance\", \"town\")]"_s);
    // prepareReport with the fixed clock must not throw on the renamed template.
    EXPECT_NO_THROW(prepareReport(s.tpl, s.data, std::nullopt, fixedNow));
    trigger(&s.d, "undo");
    EXPECT_EQ(s.tpl.toXml(), before);

    // Yes rewrites the header's field to the new condition and No leaves it; each is undone back
    // to the baseline in one step.
    for (const MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
        s.ui.expectMessage(answer);
        typeInto("groupCondition", u"Report.\"name\""_s);
        ASSERT_FALSE(s.ui.messages().empty());
        EXPECT_TRUE(s.ui.messages().back().text.contains(u"[Report.\"city\"]"_s));
        EXPECT_EQ(s.tpl.groups[1].condition, u"Report.\"name\""_s);
        EXPECT_EQ(s.tpl.groups[1].header->items[0].text.startsWith(u"[Report.\"name\"]:"_s),
                  answer == MessageAnswer::Yes);
        trigger(&s.d, "undo");
        EXPECT_EQ(s.tpl.toXml(), before);
    }
}

// On a small screen the page gets the room first: the panels keep their least widths (which fit
// their buttons) and make way when hidden from the View menu; on a larger one the page fits.
TEST(ReportDesigner, ThePageGetsTheRoomFirstAndThePanelsCanBeHidden)
{
    // Panel widths are checked at the small size and page fit at the larger one.
    for (const QSize window : {QSize(1024, 768), QSize(1280, 1024)}) {
        ScriptedInteraction ui;
        ReportTemplate tpl; // A4
        QString fileName;
        const ReportDataSet data = customers(2);
        ReportDesigner d(tpl, fileName, data);
        d.resize(window);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto *view = d.findChild<QGraphicsView *>(u"page"_s);
        auto *side = d.findChild<QWidget *>(u"sidePanel"_s);
        auto *properties = d.findChild<QWidget *>(u"properties"_s);
        // The page width in viewport pixels is the scene width in mm times pixels per mm.
        const int page = int(d.scene()->sceneRect().width() * view->transform().m11());
        if (window.width() == 1024) {
            EXPECT_EQ(side->width(), side->minimumWidth());
            EXPECT_EQ(properties->width(), properties->minimumWidth());
            EXPECT_GE(view->viewport()->width(), 500);
        } else {
            EXPECT_GE(view->viewport()->width(), page);
        }
        EXPECT_LE(side->minimumWidth(), 300);
        EXPECT_LE(properties->minimumWidth(), 300);
        // Every side-panel button must end within the panel and be wide enough for its text.
        for (auto *button : side->findChildren<QPushButton *>()) {
            const QRect r(button->mapTo(side, QPoint(0, 0)), button->size());
            EXPECT_LE(r.right(), side->width()) << button->objectName().toStdString();
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
        }
        const int before = view->width();
        // These actions toggle the panels: this pair hides both, and the later one shows the side
        // panel again.
        trigger(&d, "showSidePanel");
        trigger(&d, "showProperties");
        // A short wait lets the layout settle before widths are read.
        QTest::qWait(20);
        EXPECT_FALSE(side->isVisible());
        // The view grows by at least both panels' least widths.
        EXPECT_GE(view->width(), before + side->minimumWidth() + properties->minimumWidth());
        trigger(&d, "showSidePanel");
        QTest::qWait(20);
        EXPECT_TRUE(side->isVisible());
        EXPECT_GE(side->width(), side->minimumWidth());
    }
}

// A designer opened before any query ran previews its detail rows on the project's connection,
// reading only; the detail query and the variables are edited in the side panel, each checked
// when typing ends like a condition.
TEST(ReportDesigner, TheDetailQueryAndVariablesAreEditedAndPreviewedOnTheProjectsConnection)
{
    ScriptedInteraction ui;
    SqlConnection db;
    // An in-memory database whose lines table feeds the detail query.
    db.setDatabase(u":memory:"_s);
    db.open();
    db.execute(u"CREATE TABLE lines (id_customer INTEGER, product TEXT)"_s);
    db.execute(u"INSERT INTO lines VALUES (1, 'Tea'), (1, 'Milk'), (2, 'Bread')"_s);
    ReportEngine engine;
    engine.setDataSet(customers(2)); // read without a connection
    engine.setConnection(&db);
    engine.setReportTemplate(listTemplate());
    ui.expectModal([&](QDialog *dialog) {
        auto *d = qobject_cast<ReportDesigner *>(dialog);
        const ReportTemplate &tpl = engine.reportTemplate();
        auto typeInto = [&](const char *name, const QString &text) {
            auto *edit = d->findChild<QLineEdit *>(QString::fromLatin1(name));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        // Refused with the database's word: a column the table lacks, and any writing.
        for (const QString &bad : {u"SELECT nope FROM lines"_s, u"DELETE FROM lines"_s}) {
            ui.expectMessage();
            typeInto("detailQuery", bad);
            // A refused query leaves the template without a detail.
            EXPECT_FALSE(tpl.detail) << bad.toStdString();
            EXPECT_TRUE(ui.messages().back().text.startsWith(u"The detail query fails"_s));
        }
        typeInto("detailName", u"Lines"_s); // kept for the detail the query makes
        // :id binds each customer row's id, so customers 1 and 2 get their own lines, ordered by
        // product.
        typeInto("detailQuery", u"SELECT product FROM lines WHERE id_customer = :id ORDER BY product"_s);
        ASSERT_TRUE(tpl.detail);
        EXPECT_EQ(tpl.detail->name, u"Lines"_s);

        // Adds one variable. The later checks show it starts named value with expression 0.
        QTest::mouseClick(d->findChild<QPushButton *>(u"addVariable"_s), Qt::LeftButton);
        ASSERT_EQ(tpl.variables.size(), 1);
        ui.expectMessage();
        typeInto("variableExpression", u"SUBSTR(1)"_s);
        EXPECT_EQ(tpl.variables[0].expression, u"0"_s);
        typeInto("variableExpression", u"Report.\"balance\" * 2"_s);
        typeInto("variableName", u"twice"_s);
        EXPECT_EQ(tpl.variables[0].name, u"twice"_s);
        EXPECT_EQ(tpl.variables[0].expression, u"Report.\"balance\" * 2"_s);

        d->scene()->chooseBand(BandType::DetailData);
        d->addItem(ItemKind::Text, u"[Lines.\"product\"] [twice]"_s);
        ui.expectModal([](QDialog *shown) {
            const PreparedReport &r = qobject_cast<ReportPreview *>(shown)->report();
            // Customer 1 (balance 1.5) gets Milk and Tea with twice equal to 3, and customer 2
            // (balance 3) gets Bread with 6.
            EXPECT_EQ(textsOf(r.pages[0], BandType::DetailData), (QStringList{u"Milk 3"_s, u"Tea 3"_s, u"Bread 6"_s}));
        });
        trigger(d, "preview");
        trigger(d, "undo"); // the text
        trigger(d, "undo"); // the name
        EXPECT_EQ(tpl.variables[0].name, u"value"_s);
    });
    designReport(engine);
    // The DELETE was refused, so all three lines remain.
    EXPECT_EQ(db.query(u"SELECT COUNT(*) FROM lines"_s).value(0).toInt(), 3);
}

namespace {

// The box of the dark pixels of the page view inside `item` (shrunk by a few pixels, so that the
// item's frame stays out), in viewport pixels.
QRect darkPixels(const ShownDesigner &s, const ReportItem &item, const BandRef &band)
{
    // Grabs what the viewport shows now, so zoom, scrolling and selection all affect the result.
    const QImage shot = s.view->viewport()->grab().toImage();
    // Shrunk by 3 pixels on each side to leave the item's frame out.
    const QRect area =
        QRect(s.at(band, item.rect.topLeft()), s.at(band, item.rect.bottomRight())).adjusted(3, 3, -3, -3);
    QRect dark;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // A qGray below 100 counts as dark. Each dark pixel widens the box by union, starting
            // from an empty QRect.
            if (qGray(shot.pixel(x, y)) < 100)
                dark |= QRect(x, y, 1, 1);
        }
    }
    return dark;
}

// zbarimg -q prints one line per decoded symbol, as type:data; empty lines are dropped.
QStringList scannedImage(const QString &png)
{
    return QString::fromUtf8(runTool(u"zbarimg"_s, {u"-q"_s, png})).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A barcode is added from the toolbar with the field chosen in the list, drawn at once with the
// value of the first row, changes symbology from the panel, moves and sizes with the mouse, and
// prints as the designer showed it.
TEST(ReportDesigner, BarcodesAreAddedSizedAndShownLiveAsTheyPrint)
{
    const ProjectFolder folder;
    ShownDesigner s(ReportTemplate::fromXml(R"(<report><page size="A5"/>
        <masterData height="30"><text x="0" y="0" w="40" h="6">[Report."name"]</text></masterData></report>)",
                                            u"labels.trp"_s),
                    customers(2));
    QListWidget *fields = s.d.fieldList();
    // Clicking the id field in the list makes it the barcode's value.
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {},
                      fields->visualItemRect(entry(fields, u"[Report.\"id\"]"_s)).center());
    // Clicking the master data background at (60, 2) sets where the barcode goes.
    s.click(s.at(BandType::MasterData, {60, 2}));
    auto *bar = s.d.findChild<QToolBar *>();
    QTest::mouseClick(bar->widgetForAction(s.d.action(u"addBarcode"_s)), Qt::LeftButton);
    ASSERT_EQ(s.master().size(), 2);
    const ReportItem &barcode = s.master()[1];
    EXPECT_EQ(barcode.kind, ItemKind::Barcode);
    EXPECT_EQ(barcode.value, u"Report.\"id\""_s);
    // The new barcode's box is 40 x 15 mm at the clicked point.
    EXPECT_EQ(barcode.rect, QRectF(60, 2, 40, 15));
    EXPECT_FALSE(s.d.propertyEditor(u"text"_s)->isVisibleTo(&s.d));
    EXPECT_TRUE(s.d.propertyEditor(u"value"_s)->isVisibleTo(&s.d));

    // Code 128 spans the box's width; the QR code chosen from the keyboard is square.
    s.key(Qt::Key_Plus, Qt::ControlModifier); // zoomed in, the screen has pixels enough to scan
    s.key(Qt::Key_Plus, Qt::ControlModifier);
    s.view->ensureVisible(QRectF(50, s.d.scene()->bandTop(BandType::MasterData), 60, 30));
    s.d.scene()->clearSelection(); // no selection handle among the modules
    const QRect bars = darkPixels(s, barcode, BandType::MasterData);
    const QRect box = QRect(s.at(BandType::MasterData, barcode.rect.topLeft()),
                            s.at(BandType::MasterData, barcode.rect.bottomRight()));
    EXPECT_GT(bars.width(), box.width() / 2); // the rest is the quiet zones
    s.d.scene()->select({{BandType::MasterData, 1}});
    auto *symbology = qobject_cast<QComboBox *>(s.d.propertyEditor(u"symbology"_s));
    ASSERT_TRUE(symbology);
    symbology->setFocus();
    // Two steps down the symbology list reach QR code.
    QTest::keyClick(symbology, Qt::Key_Down);
    QTest::keyClick(symbology, Qt::Key_Down);
    EXPECT_EQ(symbology->currentText(), u"QR code"_s);
    EXPECT_EQ(barcode.symbology, Symbology::QrCode);
    s.d.scene()->clearSelection();
    const QRect modules = darkPixels(s, barcode, BandType::MasterData);
    // The QR modules form a square within 2 pixels, narrower than half the box.
    EXPECT_NEAR(modules.width(), modules.height(), 2);
    EXPECT_LT(modules.width(), box.width() / 2);
    const QString shot = folder.file(u"designer.png"_s);
    ASSERT_TRUE(s.view->viewport()->grab().save(shot));
    // Scanning the designer's screenshot decodes the first row's id, 1.
    EXPECT_EQ(scannedImage(shot), QStringList{u"QR-Code:1"_s});

    // Moved by 10 mm, sized by its corner to 20 x 20 mm.
    s.drag(s.at(BandType::MasterData, {75, 8}), s.at(BandType::MasterData, {85, 8}));
    // Grabbed inside at (75, 8) and moved by 10 mm, so x 60 becomes 70.
    EXPECT_EQ(barcode.rect, QRectF(70, 2, 40, 15));
    // The bottom-right corner is at (110, 17). A grab at (109.6, 16.6) takes its handle, and
    // moving it by (-20, 5) gives 20 x 20.
    s.drag(s.at(BandType::MasterData, {109.6, 16.6}), s.at(BandType::MasterData, {89.6, 21.6}));
    EXPECT_EQ(barcode.rect, QRectF(70, 2, 20, 20));

    s.fileName = folder.file(u"labels.trp"_s);
    ASSERT_TRUE(s.d.save());
    const ReportTemplate reloaded = ReportTemplate::load(s.fileName);
    const ReportItem &kept = reloaded.band(BandType::MasterData)->items[1];
    EXPECT_EQ(std::tuple(kept.kind, kept.symbology, kept.value, kept.rect),
              std::tuple(ItemKind::Barcode, Symbology::QrCode, barcode.value, barcode.rect));
    const QString pdf = folder.file(u"labels.pdf"_s);
    exportPdf(prepareReport(reloaded, s.data), pdf);
    // Renders the PDF at 200 dpi into printed.png for scanning.
    runTool(u"pdftoppm"_s, {u"-r"_s, u"200"_s, u"-png"_s, u"-singlefile"_s, pdf, folder.file(u"printed"_s)});
    QStringList printed = scannedImage(folder.file(u"printed.png"_s));
    // Sorted so that the check does not depend on the order in which zbarimg reports the codes.
    printed.sort();
    EXPECT_EQ(printed, (QStringList{u"QR-Code:1"_s, u"QR-Code:2"_s}));
}
