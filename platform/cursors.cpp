#include "platform/cursors.h"

#include <QCoreApplication>
#include <map>

namespace varnex {

namespace {

std::map<int, QCursor>& Table()
{
    static std::map<int, QCursor> table;
    return table;
}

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
    Table()[id] = cursor;
}

bool TScreenCursors::Has(int id)
{
    Qt::CursorShape shape;
    return Table().count(id) != 0 || StandardShape(id, shape);
}

void TScreenCursors::Clear() { Table().clear(); }

} // namespace varnex
