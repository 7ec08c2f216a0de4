#pragma once

// A private copy of the reference database the build makes, in a temporary
// folder of its own: the embedded engine opens a file exclusively, so every
// test works on its own file.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnex::test {

class TReferenceDbCopy {
public:
    TReferenceDbCopy()
    {
        Path = Dir.filePath(QStringLiteral("ELEMENTS.FDB"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(VARNEX_REFERENCE_DB), Path)) << VARNEX_REFERENCE_DB;
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir Dir;
    QString Path;
};

} // namespace varnex::test
