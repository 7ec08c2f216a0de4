#pragma once

// SVG export of a panel's active page: gradient definitions, the page
// background, and one element per box (texts included, each with its text
// line), ellipse and curve (connectors included), in paint order. Pictures
// are not written, other objects only through the object writer (below);
// hidden objects and layers are left out as they are when painting.

#include "shapes/flex_formats.h"
#include "platform/colors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace varnex {

class TFlexControl;

class TFlexSvgFormat : public TFlexFileFormat {
    VARNEX_FLEX_FILE_FORMAT(TFlexSvgFormat, TFlexFileFormat)
public:
    using TFlexFileFormat::TFlexFileFormat;
    void RegisterSupportedExtensions() override;
    // Writes SVG for "svg" (any letter case); the base's error otherwise.
    void ExportToStream(
        TStream& stream, TFlexPanel& panel, const TVariant* reserved, const TFlexFileExtension& extension) override;
};

// The SVG text of the panel's active page (UTF-8).
QByteArray ExportSvg(TFlexPanel& panel);

// Writes the SVG elements (document pixels) of an object the export does not
// know itself; false when it wrote nothing. The layers above that have such
// objects set it; none by default.
using TSvgObjectWriter = bool (*)(TFlexControl* control, QStringList& lines);
void SetSvgObjectWriter(TSvgObjectWriter writer);

// Thousandths as a number text: "1.500", "1.005", "2", "-0.500".
QString SvgUnitStr(int64_t value);
// A colour's name, or "rgb(r,g,b)"; enclosed in double quotes when asked.
QString SvgColorStr(TColor color, bool quoted);
// The font family: Latin names for the common Chinese faces.
QString SvgFontFamily(const QString& fontName);

} // namespace varnex
