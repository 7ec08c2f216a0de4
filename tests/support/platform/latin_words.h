#pragma once

#include <QString>
#include <QStringList>

namespace varnex::test {

// The words of two or more Latin letters a message shows outside what it
// quotes: file names, values and paths stand in «», "" or [] and may be
// anything.
QStringList LatinWords(QString text);

} // namespace varnex::test
