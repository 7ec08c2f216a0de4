/*
 * Keeps a program-wide table from cursor numbers to cursors in two function-local maps: cursors
 * already made, and makers waiting to run on first use. Get looks in the made table first. If the
 * number is not there, it runs and stores a pending maker. Otherwise it falls back to the system
 * shape for a standard number, or to the arrow. Set and SetMade each remove the number from the
 * other map, so at most one of the two maps holds it.
 */
#include "platform/cursors.h"

#include <QCoreApplication>
#include <map>

namespace varnex {

namespace {

// A function-local static, so the map exists on first use whatever the order of static
// initialisation.
std::map<int, QCursor>& Table()
{
    static std::map<int, QCursor> table;
    return table;
}

// The cursors not made yet, by number.
std::map<int, std::function<QCursor()>>& ToMake()
{
    static std::map<int, std::function<QCursor()>> toMake;
    return toMake;
}

// Gives false and leaves shape untouched for numbers with no system shape. crDefault and crArrow
// share the arrow, crDrag and crMultiDrag share the drag-copy shape, and crNoDrop and crNo share
// the forbidden shape.
bool StandardShape(int id, Qt::CursorShape& shape)
{
    switch (id) {
    case crDefault:
    case crArrow: shape = Qt::ArrowCursor; return true;
    case crNone: shape = Qt::BlankCursor; return true;
    case crCross: shape = Qt::CrossCursor; return true;
    case crIBeam: shape = Qt::IBeamCursor; return true;
    case crSizeNESW: shape = Qt::SizeBDiagCursor; return true;
    case crSizeNS: shape = Qt::SizeVerCursor; return true;
    case crSizeNWSE: shape = Qt::SizeFDiagCursor; return true;
    case crSizeWE: shape = Qt::SizeHorCursor; return true;
    case crUpArrow: shape = Qt::UpArrowCursor; return true;
    case crHourGlass: shape = Qt::WaitCursor; return true;
    case crDrag:
    case crMultiDrag: shape = Qt::DragCopyCursor; return true;
    case crNoDrop:
    case crNo: shape = Qt::ForbiddenCursor; return true;
    case crHSplit: shape = Qt::SplitHCursor; return true;
    case crVSplit: shape = Qt::SplitVCursor; return true;
    case crAppStart: shape = Qt::BusyCursor; return true;
    case crHelp: shape = Qt::WhatsThisCursor; return true;
    case crHandPoint: shape = Qt::PointingHandCursor; return true;
    case crSizeAll: shape = Qt::SizeAllCursor; return true;
    default: return false;
    }
}

} // namespace

QCursor TScreenCursors::Get(int id)
{
    auto it = Table().find(id);
    if (it != Table().end())
        return it->second;
    // The maker is moved out and its entry erased before it runs, so the running maker no longer
    // lives in the map, and one that throws is not tried again.
    if (const auto made = ToMake().find(id); made != ToMake().end()) {
        const std::function<QCursor()> make = std::move(made->second);
        ToMake().erase(made);
        Set(id, make());
        return Table()[id];
    }
    // The shape starts as the arrow, so any number that is neither set nor standard gives the
    // arrow cursor.
    Qt::CursorShape shape = Qt::ArrowCursor;
    StandardShape(id, shape);
    return QCursor(shape);
}

void TScreenCursors::Set(int id, const QCursor& cursor)
{
    // Cursors hold pixmaps, which must go before the application does.
    static const bool hooked = [] {
        qAddPostRoutine([] { Table().clear(); });
        return true;
    }();
    (void)hooked;
    // Erasing a pending maker keeps a later Get from replacing this cursor with the maker's
    // result.
    ToMake().erase(id);
    Table()[id] = cursor;
}

void TScreenCursors::SetMade(int id, std::function<QCursor()> make)
{
    // Dropping a made cursor makes the next Get build the cursor anew with this maker.
    Table().erase(id);
    ToMake()[id] = std::move(make);
}

bool TScreenCursors::Has(int id)
{
    // Only written by StandardShape, which is called here just for its result.
    Qt::CursorShape shape;
    return Table().count(id) != 0 || ToMake().count(id) != 0 || StandardShape(id, shape);
}

void TScreenCursors::Clear()
{
    // Standard numbers still resolve through StandardShape afterwards.
    Table().clear();
    ToMake().clear();
}

} // namespace varnex
