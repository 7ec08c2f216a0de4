#pragma once

// The program's settings put in a known state for a test and given back
// after it: the paths beside the executable, the options record, the
// designation prefixes, the decimal separator kept by SetDefaultOptions and
// the default locale (which SetDefaultOptions changes).
#include "platform/string_list.h"
#include "scheme/vx_option.h"

#include <QLocale>
#include <QString>

namespace varnex::test {

class TOptionsReset {
public:
    // The paths of an executable at exePath, the default options, no prefixes.
    explicit TOptionsReset(const QString& exePath = QStringLiteral("/opt/varnex/varnex"));
    ~TOptionsReset();
    TOptionsReset(const TOptionsReset&) = delete;
    TOptionsReset& operator=(const TOptionsReset&) = delete;

private:
    QString FExeDir, FExeFileName, FExeBaseName, FIniFileName, FPrefixIniFile, FFramesDir;
    TVxOption FOptions;
    TStringList FPrefixes;
    QChar FSavedDecimalSeparator;
    QLocale FLocale;
};

} // namespace varnex::test
