#pragma once

// A folder of its own for one start of the real program.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace varnex::test {

#ifdef VARNEX_PROGRAM_EXE

// The program folder for one start: the executable linked (it is large) and
// what it reads copied, so that the options it writes stay out of the build's
// own folder and the channel is this start's alone.
inline bool MakeProgramFolder(const QString& folder)
{
    const QFileInfo exe(QStringLiteral(VARNEX_PROGRAM_EXE));
    const QDir from = exe.absoluteDir();
    if (!QDir().mkpath(folder + QStringLiteral("/base")) || !QDir().mkpath(folder + QStringLiteral("/Ramki")))
        return false;
    const QString target = folder + u'/' + exe.fileName();
    if (::link(QFile::encodeName(exe.absoluteFilePath()).constData(), QFile::encodeName(target).constData()) != 0 &&
        !QFile::copy(exe.absoluteFilePath(), target))
        return false;
    for (const QString& name : {QStringLiteral("Default.ini"), QStringLiteral("Prefix.ini")})
        if (QFileInfo::exists(from.filePath(name)) && !QFile::copy(from.filePath(name), folder + u'/' + name))
            return false;
    for (const QString& sub : {QStringLiteral("base"), QStringLiteral("Ramki")})
        for (const QFileInfo& file : QDir(from.filePath(sub)).entryInfoList(QDir::Files))
            if (!QFile::copy(file.absoluteFilePath(), folder + u'/' + sub + u'/' + file.fileName()))
                return false;
    return QFileInfo::exists(folder + QStringLiteral("/base/ELEMENTS.FDB"));
}

#endif

} // namespace varnex::test
