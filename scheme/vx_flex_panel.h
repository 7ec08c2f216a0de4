#pragma once

// The scheme canvas of every document window. TVxFlexPanelLine draws lines
// point by point; TVxFlexPanel carries the value labels and short-circuit
// points of the selected objects along through copy, cut, delete and
// duplicate, names new objects from the designation prefixes, highlights the
// selection, lets a movable label be dragged by itself and marks the terminal
// under the cursor while a line is being drawn.

#include "scheme/vx_scheme_owner.h"
#include "vector/flex_panel.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace varnex {

// ---------------------------------------------------------------------------
// Drawing lines point by point: while a line is drawn, a release over no link
// point leaves a bend there and the drawing goes on; a release over a link
// point of another object ends the line there; Escape ends the line being
// drawn (the line tool stays chosen). Escape otherwise clears the selection.
class TVxFlexPanelLine : public TFlexPanel {
    VARNEX_CLASS(TVxFlexPanelLine, TFlexPanel)
public:
    using TFlexPanel::TFlexPanel;

    // The class being created is a line (a connector).
    bool ConnectorToolActive() const;
    // A line is being drawn point by point.
    bool DrawingConnector() const;

    std::unique_ptr<TFlexToolState> CreateToolState(int mode) override;
    void KeyDown(int key, TShiftState shift) override;
};

// ---------------------------------------------------------------------------
enum TStateBlueItem : uint8_t { sbCreateControl, sbCopy, sbPaste, sbDelete, sbPreview, sbPrint };

// A set of TStateBlueItem.
class TStateBlue {
public:
    bool Contains(TStateBlueItem item) const { return (FBits & Bit(item)) != 0; }
    bool IsEmpty() const { return FBits == 0; }
    void Include(TStateBlueItem item) { FBits = uint8_t(FBits | Bit(item)); }
    void Exclude(TStateBlueItem item) { FBits = uint8_t(FBits & ~Bit(item)); }
    friend bool operator==(const TStateBlue&, const TStateBlue&) = default;

private:
    static uint8_t Bit(TStateBlueItem item) { return uint8_t(1u << item); }
    uint8_t FBits = 0;
};

class TVxCalcScheme;

using TVxPopUpEvent = std::function<void(TFlexPanel* Sender, int32_t X, int32_t Y)>;

class TVxFlexPanel : public TVxFlexPanelLine, public IVxSchemeOwner {
    VARNEX_CLASS(TVxFlexPanel, TVxFlexPanelLine)
public:
    explicit TVxFlexPanel(IFlexPanelHost* host = nullptr);
    // The calculation's records of the document go first.
    ~TVxFlexPanel() override;

    // The calculation over this panel's document (its first scheme's data layer).
    TVxCalcScheme& Calculation() const { return *FCalculation; }

    // A right-button release while no line is being created (client pixels).
    TVxPopUpEvent OnPopUp;
    // What the panel is doing with the selection (sbCopy while a copy, cut or
    // duplicate collects objects, sbDelete while objects are deleted).
    TStateBlue StateBlue;
    // New elements and lines get their default label.
    bool CreateDefaultLabels = false;

    // ---- commands on the selection, with the selected objects' value labels
    // and short-circuit points; each is one undo step
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    void DuplicateSelection(int32_t dx, int32_t dy);
    void PasteSelection();
    // The highlight of every selected scheme object.
    void SetSelectionHighlight(bool value);

    // ---- designations (NextFreeDesignationIn, AutoDesignationIn of this document)
    QString NextFreeDesignation(TFlexControl* control, const QString& prefix);
    QString AutoDesignation(TFlexControl* control);

    // ---- what scheme objects ask of their owner
    // The objects are selected alone (those that cannot be picked for the
    // moment) and duplicated; the copies come back unselected, and so is
    // everything else then.
    std::vector<TFlexControl*> DuplicateControls(
        const std::vector<TFlexControl*>& controls, int32_t dx, int32_t dy) override;
    // The handlers of notifications and property changes (OnNotify,
    // OnPropChanged) are taken off for the outermost bracket.
    void BeginBatchEdit() override;
    void EndBatchEdit() override;

    // Makes the object, names it, fills in the catalogue defaults of an
    // element or line, and adds its default label when CreateDefaultLabels is set.
    TFlexControl* CreateControl(TFlexControlClass cls, int32_t left, int32_t top, bool snapIt = false,
        TFlexLayer* layer = nullptr, TFlexCustomScheme* scheme = nullptr, int32_t width = 0,
        int32_t height = 0) override;

    // A paste (mode 1) lets go of every line end it linked to an object it
    // did not bring when the end does not lie on one of that object's link
    // points (or the object has none): the reference named an object by an ID
    // that another object may have taken since the copy (IDs are given again
    // once freed), or the object moved away from the end meanwhile.
    void LoadFromFiler(TFlexFiler& filer, int mode) override;

    // No markers while the only selected object is an element, a line or a
    // short-circuit point.
    TRegion GetMarkersRegion() override;

    // ---- mouse
    std::unique_ptr<TFlexToolState> CreateToolState(int mode) override;
    void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
    // The movable label at the client point, if any.
    TFlexControl* MovableLabelAt(int32_t x, int32_t y);

    // The terminal marked while a line is being created: the link point's
    // position in document units, (-1, -1) when none is marked.
    TPoint MarkedTerminal() const { return FMarkedTerminal; }
    static constexpr int32_t TerminalMarkRadius = 6;

    void PaintScheme(TCanvas& canvas, TFlexControl* control, const TPaintContext& context) override;
    void DoNotify(TFlexControl* control, TFlexNotify notify) override;

private:
    void ReleaseStrayPastedLinks();
    // Selects the value labels and short-circuit points of the selected
    // objects too; returns what was added.
    std::vector<TFlexControl*> SelectLinkedObjects();
    // The terminal (link point of an element) under the mouse while a line is
    // being created.
    void UpdateTerminalMark();
    TRect TerminalMarkRect(TPoint doc) const;
    TPoint FMarkedTerminal{-1, -1};
    std::unique_ptr<TVxCalcScheme> FCalculation;
    int FBatchEdits = 0;
    TFlexNotifyEvent FBatchOnNotify;
    TFlexPropEvent FBatchOnPropChanged;
};

} // namespace varnex
