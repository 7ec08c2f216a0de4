#pragma once

// What a document object may ask of the owner it belongs to: the history, the
// document's containers and its active scheme and layer, the IDs and names of
// objects, the selection, the scale, the notifications and the repaint of what
// changed. Objects know their owner only through this class. The editor panel
// (TFlexPanel) implements it; so can any smaller host of objects (a test's, a
// tool's): what it leaves alone answers as an owner without a window,
// selection or loader would.
//
// The bookkeeping every owner needs the same way lives here: the ID pool,
// the objects without a parent, default names, the lookup by ID, the scale
// and origin that map document units to client pixels.

#include "platform/geometry.h"
#include "platform/object.h"
#include "platform/win_math.h"
#include "vector/flex_types.h"
#include "vector/id_pool.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace varnex {

class TAlphaBuffer;
class TCustomProp;
class TFlexControl;
class TFlexCustomScheme;
class TFlexFiler;
class TFlexGrid;
class TFlexLayer;
class TFlexLayers;
class TFlexLoadReport;
class TFlexPaintIndex;
class TFlexPanelHistory;
class TFlexSchemes;
class TPropRefList;
class TWatchedControls;
struct TLoadEndFrames;

class TFlexControlOwner : public TObject {
    VARNEX_CLASS(TFlexControlOwner, TObject)
public:
    TFlexControlOwner();
    ~TFlexControlOwner() override;
    TFlexControlOwner(const TFlexControlOwner&) = delete;
    TFlexControlOwner& operator=(const TFlexControlOwner&) = delete;

    // ---- the document
    // The history that records the objects' changes (none: nothing is recorded).
    virtual TFlexPanelHistory* History() const = 0;
    virtual TFlexSchemes* Schemes() const { return nullptr; }
    virtual TFlexLayers* Layers() const { return nullptr; }
    virtual TFlexGrid* Grid() const { return nullptr; }
    virtual TFlexLayer* ActiveLayer() const { return nullptr; }
    virtual void SetActiveLayer(TFlexLayer*) {}
    virtual TFlexCustomScheme* ActiveScheme() const { return nullptr; }
    virtual void SetActiveScheme(TFlexCustomScheme*) {}
    // The page size and the connectors' gap, which the schemes root mirrors.
    virtual int32_t DocWidth() const { return 0; }
    virtual int32_t DocHeight() const { return 0; }
    virtual void SetDocWidth(int32_t) {}
    virtual void SetDocHeight(int32_t) {}
    virtual int32_t ConnectorsMinGap() const { return 0; }
    virtual void SetConnectorsMinGap(int32_t) {}
    // The document's name (the document-name hook of references).
    QString Name;
    bool Modified = false;
    bool AutoNames = true;
    bool AutoNameNumbs = false;
    bool DesignMode = false;
    // 1 while a paste loads (references then translate pasted IDs).
    int LoadMode = 0;

    // ---- IDs, names and the objects without a parent
    TIdPool& IdPool() { return FIdPool; }
    // A fresh ID from the pool for the object (none when its ID is read-only).
    void AssignControlID(TFlexControl* control);
    // The object's ID changed from oldId: the pool follows, or a taken ID is
    // refused and put back (false; also when the object went meanwhile).
    bool ChangeControlID(TFlexControl* control, uint32_t oldId);
    // An object that came from another owner claims its ID here, or takes a
    // fresh one when the ID is taken (or it has none), without undo.
    void ClaimControlID(TFlexControl* control);
    // The object of the ID in the document (below inControl with one): looked
    // up in the index of IDs, which follows every ID the pool takes or lets go.
    TFlexControl* FindControlByID(uint32_t id, TFlexControl* inControl = nullptr) const;
    // The object filed under the ID in the index (none: none is), whatever
    // tree it is in; the caller checks where it is.
    TFlexControl* IndexedControl(uint32_t id) const;
    // The object leaves the index (it goes, or goes to another owner).
    void UnfileControlId(TFlexControl* control);
    // An object made while a load runs had no ID when it was made (its block
    // may still give it one).
    void NoteMadeWithoutId() { ++FMadeWithoutId; }
    // A name of the object's class: its base alone, or with the lowest number
    // no object below parent (the whole document without one) has yet.
    QString MakeUniqueName(TFlexControl* control, TFlexControl* parent, bool withNumber);
    int AddRootControl(TFlexControl* control);
    bool RemoveRootControl(TFlexControl* control);
    const std::vector<TFlexControl*>& RootControls() const { return FRootControls; }
    // Every pointer the owner keeps to the object is cleared (the object is
    // going, or going to another owner).
    virtual void ForgetControl(TFlexControl* control);

    // ---- loading
    virtual bool IsLoading() const { return false; }
    virtual void BeginLoading() {}
    virtual void EndLoading() {}
    // The number of the outermost load in progress (0: none).
    virtual uint32_t LoadNumber() const { return 0; }
    // The references of what was loaded or pasted are being set.
    virtual bool ResolvingReferences() const { return false; }
    // The whole document is being freed.
    virtual bool FreeingDocument() const { return false; }
    // The references a load queues until it ends (none: set at once).
    virtual TPropRefList* RefList() const { return nullptr; }
    // Where a document load in progress notes what it passes over or puts
    // right (none: no such load, or nobody reads it).
    virtual TFlexLoadReport* ActiveLoadReport() const { return nullptr; }
    // A child object from its block in the filer (header is the block's
    // first line); none when nothing was made. An owner that makes no
    // objects from blocks passes the block over.
    virtual TFlexControl* CreateControlFromHeader(
        TFlexFiler& filer, TFlexControl* parent, bool allowParentless, const QString& header);
    // While the references of a load are set, an object that gains link ends
    // hears of them once, when they all are: true when the notice of the
    // object's new link end is held for that (between BeginHoldingLinkPoints
    // and EndHoldingLinkPoints).
    bool HoldLinkPointsNotice(TFlexControl* control);
    // While a load runs (its blocks read, its references set), an object
    // that would work out something from its values at each change may ask
    // to do it once, when the load ends (TFlexControl::LoadEnded, told after
    // the references are set and before the held link ends): false when no
    // load runs, and the object works it out at once.
    bool HoldUntilLoadEnds(TFlexControl* control);
    // The object goes, or goes to another owner: a load no longer holds it.
    void ForgetHeldLoadEnd(const TFlexControl* control);

    // ---- selection and the user's gesture
    virtual bool IsSelected(const TFlexControl*) const { return false; }
    virtual int GetSelectedCount() const { return 0; }
    virtual bool Select(TFlexControl*) { return false; }
    virtual bool Unselect(TFlexControl*) { return false; }
    // The user drags something (a link end he drops lays its route out).
    virtual bool InGesture() const { return false; }
    // The user goes on drawing a figure from its open end.
    virtual bool ContinuingFigure() const { return false; }
    // The user sizes objects (or draws a new one) with Shift held.
    virtual bool SizingWithShift() const { return false; }
    // Grouping or ungrouping is in progress: nothing moves in the document.
    virtual bool Regrouping() const { return false; }

    // ---- notifications from objects
    virtual void DoNotify(TFlexControl*, TFlexNotify) {}
    // The base tells the history of the change's start; overrides call it.
    virtual void DoPropBeforeChanged(TFlexControl* control, TCustomProp* prop);
    // The base marks the document modified; overrides call it.
    virtual void DoPropChanged(TFlexControl* control, TCustomProp* prop);
    // Someone besides the objects hears of property changes (before or after).
    virtual bool HearsPropChanges() const { return false; }
    // Someone besides the objects hears of the notifications.
    virtual bool HearsNotifications() const { return false; }
    // The object's layer was set without the change protocol (no one could
    // see it change): what the owner works out from the layers is redone.
    virtual void LayerSetQuietly(TFlexControl*) { Modified = true; }
    // True when the owner repaints the object's area (it has a window).
    virtual bool InvalidateControl(TFlexControl*) { return false; }
    virtual void InvalidateAll() {}

    // ---- scale and client coordinates
    int32_t Scale() const { return FScale; }
    // The scaled document pixel at the client area's top-left.
    TPoint Origin() const { return FScrollOrigin; }
    // Inline: painting maps every object's rect.
    TRect DocToClientRect(const TRect& rect) const
    {
        return {MulDiv(rect.Left, FScale, 100000) - FScrollOrigin.X, MulDiv(rect.Top, FScale, 100000) - FScrollOrigin.Y,
            MulDiv(rect.Right, FScale, 100000) - FScrollOrigin.X,
            MulDiv(rect.Bottom, FScale, 100000) - FScrollOrigin.Y};
    }
    TPoint DocToClient(const TPoint& point) const;
    TPoint ClientToDoc(const TPoint& point) const;

    // ---- what objects read while they are hit-tested and edited (what a
    // paint is for comes with the paint: TPaintContext)
    // Hit tests treat every shape as filled (a clear brush does not leave a ring).
    bool HitUnfilledShapes = false;
    // Hit tests find shapes with nothing to show (an empty picture).
    bool HitEmptyShapes = false;
    // Connector ends keep their links while they are dragged or their points deleted.
    bool KeepLinksOnEdit = false;
    // Point editing moves one point at a time (the connector then tidies its
    // coincident points when the edit ends).
    bool SingleEditPoint = false;
    // Texts do not widen their refresh rect by their measured text.
    bool NoTextRefreshWidening = false;
    // A paint of the window is in progress.
    virtual bool InPaint() const { return false; }
    // Scheme backgrounds fill the whole window.
    virtual bool SchemeBkStretch() const { return false; }
    virtual bool HasWindow() const { return false; }
    // The window's client area (empty without one).
    virtual TRect ClientRect() const { return {}; }
    // The alpha buffer transparent objects paint through (none: each its own).
    virtual TAlphaBuffer* SharedAlphaBuffer() { return nullptr; }
    // Which objects a paint or a hit test of a scheme visits (none: all).
    virtual TFlexPaintIndex* PaintIndex() const { return nullptr; }

protected:
    int32_t FScale = 100;
    TPoint FScrollOrigin;
    TIdPool FIdPool;
    std::vector<TFlexControl*> FRootControls;
    TFlexControl* FAssigningIdControl = nullptr;
    TFlexControl* FRestoringIdControl = nullptr;
    // What a load may leave without an ID, so that the load gives IDs when it
    // ends only when some object may lack one (looking at every object of a
    // document costs a cache miss or two each): the objects made while it
    // runs without an ID, less those their block gave one, and whether an ID
    // was cleared meanwhile. The owner's loader resets both.
    int64_t FMadeWithoutId = 0;
    bool FIdClearedWhileLoading = false;

    // Files the object under its present ID (none: it leaves the index).
    void FileControlId(TFlexControl* control) const;
    void BeginHoldingLinkPoints();
    // Tells each object whose notice was held of its link ends (tell false:
    // the notices are dropped, as when the load fails).
    void EndHoldingLinkPoints(bool tell);
    // Between them objects may ask to hear when the load ends; the end tells
    // them (tell false: nothing is told, as when the load fails).
    void BeginHoldingLoadEnd();
    void EndHoldingLoadEnd(bool tell);

private:
    // The objects by their IDs. An object's FIndexedId names its entry: an
    // object is in the index under k exactly when its FIndexedId is k, so an
    // object that goes takes its entry with it and no entry outlives its
    // object. Filed as the owner takes or gives IDs; an object whose ID the
    // pool knows but the index does not (its ID was set without a word to
    // the owner) is found by a walk of the document and filed then.
    mutable std::unordered_map<uint32_t, TFlexControl*> FIdIndex;
    // The objects whose link end notices are held, while they are.
    std::unique_ptr<TWatchedControls> FHeldLinkPoints;
    // The objects that hear when the load ends, while it runs.
    std::unique_ptr<TLoadEndFrames> FHeldLoadEnd;
    // Whether the object is in the document (below inControl with one): the
    // trees a walk of the document would search.
    bool InDocument(const TFlexControl* control, const TFlexControl* inControl) const;
    // The last class a name base was made for, and that base.
    const void* FNameBaseClass = nullptr;
    QString FNameBase;
};

} // namespace varnex
