#pragma once

// Windows metafiles as a document format: exported as the document painted
// into an enhanced (or, for "wmf", old-style) metafile; an enhanced metafile
// is imported as editable objects, one per drawing record (rectangles and
// round rectangles as boxes, ellipses and arcs as ellipses, polygons and
// polylines as curves, bitmaps as pictures, text as texts).

#include "shapes/flex_formats.h"

#include <QByteArray>
#include <QPointF>

namespace varnex {

class TFlexMetafileFormat : public TFlexFileFormat {
    VARNEX_FLEX_FILE_FORMAT(TFlexMetafileFormat, TFlexFileFormat)
public:
    using TFlexFileFormat::TFlexFileFormat;
    void RegisterSupportedExtensions() override;
    void ImportFromStream(
        TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension) override;
    void ExportToStream(
        TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension) override;
};

// The document painted at 100 % into an enhanced metafile of the page's size.
QByteArray ExportDocumentEmf(TFlexPanel& panel);

// The angle in degrees (0..360) of a radial point of an arc in the rectangle,
// measured on the ellipse scaled to a circle, counter-clockwise from the
// right, y upwards.
double ArcPointAngle(double left, double top, double width, double height, QPointF point);

} // namespace varnex
