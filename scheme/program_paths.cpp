/*
 * Derives the program's file locations from the path of its executable and keeps them in shared
 * globals. InitProgramPaths must run before anything reads those globals.
 */
#include "scheme/program_paths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace varnex {

QString ExeDir;
QString ExeFileName;
QString ExeBaseName;
QString IniFileName;
QString PrefixIniFile;
QString FramesDir;

void InitProgramPaths(const QString& exePath)
{
    const QFileInfo info(exePath);
    ExeDir = info.absolutePath();
    if (!ExeDir.endsWith(QLatin1Char('/')))
        ExeDir += QLatin1Char('/');
    ExeFileName = info.fileName();
    // The extension is what follows the last dot of the file name.
    const qsizetype dot = ExeFileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot is no extension: ".x" stays whole, while "vx.bin" gives "vx".
    ExeBaseName = dot > 0 ? ExeFileName.left(dot) : ExeFileName;
    IniFileName = ExeDir + ExeBaseName + QStringLiteral(".ini");
    PrefixIniFile = ExeDir + QStringLiteral("Prefix.ini");
    FramesDir = ExeDir + QStringLiteral("Ramki/");
}

QString ProgramFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Before the application object exists, the path comes from resolving the link to the running
    // executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace varnex
