/*
 * Binds a parsed expression's trees to a data set and answers questions about them by walking the
 * trees of its parts. bind writes into the nodes: each field's data set, column and detail flag,
 * each variable's target and each aggregate's detail flag. It also marks the parts that print as
 * written. The queries below read those results, so usesPageAggregates, singleFieldColumn and root
 * give bound answers only after bind.
 */
#include "reportengine/reportexpression.h"

#include "reportengine/reportdataset.h"
#include "reportengine/reportexpressionnode.h"

namespace tarvo {

template <class Visit> void ReportExpression::visitNodes(Visit v) const
{
    // Literal parts have no node and are skipped, so every query sees only bracketed expressions.
    for (const Part &part : m_parts) {
        if (part.node)
            visit(*part.node, v);
    }
}

void ReportExpression::bind(const ReportDataSet &data, const ExpressionNames &names)
{
    for (Part &part : m_parts) {
        if (!part.node)
            continue;
        bool unknown = false;
        auto bindNode = [&](const ExpressionNode &constNode) {
            // visit hands out const references, so this cast is what lets the non-const bind store
            // its results in the nodes.
            auto &n = const_cast<ExpressionNode &>(constNode);
            if (n.kind == ExpressionNode::Field) {
                // A field counts as on the detail set only when a detail name is given and equals
                // its data set. Any other name besides the master's makes the whole part unknown.
                // Example: with master "Report" and detail "Lines", Lines."qty" is on the detail,
                // and Other."x" makes its part print as written. Names compare case-sensitively.
                n.onDetail = !names.detail.isEmpty() && n.dataSet == names.detail;
                unknown = unknown || (n.dataSet != data.name() && !n.onDetail);
                n.boundSet = n.onDetail ? nullptr : &data;
                // Detail fields get no set and column -1 here; evaluateField looks their column up
                // in the context's detail set on first use.
                n.column = n.onDetail ? -1 : data.columnIndex(n.name);
            } else if (n.kind == ExpressionNode::Variable) {
                // Variables are found by lower-case name, as ExpressionNames keys them. A missing
                // one leaves the target null and the part unknown.
                n.target = names.variables.value(n.name.toLower());
                unknown = unknown || !n.target;
            } else if (n.kind == ExpressionNode::Call && n.function == ExpressionNode::Function::Aggregate) {
                bool detail = false;
                if (n.aggregate.argument) {
                    auto onDetail = [&](const ExpressionNode &a) {
                        // An aggregate is on the detail when any field anywhere in its argument
                        // tree reads the detail set. usesPageAggregates counts only the others.
                        detail = detail
                                 || (a.kind == ExpressionNode::Field && a.dataSet == names.detail
                                     && !names.detail.isEmpty());
                    };
                    visit(*n.aggregate.argument, onDetail);
                }
                n.aggregate.onDetail = detail;
            }
        };
        visit(*part.node, bindNode);
        // A part already invalid from parsing (an unknown function or a wrong argument count)
        // stays unknown whatever binding finds.
        part.unknown = part.invalid || unknown;
    }
}

const ExpressionNode *ReportExpression::root() const
{
    // Only a single-part expression that bound fully has a root, so evaluate gives a null value
    // for texts with literals or several brackets.
    return m_parts.size() == 1 && m_parts[0].node && !m_parts[0].unknown ? m_parts[0].node.get() : nullptr;
}

bool ReportExpression::usesTotalPages() const
{
    bool found = false;
    visitNodes([&](const ExpressionNode &n) {
        found = found || (n.kind == ExpressionNode::System && n.system == ExpressionNode::SystemValue::TotalPages);
    });
    return found;
}

bool ReportExpression::usesPageAggregates() const
{
    bool found = false;
    visitNodes([&](const ExpressionNode &n) {
        found = found
                || (n.kind == ExpressionNode::Call && n.function == ExpressionNode::Function::Aggregate
                    && !n.aggregate.onDetail);
    });
    return found;
}

bool ReportExpression::isConstant() const
{
    bool constant = true;
    visitNodes([&](const ExpressionNode &n) {
        // Fields, variables, aggregates, Page#, TotalPages# and Line# each make the expression
        // non-constant. A text of literals only, or an empty one, counts as constant.
        constant = constant
                   && (n.kind == ExpressionNode::Constant || n.kind == ExpressionNode::Binary
                       || n.kind == ExpressionNode::Not || n.kind == ExpressionNode::Negate
                       || (n.kind == ExpressionNode::Call && n.function != ExpressionNode::Function::Aggregate)
                       || (n.kind == ExpressionNode::System
                           && (n.system == ExpressionNode::SystemValue::Date
                               || n.system == ExpressionNode::SystemValue::Time)));
    });
    return constant;
}

int ReportExpression::singleFieldColumn() const
{
    if (m_parts.size() != 1 || !m_parts[0].node || m_parts[0].unknown)
        return -1;
    const ExpressionNode &n = *m_parts[0].node;
    // A lone detail field also gives -1: the column it names belongs to the detail set, not the
    // master.
    return n.kind == ExpressionNode::Field && !n.onDetail ? n.column : -1;
}

QStringList ReportExpression::fieldNames(const QString &dataSetName) const
{
    QStringList names;
    visitNodes([&](const ExpressionNode &n) {
        if (n.kind == ExpressionNode::Field && n.dataSet == dataSetName)
            names << n.name;
    });
    return names;
}

QStringList ReportExpression::variableNames() const
{
    QStringList names;
    visitNodes([&](const ExpressionNode &n) {
        if (n.kind == ExpressionNode::Variable)
            names << n.name;
    });
    return names;
}

QStringList ReportExpression::unknownExpressions() const
{
    QStringList found;
    for (const Part &part : m_parts) {
        if (part.unknown)
            found << part.text;
    }
    return found;
}

QList<const AggregateCall *> ReportExpression::aggregates() const
{
    QList<const AggregateCall *> calls;
    visitNodes([&](const ExpressionNode &n) {
        if (n.kind == ExpressionNode::Call && n.function == ExpressionNode::Function::Aggregate)
            calls << &n.aggregate;
    });
    return calls;
}

} // namespace tarvo
