/*
 * Saves the global paths, options, prefixes, decimal separator and locale on construction and
 * writes them back on destruction, scoping a test's changes.
 */
#include "tests/support/scheme/options_reset.h"

#include "scheme/program_paths.h"

namespace varnex::test {

TOptionsReset::TOptionsReset(const QString& exePath)
    : FExeDir(ExeDir), FExeFileName(ExeFileName), FExeBaseName(ExeBaseName), FIniFileName(IniFileName),
      FPrefixIniFile(PrefixIniFile), FFramesDir(FramesDir), FOptions(AppOptions),
      FSavedDecimalSeparator(SavedDecimalSeparator)
{
    // Copied before the clear below; the destructor restores from this copy.
    FPrefixes.Assign(DesignationPrefixes);
    InitProgramPaths(exePath);
    AppOptions = DefaultOptions();
    DesignationPrefixes.Clear();
}

TOptionsReset::~TOptionsReset()
{
    ExeDir = FExeDir;
    ExeFileName = FExeFileName;
    ExeBaseName = FExeBaseName;
    IniFileName = FIniFileName;
    PrefixIniFile = FPrefixIniFile;
    FramesDir = FFramesDir;
    AppOptions = FOptions;
    DesignationPrefixes.Assign(FPrefixes);
    SavedDecimalSeparator = FSavedDecimalSeparator;
    // FLocale was default-constructed, so it holds the locale that was default at construction.
    QLocale::setDefault(FLocale);
}

} // namespace varnex::test
