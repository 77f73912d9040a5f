/*
 * Evaluates bound expression trees against an ExpressionContext, recursing from evaluateNode into
 * binary operators, function calls and field reads. A null QVariant stands for no value. Missing
 * rows or columns, unbound variables, non-numbers in arithmetic and division by zero all yield it,
 * and most operators pass it on rather than fail. Whole numbers stay qint64 while results fit, and
 * the rest is done in double. ReportExpression::expand prints each bracket through the display
 * format, falling back to the value's plain text.
 */
#include "reportengine/reportdataset.h"
#include "reportengine/reportexpressionnode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo {

namespace {

// Compares as numbers when both sides read as numbers, unless both are texts. Two texts such as
// "10" and "9" compare as text, so "10" sorts first. Everything else compares by printed text.
int compareValues(const QVariant &a, const QVariant &b)
{
    const auto x = reportNumber(a), y = reportNumber(b);
    if (x && y && (a.typeId() != QMetaType::QString || b.typeId() != QMetaType::QString))
        return *x < *y ? -1 : (*x > *y ? 1 : 0);
    return reportValueText(a).compare(reportValueText(b));
}

bool isWhole(const QVariant &v)
{
    // Bool counts as whole, so a comparison's result that reportNumber accepts takes the qint64
    // path.
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool;
}

// Whole numbers stay whole while the result fits; a result that would overflow is left to the
// floating-point path, as are division and a zero divisor.
std::optional<qint64> wholeArithmetic(ExpressionNode::Operator op, qint64 i, qint64 j)
{
    qint64 result = 0;
    switch (op) {
    case ExpressionNode::Operator::Add:
        return qAddOverflow(i, j, &result) ? std::nullopt : std::optional(result);
    case ExpressionNode::Operator::Subtract:
        return qSubOverflow(i, j, &result) ? std::nullopt : std::optional(result);
    case ExpressionNode::Operator::Multiply:
        return qMulOverflow(i, j, &result) ? std::nullopt : std::optional(result);
    case ExpressionNode::Operator::Modulo:
        if (j == 0)
            return std::nullopt;
        return j == -1 ? 0 : i % j; // the smallest whole number % -1 overflows, though the remainder is 0
    default:
        return std::nullopt;
    }
}

QVariant arithmetic(ExpressionNode::Operator op, const QVariant &a, const QVariant &b)
{
    const auto x = reportNumber(a), y = reportNumber(b);
    // + joins texts when either side is no number and neither is null: "a" + 1 gives "a1". "a" +
    // null falls through to the next check and gives null.
    if (op == ExpressionNode::Operator::Add && (!x || !y) && !a.isNull() && !b.isNull())
        return reportValueText(a) + reportValueText(b);
    // Every other operator with a non-number side, and + with a null side, gives null.
    if (!x || !y)
        return {};
    // Division has no whole case, so 7 / 2 gives the double 3.5, while 7 % 2 stays whole and gives
    // 1. A whole overflow also lands in the double switch below.
    if (isWhole(a) && isWhole(b))
        if (const auto whole = wholeArithmetic(op, a.toLongLong(), b.toLongLong()))
            return *whole;
    switch (op) {
    case ExpressionNode::Operator::Add:
        return *x + *y;
    case ExpressionNode::Operator::Subtract:
        return *x - *y;
    case ExpressionNode::Operator::Multiply:
        return *x * *y;
    case ExpressionNode::Operator::Divide:
        // A zero divisor gives null rather than infinity or NaN.
        return *y == 0 ? QVariant() : QVariant(*x / *y);
    case ExpressionNode::Operator::Modulo:
        // fmod keeps the dividend's sign and works on fractions: 7.5 % 2 gives 1.5 and -7 % 2.0
        // gives -1.
        return *y == 0 ? QVariant() : QVariant(std::fmod(*x, *y));
    default:
        return {};
    }
}

QVariant evaluateNode(const ExpressionNode &n, const ExpressionContext &c);

QVariant evaluateBinary(const ExpressionNode &n, const ExpressionContext &c)
{
    const QVariant a = evaluateNode(*n.args[0], c);
    // AND and OR stop after the left side when it decides the result, so a guard such as x <> 0
    // AND 10 / x > 1 never evaluates the right side. Both always return a bool.
    if (n.op == ExpressionNode::Operator::And && !reportTruth(a))
        return false;
    if (n.op == ExpressionNode::Operator::Or && reportTruth(a))
        return true;
    const QVariant b = evaluateNode(*n.args[1], c);
    switch (n.op) {
    case ExpressionNode::Operator::And:
    case ExpressionNode::Operator::Or:
        return reportTruth(b);
    case ExpressionNode::Operator::Join:
        return reportValueText(a) + reportValueText(b);
    case ExpressionNode::Operator::Equal:
        // Null equals only null, so = with one null side is false and <> is true. The ordering
        // comparisons below are false whenever either side is null.
        return a.isNull() || b.isNull() ? a.isNull() && b.isNull() : compareValues(a, b) == 0;
    case ExpressionNode::Operator::NotEqual:
        return a.isNull() || b.isNull() ? a.isNull() != b.isNull() : compareValues(a, b) != 0;
    case ExpressionNode::Operator::Less:
        return !a.isNull() && !b.isNull() && compareValues(a, b) < 0;
    case ExpressionNode::Operator::LessOrEqual:
        return !a.isNull() && !b.isNull() && compareValues(a, b) <= 0;
    case ExpressionNode::Operator::Greater:
        return !a.isNull() && !b.isNull() && compareValues(a, b) > 0;
    case ExpressionNode::Operator::GreaterOrEqual:
        return !a.isNull() && !b.isNull() && compareValues(a, b) >= 0;
    case ExpressionNode::Operator::Add:
    case ExpressionNode::Operator::Subtract:
    case ExpressionNode::Operator::Multiply:
    case ExpressionNode::Operator::Divide:
    case ExpressionNode::Operator::Modulo:
        return arithmetic(n.op, a, b);
    }
    return {};
}

QVariant datePart(ExpressionNode::Function f, const QVariant &v)
{
    // A value that reportDateTime cannot read gives null. The default branch serves MINUTE, the
    // only date function left. Parts are qint64, so they take whole arithmetic.
    const QDateTime dt = reportDateTime(v);
    if (!dt.isValid())
        return {};
    switch (f) {
    case ExpressionNode::Function::Year:
        return qint64(dt.date().year());
    case ExpressionNode::Function::Month:
        return qint64(dt.date().month());
    case ExpressionNode::Function::Day:
        return qint64(dt.date().day());
    case ExpressionNode::Function::Hour:
        return qint64(dt.time().hour());
    default:
        return qint64(dt.time().minute());
    }
}

// A character position or count from any number: whole, and far inside qint64 so that the
// arithmetic on it cannot overflow; no number gives the fallback.
qint64 position(std::optional<double> number, qint64 fallback)
{
    // For example, a start of 1e300 clamps to 1e18, and start - 1 in SUBSTR still fits.
    if (!number || std::isnan(*number))
        return fallback;
    constexpr double limit = 1e18;
    return qint64(std::clamp(*number, -limit, limit));
}

QVariant evaluateCall(const ExpressionNode &n, const ExpressionContext &c)
{
    if (n.function == ExpressionNode::Function::Aggregate)
        return c.aggregates ? c.aggregates->aggregate(n.aggregate, c) : QVariant();
    if (n.function == ExpressionNode::Function::Iif)
        return evaluateNode(*n.args[reportTruth(evaluateNode(*n.args[0], c)) ? 1 : 2], c);
    const QVariant a = evaluateNode(*n.args[0], c);
    switch (n.function) {
    case ExpressionNode::Function::Upper:
        return reportValueText(a).toUpper();
    case ExpressionNode::Function::Lower:
        return reportValueText(a).toLower();
    case ExpressionNode::Function::Trim:
        return reportValueText(a).trimmed();
    case ExpressionNode::Function::Length:
        return qint64(reportValueText(a).size());
    case ExpressionNode::Function::Substr: {
        // SUBSTR counts from 1: SUBSTR("report", 2, 3) takes mid(1, 3), which is "epo". A start of
        // 0 or less begins at the first character, and a non-number start means 1. A negative
        // length takes the rest, while a length that is no number gives an empty text.
        const qint64 start = position(reportNumber(evaluateNode(*n.args[1], c)), 1);
        const qint64 length = n.args.size() > 2 ? position(reportNumber(evaluateNode(*n.args[2], c)), 0) : -1;
        return reportValueText(a).mid(std::max<qint64>(0, start - 1), length < 0 ? -1 : length);
    }
    case ExpressionNode::Function::Year:
    case ExpressionNode::Function::Month:
    case ExpressionNode::Function::Day:
    case ExpressionNode::Function::Hour:
    case ExpressionNode::Function::Minute:
        return datePart(n.function, a);
    case ExpressionNode::Function::Round: {
        const auto x = reportNumber(a);
        if (!x)
            return {};
        // Scales by 10 to the power of the decimals, rounding halves away from zero. ROUND(1.25,
        // 1) is round(12.5) / 10, which is 1.3, and ROUND(1234, -2) gives 1200. Decimals that are
        // no number count as 0, and the result is always a double.
        const double scale = std::pow(10.0,
                                      n.args.size() > 1 ? reportNumber(evaluateNode(*n.args[1], c)).value_or(0) : 0);
        return std::round(*x * scale) / scale;
    }
    case ExpressionNode::Function::Abs: {
        // The smallest qint64 goes to the double path below.
        if (isWhole(a) && a.toLongLong() != std::numeric_limits<qint64>::min()) // whose opposite does not fit
            return std::abs(a.toLongLong());
        const auto x = reportNumber(a);
        return x ? QVariant(std::abs(*x)) : QVariant();
    }
    case ExpressionNode::Function::Format:
        // The pattern was parsed once by the parser, since it must be a constant. When apply gives
        // no text, the plain text is shown.
        return n.format.apply(a).value_or(reportValueText(a));
    case ExpressionNode::Function::Iif:
    case ExpressionNode::Function::Aggregate:
        break; // evaluated above, before their first argument
    }
    return {};
}

QVariant evaluateField(const ExpressionNode &n, const ExpressionContext &c)
{
    // The set and row follow the node's detail flag. A row outside the set, including the -1 of a
    // context without a row, gives null.
    const ReportDataSet *set = n.onDetail ? c.detail : c.data;
    const int row = n.onDetail ? c.detailRow : c.row;
    if (!set || row < 0 || row >= set->rowCount())
        return {};
    // The column is cached in the node's mutable fields and looked up again whenever the context
    // supplies a different set. So detail fields, bound with no set, resolve on first use, and one
    // tree can read several data sets.
    if (n.boundSet != set) {
        n.boundSet = set;
        n.column = set->columnIndex(n.name);
    }
    return n.column >= 0 ? set->value(row, n.column) : QVariant();
}

QVariant evaluateNode(const ExpressionNode &n, const ExpressionContext &c)
{
    switch (n.kind) {
    case ExpressionNode::Constant:
        return n.value;
    case ExpressionNode::Field:
        return evaluateField(n, c);
    case ExpressionNode::System:
        switch (n.system) {
        case ExpressionNode::SystemValue::Page:
            return qint64(c.page);
        case ExpressionNode::SystemValue::TotalPages:
            return qint64(c.totalPages);
        case ExpressionNode::SystemValue::Line:
            return qint64(c.line);
        case ExpressionNode::SystemValue::Date:
            return c.date;
        case ExpressionNode::SystemValue::Time:
            return c.time;
        }
        return {};
    case ExpressionNode::Variable:
        // A bound variable evaluates its defining tree in the same context, rows and page
        // included.
        return n.target ? evaluateNode(*n.target, c) : QVariant();
    case ExpressionNode::Not:
        return !reportTruth(evaluateNode(*n.args[0], c));
    case ExpressionNode::Negate:
        // Negation is 0 - value: it stays whole for whole values, goes to double only for the
        // smallest qint64, and gives null for a non-number.
        return arithmetic(ExpressionNode::Operator::Subtract, qint64(0), evaluateNode(*n.args[0], c));
    case ExpressionNode::Binary:
        return evaluateBinary(n, c);
    case ExpressionNode::Call:
        return evaluateCall(n, c);
    }
    return {};
}

} // namespace

QVariant evaluateExpression(const ExpressionNode &node, const ExpressionContext &context)
{
    return evaluateNode(node, context);
}

bool reportTruth(const QVariant &value)
{
    // A text is false only when empty or exactly "0", so "0.0" and "false" are true. Any other
    // value is true only when reportNumber reads a number other than 0.
    if (value.typeId() == QMetaType::QString)
        return !value.toString().isEmpty() && value.toString() != QLatin1String("0");
    const auto number = reportNumber(value);
    return number && *number != 0;
}

QVariant ReportExpression::evaluate(const ExpressionContext &context) const
{
    // Goes through root(), so anything but a single, fully bound expression evaluates to null.
    const ExpressionNode *node = root();
    return node ? evaluateNode(*node, context) : QVariant();
}

bool ReportExpression::isTrue(const ExpressionContext &context) const
{
    return reportTruth(evaluate(context));
}

QString ReportExpression::expand(const ExpressionContext &c) const
{
    QString out;
    for (const Part &part : m_parts) {
        // Literal runs and brackets that are unknown or invalid print exactly as written.
        if (!part.node || part.unknown) {
            out += part.text;
            continue;
        }
        const QVariant value = evaluateNode(*part.node, c);
        // The format applies to each bracket's value on its own, never to the literal text around
        // it.
        out += m_format.isEmpty() ? reportValueText(value) : m_format.apply(value).value_or(reportValueText(value));
    }
    return out;
}

} // namespace tarvo
