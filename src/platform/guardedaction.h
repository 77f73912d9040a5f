#pragma once
// The one way Tarvo makes a menu or toolbar command: the command runs guarded, so its errors
// reach the general error handler, and the tooltip names the shortcut.
#include <QKeySequence>
#include <QString>
#include <functional>

class QAction;
class QObject;

namespace tarvo {

// A new action owned by `parent`, found by `name` (its object name).
QAction *guardedAction(QObject *parent, const QString &name, const QString &text, const QKeySequence &key,
                       std::function<void()> command);

} // namespace tarvo
