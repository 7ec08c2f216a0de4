#pragma once

// The editor panel's core: the document (schemes root, layers, history, ID
// pool, selection, pending references) and what document objects ask of it.
// It has no widget base: whatever it needs of a screen goes through a host
// (IFlexPanelHost), which a window implements and tests replace by a recorder.

#include "platform/canvas.h"
#include "platform/geometry.h"
#include "platform/object.h"
#include "platform/win_math.h"
#include "vector/custom_prop.h"
#include "vector/flex_control.h"
#include "vector/flex_control_owner.h"
#include "vector/flex_filer.h"
#include "vector/flex_grid.h"
#include "vector/flex_load_report.h"
#include "vector/flex_tool_state.h"
#include "vector/flex_tool_types.h"
#include "vector/flex_types.h"
#include "vector/history.h"
#include "vector/id_pool.h"
#include "vector/paint_context.h"
#include "vector/paint_utils.h"
#include "platform/region.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace varnex {

class TFlexLayer;
class TFlexLayers;
class TFlexCustomScheme;
class TFlexSchemes;
class TFlexPanelHistory;
class TFlexGrid;
class TFlexPaintIndex;
class TFlexDragObject;
class TFlexPanel;

// What the panel asks of the screen. Every call may come at any time; a host
// without a window answers with defaults.
class IFlexPanelHost {
public:
    virtual ~IFlexPanelHost() = default;
    virtual TRect ClientRect() = 0;
    virtual bool HasWindow() = 0;
    virtual void InvalidateRect(const TRect& rect) = 0;
    virtual void InvalidateAll() = 0;
    // Scroll bar of one axis (0 horizontal, 1 vertical): the bar scrolls over
    // max - min pixels of which page are visible at once; pos is the first
    // visible pixel (0 .. max - min - page, 0 when all fits).
    virtual void SetScrollBar(int axis, int32_t min, int32_t max, int32_t page, int32_t pos) = 0;
    virtual void SetFocus() = 0;
    virtual bool Focused() = 0;
    virtual void SetCursor(int cursor) = 0;
    virtual TPoint CursorPos() = 0;
    virtual void StartDrag() = 0;
    // The copied objects: the stream, a picture and an enhanced metafile of them.
    virtual void SetClipboardData(const QByteArray& ownFormat, const QImage& picture, const QByteArray& emf) = 0;
    virtual QByteArray ClipboardOwnFormat() = 0;
    // What else the clipboard offers for a paste (a host without a clipboard has nothing).
    virtual QImage ClipboardPicture() { return {}; }
    virtual QString ClipboardText() { return {}; }
    virtual void ShowHint(const QString& text, const TRect& cursorRect) = 0;
};

using TFlexNotifyEvent = std::function<void(TFlexPanel* Sender, TFlexControl* Control, TFlexNotify Notify)>;
using TFlexPropEvent = std::function<void(TFlexPanel* Sender, TFlexControl* Control, TCustomProp* Prop)>;
using TFlexControlCreateEvent = std::function<void(TFlexPanel* Sender, TFlexControl* Control, TRect& Rect)>;
using TFlexPaintSchemeEvent =
    std::function<void(TFlexPanel* Sender, TCanvas& Canvas, TFlexControl* Control, const TPaintContext& Context)>;
using TFlexPanelNotifyEvent = std::function<void(TFlexPanel* Sender)>;
using TFlexUpdateCursorEvent = std::function<void(TFlexPanel* Sender, int& Cursor)>;
using TFlexShowHintEvent =
    std::function<void(TFlexPanel* Sender, TFlexControl* HintControl, TFlexHintInfo& HintInfo, bool& CanShow)>;
using TFlexProgressPanelEvent = std::function<void(TFlexPanel* Sender, int Progress, TFlexFilerProcess Process)>;

class TFlexPanel : public TFlexControlOwner {
    VARNEX_CLASS(TFlexPanel, TFlexControlOwner)
public:
    explicit TFlexPanel(IFlexPanelHost* host = nullptr);
    ~TFlexPanel() override;
    TFlexPanel(const TFlexPanel&) = delete;
    TFlexPanel& operator=(const TFlexPanel&) = delete;

    IFlexPanelHost* Host() const { return FHost; }
    // True while the panel is being destroyed.
    bool IsDestroying() const { return FDestroying; }
    void SetHost(IFlexPanelHost* host) { FHost = host; }

    // ---- document
    TFlexSchemes* Schemes() const override { return FSchemes; }
    TFlexLayers* Layers() const override { return FLayers; }
    TFlexGrid* Grid() const override { return FGrid; }
    TFlexPanelHistory* History() const override { return FHistory.get(); }
    TFlexLayer* ActiveLayer() const override { return FActiveLayer; }
    void SetActiveLayer(TFlexLayer* layer) override;
    TFlexCustomScheme* ActiveScheme() const override { return FActiveScheme; }
    void SetActiveScheme(TFlexCustomScheme* scheme) override;
    TPropRefList* RefList() const override { return FRefList.get(); }
    int32_t DocWidth() const override { return FDocWidth; }
    int32_t DocHeight() const override { return FDocHeight; }
    void SetDocWidth(int32_t value) override;
    void SetDocHeight(int32_t value) override;
    int32_t ConnectorsMinGap() const override { return FConnectorsMinGap; }
    void SetConnectorsMinGap(int32_t value) override;
    bool SaveAsBinary = false;

    void ClearDocument();
    void NewDocument();
    // The whole document is being freed (ClearDocument): objects whose parent
    // goes too leave it without telling it, and nothing is kept for undo.
    bool FreeingDocument() const override { return FFreeingDocument; }

    // ---- selection
    bool Select(TFlexControl* control) override;
    bool Unselect(TFlexControl* control) override;
    void UnselectAll();
    bool IsSelected(const TFlexControl* control) const override;
    TFlexControl* GetSelected(int index) const;
    int GetSelectedCount() const override { return static_cast<int>(FSelected.size()); }
    TFlexControl* EditPointControl() const { return FEditPointControl; }
    // The object whose points are shown for editing: only an object with points.
    void SetEditPointControl(TFlexControl* control);
    // Selection updates nest; the outermost one calls the selected objects
    // (with callObjects) and opens and closes the history group of the class.
    void BeginSelectionUpdate(bool callObjects = false, THistoryActionClass groupClass = nullptr);
    void EndSelectionUpdate(bool callObjects = false, THistoryActionClass groupClass = nullptr);
    bool IsSelectionUpdating() const { return FSelectionUpdateCounter > 0; }
    // The union of the selected objects' document rects (empty when none).
    const TRect& SelectionRect() const { return FSelectionRect; }
    void UpdateSelectionRect();
    TFlexControl* MouseControl() const { return FMouseControl; }
    // The object under the mouse and its inner object (the object itself when none).
    virtual void SetMouseControl(TFlexControl* control, TFlexControl* subControl = nullptr);
    TFlexControl* MouseSubControl() const { return FMouseSubControl; }
    TFlexControl* HintControl() const { return FHintControl; }
    void SetHintControl(TFlexControl* control) { FHintControl = control; }
    TFlexControl* LinkTargetControl() const { return FLinkTargetControl; }
    void SetLinkTargetControl(TFlexControl* control) { FLinkTargetControl = control; }

    // ---- commands on the whole selection
    void MoveSelected(int32_t dx, int32_t dy);
    // The rotation is rounded to a multiple of 90 degrees.
    void TransformSelected(const TTransformInfo& info);
    void DeleteSelected();
    // Copies of the selection, moved by (dx, dy), become the selection.
    void Duplicate(int32_t dx, int32_t dy);

    // ---- clipboard (through the host)
    bool CopyToClipboard();
    virtual bool CanPaste(bool ownFormatOnly = false);
    virtual bool PasteFromClipboard(bool ownFormatOnly = false);
    // The selected objects painted at 100 %, the size of the selection rect:
    // on white, and as an enhanced metafile (EMF bytes).
    QImage PaintSelectionPicture();
    QByteArray PaintSelectionMetafile();

    // ---- grouping of the selection
    // A new group of groupClass (TFlexGroup when none) made of the selected
    // objects; none when the selection cannot be grouped.
    virtual TFlexControl* Group(TFlexControlClass groupClass = nullptr);
    // Dissolves every selected group; its children take its place.
    virtual void Ungroup();
    // Grouping or ungrouping is in progress: nothing moves in the document,
    // and connectors linked to the objects keep their routes.
    bool Regrouping() const override { return FRegrouping > 0; }

    // ---- notifications from objects
    // (Overrides call these: the paint index learns of changes through them.)
    void DoNotify(TFlexControl* control, TFlexNotify notify) override;
    void DoPropBeforeChanged(TFlexControl* control, TCustomProp* prop) override;
    void DoPropChanged(TFlexControl* control, TCustomProp* prop) override;
    bool HearsPropChanges() const override { return OnPropBeforeChanged || OnPropChanged; }
    bool HearsNotifications() const override { return OnNotify || FNotifyLink; }
    void LayerSetQuietly(TFlexControl* control) override;
    // True when the panel repaints the object's area (it has a window).
    bool InvalidateControl(TFlexControl* control) override;
    void InvalidateAll() override;
    TNotifyLink* NotifyLink();

    // ---- loading and saving
    void BeginLoading() override;
    void EndLoading() override;
    bool IsLoading() const override { return FLoadingCounter > 0; }
    // The number of the outermost load in progress, also while its references are set.
    uint32_t LoadNumber() const override { return FLoadingCounter > 0 || FResolvingReferences ? FLoadNumber : 0; }
    // The references of what was loaded or pasted are being set: the links
    // they restore take the objects as they are, routes and all.
    bool ResolvingReferences() const override { return FResolvingReferences; }
    // Both give back none when a handler freed the object while it was made.
    TFlexControl* CreateControlFromHeader(
        TFlexFiler& filer, TFlexControl* parent, bool allowParentless, const QString& header) override;
    virtual TFlexControl* CreateControl(TFlexControlClass cls, int32_t left, int32_t top, bool snapIt = false,
        TFlexLayer* layer = nullptr, TFlexCustomScheme* scheme = nullptr, int32_t width = 0, int32_t height = 0);
    // The document (or, in clipboard mode, the selection) into the filer.
    bool SaveToFiler(TFlexFiler& filer, bool clipboardMode, bool childrenOnly = false, TFlexControl* control = nullptr);
    virtual void LoadFromFiler(TFlexFiler& filer, int mode);
    // A filer whose progress reaches OnProgress; for ppSave and ppCopy in the binary form when asked.
    std::unique_ptr<TFlexFiler> CreateFiler(TStream& stream, TFlexFilerProcess process, bool binary);
    // A failure raises EReadError naming the file, the object and the line
    // (byte) where the reading stopped; what the load passed over or put
    // right is in LoadReport().
    void LoadFromFile(const QString& fileName);
    // What the last document load passed over or put right (empty: nothing).
    const TFlexLoadReport& LoadReport() const { return FLoadReport; }
    // The report of the document load in progress (none otherwise).
    TFlexLoadReport* ActiveLoadReport() const override { return FReporting ? &FLoadReport : nullptr; }
    // Written beside the file and put in its place only when complete; Modified
    // is cleared only then, a failure leaves the old file and Modified as they were.
    void SaveToFile(const QString& fileName);
    // The document of another panel (the source keeps its Modified).
    void Assign(TFlexPanel& source);

    // ---- the pointers the panel keeps to objects
    // Every pointer of the panel to the object is cleared (the object is going).
    void ForgetControl(TFlexControl* control) override;

    TFlexNotifyEvent OnNotify;
    TFlexPropEvent OnPropBeforeChanged;
    TFlexPropEvent OnPropChanged;
    TFlexControlCreateEvent OnControlCreate;
    TFlexProgressPanelEvent OnProgress;
    TFlexPanelNotifyEvent OnBeginSelectionUpdate;
    TFlexPanelNotifyEvent OnEndSelectionUpdate;

    // ======================================================================
    // Painting, zoom and scrolling (flex_panel_paint.cpp)
public:
    static constexpr int32_t MinScale = 1;
    static constexpr int32_t MaxScale = 50000;
    static constexpr int32_t ScrollLineStep = 10;
    // The largest frozen pan image (pixels); a larger one is not made and
    // panning paints live instead.
    static constexpr int64_t MaxPanImagePixels = 64LL * 1024 * 1024;

    void SetScale(int32_t value);
    bool AutoZoom() const { return FAutoZoom; }
    void SetAutoZoom(bool value);
    // Zooms keeping a point in the middle of the window: the centre of rect
    // (document units) or, without one, the document point at the centre of
    // the client area.
    void ZoomToPoint(int32_t newScale, const TRect* rect = nullptr);
    void UpdateScrollRanges();
    void UpdateOrigin();
    // The window tells the core that it was resized or scrolled.
    void ClientResized();
    void SetScrollPos(int axis, int32_t pos);
    // Scrolls by a pixel delta along the axes that have a scroll bar.
    void ScrollBy(int32_t dx, int32_t dy);
    int32_t ScrollPos(int axis) const { return FScrollPos[axis & 1]; }
    int32_t ScrollRange(int axis) const { return FScrollRange[axis & 1]; }
    bool ScrollBarShown(int axis) const;
    TRect VisibleDocRect() const { return FVisibleDocRect; }
    void DocToClientXY(int32_t& x, int32_t& y) const;
    void DocToClientPoint(TPoint& point) const { DocToClientXY(point.X, point.Y); }
    void ClientToDocXY(int32_t& x, int32_t& y) const;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor DocFrameColor() const { return FDocFrameColor; }
    void SetDocFrameColor(TColor value);
    TColor DocShadowColor() const { return FDocShadowColor; }
    void SetDocShadowColor(TColor value);
    const TBrush& DocSpaceBrush() const { return FDocSpaceBrush; }
    void SetDocSpaceBrush(const TBrush& value);
    bool DocSpaceFill() const { return FDocSpaceFill; }
    void SetDocSpaceFill(bool value);
    bool DocClipping() const { return FDocClipping; }
    void SetDocClipping(bool value);
    bool ShowDocFrame() const { return FShowDocFrame; }
    void SetShowDocFrame(bool value);
    bool SchemeBkStretch() const override { return FSchemeBkStretch; }
    void SetSchemeBkStretch(bool value);
    int32_t HorzExtraSpace() const { return FExtraSpace[0]; }
    void SetHorzExtraSpace(int32_t value);
    int32_t VertExtraSpace() const { return FExtraSpace[1]; }
    void SetVertExtraSpace(int32_t value);
    bool FrostPan() const { return FFrostPan; }
    void SetFrostPan(bool value);
    bool FrostPanFullDoc() const { return FFrostPanFullDoc; }
    void SetFrostPanFullDoc(bool value) { FFrostPanFullDoc = value; }
    // Whether the page frame and shadow are drawn.
    bool DocFrameVisible() const;

    // Paints the document (or one object, or the selection) onto any canvas
    // as the context says: its ClipRect is the rect painted, its Origin the
    // scaled document pixel that lands on that rect's top-left. The context
    // goes down to every object painted, with the scale within its limits.
    void PaintDocument(TCanvas& canvas, const TPaintContext& context, TFlexControl* control = nullptr);
    virtual void PaintScheme(TCanvas& canvas, TFlexControl* control, const TPaintContext& context);
    // The whole client area as the window shows it, for export (printing,
    // rendering the window elsewhere).
    void PaintTo(TCanvas& canvas);
    // The window's paint of one update rect (client pixels) into the grow-only
    // back buffer; the result is its top-left part of the rect's size. On a
    // screen of more device pixels than client pixels (pixelRatio above 1) the
    // buffer holds device pixels (its devicePixelRatio is pixelRatio) and
    // everything is drawn at that resolution in client coordinates: sizes
    // given in pixels (lines, markers, the shadow) keep their size on screen.
    const QImage& PaintWindow(const TRect& updateRect, double pixelRatio = 1.0);
    const QImage& BackBuffer() const { return FBackBuffer; }
    bool InPaint() const override { return FInPaint; }
    bool PaintLocked() const { return FPaintLock > 0; }
    // The rect a paint in progress paints (canvas pixels); empty between paints.
    const TRect& PaintClipRect() const { return FPaintClipRect; }
    int32_t PaintWidth() const { return FPaintClipRect.Width(); }
    int32_t PaintHeight() const { return FPaintClipRect.Height(); }
    // The alpha buffer transparent objects paint through (made on first use).
    TAlphaBuffer* SharedAlphaBuffer() override;
    // Which objects a paint or a hit test of a scheme visits (flex_paint_index.h).
    TFlexPaintIndex* PaintIndex() const override { return FPaintIndex.get(); }
    bool HasWindow() const override { return FHost && FHost->HasWindow(); }
    TRect ClientRect() const override { return FHost ? FHost->ClientRect() : TRect{}; }

    void InvalidateDocRect(const TRect& rect);

    // Panning with a frozen picture of the window (or, with FrostPanFullDoc, of
    // the whole page and its extra space). Without FrostPan, or when the
    // picture would be larger than MaxPanImagePixels, panning paints live.
    void BeginFrozenPan();
    void EndFrozenPan();
    bool FrozenPanning() const { return FFrozenPanning; }
    bool HasPanImage() const { return !FPanImage.isNull(); }

    TFlexPaintSchemeEvent OnPaintScheme;
    TFlexPaintSchemeEvent OnPaintOver;

private:
    int32_t ClientWidth() const;
    int32_t ClientHeight() const;
    void PaintPanImage(TCanvas& canvas, const TRect& paintRect);
    bool FAutoZoom = false;
    TColor FColor = clWindow;
    TColor FDocFrameColor = clBlack;
    TColor FDocShadowColor = 0x808080;
    TBrush FDocSpaceBrush{clBtnFace, bsBDiagonal, {}};
    bool FDocSpaceFill = true;
    bool FDocClipping = false;
    bool FShowDocFrame = true;
    bool FSchemeBkStretch = false;
    bool FFrostPan = false;
    bool FFrostPanFullDoc = false;
    int32_t FExtraSpace[2] = {0, 0};
    int32_t FScrollPos[2] = {0, 0};
    int32_t FScrollRange[2] = {0, 0};
    TRect FVisibleDocRect;
    int FPaintLock = 0;
    int FPaintDepth = 0;
    bool FInPaint = false;
    TRect FPaintClipRect;
    TPoint FSavedOrigin;
    int32_t FSavedScale = 100;
    int FRangesUpdating = 0;
    bool FRangesAgain = false;
    QImage FBackBuffer;
    std::unique_ptr<TFlexPaintIndex> FPaintIndex;
    std::unique_ptr<TAlphaBuffer> FSharedAlphaBuffer;
    bool FFrozenPanning = false;
    QImage FPanImage;
    // Scaled document pixel of the pan image's top-left.
    TPoint FPanImageOrigin;
    // ======================================================================

    // ======================================================================
    // Tool modes, mouse, keys, selection markers and edit points
    // (flex_panel_tools.cpp, the drag side in flex_panel_drag.cpp)
public:
    // The current tool's mode (TFlexToolState::Mode).
    int ToolMode() const { return FToolMode; }
    // The modifier keys and mouse buttons of the last mouse or key event.
    TShiftState ShiftState() const { return FShift; }
    int PrevToolMode() const { return FPrevToolMode; }
    // Leaves the current mode, enters the new one (the state CreateToolState
    // gives for it), updates the cursor and fires OnToolMode. Nothing changes
    // when the mode is the current one or its state cannot be entered now.
    // Asked for while the tool changes (by a handler the leaving or entering
    // state reached), a tool is made current when that change is through.
    void SetToolMode(int mode);
    // The current tool.
    TFlexToolState* ToolState() const { return FTool.get(); }
    // Makes a tool of this panel the current one, as SetToolMode does with a
    // mode's own state (also when it shows the current mode).
    void SetToolState(std::unique_ptr<TFlexToolState> state);
    // The tool of a mode (0 to 15); a derived panel gives its own classes for
    // the modes it handles differently.
    virtual std::unique_ptr<TFlexToolState> CreateToolState(int mode);
    // The zoom or pan tool was entered for a while: releasing the mouse goes
    // back to PrevToolMode.
    bool TempTool = false;
    // Rubber-band selection takes objects it touches, not only those inside it.
    bool SelectPartialOverlapped = false;
    // No markers while the panel (a tab stop) does not have the focus.
    bool HideSelection = false;
    bool TabStop = true;
    bool ShowEditPointGuide = true;
    // Moving the selection out of the window drags it away.
    bool AutoDragEnabled = false;

    // ---- the grid (Grid() keeps these; a change repaints a shown grid)
    bool ShowGrid() const;
    // A view setting: no undo step, and Modified stays as it is.
    void SetShowGrid(bool value);
    bool ShowPixGrid() const;
    void SetShowPixGrid(bool value);
    bool SnapToGrid() const;
    void SetSnapToGrid(bool value);
    TFlexSnaps SnapStyle() const;
    void SetSnapStyle(TFlexSnaps value);
    TFlexGridStyle GridStyle() const;
    void SetGridStyle(TFlexGridStyle value);
    TColor GridColor() const;
    void SetGridColor(TColor value);
    TColor GridPixColor() const;
    void SetGridPixColor(TColor value);
    int32_t GridHorizSize() const;
    void SetGridHorizSize(int32_t value);
    int32_t GridVertSize() const;
    void SetGridVertSize(int32_t value);
    // Corrects delta so that rect, moved (resizeKind 0) or resized by a
    // marker (1 to 8), lands on a grid of these steps and offsets; the grid's
    // DoSnap. Every snap of the panel (moving, resizing, point dragging,
    // creating) comes here with the grid's own values, when SnapToGrid is set.
    virtual void DoSnap(const TRect& rect, TPoint& delta, int32_t hSize, int32_t vSize, int32_t hOffset,
        int32_t vOffset, int resizeKind, TFlexSnaps snapStyle);
    TFlexControlClass CreatingControlClass() const { return FCreatingControlClass; }
    void SetCreatingControlClass(TFlexControlClass cls);

    // The window's mouse and key handlers (positions in client pixels).
    virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    // A left button released after a press in the window: outside design mode,
    // with no tool but the normal one, an object under the mouse that refers
    // to a scheme makes that scheme the active one.
    virtual void Click();
    // Keys re-run the mouse tracking (a modifier changes the cursor and the
    // gesture at once); Escape cancels the gesture in progress.
    virtual void KeyDown(int key, TShiftState shift);
    virtual void KeyUp(int key, TShiftState shift);
    // The gesture in progress is undone and the mode goes back as on a release.
    void CancelGesture();
    bool InGesture() const override;
    bool ContinuingFigure() const override { return FToolMode == ftmCurveContinue; }
    bool SizingWithShift() const override;
    void TrackMouse();
    // Hit test of objects, markers, edit points and link points at MousePoint.
    void FindUnderMouse();
    // The object of the active scheme at a document point (none without one).
    virtual TFlexControl* FindControlAtPoint(int32_t x, int32_t y);
    TPoint MouseDownPoint() const { return FMouseDownPoint; }
    TPoint MousePoint() const { return FMousePoint; }
    const TRect& RubberRect() const { return FRubberRect; }
    const TRect& SavedSelectionRect() const { return FSavedSelectionRect; }
    // The cursor number the panel shows (the host was told).
    int Cursor() const { return FCursor; }
    virtual void UpdateCursor();

    // ---- markers
    virtual TRegion GetMarkersRegion();
    // 0 (none) or the marker 1 to 8 at the client point.
    virtual int MarkerAtPoint(int32_t x, int32_t y);
    void InvalidateSelectionMarkers();
    // Inverts the markers region (drawing it twice leaves the canvas as it was).
    virtual void InvertMarkers(TCanvas& canvas);
    virtual void PaintMarkers(TCanvas& canvas);
    virtual void DrawEditPointGuide(TCanvas& canvas);
    // The rubber band, when it is at least 2 pixels wide and high.
    virtual void DrawSelectRect(TCanvas& canvas);
    // A black frame of the object's paint rect with both diagonals.
    virtual void DrawControlFrame(TCanvas& canvas, TFlexControl* control);
    // What the tools draw over the scheme: markers, edit points, guide, band.
    void PaintToolOverlays(TCanvas& canvas);
    // Sizes and moves the selection to the rect SavedSelectionRect becomes
    // when the marker is dragged by (dx, dy); a flipped rect mirrors the objects.
    // With keepAspect the width drives the height (the height drives for
    // heightDriven, and always for the top and bottom markers).
    virtual void ResizeSelection(
        int32_t dx, int32_t dy, int markerKind, bool snap, bool keepAspect, bool heightDriven = false);

    // ---- edit points
    void StartEditPointDrag(TFlexControl* control, int index, int32_t x, int32_t y);
    int EditPointIndex() const { return FEditPointIndex; }
    bool IsPointSelected(int index) const;
    void SetPointSelected(int index, bool value);
    const TFlexEditPointGuide& EditPointGuide() const { return FEditPointGuide; }
    int LinkTargetIndex() const { return FLinkTargetIndex; }
    TPoint LinkTargetPoint() const { return FLinkTargetPoint; }

    // ---- hints
    virtual void DoMouseControlChange();
    virtual void DoNeedHint();
    virtual void DoShowHint(TFlexHintInfo& info, bool& canShow);
    // The hint of the object under the mouse: false when none shows.
    bool GetHint(TFlexHintInfo& info);

    // ---- drag and drop of object groups
    TFlexDragObject* CurrentDragObject() const { return FCurrentDragObject; }
    // A drag group of copies of the whole selection (or of one object), held by this panel.
    std::unique_ptr<TFlexDragObject> LoadControls(TFlexControl* control, const QString& groupName, bool wholeSelection);
    std::unique_ptr<TFlexDragObject> CreateDragObject(TFlexControl* control, const QString& groupName, int32_t scale,
        TPoint origin, TPoint mousePos, bool wholeSelection);
    virtual void DragOver(TFlexDragObject* source, int32_t x, int32_t y, TDragState state, bool& accept);
    virtual void DragDrop(TFlexDragObject* source, int32_t x, int32_t y);
    // The drag object of a drag of the selection out of the window: the one
    // OnStartDrag gives, else copies of the whole selection ("DragGroup").
    virtual void DoStartDrag(std::unique_ptr<TFlexDragObject>& drag);
    // The drag of the selection out of the window (AutoDragEnabled): the
    // drag in flight while the host runs it.
    TFlexDragObject* AutoDragObject() const { return FAutoDrag.get(); }

    TFlexPanelNotifyEvent OnToolMode;
    TFlexUpdateCursorEvent OnUpdateCursor;
    TFlexPanelNotifyEvent OnMouseControlChange;
    TFlexPanelNotifyEvent OnNeedHint;
    TFlexShowHintEvent OnShowHint;
    std::function<void(TFlexPanel* Sender, std::unique_ptr<TFlexDragObject>& DragObject)> OnStartDrag;

private:
    int FRegrouping = 0;
    // Paints the selected objects at 100 %, the selection's top-left corner at
    // the origin, on the canvas canvasOfSize gives for the picture's size in pixels.
    void PaintSelectionOn(const std::function<TCanvas&(int width, int height)>& canvasOfSize);
    // The panel's own tools reach its gesture state.
    friend class TFlexSelectTool;
    friend class TFlexBandTool;
    friend class TFlexSelectBandTool;
    friend class TFlexZoomTool;
    friend class TFlexZoomBandTool;
    friend class TFlexMoveHoverTool;
    friend class TFlexMoveTool;
    friend class TFlexResizeHoverTool;
    friend class TFlexResizeTool;
    friend class TFlexCreateSizeTool;
    friend class TFlexPointEditTool;
    friend class TFlexPointBandTool;
    friend class TFlexPointDragTool;
    friend class TFlexSegmentDragTool;
    friend class TFlexContinueHoverTool;
    friend class TFlexPanTool;
    friend class TFlexPanningTool;
    // Gestures on the selection end when an object leaves it.
    void ModeAfterUnselect();
    void MouseDownSelect(TShiftState shift);
    void MouseDownPointEdit(TShiftState shift);
    void MouseDownContinue();
    void CreateAtMouse();
    void TrackHover();
    void TrackMove();
    void TrackResize();
    void TrackPointDrag();
    void TrackSegmentDrag();
    void TrackPan();
    void ReturnFromGesture();
    void ToggleBandSelection();
    void ToggleBandPoints();
    void ZoomByBand();
    void StartAutoDrag();
    void LinkConnectorEnd(bool lastEnd);
    void RefreshEditPoints();
    // Repaints where the edit points and the guide are drawn.
    void InvalidateEditPointArea();
    void FindLinkTarget();
    void SetRubberRect(const TRect& rect);
    void OpenGestureGroup(THistoryActionClass cls);
    void EndGestureGroup(THistoryActionClass defaultClass);
    void AskForTool(std::unique_ptr<TFlexToolState> state, bool byMode);
    // DoSnap with the grid's steps, offsets and snap style, when SnapToGrid is set.
    void SnapDelta(const TRect& rect, TPoint& delta, int resizeKind);
    TPoint MouseDoc() const;
    // The point of the edit-point object under the client point (-1 for none).
    int EditPointAt(int32_t x, int32_t y);
    struct TSegmentHit {
        int Index0 = -1;
        int Index1 = -1;
        double T = 0;
        bool Curve = false;
    };
    bool SegmentAt(int32_t x, int32_t y, TSegmentHit& hit);
    bool IsOpenEndNode(int index);
    // The current tool, shared with a handler of it that is running (a tool
    // may make another one current from its own handler).
    std::shared_ptr<TFlexToolState> FTool;
    int FToolMode = ftmSelect;
    int FPrevToolMode = ftmSelect;
    TFlexControlClass FCreatingControlClass = nullptr;
    TPoint FMouseDownPoint;
    TPoint FMousePoint;
    TShiftState FShift = 0;
    TPoint FMoveStart;
    TPoint FMoveOrigin;
    TRect FSavedSelectionRect;
    TRect FResizeStartRect;
    bool FFlippedX = false;
    bool FFlippedY = false;
    int FResizeMarker = 0;
    // The objects a resize began on and the object a points edit began on
    // (by ID: they may go meanwhile), so that each bracket is closed.
    std::vector<uint32_t> FResizingIds;
    uint32_t FPointsEditId = 0;
    TRect FRubberRect;
    bool FZoomOut = false;
    TPoint FPanStart;
    TFlexControl* FMouseSubControl = nullptr;
    int FEditPointIndex = -1;
    std::vector<bool> FPointSelected;
    TFlexEditPointGuide FEditPointGuide;
    TSegmentHit FSegment;
    TPoint FSegmentLast;
    int FLinkTargetIndex = -1;
    TPoint FLinkTargetPoint;
    THistoryActionClass FGestureGroup = nullptr;
    THistoryAction* FGestureAction = nullptr;
    bool FGestureModified = false;
    bool FCancelling = false;
    bool FModeChanging = false;
    // The old state is leaving or the new one entering (SetToolState); a
    // tool asked for meanwhile waits in FAskedTool (by SetToolMode: nothing
    // changes if its mode is the one just entered).
    bool FToolChanging = false;
    std::unique_ptr<TFlexToolState> FAskedTool;
    bool FAskedToolByMode = false;
    int FCursor = 0;
    TFlexDragObject* FCurrentDragObject = nullptr;
    std::unique_ptr<TFlexDragObject> FAutoDrag;
    // ======================================================================

private:
    // A picture or a text of the clipboard as a new object of the registered class.
    bool PasteTextOrPicture();
    // LoadFromFiler's work; the IDs of the objects a paste made are gathered.
    void LoadStream(TFlexFiler& filer, int mode, std::vector<uint32_t>& pasted);
    // Gives a fresh ID to every object below the roots (and to the roots
    // with rootsToo) that has none.
    void AssignMissingIds(std::initializer_list<TFlexControl*> roots, bool rootsToo);
    void NewDocumentAfterFailedLoad();
    friend class TFlexPaintList;
    IFlexPanelHost* FHost;
    std::unique_ptr<TFlexPanelHistory> FHistory;
    std::unique_ptr<TPropRefList> FRefList;
    TFlexLayers* FLayers = nullptr;
    TFlexSchemes* FSchemes = nullptr;
    TFlexGrid* FGrid = nullptr;
    TFlexLayer* FActiveLayer = nullptr;
    TFlexCustomScheme* FActiveScheme = nullptr;
    std::vector<TFlexControl*> FSelected;
    // The same objects, for telling a selected object from others without a
    // walk of the selection (a paste selects every object it makes).
    std::unordered_set<const TFlexControl*> FSelectedSet;
    TFlexControl* FEditPointControl = nullptr;
    TFlexControl* FMouseControl = nullptr;
    TFlexControl* FHintControl = nullptr;
    TFlexControl* FLinkTargetControl = nullptr;
    std::unique_ptr<TNotifyLink> FNotifyLink;
    int32_t FDocWidth = 320 * 1000;
    int32_t FDocHeight = 240 * 1000;
    int32_t FConnectorsMinGap = 8000;
    int FLoadingCounter = 0;
    // Each outermost load of any panel takes the next number.
    uint32_t FLoadNumber = 0;
    // The last class found for a stored class name.
    QString FLastClassName;
    TFlexControlClass FLastClass = nullptr;
    bool FResolvingReferences = false;
    bool FFreeingDocument = false;
    mutable TFlexLoadReport FLoadReport;
    bool FReporting = false;
    // A whole document is being loaded: objects are not repainted one by one.
    bool FLoadingDocument = false;
    int FSelectionUpdateCounter = 0;
    bool FSelectionRectPending = false;
    TRect FSelectionRect;
    bool FDestroying = false;
};

} // namespace varnex
