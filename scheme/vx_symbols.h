#pragma once

// The symbols of the scheme's elements, painted through TCanvas so that the
// window, the printer, the preview, picture export and metafiles draw the
// same strokes: the drawing conventions of Russian one-line power schemes
// (circles for machines and windings, rectangles for devices and boxes, leads
// to the terminals), with the short value texts in "Arial".

#include "platform/canvas.h"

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

// A symbol's drawing: its strokes and texts into rect (pixels; right and
// bottom excluded) with the pen and the hollow brush selected; half is half the
// pen width. A class of the class table names its symbol's drawing.
using TVxSymbolPaint = void (*)(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);

// Paints the symbol into rect (nothing for none). Strokes stay within rect
// widened by the pen width; texts are clipped to rect.
void PaintVxSymbol(TVxSymbolPaint symbol, TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style);

// The symbols of the program's classes. The text box (the supply substation,
// the mobile substation, the switchgear): the type and the two main values.
void PaintTextBoxSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintSourceSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintReaktorSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintReaktorDoubleSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintTransformatorSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintTransformatorDoubleSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintFiderSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintMagnPuskSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintPuskApparatSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintPuskRuchnSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintInvertorSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintCableSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintPeremychSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintLebManevrSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintLebScrebSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintLebKabSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintKonveerSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintKobainSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintSamohVagonSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintVentSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintBunkPeregrSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintElektroSverloSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintBurSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintMotorSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintPumpSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintLampSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintLineOsvSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintSpeakerSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintPogrNagrMshSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintElPriemnik1Symbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintUchastokSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintKondensSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintCabelMuftaSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintTrMuftaSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintMufta4Symbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintKabYaschikSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintKabKorobka99Symbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);
void PaintSalazkSymbol(TCanvas& canvas, const TRect& rect, const TVxSymbolStyle& style, int32_t half);

} // namespace varnex
