/*
 * Builds and updates the panel for the template's optional detail, a named query tried on master
 * rows, and for its list of variables. Typed values go through storeTyped, which checks them with
 * the problem functions here and records the edit; adding and removing go through showAndRecord.
 * refreshDetailPanel refills every widget from the template with m_loading set, so the list
 * signals it causes do not come back into the panel. A detail comes into being when its first
 * query is stored.
 */
#include "reportui/reportdesigner.h"

#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "reportengine/reportdataset.h"
#include "reportui/designerparts.h"
#include "reportui/expressioneditor.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace tarvo {

QWidget *ReportDesigner::buildDetailPanel()
{
    auto *panel = new QWidget;
    QVBoxLayout *layout = sidePanel(panel, tr("Detail rows and variables"));
    auto *detail = new QFormLayout;
    m_detailName = new QLineEdit;
    m_detailName->setObjectName(QStringLiteral("detailName"));
    m_detailName->setPlaceholderText(tr("Detail"));
    m_detailQuery = new QLineEdit;
    m_detailQuery->setObjectName(QStringLiteral("detailQuery"));
    m_detailQuery->setPlaceholderText(tr("SELECT ... WHERE id_orders = :id"));
    m_detailQuery->setToolTip(tr(":name takes the value of the master row's column name"));
    detail->addRow(tr("Detail"), m_detailName);
    detail->addRow(tr("Query"), m_detailQuery);
    layout->addLayout(detail);
    layout->addLayout(buttonRow({{"removeDetail", "Remove detail", [this] { removeDetail(); }}}));
    connect(m_detailName, &QLineEdit::editingFinished, this, [this] { guarded([&] { storeDetailName(); }); });
    connect(m_detailQuery, &QLineEdit::editingFinished, this, [this] { guarded([&] { storeDetailQuery(); }); });

    m_variables = new QListWidget;
    m_variables->setObjectName(QStringLiteral("variables"));
    m_variables->setMaximumHeight(70);
    layout->addWidget(m_variables);
    layout->addLayout(buttonRow({{"addVariable", "Add", [this] { addVariable(); }},
                                 {"removeVariable", "Remove", [this] { removeVariable(); }}}));
    auto *variable = new QFormLayout;
    m_variableName = new QLineEdit;
    m_variableName->setObjectName(QStringLiteral("variableName"));
    // The callback ignores the text it gets: storeVariableExpression reads the line and the chosen
    // row itself.
    m_variableExpression = createExpressionLine(this, ExpressionMode::Bare, m_data, m_tpl, [this](const QString &) {
        guarded([&] { storeVariableExpression(); });
    });
    m_variableExpression->setObjectName(QStringLiteral("variableExpression"));
    variable->addRow(tr("Name"), m_variableName);
    variable->addRow(tr("Value"), m_variableExpression);
    layout->addLayout(variable);
    connect(m_variableName, &QLineEdit::editingFinished, this, [this] { guarded([&] { storeVariableName(); }); });
    connect(m_variables, &QListWidget::currentRowChanged, this, [this] {
        // clear() and setCurrentRow() inside refreshDetailPanel emit this signal too; m_loading
        // keeps them from refreshing again.
        if (!m_loading)
            guarded([&] { refreshDetailPanel(); });
    });
    return panel;
}

void ReportDesigner::refreshDetailPanel(int chooseVariable)
{
    // An explicit choice wins, else the current row, clamped to the last variable: after removing
    // the third of three, the list still shows row 2, so the choice becomes row 1. With no
    // variables it is -1 and both fields are disabled.
    const int wanted = chooseVariable >= 0 ? chooseVariable : std::max(0, m_variables->currentRow());
    const int chosen = std::min(wanted, int(m_tpl.variables.size()) - 1);
    m_loading = true;
    m_detailName->setText(m_tpl.detail ? m_tpl.detail->name : QString());
    m_detailQuery->setText(m_tpl.detail ? m_tpl.detail->sql : QString());
    m_variables->clear();
    for (const ReportVariable &v : m_tpl.variables)
        m_variables->addItem(QStringLiteral("%1 = %2").arg(v.name, v.expression));
    m_variables->setCurrentRow(chosen);
    const ReportVariable *shown = chosen >= 0 ? &m_tpl.variables[chosen] : nullptr;
    m_variableName->setEnabled(shown != nullptr);
    m_variableExpression->setEnabled(shown != nullptr);
    m_variableName->setText(shown ? shown->name : QString());
    m_variableExpression->setText(shown ? shown->expression : QString());
    m_loading = false;
}

QString ReportDesigner::detailQueryProblem(const QString &sql) const
{
    if (sql.isEmpty())
        return tr("A detail needs a query; \"Remove detail\" takes the detail away.");
    // Tried on the first master row, reading only, when there is data to try it on.
    if (m_data.rowCount() == 0 || !m_data.connection())
        return {};
    try {
        // The rows it returns are not used; only whether it raises an Error decides.
        m_data.detailRows(sql, 0);
    } catch (const Error &e) {
        return tr("The detail query fails: %1").arg(e.message());
    }
    return {};
}

void ReportDesigner::storeDetailQuery()
{
    QString none;
    // With no detail yet the stored text counts as empty, and the store step below creates the
    // detail before writing the query.
    storeTyped(
        m_detailQuery, m_tpl.detail ? &m_tpl.detail->sql : &none, tr("Detail query"),
        [this](const QString &typed) { return detailQueryProblem(typed); },
        [this](const QString &typed) {
            if (!m_tpl.detail) {
                const QString name = m_detailName->text().trimmed();
                // Named from the name field, or "Detail" when that is blank.
                m_tpl.detail = ReportDetail{name.isEmpty() ? tr("Detail") : name, QString(), 0, {}, {}, {}};
            }
            m_tpl.detail->sql = typed;
        });
}

void ReportDesigner::storeDetailName()
{
    QString *name = m_tpl.detail ? &m_tpl.detail->name : nullptr;
    storeTyped(m_detailName, name, tr("Detail name"),
               [this, name](const QString &typed) { return nameProblem(typed, tr("detail"), *name); });
}

void ReportDesigner::removeDetail()
{
    if (!m_tpl.detail)
        return;
    // Cleared first, as removeGroup and moveGroup also do, so the rebuilt page keeps no selection
    // from before the change.
    m_scene->clearSelection();
    m_tpl.detail.reset();
    showAndRecord(tr("Remove detail"));
}

void ReportDesigner::addVariable()
{
    QString name = QStringLiteral("value");
    // Tries value, value2, value3 and so on until nameProblem finds nothing wrong; with value and
    // value2 taken, the new one is value3.
    for (int n = 2; !nameProblem(name, QString()).isEmpty(); ++n)
        name = QStringLiteral("value%1").arg(n);
    m_tpl.variables << ReportVariable{name, QStringLiteral("0"), 0};
    showAndRecord(tr("Add variable"));
    // Chooses the new variable, the last in the list.
    refreshDetailPanel(int(m_tpl.variables.size()) - 1);
}

void ReportDesigner::removeVariable()
{
    const int chosen = m_variables->currentRow();
    // No row chosen, or a row beyond the variables: nothing to remove.
    if (chosen < 0 || chosen >= m_tpl.variables.size())
        return;
    m_tpl.variables.removeAt(chosen);
    showAndRecord(tr("Remove variable"));
}

void ReportDesigner::storeVariableName()
{
    const int chosen = m_variables->currentRow();
    // Null when no variable is chosen; storeTyped then has nothing to store into.
    QString *name = chosen >= 0 && chosen < m_tpl.variables.size() ? &m_tpl.variables[chosen].name : nullptr;
    storeTyped(m_variableName, name, tr("Variable name"),
               [this, name](const QString &typed) { return nameProblem(typed, tr("variable"), *name); });
}

void ReportDesigner::storeVariableExpression()
{
    const int chosen = m_variables->currentRow();
    QString *expression = chosen >= 0 && chosen < m_tpl.variables.size() ? &m_tpl.variables[chosen].expression
                                                                         : nullptr;
    storeTyped(m_variableExpression, expression, tr("Variable value"), [this](const QString &typed) {
        // An empty value is refused; any other is checked as a condition against this template and
        // data.
        return typed.isEmpty() ? tr("A variable needs a value.") : conditionProblem(typed);
    });
}

} // namespace tarvo
