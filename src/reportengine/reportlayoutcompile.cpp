/*
 * Turns the template into compiled bands, groups and variables before layout: each expression is
 * parsed, bound to the data set and names, and checked, and any error throws ParseError at its
 * template line through fail. All variables are entered into m_names and checked for cycles before
 * any is bound, so a variable may refer to one declared after it. Groups are compiled one per
 * level, their header and footer carrying the group's index; items get their print conditions,
 * highlight styles, expressions and, for growing texts, font metrics on the reference device.
 */
#include "reportengine/reportlayouter.h"

namespace tarvo::reportlayout {

BandScope Layouter::scopeOf(BandType type)
{
    // Group and detail scopes are set by the callers of compile, not here.
    return type == BandType::PageHeader || type == BandType::PageFooter ? BandScope::Page : BandScope::Report;
}

// Parses and binds; an unknown function or a wrong argument count is an error at `line`.
void Layouter::prepareExpression(ReportExpression &e, int line)
{
    // Parse errors are reported before binding is tried.
    if (!e.errors().isEmpty())
        fail(line, e.errors().join(QStringLiteral("; ")));
    e.bind(m_data, m_names);
    for (const AggregateCall *call : e.aggregates()) {
        // An aggregate scope must be empty, "report", "page" or the name of a group, ignoring
        // case.
        if (!call->scope.isEmpty() && call->scope.compare(QLatin1String("report"), Qt::CaseInsensitive) != 0
            && call->scope.compare(QLatin1String("page"), Qt::CaseInsensitive) != 0 && groupNamed(call->scope) < 0)
            fail(line, QStringLiteral("no group is named \"%1\"").arg(call->scope));
    }
}

ReportExpression Layouter::condition(const QString &text, int line)
{
    ReportExpression e = ReportExpression::parseExpression(text);
    prepareExpression(e, line);
    // Text that parsed to nothing usable fails here instead of printing blank.
    if (!e.isEmpty() && !e.root())
        fail(line, QStringLiteral("\"%1\" names something the report lacks").arg(text));
    return e;
}

void Layouter::compileVariables()
{
    for (const ReportVariable &v : m_tpl.variables) {
        m_variables.push_back(ReportExpression::parseExpression(v.expression));
        if (!m_variables.back().errors().isEmpty())
            fail(v.line, m_variables.back().errors().join(QStringLiteral("; ")));
        m_names.variables.insert(v.name.toLower(), m_variables.back().root());
    }
    // A variable that reaches itself through others would evaluate forever.
    for (qsizetype i = 0; i < m_tpl.variables.size(); ++i) {
        // Each variable starts its own depth-first walk through the variables it refers to.
        QStringList path{m_tpl.variables[i].name};
        checkCycle(path);
    }
    for (qsizetype i = 0; i < m_tpl.variables.size(); ++i)
        prepareExpression(m_variables[i], m_tpl.variables[i].line);
}

void Layouter::checkCycle(QStringList &path)
{
    // A name that is no variable, such as a field, ends the walk at the next check.
    const auto it = std::find_if(m_tpl.variables.begin(), m_tpl.variables.end(), [&](const ReportVariable &v) {
        return v.name.compare(path.last(), Qt::CaseInsensitive) == 0;
    });
    if (it == m_tpl.variables.end())
        return;
    for (const QString &next : m_variables[it - m_tpl.variables.begin()].variableNames()) {
        // If a refers to b and b refers to a, the path [a, b] meets a again and fails with "a -> b
        // -> a".
        if (path.contains(next, Qt::CaseInsensitive))
            fail(it->line, QStringLiteral("the variables %1 refer to each other in a cycle")
                               .arg(path.join(QStringLiteral(" -> ")) + QStringLiteral(" -> ") + next));
        path << next;
        checkCycle(path);
        // Backtracks so sibling branches do not see this name in their path.
        path.removeLast();
    }
}

int Layouter::groupNamed(const QString &name) const
{
    for (qsizetype i = 0; i < m_tpl.groups.size(); ++i) {
        if (m_tpl.groups[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void Layouter::compileGroup(const ReportGroup &g)
{
    CompiledGroup cg;
    cg.source = &g;
    // The index the group takes once appended, passed to its header and footer bands.
    const int level = int(m_groups.size());
    cg.condition = condition(g.condition, g.line);
    // Every field of this data set that the group condition names must be one of its columns.
    for (const QString &field : cg.condition.fieldNames(m_data.name())) {
        if (m_data.columnIndex(field) < 0)
            fail(g.line, QStringLiteral("group \"%1\" is on the field \"%2\" that data set \"%3\" lacks")
                             .arg(g.name, field, m_data.name()));
    }
    m_groups << cg;
    // Headers are whole-scope so their totals cover the whole group; footers are not.
    m_groups.last().header = compile(optionalBand(g.header), BandScope::Group, level, true);
    m_groups.last().footer = compile(optionalBand(g.footer), BandScope::Group, level, false);
}

const ReportItem *Layouter::restyled(const ReportItem &item, const ReportHighlight &h)
{
    // A copy carrying whichever of colour, fill and bold the highlight sets; m_styles is a deque,
    // so pushing back leaves the returned pointer valid.
    ReportItem styled = item;
    if (h.colour.isValid())
        styled.colour = h.colour;
    if (h.fill.isValid())
        styled.fill = h.fill;
    if (h.bold)
        styled.bold = *h.bold;
    m_styles.push_back(styled);
    return &m_styles.back();
}

CompiledBand Layouter::compile(const ReportBand *band, BandScope scope, int group, bool wholeScope)
{
    CompiledBand c;
    c.band = band;
    c.scope = scope;
    c.group = group;
    c.wholeScope = wholeScope;
    // A missing band still compiles, with its scope and group, to an empty band that never prints.
    if (!band)
        return c;
    c.printIf = condition(band->printIf, band->line);
    for (const ReportItem &item : band->items) {
        CompiledItem ci;
        ci.item = &item;
        ci.printIf = condition(item.printIf, item.line);
        for (const ReportHighlight &h : item.highlights)
            ci.highlights << std::make_pair(condition(h.condition, item.line), restyled(item, h));
        if (item.kind == ItemKind::Text) {
            ci.expression = ReportExpression::parse(item.text);
            prepareExpression(ci.expression, item.line);
            QString problem;
            ci.expression.setFormat(DisplayFormat::parse(item.format, &problem));
            ci.usesTotalPages = ci.expression.usesTotalPages();
            ci.usesPageAggregates = ci.expression.usesPageAggregates();
            // Growing texts need metrics on the reference device and a table of advances for
            // characters below U+0180, which ownFontWidth sums.
            if (item.grow) {
                ci.metrics.emplace(item.qfont(), &m_device);
                ci.advances.resize(kOwnFontCharacters);
                for (char16_t code = 0; code < kOwnFontCharacters; ++code)
                    ci.advances[code] = ci.metrics->horizontalAdvance(QChar(code));
            }
        } else if (item.kind == ItemKind::Image && !item.field.isEmpty()) {
            // A field the data set lacks gives -1.
            ci.imageColumn = m_data.columnIndex(item.field);
        } else if (item.kind == ItemKind::Barcode) {
            // A barcode's value is one expression, checked through condition.
            ci.expression = condition(item.value, item.line);
            ci.usesTotalPages = ci.expression.usesTotalPages();
            ci.usesPageAggregates = ci.expression.usesPageAggregates();
        }
        c.items << ci;
    }
    return c;
}

double Layouter::bandHeightOf(BandType type) const
{
    const CompiledBand &b = m_bands[int(type)];
    // An absent band counts as 0 mm.
    return b.band ? b.band->height : 0;
}

} // namespace tarvo::reportlayout
