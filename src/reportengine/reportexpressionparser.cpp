/*
 * Turns template text into a ReportExpression. parse splits a text into literal runs and bracketed
 * expressions, and parseExpression takes one bare expression. Both hand each expression to Parser,
 * a recursive descent whose levels run from loosest to tightest: OR, AND, NOT, comparisons, + - &,
 * * / %, unary minus, then primaries. A SyntaxError turns a bracket into literal text. Unknown
 * functions and wrong argument counts are collected as errors and mark the part invalid. The two
 * tables also feed the expression editor's lists.
 */
#include "reportengine/reportexpressionnode.h"

#include <algorithm>

namespace tarvo {

namespace {

struct FunctionInfo {
    const char *name;
    const char *arguments; // how the expression editor hints at them
    ExpressionNode::Function function;
    int minArgs, maxArgs;
    // Read only for rows whose function is Aggregate.
    AggregateKind aggregate = AggregateKind::Sum;
};

// Calls are matched by upper-cased name against this table, and their argument counts are checked
// against minArgs and maxArgs. expressionFunctions lists the rows in this order.
const FunctionInfo functions[] = {
    {"IIF", "condition, then, else", ExpressionNode::Function::Iif, 3, 3},
    {"UPPER", "text", ExpressionNode::Function::Upper, 1, 1},
    {"LOWER", "text", ExpressionNode::Function::Lower, 1, 1},
    {"TRIM", "text", ExpressionNode::Function::Trim, 1, 1},
    {"LENGTH", "text", ExpressionNode::Function::Length, 1, 1},
    {"SUBSTR", "text, start[, length]", ExpressionNode::Function::Substr, 2, 3},
    {"YEAR", "date", ExpressionNode::Function::Year, 1, 1},
    {"MONTH", "date", ExpressionNode::Function::Month, 1, 1},
    {"DAY", "date", ExpressionNode::Function::Day, 1, 1},
    {"HOUR", "date", ExpressionNode::Function::Hour, 1, 1},
    {"MINUTE", "date", ExpressionNode::Function::Minute, 1, 1},
    {"ROUND", "number[, decimals]", ExpressionNode::Function::Round, 1, 2},
    {"ABS", "number", ExpressionNode::Function::Abs, 1, 1},
    {"FORMAT", "value, \"format\"", ExpressionNode::Function::Format, 2, 2},
    {"SUM", "value[, scope]", ExpressionNode::Function::Aggregate, 1, 2, AggregateKind::Sum},
    {"COUNT", "[value][, scope]", ExpressionNode::Function::Aggregate, 0, 2, AggregateKind::Count},
    {"AVG", "value[, scope]", ExpressionNode::Function::Aggregate, 1, 2, AggregateKind::Avg},
    {"MIN", "value[, scope]", ExpressionNode::Function::Aggregate, 1, 2, AggregateKind::Min},
    {"MAX", "value[, scope]", ExpressionNode::Function::Aggregate, 1, 2, AggregateKind::Max},
};

// A name is compared with these case-insensitively, only after it turned out to be neither a field
// nor a call. So "date" is a system value, but "Date()" is an unknown function.
const std::pair<const char *, ExpressionNode::SystemValue> systemValues[] = {
    {"Page#", ExpressionNode::SystemValue::Page},
    {"TotalPages#", ExpressionNode::SystemValue::TotalPages},
    {"Line#", ExpressionNode::SystemValue::Line},
    {"Date", ExpressionNode::SystemValue::Date},
    {"Time", ExpressionNode::SystemValue::Time}};

struct SyntaxError {
    QString message;
};

// Recursive descent over one expression; throws SyntaxError for text that is no expression and
// collects unknown functions and wrong argument counts in `errors`. Its own recursion and the
// height of the tree are bounded, far beyond written expressions, so that no text exhausts the stack.
class Parser {
    // Bounds both the parser's recursion through Nesting and the height of the finished tree
    // through withArgs.
    static constexpr int maxNesting = 200;

    // Counts one level of the parser's recursion while it lives.
    class Nesting {
    public:
        explicit Nesting(Parser &parser) : m_parser(parser)
        {
            // A throw here skips this object's destructor, leaving the count raised. Each Parser
            // does one parseAll and is dropped after a SyntaxError.
            if (++m_parser.m_nesting > maxNesting)
                m_parser.fail(QStringLiteral("nested more than %1 deep").arg(maxNesting));
        }
        ~Nesting() { --m_parser.m_nesting; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_parser;
    };

public:
    // `offset`: where `text` begins in the template's text, for the places of text constants.
    Parser(const QString &text, QStringList &errors, qsizetype offset = 0)
        : m_text(text), m_errors(errors), m_offset(offset)
    {
    }

    NodePtr parseAll()
    {
        NodePtr node = parseOr();
        skipSpace();
        // Text left after a complete expression is a syntax error: in "1 2", parsing stops at "2".
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos)));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &message) { throw SyntaxError{message}; }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool accept(const char *token)
    {
        skipSpace();
        const QLatin1String t(token);
        // Tokens match case-insensitively, so "and", "Or" and "not" are operators. The boundary
        // check below applies only to tokens that start with a letter; symbols like "-" need none.
        if (!m_text.mid(m_pos, t.size()).startsWith(t, Qt::CaseInsensitive))
            return false;
        // Word operators need a word boundary: "ORDER" is no OR.
        if (QChar(t.front()).isLetter() && m_pos + t.size() < m_text.size()
            && (m_text[m_pos + t.size()].isLetterOrNumber() || m_text[m_pos + t.size()] == QLatin1Char('_')))
            return false;
        m_pos += t.size();
        return true;
    }

    NodePtr withArgs(NodePtr n, QList<NodePtr> args)
    {
        // A node is one taller than its tallest argument, and leaves are 1. For example, 1 + 2 * 3
        // gives the * node height 2 and the + node height 3. Long chains like 1+1+...+1 are built
        // in a loop without raising the nesting count, so this height check is what bounds the
        // recursive walks over them.
        for (const NodePtr &arg : args)
            n->height = std::max(n->height, arg->height + 1);
        if (n->height > maxNesting)
            fail(QStringLiteral("nested more than %1 deep").arg(maxNesting));
        n->args = std::move(args);
        return n;
    }

    NodePtr binary(ExpressionNode::Operator op, NodePtr left, NodePtr right)
    {
        auto n = std::make_shared<ExpressionNode>();
        n->kind = ExpressionNode::Binary;
        n->op = op;
        return withArgs(n, {std::move(left), std::move(right)});
    }

    template <size_t N>
    NodePtr parseLevel(const std::pair<const char *, ExpressionNode::Operator> (&ops)[N], NodePtr (Parser::*next)(),
                       bool repeat = true)
    {
        // Operators of one level associate to the left: a - b - c becomes (a - b) - c. Within a
        // level, tokens are tried in array order and the first match wins.
        NodePtr left = (this->*next)();
        for (bool found = true; found;) {
            found = false;
            for (const auto &[token, op] : ops) {
                if (accept(token)) {
                    left = binary(op, left, (this->*next)());
                    found = repeat;
                    break;
                }
            }
        }
        return left;
    }

    NodePtr parseOr()
    {
        // Every recursive cycle of the grammar passes through parseOr (parentheses and call
        // arguments), parseNot or parseUnary, so counting these three bounds the stack.
        const Nesting nesting(*this);
        static const std::pair<const char *, ExpressionNode::Operator> ops[] = {{"OR", ExpressionNode::Operator::Or}};
        return parseLevel(ops, &Parser::parseAnd);
    }
    NodePtr parseAnd()
    {
        static const std::pair<const char *, ExpressionNode::Operator> ops[] = {{"AND", ExpressionNode::Operator::And}};
        return parseLevel(ops, &Parser::parseNot);
    }
    NodePtr parseNot()
    {
        // NOT recurses into itself, so NOT NOT x works. NOT binds looser than comparisons: NOT a =
        // b means NOT (a = b).
        if (!accept("NOT"))
            return parseComparison();
        const Nesting nesting(*this);
        auto n = std::make_shared<ExpressionNode>();
        n->kind = ExpressionNode::Not;
        return withArgs(n, {parseNot()});
    }
    NodePtr parseComparison()
    {
        // Longer tokens first, so "<=" is not read as "<".
        static const std::pair<const char *, ExpressionNode::Operator> ops[] = {
            {"<=", ExpressionNode::Operator::LessOrEqual}, {">=", ExpressionNode::Operator::GreaterOrEqual},
            {"<>", ExpressionNode::Operator::NotEqual},    {"!=", ExpressionNode::Operator::NotEqual},
            {"==", ExpressionNode::Operator::Equal},       {"=", ExpressionNode::Operator::Equal},
            {"<", ExpressionNode::Operator::Less},         {">", ExpressionNode::Operator::Greater}};
        // "!=" and "==" are also accepted. With repeat false, a comparison takes only one
        // operator, so in "1 < 2 < 3" the rest "< 3" reaches parseAll and is rejected.
        return parseLevel(ops, &Parser::parseSum, false);
    }
    NodePtr parseSum()
    {
        // Here "-" is the binary operator; a minus where an operand is expected is read by
        // parseUnary.
        static const std::pair<const char *, ExpressionNode::Operator> ops[] = {{"+", ExpressionNode::Operator::Add},
                                                                                {"-",
                                                                                 ExpressionNode::Operator::Subtract},
                                                                                {"&", ExpressionNode::Operator::Join}};
        return parseLevel(ops, &Parser::parseProduct);
    }
    NodePtr parseProduct()
    {
        static const std::pair<const char *, ExpressionNode::Operator> ops[] = {{"*",
                                                                                 ExpressionNode::Operator::Multiply},
                                                                                {"/", ExpressionNode::Operator::Divide},
                                                                                {"%",
                                                                                 ExpressionNode::Operator::Modulo}};
        return parseLevel(ops, &Parser::parseUnary);
    }
    NodePtr parseUnary()
    {
        // A minus at an operand's start is unary, as in 2 * -3. It nests, so --3 is 3.
        if (!accept("-"))
            return parsePrimary();
        const Nesting nesting(*this);
        auto n = std::make_shared<ExpressionNode>();
        n->kind = ExpressionNode::Negate;
        return withArgs(n, {parseUnary()});
    }

    QString readString()
    {
        // Called at an opening quote, which may be either kind. Doubling that quote inside stands
        // for one: 'it''s' reads as it's. The other kind of quote is plain text.
        const QChar quote = m_text[m_pos++];
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c != quote) {
                out += c;
            } else if (m_pos < m_text.size() && m_text[m_pos] == quote) {
                out += c;
                ++m_pos;
            } else {
                return out;
            }
        }
        // Reaching the end without the closing quote is a syntax error.
        fail(QStringLiteral("a text is not closed"));
    }

    // '#' counts as a name character, so Page#, TotalPages# and Line# are read as one name.
    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

    NodePtr parsePrimary()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("the expression ends too early"));
        auto n = std::make_shared<ExpressionNode>();
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('(')) {
            ++m_pos;
            // Parentheses make no node of their own; their content is returned as the operand.
            NodePtr inner = parseOr();
            if (!accept(")"))
                fail(QStringLiteral("a \")\" is missing"));
            return inner;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // at and length give the constant's place in the whole template text, quotes included;
            // renameScope replaces exactly that span. In "[SUM(x, "g")]", the bracket's content
            // starts at offset 1 and "g" starts at 7 within it, so at is 8 and length is 3.
            n->at = m_offset + m_pos;
            n->value = readString();
            n->length = m_offset + m_pos - n->at;
            return n;
        }
        if (c.isDigit()) {
            const qsizetype start = m_pos;
            // Digits and dots are read together. "15" becomes a qint64, "1.5" fails as a whole
            // number and becomes a double, and "1.2.3" fails both and is rejected.
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            const QString digits = m_text.mid(start, m_pos - start);
            bool ok = false;
            const qint64 whole = digits.toLongLong(&ok);
            n->value = ok ? QVariant(whole) : QVariant(digits.toDouble(&ok));
            if (!ok)
                fail(QStringLiteral("\"%1\" is no number").arg(digits));
            return n;
        }
        // Names start with a letter or underscore. Any other character, such as a stray ")" or
        // ".5", is a syntax error.
        if (!c.isLetter() && c != QLatin1Char('_'))
            fail(QStringLiteral("unexpected \"%1\"").arg(c));
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        // A name followed at once by a dot and a quote is a field, as in Report."city". The data
        // set's name is kept as written, and bind compares it case-sensitively.
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == QLatin1Char('.')
            && (m_text[m_pos + 1] == QLatin1Char('"') || m_text[m_pos + 1] == QLatin1Char('\''))) {
            ++m_pos;
            n->kind = ExpressionNode::Field;
            n->dataSet = name;
            n->name = readString();
            return n;
        }
        // accept skips spaces first, so "SUM (x)" is a call as well.
        if (accept("("))
            return parseCall(name, n);
        for (const auto &[key, value] : systemValues) {
            if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                n->kind = ExpressionNode::System;
                n->system = value;
                return n;
            }
        }
        // Any other name is a variable. bind resolves it, and an unknown one makes its part print
        // as written.
        n->kind = ExpressionNode::Variable;
        n->name = name;
        return n;
    }

    NodePtr parseCall(const QString &name, NodePtr n)
    {
        n->kind = ExpressionNode::Call;
        // Upper-casing makes function names case-insensitive. The error messages for unknown
        // functions and missing ")" use the name as written.
        n->name = name.toUpper();
        QList<NodePtr> args;
        if (!accept(")")) {
            do
                args << parseOr();
            while (accept(","));
            if (!accept(")"))
                fail(QStringLiteral("a \")\" is missing after the arguments of %1").arg(name));
        }
        // Arguments are attached before the lookup so that the height limit holds even for unknown
        // functions.
        withArgs(n, std::move(args));
        const auto info = std::find_if(std::begin(functions), std::end(functions),
                                       [&](const FunctionInfo &f) { return n->name == QLatin1String(f.name); });
        if (info == std::end(functions)) {
            // The node keeps its default function. The recorded error makes parse and
            // parseExpression mark the part invalid and unknown, so the node is never evaluated.
            m_errors << QStringLiteral("unknown function %1").arg(name);
            return n;
        }
        n->function = info->function;
        if (n->args.size() < info->minArgs || n->args.size() > info->maxArgs) {
            // For example, "SUBSTR takes 2 to 3 arguments, not 1" or "UPPER takes 1 argument(s),
            // not 2".
            m_errors << (info->minArgs == info->maxArgs
                             ? QStringLiteral("%1 takes %2 argument(s), not %3").arg(n->name).arg(info->minArgs)
                             : QStringLiteral("%1 takes %2 to %3 arguments, not %4")
                                   .arg(n->name)
                                   .arg(info->minArgs)
                                   .arg(info->maxArgs))
                            .arg(n->args.size());
            return n;
        }
        // Reached only with a correct argument count, so FORMAT is sure to have its pattern in
        // args[1].
        if (n->function == ExpressionNode::Function::Format)
            constantFormat(*n);
        if (n->function == ExpressionNode::Function::Aggregate)
            aggregateCall(*n, info->aggregate);
        return n;
    }

    void constantFormat(ExpressionNode &n)
    {
        const ExpressionNode &pattern = *n.args[1];
        if (pattern.kind != ExpressionNode::Constant) {
            m_errors << QStringLiteral("the format of FORMAT must be a text such as \"number:#,##0.00\"");
            return;
        }
        QString problem;
        n.format = DisplayFormat::parse(pattern.value.toString(), &problem);
        if (!problem.isEmpty())
            m_errors << problem;
    }

    void aggregateCall(ExpressionNode &n, AggregateKind kind)
    {
        n.aggregate.kind = kind;
        // COUNT() leaves the argument null, which counts rows.
        n.aggregate.argument = n.args.isEmpty() ? nullptr : n.args[0].get();
        if (n.args.size() < 2)
            return;
        const ExpressionNode &scope = *n.args[1];
        // The scope must be a text constant; a computed scope is an error. Only a text scope gets
        // its place recorded, so the others keep scopeAt -1 and renameScope leaves them alone.
        if (scope.kind != ExpressionNode::Constant || scope.value.typeId() != QMetaType::QString)
            m_errors
                << QStringLiteral("the scope of %1 must be a text: \"report\", \"page\" or a group's name").arg(n.name);
        else {
            n.aggregate.scope = scope.value.toString();
            n.aggregate.scopeAt = scope.at;
            n.aggregate.scopeLength = scope.length;
        }
    }

    const QString &m_text;
    QStringList &m_errors;
    qsizetype m_offset = 0;
    qsizetype m_pos = 0;
    int m_nesting = 0;
};

// The index after the "]" closing the bracket that opens at `open`, quotes respected; -1 when
// there is none.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    // A quote hides "]" until the same quote closes it, so [IIF(x, "]", "")] ends at its last
    // bracket.
    QChar quote;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(']')) {
            return i + 1;
        }
    }
    // An apostrophe in plain words ("[it's]") is no quote.
    const qsizetype plain = text.indexOf(QLatin1Char(']'), open);
    // With no "]" at all, the result is -1, and parse prints the rest of the text, from the "[",
    // as written.
    return plain < 0 ? -1 : plain + 1;
}

} // namespace

const QList<ExpressionFunction> &expressionFunctions()
{
    // Built once on first use and kept for the program's life.
    static const QList<ExpressionFunction> list = [] {
        QList<ExpressionFunction> made;
        for (const FunctionInfo &f : functions)
            made << ExpressionFunction{QLatin1String(f.name), f.minArgs, f.maxArgs,
                                       QStringLiteral("%1(%2)").arg(QLatin1String(f.name), QLatin1String(f.arguments))};
        return made;
    }();
    return list;
}

const QStringList &expressionSystemValues()
{
    static const QStringList list = [] {
        QStringList made;
        for (const auto &[name, value] : systemValues)
            made << QLatin1String(name);
        return made;
    }();
    return list;
}

void ReportExpression::addLiteral(const QString &text, bool unknown)
{
    if (text.isEmpty())
        return;
    // Adjacent plain literals merge into one part, while unknown ones stay separate. Example:
    // "a[[b" adds "a", "[" and "b", which end as the single part "a[b".
    if (!m_parts.isEmpty() && !m_parts.last().node && !unknown && !m_parts.last().unknown) {
        m_parts.last().text += text;
        return;
    }
    m_parts << Part{text, nullptr, false, unknown};
}

ReportExpression ReportExpression::parse(const QString &text)
{
    ReportExpression e;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            e.addLiteral(text.mid(pos));
            break;
        }
        e.addLiteral(text.mid(pos, open - pos));
        // "[[" is the only escape; "]" needs none outside a bracket.
        if (open + 1 < text.size() && text[open + 1] == QLatin1Char('[')) {
            e.addLiteral(QStringLiteral("["));
            pos = open + 2;
            continue;
        }
        const qsizetype end = closingBracket(text, open);
        if (end < 0) {
            e.addLiteral(text.mid(open), true);
            break;
        }
        const QString written = text.mid(open, end - open);
        try {
            QStringList errors;
            // The bracket's content is parsed without its brackets. The offset open + 1 makes the
            // places of text constants refer to the whole text.
            NodePtr node = Parser(written.mid(1, written.size() - 2), errors, open + 1).parseAll();
            e.m_errors << errors;
            // A bracket with function errors still becomes an expression part, but it prints as
            // written while its errors are reported.
            e.m_parts << Part{written, node, !errors.isEmpty(), !errors.isEmpty()};
        } catch (const SyntaxError &) {
            // A syntax error records no error: the bracket simply prints as written.
            e.addLiteral(written, true); // plain words in brackets
        }
        pos = end;
    }
    return e;
}

ReportExpression ReportExpression::parseExpression(const QString &expression)
{
    ReportExpression e;
    // A blank expression has no parts, so isEmpty() is true and root() is null.
    if (expression.trimmed().isEmpty())
        return e;
    try {
        NodePtr node = Parser(expression, e.m_errors).parseAll();
        e.m_parts << Part{expression, node, !e.m_errors.isEmpty(), !e.m_errors.isEmpty()};
    } catch (const SyntaxError &error) {
        // Unlike a bracket in text, a bare expression that fails to parse records an error naming
        // the expression.
        e.m_errors << QStringLiteral("%1 in \"%2\"").arg(error.message, expression);
    }
    return e;
}

QString ReportExpression::renameScope(const QString &text, bool bracketed, const QString &from, const QString &to)
{
    const ReportExpression e = bracketed ? parse(text) : parseExpression(text);
    QList<const AggregateCall *> calls = e.aggregates();
    // From the last, so that the places of the others stay.
    std::sort(calls.begin(), calls.end(),
              [](const AggregateCall *a, const AggregateCall *b) { return a->scopeAt > b->scopeAt; });
    // The new name is written in double quotes, with its own quotes doubled, whatever quote the
    // old scope used. In SUM(x, 'Region'), renaming "region" to "Area" gives SUM(x, "Area").
    QString quoted = to;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    QString out = text;
    for (const AggregateCall *call : calls) {
        // The scope matches case-insensitively. Calls whose scope was not a text constant have
        // scopeAt -1 and are skipped.
        if (call->scopeAt >= 0 && call->scope.compare(from, Qt::CaseInsensitive) == 0)
            out.replace(call->scopeAt, call->scopeLength, QLatin1Char('"') + quoted + QLatin1Char('"'));
    }
    return out;
}

QString ReportExpression::fieldReference(const QString &dataSetName, const QString &column)
{
    return QLatin1Char('[') + fieldExpression(dataSetName, column) + QLatin1Char(']');
}

QString ReportExpression::fieldExpression(const QString &dataSetName, const QString &column)
{
    QString escaped = column;
    // Quotes in the column name are doubled, as readString expects: the column a"b becomes
    // Report."a""b".
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QStringLiteral("%1.\"%2\"").arg(dataSetName, escaped);
}

} // namespace tarvo
