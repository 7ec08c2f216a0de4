#include "platform/string_list.h"

#include "platform/codec.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace varnex {

TStringList::~TStringList()
{
    OnChange = nullptr;
    Clear();
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TStringList::Changed()
{
    if (OnChange)
        OnChange();
}

bool TStringList::SameText(const QString& a, const QString& b) const
{
    return a.compare(b, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

const QString& TStringList::Strings(int index) const
{
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)].String;
}

void TStringList::SetStrings(int index, const QString& s)
{
    CheckIndex(index);
    FItems[static_cast<size_t>(index)].String = s;
    Changed();
}

TObject* TStringList::Objects(int index) const
{
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)].Object;
}

void TStringList::SetObjects(int index, TObject* obj)
{
    CheckIndex(index);
    auto& item = FItems[static_cast<size_t>(index)];
    if (OwnsObjects && item.Object != obj)
        delete item.Object;
    item.Object = obj;
    Changed();
}

int TStringList::AddObject(const QString& s, TObject* obj)
{
    FItems.push_back({s, obj});
    Changed();
    return Count() - 1;
}

void TStringList::Insert(int index, const QString& s, TObject* obj)
{
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    FItems.insert(FItems.begin() + index, {s, obj});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    TObject* obj = FItems[static_cast<size_t>(index)].Object;
    FItems.erase(FItems.begin() + index);
    if (OwnsObjects)
        delete obj;
    Changed();
}

void TStringList::Clear()
{
    if (FItems.empty())
        return;
    if (OwnsObjects)
        for (auto& item : FItems)
            delete item.Object;
    FItems.clear();
    Changed();
}

void TStringList::Move(int from, int to)
{
    CheckIndex(from);
    CheckIndex(to);
    if (from == to)
        return;
    TItem item = FItems[static_cast<size_t>(from)];
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, item);
    Changed();
}

void TStringList::Assign(const TStringList& other)
{
    if (&other == this)
        return;
    if (OwnsObjects)
        for (auto& item : FItems)
            delete item.Object;
    FItems = other.FItems;
    OwnsObjects = false;
    Changed();
}

int TStringList::IndexOf(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(FItems[static_cast<size_t>(i)].String, s))
            return i;
    return -1;
}

int TStringList::IndexOfObject(const TObject* obj) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].Object == obj)
            return i;
    return -1;
}

QString TStringList::Names(int index) const
{
    const QString& s = Strings(index);
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.left(eq);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString& s = Strings(index);
    const qsizetype eq = s.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : s.mid(eq + 1);
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[static_cast<size_t>(i)].String;
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (eq >= 0 && SameText(s.left(eq), name))
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    const int i = IndexOfName(name);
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

QString TStringList::Text() const
{
    QString out;
    for (const auto& item : FItems) {
        out += item.String;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStringList::SetText(const QString& text)
{
    auto saved = std::move(OnChange);
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        FItems.push_back({text.mid(start, end - start), nullptr});
        if (end < n && text[end] == QLatin1Char('\r'))
            ++end;
        if (end < n && text[end] == QLatin1Char('\n'))
            ++end;
        start = end;
    }
    OnChange = std::move(saved);
    Changed();
}

QStringList TStringList::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (const auto& item : FItems)
        out << item.String;
    return out;
}

void TStringList::LoadFromFile(const QString& fileName) { SetText(DecodeText(ReadFileBytes(fileName))); }

void TStringList::SaveToFile(const QString& fileName) const { WriteFileBytes(fileName, Text().toUtf8()); }

} // namespace varnex
