/*
 * Builds and keeps up the frame layer of a document: the sheet border of four TRLineTemp lines,
 * the title block inserted from the first item of a template library, and the background picture.
 * The routines find controls through ControlsOnLayer, which walks the top-level controls of every
 * scheme page. Deletion goes through FreeControls, which walks the document again after each freed
 * control. Placing routines make the layer movable, resizable or selectable so positions can be
 * written, then set those flags again. CheckRamkaTemplate lets a caller test a template file
 * before DeleteFrameControls takes the old block away.
 */
#include "app/printing/frame_layer.h"

#include "app/common/document_panel.h"
#include "platform/exceptions.h"
#include "platform/graphic.h"
#include "scheme/program_paths.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_primitives.h"
#include "shapes/flex_library.h"
#include "vector/flex_containers.h"
#include "vector/flex_panel.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace varnex {

namespace {

// One inset shared by the border, the template placement and MoveTitleBlock, so the title block's
// corner and the border agree.
const int32_t BorderInset = MmToDocUnits(5);

// FitsInt32 rejects a value, while ClampedInt32 saturates it: INT32_MAX + 10 becomes INT32_MAX.
bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
int32_t ClampedInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The top-level controls of every scheme page on the layer.
std::vector<TFlexControl*> ControlsOnLayer(TFlexPanel* panel, TFlexLayer* layer)
{
    // A null layer collects the controls of every layer. A panel without schemes gives an empty
    // list.
    std::vector<TFlexControl*> result;
    TFlexControl* schemes = panel->Schemes();
    if (!schemes)
        return result;
    for (TFlexControl* scheme : schemes->Children())
        for (TFlexControl* control : scheme->Children())
            if (!layer || control->Layer() == layer)
                result.push_back(control);
    return result;
}

// The template library of the file; a file that is no library raises, told
// as the title block that could not be read.
TFlexLibrary* ReadTemplate(TFlexLibraries& libraries, const QString& fileName)
{
    // Any Exception from the library read comes back as EReadError, carrying the file's base name
    // and the original message.
    try {
        return libraries.New(fileName);
    } catch (const Exception& e) {
        throw EReadError(QStringLiteral("Основная надпись \"%1\" не загружена. %2")
                             .arg(QFileInfo(fileName).completeBaseName(), e.Message()));
    }
}

// A TRLineTemp is refused even when it also passes the TRLine cast, so border lines never count as
// title block pieces.
bool IsFramePiece(TFlexControl* control)
{
    return (dynamic_cast<TRLine*>(control) && !dynamic_cast<TRLineTemp*>(control)) ||
           dynamic_cast<TRCaption*>(control) || dynamic_cast<TRText*>(control) || dynamic_cast<TRBox*>(control);
}

// The active scheme, else the first scheme, else null.
TFlexCustomScheme* DefaultScheme(TFlexPanel* panel)
{
    if (panel->ActiveScheme())
        return panel->ActiveScheme();
    TFlexSchemes* schemes = panel->Schemes();
    return schemes ? schemes->GetScheme(0) : nullptr;
}

// Frees the controls the test picks, one at a time: freeing one may take
// others along (links, groups), so the document is walked again after each.
template <typename Pred>
void FreeControls(TFlexPanel* panel, TFlexLayer* layer, Pred pick)
{
    // The starting count caps the number of frees, so the loop ends even if a Free leaves its
    // control in place. It stops early once nothing matches.
    size_t left = ControlsOnLayer(panel, layer).size();
    while (left-- > 0) {
        TFlexControl* victim = nullptr;
        for (TFlexControl* control : ControlsOnLayer(panel, layer))
            if (pick(control)) {
                victim = control;
                break;
            }
        if (!victim)
            return;
        // Freeing may remove linked or grouped controls too, which is why the list is built anew
        // on the next pass.
        victim->Free();
    }
}

} // namespace

bool IsNoRamka(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Trimming first makes a blank name such as "  " mean no title block as well.
    return trimmed.isEmpty() || trimmed.compare(QStringLiteral("нет"), Qt::CaseInsensitive) == 0;
}

QString RamkaFileName(const QString& folder, const QString& name)
{
    // A name like "../x" is refused by its separator, and "." or ".." alone by the explicit
    // checks.
    if (IsNoRamka(name) || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    // For example, folder "/t" and name "A3" give "/t/A3.rmk".
    return QDir(folder).filePath(name + QStringLiteral(".rmk"));
}

void DeleteFrameControls(
    TFlexPanel* panel, TFlexLayer* layer, bool deleteFrame, TFlexControl** titleBox, bool deleteBorder)
{
    // Cleared first, so the caller sees null when no box is kept or when the panel or layer is
    // missing.
    if (titleBox)
        *titleBox = nullptr;
    if (!panel || !layer)
        return;
    // Border lines follow deleteBorder, frame pieces follow deleteFrame, and any other control on
    // the layer is always freed.
    FreeControls(panel, layer, [&](TFlexControl* control) {
        if (dynamic_cast<TRLineTemp*>(control))
            return deleteBorder;
        if (IsFramePiece(control))
            return deleteFrame;
        return true;
    });
    // If several boxes survive, the last one met is handed back.
    if (!deleteFrame && titleBox)
        for (TFlexControl* control : ControlsOnLayer(panel, layer))
            if (dynamic_cast<TRBox*>(control))
                *titleBox = control;
}

void CreateSheetBorder(TFlexPanel* panel, TFlexLayer* layer)
{
    TFlexCustomScheme* scheme = DefaultScheme(panel);
    if (!panel || !layer || !scheme)
        return;
    // With w = 1000, h = 800 and d = 50, the left line starts at (50, 50) and runs 700 down. The
    // bottom line starts at (50, 750) and runs 900 across.
    const int32_t w = panel->DocWidth(), h = panel->DocHeight(), d = BorderInset;
    // The layer's flags are saved and set back after the lines are placed.
    const bool moveable = layer->GetMoveable(), resizable = layer->GetResizable();
    layer->SetMoveable(true);
    layer->SetResizable(true);
    // left, top, right, bottom: start point and length along the side
    const struct {
        int32_t X, Y, Dx, Dy;
    } sides[] = {{d, d, 0, h - 2 * d}, {d, d, w - 2 * d, 0}, {w - d, d, 0, h - 2 * d}, {d, h - d, w - 2 * d, 0}};
    for (const auto& side : sides) {
        auto* line = TRLineTemp::Create(panel, scheme, layer);
        // The points are relative to the line; SetLeft and SetTop then place it on the sheet.
        line->SetPointsEx({{0, 0}, {side.Dx, side.Dy}}, {ptNode, ptEndNode});
        line->SetLeft(side.X);
        line->SetTop(side.Y);
        line->PenProp->SetWidth(1);
    }
    layer->SetMoveable(moveable);
    layer->SetResizable(resizable);
}

bool LoadRamkaTemplate(TFlexPanel* panel, TFlexLayer* layer, const QString& fileName)
{
    // A missing file or empty name returns false without reading anything.
    if (!panel || !layer || fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    TFlexLibraries libraries;
    // This raises for a file that is no library, before the layer is touched.
    TFlexLibrary* library = ReadTemplate(libraries, fileName);
    TFlexLibItem* item = library ? library->GetItem(0) : nullptr;
    if (!item || item->GetChildCount() == 0)
        return false;
    // Sizes and places in 64 bits: a template's parts may lie anywhere in
    // the 32-bit range, and a title block that ends outside it is not placed.
    int64_t width = item->GetWidth(), height = item->GetHeight();
    if (width <= 0 || height <= 0) {
        // An item without a size of its own: the bounds of its parts.
        TRect bounds = item->GetChild(0)->GetDocRect();
        for (TFlexControl* part : item->Children()) {
            const TRect r = part->GetDocRect();
            bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
                std::max(bounds.Bottom, r.Bottom)};
        }
        width = int64_t{bounds.Right} - bounds.Left;
        height = int64_t{bounds.Bottom} - bounds.Top;
    }
    // With DocWidth 1000, width 300 and BorderInset 50, left64 = 1000 - 300 - 50 + 100 = 750.
    const int64_t left64 = int64_t{panel->DocWidth()} - width - BorderInset + 100;
    const int64_t top64 = int64_t{panel->DocHeight()} - height - BorderInset + 100;
    // False before any layer flag or active layer changes.
    if (!FitsInt32(left64) || !FitsInt32(top64))
        return false;

    // The active layer and the selectable flag are saved, so the insertion targets the frame layer
    // and the previous state comes back afterwards.
    TFlexLayer* activeLayer = panel->ActiveLayer();
    const bool selectable = layer->GetSelectable();
    layer->SetMoveable(true);
    layer->SetResizable(true);
    layer->SetSelectable(true);
    panel->SetActiveLayer(layer);
    const auto left = static_cast<int32_t>(left64);
    const auto top = static_cast<int32_t>(top64);
    const bool placed = InsertLibItem(item, panel, left, top);
    // The inserted parts are deselected.
    panel->UnselectAll();
    if (placed)
        layer->SetHint(item->GetName());
    // The layer ends up fixed regardless of its earlier move and resize flags.
    layer->SetMoveable(false);
    layer->SetResizable(false);
    layer->SetSelectable(selectable);
    panel->SetActiveLayer(activeLayer);
    return placed;
}

// The library is read and dropped; only its exceptions matter to the caller.
void CheckRamkaTemplate(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    TFlexLibraries libraries;
    ReadTemplate(libraries, fileName);
}

void MoveTitleBlock(TFlexPanel* panel, TFlexLayer* layer, TFlexControl* titleBox)
{
    if (!panel || !layer || !titleBox)
        return;
    // dx puts the box's right edge BorderInset inside the sheet: DocWidth 1000, box width 300 at
    // left 600 and inset 50 give dx = 50.
    const int64_t dx = int64_t{panel->DocWidth()} - titleBox->GetWidth() - BorderInset - titleBox->GetLeft();
    const int64_t dy = int64_t{panel->DocHeight()} - titleBox->GetHeight() - BorderInset - titleBox->GetTop();
    if (dx == 0 && dy == 0)
        return;
    // Positions on a layer that is not movable are read-only.
    const bool moveable = layer->GetMoveable();
    layer->SetMoveable(true);
    // Every frame piece moves by the same offset, so the block keeps its shape; border lines stay
    // put.
    for (TFlexControl* control : ControlsOnLayer(panel, layer))
        if (IsFramePiece(control)) {
            // Saturated, so a piece near the 32-bit edge stops there instead of wrapping.
            control->SetLeft(ClampedInt32(control->GetLeft() + dx));
            control->SetTop(ClampedInt32(control->GetTop() + dy));
        }
    layer->SetMoveable(moveable);
}

void ApplyRamka(TFlexPanel* panel, const QString& name)
{
    // Documents without a frame layer at FrameLayerIndex are left alone.
    if (!panel || panel->Layers()->GetChildCount() <= FrameLayerIndex)
        return;
    TFlexLayer* layer = panel->Layers()->GetLayer(FrameLayerIndex);
    CreateSheetBorder(panel, layer);
    // A no-template name yields an empty file name, leaving the border alone.
    const QString fileName = RamkaFileName(FramesDir, name);
    if (!fileName.isEmpty())
        LoadRamkaTemplate(panel, layer, fileName);
}

TFlexBackgroundNoLink* FindBackground(TFlexPanel* panel, TFlexLayer* layer)
{
    if (!panel || !layer)
        return nullptr;
    // Returns the first background found on the layer.
    for (TFlexControl* control : ControlsOnLayer(panel, layer))
        if (auto* background = dynamic_cast<TFlexBackgroundNoLink*>(control))
            return background;
    return nullptr;
}

void ApplyBackground(TFlexPanel* panel, TFlexLayer* layer, TFlexBackgroundNoLink* background, int transparency,
    bool show, bool fit, const TGraphic* picture)
{
    if (!panel || !layer)
        return;
    // With a null layer the walk covers all layers. It frees everything on the given layer and
    // every background on any layer, except the one passed in, so at most that background
    // survives.
    FreeControls(panel, nullptr, [&](TFlexControl* control) {
        return control != background && (control->Layer() == layer || dynamic_cast<TFlexBackgroundNoLink*>(control));
    });
    if (picture && !picture->Empty()) {
        if (!background) {
            TFlexCustomScheme* scheme = DefaultScheme(panel);
            // Without any scheme nothing is created, and the layer's visibility is left as it was.
            if (!scheme)
                return;
            background = TFlexBackgroundNoLink::Create(panel, scheme, layer);
        }
        background->PictureProp->SetGraphic(picture);
        if (fit) {
            background->SetAutoSize(false);
            // Auto size is turned off first so the rectangle set to the whole sheet is kept.
            background->SetDocRect({0, 0, panel->DocWidth(), panel->DocHeight()});
        }
        layer->SetVisible(show);
        background->SetTransparency(transparency);
    } else {
        if (background)
            background->Free();
        // An empty or missing picture frees the kept background and hides the layer.
        layer->SetVisible(false);
    }
}

} // namespace varnex
