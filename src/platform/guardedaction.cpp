/*
 * Builds Qt actions whose commands run inside guarded(), so no exception from a command reaches
 * Qt's event loop.
 */
#include "platform/guardedaction.h"

#include "platform/errorhandler.h"

#include <QAction>

namespace tarvo {

QAction *guardedAction(QObject *parent, const QString &name, const QString &text, const QKeySequence &key,
                       std::function<void()> command)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    if (!key.isEmpty())
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    // The action is the context object, so the connection ends with the action. guarded() reports
    // errors and returns false.
    QObject::connect(action, &QAction::triggered, action, [command = std::move(command)] { guarded(command); });
    return action;
}

} // namespace tarvo
