#include "platform/colors.h"

#include <array>

namespace varnex {

namespace {

// The classic desktop scheme (0x00BBGGRR).
constexpr std::array<TColor, SystemColorCount> DefaultSystemColors = {
    0xC8C8C8, // 0 scroll bar
    0x000000, // 1 background
    0x800000, // 2 active caption
    0x808080, // 3 inactive caption
    0xC0C0C0, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xC0C0C0, // 10 active border
    0xC0C0C0, // 11 inactive border
    0x808080, // 12 application work space
    0x800000, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xC0C0C0, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC0C0C0, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x000000, // 21 3D dark shadow
    0xC0C0C0, // 22 3D light
    0x000000, // 23 info text
    0xE1FFFF, // 24 info background
    0xC0C0C0, // 25 (unused)
    0xFF0000, // 26 hot light
    0xF0CAA6, // 27 gradient active caption
    0xC0C0C0, // 28 gradient inactive caption
    0x800000, // 29 menu highlight
    0xC0C0C0, // 30 menu bar
};

std::array<TColor, SystemColorCount>& Palette()
{
    static std::array<TColor, SystemColorCount> palette = DefaultSystemColors;
    return palette;
}

} // namespace

TColor TSystemPalette::Get(int index)
{
    if (index < 0 || index >= SystemColorCount)
        return clBlack;
    return Palette()[size_t(index)];
}

void TSystemPalette::Set(int index, TColor rgb)
{
    if (index < 0 || index >= SystemColorCount)
        return;
    Palette()[size_t(index)] = TColor(uint32_t(rgb) & 0xFFFFFF);
}

void TSystemPalette::Reset() { Palette() = DefaultSystemColors; }

TColor ColorToRGB(TColor color)
{
    if (color < 0)
        return TSystemPalette::Get(int(uint32_t(color) & 0xFF));
    return color;
}

QColor ColorToQColor(TColor color)
{
    if (color == clNone || color == clDefault)
        return QColor();
    // The constructor from a QRgb sets the same opaque colour as fromRgb
    // without its range checks: every solid fill of a paint comes here.
    return QColor(ColorToQRgb(color));
}

TColor QColorToColor(const QColor& color)
{
    if (!color.isValid())
        return clNone;
    return RGB(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}

uint32_t ColorToQRgb(TColor color)
{
    TColor c = ColorToRGB(color);
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

} // namespace varnex
