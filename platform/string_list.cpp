/*
 * Implements a list of strings, each paired with an object pointer, in two forms. In one the list
 * holds raw pointers it does not own; in the other it holds unique_ptr, which frees each object.
 * Each change that touches an item calls OnChange after it is made, and Raw reads either pointer
 * kind the same way. The name=value helpers split each string at its first '='.
 */
#include "platform/string_list.h"

#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

#include <utility>

namespace varnex {

namespace {
TObject* Raw(TObject* p) { return p; }
TObject* Raw(const std::unique_ptr<TObject>& p) { return p.get(); }
} // namespace

template <class TPtr>
TBasicStringList<TPtr>::~TBasicStringList()
{
    // OnChange is cleared first, so destruction makes no callback; Clear then frees any owned
    // objects.
    OnChange = nullptr;
    Clear();
}

template <class TPtr>
void TBasicStringList<TPtr>::CheckIndex(int index) const
{
    // Valid indexes run from 0 to Count()-1. Insert checks its own range, which also allows
    // Count() for appending.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

template <class TPtr>
void TBasicStringList<TPtr>::Changed()
{
    if (OnChange)
        OnChange();
}

template <class TPtr>
bool TBasicStringList<TPtr>::SameText(const QString& a, const QString& b) const
{
    // CaseSensitive governs every lookup by text: IndexOf, IndexOfName, and through IndexOfName
    // both Values and SetValues.
    return a.compare(b, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

template <class TPtr>
const QString& TBasicStringList<TPtr>::Strings(int index) const
{
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)].String;
}

template <class TPtr>
void TBasicStringList<TPtr>::SetStrings(int index, const QString& s)
{
    CheckIndex(index);
    FItems[static_cast<size_t>(index)].String = s;
    Changed();
}

template <class TPtr>
TObject* TBasicStringList<TPtr>::Objects(int index) const
{
    CheckIndex(index);
    return Raw(FItems[static_cast<size_t>(index)].Object);
}

template <class TPtr>
void TBasicStringList<TPtr>::SetObjects(int index, TPtr obj)
{
    CheckIndex(index);
    // An owned object that is replaced is freed here, before the change is told.
    std::swap(FItems[static_cast<size_t>(index)].Object, obj);
    obj = TPtr{};
    Changed();
}

template <class TPtr>
int TBasicStringList<TPtr>::AddObject(const QString& s, TPtr obj)
{
    FItems.push_back({s, std::move(obj)});
    Changed();
    return Count() - 1;
}

template <class TPtr>
void TBasicStringList<TPtr>::Insert(int index, const QString& s, TPtr obj)
{
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FItems.insert(FItems.begin() + index, TItem{s, std::move(obj)});
    Changed();
}

template <class TPtr>
void TBasicStringList<TPtr>::Delete(int index)
{
    CheckIndex(index);
    {
        // Out of the list before an owned object is freed.
        TItem item = std::move(FItems[static_cast<size_t>(index)]);
        FItems.erase(FItems.begin() + index);
    }
    Changed();
}

template <class TPtr>
void TBasicStringList<TPtr>::Clear()
{
    // Clearing an empty list makes no OnChange call.
    if (FItems.empty())
        return;
    {
        // The list is already empty while the owned objects are freed, last to first, and OnChange
        // is called once for the whole clear.
        std::vector<TItem> items = std::move(FItems);
        FItems.clear();
        while (!items.empty())
            items.pop_back(); // last to first
    }
    Changed();
}

template <class TPtr>
void TBasicStringList<TPtr>::Move(int from, int to)
{
    CheckIndex(from);
    CheckIndex(to);
    if (from == to)
        return;
    // to is an index in the final order: Move(0, 2) on [a, b, c] gives [b, c, a].
    TItem item = std::move(FItems[static_cast<size_t>(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    Changed();
}

void TStringList::Assign(const TStringList& other)
{
    if (&other == this)
        return;
    FItems = other.FItems;
    Changed();
}

template <class TPtr>
int TBasicStringList<TPtr>::IndexOf(const QString& s) const
{
    // The search is linear, and the first match wins when strings repeat.
    for (int i = 0; i < Count(); ++i)
        if (SameText(FItems[static_cast<size_t>(i)].String, s))
            return i;
    return -1;
}

template <class TPtr>
int TBasicStringList<TPtr>::IndexOfObject(const TObject* obj) const
{
    for (int i = 0; i < Count(); ++i)
        if (Raw(FItems[static_cast<size_t>(i)].Object) == obj)
            return i;
    return -1;
}

template <class TPtr>
QString TBasicStringList<TPtr>::Names(int index) const
{
    const QString& s = Strings(index);
    // For "a=b=c" the name is "a" and the value is "b=c". A string without '=' has an empty name
    // and an empty value.
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.left(eq);
}

template <class TPtr>
QString TBasicStringList<TPtr>::ValueFromIndex(int index) const
{
    const QString& s = Strings(index);
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.mid(eq + 1);
}

template <class TPtr>
int TBasicStringList<TPtr>::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[static_cast<size_t>(i)].String;
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (eq >= 0 && SameText(s.left(eq), name))
            return i;
    }
    return -1;
}

template <class TPtr>
QString TBasicStringList<TPtr>::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

template <class TPtr>
void TBasicStringList<TPtr>::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
    // An empty value removes the pair, and does nothing when the name is absent. Otherwise an
    // existing pair is rewritten with the name as passed, even if it differs in case.
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    if (i >= 0)
        SetStrings(i, name + QLatin1Char('=') + value);
    else
        Add(name + QLatin1Char('=') + value);
}

template <class TPtr>
QString TBasicStringList<TPtr>::Text() const
{
    QString out;
    for (const auto& item : FItems) {
        out += item.String;
        // Every string, the last one too, ends in CR LF; an empty list gives empty text.
        out += QLatin1String("\r\n");
    }
    return out;
}

template <class TPtr>
void TBasicStringList<TPtr>::SetText(const QString& text)
{
    // OnChange is held back during the clear and the refill, so it runs once, after the new lines
    // are in.
    auto saved = std::move(OnChange);
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Lines end at CR, LF or CR LF: "a\r\n\r\nb" gives a, an empty string and b. A final line
    // break adds no empty line, while LF followed by CR counts as two breaks.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        FItems.push_back(TItem{text.mid(start, end - start), TPtr{}});
        if (end < n && text[end] == QLatin1Char('\r'))
            ++end;
        if (end < n && text[end] == QLatin1Char('\n'))
            ++end;
        start = end;
    }
    OnChange = std::move(saved);
    Changed();
}

template <class TPtr>
QStringList TBasicStringList<TPtr>::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (const auto& item : FItems)
        out << item.String;
    return out;
}

template <class TPtr>
void TBasicStringList<TPtr>::LoadFromFile(const QString& fileName)
{
    SetText(DecodeText(ReadFileBytes(fileName)));
}

template <class TPtr>
void TBasicStringList<TPtr>::SaveToFile(const QString& fileName) const
{
    // The text is saved as UTF-8 with CR LF line ends through WriteFileBytes.
    WriteFileBytes(fileName, Text().toUtf8());
}

// Both pointer kinds are instantiated here, because the member definitions exist only in this
// file.
template class TBasicStringList<TObject*>;
template class TBasicStringList<std::unique_ptr<TObject>>;

} // namespace varnex
