#include "forms/accessiblenames.h"

#include "controls/controlcaption.h"
#include "controls/dbdatetimepicker.h"
#include "controls/form.h"
#include "forms/keyboardorder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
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

QString spokenName(const QWidget *control)
{
    if (QString label = labelCaptionOf(control); !label.isEmpty())
        return label;
    if (!control->toolTip().isEmpty())
        return control->toolTip();
    if (QString field = control->property("dbField").toString(); !field.isEmpty())
        return field;
    return control->objectName(); // the designer's name is better than silence
}

void setName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    // The parts that take the focus in the control's place are what a screen reader meets: a
    // calendar's day table, a picker's editor and its check box (whether the field has a value).
    for (QWidget *part = control->focusProxy(); part; part = part->focusProxy())
        part->setAccessibleName(name);
    if (auto *box = qobject_cast<QComboBox *>(control))
        box->view()->setAccessibleName(name); // the list it drops down
    if (auto *picker = qobject_cast<TdbDateTimePicker *>(control)) {
        picker->editor()->setAccessibleName(name);
        picker->checkBox()->setAccessibleName(name);
        picker->checkBox()->setAccessibleDescription(QObject::tr("Has a value"));
    }
}

// Each label becomes the buddy of the nearest control it names: of the part that takes the focus
// for it, as a label's key passes over a buddy that takes none itself (a date picker).
void tieLabels(const QList<QWidget *> &controls)
{
    QHash<QLabel *, QWidget *> nearest;
    for (QWidget *control : controls) {
        QLabel *label = labelOf(control);
        if (!label)
            continue;
        QWidget *&chosen = nearest[label];
        if (!chosen || labelDistance(label, control) < labelDistance(label, chosen))
            chosen = control;
    }
    for (auto it = nearest.cbegin(); it != nearest.cend(); ++it)
        it.key()->setBuddy(focusTarget(it.value()));
}

} // namespace

void nameControlsForScreenReaders(const FormBase &form)
{
    QList<QWidget *> controls;
    for (QWidget *widget : form.componentsOf<QWidget>())
        if (!qobject_cast<QLabel *>(widget) && !namedByOwnCaption(widget))
            controls << widget;
    tieLabels(controls);
    for (QWidget *control : controls)
        if (const QString name = spokenName(control); !name.isEmpty())
            setName(control, name);
}

} // namespace tarvo
