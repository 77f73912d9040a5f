#pragma once
// What the designer's files (reportdesigner*.cpp) share: the parts of its side panels and the
// template's snapshots for the history. Not for use outside the designer.
#include "reportengine/reporttemplate.h"

#include <QScrollArea>
#include <QString>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace tarvo {

// A copy for the history that shares nothing with `tpl`: were the two to share, the next edit of
// the live template would move its bands and items away from where callers point.
ReportTemplate snapshotOf(const ReportTemplate &tpl);

// A part of the left side: a title over what goes into the layout returned.
QVBoxLayout *sidePanel(QWidget *panel, const QString &title);
// A panel of the designer's sides in a vertical scroll area.
QScrollArea *scrolling(QWidget *panel, const QString &name);

struct PanelButton {
    const char *name; // the object name
    const char *text;
    std::function<void()> run;
};

QHBoxLayout *buttonRow(std::initializer_list<PanelButton> buttons);

} // namespace tarvo
