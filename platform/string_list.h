#pragma once

#include "platform/object.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace varnex {

// A list of strings, each carrying an object pointer. The list does not own the
// objects unless OwnsObjects is set. Look-ups by text are case-insensitive unless
// CaseSensitive is set.
class TStringList {
public:
    struct TItem {
        QString String;
        TObject* Object = nullptr;
    };

    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    ~TStringList();

    int Count() const { return static_cast<int>(FItems.size()); }
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& s);
    TObject* Objects(int index) const;
    void SetObjects(int index, TObject* obj);

    int Add(const QString& s) { return AddObject(s, nullptr); }
    int AddObject(const QString& s, TObject* obj);
    void Insert(int index, const QString& s, TObject* obj = nullptr);
    void Delete(int index);
    void Clear();
    void Move(int from, int to);
    void Assign(const TStringList& other); // strings and objects (never owned by the copy)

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
    bool OwnsObjects = false;
    std::function<void()> OnChange;

private:
    void CheckIndex(int index) const;
    void Changed();
    bool SameText(const QString& a, const QString& b) const;

    std::vector<TItem> FItems;
};

} // namespace varnex
