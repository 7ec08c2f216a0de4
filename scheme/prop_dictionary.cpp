/*
 * Holds one process-wide dictionary of property captions, built from PropDictionaryRows the first
 * time any function reaches it and grown by the Register functions. Entries sit in a vector in
 * registration order, so an entry's index is its display order. Two hashes map a case-folded
 * caption and an exact field to that index. The sort functions work out each list entry's order
 * once, then bubble the list so that equal orders keep their place.
 */
#include "scheme/prop_dictionary.h"

#include "platform/exceptions.h"
#include "platform/string_list.h"
#include "scheme/vx_prop_tables.h"
#include "vector/custom_prop.h"

#include <QHash>
#include <vector>

namespace varnex {

namespace {

struct TEntry {
    QString Caption;
    QString Description;
    QString Field;
};

struct TDictionary {
    std::vector<TEntry> Entries;
    QHash<QString, int> ByCaption; // folded caption -> place
    QHash<QString, int> ByField;   // exact field -> first place
};

QString CaptionKey(const QString& caption) { return caption.toCaseFolded(); }

QString FromUtf8(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

void Append(TDictionary& d, const QString& caption, const QString& description, const QString& field)
{
    const QString key = CaptionKey(caption);
    // Checked before anything changes, so a duplicate leaves the dictionary as it was.
    if (d.ByCaption.contains(key))
        throw Exception(QStringLiteral("Дублирование свойства ") + caption);
    const int place = static_cast<int>(d.Entries.size());
    d.Entries.push_back({caption, description, field});
    d.ByCaption.insert(key, place);
    // A field shared by several captions keeps pointing at the first of them; an empty field is
    // never indexed, so PropCaptionByField("") finds nothing.
    if (!field.isEmpty() && !d.ByField.contains(field))
        d.ByField.insert(field, place);
}

TDictionary& Dictionary()
{
    // A duplicate caption in the table throws from this initialiser, and the static stays
    // uninitialised, so the next call tries the build again.
    static TDictionary dictionary = [] {
        TDictionary d;
        for (const TPropDictionaryRow& row : PropDictionaryRows)
            Append(d, FromUtf8(row.Caption), FromUtf8(row.Description), FromUtf8(row.Field));
        return d;
    }();
    return dictionary;
}

const TEntry* Find(const QString& caption)
{
    const TDictionary& d = Dictionary();
    const auto it = d.ByCaption.constFind(CaptionKey(caption));
    return it == d.ByCaption.constEnd() ? nullptr : &d.Entries[static_cast<size_t>(*it)];
}

// Exchange sort on precomputed keys: equal keys keep their order.
void SortByKeys(TStringList& list, std::vector<int> keys)
{
    const int n = static_cast<int>(keys.size());
    for (int pass = 0; pass + 1 < n; ++pass) {
        bool swapped = false;
        for (int i = 0; i + 1 < n - pass; ++i)
            if (keys[static_cast<size_t>(i)] > keys[static_cast<size_t>(i) + 1]) {
                std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(i) + 1]);
                // Each swap of keys is mirrored by moving the list entry at i+1 to i, keeping keys
                // and entries aligned. For example, keys [3,1,2] become [1,3,2] and then [1,2,3]
                // in pass 0, and pass 1 makes no swap.
                list.Move(i + 1, i);
                swapped = true;
            }
        // A pass without swaps means the list is sorted, so an ordered list costs one pass.
        if (!swapped)
            break;
    }
}

} // namespace

void RegisterPropCaption(const QString& Caption, const QString& Description)
{
    Append(Dictionary(), Caption, Description, QString());
}

void RegisterPropField(const QString& Caption, const QString& Description, const QString& Field)
{
    Append(Dictionary(), Caption, Description, Field);
}

QString PropDescription(const QString& Caption)
{
    const TEntry* e = Find(Caption);
    return e ? e->Description : QString();
}

QString PropCaptionByField(const QString& Field)
{
    const TDictionary& d = Dictionary();
    const auto it = d.ByField.constFind(Field);
    return it == d.ByField.constEnd() ? QString() : d.Entries[static_cast<size_t>(*it)].Caption;
}

QString PropUnitText(const QString& Caption)
{
    const QString description = PropDescription(Caption).trimmed();
    if (!description.endsWith(u')'))
        return QString();
    const qsizetype open = description.lastIndexOf(u'(');
    if (open < 0)
        return QString();
    // The ')' is the last character, so mid starts after the last '(' and drops the ')':
    // "Напряжение (кВ)" gives "кВ ".
    return description.mid(open + 1, description.size() - open - 2) + u' ';
}

int PropOrder(const QString& Caption)
{
    const TDictionary& d = Dictionary();
    // The hash holds the entry's vector index, so orders run from 0 to count-1 with no gaps.
    return d.ByCaption.value(CaptionKey(Caption), UnknownPropOrder);
}

int PropDictionaryCount() { return static_cast<int>(Dictionary().Entries.size()); }

QString PropCaptionAt(int Order)
{
    const TDictionary& d = Dictionary();
    if (Order < 0 || Order >= static_cast<int>(d.Entries.size()))
        return QString();
    return d.Entries[static_cast<size_t>(Order)].Caption;
}

void SortPropsByOrder(TStringList& List)
{
    std::vector<int> keys;
    for (int i = 0; i < List.Count(); ++i) {
        const auto* prop = dynamic_cast<const TCustomProp*>(List.Objects(i));
        // Entries without a property object, and properties not registered, take UnknownPropOrder
        // and end up after every registered caption.
        keys.push_back(prop ? PropOrder(prop->Name()) : UnknownPropOrder);
    }
    SortByKeys(List, std::move(keys));
}

void SortCaptionsByOrder(TStringList& List)
{
    std::vector<int> keys;
    for (int i = 0; i < List.Count(); ++i)
        keys.push_back(PropOrder(List.Strings(i)));
    SortByKeys(List, std::move(keys));
}

} // namespace varnex
