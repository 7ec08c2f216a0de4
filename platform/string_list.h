#pragma once

#include "platform/object.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace varnex {

// A list of strings, each carrying an object. TPtr is how the object is held:
// TObject* (TStringList, which never frees them) or std::unique_ptr<TObject>
// (TOwningStringList, which frees an object with its entry). Look-ups by text
// are case-insensitive unless CaseSensitive is set.
template <class TPtr>
class TBasicStringList {
public:
    struct TItem {
        QString String;
        TPtr Object{};
    };

    TBasicStringList() = default;
    TBasicStringList(const TBasicStringList&) = delete;
    TBasicStringList& operator=(const TBasicStringList&) = delete;
    ~TBasicStringList();

    int Count() const { return static_cast<int>(FItems.size()); }
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& s);
    TObject* Objects(int index) const;
    // Replaces the entry's object (an owning list frees the one it held).
    void SetObjects(int index, TPtr obj);

    int Add(const QString& s) { return AddObject(s, TPtr{}); }
    int AddObject(const QString& s, TPtr obj);
    void Insert(int index, const QString& s, TPtr obj = TPtr{});
    void Delete(int index);
    void Clear();
    void Move(int from, int to);

    int IndexOf(const QString& s) const;
    int IndexOfObject(const TObject* obj) const;

    // name=value access
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    int IndexOfName(const QString& name) const;
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value); // empty value deletes

    // Entries joined with CR LF (each followed by one); SetText splits at CR, LF or CR LF.
    QString Text() const;
    void SetText(const QString& text);
    QStringList ToStringList() const;

    // UTF-8 on save; the load takes UTF-8 with Windows-1251 per-line fallback.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    bool CaseSensitive = false;
    std::function<void()> OnChange;

protected:
    void CheckIndex(int index) const;
    void Changed();
    bool SameText(const QString& a, const QString& b) const;

    std::vector<TItem> FItems;
};

// Strings with objects it does not own.
class TStringList : public TBasicStringList<TObject*> {
public:
    // Strings and object pointers of other.
    void Assign(const TStringList& other);
};

// Strings with objects it owns: an object is freed when its entry is deleted,
// replaced or cleared, and with the list.
class TOwningStringList : public TBasicStringList<std::unique_ptr<TObject>> {};

extern template class TBasicStringList<TObject*>;
extern template class TBasicStringList<std::unique_ptr<TObject>>;

} // namespace varnex
