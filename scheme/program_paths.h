#pragma once

#include <QString>

namespace varnex {

// Where the program finds what lies beside its executable. Set once at start-up
// by InitProgramPaths, before the options are read. Folder paths end with "/".
extern QString ExeDir;        // the executable's folder
extern QString ExeFileName;   // the executable's file name
extern QString ExeBaseName;   // the file name without its extension
extern QString IniFileName;   // the executable's path with the extension ".ini": the options file
extern QString PrefixIniFile; // ExeDir + "Prefix.ini": the designation prefixes
extern QString FramesDir;     // ExeDir + "Ramki/": the title-block templates

// Fills the paths above from the executable's path (made absolute against the
// working folder when relative).
void InitProgramPaths(const QString& exePath);

// The absolute path of the running executable.
QString ProgramFilePath();

} // namespace varnex
