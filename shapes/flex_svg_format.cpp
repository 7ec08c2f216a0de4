/*
 * Turns the active scheme of a panel into SVG text, built line by line in a list. TSvgWriter.Run
 * first walks every control to write gradient definitions and record their ids in FGradients. It
 * then writes a page-sized background rect, then walks the paint order layer by layer and writes
 * each visible control through Element. Fill looks gradients up by control ID, so the definitions
 * pass must come first. Document coordinates are thousandths, turned into SVG numbers either by
 * integer division by 1000 or by SvgUnitStr. Objects of classes the writer does not handle go to
 * an optional writer set globally through SetSvgObjectWriter.
 */
#include "shapes/flex_svg_format.h"

#include "platform/qt_canvas.h"
#include "platform/streams.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"
#include "vector/flex_utils.h"
#include "vector/graphic_props.h"
#include "vector/path_geometry.h"
#include "vector/value_props.h"

#include <QImage>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <set>

namespace varnex {

void TFlexSvgFormat::RegisterSupportedExtensions()
{
    RegisterExtension(QStringLiteral("svg"), QStringLiteral("Scalable Vector Graphics"), 0, skExport);
}

void TFlexSvgFormat::ExportToStream(
    TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension)
{
    // Any other extension is passed to the base class.
    if (extension.Extension.compare(QStringLiteral("svg"), Qt::CaseInsensitive) != 0) {
        TFlexFileFormat::ExportToStream(stream, panel, reserved, extension);
        return;
    }
    const QByteArray text = ExportSvg(panel);
    stream.WriteBuffer(text.constData(), text.size());
}

QString SvgUnitStr(int64_t value)
{
    const bool negative = value < 0;
    // The magnitude is taken as -(value+1)+1 so that the most negative int64 does not overflow on
    // negation. Examples: 1500 gives "1.500", 1005 gives "1.005", 2000 gives "2", and -500 gives
    // "-0.500".
    const uint64_t magnitude = negative ? uint64_t(-(value + 1)) + 1 : uint64_t(value);
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::number(magnitude / 1000);
    if (magnitude % 1000 != 0)
        text += QStringLiteral(".%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QString SvgColorStr(TColor color, bool quoted)
{
    // clNone is written as white, and only the low 24 bits are looked up.
    const uint32_t rgb = (color == clNone ? clWhite : ColorToRGB(color)) & 0xFFFFFF;
    static const std::map<uint32_t, const char*> names = {{0x000000, "black"}, {0x000080, "maroon"}, {0x0000FF, "red"},
        {0x008000, "green"}, {0x008080, "olive"}, {0x00FF00, "lime"}, {0x00FFFF, "yellow"}, {0x800000, "navy"},
        {0x800080, "purple"}, {0x808000, "teal"}, {0x808080, "gray"}, {0xC0C0C0, "silver"}, {0xFF0000, "blue"},
        {0xFF00FF, "fuchsia"}, {0xFFFFFF, "white"}};
    QString text;
    if (auto it = names.find(rgb); it != names.end())
        text = QLatin1String(it->second);
    else
        text = QStringLiteral("rgb(%1,%2,%3)").arg(rgb & 0xFF).arg((rgb >> 8) & 0xFF).arg((rgb >> 16) & 0xFF);
    return quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

QString SvgFontFamily(const QString& fontName)
{
    static const std::map<QString, const char*> latin = {{QStringLiteral("宋体"), "SimSun"},
        {QStringLiteral("黑体"), "SimHei"}, {QStringLiteral("仿宋_GB2312"), "FangSong_GB2312"},
        {QStringLiteral("楷体_GB2312"), "KaiTi_GB2312"}, {QStringLiteral("幼圆"), "YouYuan"},
        {QStringLiteral("华文宋体"), "STSong"}, {QStringLiteral("华文中宋"), "STZhongsong"},
        {QStringLiteral("华文楷体"), "STKaiti"}, {QStringLiteral("华文仿宋"), "STFangsong"},
        {QStringLiteral("华文细黑"), "STXihei"}, {QStringLiteral("华文隶书"), "STLiti"},
        {QStringLiteral("华文行楷"), "STXingkai"}, {QStringLiteral("华文新魏"), "STXinwei"},
        {QStringLiteral("华文琥珀"), "STHupo"}, {QStringLiteral("华文彩云"), "STCaiyun"},
        {QStringLiteral("方正姚体简体"), "FZYaoTi"}, {QStringLiteral("方正舒体简体"), "FZShuTi"},
        {QStringLiteral("新宋体"), "NSimSun"}, {QStringLiteral("隶书"), "LiSu"}};
    // Names not in the table, Latin ones included, pass through unchanged.
    if (auto it = latin.find(fontName); it != latin.end())
        return QLatin1String(it->second);
    return fontName;
}

namespace {

// Text and attribute values with the characters XML gives a meaning escaped.
QString Xml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default:
            // A valid surrogate pair is copied whole, and the index is advanced past its low half.
            if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.isSurrogate() || c.unicode() >= 0xFFFE) {
                // Control characters, U+FFFE, U+FFFF and a surrogate half
                // standing alone have no place in XML 1.0 text.
                out += QLatin1Char(' ');
            } else {
                out += c;
            }
        }
    }
    return out;
}

// An id made of letters, digits, "_", "." and "-" only.
QString SafeId(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += (c.unicode() < 128 &&
                   (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('-')))
                   ? c
                   : QLatin1Char('_');
    // An id must not be empty or start with a digit, "." or "-": "12ab" becomes "_12ab", and an
    // empty name becomes "_".
    if (out.isEmpty() || !(out[0].isLetter() || out[0] == QLatin1Char('_')))
        out.prepend(QLatin1Char('_'));
    return out;
}

TSvgObjectWriter& ObjectWriter()
{
    // This function-local static holds one writer for the whole process, and it stays null until
    // SetSvgObjectWriter sets it.
    static TSvgObjectWriter writer = nullptr;
    return writer;
}

bool IsClass(TFlexControl* c, const char* name)
{
    // The class chain is walked by name, so a subclass of the named class matches too.
    for (TClass cls = c->ClassType(); cls; cls = cls->Parent)
        if (qstrcmp(cls->ClassName, name) == 0)
            return true;
    return false;
}

template <class P>
P* Prop(TFlexControl* c, const char* name)
{
    // Returns null when the control has no property of that name or the property is of another
    // type; every caller checks for null.
    return dynamic_cast<P*>(c->Props().GetPropByName(QLatin1String(name)));
}

class TSvgWriter {
public:
    explicit TSvgWriter(TFlexPanel& panel) : FPanel(panel) {}

    QByteArray Run()
    {
        // The page size is in whole pixels, with the remainder of the thousandths dropped.
        const int32_t w = FPanel.DocWidth() / 1000;
        const int32_t h = FPanel.DocHeight() / 1000;
        Add(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        Add(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">").arg(w).arg(h));
        Add(QStringLiteral("<defs>"));
        TFlexCustomScheme* scheme = FPanel.ActiveScheme();
        if (scheme) {
            TPassControlRec rec;
            // Every control of the scheme, hidden ones included, gets its gradient definition
            // here. The scheme itself gets none, so its brush is written in the background rect as
            // a plain colour or none.
            for (TFlexControl* c = BeginControlWalk(scheme, rec); c; c = NextControlInWalk(rec))
                if (c != scheme)
                    Gradient(c);
        }
        Add(QStringLiteral("</defs>"));
        TBrushProp* background = scheme ? Prop<TBrushProp>(scheme, "Brush") : nullptr;
        Add(QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\"").arg(w).arg(h) +
            (background ? Fill(scheme, background, nullptr) : QStringLiteral(" fill=\"white\"")) +
            QStringLiteral(" stroke=\"none\" stroke-width=\"0\" />"));
        if (scheme) {
            TFlexCustomScheme::TPaintOrder order;
            scheme->BuildPaintOrder(order);
            TFlexLayers* layers = FPanel.Layers();
            for (size_t l = 0; l < order.LayerRef.size(); ++l) {
                // The paint order indexes panel layers by position, and a missing layer counts as
                // visible.
                TFlexLayer* layer = layers ? layers->GetLayer(static_cast<int>(l)) : nullptr;
                if (layer && !layer->GetVisible())
                    continue;
                // The controls of a layer form a list linked by Next and ended by a negative
                // index.
                for (int i = order.LayerRef[l].First; i >= 0; i = order.ControlRef[size_t(i)].Next)
                    Tree(order.ControlRef[size_t(i)].Control);
            }
        }
        Add(QStringLiteral("</svg>"));
        // The lines are joined with CRLF and encoded as UTF-8, matching the declaration written
        // first.
        return FLines.join(QStringLiteral("\r\n")).toUtf8();
    }

private:
    void Add(const QString& line) { FLines.append(line); }

    void Gradient(TFlexControl* c)
    {
        auto* brush = Prop<TBrushProp>(c, "Brush");
        // No definition is written without a gradient brush that paints, or for ID 0, which Fill
        // never looks up either.
        if (!brush || brush->Method() != bmGradient || brush->BrushStyle() == bsClear || c->GetID() == 0)
            return;
        const TGradientStyle style = brush->GradStyle();
        const QString element =
            style == gsElliptic ? QStringLiteral("radialGradient") : QStringLiteral("linearGradient");
        QString id = SafeId(c->GetName() + QString::number(c->GetID()) + QStringLiteral("_Brush"));
        // Name and ID run together (and letters outside ASCII become "_"): an
        // id already given is made unique, so that each object keeps its own.
        for (int n = 2; FUsedIds.count(id) != 0; ++n)
            id = SafeId(c->GetName() + QString::number(c->GetID()) + QStringLiteral("_Brush_%1").arg(n));
        FUsedIds.insert(id);
        static const char* const vectors[] = {"x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"",
            "x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"", "x1=\"0\" y1=\"0\" x2=\"0\" y2=\"0\"",
            "cx=\"0.5\" cy=\"0.5\" r=\"0.5\" fx=\"0.5\" fy=\"0.5\"", "x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"",
            "x1=\"1\" y1=\"0\" x2=\"0\" y2=\"1\"", "x1=\"0\" y1=\"1\" x2=\"1\" y2=\"0\"",
            "x1=\"1\" y1=\"1\" x2=\"0\" y2=\"0\""};
        // The vector table is indexed by the style's ordinal, and styles beyond gsBottomRight fall
        // back to the first entry.
        const int v = style <= gsBottomRight ? int(style) : 0;
        Add(QStringLiteral("<%1 id=\"%2\" gradientUnits=\"objectBoundingBox\" %3>")
                .arg(element, id, QLatin1String(vectors[v])));
        TColor first = brush->GradBeginColor(), last = brush->GradEndColor();
        // For the elliptic style the colours are swapped, so the end colour sits at offset 0, the
        // centre of the radial gradient.
        if (style == gsElliptic)
            std::swap(first, last);
        Add(QStringLiteral("<stop offset=\"0%\" style=\"stop-color:%1; stop-opacity:1\"/>")
                .arg(SvgColorStr(first, false)));
        Add(QStringLiteral("<stop offset=\"100%\" style=\"stop-color:%1; stop-opacity:1\"/>")
                .arg(SvgColorStr(last, false)));
        Add(QStringLiteral("</%1>").arg(element));
        // The id is recorded by control ID for Fill. A later control with the same ID would
        // replace it.
        FGradients[c->GetID()] = id;
    }

    static QString Stroke(TPenProp* pen)
    {
        // A pen that paints nothing (clear, no colour) strokes nothing.
        if (!pen || pen->GetActiveWidth() <= 0)
            return QStringLiteral(" stroke=\"none\"");
        QString s = QStringLiteral(" stroke=%1").arg(SvgColorStr(pen->Color(), true));
        // Widths of 1000 or less write no stroke-width, leaving SVG's default of 1; a width of
        // 2500 becomes "2.500".
        if (pen->Width() > 1000)
            s += QStringLiteral(" stroke-width=\"%1\"").arg(SvgUnitStr(pen->Width()));
        if (pen->PenStyle() != psSolid) {
            static const char* const dashes[] = {"", "4, 2", "2, 2", "4, 2, 2, 2", "4, 2, 2, 2, 2, 2", "", ""};
            // The dash pattern is chosen by pen style modulo 7. Styles whose entry is empty write
            // an empty dasharray.
            s += QStringLiteral(" stroke-dasharray=\"%1\" ").arg(QLatin1String(dashes[pen->PenStyle() % 7]));
        }
        return s;
    }

    QString Fill(TFlexControl* c, TBrushProp* brush, TPenProp* pen) const
    {
        QString s;
        // A gradient takes precedence over the brush colour, but only for a nonzero ID that
        // Gradient recorded.
        if (auto it = FGradients.find(c->GetID()); c->GetID() != 0 && it != FGradients.end())
            s = QStringLiteral(" style=\"fill:url(#%1)\"").arg(it->second);
        else if (!brush || brush->BrushStyle() == bsClear)
            s = QStringLiteral(" fill=\"none\"");
        else {
            s = QStringLiteral(" fill=%1").arg(SvgColorStr(brush->Color(), true));
            // clNone is written as white (see SvgColorStr) and made fully transparent.
            if (brush->Color() == clNone)
                s += QStringLiteral(" fill-opacity=\"0\"");
        }
        // Without a pen, no stroke attributes are added.
        if (pen)
            s += Stroke(pen);
        return s;
    }

    static QString FontAttrs(TFontProp* font)
    {
        QString s = QStringLiteral(" font-family=\"%1\"").arg(Xml(SvgFontFamily(font->FontName())));
        // The size is made positive and written through SvgUnitStr, so 12000 becomes "12pt".
        s += QStringLiteral(" font-size=\"%1pt\" ").arg(SvgUnitStr(std::abs(int64_t(font->Size()))));
        const TFontStyles style = font->FontStyle();
        if (style & fsItalic)
            s += QStringLiteral(" font-style=\"italic\"");
        if (style & fsBold)
            s += QStringLiteral(" font-weight=\"bold\"");
        // Underline and strike-out exclude each other here, and underline takes precedence.
        if (style & fsUnderline)
            s += QStringLiteral(" text-decoration=\"underline\"");
        else if (style & fsStrikeOut)
            s += QStringLiteral(" text-decoration=\"line-through\"");
        s += QStringLiteral(" fill=%1").arg(SvgColorStr(font->Color(), true));
        return s;
    }

    void Tree(TFlexControl* root)
    {
        TPassControlRec rec;
        for (TFlexControl* c = BeginControlWalk(root, rec); c;) {
            // A hidden control writes nothing, and the walk then advances with true as its second
            // argument.
            if (!c->GetVisible()) {
                c = NextControlInWalk(rec, true);
                continue;
            }
            Element(c);
            c = NextControlInWalk(rec);
        }
    }

    void Element(TFlexControl* c)
    {
        const TRect r = c->GetDocRect();
        // Texts are boxes too: a rect, then their text line.
        if (IsClass(c, "TFlexBox") || IsClass(c, "TFlexText")) {
            QString line = QStringLiteral("<rect x = \"%1\" y=\"%2\" width=\"%3\" height=\"%4\" ")
                               .arg(r.Left / 1000)
                               .arg(r.Top / 1000)
                               .arg(r.Width() / 1000)
                               .arg(r.Height() / 1000);
            line += Fill(c, Prop<TBrushProp>(c, "Brush"), Prop<TPenProp>(c, "Pen"));
            if (auto* round = Prop<TIntProp>(c, "Roundness"); round && round->GetValue() > 0)
                line += QStringLiteral(" rx=\"%1\" ry=\"%1\"").arg(round->GetValue() / 2000);
            Add(line + QStringLiteral("/>"));
            if (IsClass(c, "TFlexText"))
                Text(c, r);
        } else if (IsClass(c, "TFlexEllipse")) {
            // The centre is the right and bottom edges minus half the size, and the radii are half
            // the size, all in whole pixels.
            Add(QStringLiteral("<ellipse cx = \"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" ")
                    .arg((r.Right - r.Width() / 2) / 1000)
                    .arg((r.Bottom - r.Height() / 2) / 1000)
                    .arg(r.Width() / 2000)
                    .arg(r.Height() / 2000) +
                Fill(c, Prop<TBrushProp>(c, "Brush"), Prop<TPenProp>(c, "Pen")) + QStringLiteral("/>"));
        } else if (IsClass(c, "TFlexCurve")) {
            Curve(c, r);
        } else if (TSvgObjectWriter writer = ObjectWriter()) {
            writer(c, FLines);
        }
    }

    // One element per figure: a polygon for a closed figure (brush and pen),
    // a polyline for an open one (pen only). Bezier segments are flattened to
    // within half a pixel.
    void Curve(TFlexControl* c, const TRect& r)
    {
        TPointArray points;
        TPointTypeArray types;
        c->GetPointsEx(points, types);
        // A control with no points, or with point and type counts that differ, is skipped.
        if (points.empty() || points.size() != types.size())
            return;
        FlattenPath(points, types, nullptr, 0.002f);
        auto* brush = Prop<TBrushProp>(c, "Brush");
        auto* pen = Prop<TPenProp>(c, "Pen");
        size_t first = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const bool last = i + 1 == points.size();
            // Points are gathered until a figure ends at an end node or at the last point.
            if (types[i] != ptEndNode && types[i] != ptEndNodeClose && !last)
                continue;
            // A trailing figure with no end mark is closed only when the control is solid.
            const bool closed = types[i] == ptEndNodeClose || (last && types[i] == ptNode && c->GetIsSolid());
            QString line = closed ? QStringLiteral("<polygon") + Fill(c, brush, pen)
                                  : QStringLiteral("<polyline fill=\"none\"") + Stroke(pen);
            line += QStringLiteral(" points=\"");
            for (size_t k = first; k <= i; ++k) {
                if (types[k] == ptControl)
                    continue;
                // Points are relative to the control, so adding the rect's left and top gives
                // document thousandths: X 1500 with Left 10000 becomes "11.500".
                line += SvgUnitStr(int64_t(points[k].X) + r.Left) + QLatin1Char(',') +
                        SvgUnitStr(int64_t(points[k].Y) + r.Top) + QLatin1Char(' ');
            }
            Add(line + QStringLiteral("\"/>"));
            first = i + 1;
        }
    }

    void Text(TFlexControl* c, const TRect& r)
    {
        auto* font = Prop<TFontProp>(c, "Font");
        auto* textProp = Prop<TStrListProp>(c, "Text");
        if (!font || !textProp)
            return;
        // The lines of a text are written as one, joined by blanks.
        QString text = textProp->GetText();
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        // Measuring needs a canvas, and a 1 by 1 image is enough. The font is set up at scale 100.
        QImage scratch(1, 1, QImage::Format_RGB32);
        TQtCanvas canvas(&scratch);
        font->Setup(&canvas, 100);
        const int32_t textWidth = canvas.TextWidth(text);
        // The ascent is taken as the height of a blank minus the font's descent.
        const int32_t ascent = canvas.TextHeight(QStringLiteral(" ")) - canvas.GetTextMetrics().Descent;
        const int32_t left = r.Left / 1000, top = r.Top / 1000, right = r.Right / 1000, bottom = r.Bottom / 1000;
        const int32_t boxWidth = right - left, boxHeight = bottom - top;
        int alignment = 0, layout = 0;
        if (auto* a = Prop<TEnumProp>(c, "Alignment"))
            alignment = a->EnumIndex();
        if (auto* l = Prop<TEnumProp>(c, "Layout"))
            layout = l->EnumIndex();
        int32_t x = left;
        // Alignment index 1 is right, 2 is centre, and anything else is left.
        if (alignment == 1)
            x += boxWidth - textWidth;
        else if (alignment == 2)
            x += (boxWidth - textWidth) / 2;
        // y is the baseline. Example with top 10, bottom 50 and ascent 12: layout 0 gives 22,
        // layout 1 gives 50-(40-12)/2 = 36, and layout 2 gives 50.
        int32_t y = top + ascent;
        if (layout == 2)
            y = bottom;
        else if (layout == 1)
            y = bottom - (boxHeight - ascent) / 2;
        Add(QStringLiteral("<text x=\"%1\" y=\"%2\"").arg(x).arg(y) + FontAttrs(font) + QStringLiteral("> ") +
            Xml(text) + QStringLiteral(" </text>"));
    }

    TFlexPanel& FPanel;
    QStringList FLines;
    // Gradient ids keyed by control ID, filled by Gradient and read by Fill.
    std::map<uint32_t, QString> FGradients;
    // Every gradient id given so far in this export, used to keep each new id unique.
    std::set<QString> FUsedIds;
};

} // namespace

// Each call uses a fresh writer, so ids and gradients never carry over between exports.
QByteArray ExportSvg(TFlexPanel& panel) { return TSvgWriter(panel).Run(); }

void SetSvgObjectWriter(TSvgObjectWriter writer) { ObjectWriter() = writer; }

} // namespace varnex
