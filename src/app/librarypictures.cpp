/*
 * Places one picture from the picture library into the TdbImage its name points to among the open
 * forms, decoded in the format the name's extension gives.
 */
#include "app/librarypictures.h"

#include "controls/dbimage.h"
#include "controls/form.h"
#include "controls/picture.h"
#include "platform/errors.h"

namespace tarvo {

void loadLibraryPicture(const QByteArray &picture, const QString &sName)
{
    // For example, "lib.frmMain.imgLogo.png" gives four parts. The first part is never read.
    const QStringList parts = sName.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return;
    const QString &formName = parts.at(1);
    const QString &controlName = parts.at(2);
    const QByteArray format = Picture::formatForExtension(parts.at(3));
    TdbImage *target = nullptr;
    for (FormBase *form : openForms())
        if (form->name() == formName)
            for (TdbImage *image : form->componentsOf<TdbImage>())
                if (image->objectName() == controlName)
                    target = image;
    // An empty format skips the entry silently, just as a missing control does.
    if (!target || format.isEmpty())
        return;
    try {
        target->setPicture(Picture::decode(picture, format));
    } catch (const ConversionError &error) {
        throw ParseError(
            QStringLiteral("The picture library entry \"%1\" cannot be used: %2").arg(sName, error.message()));
    }
}

} // namespace tarvo
