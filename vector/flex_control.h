#pragma once

// The document object: the base of every shape, container and scheme element.
// An object belongs to at most one panel, has at most one parent that owns it,
// at most one layer, owned children in paint order and an owned property list
// through which all its persistent state is read, written, undone and stored.
//
// Objects are made only by CreateControl / T::Create (allocation, then the
// virtual Construct) and end only through Free() (fsDestroying, the virtual
// Teardown, then delete): virtual calls are not available inside C++
// constructors and destructors, and the panel must see every object go.

#include "platform/geometry.h"
#include "platform/live_guard.h"
#include "platform/object.h"
#include "platform/scope_guard.h"
#include "vector/custom_prop.h"
#include "vector/flex_control_owner.h"
#include "vector/flex_types.h"
#include "vector/notify_link.h"
#include "vector/paint_context.h"
#include "vector/path_geometry.h"
#include "vector/value_props.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace varnex {

class TCanvas;
class TFlexControl;
class TFlexFiler;
class TFlexLayer;
class TAlphaBuffer;
class TLayerProp;
class TSchemeRefProp;
struct TFlexControlAccess;

// A class of document objects: its run-time class, how to allocate one, and
// its class-level answers.
struct TFlexControlClassInfo {
    TClass Class;
    // Allocates an object of the class for the owner (Construct not yet run).
    TFlexControl* (*New)(TFlexControlOwner* owner);
    // The cursor number shown while objects of the class are being created.
    int (*GetCreateCursor)();
    // Caption Index of the class for a palette (0 group, 1 item).
    bool (*GetPaletteCaption)(int index, QString& caption);
    // The class overrides PropHistoryAction, so the list's hook is attached.
    bool HasPropHistoryActionHook;
    // The class's PropBeforeChanged and PropChanged react to the standard
    // properties Layer, ShowHint and Selectable as TFlexControl's do (they
    // are its, or those of a class that says so: PlainPropHooksOf).
    bool PlainPropHooks;
    // An object of the class made its standard properties without a clash of
    // names: later objects make the same ones and skip the name checks.
    mutable bool PropNamesChecked;
    // The number of standard properties an object of the class made, and the
    // memory they took: later objects take room for as many at once.
    mutable int PropCount;
    mutable size_t PropBytes;

    const char* ClassName() const { return Class->ClassName; }
};
using TFlexControlClass = const TFlexControlClassInfo*;

template <class T>
TFlexControlClass ControlClassOf();

// Declares the run-time class and the control class of a document object class.
#define VARNEX_FLEX_CONTROL(Name, Parent)                                                                              \
    VARNEX_CLASS(Name, Parent)                                                                                         \
    friend struct ::varnex::TFlexControlAccess;                                                                        \
                                                                                                                       \
public:                                                                                                                \
    ::varnex::TFlexControlClass ControlClass() const override { return ::varnex::ControlClassOf<Name>(); }             \
    static Name* Create(                                                                                               \
        ::varnex::TFlexControlOwner* owner, ::varnex::TFlexControl* parent, ::varnex::TFlexLayer* layer)               \
    {                                                                                                                  \
        return static_cast<Name*>(::varnex::CreateControl(::varnex::ControlClassOf<Name>(), owner, parent, layer));    \
    }                                                                                                                  \
                                                                                                                       \
private:

// The deepest nesting of objects a document may hold (the root counts as level 1).
inline constexpr int MaxControlDepth = 1000;
// The level of the deepest object of the control's subtree (a root object
// without children is at level 1).
int DeepestLevelOf(TFlexControl* control);

// Makes an object of the class: allocation, then Construct (parent, layer). An
// exception inside Construct frees what was made and passes on. None when a
// handler told of the object while it was made freed it (or its parent).
TFlexControl* CreateControl(TFlexControlClass cls, TFlexControlOwner* owner, TFlexControl* parent, TFlexLayer* layer);

// ---------------------------------------------------------------------------
class TFlexControl : public TObject {
    VARNEX_CLASS(TFlexControl, TObject)
    friend struct TFlexControlAccess;
    friend TFlexControl* CreateControl(TFlexControlClass, TFlexControlOwner*, TFlexControl*, TFlexLayer*);

    // What a paint of the document reads of every object, side by side at
    // the object's start: a document of thousands of objects does not stay in
    // the cache, and a repaint then waits for a line or two of each object
    // instead of a dozen spread over the object and its properties. The
    // position, size, Visible and Transparency are kept here by their
    // properties (as their linked values), which stay the one way to change
    // them (undo, notifications, the inspector).
    int32_t FLeft = 0;
    int32_t FTop = 0;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FVisible = 0; // the index of Visible
    int32_t FTransparency = 0;
    TFlexControlOwner* FOwner;
    TFlexLayer* FLayer = nullptr;
    // One of Left, Top, Width, Height and Transparency computes its value (a
    // read hook, set when the properties are made): the fields above do not
    // hold it, the property is asked.
    bool FHookedValues = false;

public:
    bool NoOwnPaint = false;
    bool AlwaysPaint = false;
    bool AnchorEnabled = true;
    int32_t PaintMode = 0;

private:
    std::vector<TFlexControl*> FChildren;

public:
    virtual TFlexControlClass ControlClass() const;
    static TFlexControl* Create(TFlexControlOwner* owner, TFlexControl* parent, TFlexLayer* layer);

    // The one way an object ends: children first, then the object.
    void Free();

    // Watched by a TLiveGuard where code calls out and goes on after the
    // call: a handler may have freed the object meanwhile.
    TLiveTracker& LiveTracker() { return FLive; }

    // ---- fields
    TFlexControlOwner* Owner() const { return FOwner; }
    TFlexControl* Parent() const { return FParent; }
    TFlexLayer* Layer() const { return FLayer; }
    uint8_t State() const { return FState; }
    bool HasState(uint8_t bits) const { return (FState & bits) != 0; }
    TPropList& Props() const { return FProps; }
    uint32_t OldID() const { return FOldID; }
    int32_t UpdateCounter() const { return FUpdateCounter; }
    int32_t PointsEditCounter() const { return FPointsEditCounter; }
    int32_t TransformCounter() const { return FTransformCounter; }
    int32_t GroupUpdateCounter() const { return FGroupUpdateCounter; }
    const TRect& UpdateRect() const { return FUpdateRect; }
    const TRect& LinkRect() const { return FLinkRect; }
    const TPoint& ResizeOrigin() const { return FResizeOrigin; }
    const TRect& ResizeRect() const { return FResizeRect; }
    const std::vector<TPoint>& ResizeLinks() const { return FResizeLinks; }
    TAlphaBuffer* AlphaBuffer() const { return FAlphaBuffer; }

    // The standard properties (owned by Props()).
    TStrProp* NameProp = nullptr;
    TIntProp* LeftProp = nullptr;
    TIntProp* TopProp = nullptr;
    TIntProp* WidthProp = nullptr;
    TIntProp* HeightProp = nullptr;
    TLongWordProp* IDProp = nullptr;
    TIntProp* TagProp = nullptr;
    TBoolProp* VisibleProp = nullptr;
    TLayerProp* LayerProp = nullptr;
    TStrListProp* HintProp = nullptr;
    TBoolProp* ShowHintProp = nullptr;
    TSchemeRefProp* ReferenceProp = nullptr;
    TUserDataProp* UserDataProp = nullptr;
    TIntProp* TransparencyProp = nullptr;
    TBoolProp* SelectableProp = nullptr;

    // ---- virtual operations, in the order of the original virtual table
    //  0 Construct, 1 Teardown (protected)
    //  2 CreateProperties, 3 InitControl, 4 NotifyDestroying (protected)
    virtual void Transform(const TTransformInfo& info);                              // 5
    virtual void BeginSelectionUpdate();                                             // 6
    virtual void EndSelectionUpdate();                                               // 7
    virtual void MirrorResizeLinks(bool mirrorX, bool mirrorY);                      // 8
    virtual void UpdateRoute();                                                      // 9
    virtual void GetEndPointInfo(TFlexEndPointInfo& info);                           // 10
    virtual TFlexControl* CreateCurveControl();                                      // 11
    virtual void GetEditPointGuide(const TPoint& point, TFlexEditPointGuide& guide); // 12
    virtual bool MoveEditPoint(int index, const TPoint& delta, bool symmetric, bool smooth,
        const std::vector<bool>& selected);                                                               // 13
    virtual bool MoveSegmentPoint(int index1, int index2, double t, const TPoint& delta);                 // 14
    virtual void DoNotify(TFlexNotify notify);                                                            // 15
    virtual void GetHintInfo(bool& canShow, TFlexHintInfo& hintInfo);                                     // 16
    virtual void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context);            // 17
    virtual void PaintAll(TCanvas& canvas, int32_t paintX, int32_t paintY, const TPaintContext& context); // 18
    virtual void BeginResize(const TPoint& origin);                                                       // 19
    virtual void EndResize();                                                                             // 20
    virtual void PropBeforeChanged(TPropList* props, TCustomProp* prop);                                  // 21
    virtual void PropChanged(TPropList* props, TCustomProp* prop);                                        // 22
    virtual void PropStored(TPropList* props, TCustomProp* prop, const QString& subName,
        bool& isStored);                                                              // 23
    virtual void PropReadOnly(TPropList* props, TCustomProp* prop, bool& isReadOnly); // 24
    virtual void PropHistoryAction(TPropList* props, TCustomProp* prop,
        THistoryActionClass& actionClass);                                     // 25
    virtual void GetAnchorPoint(TPoint& point);                                // 26
    virtual void GetLinkProps(TCustomProp*& linkA, TCustomProp*& linkB);       // 27
    virtual TPoint GetLinkPoint(int index);                                    // 28
    virtual int GetLinkPointCount();                                           // 29
    virtual TPoint GetPoint(int index);                                        // 30
    virtual void SetPoint(int index, const TPoint& point);                     // 31
    virtual TPointType GetPointType(int index);                                // 32
    virtual void SetPointType(int index, TPointType type);                     // 33
    virtual int GetPointCount();                                               // 34
    virtual bool GetIsSolid();                                                 // 35
    virtual void SetIsSolid(bool value);                                       // 36
    virtual const TPathInfo* GetPathInfo();                                    // 37
    virtual void SetDocRect(const TRect& rect);                                // 38
    virtual bool IsValidName(bool checkEmpty, bool checkUnique);               // 39
    virtual void GetRefreshRect(int32_t paintX, int32_t paintY, TRect& rect);  // 40
    virtual TNotifyLink* GetNotifyLink();                                      // 41
    virtual void TransformLinkPoints(const TTransformInfo& info);              // 42
    virtual void ResizeLinkPoints(const TRect& oldRect, const TRect& newRect); // 43
    virtual bool IsSelectable();                                               // 44
    virtual bool IsGroup() { return false; }                                   // 45
    //  46 Create (static, per class), 47 GetCreateCursor, 48 GetPaletteCaption (class functions)
    static int GetCreateCursor() { return 7; }
    static bool GetPaletteCaption(int index, QString& caption) { return false; }
    virtual bool IsConnector() { return false; }                    // 49
    virtual bool BeginUpdate();                                     // 50
    virtual bool EndUpdate();                                       // 51
    virtual bool BeginGroupUpdate();                                // 52
    virtual bool EndGroupUpdate();                                  // 53
    virtual void Invalidate();                                      // 54
    virtual int AddChild(TFlexControl* control);                    // 55
    virtual void DeleteChild(int index);                            // 56
    virtual void ExtractChild(TFlexControl* control);               // 57
    virtual void ClearChildren();                                   // 58
    virtual void ChangeChildOrder(int curIndex, int newIndex);      // 59
    virtual TFlexControl* FindControlAtPoint(int32_t x, int32_t y); // 60
    virtual void BeginPointsEdit();                                 // 61
    virtual void EndPointsEdit();                                   // 62
    virtual int PointToNodeIndex(int index);                        // 63
    virtual int NodeToPointIndex(int nodeIndex);                    // 64
    virtual int InsertPoint(int index, const TPoint& point);        // 65
    virtual int InsertCurvePoint(int index, const TPoint& point, const TPoint& ctrl1,
        const TPoint& ctrl2);                                                                 // 66
    virtual void DeletePoint(int index);                                                      // 67
    virtual int InsertNearestPoint(const TPoint& point);                                      // 68
    virtual void SetPointsEx(const TPointArray& points, const TPointTypeArray& types);        // 69
    virtual void GetPointsEx(TPointArray& points, TPointTypeArray& types);                    // 70
    virtual bool EditPoints(int func, const std::vector<bool>& selected, const void* params); // 71
    virtual uint32_t GetEditPointsCaps(const std::vector<bool>& selected);                    // 72
    virtual bool FlattenPoints(int32_t curvature);                                            // 73
    virtual bool FindNearestPoint(const TPoint& point, TPoint& nearest);                      // 74
    virtual bool FindNearestPathSegment(const TPoint& point, int& first, int& second);        // 75
    virtual bool IsPointInside(int32_t x, int32_t y);                                         // 76
    virtual int AddLink(TPoint* pointRef);                                                    // 77
    virtual int IndexOfLink(const TPoint* pointRef) const;                                    // 78
    virtual void DeleteLink(int index);                                                       // 79
    virtual void TransformAll(const TTransformInfo& info);                                    // 80
    virtual void SaveToFiler(TFlexFiler& filer, int indent);                                  // 81
    virtual void LoadFromFiler(TFlexFiler& filer);                                            // 82
    // A change of prop makes the object change more of itself (an auto-sized
    // text fits its box to the new text): what that records joins the step
    // of the change, so that one edit is one step of the history.
    virtual bool ChangeRecordsMore(TCustomProp* prop) { return false; }
    // The load that made the object, or set one of its values, ended: every
    // reference it held is set. Heard once, by an object that asked for it
    // (TFlexControlOwner::HoldUntilLoadEnds).
    virtual void LoadEnded() {}

    // ---- tree
    void SetParent(TFlexControl* newParent);
    int RemoveChild(TFlexControl* control);
    int IndexOfChild(const TFlexControl* control) const;
    TFlexControl* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(FChildren.size()); }
    const std::vector<TFlexControl*>& Children() const { return FChildren; }
    // Counts the changes of any object's child list or layer (creation,
    // destruction, reordering, re-parenting, layer changes): what was worked
    // out from the tree still holds while the count is the one it was made at.
    static uint64_t TreeChanges() { return FTreeChanges.load(std::memory_order_relaxed); }
    TFlexControl* FindChildByName(const QString& name) const;
    TFlexControl* FindByID(uint32_t id);
    // Self or an ancestor of self.
    bool IsSelfOrAncestorOf(const TFlexControl* control) const;

    // ---- standard property accessors (every write goes through the property list)
    uint32_t GetID() const;
    // The number of the owner's load that made the object (0: none).
    uint32_t MadeInLoad() const { return FMadeInLoad; }
    // The properties whose value in the document could not be read (they
    // kept the value they had); a property set since then leaves the list.
    const QStringList& UnreadValues() const { return FUnreadValues; }
    void NoteUnreadValue(const QString& propName);
    void SetID(uint32_t value);
    QString GetName() const;
    void SetName(const QString& value);
    int32_t GetLeft() const { return FHookedValues ? HookedLeft() : FLeft; }
    void SetLeft(int32_t value);
    int32_t GetTop() const { return FHookedValues ? HookedTop() : FTop; }
    void SetTop(int32_t value);
    int32_t GetWidth() const { return FHookedValues ? HookedWidth() : FWidth; }
    void SetWidth(int32_t value);
    int32_t GetHeight() const { return FHookedValues ? HookedHeight() : FHeight; }
    void SetHeight(int32_t value);
    bool GetVisible() const { return FVisible != 0; }
    void SetVisible(bool value);
    QString GetHint() const;
    void SetHint(const QString& value);
    bool GetShowHint() const;
    void SetShowHint(bool value);
    int32_t GetTag() const;
    void SetTag(int32_t value);
    int32_t GetTransparency() const { return FHookedValues ? HookedTransparency() : FTransparency; }
    void SetTransparency(int32_t value);
    bool GetSelectable() const;
    void SetSelectable(bool value);
    TFlexControl* GetReference() const;
    void SetReference(TFlexControl* value);
    QString GetLayerName() const;

    // Moves the object and everything in it to the layer. A member of an
    // object on a layer stays on that layer: a request for another is refused.
    void SetLayer(TFlexLayer* newLayer);
    void SetOwner(TFlexControlOwner* newOwner);
    bool GetSelected() const;
    void SetSelected(bool value);
    void BeginTransform() { ++FTransformCounter; }
    void EndTransform()
    {
        if (FTransformCounter > 0)
            --FTransformCounter;
    }
    TFlexControl* GetParentScheme() const;

    // ---- geometry
    TRect GetDocRect() const;
    TRect GetPaintRect() const;
    TPoint LocalToClient(const TPoint& local) const;
    TPoint ClientToLocal(const TPoint& client) const;
    void GetScaledPoints(TPointArray& points, int32_t originX, int32_t originY, int32_t scale);

    // ---- points (not virtual)
    void SetPoints(const TPointArray& points);
    int AddPoint(const TPoint& point) { return InsertPoint(GetPointCount(), point); }
    int AddCurvePoint(const TPoint& point, const TPoint& ctrl1, const TPoint& ctrl2)
    {
        return InsertCurvePoint(GetPointCount(), point, ctrl1, ctrl2);
    }
    void SetLastFigureClosed(bool closed);
    int GetNodeCount() { return PointToNodeIndex(GetPointCount()); }
    TPoint GetNode(int nodeIndex) { return GetPoint(NodeToPointIndex(nodeIndex)); }

    // ---- attached link ends
    int GetLinkCount() const { return FLinks ? static_cast<int>(FLinks->size()) : 0; }
    int RemoveLink(TPoint* pointRef);
    TPoint GetLinkPos(int index) const;
    void SetLinkPos(int index, const TPoint& point);

protected:
    explicit TFlexControl(TFlexControlOwner* owner);
    ~TFlexControl() override;
    TFlexControl(const TFlexControl&) = delete;
    TFlexControl& operator=(const TFlexControl&) = delete;

    virtual void Construct(TFlexControl* parent, TFlexLayer* layer); // 0
    virtual void Teardown();                                         // 1
    virtual void CreateProperties();                                 // 2
    virtual void InitControl();                                      // 3
    virtual void NotifyDestroying();                                 // 4

    static TLiveTracker& LiveTrackerOf(TFlexControl* control) { return control->FLive; }

    // Adds a property of kind T to the list (the list owns it).
    template <class T, class... Args>
    T* AddProp(const QString& name, Args&&... args)
    {
        return FProps.Add<T>(name, std::forward<Args>(args)...);
    }
    // Hides a standard property: read-only, not visible, not stored.
    static void HideProp(TCustomProp* prop);
    // Runs set with the property's own undo off: a value put right as it
    // comes back from a change keeps the change already recorded the only
    // one. A handler told of it may free this object meanwhile.
    template <class F>
    void WithoutOwnUndo(TCustomProp* prop, F&& set)
    {
        TLiveGuard alive(FLive);
        const bool noUndo = prop->NoUndo;
        prop->NoUndo = true;
        TScopeGuard restore([prop, &alive, noUndo] {
            if (alive)
                prop->NoUndo = noUndo;
        });
        set();
    }

    void SetStateBits(uint8_t bits) { FState = static_cast<uint8_t>(FState | bits); }
    void ClearStateBits(uint8_t bits) { FState = static_cast<uint8_t>(FState & ~bits); }
    bool PendingRect() const { return FPendingRect; }
    void SetPendingRect(bool value) { FPendingRect = value; }
    void SetUpdateRect(const TRect& rect) { FUpdateRect = rect; }
    void SetLinkRect(const TRect& rect) { FLinkRect = rect; }

private:
    // Undo and redo put back an object whose handlers may free it.
    friend class TPointsHistoryAction;
    friend class TOrderHistoryAction;
    friend class TFlexGroup;
    friend class TFlexLayer;
    friend class TFlexLayers;
    friend class TFlexSchemes;
    // The values of the properties with a read hook (FHookedValues).
    int32_t HookedLeft() const;
    int32_t HookedTop() const;
    int32_t HookedWidth() const;
    int32_t HookedHeight() const;
    int32_t HookedTransparency() const;
    // Raises "List index out of bounds (%d)" for an index that names no attached link end.
    void CheckLinkIndex(int index) const;
    // Teardown's way out of a parent that goes too, when no one hears of the
    // leaving (no listener of the panel, no undo record) or the whole document goes.
    bool LeavesGoingParentQuietly() const;
    // Free's work on an object being made: it leaves its parent and layer at once.
    void LeaveWhileMade();
    void LeaveGoingParent();
    // Nothing outside the object can see a change of its standard property
    // prop (Layer, ShowHint or Selectable): no handler of the panel, no notify
    // link, no hooks of others on the list, plain hooks of the class, no undo
    // record. Then the value may be set without the change protocol.
    bool ChangeUnobserved(TCustomProp* prop) const;
    // The layer of a new object (being made, or made by the load whose
    // references are being set) when no one sees the change.
    void SetNewLayer(TFlexLayer* newLayer);
    // Tells the load report when a load's member came on a layer other than
    // the group's (it takes the group's).
    void NoteMemberMovedByLoad(TFlexControl* member, TFlexLayer* groupLayer) const;
    void RecordSizeMoveHistory();
    void RecordChildrenSizeMove(TFlexControl* control, const TPoint& delta);
    // The history of the owner, or none.
    THistory* OwnerHistory() const;
    // False when a handler freed the object meanwhile (the rest of its block
    // was skipped).
    bool DoLoadFromFiler(TFlexFiler& filer);
    static void NoteTreeChange() { FTreeChanges.fetch_add(1, std::memory_order_relaxed); }

    inline static std::atomic<uint64_t> FTreeChanges{0};
    TFlexControl* FParent = nullptr;
    uint8_t FState = fsCreating;
    // The number of the panel's load that made the object (0: none).
    uint32_t FMadeInLoad = 0;
    QStringList FUnreadValues;
    // Construct is making the object: a Free then only marks it (FFreedWhileMade)
    // and Construct frees it when the making is done.
    bool FMaking = false;
    bool FFreedWhileMade = false;
    // Part of the object (made with it, emptied by Teardown, gone with it);
    // reached through the const Props() as the object's own state.
    mutable TPropList FProps;
    uint32_t FOldID = 0;
    // The ID the owner's index files the object under (0: not filed).
    uint32_t FIndexedId = 0;
    // The owner holds the notice of the object's new link ends.
    bool FLinkPointsHeld = false;
    // The object hears when the owner's load ends (LoadEnded).
    bool FLoadEndHeld = false;
    int32_t FUpdateCounter = 0;
    int32_t FPointsEditCounter = 0;
    std::unique_ptr<TNotifyLink> FNotifyLink;
    std::unique_ptr<std::vector<TPoint*>> FLinks;
    // The link ends of a long list (an object many lines end on), so that a
    // new end is told from one already there without a walk of the list.
    std::unique_ptr<std::unordered_set<const TPoint*>> FLinkSet;
    bool FPendingLinkPoints = false;
    bool FPendingRect = false;
    int32_t FTransformCounter = 0;
    TRect FUpdateRect;
    TRect FLinkRect;
    TPoint FResizeOrigin;
    TRect FResizeRect;
    std::vector<TPoint> FResizeLinks;
    TAlphaBuffer* FAlphaBuffer = nullptr;
    int32_t FGroupUpdateCounter = 0;
    // Tells code that called out (notifications, handlers) that the object was freed meanwhile.
    TLiveTracker FLive;
    friend class TWatchedControls;
    friend class TFlexControlOwner;
};

// Objects a method goes through while it calls out for each in turn: a
// handler may free any of them meanwhile, and what went is touched no more.
// Each is watched by a guard from Add until the list goes (or Clear), the
// newest guard going first.
class TWatchedControls {
public:
    TWatchedControls() = default;
    explicit TWatchedControls(const std::vector<TFlexControl*>& controls)
    {
        for (TFlexControl* c : controls)
            Add(c);
    }
    TWatchedControls(const TWatchedControls&) = delete;
    TWatchedControls& operator=(const TWatchedControls&) = delete;
    ~TWatchedControls() { Clear(); }

    void Add(TFlexControl* control)
    {
        FControls.push_back(control);
        FAlive.push_back(std::make_unique<TLiveGuard>(control->FLive));
    }
    void Clear()
    {
        while (!FAlive.empty())
            FAlive.pop_back();
        FControls.clear();
    }
    size_t Size() const { return FControls.size(); }
    TFlexControl* operator[](size_t index) const { return FControls[index]; }
    // The object at index still exists.
    const TLiveGuard& Alive(size_t index) const { return *FAlive[index]; }

private:
    std::vector<TFlexControl*> FControls;
    std::vector<std::unique_ptr<TLiveGuard>> FAlive;
};

// Service objects of the document (grid, layers, schemes): no additions.
class TFlexServiceControl : public TFlexControl {
    VARNEX_FLEX_CONTROL(TFlexServiceControl, TFlexControl)
protected:
    using TFlexControl::TFlexControl;
};

// Grants the class descriptor access to the protected constructor.
struct TFlexControlAccess {
    template <class T>
    static TFlexControl* New(TFlexControlOwner* owner)
    {
        return new T(owner);
    }
};

// Whether the property hooks of class T are plain (TFlexControlClassInfo::PlainPropHooks).
// A class whose overrides leave those properties to TFlexControl says so with
// a public `using PlainPropHooksOf = ThatClass;`: it holds for that class only,
// not for a class derived from it that overrides a hook again.
template <class T>
constexpr bool HasPlainPropHooks()
{
    using THook = void (TFlexControl::*)(TPropList*, TCustomProp*);
    constexpr bool baseChanged = std::is_same_v<decltype(&T::PropChanged), THook>;
    constexpr bool baseBefore = std::is_same_v<decltype(&T::PropBeforeChanged), THook>;
    if constexpr (requires { typename T::PlainPropHooksOf; }) {
        using TOf = typename T::PlainPropHooksOf;
        using TOfHook = void (TOf::*)(TPropList*, TCustomProp*);
        return (baseChanged || std::is_same_v<decltype(&T::PropChanged), TOfHook>)&&(
            baseBefore || std::is_same_v<decltype(&T::PropBeforeChanged), TOfHook>);
    } else {
        return baseChanged && baseBefore;
    }
}

template <class T>
TFlexControlClass ControlClassOf()
{
    static const TFlexControlClassInfo info{T::StaticClass(), &TFlexControlAccess::New<T>, &T::GetCreateCursor,
        &T::GetPaletteCaption,
        !std::is_same_v<decltype(&T::PropHistoryAction), decltype(&TFlexControl::PropHistoryAction)>,
        HasPlainPropHooks<T>(), false, 0, 0};
    return &info;
}

// Frees a document object through Free(), for owning smart pointers.
struct TFlexControlFree {
    void operator()(TFlexControl* control) const
    {
        if (control)
            control->Free();
    }
};
template <class T = TFlexControl>
using TFlexControlPtr = std::unique_ptr<T, TFlexControlFree>;

// ---------------------------------------------------------------------------
// The registry of document object classes, in registration order.

// Appends a class not yet registered; returns its index.
int RegisterControlClass(TFlexControlClass cls);
const std::vector<TFlexControlClass>& FlexControlClasses();
// The registered class of that stored name (letter case ignored), or none.
TFlexControlClass FindControlClass(const QString& className);
bool IsControlClassRegistered(TFlexControlClass cls);

} // namespace varnex
