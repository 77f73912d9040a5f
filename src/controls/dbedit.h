/*
 * A line edit that carries four strings naming a table, a field, a filter and a default value for
 * database code to read. The properties only store and return their strings, and the constructor
 * passes the edit to keepOnOneLine before any property is set.
 */
#pragma once
// TdbEdit: a single-line edit bound to table.field; dbFilter makes it a text ("=") or numeric
// (">", ">=", "<", "<=") search condition.
#include "controls/oneline.h"

#include <QLineEdit>

namespace tarvo {

class TdbEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString dbTable READ dbTable WRITE setDbTable)
    Q_PROPERTY(QString dbField READ dbField WRITE setDbField)
    Q_PROPERTY(QString dbFilter READ dbFilter WRITE setDbFilter)
    Q_PROPERTY(QString dbDefaultValue READ dbDefaultValue WRITE setDbDefaultValue)
public:
    explicit TdbEdit(QWidget *parent = nullptr) : QLineEdit(parent) { keepOnOneLine(this); }

    QString dbTable() const { return m_table; }
    void setDbTable(const QString &value) { m_table = value; }
    QString dbField() const { return m_field; }
    void setDbField(const QString &value) { m_field = value; }
    QString dbFilter() const { return m_filter; }
    // Stored exactly as given: nothing here checks the text against the operators listed above.
    void setDbFilter(const QString &value) { m_filter = value; }
    QString dbDefaultValue() const { return m_defaultValue; }
    void setDbDefaultValue(const QString &value) { m_defaultValue = value; }

private:
    QString m_table;
    QString m_field;
    QString m_filter;
    QString m_defaultValue;
};

} // namespace tarvo
