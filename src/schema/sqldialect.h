#pragma once
// How one database engine wants SQL written. Tarvo's statements (SqlStatement) take every piece
// that differs between engines from the dialect of the engine that runs them; designer SQL, which
// a project may run on any engine, is read by the rules of all of them (actions/placeholders.h).
// Each engine provides its own (sqliteDialect(), postgresDialect()); the schema it creates and how
// it numbers new rows are the engine's own too (DatabaseEngine::createSchema).
#include <QString>

namespace tarvo {

class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // The marker of the n-th bound value, counted from 1.
    virtual QString parameterMarker(int n) const = 0;
    // `column` matches the LIKE pattern bound at `marker`, ignoring case: the pattern arrives
    // folded by comparableText (schema/textmatch.h), and the column must be compared folded alike.
    virtual QString caseInsensitiveMatch(const QString &column, const QString &marker) const = 0;
    // A column in the select list of a SELECT DISTINCT that is ordered in the user's order;
    // `collate` is " COLLATE " and the engine's collation, or empty.
    virtual QString selectedInUsersOrder(const QString &column, const QString &collate) const = 0;
    // A text that Tarvo itself forms (a date, a time) as a literal in designer SQL.
    virtual QString textLiteral(const QString &text) const = 0;

    // How the engine reads SQL text, so that a typed value put into designer SQL stays a value.
    // Whether E'…' is a literal in which a backslash escapes the next character (where it is
    // not, it must be a syntax error, so that reading it this way costs nothing).
    virtual bool readsEscapeStringLiterals() const = 0;
    // Whether "/*" inside a block comment opens a nested one that its own "*/" closes.
    virtual bool nestsBlockComments() const = 0;
};

} // namespace tarvo
