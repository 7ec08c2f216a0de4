#pragma once

// The symbols of the scheme's elements, painted through TCanvas so that the
// window, the printer, the preview, picture export and metafiles draw the
// same strokes: the drawing conventions of Russian one-line power schemes
// (circles for machines and windings, rectangles for devices and boxes, leads
// to the terminals), with the short value texts in "Arial".

#include "platform/canvas.h"
#include "scheme/vx_class_table.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace varnex {

// What a symbol takes from its element besides its rectangle.
struct TVxSymbolStyle {
    // The pen: width in pixels (at least one is drawn) and colour.
    int32_t PenWidth = 1;
    TColor Color = clBlack;
    // The zoom in per cent: the value texts are 14000 document units high.
    int32_t Scale = 100;
    // "Положение" of the classes that lie or stand.
    int Orientation = 0;
    // The value texts, in the order the symbol shows them (a text symbol: the
    // type, then the two main parameters).
    QStringList Texts;
    // The lamps of a lighting line.
    int32_t Count = 3;
    // A switching device's contact is drawn closed.
    bool SwitchedOn = true;
};

// Selects a solid pen of the width and colour in copy mode and a hollow
// brush, after saving the canvas's state; returns half the pen width.
int32_t BeginSymbolPen(TCanvas& canvas, int32_t width, TColor color);
// BeginSymbolPen, then a transparent background and "Arial" of the height
// (pixels, cell height), weight 400, Russian character set, the alignment
// (TA_* flags) and the pen's colour for text.
int32_t BeginSymbolText(TCanvas& canvas, int32_t width, TColor color, uint32_t align, int32_t fontHeight,
                        const QString& faceName = QStringLiteral("Arial"));
// Put the canvas's state back as it was before the Begin call.
void EndSymbolPen(TCanvas& canvas);
void EndSymbolText(TCanvas& canvas);

// The height in pixels of the symbols' value texts at a zoom.
int32_t SymbolTextHeight(int32_t scale);

// Paints the symbol into rect (pixels; right and bottom excluded). Strokes
// stay within rect widened by the pen width; texts are clipped to rect.
void PaintVxSymbol(TVxSymbol symbol, TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style);

// The palette's picture of a class: its symbol in its own proportions,
// centred in a square of size pixels (transparent around it). A line class
// shows a line. Empty for a class name that is not a palette class.
QImage ElementClassImage(const QString& className, int size);
// The same as an icon with pictures of 16, 24 and 32 pixels.
QIcon ElementClassIcon(const QString& className);
// The class's palette caption ("" for a class name that is not a palette class).
QString ElementClassCaption(const QString& className);

} // namespace varnex
