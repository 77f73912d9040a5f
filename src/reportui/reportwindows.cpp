/*
 * Opens the report windows modally on an engine. The preview gets two callbacks, one to prepare
 * the report again on a new page layout and one to open the designer. Both capture the engine by
 * reference, which holds because the preview closes before showReport returns.
 */
#include "reportui/reportwindows.h"

#include "platform/interaction.h"
#include "reportengine/reportengine.h"
#include "reportui/reportdesigner.h"
#include "reportui/reportpreview.h"

namespace tarvo {

void showReport(ReportEngine &engine, QWidget *owner)
{
    ReportPreview preview(
        engine.prepare(), [&engine](std::optional<QPageLayout> layout) { return engine.prepare(layout); },
        [&engine, owner] { designReport(engine, owner); }, owner);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    interaction().showModal(&preview);
}

void designReport(ReportEngine &engine, QWidget *owner)
{
    // A reference, so the designer's edits land in the engine's own template.
    ReportTemplate &tpl = engine.templateToDesign();
    const ReportDataSet data = engine.dataSetToDesign();
    ReportDesigner designer(tpl, engine.fileNameToDesign(), data, owner);
    designer.setFolders(engine.designerOpenFolder(), engine.designerSaveFolder());
    designer.setWindowState(designer.windowState() | Qt::WindowMaximized);
    interaction().showModal(&designer);
}

} // namespace tarvo
