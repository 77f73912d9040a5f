/*
 * Reads and writes settings.ini in the project folder. Each read loads the file afresh through
 * IniFile, while changes gather in a SettingsFile that is saved once at the end. Options live in
 * [Options]. Grid layouts live in [Grids] under keys built from the form name, the grid's object
 * name and an item, so equally named grids on different forms keep separate entries.
 */
#include "app/settings.h"

#include "app/settingsfile.h"

#include "controls/dbstringgridex.h"
#include "controls/form.h"
#include "platform/projectfolder.h"
#include "schema/inifile.h"

namespace tarvo {

QString settingsFileName()
{
    return projectFolder() + QStringLiteral("settings.ini");
}

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kKeepTypedCase = QStringLiteral("KeepTypedCase");

bool isOn(const std::optional<QString> &value)
{
    // 0 is passed as the fallback, so an absent value reads as off.
    return iniInteger(value, 0) != 0;
}

} // namespace

QString ReadDatabaseFileName()
{
    return IniFile::load(settingsFileName()).value(kOptions, QStringLiteral("server"), QString());
}

bool ReadKeepTypedCase()
{
    return isOn(IniFile::load(settingsFileName()).value(kOptions, kKeepTypedCase));
}

bool StoreKeepTypedCase(SettingsFile &settings, bool keep)
{
    // Comparing first stops an unchanged setting from counting as a change, which lets SaveOptions
    // skip writing the file.
    if (isOn(settings.value(kOptions, kKeepTypedCase)) == keep)
        return false;
    settings.setValue(kOptions, kKeepTypedCase, keep ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

namespace {

const QString kGrids = QStringLiteral("Grids");

QString gridKey(const FormBase &form, const TdbStringGridEx &grid, const QString &item)
{
    // For example, "frmMain.grid1.ColCount", or "frmMain.grid1.0" for the first column's width.
    return form.name() + QLatin1Char('.') + grid.objectName() + QLatin1Char('.') + item;
}

// A stored number outside [low, high] is as good as none: a hand-edited or damaged file must
// not make start-up build a hundred million columns.
int decimalOr(const QString &text, int fallback, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // For example, "2000" with the range 1 to 1000 gives the fallback 5, and so does "abc".
    return ok && value >= low && value <= high ? value : fallback;
}

} // namespace

void SaveGridLayouts()
{
    SettingsFile settings(settingsFileName());
    bool anyFilled = false;
    for (FormBase *form : openForms())
        for (TdbStringGridEx *grid : form->componentsOf<TdbStringGridEx>()) {
            // Grids skipped here keep their earlier entries, because SettingsFile keeps the keys
            // it is not told to change.
            if (!grid->dbIfUsed())
                continue;
            anyFilled = true;
            settings.setValue(kGrids, gridKey(*form, *grid, QStringLiteral("ColCount")),
                              QString::number(grid->colCount()));
            for (int i = 0; i < grid->colCount(); ++i)
                settings.setValue(kGrids, gridKey(*form, *grid, QString::number(i)),
                                  QString::number(grid->colWidth(i)));
        }
    // A run in which no grid was filled leaves the file untouched.
    if (anyFilled)
        settings.save();
}

void LoadGridLayouts()
{
    const IniFile settings = IniFile::load(settingsFileName());
    for (FormBase *form : openForms())
        for (TdbStringGridEx *grid : form->componentsOf<TdbStringGridEx>()) {
            if (const auto count = settings.value(kGrids, gridKey(*form, *grid, QStringLiteral("ColCount"))))
                grid->setColCount(decimalOr(*count, 5, 1, 1000));
            for (int i = 0; i < grid->colCount(); ++i)
                if (const auto width = settings.value(kGrids, gridKey(*form, *grid, QString::number(i))))
                    grid->setColWidth(i, decimalOr(*width, 100, 0, 10000));
        }
}

} // namespace tarvo
