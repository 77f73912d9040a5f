#pragma once
#include <QString>

class QLineEdit;

namespace tarvo {

// A paste of several lines into a one-line edit would store line breaks and tabs that the grid
// and the reports then show differently: each run of them becomes one space as the text
// arrives, and a run that starts or ends the text is dropped.
void keepOnOneLine(QLineEdit *edit);

} // namespace tarvo
