/*
 * Builds and updates the panel of the template's groups, listed outermost first, with the chosen
 * group's name, expression and three flags. Every change goes through editGroup, storeTyped or
 * showAndRecord, which rebuild the page and panels and record an undo step. refreshGroupPanel
 * refills the widgets with m_loading set, so the list and check box signals it causes are not
 * taken as edits. A new group gets a header showing its field and an empty footer; changing a
 * group's expression offers to update that header.
 */
#include "reportui/reportdesigner.h"

#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "reportengine/reportdataset.h"
#include "reportengine/reportexpression.h"
#include "reportui/designerparts.h"
#include "reportui/expressioneditor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tarvo {

QWidget *ReportDesigner::buildGroupPanel()
{
    auto *panel = new QWidget;
    QVBoxLayout *layout = sidePanel(panel, tr("Groups (outermost first)"));
    m_groups = new QListWidget;
    m_groups->setObjectName(QStringLiteral("groups"));
    m_groups->setMaximumHeight(90);
    layout->addWidget(m_groups);
    // Out moves the chosen group one level towards the outermost, In one towards the innermost.
    layout->addLayout(buttonRow({{"addGroup", "Add", [this] { addGroup(); }},
                                 {"removeGroup", "Remove", [this] { removeGroup(); }},
                                 {"groupOut", "Out", [this] { moveGroup(-1); }},
                                 {"groupIn", "In", [this] { moveGroup(1); }}}));

    m_groupFields = new QWidget;
    auto *form = new QFormLayout(m_groupFields);
    form->setContentsMargins(0, 0, 0, 0);
    m_groupName = new QLineEdit;
    m_groupName->setObjectName(QStringLiteral("groupName"));
    m_groupCondition = createExpressionLine(this, ExpressionMode::Bare, m_data, m_tpl,
                                            [this](const QString &) { guarded([&] { storeGroupCondition(); }); });
    m_groupCondition->setObjectName(QStringLiteral("groupCondition"));
    form->addRow(tr("Name"), m_groupName);
    form->addRow(tr("Group on"), m_groupCondition);
    connect(m_groupName, &QLineEdit::editingFinished, this, [this] { guarded([&] { storeGroupName(); }); });
    // Each flag gives the box's object name, its label and the group member it sets; m_groupFlags
    // keeps box and member together for refreshGroupPanel.
    const std::tuple<const char *, const char *, bool ReportGroup::*> flags[] = {
        {"keepTogether", "Keep together", &ReportGroup::keepTogether},
        {"newPage", "New page for each", &ReportGroup::newPage},
        {"repeatHeader", "Repeat header on each page", &ReportGroup::repeatHeader}};
    for (const auto &[name, text, member] : flags) {
        auto *box = new QCheckBox(tr(text));
        box->setObjectName(QLatin1String(name));
        // A copy, since C++17 lambdas cannot capture a structured binding.
        const auto flag = member;
        connect(box, &QCheckBox::toggled, this, [this, flag, box](bool on) {
            // setChecked in refreshGroupPanel also emits toggled; m_loading keeps that from
            // becoming an edit. The box's label names the undo step.
            if (!m_loading)
                guarded([&] { editGroup(box->text(), [&](ReportGroup &g) { g.*flag = on; }); });
        });
        form->addRow(box);
        m_groupFlags.append({box, member});
    }
    layout->addWidget(m_groupFields);
    connect(m_groups, &QListWidget::currentRowChanged, this, [this] {
        if (!m_loading)
            guarded([&] { refreshGroupPanel(); });
    });
    return panel;
}

void ReportDesigner::refreshGroupPanel(int choose)
{
    // Chosen as in the detail panel: explicit, else current, clamped to the last group, -1 with no
    // groups. With groups A and B and B chosen, a refresh after removing B leaves A chosen.
    const int wanted = choose >= 0 ? choose : std::max(0, chosenGroup());
    const int chosen = std::min(wanted, int(m_tpl.groups.size()) - 1);
    m_loading = true;
    m_groups->clear();
    for (const ReportGroup &g : m_tpl.groups)
        m_groups->addItem(QStringLiteral("%1: %2").arg(g.name, g.condition));
    m_groups->setCurrentRow(chosen);
    const ReportGroup *group = chosen >= 0 ? &m_tpl.groups[chosen] : nullptr;
    m_groupFields->setEnabled(group != nullptr);
    m_groupName->setText(group ? group->name : QString());
    m_groupCondition->setText(group ? group->condition : QString());
    for (const auto &[box, member] : m_groupFlags)
        box->setChecked(group && group->*member);
    m_loading = false;
}

int ReportDesigner::chosenGroup() const
{
    const int row = m_groups->currentRow();
    return row >= 0 && row < m_tpl.groups.size() ? row : -1;
}

void ReportDesigner::editGroup(const QString &text, const std::function<void(ReportGroup &)> &change)
{
    const int chosen = chosenGroup();
    if (chosen < 0)
        return;
    change(m_tpl.groups[chosen]);
    showAndRecord(text);
}

bool ReportDesigner::groupNameTaken(const QString &name) const
{
    // Case is ignored: Customer and CUSTOMER count as the same name.
    return std::any_of(m_tpl.groups.begin(), m_tpl.groups.end(),
                       [&](const ReportGroup &g) { return g.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void ReportDesigner::storeGroupName()
{
    const int chosen = chosenGroup();
    QString *name = chosen < 0 ? nullptr : &m_tpl.groups[chosen].name;
    // The store step renames through renameGroup rather than writing the name directly, using the
    // row that was chosen when the edit began.
    storeTyped(
        m_groupName, name, tr("Group name"),
        [this, name](const QString &typed) {
            if (typed.isEmpty())
                return tr("A group needs a name.");
            // Another group's name, or only this one's in other letter case: aggregates would
            // not tell them apart.
            const bool taken = groupNameTaken(typed) && typed.compare(*name, Qt::CaseInsensitive) != 0;
            // Example with groups Customer and Region: renaming Customer to CUSTOMER passes, and
            // renaming it to region fails.
            return taken ? tr("There is already a group named \"%1\".").arg(typed) : QString();
        },
        [this, chosen](const QString &typed) { m_tpl.renameGroup(chosen, typed); });
}

void ReportDesigner::storeGroupCondition()
{
    const int chosen = chosenGroup();
    QString *condition = chosen < 0 ? nullptr : &m_tpl.groups[chosen].condition;
    storeTyped(
        m_groupCondition, condition, tr("Group expression"),
        [this](const QString &typed) {
            if (typed.isEmpty())
                return tr("A group needs an expression to group on.");
            return conditionProblem(typed);
        },
        [this, condition, chosen](const QString &typed) {
            // The old expression is kept so the header can be offered the new one.
            const QString before = *condition;
            *condition = typed;
            offerHeaderValue(m_tpl.groups[chosen], before);
        });
}

void ReportDesigner::offerHeaderValue(ReportGroup &group, const QString &before)
{
    if (!group.header)
        return;
    // Example: an expression changed from A to B looks for [A] in the header's text items and
    // offers to write [B] in its place.
    const QString shown = QLatin1Char('[') + before + QLatin1Char(']');
    const QString wanted = QLatin1Char('[') + group.condition + QLatin1Char(']');
    QList<ReportItem *> showing;
    // Only text items count, and the question is asked once for all of them.
    for (ReportItem &item : group.header->items) {
        if (item.kind == ItemKind::Text && item.text.contains(shown))
            showing << &item;
    }
    if (showing.isEmpty())
        return;
    const MessageAnswer answer =
        interaction().showMessage(this, {tr("The group's header shows %1. Show %2 there instead?").arg(shown, wanted),
                                         tr("Report designer"), MessageIcon::Question, MessageButtons::YesNo});
    if (answer != MessageAnswer::Yes)
        return;
    for (ReportItem *item : showing)
        item->text.replace(shown, wanted);
}

void ReportDesigner::addGroup()
{
    if (m_data.columns().isEmpty())
        throw Error(tr("The report's data has no fields to group on."));
    // The field chosen in the field list, else the data's first column; with no columns the
    // command has already raised an Error above.
    const QString field = chosenField().value_or(m_data.columns().first());
    ReportGroup group;
    group.condition = ReportExpression::fieldExpression(m_data.name(), field);
    group.name = field;
    // A field named Customer gives Customer2 if a Customer group exists, then Customer3, compared
    // without case.
    for (int n = 2; groupNameTaken(group.name); ++n)
        group.name = field + QString::number(n);
    // Scene units are millimetres, since setZoom scales the view by pixels per mm. The header is 8
    // high and holds a bold 80 by 6 text, 1 below its top, showing the field; the footer is 8 high
    // and empty.
    ReportBand header;
    header.type = BandType::GroupHeader;
    header.height = 8;
    ReportItem value;
    value.rect = QRectF(0, 1, 80, 6);
    value.text = ReportExpression::fieldReference(m_data.name(), field);
    value.bold = true;
    header.items << value;
    group.header = header;
    ReportBand footer;
    footer.type = BandType::GroupFooter;
    footer.height = 8;
    group.footer = footer;
    m_tpl.groups << group;
    // Chooses the new group, which is the innermost.
    showAndRecord(tr("Add group"), int(m_tpl.groups.size()) - 1);
}

void ReportDesigner::removeGroup()
{
    const int chosen = chosenGroup();
    if (chosen < 0)
        return;
    // Cleared first so the selection names no item in the removed group's bands.
    m_scene->clearSelection();
    m_tpl.groups.removeAt(chosen);
    showAndRecord(tr("Remove group"));
}

void ReportDesigner::moveGroup(int step)
{
    const int chosen = chosenGroup();
    const int to = chosen + step;
    // Out-of-range moves do nothing: with three groups, Out on the first or In on the last leaves
    // the order as it is.
    if (chosen < 0 || to < 0 || to >= m_tpl.groups.size())
        return;
    // Items keep their places in the bands; the selection would name other groups' items.
    m_scene->clearSelection();
    m_tpl.groups.move(chosen, to);
    // The list follows the moved group to its new row.
    showAndRecord(tr("Group order"), to);
}

} // namespace tarvo
