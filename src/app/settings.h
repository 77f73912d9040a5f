#pragma once
// settings.ini in the project folder: the stored database location, whether texts keep the case
// they were typed in, and the grid layouts.
#include <QString>

namespace tarvo {

class SettingsFile;

QString settingsFileName(); // projectFolder() + "settings.ini"
// [Options] server, or empty text when the key is absent or empty; a missing file reads as empty.
QString ReadDatabaseFileName();

// [Options] KeepTypedCase: a non-zero whole number keeps texts as typed; absent, empty, 0 or
// anything else keeps the case convention.
bool ReadKeepTypedCase();
// Sets KeepTypedCase to 1 or 0 in `settings` unless it already reads so; returns whether it did.
bool StoreKeepTypedCase(SettingsFile &settings, bool keep);

// Writes [Grids] form.grid.ColCount and form.grid.<i> widths of every grid filled in this run;
// grids never filled keep their stored values. Raises FileError "Unable to write to ...".
void SaveGridLayouts();
// Applies the stored column counts (5 when not an integer) and widths (100) to every grid.
void LoadGridLayouts();

} // namespace tarvo
