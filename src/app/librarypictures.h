#pragma once
// The pictures of graphics.dll that TdbImage controls show.
#include <QByteArray>
#include <QString>

namespace tarvo {

// What the main window's LoadPicture does with one entry: the name's four "." parts name a form
// and a TdbImage on it (exactly, last match wins) and the format; anything else is skipped.
// Raises ParseError naming the entry when the picture cannot be decoded.
void loadLibraryPicture(const QByteArray &picture, const QString &sName);

} // namespace tarvo
