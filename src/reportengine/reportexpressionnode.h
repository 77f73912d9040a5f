#pragma once
// The tree of one parsed report expression, shared by the parser (reportexpressionparser.cpp),
// the evaluator (reportexpressionevaluator.cpp) and the expression's binding and queries
// (reportexpression.cpp). Not for use outside those three.
#include "reportengine/reportexpression.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace tarvo {

struct ExpressionNode {
    enum class SystemValue { Page, TotalPages, Line, Date, Time };
    enum class Function {
        Iif,
        Upper,
        Lower,
        Trim,
        Length,
        Substr,
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Round,
        Abs,
        Format,
        Aggregate
    };
    enum class Operator {
        Add,
        Subtract,
        Multiply,
        Divide,
        Modulo,
        Join,
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        And,
        Or
    };

    enum Kind { Constant, Field, System, Variable, Not, Negate, Binary, Call } kind = Constant;
    QVariant value;                // constants
    qsizetype at = -1, length = 0; // text constants: where they stand in the template's text
    QString name;                  // column, variable or function name
    QString dataSet;               // fields
    SystemValue system = SystemValue::Page;
    Operator op = Operator::Add;
    Function function = Function::Iif;
    QList<std::shared_ptr<ExpressionNode>> args;
    AggregateCall aggregate;
    DisplayFormat format;                            // FORMAT with a constant pattern
    bool onDetail = false;                           // fields of the detail data set
    bool unknown = false;                            // a field of another data set or an unknown variable
    int height = 1;                                  // of the tree below, whose walks recurse
    const ExpressionNode *target = nullptr;          // variables, once bound
    mutable const ReportDataSet *boundSet = nullptr; // fields: the column found in which set
    mutable int column = -1;
};

using NodePtr = std::shared_ptr<ExpressionNode>;

template <class Visit> void visit(const ExpressionNode &n, Visit &v)
{
    v(n);
    for (const NodePtr &arg : n.args)
        visit(*arg, v);
}

} // namespace tarvo
