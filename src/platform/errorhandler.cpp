#include "platform/errorhandler.h"

#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/projectfolder.h"

#include <QFileInfo>
#include <QPointer>

namespace tarvo {

namespace {
// The owner window, and the same object as a QObject to notice its destruction by.
QWidget *g_owner = nullptr;
QPointer<QObject> g_ownerLifetime;
} // namespace

QString applicationTitle()
{
    // The started name, so that a link named after the project titles its messages.
    QString name = QFileInfo(startedProgramPath()).fileName();
    name = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

QString withFullStop(const QString &text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

void setErrorOwner(QWidget *owner, QObject *lifetime)
{
    g_owner = owner;
    g_ownerLifetime = lifetime;
}

void reportErrorText(const QString &text)
{
    interaction().showMessage(g_ownerLifetime ? g_owner : nullptr,
                              {withFullStop(text), applicationTitle(), MessageIcon::Error, MessageButtons::Ok});
}

void reportError(const std::exception &error)
{
    if (dynamic_cast<const SilentAbort *>(&error))
        return;
    if (auto *tarvoError = dynamic_cast<const Error *>(&error))
        reportErrorText(tarvoError->message());
    else
        reportErrorText(QString::fromLocal8Bit(error.what()));
}

} // namespace tarvo
