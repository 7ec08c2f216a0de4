/*
 * Registers the wmf and emf extensions. Export paints the document at 100 % into a metafile
 * recorder and saves it in either form. Import turns any metafile into its enhanced form, then
 * TEmfImporter walks the records. It keeps device-context state: pen, brush, font, text settings,
 * mapping, a saved-state stack, the object table, the current position and an open path. Each
 * drawing record becomes a curve, box, ellipse, picture or text in the active scheme and layer.
 * Coordinates pass from logical units through the window/viewport mapping and the frame-to-pixel
 * scale, then to document units (pixels × 1000).
 */
#include "shapes/flex_metafile_format.h"

#include "platform/bitmap.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_dib.h"
#include "platform/metafile_records.h"
#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/graphic_props.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

namespace varnex {

using namespace metafile;

void TFlexMetafileFormat::RegisterSupportedExtensions()
{
    const uint8_t both = skImport | skExport;
    // Both extensions use kind 0 and allow import and export.
    RegisterExtension(QStringLiteral("wmf"), QStringLiteral("Windows Metafiles"), 0, both);
    RegisterExtension(QStringLiteral("emf"), QStringLiteral("Windows Enhanced Metafiles"), 0, both);
}

QByteArray ExportDocumentEmf(TFlexPanel& panel)
{
    // Document units are thousandths of a pixel: a 210000 × 297000 document becomes 210 × 297
    // pixels. A side under 1000 units gives 0 and is refused.
    const int32_t width = panel.DocWidth() / 1000;
    const int32_t height = panel.DocHeight() / 1000;
    if (width <= 0 || height <= 0)
        RaiseExportError(QStringLiteral("the page is empty"));
    TMetafileCanvas recorder(width, height);
    panel.PaintDocument(recorder, TPaintContext::Picture({0, 0, width, height}));
    return recorder.EmfBytes();
}

void TFlexMetafileFormat::ExportToStream(
    TStream& stream, TFlexPanel& panel, const TVariant*, const TFlexFileExtension& extension)
{
    TMetafile picture;
    picture.LoadFromBytes(ExportDocumentEmf(panel));
    // Only "wmf", in any letter case, is saved in the old form; any other extension is saved as an
    // enhanced metafile.
    picture.SetEnhanced(extension.Extension.compare(QStringLiteral("wmf"), Qt::CaseInsensitive) != 0);
    picture.SaveToStream(stream);
}

// The angle of the point about the centre of the box, in degrees from 0 to under 360,
// counterclockwise with y upward. dy is scaled by hw/hh so the ellipse is treated as a circle. For
// the box 0,0,200,100: point (200,50) gives 0, point (100,0) gives 90, and point (150,0) gives
// atan2(100,50), about 63.4.
double ArcPointAngle(double left, double top, double width, double height, QPointF point)
{
    const double hw = width / 2;
    const double hh = height / 2;
    const double dx = point.x() - left - hw;
    const double dy = hh - (point.y() - top);
    // A box of zero height gives ratio 0, so the angle is 0 or 180, depending on which side of the
    // centre the point lies.
    const double ratio = hh == 0 ? 0 : hw / hh;
    // A point straight above the centre gives 90; straight below, or exactly at the centre, gives
    // 270.
    if (dx == 0)
        return dy > 0 ? 90 : 270;
    double angle = qRadiansToDegrees(std::atan2(dy * ratio, dx));
    if (angle < 0)
        angle += 360;
    return angle;
}

// ---------------------------------------------------------------------------
// Import of an enhanced metafile

namespace {

// A pen width of 0 still becomes at least 1 document unit when assigned.
struct TMetaPen {
    uint32_t Style = PS_SOLID;
    int32_t Width = 0; // logical units
    uint32_t Color = 0;
};
// The default brush is solid white.
struct TMetaBrush {
    uint32_t Style = BS_SOLID;
    uint32_t Color = 0xFFFFFF;
    uint32_t Hatch = 0;
    QImage Pattern;
};
struct TMetaFont {
    int32_t Height = -12; // logical units
    int32_t Weight = 400;
    bool Italic = false, Underline = false, StrikeOut = false;
    uint8_t Charset = 1;
    QString Name = QStringLiteral("Arial");
};
using TMetaObject = std::variant<std::monostate, TMetaPen, TMetaBrush, TMetaFont>;

// The largest page side a metafile may give (pixels), and the largest
// coordinate of an imported object (document units).
constexpr int32_t MaxPagePixels = 1000000;
// Bounds what Units returns, so no imported coordinate can grow past ±1e9.
constexpr int32_t MaxUnits = 1000000000;

// The state that EMR_SAVEDC copies whole onto FStack and EMR_RESTOREDC brings back.
struct TDcState {
    TMetaPen Pen;
    TMetaBrush Brush;
    TMetaFont Font;
    uint32_t TextColor = 0;
    uint32_t TextAlign = 0;
    uint32_t MapMode = MM_TEXT;
    QPointF WindowOrg{0, 0}, WindowExt{1, 1}, ViewportOrg{0, 0}, ViewportExt{1, 1};
};

// Drops the top byte of a COLORREF, so flag bits above the colour never reach the colour.
TColor RgbColor(uint32_t colorRef) { return static_cast<TColor>(colorRef & 0xFFFFFF); }

// Reads what a record holds and turns drawing records into objects of the panel.
class TEmfImporter {
public:
    TEmfImporter(const QByteArray& bytes, TFlexPanel& panel) : FBytes(bytes), FPanel(panel) {}

    void Run()
    {
        const TMetafileInfo info = ReadMetafileInfo(FBytes);
        // The page is the picture's size in document units (thousandths of a pixel).
        if (info.Width <= 0 || info.Height <= 0 || info.Width > MaxPagePixels || info.Height > MaxPagePixels)
            RaiseImportError(QStringLiteral("the picture's size (%1 x %2 pixels) is not one of a page")
                                 .arg(info.Width)
                                 .arg(info.Height));
        // For example, an 800 × 600 picture makes an 800000 × 600000 page.
        FPanel.SetDocWidth(info.Width * 1000);
        FPanel.SetDocHeight(info.Height * 1000);
        // The frame in the records' own units fills the picture's pixel size.
        FScaleX = info.Frame.width() > 0 ? info.Width / info.Frame.width() : 1;
        FScaleY = info.Frame.height() > 0 ? info.Height / info.Frame.height() : 1;
        FOffsetX = -info.Frame.left() * FScaleX;
        FOffsetY = -info.Frame.top() * FScaleY;

        TByteReader all(FBytes);
        int64_t pos = 0;
        while (all.Has(8)) {
            all.Seek(pos);
            const uint32_t type = all.U32();
            const uint32_t size = all.U32();
            // A size under 8, one not a multiple of 4, or one running past the data ends the walk;
            // objects made so far stay.
            if (size < 8 || size % 4 != 0 || int64_t(size) > all.Size() - pos)
                break;
            // The reader sees only this record's bytes, and the offsets inside a record count from
            // its start; Seek(8) passes the type and size.
            TByteReader r(FBytes.constData() + pos, size);
            r.Seek(8);
            // EMR_EOF, or a record Convert rejects, ends the import without undoing what was made.
            if (type == EMR_EOF || !Convert(type, r))
                break;
            pos += size;
        }
    }

private:
    // In MM_TEXT the extents are ignored and only the origins shift. Otherwise, for example,
    // WindowExt 1000 and ViewportExt 100 map x 500 to 50 before the page scale.
    QPointF Map(double x, double y) const
    {
        double mx = x, my = y;
        if (FDc.MapMode != MM_TEXT) {
            mx = (x - FDc.WindowOrg.x()) * FDc.ViewportExt.x() / FDc.WindowExt.x() + FDc.ViewportOrg.x();
            my = (y - FDc.WindowOrg.y()) * FDc.ViewportExt.y() / FDc.WindowExt.y() + FDc.ViewportOrg.y();
        } else {
            mx = x - FDc.WindowOrg.x() + FDc.ViewportOrg.x();
            my = y - FDc.WindowOrg.y() + FDc.ViewportOrg.y();
        }
        return {mx * FScaleX + FOffsetX, my * FScaleY + FOffsetY};
    }
    // Document units, kept inside the range a page's objects may use.
    static int32_t Units(double pixels)
    {
        // The comparisons are written so that NaN also falls into the first branch and yields
        // -MaxUnits.
        const double v = pixels * 1000;
        if (!(v > -MaxUnits))
            return -MaxUnits;
        if (!(v < MaxUnits))
            return MaxUnits;
        return static_cast<int32_t>(std::lround(v));
    }
    TPoint Doc(double x, double y) const
    {
        const QPointF p = Map(x, y);
        return {Units(p.x()), Units(p.y())};
    }
    // Logical length (x axis) in pixels of the page.
    double LengthPx(double value) const
    {
        // Uses the x-axis ratio only, and the absolute value, so flipped extents never give
        // negative lengths.
        const double ratio = FDc.MapMode != MM_TEXT ? FDc.ViewportExt.x() / FDc.WindowExt.x() : 1.0;
        return std::abs(value * ratio * FScaleX);
    }
    TRect DocRect(int32_t l, int32_t t, int32_t r, int32_t b) const
    {
        const TPoint a = Doc(l, t), c = Doc(r, b);
        // Corners are sorted, so a rectangle given right-to-left or bottom-to-top still has Left ≤
        // Right and Top ≤ Bottom.
        return {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
    }

    TFlexControl* NewControl(const char* className)
    {
        // A class that is not registered, or a panel without an active scheme or layer, gives
        // none; callers then skip the record.
        TFlexControlClass cls = FindControlClass(QLatin1String(className));
        if (!cls || !FPanel.ActiveScheme() || !FPanel.ActiveLayer())
            return nullptr;
        return ::varnex::CreateControl(cls, &FPanel, FPanel.ActiveScheme(), FPanel.ActiveLayer());
    }
    template <class P>
    static P* Prop(TFlexControl* c, const char* name)
    {
        return dynamic_cast<P*>(c->Props().GetPropByName(QLatin1String(name)));
    }

    // The bits of what: 1 pen, 2 brush, 4 font. A control without the named property is simply
    // skipped.
    void AssignPenBrushFont(TFlexControl* c, int what)
    {
        if (what & 1)
            if (auto* pen = Prop<TPenProp>(c, "Pen")) {
                const uint32_t style = FDc.Pen.Style & PS_STYLE_MASK;
                // Style numbers up to PS_INSIDEFRAME are cast to TPenStyle as they are; any higher
                // style becomes solid.
                pen->SetPenStyle(style <= PS_INSIDEFRAME ? static_cast<TPenStyle>(style) : psSolid);
                // A logical width of 2 at scale 0.5 is 1 pixel, or 1000 units; a width of 0 still
                // gives 1 unit.
                pen->SetWidth(std::max<int32_t>(1, Units(LengthPx(FDc.Pen.Width))));
                pen->SetColor(RgbColor(FDc.Pen.Color));
            }
        if (what & 2)
            if (auto* brush = Prop<TBrushProp>(c, "Brush")) {
                brush->SetColor(RgbColor(FDc.Brush.Color));
                if (FDc.Brush.Style == BS_SOLID) {
                    brush->SetBrushStyle(bsSolid);
                } else if (FDc.Brush.Style == BS_HATCHED && FDc.Brush.Hatch <= 5) {
                    brush->SetBrushStyle(static_cast<TBrushStyle>(bsHorizontal + FDc.Brush.Hatch));
                } else if ((FDc.Brush.Style == BS_DIBPATTERNPT || FDc.Brush.Style == BS_DIBPATTERN) &&
                           !FDc.Brush.Pattern.isNull()) {
                    // Only pattern brushes whose image decoded get the bitmap; any other style,
                    // including BS_PATTERN and BS_NULL, leaves the brush clear.
                    TBitmap bitmap(FDc.Brush.Pattern);
                    brush->SetBitmap(&bitmap);
                    brush->SetMethod(bmBitmap);
                } else {
                    brush->SetBrushStyle(bsClear);
                }
            }
        if (what & 4)
            if (auto* font = Prop<TFontProp>(c, "Font")) {
                font->SetFontName(FDc.Font.Name);
                font->SetCharset(FDc.Font.Charset);
                const double h = LengthPx(FDc.Font.Height);
                // The sign of the logical height is kept and the size capped. Height -12 at scale
                // 1 becomes -12000.
                font->SetHeight((FDc.Font.Height < 0 ? -1 : 1) * std::min(Units(h), 10000000));
                TFontStyles style = 0;
                // A weight of 600 or more counts as bold; the default 400 does not.
                if (FDc.Font.Weight >= 600)
                    style |= fsBold;
                if (FDc.Font.Italic)
                    style |= fsItalic;
                if (FDc.Font.Underline)
                    style |= fsUnderline;
                if (FDc.Font.StrikeOut)
                    style |= fsStrikeOut;
                font->SetFontStyle(style);
                // The text colour is the one current when the text record is read, not the one
                // current when the font was selected.
                font->SetColor(RgbColor(FDc.TextColor));
            }
    }

    bool ReadRect(TByteReader& r, int32_t& l, int32_t& t, int32_t& rt, int32_t& b)
    {
        l = r.I32();
        t = r.I32();
        rt = r.I32();
        b = r.I32();
        return !r.Failed();
    }

    // Points of a poly record (after the bounds): 32-bit or 16-bit pairs.
    bool ReadPoints(TByteReader& r, uint32_t count, bool small, std::vector<TPoint>& points)
    {
        // The byte count is checked before reserve, so a huge count in a short record fails
        // without allocating.
        if (!r.Has(int64_t(count) * (small ? 4 : 8)))
            return false;
        points.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // 16-bit pairs are read signed, like the 32-bit ones.
            const double x = small ? r.I16() : r.I32();
            const double y = small ? r.I16() : r.I32();
            points.push_back(Doc(x, y));
        }
        return true;
    }

    // Each run's last point ends its figure. Counts {3,2}, open, give node, node, end, node, end.
    // Closed figures take pen and brush; open ones take the pen alone.
    void MakeCurve(const std::vector<TPoint>& points, const std::vector<uint32_t>& counts, bool closed)
    {
        TPointTypeArray types;
        for (uint32_t n : counts)
            for (uint32_t i = 0; i < n; ++i)
                types.push_back(i + 1 == n ? (closed ? ptEndNodeClose : ptEndNode) : ptNode);
        MakeCurve(points, types, closed ? 3 : 1);
    }

    // A curve of the points in document units; what: 1 pen, 2 brush (the
    // other one clear).
    void MakeCurve(const std::vector<TPoint>& points, const TPointTypeArray& pointTypes, int what)
    {
        // Mismatched point and type counts make nothing.
        if (points.empty() || points.size() != pointTypes.size())
            return;
        TFlexControl* c = NewControl("TFlexCurve");
        if (!c)
            return;
        // The bounding box becomes the control's rectangle, and the points are stored relative to
        // its top-left corner.
        TRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
        for (const TPoint& p : points)
            box = {
                std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X), std::max(box.Bottom, p.Y)};
        TPointArray rel;
        for (const TPoint& p : points)
            rel.push_back({p.X - box.Left, p.Y - box.Top});
        // At least 1 unit wide and high, so a straight horizontal or vertical line still has an
        // area.
        c->SetDocRect({box.Left, box.Top, std::max(box.Right, box.Left + 1), std::max(box.Bottom, box.Top + 1)});
        c->SetPointsEx(rel, pointTypes);
        AssignPenBrushFont(c, what);
        // The part not asked for is set clear, so a stroked path is unfilled and a filled one has
        // no outline.
        if (!(what & 1))
            if (auto* pen = Prop<TPenProp>(c, "Pen"))
                pen->SetPenStyle(psClear);
        if (!(what & 2))
            if (auto* brush = Prop<TBrushProp>(c, "Brush"))
                brush->SetBrushStyle(bsClear);
    }

    // ---- paths: the figures between begin and end, made a curve when filled or stroked
    void PathMoveTo(const TPoint& p)
    {
        // Any open figure ends unclosed. The start point is added only when the next segment
        // arrives, so a lone move adds no point.
        EndFigure(false);
        FFigureStart = p;
        FHasStart = true;
    }
    void PathAdd(const TPoint& p, TPointType type)
    {
        // Past 1,000,000 points, further segments are dropped silently.
        if (FPathPoints.size() >= 1000000)
            return;
        // The first segment of a figure puts its start in as a node: the MoveTo point inside the
        // path, otherwise the current position.
        if (FFigureFirst < 0) {
            FFigureFirst = static_cast<int>(FPathPoints.size());
            FPathPoints.push_back(FHasStart ? FFigureStart : FPosition);
            FPathTypes.push_back(ptNode);
        }
        FPathPoints.push_back(p);
        FPathTypes.push_back(type);
    }
    void EndFigure(bool close)
    {
        // A closed figure that comes back to its start point ends one point earlier.
        if (close && FFigureFirst >= 0 && FPathPoints.size() > size_t(FFigureFirst) + 2 &&
            FPathPoints.back() == FPathPoints[size_t(FFigureFirst)] && FPathTypes.back() == ptNode &&
            FPathTypes[FPathTypes.size() - 2] != ptControl) {
            FPathPoints.pop_back();
            FPathTypes.pop_back();
        }
        if (FFigureFirst >= 0 && !FPathTypes.empty()) {
            // The last point takes the end mark; closing also puts the current position back at
            // the figure's start.
            FPathTypes.back() = close ? ptEndNodeClose : ptEndNode;
            if (close)
                FPosition = FPathPoints[static_cast<size_t>(FFigureFirst)];
        }
        FFigureFirst = -1;
        FHasStart = false;
    }
    void ClearPath()
    {
        FPathPoints.clear();
        FPathTypes.clear();
        FFigureFirst = -1;
        FHasStart = false;
        FInPath = false;
    }

    void MakePicture(const QImage& image, const TRect& dest, bool transparent)
    {
        // A picture that is missing or could not be decoded becomes a box in the current brush,
        // with no outline.
        if (image.isNull()) {
            if (TFlexControl* c = NewControl("TFlexBox")) {
                c->SetDocRect(dest);
                AssignPenBrushFont(c, 2);
                if (auto* pen = Prop<TPenProp>(c, "Pen"))
                    pen->SetPenStyle(psClear);
            }
            return;
        }
        TFlexControl* c = NewControl("TFlexPicture");
        if (!c)
            return;
        TBitmap bitmap(image);
        bitmap.SetTransparent(transparent);
        if (auto* picture = Prop<TPictureProp>(c, "Picture"))
            picture->SetGraphic(&bitmap);
        // SetDocRect comes after this, so whatever AutoSize did, the picture ends up filling dest.
        if (auto* autoSize = Prop<TBoolProp>(c, "AutoSize")) {
            autoSize->SetValue(true);
            autoSize->SetValue(false);
        }
        c->SetDocRect(dest);
    }

    QImage Dib(TByteReader& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits)
    {
        const int64_t size = r.Size();
        // Both ranges must lie inside the record and the header must not be empty; otherwise the
        // null image makes MakePicture fall back to a box.
        if (cbBmi == 0 || int64_t(offBmi) + cbBmi > size || int64_t(offBits) + cbBits > size)
            return {};
        return DecodeDib(r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits);
    }

    bool Convert(uint32_t type, TByteReader& r)
    {
        switch (type) {
        case EMR_SETWINDOWEXTEX:
        case EMR_SETVIEWPORTEXTEX: {
            const int32_t x = r.I32(), y = r.I32();
            if (r.Failed())
                return false;
            // A zero extent would divide by zero: it is left as it was.
            if (x != 0 && y != 0)
                (type == EMR_SETWINDOWEXTEX ? FDc.WindowExt : FDc.ViewportExt) = QPointF(x, y);
            return true;
        }
        case EMR_SETWINDOWORGEX:
        case EMR_SETVIEWPORTORGEX: {
            const int32_t x = r.I32(), y = r.I32();
            if (r.Failed())
                return false;
            (type == EMR_SETWINDOWORGEX ? FDc.WindowOrg : FDc.ViewportOrg) = QPointF(x, y);
            return true;
        }
        case EMR_SETMAPMODE: FDc.MapMode = r.U32(); return !r.Failed();
        case EMR_SETTEXTALIGN: FDc.TextAlign = r.U32(); return !r.Failed();
        case EMR_SETTEXTCOLOR: FDc.TextColor = r.U32(); return !r.Failed();
        case EMR_SAVEDC:
            // More than about 1000 nested saves ends the import.
            if (FStack.size() > 1000)
                return false;
            FStack.push_back(FDc);
            return true;
        case EMR_RESTOREDC: {
            const int32_t n = r.I32();
            // Only relative (negative) levels within the stack are applied. A positive or too deep
            // level is ignored, and the record still counts as read.
            if (r.Failed() || n >= 0 || -int64_t(n) > int64_t(FStack.size()))
                return !r.Failed();
            // With 3 saved states and n = -2, the stack is cut to 2, the state at index 1 becomes
            // current, and one state stays.
            FStack.resize(FStack.size() - static_cast<size_t>(-int64_t(n)) + 1);
            FDc = FStack.back();
            FStack.pop_back();
            return true;
        }
        case EMR_CREATEPEN: {
            const uint32_t index = r.U32();
            TMetaPen pen;
            pen.Style = r.U32();
            pen.Width = r.I32();
            // The pen's y width is read and dropped; only the x width is used.
            r.I32();
            pen.Color = r.U32();
            return !r.Failed() && Store(index, pen);
        }
        case EMR_EXTCREATEPEN: {
            const uint32_t index = r.U32();
            r.Skip(16);
            TMetaPen pen;
            pen.Style = r.U32();
            pen.Width = static_cast<int32_t>(r.U32());
            const uint32_t brushStyle = r.U32();
            pen.Color = r.U32();
            // A pen whose brush style is BS_NULL draws nothing and is stored as a null pen.
            if (brushStyle == BS_NULL)
                pen.Style = PS_NULL;
            return !r.Failed() && Store(index, pen);
        }
        case EMR_CREATEBRUSHINDIRECT: {
            const uint32_t index = r.U32();
            TMetaBrush brush;
            brush.Style = r.U32();
            brush.Color = r.U32();
            brush.Hatch = r.U32();
            return !r.Failed() && Store(index, brush);
        }
        case EMR_CREATEDIBPATTERNBRUSHPT:
        case EMR_CREATEMONOBRUSH: {
            const uint32_t index = r.U32();
            r.U32();
            const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            if (r.Failed())
                return false;
            TMetaBrush brush;
            // Both record types go through the same DIB decoding; the mono brush's BS_PATTERN
            // style is later drawn as a clear brush.
            brush.Style = type == EMR_CREATEMONOBRUSH ? BS_PATTERN : BS_DIBPATTERNPT;
            brush.Pattern = Dib(r, offBmi, cbBmi, offBits, cbBits);
            return Store(index, brush);
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            const uint32_t index = r.U32();
            TMetaFont font;
            font.Height = r.I32();
            r.Skip(12);
            font.Weight = r.I32();
            font.Italic = r.U8() != 0;
            font.Underline = r.U8() != 0;
            font.StrikeOut = r.U8() != 0;
            font.Charset = r.U8();
            r.Skip(4);
            QString name;
            // Reads at most 32 UTF-16 units, stopping at the first zero; an empty name keeps the
            // default font name.
            for (int i = 0; i < 32; ++i) {
                const uint16_t ch = r.U16();
                if (ch == 0)
                    break;
                name.append(QChar(ch));
            }
            if (r.Failed())
                return false;
            if (!name.isEmpty())
                font.Name = name;
            return Store(index, font);
        }
        case EMR_SELECTOBJECT: {
            const uint32_t index = r.U32();
            if (r.Failed())
                return false;
            // Stock objects are chosen by their number; an index not in the table is ignored, and
            // so is an empty table slot.
            if (index & STOCK_OBJECT) {
                SelectStock(index & ~STOCK_OBJECT);
                return true;
            }
            auto it = FObjects.find(index);
            if (it == FObjects.end())
                return true;
            if (auto* pen = std::get_if<TMetaPen>(&it->second))
                FDc.Pen = *pen;
            else if (auto* brush = std::get_if<TMetaBrush>(&it->second))
                FDc.Brush = *brush;
            else if (auto* font = std::get_if<TMetaFont>(&it->second))
                FDc.Font = *font;
            return true;
        }
        case EMR_DELETEOBJECT: FObjects.erase(r.U32()); return !r.Failed();
        case EMR_RECTANGLE:
        case EMR_ROUNDRECT:
        case EMR_ELLIPSE:
        case EMR_ARC: {
            int32_t l, t, rt, b;
            if (!ReadRect(r, l, t, rt, b))
                return false;
            // The arc uses the ellipse shape with begin and end angles.
            const bool ellipse = type == EMR_ELLIPSE || type == EMR_ARC;
            // (An arc takes the brush too: the ellipse shape leaves an arc unfilled.)
            TFlexControl* c = NewControl(ellipse ? "TFlexEllipse" : "TFlexBox");
            if (!c)
                return true;
            c->SetDocRect(DocRect(l, t, rt, b));
            if (type == EMR_ROUNDRECT) {
                // Roundness comes from the corner's x size only; its y size is read and dropped.
                const int32_t cx = r.I32();
                r.I32();
                if (auto* round = Prop<TIntProp>(c, "Roundness"))
                    round->SetValue(Units(LengthPx(cx)));
            } else if (type == EMR_ARC) {
                const int32_t sx = r.I32(), sy = r.I32(), ex = r.I32(), ey = r.I32();
                // Angles are measured on the mapped, sorted box, so flipped records or flipped
                // mapping give the same box.
                const QPointF tl = Map(std::min(l, rt), std::min(t, b));
                const QPointF br = Map(std::max(l, rt), std::max(t, b));
                const double w = br.x() - tl.x(), h = br.y() - tl.y();
                if (auto* begin = Prop<TIntProp>(c, "BeginAngle"))
                    begin->SetValue(Units(ArcPointAngle(tl.x(), tl.y(), w, h, Map(sx, sy))));
                if (auto* end = Prop<TIntProp>(c, "EndAngle"))
                    end->SetValue(Units(ArcPointAngle(tl.x(), tl.y(), w, h, Map(ex, ey))));
            }
            AssignPenBrushFont(c, 3);
            return !r.Failed();
        }
        case EMR_POLYGON:
        case EMR_POLYLINE:
        case EMR_POLYGON16:
        case EMR_POLYLINE16: {
            // The bounds rectangle is passed over; the box is computed from the points instead.
            r.Skip(16);
            const uint32_t count = r.U32();
            std::vector<TPoint> points;
            if (r.Failed() || !ReadPoints(r, count, type == EMR_POLYGON16 || type == EMR_POLYLINE16, points))
                return false;
            MakeCurve(points, {count}, type == EMR_POLYGON || type == EMR_POLYGON16);
            return true;
        }
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYGON16:
        case EMR_POLYPOLYLINE16: {
            r.Skip(16);
            const uint32_t polys = r.U32();
            const uint32_t total = r.U32();
            // The counts are checked to fit before any is read, so a huge count cannot run past
            // the record.
            if (r.Failed() || !r.Has(int64_t(polys) * 4))
                return false;
            std::vector<uint32_t> counts;
            uint64_t sum = 0;
            for (uint32_t i = 0; i < polys; ++i) {
                counts.push_back(r.U32());
                sum += counts.back();
            }
            std::vector<TPoint> points;
            // The counts must add up exactly to the stated total, or the import stops.
            if (sum != total || !ReadPoints(r, total, type == EMR_POLYPOLYGON16 || type == EMR_POLYPOLYLINE16, points))
                return false;
            MakeCurve(points, counts, type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16);
            return true;
        }
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_MASKBLT: {
            r.Skip(16);
            const int32_t x = r.I32(), y = r.I32(), cx = r.I32(), cy = r.I32();
            r.Skip(4 + 8 + 24 + 4 + 4);
            const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            if (r.Failed())
                return false;
            // The destination rectangle comes from x, y and the sizes; only the masked form marks
            // the bitmap transparent.
            MakePicture(Dib(r, offBmi, cbBmi, offBits, cbBits), DocRect(x, y, x + cx, y + cy), type == EMR_MASKBLT);
            return true;
        }
        case EMR_STRETCHDIBITS: {
            r.Skip(16);
            const int32_t x = r.I32(), y = r.I32();
            r.Skip(16);
            const uint32_t offBmi = r.U32(), cbBmi = r.U32(), offBits = r.U32(), cbBits = r.U32();
            r.Skip(8);
            const int32_t cx = r.I32(), cy = r.I32();
            if (r.Failed())
                return false;
            // The destination size follows the bitmap offsets in this record, unlike the blt
            // records.
            MakePicture(Dib(r, offBmi, cbBmi, offBits, cbBits), DocRect(x, y, x + cx, y + cy), false);
            return true;
        }
        case EMR_EXTTEXTOUTW: return ConvertText(r);
        case EMR_BEGINPATH:
            ClearPath();
            FInPath = true;
            return true;
        case EMR_ABORTPATH: ClearPath(); return true;
        case EMR_ENDPATH:
            EndFigure(false);
            FInPath = false;
            return true;
        case EMR_CLOSEFIGURE: EndFigure(true); return true;
        case EMR_MOVETOEX: {
            const int32_t x = r.I32(), y = r.I32();
            if (r.Failed())
                return false;
            FPosition = Doc(x, y);
            if (FInPath)
                PathMoveTo(FPosition);
            return true;
        }
        case EMR_LINETO: {
            const int32_t x = r.I32(), y = r.I32();
            if (r.Failed())
                return false;
            // Outside a path a line draws nothing: only the current position moves.
            if (FInPath)
                PathAdd(Doc(x, y), ptNode);
            FPosition = Doc(x, y);
            return true;
        }
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: {
            r.Skip(16);
            const uint32_t count = r.U32();
            std::vector<TPoint> points;
            const bool small = type == EMR_POLYLINETO16 || type == EMR_POLYBEZIERTO16;
            if (r.Failed() || !ReadPoints(r, count, small, points))
                return false;
            const bool bezier = type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16;
            if (FInPath)
                for (size_t i = 0; i < points.size(); ++i)
                    PathAdd(points[i], bezier && i % 3 != 2 ? ptControl : ptNode);
            if (!points.empty())
                FPosition = points.back();
            return true;
        }
        case EMR_FILLPATH:
        case EMR_STROKEPATH:
        case EMR_STROKEANDFILLPATH: {
            // Ends any open figure unclosed before the path is used.
            EndFigure(false);
            // A path whose figure ends on control points is no curve.
            bool valid = !FPathPoints.empty();
            for (size_t i = 0; i < FPathTypes.size() && valid; ++i)
                if (FPathTypes[i] == ptEndNode || FPathTypes[i] == ptEndNodeClose)
                    valid = i == 0 || FPathTypes[i - 1] != ptControl || (i >= 2 && FPathTypes[i - 2] == ptControl);
            if (valid)
                MakeCurve(FPathPoints, FPathTypes, type == EMR_FILLPATH ? 2 : type == EMR_STROKEPATH ? 1 : 3);
            // The path is cleared whether or not it became a curve.
            ClearPath();
            return true;
        }
        default: return true;
        }
    }

    bool ConvertText(TByteReader& r)
    {
        // Only the reference point, the character count and the string offset are read from this
        // part of the record.
        r.Skip(16 + 4 + 8);
        const int32_t x = r.I32(), y = r.I32();
        const uint32_t chars = r.U32();
        const uint32_t offString = r.U32();
        // The string must lie within the record, counting from the record's start.
        if (r.Failed() || int64_t(offString) + int64_t(chars) * 2 > r.Size())
            return false;
        QString text;
        text.reserve(static_cast<qsizetype>(chars));
        TByteReader s(r.Data() + offString, int64_t(chars) * 2);
        for (uint32_t i = 0; i < chars; ++i)
            text.append(QChar(s.U16()));
        TFlexControl* c = NewControl("TFlexText");
        if (!c)
            return true;
        if (auto* prop = Prop<TStrListProp>(c, "Text"))
            prop->SetText(text);
        AssignPenBrushFont(c, 4);
        // AutoSize is set before alignment, so the width and height below are the text's own.
        if (auto* autoSize = Prop<TBoolProp>(c, "AutoSize"))
            autoSize->SetValue(true);
        const TPoint at = Doc(x, y);
        // A large text moved by its whole size may go past the range: the sums are wide.
        int64_t left = at.X, top = at.Y;
        const uint32_t horz = FDc.TextAlign & 6; // TA_RIGHT 2, TA_CENTER 6
        // With TA_CENTER and a width of 40000, the left edge moves 20000 units to the left.
        if (horz == 6)
            left -= c->GetWidth() / 2;
        else if (horz == 2)
            left -= c->GetWidth();
        const uint32_t vert = FDc.TextAlign & 24; // TA_BOTTOM 8, TA_BASELINE 24
        if (vert == 8) {
            top -= c->GetHeight();
        } else if (vert == 24) {
            if (TFontProp* font = Prop<TFontProp>(c, "Font")) {
                QImage scratch(1, 1, QImage::Format_RGB32);
                TQtCanvas canvas(&scratch);
                // The font's ascent is measured on a 1-pixel scratch image and scaled by 1000 to
                // document units.
                font->Setup(&canvas, 100);
                top -= int64_t(canvas.GetTextMetrics().Ascent) * 1000;
            }
        }
        // The 64-bit sums are clamped back into the 32-bit range.
        c->SetLeft(int32_t(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)));
        c->SetTop(int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)));
        return true;
    }

    template <class T>
    bool Store(uint32_t index, const T& object)
    {
        // Index 0, or an index of 0x10000 or more, ends the import; a repeated index replaces the
        // object stored before.
        if (index == 0 || index >= 0x10000)
            return false;
        FObjects[index] = object;
        return true;
    }

    void SelectStock(uint32_t n)
    {
        switch (n) {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH: {
            // The colours are indexed by the stock number itself, from white to black.
            static const uint32_t colors[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
            FDc.Brush = TMetaBrush{BS_SOLID, colors[n], 0, {}};
            break;
        }
        case NULL_BRUSH: FDc.Brush = TMetaBrush{BS_NULL, 0, 0, {}}; break;
        case WHITE_PEN: FDc.Pen = TMetaPen{PS_SOLID, 0, 0xFFFFFF}; break;
        case BLACK_PEN: FDc.Pen = TMetaPen{PS_SOLID, 0, 0}; break;
        case NULL_PEN: FDc.Pen = TMetaPen{PS_NULL, 0, 0}; break;
        // Other stock objects, such as fonts or palettes, change nothing.
        default: break;
        }
    }

    const QByteArray& FBytes;
    TFlexPanel& FPanel;
    TDcState FDc;
    std::vector<TDcState> FStack;
    // Created objects by their index, filled by Store and emptied by EMR_DELETEOBJECT.
    std::map<uint32_t, TMetaObject> FObjects;
    double FScaleX = 1, FScaleY = 1, FOffsetX = 0, FOffsetY = 0;
    // The current position, already in document units.
    TPoint FPosition;
    bool FInPath = false;
    std::vector<TPoint> FPathPoints;
    TPointTypeArray FPathTypes;
    // The index in FPathPoints of the open figure's first point; -1 while no figure is open.
    int FFigureFirst = -1;
    TPoint FFigureStart;
    bool FHasStart = false;
};

} // namespace

void TFlexMetafileFormat::ImportFromStream(
    TStream& stream, TFlexPanel& panel, const TVariant*, const TFlexFileExtension&)
{
    // Everything from the stream's position to its end is taken as the picture.
    const QByteArray bytes = ReadStreamRest(stream);
    TMetafile picture;
    picture.LoadFromBytes(bytes); // raises on what is no metafile
    // Checked after the bytes are known to be a metafile, but before the page size or any object
    // changes.
    if (!panel.ActiveScheme() || !panel.ActiveLayer())
        RaiseImportError(QStringLiteral("the document has no active page or layer"));
    // Old-style metafiles are read as the enhanced form of the same picture.
    picture.SetEnhanced(true);
    // Old-style metafiles arrive here converted, so one enhanced-record reader serves both
    // extensions.
    const QByteArray emf = picture.EmfBytes();
    TEmfImporter(emf, panel).Run();
}

} // namespace varnex
