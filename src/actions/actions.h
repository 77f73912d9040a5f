#pragma once
// The actions a TdbButton performs, one per TActionDbType, and the dispatcher that picks one.
// Every action reads the clicked button and the controls of its form; errors propagate to the
// caller's guard (the general error handler).
#include "controls/dbbutton.h"

#include <functional>

namespace tarvo {

struct ActionContext;

using ActionFunction = void (*)(TdbButton &, ActionContext &);

// The one gate for work that an event starts (a click, the application becoming active, another
// user's change noticed): refused while long work runs. Returns whether `work` ran.
bool startWork(const std::function<void()> &work);
// The click handler of every action button; a click while long work runs is refused.
void OnButtonClick(TdbButton &button, ActionContext &context);
// The action of a type; null for adbNone, which does nothing.
ActionFunction actionFor(TdbButton::TActionDbType type);

void actionSearch(TdbButton &button, ActionContext &context);
void actionNewRecord(TdbButton &button, ActionContext &context);
void actionSaveRecord(TdbButton &button, ActionContext &context);
void actionShowRecord(TdbButton &button, ActionContext &context);
void actionDelete(TdbButton &button, ActionContext &context);
void actionSQL(TdbButton &button, ActionContext &context);
void actionReport(TdbButton &button, ActionContext &context);
void actionShowForm(TdbButton &button, ActionContext &context);
void actionCloseForm(TdbButton &button, ActionContext &context);
void actionGridToExcel(TdbButton &button, ActionContext &context);

} // namespace tarvo
