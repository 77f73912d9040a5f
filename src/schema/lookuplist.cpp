/*
 * Builds the SELECT for a lookup combo box and turns each row of its result into the box's text.
 * lookupFields takes the column names out of dbField, and lookupQuery selects id and those
 * columns, optionally ordered by them. LookupDisplay resolves each column's index from the query
 * once, then formats rows. For a template it tries three ways in turn: splicing stored ASCII bytes
 * into precomputed pieces, splicing decoded values into the pieces, and replacing the field names
 * one after another in the template text.
 */
#include "schema/lookuplist.h"

#include "schema/localeorder.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

namespace tarvo {

namespace {

bool isTemplate(const QString &dbField)
{
    // One stray brace is enough to make dbField a template: "name}" is a template that yields no
    // fields.
    return dbField.contains(QLatin1Char('{')) || dbField.contains(QLatin1Char('}'));
}

} // namespace

QStringList lookupFields(const QString &dbField)
{
    if (!isTemplate(dbField))
        return {dbField};
    QStringList fields;
    QString rest = dbField;
    // Each pass takes the first '{' and the first '}' and removes that span, so "{a} {b}" yields a
    // then b, and "{a{b}}" yields "a{b".
    while (rest.contains(QLatin1Char('{')) && rest.contains(QLatin1Char('}'))) {
        const int open = rest.indexOf(QLatin1Char('{'));
        const int close = rest.indexOf(QLatin1Char('}'));
        // A '}' before the first '{' ends the scan, so "}{a}" yields no fields.
        if (close < open)
            break;
        // An empty pair of braces names no column.
        if (close > open + 1)
            fields << rest.mid(open + 1, close - open - 1);
        rest.remove(open, close - open + 1);
    }
    return fields;
}

SqlStatement lookupQuery(const QString &table, const QString &dbField, bool sort)
{
    const QStringList fields = lookupFields(dbField);
    // id is always the first column; the fields follow in template order under their own names,
    // which LookupDisplay later resolves with columnIndex.
    SqlStatement query(QStringLiteral("SELECT id, ") + fields.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
                       + table);
    if (!sort)
        return query;
    // A template cannot be appended after ORDER BY as it stands; its columns, in template order,
    // can. Text columns sort in the user's language.
    query.sql(QStringLiteral(" ORDER BY "));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            query.sql(QStringLiteral(","));
        // Catalogue text columns go through inUsersOrder; every other column sorts by its stored
        // value.
        if (sortsInUsersOrder(table, fields[i]))
            query.inUsersOrder(fields[i]);
        else
            query.sql(fields[i]);
    }
    return query;
}

namespace {

int fieldIndex(const QStringList &fields, QStringView name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (QStringView(fields[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool namesAFieldTwice(const QStringList &fields)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fieldIndex(fields, fields[i]) != i)
            return true;
    return false;
}

bool hasBrace(const QString &text)
{
    return text.contains(QLatin1Char('{')) || text.contains(QLatin1Char('}'));
}

} // namespace

LookupDisplay::LookupDisplay(const QString &dbField, const SqlQuery &query)
    : m_template(dbField), m_fields(lookupFields(dbField)), m_isTemplate(isTemplate(dbField))
{
    for (const QString &field : m_fields)
        m_columns << query.columnIndex(field);
    // Plain columns, and templates that name a field twice, leave m_pieces empty, which sends
    // text() to the one-by-one replacement.
    if (!m_isTemplate || namesAFieldTwice(m_fields))
        return;
    QString literal;
    for (qsizetype i = 0; i < m_template.size(); ++i) {
        // Only a '{' whose text up to the next '}' is a known field starts a field piece. Any
        // other character, including unmatched braces and braces around unknown names, goes into
        // the literal.
        const qsizetype close = m_template[i] == u'{' ? m_template.indexOf(u'}', i + 1) : -1;
        const int field = close < 0 ? -1 : fieldIndex(m_fields, QStringView(m_template).sliced(i + 1, close - i - 1));
        if (field < 0) {
            literal += m_template[i];
            continue;
        }
        // std::exchange hands over the literal gathered so far and leaves it empty, so literals
        // and fields alternate: "{a}, {b}" gives "", a, ", ", b, "".
        m_pieces.append({std::exchange(literal, QString()), -1});
        m_pieces.append({QString(), field});
        i = close;
    }
    // The trailing literal is appended even when empty, so every template that gets here ends with
    // non-empty m_pieces.
    m_pieces.append({literal, -1});
    for (const Piece &piece : std::as_const(m_pieces)) {
        m_literalLength += piece.literal.size();
        // Recorded so the ASCII path knows whether the literals alone may need display-case
        // normalisation.
        m_literalsNonLatin = m_literalsNonLatin || isNonLatin(piece.literal);
    }
}

QString LookupDisplay::text(const SqlQuery &row) const
{
    if (!m_isTemplate) // the box shows the column's value as it is
        return shownValue(row, m_columns[0]);
    // nullopt comes back whenever m_pieces is empty or some value is not brace-free ASCII; the
    // code below then works on decoded texts.
    if (std::optional<QString> direct = asciiValuesPutIn(row))
        return *direct;
    QStringList values;
    values.reserve(m_fields.size());
    for (const int column : m_columns)
        values << (column < 0 ? QString() : row.text(column));
    // With a brace in a value, sequential replacement can form new field names, so splicing into
    // the pieces could give a different text; the one-by-one path keeps that behaviour.
    if (m_pieces.isEmpty() || std::any_of(values.begin(), values.end(), hasBrace))
        return NormalizeDisplayCase(replacedOneByOne(values));
    QString text;
    for (const Piece &piece : m_pieces)
        text += piece.field < 0 ? piece.literal : values[piece.field];
    return NormalizeDisplayCase(text);
}

// Lists are long and mostly ASCII: such a value goes in without a text of its own.
QString LookupDisplay::shownValue(const SqlQuery &row, int column)
{
    if (column < 0)
        return {};
    const std::optional<QByteArrayView> utf8 = row.utf8(column);
    // ASCII bytes are already Latin-1, so decoding and NormalizeDisplayCase are skipped for them.
    if (utf8 && isAscii(*utf8))
        return QString::fromLatin1(*utf8);
    return NormalizeDisplayCase(row.text(column));
}

// The template with its fields put in straight from the stored bytes, when every value is ASCII
// without braces; nullopt otherwise.
std::optional<QString> LookupDisplay::asciiValuesPutIn(const SqlQuery &row) const
{
    if (m_pieces.isEmpty())
        return std::nullopt;
    QVarLengthArray<QByteArrayView, 8> values;
    qsizetype length = 0;
    for (const int column : m_columns) {
        // A column missing from the query counts as an empty value here, as it does in text().
        const std::optional<QByteArrayView> utf8 = column < 0 ? QByteArrayView() : row.utf8(column);
        if (!utf8 || !isAscii(*utf8) || utf8->contains('{') || utf8->contains('}'))
            return std::nullopt;
        values.append(*utf8);
        length += utf8->size();
    }
    QString text;
    // Reserved to the exact total, literal lengths plus value byte counts, since each ASCII byte
    // becomes one QChar.
    text.reserve(length + m_literalLength);
    for (const Piece &piece : m_pieces) {
        if (piece.field < 0)
            text += piece.literal;
        else
            text += QLatin1StringView(values[piece.field].data(), values[piece.field].size());
    }
    // The values are ASCII, so normalisation runs only when the constructor found a literal for
    // which isNonLatin holds.
    return m_literalsNonLatin ? NormalizeDisplayCase(text) : text;
}

// Replacements work on the result of the previous ones, as the template rule says.
QString LookupDisplay::replacedOneByOne(const QStringList &values) const
{
    QString text = m_template;
    for (int i = 0; i < m_fields.size(); ++i) {
        // With template "{a}{b}" and values "x{b}" and "y", step one gives "x{b}{b}" and step two
        // gives "xyy". Once no '{' remains, later names are replaced bare, case-insensitively,
        // wherever they occur.
        const QString pattern = text.contains(QLatin1Char('{')) ? QLatin1Char('{') + m_fields[i] + QLatin1Char('}')
                                                                : m_fields[i];
        if (!pattern.isEmpty())
            text.replace(pattern, values[i], Qt::CaseInsensitive);
    }
    return text;
}

} // namespace tarvo
