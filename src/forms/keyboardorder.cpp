/*
 * Keeps a keyboard sequence for each container, built by appending controls as they are made and
 * reordered by numbered positions, then turns it into Qt's focus chain and into explicit Tab and
 * Shift+Tab moves. All sequences live in one hash keyed by container and hold guarded pointers, so
 * destroyed children drop out when a sequence is read. A container's entry leaves the hash when
 * the container is destroyed. The full order is a depth-first walk in which each child is followed
 * by its own sequence before its next sibling. Controls must be appended before positions are set,
 * and the focus chain is applied once every control is in place.
 */
#include "forms/keyboardorder.h"

#include "controls/dbdatetimepicker.h"

#include <QApplication>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace tarvo {

namespace {

using Sequence = QList<QPointer<QWidget>>;

// Each container's sequence, kept beside it: as a dynamic property, every control added read the
// list out, copied it and wrote it back with a property change event, a tenth of loading forms.
// Never destroyed, so that widgets destroyed late at exit can still leave it.
QHash<const QWidget *, Sequence> &sequences()
{
    static auto *byContainer = new QHash<const QWidget *, Sequence>;
    return *byContainer;
}

Sequence &sequenceOf(QWidget *container)
{
    auto found = sequences().find(container);
    // The first use for a container creates its empty sequence and connects the removal only once.
    if (found == sequences().end()) {
        found = sequences().insert(container, {});
        QObject::connect(container, &QObject::destroyed, [container] { sequences().remove(container); });
    }
    return *found;
}

Sequence storedSequence(const QWidget *container)
{
    // value() returns a copy, empty for an unknown container, so reading never inserts an entry.
    return sequences().value(container);
}

void collect(const QWidget *container, QList<QWidget *> &order)
{
    for (QWidget *child : tabSequence(container)) {
        order.append(child);
        collect(child, order);
    }
}

} // namespace

void appendToTabSequence(QWidget *container, QWidget *child)
{
    sequenceOf(container).append(child);
}

void setTabPositions(QWidget *container, const QList<TabPosition> &positions)
{
    if (positions.isEmpty())
        return;
    const auto found = sequences().find(container);
    if (found == sequences().end())
        return;
    Sequence &sequence = *found;
    for (const TabPosition &p : positions) {
        // Children missing from this sequence are skipped. Moves apply one after another, so later
        // ones can shift earlier ones: [a,b,c] with {c,0} then {a,1} gives [c,a,b].
        const qsizetype current = sequence.indexOf(p.child);
        if (current < 0)
            continue;
        // Clamping sends a large number such as the default 999 to the end.
        const qsizetype target = std::clamp<qsizetype>(p.position, 0, sequence.size() - 1);
        sequence.move(current, target);
    }
}

QList<QWidget *> tabSequence(const QWidget *container)
{
    QList<QWidget *> alive;
    for (const QPointer<QWidget> &child : storedSequence(container))
        if (child)
            alive.append(child.data());
    return alive;
}

QList<QWidget *> fullKeyboardOrder(const QWidget *container)
{
    QList<QWidget *> order;
    collect(container, order);
    return order;
}

void applyKeyboardOrder(const QWidget *container)
{
    // Containers that cannot take the focus (panels, sheets) are left out of the chain; their
    // children follow in their place.
    QWidget *first = nullptr;
    QWidget *previous = nullptr;
    for (QWidget *control : fullKeyboardOrder(container)) {
        for (QWidget *target : focusStops(control)) {
            if (target->focusPolicy() == Qt::NoFocus)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, target);
            else
                first = target;
            previous = target;
        }
    }
    // Tab from the last stop comes round to the first, not to whatever Qt made next.
    if (first && previous != first)
        QWidget::setTabOrder(previous, first);
}

void setTabStop(QWidget *control, bool tabStop)
{
    for (QWidget *target : focusStops(control)) {
        const Qt::FocusPolicy policy = target->focusPolicy();
        if (policy == Qt::NoFocus)
            continue;
        // A stop that is turned off keeps click focus; one that is turned on gains Tab focus only
        // if it lacks it, and NoFocus targets are never changed.
        if (!tabStop)
            target->setFocusPolicy(Qt::ClickFocus);
        else if (!(policy & Qt::TabFocus))
            target->setFocusPolicy(Qt::StrongFocus);
    }
}

QList<QWidget *> focusStops(QWidget *control)
{
    QWidget *target = focusTarget(control);
    auto *picker = qobject_cast<TdbDateTimePicker *>(control);
    QWidget *editor = picker ? picker->editor() : nullptr;
    // A date-time picker's editor is a second stop after its focus target, unless the two are the
    // same widget.
    if (editor && target != editor)
        return {target, editor};
    return {target};
}

bool focusNextStop(const QWidget *container, bool forward)
{
    QList<QWidget *> stops;
    for (QWidget *control : fullKeyboardOrder(container))
        for (QWidget *target : focusStops(control))
            if (target->focusPolicy() & Qt::TabFocus)
                stops << target;
    if (stops.isEmpty())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1;
    // Focus inside a stop counts as being on that stop, and the first match wins.
    for (qsizetype i = 0; i < stops.size() && at < 0; ++i)
        if (stops[i] == focus || stops[i]->isAncestorOf(focus))
            at = i;
    const QWidget *window = container->window();
    for (qsizetype step = 1; step <= stops.size(); ++step) {
        // With no current stop, forward starts at index 0 and backward at the last one; otherwise
        // the index wraps, so with 4 stops, at 0, going backward gives (0-1+4)%4 = 3. Each stop is
        // tried at most once.
        const qsizetype i = at < 0 ? (forward ? step - 1 : stops.size() - step)
                                   : (at + (forward ? step : -step) + stops.size()) % stops.size();
        QWidget *stop = stops[i];
        if (stop->isEnabled() && stop->isVisibleTo(window)) {
            stop->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

QWidget *focusTarget(QWidget *control)
{
    QWidget *target = control;
    while (target->focusProxy())
        target = target->focusProxy();
    return target;
}

} // namespace tarvo
