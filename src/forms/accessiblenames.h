#pragma once
// What a screen reader says for the controls of a loaded form. Each label is tied to the control
// it describes (controls/controlcaption.h: on its row to its left, else directly above), so its
// "&" key moves the focus there and the control is named by it. A control without a label is
// named by its hint, then by its field, then by its name; buttons and check boxes by their
// captions. The hint is also the control's description.
namespace tarvo {

class FormBase;

void nameControlsForScreenReaders(const FormBase &form);

} // namespace tarvo
