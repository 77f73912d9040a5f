#pragma once
// The report component that actions use: one template and one data set ("Report"), laid out by
// prepare(). Templates are files of our XML format with the suffix ".trp". The modal preview and
// designer on it are reportui/reportwindows.h.
//   engine.dataSet().connect(query); engine.dataSet().setName("Report");
//   engine.loadTemplate(path); showReport(engine);
#include "reportengine/reportdataset.h"
#include "reportengine/reportlayout.h"
#include "reportengine/reporttemplate.h"

#include <optional>

namespace tarvo {
class SqlConnection;
}

namespace tarvo {

class ReportEngine {
public:
    static QString templateSuffix() { return QStringLiteral("trp"); }

    // No template and no file name; the data set stays.
    void clear();

    ReportDataSet &dataSet() { return m_data; }
    const ReportDataSet &dataSet() const { return m_data; }
    void setDataSet(ReportDataSet data) { m_data = std::move(data); }

    // Loads the template at `path` and remembers the path as the file name. A missing file is
    // no error: the report then has no template. An unreadable or malformed one raises
    // FileError / ParseError naming the problem.
    void loadTemplate(const QString &path);
    bool hasTemplate() const { return m_template.has_value(); }
    const ReportTemplate &reportTemplate() const; // an empty template when there is none
    void setReportTemplate(ReportTemplate tpl) { m_template = std::move(tpl); }
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }

    // The project's connection: the designer's preview runs detail queries on it (only to read)
    // when the data set was read without one.
    void setConnection(SqlConnection *connection) { m_connection = connection; }

    // Where the designer's open and save dialogs start.
    void setDesignerFolders(const QString &openFolder, const QString &saveFolder);
    const QString &designerOpenFolder() const { return m_openFolder; }
    const QString &designerSaveFolder() const { return m_saveFolder; }

    // Lays the report out. Raises Error when there is no template or the template names fields
    // that the data set lacks, ParseError when its bands leave no room on the page.
    PreparedReport prepare(std::optional<QPageLayout> layout = std::nullopt) const;

    // What the designer edits in place: the template (when there is none, a table of the data
    // set's columns, else an empty one) and the file name.
    ReportTemplate &templateToDesign();
    QString &fileNameToDesign() { return m_fileName; }
    // The designer's own copy of the rows (shared, not copied), whose detail queries only read.
    ReportDataSet dataSetToDesign() const;

private:
    ReportDataSet m_data;
    std::optional<ReportTemplate> m_template;
    QString m_fileName;
    QString m_openFolder;
    QString m_saveFolder;
    SqlConnection *m_connection = nullptr;
};

} // namespace tarvo
