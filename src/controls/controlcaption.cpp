#include "controls/controlcaption.h"

#include <QLabel>

namespace tarvo {

namespace {

bool onRowLeftOf(const QRect &label, const QRect &control)
{
    return label.center().y() >= control.top() && label.center().y() <= control.bottom()
           && label.right() <= control.left() + 2;
}

bool above(const QRect &label, const QRect &control)
{
    return label.bottom() <= control.top() + 2 && qAbs(label.left() - control.left()) <= 12;
}

QString withoutMarker(QString text)
{
    text.replace(QLatin1StringView("&&"), QChar(0xE000)); // a doubled "&" stands for one
    text.remove(u'&');
    text.replace(QChar(0xE000), u'&');
    return text;
}

} // namespace

QString labelCaptionOf(const QWidget *control)
{
    if (!control->parentWidget())
        return {};
    const QRect own = control->geometry();
    const QLabel *beside = nullptr;
    const QLabel *over = nullptr;
    for (const QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        const QRect at = label->geometry();
        if (onRowLeftOf(at, own) && (!beside || at.right() > beside->geometry().right()))
            beside = label;
        else if (above(at, own) && (!over || at.bottom() > over->geometry().bottom()))
            over = label;
    }
    const QLabel *chosen = beside ? beside : over;
    return chosen ? withoutMarker(chosen->text()).trimmed() : QString();
}

} // namespace tarvo
