#pragma once
#include <QString>

class QLabel;
class QWidget;

namespace tarvo {

// The label a user reads for `control` on its form: the nearest label on its row to its left,
// else the nearest label directly above it with no other control in between and none beside
// it; null when there is none. Screen readers name the control by it, and messages too.
QLabel *labelOf(const QWidget *control);
// How near `label` is to `control` (smaller is nearer); a label shared by several controls
// belongs to the nearest, so that its "&" key focuses that one.
int labelDistance(const QLabel *label, const QWidget *control);
// A label's text without its "&" marker.
QString labelCaption(const QLabel *label);
// labelOf's text without its "&" marker; empty when there is none.
QString labelCaptionOf(const QWidget *control);

} // namespace tarvo
