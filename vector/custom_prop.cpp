/*
 * Gives vector objects named, typed properties and the machinery to read, write, store, edit and
 * defer them. Each TCustomProp converts values to and from text through its published table, keyed
 * by kind, and finds its class's edit form in the class registry on first use. A TPropList owns
 * its properties, which are constructed in its chunked arena, and finds them by name with letter
 * case folded. Every change goes to the list, which records undo history, runs its events and then
 * its notify link. While a load runs, a TPropRefList can hold values of reference-style properties
 * and set them later in ResolveAll, with its id translations current and any missing or duplicate
 * links noted in a load report.
 */
#include "vector/custom_prop.h"

#include "platform/exceptions.h"
#include "platform/float_text.h"
#include "platform/sanitizer.h"
#include "platform/scope_guard.h"
#include "vector/flex_load_report.h"
#include "vector/notify_link.h"
#include "vector/text_utils.h"

#include <algorithm>

namespace varnex {

namespace {

// Names the stream format keeps for itself; CheckNewName refuses each of them as a property name,
// compared with exact letter case.
const char* const StreamKeywords[] = {"document", "clipboard", "library", "object", "property", "end", "flexbinary"};

// Raised when text names no item of an enum or set property.
[[noreturn]] void InvalidElement(const QString& text)
{
    throw EConvertError(QStringLiteral("Invalid property element: %1").arg(text));
}

// Linear search with letter case ignored; the first match wins, so of two equal items the lower
// index is found, and -1 means none.
int FindItem(const QStringList& items, const QString& name)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Trimmed(const QString& s) { return TrimBlanks(s).toString(); }

// Names equal but for letter case, folded one UTF-16 unit at a time: ASCII
// letters are told apart here, anything else by Qt's folding of the whole.
bool SameNameIgnoringCase(QStringView a, QStringView b)
{
    // Names of different lengths can never match, so no folding is done for them.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Once a differing unit is outside ASCII, the whole pair is left to Qt's case-insensitive
        // compare instead.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Only A–Z are lowered, by adding 32: 'A' (65) becomes 'a' (97); digits and punctuation
        // must match exactly.
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

// A set's text ("a,b", brackets and blanks allowed) to its bit mask.
int64_t SetTextToMask(const QStringList& items, QString text)
{
    // Example with items {a,b,c}: " [a, c] " is trimmed, loses its brackets, and splits into "a"
    // and "c", giving bits 0 and 2, a mask of 5. Empty parts are skipped, so "" and "[]" both give
    // 0, and an unknown name throws.
    text = Trimmed(text);
    if (text.startsWith(u'['))
        text.remove(0, 1);
    if (text.endsWith(u']'))
        text.chop(1);
    int64_t mask = 0;
    for (const QString& part : text.split(u',')) {
        const QString name = Trimmed(part);
        if (name.isEmpty())
            continue;
        const int i = FindItem(items, name);
        if (i < 0)
            InvalidElement(name);
        mask |= int64_t(1) << i;
    }
    return mask;
}

QString MaskToSetText(const QStringList& items, int64_t mask)
{
    QStringList names;
    // Only the first 63 items are named, so bit 63 never is; names follow item order and are
    // joined without blanks, so mask 5 gives "a,c".
    for (int i = 0; i < items.size() && i < 63; ++i)
        if (mask & (int64_t(1) << i))
            names << items[i];
    return names.join(u',');
}

} // namespace

// ---------------------------------------------------------------------------
// Edit forms

// A form is class-level data of the property class in the class registry.

void RegisterPropEditForm(TClass propClass, TPropEditForm form)
{
    // A null class is ignored.
    if (!propClass)
        return;
    ClassRegistry().Register(propClass).SetData(std::move(form));
}

const TPropEditForm* FindPropEditForm(TClass propClass)
{
    // The result is null unless the class is registered, holds a form, and that form is non-empty.
    const TRegisteredClass* entry = propClass ? ClassRegistry().Find(propClass) : nullptr;
    const TPropEditForm* form = entry ? entry->Data<TPropEditForm>() : nullptr;
    return form && *form ? form : nullptr;
}

void FreePropEditForms()
{
    // Emptied in place: a property may hold on to its form's address.
    ClassRegistry().ForEach([](TRegisteredClass& entry) {
        // Only entries that hold a form are touched. An emptied form makes FindPropEditForm return
        // null, and Edit refuses an empty form it reached through a kept address.
        if (entry.Data<TPropEditForm>())
            entry.SetData(TPropEditForm());
    });
}

// ---------------------------------------------------------------------------
// TCustomProp

TCustomProp::~TCustomProp() = default;

QString TCustomProp::Name() const
{
    // The name is stored in the owner's list entry, so a property with no owner has no name.
    if (!FOwner)
        return QString();
    return FOwner->GetPropName(FOwner->IndexOf(this));
}

void TCustomProp::ResolveEditForm() const
{
    // The form of the property's final class: looked up on first use, since a
    // base constructor cannot know the class being built.
    if (FEditFormResolved)
        return;
    // Marked before the look-up, so a class without a form is not looked up again and FEditForm
    // stays null.
    FEditFormResolved = true;
    FEditForm = FindPropEditForm(ClassType());
}

uint8_t TCustomProp::ResolveStyle() const
{
    // Until the style is set, it tells whether the class has an edit form.
    if (!FStyleSet) {
        // The form bit is added to whatever bits FStyle already holds.
        ResolveEditForm();
        if (FEditForm)
            FStyle |= psHasEditForm;
        FStyleSet = true;
    }
    return FStyle;
}

void TCustomProp::SetStyle(uint8_t value)
{
    // The value set is the style, form bit included: no look-up needed (every
    // object sets the style of each of its properties when it makes them).
    FStyle = value;
    // Once FStyleSet is true, ResolveStyle adds nothing more, so a style set without psHasEditForm
    // keeps Edit from opening a registered form.
    FStyleSet = true;
}

const std::function<bool(TCustomProp&)>* TCustomProp::EditForm() const
{
    ResolveEditForm();
    return FEditForm;
}

TNotifyLink* TCustomProp::NotifyLink()
{
    // Made on first request and owned by the property.
    if (!FNotifyLink)
        FNotifyLink = std::make_unique<TNotifyLink>(this);
    return FNotifyLink.get();
}

// Shows the class name in brackets: a class named TX shows "(TX)".
QString TCustomProp::GetDisplayValue() { return QStringLiteral("(%1)").arg(QString::fromLatin1(ClassName())); }

// The empty name is ignored by SetPropValue, so here the value stays as it was.
void TCustomProp::SetDisplayValue(const QString& text) { SetPropValue(QString(), TVariant(text)); }

// A handler told by the owner list may free this property (with its object).
void TCustomProp::DoBeforeChanged()
{
    // The owner goes first, with its history, events and link; the property's own link is told
    // only if the property outlived that.
    TLiveGuard alive(FLive);
    if (FOwner)
        FOwner->PropBeforeChanged(this);
    if (alive && FNotifyLink)
        FNotifyLink->PropNotify(this, true);
}

void TCustomProp::DoChanged()
{
    TLiveGuard alive(FLive);
    if (FOwner)
        FOwner->PropChanged(this);
    if (alive && FNotifyLink)
        FNotifyLink->PropNotify(this, false);
}

const TPublishedProp* TCustomProp::FindPublished(QStringView name) const
{
    // A class with no table, or an empty name, finds nothing; otherwise the first entry whose name
    // matches with case folded is used.
    const TPublishedProps* table = Published();
    if (!table || name.isEmpty())
        return nullptr;
    for (const TPublishedProp& p : *table)
        if (SameNameIgnoringCase(p.Name, name))
            return &p;
    return nullptr;
}

void TCustomProp::SetPropValue(const QString& name, const TVariant& value)
{
    // Unnamed, unknown and setter-less properties are left unchanged without an error.
    if (name.isEmpty())
        return;
    const TPublishedProp* p = FindPublished(name);
    if (!p || !p->Set)
        return;
    switch (p->Kind) {
    case pkInteger: p->Set(*this, TVariant(VarAsInteger(value))); break;
    case pkLongWord: p->Set(*this, TVariant::LongWord(VarAsLongWord(value))); break;
    case pkBoolean: {
        bool b;
        if (value.IsString()) {
            const QString t = Trimmed(value.AsString());
            // Text is trimmed and matched against the two listed word pairs, with True/False in
            // any case; other text goes to VarAsBoolean.
            if (t == QStringLiteral("Да") || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                b = true;
            else if (t == QStringLiteral("Нет") || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                b = false;
            else
                b = VarAsBoolean(value); // numbers; anything else raises
        } else {
            b = VarAsBoolean(value);
        }
        p->Set(*this, TVariant(b));
        break;
    }
    case pkEnum: {
        int32_t index;
        if (value.IsString()) {
            // Enum text is trimmed and matched with case ignored; the error quotes the text as
            // given.
            index = FindItem(p->Items, Trimmed(value.AsString()));
            if (index < 0)
                InvalidElement(value.AsString());
        } else {
            index = VarAsInteger(value);
        }
        p->Set(*this, TVariant(index));
        break;
    }
    case pkSet: {
        // Text goes through the set parser; any other value is taken as the bit mask itself.
        const int64_t mask = value.IsString() ? SetTextToMask(p->Items, value.AsString()) : VarAsInt64(value);
        p->Set(*this, TVariant::Int64(mask));
        break;
    }
    case pkString: p->Set(*this, TVariant(VarToStr(value))); break;
    case pkFloat:
        // Text is parsed by ParseInvariantFloatOrThrow, which throws on bad text; other values are
        // converted by VarAsDouble.
        p->Set(*this, TVariant(value.IsString() ? ParseInvariantFloatOrThrow(value.AsString()) : VarAsDouble(value)));
        break;
    case pkData:
        // Empty clears; bytes replace; nothing else is data.
        if (value.IsEmptyOrNull())
            p->Set(*this, TVariant());
        else if (value.VarType() == varByteArray)
            p->Set(*this, value);
        break;
    // Complex properties are not set by value.
    case pkComplex: break;
    }
}

TVariant TCustomProp::GetPropValue(const QString& name)
{
    // An empty name, an unknown name or a missing getter all give an empty variant.
    if (name.isEmpty())
        return TVariant();
    const TPublishedProp* p = FindPublished(name);
    if (!p || !p->Get)
        return TVariant();
    const TVariant v = p->Get(*this);
    switch (p->Kind) {
    case pkEnum: {
        // The stored index becomes its item's text: with items {Left,Right}, 1 gives "Right" and 2
        // gives an empty variant.
        const int64_t i = VarAsInt64(v);
        if (i < 0 || i >= p->Items.size())
            return TVariant(); // no such identifier: nothing to show or write
        return TVariant(p->Items[static_cast<int>(i)]);
    }
    // The mask becomes text that the set parser reads back to the same mask, for bits below 63
    // that have items.
    case pkSet: return TVariant(MaskToSetText(p->Items, VarAsInt64(v)));
    case pkComplex: return TVariant();
    default: return v;
    }
}

int TCustomProp::GetPropType(const QString& name)
{
    // An empty name asks for the property's own type; a named one is ptHexData only for data kind,
    // and unknown names count as ptSimple.
    if (name.isEmpty())
        return FPropType;
    const TPublishedProp* p = FindPublished(name);
    return p && p->Kind == pkData ? ptHexData : ptSimple;
}

void TCustomProp::Setup(TCanvas*, int32_t) {}

bool TCustomProp::Edit()
{
    const TPropEditForm* form = EditForm();
    // Both the style bit and a non-empty form are needed; the form's result is returned.
    if (!HasStyle(psHasEditForm) || !form || !*form)
        return false;
    return (*form)(*this);
}

void TCustomProp::GetEnumList(QStringList&) {}

bool TCustomProp::IsPropStored(const QString& name)
{
    const TPublishedProp* p = FindPublished(name);
    if (!p)
        return true;
    // A value equal to the default is not stored, and then Stored is not asked; only ordinal
    // values are compared, and a property without a default falls to Stored.
    if (p->Default && p->Get && p->Kind != pkComplex) {
        const TVariant v = p->Get(*this);
        if (v.IsOrdinal() && *v.AsInt64() == *p->Default)
            return false;
    }
    // Unknown names and properties without a Stored test count as stored.
    return p->Stored ? p->Stored(*this) : true;
}

// An owned property asks its list, which can lift read-only during undo or redo and lets its event
// set it; an unowned one uses its own style bit.
bool TCustomProp::IsReadOnly() { return FOwner ? FOwner->IsReadOnly(this) : HasStyle(psReadOnly); }

// ---------------------------------------------------------------------------
// TPropRefList

TPropRefList::~TPropRefList() = default;

void TPropRefList::AddRef(TCustomProp* prop, const QString& name, const TVariant& value)
{
    if (!prop)
        return;
    // The report's current object and place are kept, so later messages point to where the
    // reference was read; names are cut to 255 characters.
    if (Report)
        FRefs.push_back({prop, name.left(255), value, Report->CurrentObject(), Report->Place()});
    else
        FRefs.push_back({prop, name.left(255), value, QString(), TFilePlace()});
}

void TPropRefList::NoteResolved(const TRef& ref)
{
    QString given;
    QString now;
    // A value that cannot be converted to text is not reported.
    try {
        given = VarToStr(ref.Value).trimmed();
        now = VarToStr(ref.Prop->GetPropValue(ref.Name)).trimmed();
    } catch (const Exception&) {
        return;
    }
    // A reference given as empty text has nothing to report.
    if (given.isEmpty())
        return;
    // A property set under an empty name is reported under its name in its owner's list.
    const QString propName = ref.Name.isEmpty() && ref.Prop->Owner()
                                 ? ref.Prop->Owner()->GetPropName(ref.Prop->Owner()->IndexOf(ref.Prop))
                                 : ref.Name;
    // Text was given but the property is empty after setting it: the link was not found.
    if (now.isEmpty()) {
        Report->MissingLink(ref.Object, propName, given, ref.Place.Text());
        return;
    }
    // An id of 0 from the text means none; only an id the report holds as duplicate is noted.
    const uint32_t id = TFlexLoadReport::ReferenceId(given);
    if (id != 0 && Report->IsDuplicateId(id)) {
        // The name the resolved reference gives: "\12:Name".
        QString target = now;
        // Trace: "\12:Pipe\Sub" is cut after the colon to "Pipe\Sub", then at the backslash to
        // "Pipe".
        if (const qsizetype colon = now.indexOf(u':'); colon >= 0) {
            target = now.mid(colon + 1);
            if (const qsizetype slash = target.indexOf(u'\\'); slash >= 0)
                target.truncate(slash);
        }
        Report->LinkToDuplicateId(ref.Object, propName, id, target, ref.Place.Text());
    }
}

bool TPropRefList::AddIdTranslation(int32_t oldId, int32_t newId)
{
    // Id 0 is never translated.
    if (oldId == 0)
        return false;
    // An id kept as it is gets claimed; the result is whatever ClaimId reports.
    if (oldId == newId)
        return FKeptIds.ClaimId(oldId);
    // The first translation for an old id wins; a later one returns false and changes nothing.
    return FTranslations.emplace(oldId, newId).second;
}

int32_t TPropRefList::TranslateId(int32_t oldId) const
{
    // Kept ids map to themselves; ids with no translation give 0.
    if (FKeptIds.IdInUse(oldId))
        return oldId;
    const auto it = FTranslations.find(oldId);
    return it == FTranslations.end() ? 0 : it->second;
}

void TPropRefList::ResolveAll()
{
    // The last reference added is set first. The loop runs until the list is empty, so references
    // added while setting are set too.
    while (!FRefs.empty()) {
        TRef ref = std::move(FRefs.back());
        FRefs.pop_back();
        TPropList* list = ref.Prop->Owner();
        if (list) {
            // A handler told of the value may free the list's object.
            TLiveGuard listAlive(list->FLive);
            TLiveGuard propAlive(ref.Prop->LiveTracker());
            // While attached, SetValue on this list sets at once instead of deferring, and
            // AddIdTranslation reaches this list.
            list->AttachRefList(this);
            TScopeGuard detach([list, &listAlive] {
                if (listAlive)
                    list->DetachRefList();
            });
            // What the value brings about is placed where the reference stood.
            if (Report)
                Report->SetReferencePlace(&ref.Place);
            TScopeGuard forgetPlace([this] {
                if (Report)
                    Report->SetReferencePlace(nullptr);
            });
            ref.Prop->SetPropValue(ref.Name, ref.Value);
            // The result is noted only when a report exists and both the list and the property
            // outlived the setting.
            if (Report && listAlive && propAlive)
                NoteResolved(ref);
        } else {
            // A property with no owner is set directly and never reported.
            ref.Prop->SetPropValue(ref.Name, ref.Value);
        }
    }
    // Ids and translations hold for one pass only.
    FKeptIds.Clear();
    FTranslations.clear();
}

void TPropRefList::RemoveRefsOf(const TPropList* list)
{
    if (!list)
        return;
    // Afterwards ResolveAll will not touch any property of that list.
    std::erase_if(FRefs, [list](const TRef& ref) { return ref.Prop->Owner() == list; });
}

void TPropRefList::Clear()
{
    // Pending values are dropped without being set.
    FRefs.clear();
    FKeptIds.Clear();
    FTranslations.clear();
}

// ---------------------------------------------------------------------------
// TPropList

TPropList::TArena::~TArena()
{
    for (TChunk* c = FFirst; c;) {
        TChunk* next = c->Next;
        // The chunk's memory is unpoisoned before it is freed.
        VARNEX_UNPOISON(c + 1, c->Size);
        ::operator delete(c);
        c = next;
    }
}

void* TPropList::TArena::Allocate(size_t size, size_t align)
{
    for (;;) {
        if (FPos) {
            const auto at = reinterpret_cast<uintptr_t>(FPos);
            // Rounds up to the alignment, taken as a power of two: at 0x1003 with align 8 this
            // gives 0x1008, so 5 bytes of padding.
            const uintptr_t aligned = (at + (align - 1)) & ~uintptr_t(align - 1);
            // Padding and size are checked one at a time against the room left, so the subtraction
            // cannot wrap.
            if (aligned - at <= static_cast<size_t>(FEnd - FPos) &&
                size <= static_cast<size_t>(FEnd - FPos) - (aligned - at)) {
                // FUsed counts the padding as well.
                FPos += aligned - at + size;
                FUsed += aligned - at + size;
                VARNEX_UNPOISON(reinterpret_cast<void*>(aligned), size);
                return reinterpret_cast<void*>(aligned);
            }
        }
        // On to the next chunk: one kept from before the last rewind, or a new
        // one at least twice the size of the last.
        TChunk* next = FCurrent ? FCurrent->Next : FFirst;
        // A kept chunk is used only if it holds size plus align; otherwise a new chunk is made.
        if (!next || next->Size < size + align) {
            const size_t least = size + align;
            // Trace: after a 4096-byte chunk, a request of 10000 with align 16 needs 10016, so
            // 8192 doubles to 16384.
            size_t chunkSize = FCurrent ? FCurrent->Size * 2 : FirstChunkSize;
            while (chunkSize < least)
                chunkSize *= 2;
            auto* chunk = static_cast<TChunk*>(::operator new(sizeof(TChunk) + chunkSize));
            chunk->Size = chunkSize;
            VARNEX_POISON(chunk + 1, chunkSize);
            // Inserted after the current one: chunks kept past it stay in the chain.
            chunk->Next = next;
            if (FCurrent)
                FCurrent->Next = chunk;
            else
                FFirst = chunk;
            next = chunk;
        }
        FCurrent = next;
        FPos = reinterpret_cast<std::byte*>(next + 1);
        FEnd = FPos + next->Size;
    }
}

// Only poisons the span: its memory is reused only after Rewind, and returned only when the arena
// is destroyed.
void TPropList::TArena::Release(void* at, size_t size) { VARNEX_POISON(at, size); }

void TPropList::TArena::Rewind()
{
    // Every chunk is kept and poisoned; Allocate uses them again in chain order.
    for (TChunk* c = FFirst; c; c = c->Next)
        VARNEX_POISON(c + 1, c->Size);
    FCurrent = nullptr;
    FPos = FEnd = nullptr;
    FUsed = 0;
}

void TPropList::TArena::Reserve(size_t size)
{
    // Has an effect only before the first chunk exists; a size of 0 does nothing.
    if (FFirst || size == 0)
        return;
    // Room for the alignment of the first placement as well.
    const size_t chunkSize = size + alignof(std::max_align_t);
    auto* chunk = static_cast<TChunk*>(::operator new(sizeof(TChunk) + chunkSize));
    chunk->Size = chunkSize;
    chunk->Next = nullptr;
    VARNEX_POISON(chunk + 1, chunkSize);
    FFirst = FCurrent = chunk;
    FPos = reinterpret_cast<std::byte*>(chunk + 1);
    FEnd = FPos + chunkSize;
}

TPropList::TPropList(TObject* owner) : FOwner(owner) {}

void TPropList::Reserve(int count, size_t bytes)
{
    // The count sizes the entry vector, and the bytes size the arena's first chunk.
    if (count > 0)
        FProps.reserve(static_cast<size_t>(count));
    FArena.Reserve(bytes);
}

// Pointers first, the small fields packed behind them.
static_assert(sizeof(TCustomProp) <= 48);

TPropList::~TPropList() { Clear(); }

void TPropList::CheckNewName(const QString& name) const
{
    // Keywords must match exactly, but taken names match with case folded, so "End" passes the
    // keyword test and fails only if a property named "end" already exists.
    bool refused = false;
    for (const char* kw : StreamKeywords)
        if (name == QLatin1String(kw))
            refused = true;
    if (refused || IndexOfName(name) >= 0)
        throw EListError(QStringLiteral("Property %1 already exist").arg(name));
}

void TPropList::Destroy(TCustomProp* prop, size_t size)
{
    // The destructor runs and the span is poisoned; no memory is given back here.
    prop->~TCustomProp();
    TArena::Release(prop, size);
}

void TPropList::Insert(TCustomProp* prop, size_t size, const QString& name)
{
    try {
        // If the entry cannot be added, the property is destroyed rather than left behind, and the
        // error passes on.
        FProps.push_back({name, prop});
    } catch (...) {
        Destroy(prop, size);
        throw;
    }
    prop->FOwner = this;
    // The placed size is kept on the property, so Delete can release the same span.
    prop->FPlacedSize = static_cast<uint16_t>(size);
}

void TPropList::Delete(int index)
{
    // An index out of range throws EListError.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // Out of the list first: the property's destructor sees a consistent list.
    TCustomProp* prop = FProps[static_cast<size_t>(index)].Prop;
    const size_t size = prop->FPlacedSize;
    FProps.erase(FProps.begin() + index);
    // The owner is cleared, so the dying property no longer reports to this list.
    prop->FOwner = nullptr;
    Destroy(prop, size);
}

void TPropList::Clear()
{
    // Deleting from the end means no entries shift.
    while (!FProps.empty())
        Delete(Count() - 1);
    // A destructor may have added to the list again; only an empty list's
    // memory is used anew.
    if (FProps.empty())
        FArena.Rewind();
}

int TPropList::IndexOf(const TCustomProp* prop) const
{
    for (size_t i = 0; i < FProps.size(); ++i)
        if (FProps[i].Prop == prop)
            return static_cast<int>(i);
    return -1;
}

int TPropList::IndexOfName(const QString& name) const { return IndexOfName(QStringView(name)); }

int TPropList::IndexOfName(QStringView name) const
{
    // Letter case is folded one UTF-16 unit at a time: names of another length
    // never match, and most are told apart without folding. The names are
    // unique; values come in the list's order, so the search starts after the
    // name found last.
    const size_t n = FProps.size();
    // Trace: names [a,b,c] with the hint at 2 after finding b; a search for "a" checks 2, then
    // wraps to 0. A hint beyond the list, left after deletes, starts the search at 0.
    const size_t start = FNameHint < n ? FNameHint : 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = start + k < n ? start + k : start + k - n;
        if (SameNameIgnoringCase(FProps[i].Name, name)) {
            FNameHint = i + 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

TCustomProp* TPropList::GetProp(int index) const
{
    // An index out of range gives null, so a name that is not found gives null through
    // GetPropByName.
    if (index < 0 || index >= Count())
        return nullptr;
    return FProps[static_cast<size_t>(index)].Prop;
}

QString TPropList::GetPropName(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return FProps[static_cast<size_t>(index)].Name;
}

TCustomProp* TPropList::GetPropByName(const QString& name) const { return GetProp(IndexOfName(name)); }

TCustomProp* TPropList::GetPropByName(QStringView name) const { return GetProp(IndexOfName(name)); }

int TPropList::GetVisibleCount() const
{
    int n = 0;
    for (const auto& e : FProps)
        if (e.Prop->HasStyle(psVisible))
            ++n;
    return n;
}

TCustomProp* TPropList::GetVisibleProp(int index) const
{
    // Only visible properties are counted: with [visible, hidden, visible], index 1 gives the
    // third.
    for (const auto& e : FProps)
        if (e.Prop->HasStyle(psVisible) && index-- == 0)
            return e.Prop;
    return nullptr;
}

bool TPropList::IsReadOnly(TCustomProp* prop)
{
    // A restore from this list's own undo history writes read-only properties too.
    if (FLoadingValue && RestoreEnabled && FHistory && (FHistoryState == hsUndo || FHistoryState == hsRedo))
        return false;
    // The event is asked only when the style says writable, so it can make a property read-only
    // but never make one writable.
    bool readOnly = prop->HasStyle(psReadOnly);
    if (!readOnly && OnPropReadOnly)
        OnPropReadOnly(this, prop, readOnly);
    return readOnly;
}

bool TPropList::IsStored(TCustomProp* prop, const QString& name)
{
    // An empty name counts as stored; the event may then set stored either way.
    bool stored = name.isEmpty() ? true : prop->IsPropStored(name);
    if (OnPropStored)
        OnPropStored(this, prop, name, stored);
    return stored;
}

void TPropList::PropBeforeChanged(TCustomProp* prop)
{
    // A history that records nothing now (a load, a step being played) is
    // not asked: it would refuse the action at once.
    if (FHistory && !prop->NoUndo && FHistory->Records()) {
        THistoryActionClass actionClass = ActionClassOf<TPropHistoryAction>();
        // The event may swap the action class or clear it; a null class records nothing.
        if (OnPropHistoryAction)
            OnPropHistoryAction(this, prop, actionClass);
        if (actionClass)
            FHistory->RecordAction(actionClass, prop);
    }
    // The event's handler may free this list (with its object).
    TLiveGuard alive(FLive);
    if (OnPropBeforeChanged)
        OnPropBeforeChanged(this, prop);
    if (alive && FNotifyLink)
        FNotifyLink->PropNotify(prop, true);
}

void TPropList::PropChanged(TCustomProp* prop)
{
    TLiveGuard alive(FLive);
    if (OnPropChanged)
        OnPropChanged(this, prop);
    if (alive && FNotifyLink)
        FNotifyLink->PropNotify(prop, false);
}

void TPropList::BeginLoading()
{
    // Calls of the same mode nest by counting; each one needs its own EndLoadSave.
    if (FMode == plmSaving)
        throw EInvalidOperation(QStringLiteral("Can't switch to loading mode"));
    FMode = plmLoading;
    ++FModeCount;
}

void TPropList::BeginSaving()
{
    if (FMode == plmLoading)
        throw EInvalidOperation(QStringLiteral("Can't switch to saving mode"));
    FMode = plmSaving;
    ++FModeCount;
}

void TPropList::EndLoadSave()
{
    // An extra end with nothing open is ignored.
    if (FModeCount == 0)
        return;
    if (--FModeCount == 0)
        FMode = plmNone;
}

void TPropList::AttachRefList(TPropRefList* refList)
{
    // The same list nests by counting; while one is attached, a different list is refused.
    if (FRefListAttachCount > 0 && FRefList != refList)
        return; // one list at a time
    FRefList = refList;
    ++FRefListAttachCount;
}

void TPropList::DetachRefList()
{
    if (FRefListAttachCount == 0)
        return;
    if (--FRefListAttachCount == 0)
        FRefList = nullptr;
}

bool TPropList::AddIdTranslation(int32_t oldId, int32_t newId)
{
    // With no list attached, nothing is recorded and the result is false.
    return FRefList ? FRefList->AddIdTranslation(oldId, newId) : false;
}

TNotifyLink* TPropList::NotifyLink()
{
    if (!FNotifyLink)
        FNotifyLink = std::make_unique<TNotifyLink>(this);
    return FNotifyLink.get();
}

bool TPropList::SetValue(TCustomProp* prop, const QString& name, const TVariant& value)
{
    // Deferred while a reference list is current for one load call only.
    if (FRefList && FRefListAttachCount == 0 && prop->HasStyle(psReference)) {
        FRefList->AddRef(prop, name, value);
        return true;
    }
    TLiveGuard listAlive(FLive);
    TLiveGuard propAlive(prop->FLive);
    const bool wasLoading = FLoadingValue;
    // While this is set, IsReadOnly lets undo and redo restores write read-only properties; a
    // nested call puts back the outer value afterwards.
    FLoadingValue = true;
    {
        TScopeGuard restore([&] {
            if (listAlive)
                FLoadingValue = wasLoading;
        });
        prop->SetPropValue(name, value);
    }
    // False means the setting freed the list or the property, and the caller must not use them.
    return listAlive && propAlive;
}

} // namespace varnex
