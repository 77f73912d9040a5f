#pragma once
// The report's windows on a ReportEngine, which actions open: the modal preview and the modal
// designer.
class QWidget;

namespace tarvo {

class ReportEngine;

// Prepares the report afresh and shows the modal, maximised preview; returns when it closes.
void showReport(ReportEngine &engine, QWidget *owner = nullptr);
// Opens the modal designer on the report; returns when it closes. The designer edits the
// engine's template and file name in place.
void designReport(ReportEngine &engine, QWidget *owner = nullptr);

} // namespace tarvo
