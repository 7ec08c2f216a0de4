#pragma once

// The simple property kinds: an item of an enumeration, a Boolean, a signed or
// unsigned 32-bit integer, a double, a string, a list of strings, and binary
// data kept by the owner.

#include "vector/custom_prop.h"

#include <QStringList>
#include <functional>

namespace varnex {

class TEnumProp : public TCustomProp {
    VARNEX_CLASS(TEnumProp, TCustomProp)
public:
    TEnumProp();

    int32_t EnumIndex() const { return LinkedIndex ? *LinkedIndex : FEnumIndex; }
    virtual void SetEnumIndex(int32_t index); // not range-checked
    // Sets the index without the change protocol: for the defaults of a new
    // object, when nothing can see them change.
    void InitEnumIndex(int32_t index)
    {
        if (LinkedIndex)
            *LinkedIndex = index;
        FEnumIndex = index;
    }
    // An outside integer the index is kept in (written through, read back).
    int32_t* LinkedIndex = nullptr;
    void AddItem(const QString& name);
    int GetItemCount() const { return static_cast<int>(Items().size()); }
    const QStringList& Items() const { return FSharedItems ? *FSharedItems : FItems; }

    // The current item's name; "" when the index names no item.
    QString GetDisplayValue() override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;
    void GetEnumList(QStringList& list) override;

protected:
    // Uses a list of items that outlives the property (a static one), without
    // a copy or a count of its users; copied on the first AddItem.
    void ShareItems(const QStringList* items)
    {
        FSharedItems = items;
        FItems.clear();
    }

private:
    int32_t FEnumIndex = 0;
    QStringList FItems;
    const QStringList* FSharedItems = nullptr;
};

class TBoolProp : public TEnumProp {
    VARNEX_CLASS(TBoolProp, TEnumProp)
public:
    TBoolProp();

    bool GetValue() const { return EnumIndex() != 0; }
    void SetValue(bool value) { SetEnumIndex(value ? 1 : 0); }
    void InitValue(bool value) { InitEnumIndex(value ? 1 : 0); }

    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;
};

class TIntProp : public TCustomProp {
    VARNEX_CLASS(TIntProp, TCustomProp)
public:
    TIntProp();

    // Inline: the painting of a document reads every object's position and
    // size through here.
    int32_t GetValue()
    {
        if (OnGetValue) [[unlikely]]
            return HookedValue();
        return LinkedValue ? *LinkedValue : FValue;
    }
    void SetValue(int32_t value);
    // An outside integer the value is kept in (written through, read back).
    int32_t* LinkedValue = nullptr;
    std::function<void(TIntProp* Sender, int32_t& Value)> OnGetValue;

    QString GetDisplayValue() override;
    void SetDisplayValue(const QString& text) override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;

private:
    int32_t HookedValue();

    int32_t FValue = 0;
};

class TLongWordProp : public TCustomProp {
    VARNEX_CLASS(TLongWordProp, TCustomProp)
public:
    TLongWordProp();

    uint32_t GetValue() const { return FValue; }
    virtual void SetValue(uint32_t value);

    QString GetDisplayValue() override;
    void SetDisplayValue(const QString& text) override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;

private:
    uint32_t FValue = 0;
};

class TDoubleProp : public TCustomProp {
    VARNEX_CLASS(TDoubleProp, TCustomProp)
public:
    TDoubleProp();

    double GetValue() const { return FValue; }
    void SetValue(double value);

    QString GetDisplayValue() override;
    void SetDisplayValue(const QString& text) override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;

private:
    double FValue = 0;
};

class TStrProp : public TCustomProp {
    VARNEX_CLASS(TStrProp, TCustomProp)
public:
    TStrProp();

    virtual void SetValue(const QString& value);
    virtual QString GetValue();
    std::function<void(TStrProp* Sender, QString& Value)> OnGetValue;

    QString GetDisplayValue() override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;

protected:
    const QString& StoredValue() const { return FValue; }

private:
    QString FValue;
};

class TStrListProp : public TCustomProp {
    VARNEX_CLASS(TStrListProp, TCustomProp)
public:
    TStrListProp();

    int GetCount() const { return static_cast<int>(FLines.size()); }
    const QStringList& Lines() const { return FLines; }
    // The lines joined by CR LF, without a break after the last.
    QString GetText() const;
    // Replaces the lines from text split at its line breaks (always a change).
    void SetText(const QString& text);

    QString GetDisplayValue() override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;

private:
    QStringList FLines;
};

// The same behaviour as its parent; a class of its own for user data.
class TUserDataProp : public TStrListProp {
    VARNEX_CLASS(TUserDataProp, TStrListProp)
public:
};

// Binary data kept by the owner, reached through the two events.
class TDataProp : public TCustomProp {
    VARNEX_CLASS(TDataProp, TCustomProp)
public:
    TDataProp();

    std::function<void(TDataProp* Sender, TVariant& Value)> OnGetData;
    std::function<void(TDataProp* Sender, const TVariant& Value)> OnSetData;

    QString GetDisplayValue() override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;
};

} // namespace varnex
