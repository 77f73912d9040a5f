#include "forms/accessiblenames.h"

#include "controls/controlcaption.h"
#include "controls/dbdatetimepicker.h"
#include "controls/form.h"
#include "forms/keyboardorder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

namespace tarvo {

namespace {

bool namedByOwnCaption(const QWidget *control)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return !button->text().isEmpty();
    if (const auto *box = qobject_cast<const QGroupBox *>(control))
        return !box->title().isEmpty();
    return false;
}

struct LabelledControl {
    QWidget *control;
    QLabel *label; // null when it has none
};

QString spokenName(const LabelledControl &c)
{
    if (c.label)
        return labelCaption(c.label);
    if (!c.control->toolTip().isEmpty())
        return c.control->toolTip();
    if (QString field = c.control->property("dbField").toString(); !field.isEmpty())
        return field;
    return c.control->objectName(); // the designer's name is better than silence
}

void setName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    // The parts that take the focus in the control's place are what a screen reader meets: a
    // calendar's day table, a picker's editor and its check box (whether the field has a value).
    for (QWidget *part = control->focusProxy(); part; part = part->focusProxy())
        part->setAccessibleName(name);
    if (auto *picker = qobject_cast<TdbDateTimePicker *>(control)) {
        picker->editor()->setAccessibleName(name);
        picker->checkBox()->setAccessibleName(name);
        picker->checkBox()->setAccessibleDescription(QObject::tr("Has a value"));
    }
}

// Each label becomes the buddy of the nearest control it names: of the part that takes the focus
// for it, as a label's key passes over a buddy that takes none itself (a date picker).
void tieLabels(const QList<LabelledControl> &controls)
{
    QHash<QLabel *, QWidget *> nearest;
    for (const LabelledControl &c : controls) {
        if (!c.label)
            continue;
        QWidget *&chosen = nearest[c.label];
        if (!chosen || labelDistance(c.label, c.control) < labelDistance(c.label, chosen))
            chosen = c.control;
    }
    for (auto it = nearest.cbegin(); it != nearest.cend(); ++it)
        it.key()->setBuddy(focusTarget(it.value()));
}

} // namespace

void nameControlsForScreenReaders(const FormBase &form)
{
    QList<LabelledControl> controls;
    for (QWidget *widget : form.componentsOf<QWidget>())
        if (!qobject_cast<QLabel *>(widget) && !namedByOwnCaption(widget))
            controls.append({widget, labelOf(widget)});
    tieLabels(controls);
    for (const LabelledControl &c : controls) {
        // A control that is its label's buddy and takes the focus itself is named by Qt already.
        if (c.label && c.label->buddy() == c.control && !c.control->focusProxy())
            continue;
        setName(c.control, spokenName(c));
    }
}

} // namespace tarvo
