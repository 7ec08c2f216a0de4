/*
 * Keeps the table of element and line class rows in one process-wide deque, and answers lookups,
 * sizes and palette pictures from it. Rows are built by value with VxClassRow and VxTurningRow,
 * then appended by AddVxClassRow, which keys each row by its control class's own name and keeps
 * only the first row of a class. Appending to a deque never moves earlier rows, so callers may
 * hold the references and pointers they get back. Size and link-point queries pick the first or
 * second layout by orientation index. The image and icon functions paint a row's symbol on a
 * transparent square.
 */
#include "scheme/vx_class_table.h"

#include "platform/exceptions.h"
#include "platform/qt_canvas.h"
#include "scheme/vx_units.h"

#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace varnex {

TPoint TVxLinkPointRule::At(int32_t w, int32_t h) const
{
    // XDivFirst drops the remainder before multiplying: W=10, XDiv=4, XMul=3 gives (10/4)x3=6,
    // against 30/4=7 otherwise; the 64-bit products keep W x XMul from overflowing before the
    // division.
    const int64_t x = XDivFirst ? int64_t(w / XDiv) * XMul : int64_t(w) * XMul / XDiv;
    const int64_t y = int64_t(h) * YMul / YDiv;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

bool TVxClassDescription::IsSecondOrientation(int index) const
{
    switch (Orientation) {
    case TVxOrientationKind::TwoWay: return index == 1;
    case TVxOrientationKind::FourWay: return index == 2 || index == 3;
    case TVxOrientationKind::None: break;
    }
    return false;
}

int32_t TVxClassDescription::Width(int orientation) const
{
    return MmToFlex(IsSecondOrientation(orientation) ? SecondWidthMm : WidthMm);
}

int32_t TVxClassDescription::Height(int orientation) const
{
    return MmToFlex(IsSecondOrientation(orientation) ? SecondHeightMm : HeightMm);
}

std::span<const TVxLinkPointRule> TVxClassDescription::PointsFor(int orientation) const
{
    return IsSecondOrientation(orientation) ? SecondPoints : Points;
}

namespace {

// The table. A row stays where it is (the classes keep a reference).
std::deque<TVxClassDescription>& Table()
{
    // Built on the first call, so registrations that run during static initialisation still find
    // it ready.
    static std::deque<TVxClassDescription> rows;
    return rows;
}

} // namespace

// Only the identity fields are set; sizes stay 0, orientation None and points empty until the row
// templates or VxTurningRow fill them.
TVxClassDescription VxClassRow(TFlexControlClass cls, const QString& groupCaption, const QString& tableName,
    const QString& caption, int paletteGroup, TVxSymbolPaint symbol)
{
    TVxClassDescription d;
    d.Class = cls;
    d.ClassName = cls->ClassName();
    d.GroupCaption = groupCaption;
    d.TableName = tableName;
    d.Caption = caption;
    d.PaletteGroup = paletteGroup;
    d.Symbol = symbol;
    return d;
}

TVxClassDescription VxTurningRow(TVxClassDescription d, TVxOrientationKind kind, int32_t w2Mm, int32_t h2Mm,
    std::span<const TVxLinkPointRule> points2)
{
    d.Orientation = kind;
    d.SecondWidthMm = w2Mm;
    d.SecondHeightMm = h2Mm;
    d.SecondPoints = points2;
    return d;
}

const std::deque<TVxClassDescription>& VxClassDescriptions() { return Table(); }

const TVxClassDescription* FindVxClassDescription(const char* className)
{
    if (!className)
        return nullptr;
    for (const TVxClassDescription& d : VxClassDescriptions())
        if (std::strcmp(d.ClassName, className) == 0)
            return &d;
    return nullptr;
}

const TVxClassDescription* FindVxClassDescription(const QString& className)
{
    // The temporary byte array lives until the search returns, so the pointer stays valid
    // throughout it.
    return FindVxClassDescription(className.toLatin1().constData());
}

const TVxClassDescription& AddVxClassRow(TVxClassDescription row)
{
    if (!row.Class)
        throw Exception(QStringLiteral("A class table row without its class"));
    row.ClassName = row.Class->ClassName();
    // A second row for the same class is dropped and the first row returned, which keeps names
    // unique for the search.
    if (const TVxClassDescription* d = FindVxClassDescription(row.ClassName))
        return *d;
    Table().push_back(std::move(row));
    return Table().back();
}

QImage ElementClassImage(const QString& className, int size)
{
    const TVxClassDescription* d = FindVxClassDescription(className);
    if (!d || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The symbol in its own proportions, one pixel in from the edges.
    const int room = std::max(size - 2, 1);
    int32_t w = room, h = room;
    if (!d->IsLine) {
        // The scale fits the longer side to room: a 20x10 mm symbol at size 16 gives room 14,
        // k=0.7, w=14, h=7.
        const double k = std::min(double(room) / d->WidthMm, double(room) / d->HeightMm);
        w = std::max(1, int(std::lround(d->WidthMm * k)));
        h = std::max(1, int(std::lround(d->HeightMm * k)));
    }
    // Centred with integer halves: w=14, h=7 at size 16 give the rect (1,4)-(15,11).
    const TRect r{(size - w) / 2, (size - h) / 2, (size - w) / 2 + w, (size - h) / 2 + h};
    TQtCanvas canvas(&image);
    TVxSymbolStyle style;
    style.PenWidth = 1;
    style.Color = clBlack;
    style.Scale = 100;
    PaintVxSymbol(d->Symbol, canvas, r, style);
    canvas.Finish();
    return image;
}

QIcon ElementClassIcon(const QString& className)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        const QImage image = ElementClassImage(className, size);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QString ElementClassCaption(const QString& className)
{
    const TVxClassDescription* d = FindVxClassDescription(className);
    return d ? d->Caption : QString();
}

} // namespace varnex
