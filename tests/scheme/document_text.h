#pragma once

// Comparing document texts in tests: the first differing line with the lines
// before it, and the texts without stored sizes.

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace varnex::test {

// The first lines where two document texts differ, with up to eight lines
// before them.
inline std::string FirstDifference(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QByteArray x = i < la.size() ? la[i] : QByteArray("<end>");
        const QByteArray y = i < lb.size() ? lb[i] : QByteArray("<end>");
        if (x != y) {
            std::string context;
            for (qsizetype k = std::max<qsizetype>(0, i - 8); k < i && k < la.size(); ++k)
                context += la[k].trimmed().toStdString() + " / ";
            return "line " + std::to_string(i) + ": " + context + "\n  got: " + x.trimmed().toStdString() +
                   "\n  expected: " + y.trimmed().toStdString();
        }
    }
    return "same";
}

// Auto-sized labels fit their stored size to their text again after a load:
// the text without its "Width" and "Height" lines.
inline QByteArray WithoutSizes(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeIf([](const QByteArray& line) {
        const QByteArray t = line.trimmed();
        return t.startsWith("Width = ") || t.startsWith("Height = ");
    });
    return lines.join('\n');
}

} // namespace varnex::test

#define EXPECT_SAME_TEXT(a, b, trail)                                                                                  \
    do {                                                                                                               \
        const QByteArray x_ = (a), y_ = (b);                                                                           \
        EXPECT_TRUE(x_ == y_) << trail << "\n" << ::varnex::test::FirstDifference(x_, y_);                             \
    } while (0)
