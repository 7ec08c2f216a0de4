#pragma once

// Plays enhanced (EMF) and old-style (WMF, placeable or plain) metafiles onto
// any canvas, scaled into a rectangle: state, objects, lines, figures, paths,
// clipping, text, bitmaps and transforms. Unknown records are skipped; a
// record whose contents do not fit it ends the playing (what was drawn stays).
#include "platform/canvas.h"

#include <QByteArray>

namespace varnex {

// What a metafile's header says about it.
struct TMetafileInfo {
    bool Enhanced = true;
    bool Placeable = false; // old-style with the placeable header
    // The picture's frame in the records' own units (EMF: reference device
    // pixels, WMF: logical units); right and bottom exclusive.
    QRectF Frame;
    // Size in pixels at 96 per inch.
    int32_t Width = 0;
    int32_t Height = 0;
    // Size in 0.01 mm.
    int32_t MMWidth = 0;
    int32_t MMHeight = 0;
    int32_t Records = 0;
    int32_t Handles = 0;
};

// Reads and checks a metafile's header and the framing of every record (sizes
// inside the file, an end record); raises EReadError with "Invalid metafile"
// and a reason when the bytes are no metafile of ours to play.
TMetafileInfo ReadMetafileInfo(const QByteArray& bytes);

// Plays the metafile (checked by ReadMetafileInfo) so that its frame fills
// dest. The canvas's state is restored afterwards; the metafile's clipping
// lies within the canvas's own clip. False when a malformed record stopped it.
bool PlayMetafile(const QByteArray& bytes, TCanvas& canvas, const TRect& dest);

} // namespace varnex
