#pragma once
#include <QString>

class QWidget;

namespace tarvo {

// The caption a user reads for `control` on its form: the text of the nearest label on its row
// to its left, else of the nearest label directly above it, without its "&" marker; empty when
// there is none. Messages name a field by it.
QString labelCaptionOf(const QWidget *control);

} // namespace tarvo
