#pragma once

#include <QCursor>

#include <functional>

namespace varnex {

// Numbers of the standard screen cursors (0 and below); the program's own
// cursors take positive numbers.
enum : int {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};

// The screen cursor table: cursor number to cursor. Standard numbers give the
// matching system cursor; other numbers give what was set, else the arrow.
class TScreenCursors {
public:
    static QCursor Get(int id);
    static void Set(int id, const QCursor& cursor);
    // Sets a cursor that is made when it is first asked for (by Get): one
    // drawn or read from a picture costs nothing until it is used.
    static void SetMade(int id, std::function<QCursor()> make);
    // True when the number was set (standard numbers always count as set).
    static bool Has(int id);
    // Removes the program's own cursors (for tests).
    static void Clear();
};

} // namespace varnex
