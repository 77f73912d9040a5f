/*
 * Keeps the designer's undo history as whole template snapshots. m_recorded holds the template as
 * of the last recorded step. recordEdit pushes a command with that before-state and a fresh
 * snapshot, then moves m_recorded forward. Every change to m_tpl must be followed by one
 * recordEdit, directly or through showAndRecord, or the next step's before-state will already
 * contain it. Undo and redo hand a snapshot to restore(), which rebuilds the scene and panels.
 * Modified means the stack is not clean.
 */
#include "reportui/reportdesigner.h"

#include "platform/errorhandler.h"
#include "reportui/designerparts.h"

#include <QUndoStack>

namespace tarvo {

namespace {

// One edit of the template: the whole template before and after, which keeps every kind of edit
// (moves, properties, bands, page setup, pastes) undoable in one way.
class TemplateEdit : public QUndoCommand {
public:
    TemplateEdit(const QString &text, ReportTemplate before, ReportTemplate after, QString mergeKey,
                 std::function<void(const ReportTemplate &)> restore)
        : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)), m_mergeKey(std::move(mergeKey)),
          m_restore(std::move(restore))
    {
    }

    // m_restore calls restore() under guarded.
    void undo() override { m_restore(m_before); }
    void redo() override
    {
        // Pushing the edit, which the template already holds.
        if (std::exchange(m_done, false))
            return;
        m_restore(m_after);
    }
    // Every keyed edit has id 1, so the stack offers any two consecutive keyed edits for merging,
    // and mergeWith accepts only equal keys. An edit without a key returns -1 and never merges.
    int id() const override { return m_mergeKey.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const TemplateEdit *>(other);
        if (next->m_mergeKey != m_mergeKey)
            return false;
        // The merged step keeps the first before-state and takes the later after-state, so one
        // undo goes back past all merged changes.
        m_after = next->m_after;
        return true;
    }

private:
    ReportTemplate m_before;
    ReportTemplate m_after;
    QString m_mergeKey;
    std::function<void(const ReportTemplate &)> m_restore;
    bool m_done = true;
};

} // namespace

ReportTemplate snapshotOf(const ReportTemplate &tpl)
{
    // Every snapshot stored or restored in this file is a copy on which detach() has been called.
    ReportTemplate copy = tpl;
    copy.detach();
    return copy;
}

void ReportDesigner::showAndRecord(const QString &text, int chooseGroup)
{
    m_scene->rebuild();
    refreshBandPanel();
    // chooseGroup is handed on to refreshGroupPanel.
    refreshGroupPanel(chooseGroup);
    refreshDetailPanel();
    recordEdit(text);
}

void ReportDesigner::recordEdit(const QString &text, const QString &mergeKey)
{
    m_undo->push(new TemplateEdit(text, m_recorded, snapshotOf(m_tpl), mergeKey,
                                  [this](const ReportTemplate &state) { guarded([&] { restore(state); }); }));
    m_recorded = snapshotOf(m_tpl);
}

void ReportDesigner::restore(const ReportTemplate &state)
{
    // m_tpl and m_recorded both become copies of the state, so the next recordEdit starts from the
    // restored template.
    m_tpl = snapshotOf(state);
    m_recorded = snapshotOf(state);
    m_scene->rebuild();
    refreshBandPanel();
    refreshGroupPanel();
    refreshDetailPanel();
    // loadProperties runs last, so the form shows the selected item's values after the rebuild.
    loadProperties();
}

void ReportDesigner::startHistory()
{
    // Clearing the stack means undo cannot reach a template from before this point. m_saved
    // records the template at this point.
    m_undo->clear();
    m_recorded = snapshotOf(m_tpl);
    m_saved = snapshotOf(m_tpl);
    updateTitle();
}

bool ReportDesigner::isModified() const
{
    return !m_undo->isClean();
}

} // namespace tarvo
