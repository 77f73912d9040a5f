/*
 * Finds, from sibling geometry alone, which QLabel captions a control, and strips the label's "&"
 * marker. labelOf prefers a label on the control's row to its left, and falls back to one above
 * the control that no other control sits between or beside. labelDistance scores any row label as
 * nearer than any label above.
 */
#include "controls/controlcaption.h"

#include <QLabel>
#include <optional>

namespace tarvo {

namespace {

// Example: a label spanning y 10 to 30 has its centre at 20, so it is on the row of a control
// spanning y 15 to 35. The label may reach up to 2 pixels past the control's left edge.
bool onRowLeftOf(const QRect &label, const QRect &control)
{
    return label.center().y() >= control.top() && label.center().y() <= control.bottom()
           && label.right() <= control.left() + 2;
}

// The label must end no more than 2 pixels below the control's top and start within 12 pixels of
// its left edge.
bool above(const QRect &label, const QRect &control)
{
    return label.bottom() <= control.top() + 2 && qAbs(label.left() - control.left()) <= 12;
}

// Direct siblings that are neither labels nor separate windows.
QList<const QWidget *> otherControls(const QWidget *control)
{
    QList<const QWidget *> others;
    for (const QWidget *sibling : control->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (sibling != control && !qobject_cast<const QLabel *>(sibling) && !sibling->isWindow())
            others << sibling;
    return others;
}

// A label over a control names it only when it is not some other control's label on its row and
// nothing stands between the two.
bool labelsFromAbove(const QRect &label, const QRect &control, const QList<const QWidget *> &others)
{
    // The strip between the label's bottom and the control's top, as wide as the control. When the
    // two touch or overlap, the strip is invalid and only the row test applies.
    const QRect gap(QPoint(control.left(), label.bottom() + 1), QPoint(control.right(), control.top() - 1));
    for (const QWidget *other : others) {
        const QRect at = other->geometry();
        if (onRowLeftOf(label, at) || (gap.isValid() && gap.intersects(at)))
            return false;
    }
    return true;
}

QString withoutMarker(QString text)
{
    text.replace(QLatin1StringView("&&"), QChar(0xE000)); // a doubled "&" stands for one
    text.remove(u'&');
    text.replace(QChar(0xE000), u'&');
    return text;
}

} // namespace

QLabel *labelOf(const QWidget *control)
{
    if (!control->parentWidget())
        return nullptr;
    const QRect own = control->geometry();
    std::optional<QList<const QWidget *>> others; // looked up only for a label above the control
    QLabel *beside = nullptr;
    QLabel *over = nullptr;
    for (QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const QRect at = label->geometry();
        if (onRowLeftOf(at, own)) {
            // The rightmost row label is the closest to the control.
            if (!beside || at.right() > beside->geometry().right())
                beside = label;
        } else if (above(at, own) && (!over || at.bottom() > over->geometry().bottom())) {
            if (!others)
                others = otherControls(control);
            if (!labelsFromAbove(at, own, *others))
                continue;
            over = label;
        }
    }
    return beside ? beside : over;
}

int labelDistance(const QLabel *label, const QWidget *control)
{
    const QRect at = label->geometry();
    const QRect own = control->geometry();
    // Labels above start at 10000, so they always score worse than row labels. Example: a row gap
    // of 8 scores 8, and a label 4 pixels above scores 10004.
    return onRowLeftOf(at, own) ? own.left() - at.right() : 10000 + own.top() - at.bottom();
}

QString labelCaption(const QLabel *label)
{
    return withoutMarker(label->text()).trimmed();
}

QString labelCaptionOf(const QWidget *control)
{
    const QLabel *label = labelOf(control);
    return label ? labelCaption(label) : QString();
}

} // namespace tarvo
