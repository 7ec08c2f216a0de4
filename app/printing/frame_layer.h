#pragma once

// The frame layer of a document: the sheet border (four TRLineTemp lines 5 mm
// inside the sheet), the title block placed from a template of the program's
// template folder, and the background picture on the background layer.

#include <QString>

namespace varnex {

class TFlexControl;
class TFlexLayer;
class TFlexPanel;
class TFlexBackgroundNoLink;
class TGraphic;

// The layers a document is made with.
constexpr int BackgroundLayerIndex = 0;
constexpr int FrameLayerIndex = 1;

// "", "нет" and "Нет" (in any case) all mean no title block.
bool IsNoRamka(const QString& name);
// The template file of a name: the folder + name + ".rmk". Empty for no
// title block, and for a name that is no plain file name (a separator, "."
// or ".."): a template name read from a document or the options file never
// reaches outside the template folder.
QString RamkaFileName(const QString& folder, const QString& name);

// Walks the controls on the layer: the border lines go when deleteBorder,
// lines, captions, fields and boxes when deleteFrame (a kept box is handed
// back in titleBox), anything else always.
void DeleteFrameControls(
    TFlexPanel* panel, TFlexLayer* layer, bool deleteFrame, TFlexControl** titleBox, bool deleteBorder);
// The four border lines, 5 mm inside the sheet.
void CreateSheetBorder(TFlexPanel* panel, TFlexLayer* layer);
// Places the first item of the template library so that its bottom-right
// corner lies 5 mm inside the sheet's and records the item's name in the
// layer's hint. False, with nothing placed, when the file is missing or holds
// no item; a file that is no library raises.
bool LoadRamkaTemplate(TFlexPanel* panel, TFlexLayer* layer, const QString& fileName);
// Reads the template file as LoadRamkaTemplate would and raises what a
// damaged file raises; a missing file passes (it leaves the border alone).
// Lets a caller find out before it takes the old title block away.
void CheckRamkaTemplate(const QString& fileName);
// Moves the title block (not the border) so that the title box lies 5 mm
// inside the sheet's bottom-right corner.
void MoveTitleBlock(TFlexPanel* panel, TFlexLayer* layer, TFlexControl* titleBox);
// The border and the named template of the template folder on the frame
// layer of a new document (the border alone for no template).
void ApplyRamka(TFlexPanel* panel, const QString& name);
// The only background of the document on the layer: the picture (fitted to
// the sheet at 0, 0 when fit), its transparency, the layer shown or not. An
// empty picture removes the background and hides the layer.
void ApplyBackground(TFlexPanel* panel, TFlexLayer* layer, TFlexBackgroundNoLink* background, int transparency,
    bool show, bool fit, const TGraphic* picture);
// The document's background on the layer, if any.
TFlexBackgroundNoLink* FindBackground(TFlexPanel* panel, TFlexLayer* layer);

} // namespace varnex
