#pragma once

// Test helpers: whole-file reads and writes that report through GoogleTest.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace varnex::test {

inline QByteArray ReadAll(const QString& fileName)
{
    QFile f(fileName);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return f.readAll();
}

inline void WriteAll(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace varnex::test
