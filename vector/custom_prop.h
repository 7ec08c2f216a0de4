#pragma once

// Properties: named, typed values owned by a property list, with one change
// protocol (read-only check, equal values ignored, undo record and "before"
// notifications, store, "after" notifications), and the property encoding of
// the document stream.

#include "platform/live_guard.h"
#include "platform/object.h"
#include "vector/history.h"
#include "vector/prop_value.h"
#include "vector/flex_load_report.h"
#include "vector/id_pool.h"
#include "vector/notify_link.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

namespace varnex {

class TCanvas;
class TFlexFiler;
class TPropList;
class TPropRefList;
class TFlexLoadReport;

// Style bits of a property.
enum TPropStyleBit : uint8_t {
    psReadOnly = 1,
    psVisible = 2,
    psDontStore = 4,
    psNoRepaint = 8,
    psHasEditForm = 32,
    psScaled = 64,     // integer shown in thousandths
    psReference = 128, // value resolved after the whole document is loaded
};

// PropType of a property.
enum TPropType : uint8_t {
    ptSimple = 0,
    ptComplex = 1,
    ptStrList = 2,
    ptHexData = 3,
};

// Kinds of published sub-properties of a complex property.
enum TPublishedKind {
    pkInteger,
    pkLongWord,
    pkBoolean,
    pkEnum, // identifier from Items
    pkSet,  // bit mask over Items, written "[a,b]"
    pkString,
    pkFloat,
    pkData,    // a byte array, written in the data form
    pkComplex, // a property object of its own, written as a nested block
};

class TCustomProp;

// One published sub-property: its name, kind, declared default (ordinal kinds),
// stored specifier, and how to read and write it. Enumerations are read and
// written as their ordinal, sets as their bit mask; the generic code maps them
// to and from identifiers.
struct TPublishedProp {
    QString Name;
    TPublishedKind Kind = pkInteger;
    QStringList Items;
    std::optional<int64_t> Default;
    std::function<bool(const TCustomProp&)> Stored; // none: stored
    std::function<TVariant(const TCustomProp&)> Get;
    std::function<void(TCustomProp&, const TVariant&)> Set;
    std::function<TCustomProp*(const TCustomProp&)> Object; // pkComplex
};
using TPublishedProps = std::vector<TPublishedProp>;

// ---------------------------------------------------------------------------
// A property. Properties are created by their list (TPropList::Add<T>), which
// owns them; a complex property may also hold others as members (no owner).
class TCustomProp : public TObject {
    VARNEX_CLASS(TCustomProp, TObject)
public:
    TCustomProp() = default;
    ~TCustomProp() override;
    TCustomProp(const TCustomProp&) = delete;
    TCustomProp& operator=(const TCustomProp&) = delete;

    TPropList* Owner() const { return FOwner; }
    // The name under which the owner list keeps this property ("" without one).
    QString Name() const;

    // Inline: the change protocol and the stream ask it for every value.
    uint8_t Style() const { return FStyleSet ? FStyle : ResolveStyle(); }
    void SetStyle(uint8_t value);
    bool HasStyle(uint8_t bit) const { return (Style() & bit) != 0; }
    // The edit form registered for this property's class (looked up on first use).
    const std::function<bool(TCustomProp&)>* EditForm() const;
    uint8_t PropType() const { return FPropType; }

    TNotifyLink* NotifyLink();
    TNotifyLink* NotifyLinkIfAny() const { return FNotifyLink.get(); }

    virtual QString GetDisplayValue();
    virtual void SetDisplayValue(const QString& text);
    virtual void DoBeforeChanged();
    virtual void DoChanged();
    // The change protocol around store: "before" notifications, store, "after"
    // notifications. A handler may free this property (with the object that
    // owns it) during a notification; then nothing further is done, and the
    // result is false.
    template <class F>
    bool ApplyChange(F&& store)
    {
        TLiveGuard alive(FLive);
        DoBeforeChanged();
        if (!alive)
            return false;
        store(); // may tell others too
        if (!alive)
            return false;
        DoChanged();
        return static_cast<bool>(alive);
    }
    // The "before" notifications of a change made by hand; false when a
    // handler freed this property (with its object) meanwhile: then nothing
    // of it may be touched.
    bool BeforeChange()
    {
        TLiveGuard alive(FLive);
        DoBeforeChanged();
        return static_cast<bool>(alive);
    }
    virtual void SetPropValue(const QString& name, const TVariant& value);
    virtual TVariant GetPropValue(const QString& name);
    virtual int GetPropType(const QString& name);
    virtual void Setup(TCanvas* canvas, int32_t scale);
    virtual bool Edit();
    virtual void GetEnumList(QStringList& list);
    virtual bool IsPropStored(const QString& name);

    // The published sub-properties of a complex property, in save order
    // (inherited first); none for other kinds.
    virtual const TPublishedProps* Published() const { return nullptr; }
    const TPublishedProp* FindPublished(QStringView name) const;

    // The read-only test of the change protocol (the owner list decides).
    bool IsReadOnly();

protected:
    // Tells whether this property still exists after a handler ran.
    TLiveTracker& LiveTracker() { return FLive; }
    void SetPropType(uint8_t value) { FPropType = value; }
    // Change style bits without looking up the edit form (for constructors,
    // where the final class is not known yet).
    void ExcludeStyle(uint8_t bits) { FStyle = static_cast<uint8_t>(FStyle & ~bits); }
    void IncludeStyle(uint8_t bits) { FStyle = static_cast<uint8_t>(FStyle | bits); }

private:
    friend class TPropList;
    friend class TPropRefList;
    void ResolveEditForm() const;
    uint8_t ResolveStyle() const;

    // Pointers first, then the bytes side by side: an object holds many
    // properties, and they are made, loaded and freed together.
    TLiveTracker FLive;
    TPropList* FOwner = nullptr;
    mutable const std::function<bool(TCustomProp&)>* FEditForm = nullptr;
    std::unique_ptr<TNotifyLink> FNotifyLink;
    mutable uint8_t FStyle = psVisible;
    mutable bool FEditFormResolved = false;
    mutable bool FStyleSet = false; // the form bit of the style is decided
    uint8_t FPropType = ptSimple;
    uint16_t FPlacedSize = 0; // the size of the class placed in the owner list's memory

public:
    bool NoUndo = false;
    // The value is one of a list of names (GetEnumList); the inspector offers them.
    bool Enumeration = false;
};

// ---------------------------------------------------------------------------
// Property edit forms: a dialog per property class, shown modally; true when
// closed with OK. Registering a class again replaces its form.
using TPropEditForm = std::function<bool(TCustomProp& prop)>;
void RegisterPropEditForm(TClass propClass, TPropEditForm form);
const TPropEditForm* FindPropEditForm(TClass propClass);
void FreePropEditForms();

// ---------------------------------------------------------------------------
// Deferred references: values of reference properties queued while a document
// loads and set when every object is there, and the id translations of pasted
// objects.
class TPropRefList {
public:
    TPropRefList() = default;
    ~TPropRefList();
    TPropRefList(const TPropRefList&) = delete;
    TPropRefList& operator=(const TPropRefList&) = delete;

    void AddRef(TCustomProp* prop, const QString& name, const TVariant& value);
    // Records that old became new (0 refused; an unchanged id goes to the pool).
    bool AddIdTranslation(int32_t oldId, int32_t newId);
    // Old itself when it kept its number, the recorded new id, or 0.
    int32_t TranslateId(int32_t oldId) const;
    // Sets the queued references, last to first, then frees the id tables.
    void ResolveAll();
    // Drops the queued references of the properties of the list (it is going).
    void RemoveRefsOf(const TPropList* list);
    void Clear();
    int Count() const { return static_cast<int>(FRefs.size()); }
    // Where references that name nothing, or an ID two objects of the load
    // held, are noted (none: they are dropped without a word).
    TFlexLoadReport* Report = nullptr;

private:
    struct TRef {
        TCustomProp* Prop;
        QString Name;
        TVariant Value;
        QString Object;   // with a report: the object whose block held it
        TFilePlace Place; // and where
    };
    void NoteResolved(const TRef& ref);
    std::vector<TRef> FRefs;
    TIdPool FKeptIds;
    std::unordered_map<int32_t, int32_t> FTranslations;
};

// ---------------------------------------------------------------------------
enum TPropListMode : uint8_t { plmNone = 0, plmLoading = 1, plmSaving = 2 };

using TPropChangedEvent = std::function<void(TPropList* Sender, TCustomProp* Prop)>;
using TPropStoredEvent = std::function<void(TPropList* Sender, TCustomProp* Prop, const QString& Name, bool& Stored)>;
using TPropReadOnlyEvent = std::function<void(TPropList* Sender, TCustomProp* Prop, bool& ReadOnly)>;
using TPropHistoryActionEvent =
    std::function<void(TPropList* Sender, TCustomProp* Prop, THistoryActionClass& ActionClass)>;

class TPropList : public TObject {
    VARNEX_CLASS(TPropList, TObject)
public:
    explicit TPropList(TObject* owner = nullptr);
    ~TPropList() override;
    TPropList(const TPropList&) = delete;
    TPropList& operator=(const TPropList&) = delete;

    TObject* Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FProps.size()); }

    // Creates a property of class T from args under name and returns it; the
    // list owns it. Raises "Property %s already exist" for a stream keyword or
    // a name already present (letter case ignored), creating nothing.
    template <class T, class... Args>
    T* Add(const QString& name, Args&&... args)
    {
        static_assert(std::is_base_of_v<TCustomProp, T>, "a property list holds properties");
        static_assert(sizeof(T) <= 0xFFFF, "a property's size is kept in 16 bits");
        if (!FNamesKnownUnique)
            CheckNewName(name);
        T* result = new (FArena.Allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
        Insert(result, sizeof(T), name);
        return result;
    }
    // Frees the property (its destructor runs; its memory stays with the list
    // until the list goes or is cleared).
    void Delete(int index);
    // While set, Add takes the names as they come: for an object's standard
    // properties, whose names were checked when the first object of its class
    // made them.
    void SetNamesKnownUnique(bool value) { FNamesKnownUnique = value; }
    // Takes room for count properties taking bytes of memory in all, so that
    // as many are added without growing anything.
    void Reserve(int count, size_t bytes);
    // The memory the properties placed since the list was last emptied took.
    size_t ArenaBytes() const { return FArena.Used(); }
    void Clear(); // last to first
    int IndexOf(const TCustomProp* prop) const;
    int IndexOfName(const QString& name) const;
    int IndexOfName(QStringView name) const;
    TCustomProp* GetProp(int index) const;
    QString GetPropName(int index) const;
    TCustomProp* GetPropByName(const QString& name) const;
    TCustomProp* GetPropByName(QStringView name) const;
    int GetVisibleCount() const;
    TCustomProp* GetVisibleProp(int index) const;

    bool IsReadOnly(TCustomProp* prop);
    bool IsStored(TCustomProp* prop, const QString& name = QString());
    void PropBeforeChanged(TCustomProp* prop);
    void PropChanged(TCustomProp* prop);

    void BeginLoading();
    void BeginSaving();
    void EndLoadSave();
    TPropListMode Mode() const { return FMode; }

    void AttachRefList(TPropRefList* refList);
    void DetachRefList();
    bool HasRefList() const { return FRefList != nullptr; }
    TPropRefList* RefList() const { return FRefList; }
    bool AddIdTranslation(int32_t oldId, int32_t newId);

    // Stream encoding. Indent is the number of leading blanks.
    void SaveToFiler(TFlexFiler& filer, int indent, bool saveAll = false);
    void SaveProperty(TFlexFiler& filer, TCustomProp* prop, bool saveAll, const QString& name, int indent);
    // Loads the property whose first line (or record) was just read; reads on
    // through the filer as the value needs.
    void LoadProperty(TFlexFiler& filer, const QString& line);
    void LoadPropertyWithRefs(TFlexFiler& filer, const QString& line, TPropRefList* refList);

    THistory* History() const { return FHistory; }
    void SetHistory(THistory* history) { FHistory = history; }
    TNotifyLink* NotifyLink();
    TNotifyLink* NotifyLinkIfAny() const { return FNotifyLink.get(); }

    // Restoring a property from an undo record: the history's state while it runs.
    bool RestoreEnabled = true;
    THistoryState HistoryState() const { return FHistoryState; }
    void SetHistoryState(THistoryState state) { FHistoryState = state; }
    bool LoadingValue() const { return FLoadingValue; }

    TPropChangedEvent OnPropChanged;
    TPropChangedEvent OnPropBeforeChanged;
    TPropStoredEvent OnPropStored;
    TPropReadOnlyEvent OnPropReadOnly;
    TPropHistoryActionEvent OnPropHistoryAction;

private:
    friend class TCustomProp;
    friend class TPropRefList;
    friend class TPropHistoryAction;
    // The properties of the list live in one or a few chunks owned by the
    // list (an object's properties are made and freed together): placed in
    // order, destroyed by the list, and their memory released when the list
    // goes or is emptied.
    class TArena {
    public:
        TArena() = default;
        ~TArena();
        TArena(const TArena&) = delete;
        TArena& operator=(const TArena&) = delete;
        void* Allocate(size_t size, size_t align);
        // The object placed there was destroyed: its memory stays unused (and
        // is marked unusable for the address sanitizer).
        static void Release(void* at, size_t size);
        // Everything placed is gone: the chunks are used again from the start.
        void Rewind();
        // Makes the first chunk hold at least size bytes (before anything is placed).
        void Reserve(size_t size);
        size_t Used() const { return FUsed; }

    private:
        struct TChunk {
            TChunk* Next;
            size_t Size; // of the space after the header
        };
        static constexpr size_t FirstChunkSize = 2048;
        TChunk* FFirst = nullptr;
        TChunk* FCurrent = nullptr;
        std::byte* FPos = nullptr;
        std::byte* FEnd = nullptr;
        size_t FUsed = 0; // placed since the last rewind, alignment included
    };
    struct TEntry {
        QString Name;
        TCustomProp* Prop; // in the arena, destroyed by the list
    };
    void CheckNewName(const QString& name) const;
    // Takes the placed property into the list; destroys it when that fails.
    void Insert(TCustomProp* prop, size_t size, const QString& name);
    static void Destroy(TCustomProp* prop, size_t size);
    // Sets a loaded value. False when a handler told of the change freed the
    // property or this list (then nothing of either may be touched).
    bool SetValue(TCustomProp* prop, const QString& name, const TVariant& value);

    // stream helpers (prop_list_stream.cpp)
    void SaveSimple(TFlexFiler& filer, const QString& name, const TVariant& value, bool isSet, int indent);
    void SaveStrList(TFlexFiler& filer, const QString& name, const QStringList& lines, int indent);
    void SaveData(TFlexFiler& filer, const QString& name, const QByteArray& data, int indent);
    void SaveComplex(TFlexFiler& filer, TCustomProp* prop, bool saveAll, const QString& name, int indent);
    // Both false when the property (or this list) was freed by a handler; a
    // block is then read past to its end.
    bool LoadBlock(TFlexFiler& filer, TCustomProp* prop);
    bool LoadValueLine(TFlexFiler& filer, const QString& line, TCustomProp* parent);
    // SetValue of a value read from filer; a value the property refuses is
    // noted in the filer's load report (when it has one) instead of raising.
    bool SetLoadedValue(TFlexFiler& filer, TCustomProp* prop, const QString& name, const TVariant& value);
    [[noreturn]] static void ValueTooLarge(TFlexFiler& filer, QStringView name);

    TLiveTracker FLive;
    TObject* FOwner;
    TArena FArena; // before FProps: the entries point into it
    std::vector<TEntry> FProps;
    TPropRefList* FRefList = nullptr;
    int FRefListAttachCount = 0;
    std::unique_ptr<TNotifyLink> FNotifyLink;
    THistory* FHistory = nullptr;
    THistoryState FHistoryState = hsIdle;
    bool FLoadingValue = false;
    bool FNamesKnownUnique = false;
    mutable size_t FNameHint = 0; // where the next search by name starts
    TPropListMode FMode = plmNone;
    int FModeCount = 0;
};

// ---------------------------------------------------------------------------
// Undo of a property change: the property's binary stream image before and
// after (exact for every value).
class TPropHistoryAction : public TIdHistoryAction {
    VARNEX_HISTORY_ACTION(TPropHistoryAction, TIdHistoryAction)
public:
    using TIdHistoryAction::TIdHistoryAction;

    // The property's name, noted with the source's id by the owner of the history.
    QString PropName;

protected:
    void SaveRestoreState(TStream& stream, TObject* source, bool restore) override;
};

class TPropHistoryGroup : public THistoryGroup {
    VARNEX_HISTORY_ACTION(TPropHistoryGroup, THistoryGroup)
public:
    TPropHistoryGroup(THistory* history, THistoryGroup* parent) : THistoryGroup(history, parent)
    {
        DestroyIfEmpty = true;
    }
};

} // namespace varnex
