#include "scheme/vx_symbols.h"

#include "platform/qt_canvas.h"
#include "platform/win_math.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace varnex {

int32_t BeginSymbolPen(TCanvas& canvas, int32_t width, TColor color)
{
    canvas.SaveState();
    TPen pen;
    pen.Color = color;
    pen.Width = std::max(width, 1);
    pen.Style = psSolid;
    pen.Mode = pmCopy;
    canvas.SetPen(pen);
    TBrush brush;
    brush.Style = bsClear;
    canvas.SetBrush(brush);
    return pen.Width / 2;
}

int32_t BeginSymbolText(
    TCanvas& canvas, int32_t width, TColor color, uint32_t align, int32_t fontHeight, const QString& faceName)
{
    const int32_t half = BeginSymbolPen(canvas, width, color);
    TFont font;
    font.Name = faceName;
    font.Height = std::max(fontHeight, 1);
    font.Style = 0;
    font.Charset = RUSSIAN_CHARSET;
    font.Color = color;
    canvas.SetFont(font);
    canvas.SetTextAlign(align);
    return half;
}

void EndSymbolPen(TCanvas& canvas) { canvas.RestoreState(); }

void EndSymbolText(TCanvas& canvas) { canvas.RestoreState(); }

int32_t SymbolTextHeight(int32_t scale) { return MulDiv(14000, scale, 100000); }

namespace {

// The symbol's rectangle with fractions of its size.
struct TBox {
    int32_t L, T, R, B, W, H;
    explicit TBox(const TRect& r) : L(r.Left), T(r.Top), R(r.Right), B(r.Bottom), W(r.Width()), H(r.Height()) {}
    int32_t X(double f) const { return L + static_cast<int32_t>(std::lround(W * f)); }
    int32_t Y(double f) const { return T + static_cast<int32_t>(std::lround(H * f)); }
    int32_t CX() const { return L + W / 2; }
    int32_t CY() const { return T + H / 2; }
};

void Line(TCanvas& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

void Poly(TCanvas& c, std::initializer_list<TPoint> points) { c.Polyline(points.begin(), int(points.size())); }

void Figure(TCanvas& c, std::initializer_list<TPoint> points) { c.Polygon(points.begin(), int(points.size())); }

// A circle of diameter d centred at (x, y).
void Circle(TCanvas& c, int32_t x, int32_t y, int32_t d)
{
    const int32_t r = d / 2;
    c.Ellipse(x - r, y - r, x - r + d, y - r + d);
}

// Text centred on x with its top at y, clipped to the element's rectangle.
void Text(TCanvas& c, const TRect& clip, int32_t x, int32_t y, const QString& text)
{
    if (!text.isEmpty())
        c.ExtTextOut(x, y, ETO_CLIPPED, &clip, text, nullptr);
}

QString TextAt(const TVxSymbolStyle& s, int i) { return i < s.Texts.size() ? s.Texts[i] : QString(); }

// The value texts' cell height at the zoom, made smaller (never larger) until
// the widest of the texts is at most width pixels wide. A text is clipped to
// the symbol's rectangle, and a value cut at both ends reads as another one
// ("00 МВ" for "100 МВА"); a smaller text keeps the whole value, in the same
// proportion to the symbol at every zoom.
int32_t FittedTextHeight(TCanvas& c, const TVxSymbolStyle& s, std::initializer_list<QString> texts, int32_t width)
{
    int32_t h = SymbolTextHeight(s.Scale);
    while (h > 1) {
        BeginSymbolText(c, s.PenWidth, s.Color, TA_CENTER | TA_TOP, h);
        int32_t widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest, c.TextWidth(text));
        EndSymbolText(c);
        if (widest <= width)
            break;
        // In proportion first, then a pixel at a time: the hinted width need
        // not shrink with the height exactly.
        h = static_cast<int32_t>(std::clamp<int64_t>(int64_t(h) * std::max(width, 0) / widest, 1, h - 1));
    }
    return h;
}

// Texts centred on (x, y): the text symbols' one line of text, no wider than
// the part of clip on both sides of x.
void CentredText(TCanvas& c, const TRect& clip, const TVxSymbolStyle& s, int32_t x, int32_t y, const QString& text)
{
    if (text.isEmpty())
        return;
    const int32_t room = std::min(x - clip.Left, clip.Right - x) - (s.PenWidth / 2 + 1);
    const int32_t h = FittedTextHeight(c, s, {text}, 2 * room);
    BeginSymbolText(c, s.PenWidth, s.Color, TA_CENTER | TA_TOP, h);
    Text(c, clip, x, y - h / 2, text);
    EndSymbolText(c);
}

// The rectangle with two lines across it at 40 % and 70 % of its height, the
// type at the top edge and the two main values under the lines: the three in
// one height that fits the widest between the sides (with a gap of a
// twenty-fifth of the width, at least a pixel past the pen, at each side).
void PaintTextBox(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t half)
{
    const TBox b(r);
    c.Rectangle(r);
    const int32_t y1 = b.T + b.H * 40 / 100;
    const int32_t y2 = b.T + b.H * 70 / 100;
    Line(c, b.L, y1, b.R - half, y1);
    Line(c, b.L, y2, b.R - half, y2);
    const int32_t gap = std::max(half + 1, b.W / 25);
    const int32_t h = FittedTextHeight(c, s, {TextAt(s, 0), TextAt(s, 1), TextAt(s, 2)}, b.W - 2 * gap);
    BeginSymbolText(c, s.PenWidth, s.Color, TA_CENTER | TA_TOP, h);
    Text(c, r, b.CX(), b.T, TextAt(s, 0));
    Text(c, r, b.CX(), y1, TextAt(s, 1));
    Text(c, r, b.CX(), y2, TextAt(s, 2));
    EndSymbolText(c);
}

// A breaker's or a contactor's contact in the lower half of a round device:
// the lead from the bottom, the blade (upright when closed), and the mark of
// the fixed contact (a cross for a breaker, an arc for a contactor).
void PaintContact(TCanvas& c, const TBox& b, bool on, bool contactor)
{
    const int32_t x = b.CX();
    const int32_t foot = b.Y(0.80);
    const int32_t fixed = b.Y(0.56);
    Line(c, x, b.B, x, foot);
    if (on)
        Line(c, x, foot, x, fixed);
    else
        Line(c, x, foot, b.X(0.34), b.Y(0.60));
    const int32_t m = std::max(b.W * 6 / 100, 1);
    if (contactor)
        c.Arc(x - m, fixed - m, x + m, fixed + m, x + m, fixed, x - m, fixed);
    else {
        Line(c, x - m, fixed - m, x + m, fixed + m);
        Line(c, x + m, fixed - m, x - m, fixed + m);
    }
}

// A tilde (one period of a wave) of width w centred at (x, y).
void Tilde(TCanvas& c, int32_t x, int32_t y, int32_t w, int32_t a)
{
    const int32_t l = x - w / 2;
    const std::array<TPoint, 7> p{{{l, y}, {l + w / 6, y - a}, {l + w / 3, y - a}, {l + w / 2, y},
        {l + 2 * w / 3, y + a}, {l + 5 * w / 6, y + a}, {l + w, y}}};
    c.PolyBezier(p.data(), int(p.size()));
}

// The lamp: a circle crossed by its two diagonals.
void Lamp(TCanvas& c, const TRect& r)
{
    const int32_t w = r.Width();
    const int32_t h = r.Height();
    c.Ellipse(r);
    const int32_t x1 = r.Left + w * 1464 / 10000;
    const int32_t y1 = r.Top + h * 1464 / 10000;
    const int32_t x2 = r.Left + w * 8535 / 10000;
    const int32_t y2 = r.Top + h * 8535 / 10000;
    Line(c, x1, y1, x2, y2);
    Line(c, x2, y1, x1, y2);
}

// What a winch pulls.
enum class TWinchLoad { None, Scraper, Cable };

// A winch: its drum, and the scraper's ropes or the cable it pulls.
void PaintWinch(TCanvas& c, const TRect& r, TWinchLoad load)
{
    const TBox b(r);
    c.Rectangle(r);
    const int32_t dl = b.X(0.25), dt = b.Y(0.30), dr = b.X(0.75), db = b.Y(0.62);
    c.Rectangle(dl, dt, dr, db);
    if (load == TWinchLoad::Scraper) {
        Line(c, dl, db, b.L, b.B);
        Line(c, dr, db, b.R, b.B);
    } else if (load == TWinchLoad::Cable) {
        Line(c, b.CX(), db, b.CX(), b.B);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The symbols of the palette's classes

void PaintTextBoxSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t half)
{
    PaintTextBox(c, r, s, half);
}

void PaintSourceSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    c.Ellipse(r);
    const int32_t bottom = b.B - b.H / 5;
    Line(c, b.CX(), b.T + b.H / 5, b.CX(), bottom);
    Poly(c, {{b.CX() - b.H / 5, b.B - 2 * b.H / 5}, {b.CX(), bottom}, {b.CX() + b.H / 5, b.B - 2 * b.H / 5}});
}

void PaintReaktorSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    // Three quarters of the circle from the left round the bottom to the
    // top, and the lead through the centre to the bottom.
    c.Arc(b.L, b.T, b.R, b.B, b.L, b.CY(), b.CX(), b.T);
    Line(c, b.L, b.CY(), b.CX(), b.CY());
    Line(c, b.CX(), b.CY(), b.CX(), b.B);
}

void PaintReaktorDoubleSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    // The lead from the input to the middle of the winding, whose halves
    // run down to the two outputs.
    Line(c, b.CX(), b.T, b.CX(), b.CY());
    c.Arc(b.L, b.CY(), b.R, b.B + (b.B - b.CY()), b.R, b.B, b.L, b.B);
    Line(c, b.X(0.25), b.Y(0.62), b.X(0.25), b.Y(0.85));
    Line(c, b.X(0.75), b.Y(0.62), b.X(0.75), b.Y(0.85));
}

void PaintTransformatorSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    c.Ellipse(b.L, b.T, b.R, b.T + b.W);
    c.Ellipse(b.L, b.B - b.W, b.R, b.B);
}

void PaintTransformatorDoubleSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    const int32_t d = b.W * 60 / 100;
    c.Ellipse(b.CX() - d / 2, b.T, b.CX() - d / 2 + d, b.T + d);
    const int32_t x1 = b.L + b.W * 33 / 100;
    const int32_t x2 = b.L + b.W * 67 / 100;
    c.Ellipse(x1 - d / 2, b.B - d, x1 - d / 2 + d, b.B);
    c.Ellipse(x2 - d / 2, b.B - d, x2 - d / 2 + d, b.B);
}

void PaintFiderSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    c.Ellipse(r);
    PaintContact(c, b, s.SwitchedOn, false);
    CentredText(c, r, s, b.CX(), b.Y(0.30), TextAt(s, 0));
}

void PaintMagnPuskSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    c.Ellipse(r);
    PaintContact(c, b, s.SwitchedOn, true);
    CentredText(c, r, s, b.CX(), b.Y(0.30), TextAt(s, 0));
}

void PaintPuskApparatSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    // The starter's transformer on the left, its value on the right.
    const int32_t d = b.H * 46 / 100;
    const int32_t x = b.X(0.2);
    Circle(c, x, b.CY() - d * 3 / 10, d);
    Circle(c, x, b.CY() + d * 3 / 10, d);
    CentredText(c, r, s, b.X(0.66), b.CY(), TextAt(s, 0));
}

void PaintPuskRuchnSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    // A hand-operated contact: the blade with its handle.
    const int32_t y = b.Y(0.70);
    Line(c, b.X(0.06), y, b.X(0.14), y);
    Line(c, b.X(0.14), y, b.X(0.34), b.Y(0.40));
    Line(c, b.X(0.34), y, b.X(0.42), y);
    const int32_t mx = b.X(0.24);
    const int32_t my = b.Y(0.55);
    Line(c, mx, my, mx, b.Y(0.20));
    Line(c, mx - b.W / 20, b.Y(0.20), mx + b.W / 20, b.Y(0.20));
    CentredText(c, r, s, b.X(0.71), b.CY(), TextAt(s, 0));
}

void PaintInvertorSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    Line(c, b.L, b.B, b.R, b.T);
    Tilde(c, b.X(0.28), b.Y(0.28), b.W * 30 / 100, b.H * 8 / 100);
    Tilde(c, b.X(0.72), b.Y(0.72), b.W * 30 / 100, b.H * 8 / 100);
}

void PaintCableSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    Line(c, b.L, b.B, b.R, b.T);
}

void PaintPeremychSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    Line(c, b.L, b.CY(), b.R, b.CY());
    const int32_t d = std::max(b.H / 5, 2);
    Circle(c, b.L + d / 2, b.CY(), d);
    Circle(c, b.R - d / 2, b.CY(), d);
}

void PaintLebManevrSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    PaintWinch(c, r, TWinchLoad::None);
}

void PaintLebScrebSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    PaintWinch(c, r, TWinchLoad::Scraper);
}

void PaintLebKabSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    PaintWinch(c, r, TWinchLoad::Cable);
}

void PaintKonveerSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    // The belt round its two pulleys.
    c.RoundRect(b.L, b.T, b.R, b.B, b.H, b.H);
    const int32_t d = std::max(b.H / 2, 2);
    Circle(c, b.L + b.H / 2, b.CY(), d);
    Circle(c, b.R - b.H / 2, b.CY(), d);
}

void PaintKobainSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    // The cutting drum at the front.
    const int32_t d = b.H * 70 / 100;
    const int32_t x = b.R - b.H / 2;
    Circle(c, x, b.CY(), d);
    Line(c, x - d / 2, b.CY(), x + d / 2, b.CY());
    Line(c, x, b.CY() - d / 2, x, b.CY() + d / 2);
    CentredText(c, TRect{b.L, b.T, x - d / 2, b.B}, s, (b.L + x - d / 2) / 2, b.CY(), TextAt(s, 0));
}

void PaintSamohVagonSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    const int32_t body = b.Y(0.68);
    c.Rectangle(b.L, b.T, b.R, body);
    const int32_t d = b.B - body;
    Circle(c, b.X(0.25), body + d / 2, d);
    Circle(c, b.X(0.75), body + d / 2, d);
}

void PaintVentSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    // The fan's wheel and its outlet.
    const int32_t d = b.H;
    c.Ellipse(b.L, b.T, b.L + d, b.B);
    const int32_t x = b.L + d / 2 + d * 3727 / 10000;
    Poly(c, {{x, b.T + b.H / 6}, {b.R, b.T + b.H / 6}, {b.R, b.T + b.H * 5 / 6}, {x, b.T + b.H * 5 / 6}});
    CentredText(c, TRect{b.L, b.T, b.L + d, b.B}, s, b.L + d / 2, b.CY(), TextAt(s, 0));
}

void PaintBunkPeregrSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    Poly(c, {{b.L, b.T}, {b.CX(), b.Y(0.75)}, {b.R, b.T}});
    Line(c, b.X(0.25), b.Y(0.75), b.X(0.75), b.Y(0.75));
}

void PaintElektroSverloSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    const int32_t d = b.H;
    c.Ellipse(b.L, b.T, b.L + d, b.B);
    const int32_t x = b.L + d;
    const int32_t chuck = x + b.W * 12 / 100;
    c.Rectangle(x, b.Y(0.3), chuck, b.Y(0.7));
    Poly(c, {{chuck, b.Y(0.42)}, {b.R - b.W / 12, b.Y(0.42)}, {b.R, b.CY()}, {b.R - b.W / 12, b.Y(0.58)},
                {chuck, b.Y(0.58)}});
    CentredText(c, TRect{b.L, b.T, b.L + d, b.B}, s, b.L + d / 2, b.CY(), TextAt(s, 0));
}

void PaintBurSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    const int32_t body = b.L + b.W / 2;
    c.Rectangle(b.L, b.T, body, b.B);
    const int32_t tip = b.R - b.W / 12;
    Line(c, body, b.CY(), tip, b.CY());
    Figure(c, {{tip, b.Y(0.3)}, {b.R, b.CY()}, {tip, b.Y(0.7)}});
    CentredText(c, TRect{b.L, b.T, body, b.B}, s, (b.L + body) / 2, b.CY(), TextAt(s, 0));
}

void PaintMotorSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    const int32_t fh = SymbolTextHeight(s.Scale);
    c.Ellipse(r);
    const QString text = TextAt(s, 0);
    if (!text.isEmpty()) {
        BeginSymbolText(c, s.PenWidth, s.Color, TA_CENTER | TA_TOP, fh);
        Text(c, r, b.CX(), b.CY() - b.H / 3, text);
        EndSymbolText(c);
    }
}

void PaintPumpSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    // The pump's wheel at the bottom and its delivery pipe.
    const int32_t d = b.W;
    const int32_t cy = b.B - d / 2;
    c.Ellipse(b.L, b.B - d, b.R, b.B);
    const double radius = d / 2.0;
    auto pipeFoot = [&](int32_t x) {
        const double dx = x - (b.L + radius);
        return cy - static_cast<int32_t>(std::lround(std::sqrt(std::max(0.0, radius * radius - dx * dx))));
    };
    const int32_t x1 = b.X(0.65), x2 = b.X(0.95);
    Poly(c, {{x1, pipeFoot(x1)}, {x1, b.T}, {x2, b.T}, {x2, pipeFoot(x2)}});
    CentredText(c, TRect{b.L, b.B - d, b.R, b.B}, s, b.CX(), cy, TextAt(s, 0));
}

void PaintLampSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t) { Lamp(c, r); }

void PaintLineOsvSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    // The line with its lamps, as many as fit.
    const bool lying = b.W >= b.H;
    const int32_t along = lying ? b.W : b.H;
    const int32_t across = lying ? b.H : b.W;
    if (lying)
        Line(c, b.L, b.CY(), b.R, b.CY());
    else
        Line(c, b.CX(), b.T, b.CX(), b.B);
    const int32_t n = across > 0 ? std::clamp<int32_t>(s.Count, 0, along / across) : 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t m = static_cast<int32_t>(int64_t(along) * (2 * k + 1) / (2 * n));
        const int32_t x = lying ? b.L + m - across / 2 : b.L;
        const int32_t y = lying ? b.T : b.T + m - across / 2;
        Lamp(c, TRect{x, y, x + across, y + across});
    }
}

void PaintSpeakerSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    // The loudspeaker: its box with the leads, and the horn.
    const int32_t x = b.X(0.25);
    const int32_t bt = b.Y(0.25), bb = b.Y(0.75), br = b.X(0.5);
    c.Rectangle(b.L, bt, br, bb);
    Line(c, x, b.T, x, bt);
    Line(c, x, bb, x, b.B);
    Poly(c, {{br, bt}, {b.R, b.T}, {b.R, b.B}, {br, bb}});
}

void PaintPogrNagrMshSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    // The gathering arms at the front.
    for (double f : {0.70, 0.82})
        Poly(c, {{b.X(f), b.Y(0.22)}, {b.X(f + 0.1), b.CY()}, {b.X(f), b.Y(0.78)}});
}

void PaintElPriemnik1Symbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    c.Ellipse(r);
    const int32_t dx = b.W * 3536 / 10000, dy = b.H * 3536 / 10000;
    c.Rectangle(b.CX() - dx, b.CY() - dy, b.CX() + dx, b.CY() + dy);
}

void PaintUchastokSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    Figure(c, {{b.X(0.25), b.Y(0.3)}, {b.X(0.75), b.Y(0.3)}, {b.CX(), b.Y(0.75)}});
}

void PaintKondensSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    // The plates from the lead, and the earth below.
    const int32_t p1 = b.Y(0.38), p2 = b.Y(0.52), g = b.Y(0.72);
    Line(c, b.CX(), b.T, b.CX(), p1);
    Line(c, b.X(0.2), p1, b.X(0.8), p1);
    Line(c, b.X(0.2), p2, b.X(0.8), p2);
    Line(c, b.CX(), p2, b.CX(), g);
    Line(c, b.X(0.25), g, b.X(0.75), g);
    Line(c, b.X(0.35), b.Y(0.82), b.X(0.65), b.Y(0.82));
    Line(c, b.X(0.45), b.Y(0.92), b.X(0.55), b.Y(0.92));
}

void PaintCabelMuftaSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    // The sleeve, pointed towards the two cable ends.
    if (b.W >= b.H)
        Figure(
            c, {{b.L, b.CY()}, {b.X(0.25), b.T}, {b.X(0.75), b.T}, {b.R, b.CY()}, {b.X(0.75), b.B}, {b.X(0.25), b.B}});
    else
        Figure(
            c, {{b.CX(), b.T}, {b.R, b.Y(0.25)}, {b.R, b.Y(0.75)}, {b.CX(), b.B}, {b.L, b.Y(0.75)}, {b.L, b.Y(0.25)}});
}

void PaintTrMuftaSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    const int32_t bar = b.Y(0.5), sl = b.X(1.0 / 3), sr = b.X(2.0 / 3);
    Figure(c, {{b.L, b.T}, {b.R, b.T}, {b.R, bar}, {sr, bar}, {sr, b.B}, {sl, b.B}, {sl, bar}, {b.L, bar}});
}

void PaintMufta4Symbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t)
{
    const TBox b(r);
    const int32_t x1 = b.X(1.0 / 3), x2 = b.X(2.0 / 3), y1 = b.Y(1.0 / 3), y2 = b.Y(2.0 / 3);
    Figure(c, {{b.L, y1}, {x1, y1}, {x1, b.T}, {x2, b.T}, {x2, y1}, {b.R, y1}, {b.R, y2}, {x2, y2}, {x2, b.B},
                  {x1, b.B}, {x1, y2}, {b.L, y2}});
}

void PaintKabYaschikSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle&, int32_t) { c.Rectangle(r); }

void PaintKabKorobka99Symbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    CentredText(c, r, s, b.CX(), b.CY(), TextAt(s, 0));
}

void PaintSalazkSymbol(TCanvas& c, const TRect& r, const TVxSymbolStyle& s, int32_t)
{
    const TBox b(r);
    c.Rectangle(r);
    // The direction the cell rolls out: up, down, right, left.
    const int32_t ax = std::max(b.W / 5, 1), ay = std::max(b.H / 5, 1);
    switch (s.Orientation) {
    case 1: Poly(c, {{b.CX() - ax, b.CY() - ay / 2}, {b.CX(), b.CY() + ay / 2}, {b.CX() + ax, b.CY() - ay / 2}}); break;
    case 2: Poly(c, {{b.CX() - ax / 2, b.CY() - ay}, {b.CX() + ax / 2, b.CY()}, {b.CX() - ax / 2, b.CY() + ay}}); break;
    case 3: Poly(c, {{b.CX() + ax / 2, b.CY() - ay}, {b.CX() - ax / 2, b.CY()}, {b.CX() + ax / 2, b.CY() + ay}}); break;
    default:
        Poly(c, {{b.CX() - ax, b.CY() + ay / 2}, {b.CX(), b.CY() - ay / 2}, {b.CX() + ax, b.CY() + ay / 2}});
        break;
    }
}

// ---------------------------------------------------------------------------

void PaintVxSymbol(TVxSymbolPaint symbol, TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style)
{
    if (!symbol || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const int32_t half = BeginSymbolPen(canvas, style.PenWidth, style.Color);
    symbol(canvas, rect, style, half);
    EndSymbolPen(canvas);
}

} // namespace varnex
