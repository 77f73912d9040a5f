/*
 * Holds one report's template, the template's file name and the data set, and turns them into a
 * prepared report. loadTemplate or setReportTemplate fills the optional template. prepare checks
 * the template against the data set before laying it out. The designer edits the template in place
 * through templateToDesign, which makes one when there is none.
 */
#include "reportengine/reportengine.h"

#include "platform/errors.h"
#include "platform/waitcursor.h"

#include <QFileInfo>

namespace tarvo {

void ReportEngine::clear()
{
    m_template.reset();
    m_fileName.clear();
}

void ReportEngine::loadTemplate(const QString &path)
{
    m_fileName = path;
    // Reset before the existence check, so a path to a missing file drops any template loaded
    // earlier, and prepare then names that path.
    m_template.reset();
    if (QFileInfo::exists(path))
        m_template = ReportTemplate::load(path);
}

const ReportTemplate &ReportEngine::reportTemplate() const
{
    // A function-local static keeps the returned reference valid after the call when there is no
    // template.
    static const ReportTemplate empty;
    return m_template ? *m_template : empty;
}

void ReportEngine::setDesignerFolders(const QString &openFolder, const QString &saveFolder)
{
    m_openFolder = openFolder;
    m_saveFolder = saveFolder;
}

PreparedReport ReportEngine::prepare(std::optional<QPageLayout> layout) const
{
    // A file name with no template means the loaded path had no file, which raises FileError; with
    // no name at all, nothing was loaded.
    if (!m_template) {
        if (!m_fileName.isEmpty())
            throw FileError(QStringLiteral("Report template not found: %1").arg(m_fileName));
        throw Error(QStringLiteral("No report template is loaded"));
    }
    if (const QString problem = m_template->missingFieldsProblem(m_data); !problem.isEmpty())
        throw Error(problem);
    const WaitCursor busy;
    return prepareReport(*m_template, m_data, layout);
}

ReportTemplate &ReportEngine::templateToDesign()
{
    // The table layout is titled with the file name's complete base name, which is empty when
    // there is no file name.
    if (!m_template)
        m_template = m_data.columns().isEmpty()
                         ? ReportTemplate()
                         : ReportTemplate::tableLayout(m_data, QFileInfo(m_fileName).completeBaseName());
    return *m_template;
}

ReportDataSet ReportEngine::dataSetToDesign() const
{
    ReportDataSet data = m_data;
    if (!data.connection())
        data.setConnection(m_connection);
    data.setReadOnly(true);
    return data;
}

} // namespace tarvo
