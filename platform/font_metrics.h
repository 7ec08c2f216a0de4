#pragma once

// Font metrics in the font's own design units (the em square of the outline),
// read once per face and style and per character, then kept. Layout built on
// these numbers does not depend on the pixel size or on hinting, so a text
// breaks into the same lines at every zoom.

#include "platform/canvas.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace varnex {

// Widths of one character in design units: the advance, the space before the
// ink (A) and the space after it (C); B, the ink itself, is Advance - A - C.
// A and C are negative where the ink reaches beyond the advance.
struct TCharWidths {
    int32_t Advance = 0;
    int32_t A = 0;
    int32_t C = 0;
};

// The metrics of one face and style.
class TFontMetricsTable {
public:
    // Empty when the face has no outline (IsValid false).
    explicit TFontMetricsTable(const TFont& font);

    bool IsValid() const { return FEmSquare > 0; }
    // The em square, in design units.
    int32_t EmSquare() const { return FEmSquare; }
    int32_t Ascent() const { return FAscent; }
    int32_t Descent() const { return FDescent; }
    // Ascent plus descent: the height of a text cell.
    int32_t Height() const { return FAscent + FDescent; }
    int32_t ExternalLeading() const { return FLeading; }
    // Widths of a character, read from the outline the first time they are asked for.
    const TCharWidths& Widths(char16_t c) const;
    // The most negative A and C over the 256 characters of the Windows Cyrillic
    // code page (Latin and Cyrillic letters, digits, signs); 0 when none is negative.
    int32_t MostNegativeA() const;
    int32_t MostNegativeC() const;

private:
    struct TImpl;
    std::shared_ptr<TImpl> F;
    int32_t FEmSquare = 0;
    int32_t FAscent = 0;
    int32_t FDescent = 0;
    int32_t FLeading = 0;
};

// The shared table of the font's face and style (bold, italic); height, colour,
// orientation and charset do not change design metrics. Tables live for the
// whole run and fill their character widths as they are asked for: use them
// from the thread that paints (the GUI thread).
const TFontMetricsTable& FontMetrics(const TFont& font);

// True when the font's face is an outline (scalable, not bitmap) font, the kind
// that can be turned and laid out in design units.
bool IsOutlineFont(const TFont& font);
// Tests replace the answer of IsOutlineFont (an empty function restores it).
void SetOutlineFontTestHook(std::function<bool(const TFont&)> hook);

} // namespace varnex
