/*
 * Builds the item property form from itemProperties() and moves values between it and the selected
 * items. m_editors is filled in the same order as itemProperties(), so editor i belongs to
 * property i. propertyEditor and loadProperties both depend on that order holding on every call. A
 * change in an editor goes to storeProperty, which sets it on each selected item it applies to,
 * rebuilds the scene, records an undo step and reloads the form.
 */
#include "reportui/reportdesigner.h"

#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "reportui/designerparts.h"
#include "reportui/designproperties.h"
#include "reportui/expressioneditor.h"

#include <QFormLayout>
#include <QPlainTextEdit>

namespace tarvo {

namespace {

// Two refs (type 2, group 0, index 3) and (2, 0, 5) give "2.0.3,2.0.5". Joined to the property
// name, this key lets repeated changes of one property on the same selection merge into one undo
// step.
QString refsKey(const QList<ItemRef> &refs)
{
    QStringList parts;
    for (const ItemRef &ref : refs)
        parts << QStringLiteral("%1.%2.%3").arg(int(ref.band.type)).arg(ref.band.group).arg(ref.index);
    return parts.join(QLatin1Char(','));
}

} // namespace

QWidget *ReportDesigner::buildPropertyPanel()
{
    m_properties = new QWidget;
    m_propertyForm = new QFormLayout(m_properties);
    for (const ItemProperty &property : itemProperties()) {
        QWidget *editor = createPropertyEditor(property, this, m_openFolder, m_tpl, m_data,
                                               [this, &property](const QVariant &value) {
                                                   guarded([&] { storeProperty(property, value); });
                                               });
        // Check editors get an empty label.
        m_propertyForm->addRow(property.editor == EditorKind::Check ? QString() : property.label, editor);
        m_editors << editor;
    }
    return scrolling(m_properties, QStringLiteral("properties"));
}

QPlainTextEdit *ReportDesigner::textEditor() const
{
    return qobject_cast<QPlainTextEdit *>(propertyEditor(QStringLiteral("text")));
}

QWidget *ReportDesigner::propertyEditor(const QString &name) const
{
    const QList<ItemProperty> &properties = itemProperties();
    for (qsizetype i = 0; i < properties.size(); ++i) {
        if (properties[i].name == name)
            return m_editors[i];
    }
    return nullptr;
}

void ReportDesigner::loadProperties()
{
    const ReportItem *item = m_scene->selectedItem();
    const ReportItem blank;
    // With nothing selected, a default ReportItem is shown and the form is disabled, so the
    // visible rows follow the default item's kind.
    const ReportItem &shown = item ? *item : blank;
    m_properties->setEnabled(item != nullptr);
    const QList<ItemProperty> &properties = itemProperties();
    for (qsizetype i = 0; i < properties.size(); ++i) {
        const bool applies = properties[i].appliesTo(shown.kind);
        // Rows for properties that do not apply to the kind are hidden, and their editors keep
        // their old values.
        m_propertyForm->setRowVisible(m_editors[i], applies);
        if (applies)
            showPropertyValue(m_editors[i], properties[i], properties[i].get(shown));
    }
}

void ReportDesigner::storeProperty(const ItemProperty &property, const QVariant &value)
{
    const QList<ItemRef> refs = m_scene->selectedRefs();
    if (refs.isEmpty())
        return;
    // A condition is stored when typing ends, so it is checked then; a text is stored as typed
    // and only framed in red while it has a problem.
    if (property.expression == ExpressionMode::Bare) {
        if (const QString problem = conditionProblem(value.toString()); !problem.isEmpty()) {
            loadProperties(); // the stored condition again
            throw Error(problem);
        }
    }
    // In a mixed selection, the value is set only on items whose kind the property applies to.
    for (const ItemRef &ref : refs) {
        if (ReportItem &item = m_scene->item(ref); property.appliesTo(item.kind))
            property.set(item, value);
    }
    m_scene->rebuild();
    // The undo text uses the lowercased label; a label "Font" gives "Change font".
    recordEdit(tr("Change %1").arg(property.label.toLower()), property.name + QLatin1Char(' ') + refsKey(refs));
    loadProperties(); // a font also sets size and style; a setter may have bounded the value
}

} // namespace tarvo
