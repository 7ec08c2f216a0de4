#pragma once

// Drawing routines of the grid and the controls built on it.

#include "platform/geometry.h"

#include <QImage>
#include <QPixmap>

class QPainter;

namespace varnex {

// An 8 x 8 two-colour checker: black where x and y have the same parity,
// white elsewhere (built once).
const QImage& GetCheckerBitmap();

// Fills rect with the checker inverted over what is there: every other pixel
// (x + y even) takes the inverse of the colour the area had, given as field.
void FillDitherRect(QPainter& painter, const TRect& rect, uint32_t fieldRgb);

// A 3D frame: flat, one sunken outer edge; else a raised outer and inner edge
// on the given sides (BF_* flags of platform/frame_edges.h).
void PaintFrame3D(QPainter& painter, TRect& rect, bool flat, uint32_t sides);

// A raised button face with a down arrow (rows of 7, 5, 3 and 1 pixels);
// pressed: a flat face, the arrow one pixel lower and to the right.
void PaintDropDownArrow(QPainter& painter, const TRect& rect, bool pressed);

// The same face with three 2 x 2 dots.
void PaintEllipsisButton(QPainter& painter, const TRect& rect, bool pressed);

// The strips of check box and radio button images: 16 x 16 images, four states
// (unchecked, checked, grey, disabled) for each of the styles flat, 3D and
// classic, side by side (192 x 16).
const QImage& GridCheckBoxStrip();
const QImage& GridRadioButtonStrip();

// Sort arrows (up for ascending, down for descending) on a transparent ground.
const QImage& GridSortAscendingImage();
const QImage& GridSortDescendingImage();

} // namespace varnex
