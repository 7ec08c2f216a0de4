#pragma once

#include <QColor>
#include <cstdint>

namespace varnex {

// A colour value as documents store it: 0x00BBGGRR for a plain colour,
// 0x800000nn for system colour nn (resolved through the system palette),
// clNone (0x1FFFFFFF) for "no colour". Stored as a signed 32-bit integer, so
// system colours are negative numbers in files.
using TColor = int32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}
constexpr uint8_t GetRValue(TColor c) { return uint8_t(uint32_t(c) & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t((uint32_t(c) >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t((uint32_t(c) >> 16) & 0xFF); }

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours: 0x80000000 | index.
constexpr TColor SystemColor(int index) { return TColor(0x80000000u | uint32_t(index & 0xFF)); }
constexpr bool IsSystemColor(TColor c) { return (uint32_t(c) & 0xFF000000u) == 0x80000000u; }

constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);
constexpr int SystemColorCount = 31;

// The one palette through which system colours resolve. It starts with the
// classic desktop colours, so drawings look the same on every machine; the
// application may replace entries (for example from the widget palette).
class TSystemPalette {
public:
    // The plain colour (0x00BBGGRR) of system colour index; black for an unknown index.
    static TColor Get(int index);
    static void Set(int index, TColor rgb);
    // Back to the built-in classic colours.
    static void Reset();
};

// The plain colour of a value: system colours through the palette, everything
// else unchanged (clNone stays clNone).
TColor ColorToRGB(TColor color);

// The opaque QColor of a value (system colours resolved). clNone and clDefault
// give an invalid QColor.
QColor ColorToQColor(TColor color);
// The colour value of a QColor (alpha ignored).
TColor QColorToColor(const QColor& color);
// 0xAARRGGBB with alpha 255 for a plain or system colour.
uint32_t ColorToQRgb(TColor color);

} // namespace varnex
