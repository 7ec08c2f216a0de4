#pragma once

// How one paint of the document is done, handed down from the panel's
// document painter to every object it paints: the window, a picture, the
// clipboard, a clone's recording, a printer page and the print preview differ
// only in this value, never in flags kept somewhere else.

#include "platform/geometry.h"

#include <cstdint>

namespace varnex {

struct TPaintContext {
    // Zoom in per cent.
    int32_t Scale = 100;
    // The scaled document pixel that lands on the canvas's (0, 0).
    TPoint Origin;
    // The rect being painted, in the canvas's pixels: objects whose refresh
    // rect does not touch it are skipped.
    TRect ClipRect;

    // Not the window (a picture, the clipboard, a clone, a printer page, the
    // preview): no window colour, page frame, surround, grid or markers, and
    // transparent objects are painted opaque.
    bool Export = false;
    // A printer page; a page of the print preview. Both imply Export.
    bool Print = false;
    bool Preview = false;
    // Only the selected objects of the scheme; only a scheme's objects, not
    // its background.
    bool SelectedOnly = false;
    bool ChildrenOnly = false;
    // The canvas is clipped to ClipRect besides the caller's own clip.
    bool ClipToRect = false;
    // The output shows no colours (a printer set to black and white).
    bool Monochrome = false;
    // The scheme's own background (brush and picture) is painted also when
    // exporting; the window always paints it.
    bool SchemeBackground = false;
    // Background pictures are painted on printed and previewed pages.
    bool PrintBackground = true;
    // Decorations (line caps) are left out.
    bool WithoutDecorations = false;

    // The paint of the editor's window.
    static TPaintContext Window(const TRect& clipRect, int32_t scale, TPoint origin)
    {
        TPaintContext c;
        c.ClipRect = clipRect;
        c.Scale = scale;
        c.Origin = origin;
        return c;
    }
    // A paint for a picture (export, clipboard, a clone's recording).
    static TPaintContext Picture(const TRect& clipRect, int32_t scale = 100, TPoint origin = {})
    {
        TPaintContext c = Window(clipRect, scale, origin);
        c.Export = true;
        return c;
    }
    // A printer page (or, with preview, a page of the print preview).
    static TPaintContext Page(const TRect& clipRect, int32_t scale, TPoint origin, bool preview, bool background)
    {
        TPaintContext c = Picture(clipRect, scale, origin);
        c.Print = !preview;
        c.Preview = preview;
        c.PrintBackground = background;
        return c;
    }

    // Printing or previewing.
    bool ForPaper() const { return Print || Preview; }
    // A background picture is painted: always, except on printed and
    // previewed pages without the background option.
    bool PaintsBackgroundPictures() const { return !ForPaper() || PrintBackground; }
    // The window's state (markers, the rubber band, placeholders of empty
    // pictures, an unlinked clone's frame) is painted.
    bool ForWindow() const { return !Export && !Print && !Preview; }
    // The rect (canvas pixels, both edges included as the refresh rects are)
    // touches the rect being painted.
    bool Touches(const TRect& r) const
    {
        return !(
            r.Right < ClipRect.Left || r.Left > ClipRect.Right || r.Bottom < ClipRect.Top || r.Top > ClipRect.Bottom);
    }
};

} // namespace varnex
