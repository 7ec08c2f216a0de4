#pragma once

// Properties that refer to other objects: the layer of an object, a referenced
// scheme, a link to an object or one of its properties (connectors, clones),
// and a connector end's link point.

#include "platform/geometry.h"
#include "vector/custom_prop.h"
#include "vector/value_props.h"

#include <QString>
#include <functional>
#include <memory>

namespace varnex {

class TFlexControl;
class TFlexCustomScheme;
class TFlexControlOwner;
class TFlexSchemes;

// The layer of an object, by name. For an object of a panel a new name moves
// it to that layer; for other owners a plain string.
class TLayerProp : public TStrProp {
    VARNEX_CLASS(TLayerProp, TStrProp)
public:
    TLayerProp();

    QString GetValue() override;
    void SetValue(const QString& value) override;
    void GetEnumList(QStringList& list) override;

private:
    TFlexControl* OwnerControl() const;
};

// A referenced scheme, by name.
class TSchemeRefProp : public TCustomProp {
    VARNEX_CLASS(TSchemeRefProp, TCustomProp)
public:
    TSchemeRefProp();
    ~TSchemeRefProp() override;

    TFlexCustomScheme* Value() const { return FValue; }
    void SetValue(TFlexCustomScheme* value);
    virtual TFlexSchemes* GetSchemes();

    QString GetDisplayValue() override;
    void SetDisplayValue(const QString& text) override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;
    void GetEnumList(QStringList& list) override;

private:
    void SchemeFree(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info);
    TFlexCustomScheme* FValue = nullptr;
    std::unique_ptr<TNotifyLink> FLink;
};

using TLinkPropNotifyEvent = std::function<void(TNotifyLink* Sender, TNotifyLink* Source, const TNotifyLinkInfo& Info)>;

// A link to an object, or to one of its properties, written as a reference path.
class TLinkProp : public TCustomProp {
    VARNEX_CLASS(TLinkProp, TCustomProp)
public:
    TLinkProp();
    ~TLinkProp() override;

    TFlexControl* LinkedControl() const { return FLinkedControl; }
    TCustomProp* LinkedProp() const { return FLinkedProp; }
    void SetLinkedControl(TFlexControl* control);
    void SetLinkedProp(TCustomProp* prop);

    QString GetDisplayValue() override;
    void SetDisplayValue(const QString& text) override;
    void SetPropValue(const QString& name, const TVariant& value) override;
    TVariant GetPropValue(const QString& name) override;

    TLinkPropNotifyEvent OnLinkNotify;
    TLinkPropNotifyEvent OnLinkFree;

protected:
    // Ties the own notify link to the new target (the property's link when a
    // property is given, else the object's).
    virtual bool Link(TFlexControl* control, TCustomProp* prop);
    virtual void LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info);
    virtual void LinkFree(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info);
    TFlexControl* OwnerControl() const;
    TNotifyLink* OwnLink() const { return FLink.get(); }

private:
    void SetFromText(const QString& text);
    void Unlink();
    TFlexControl* FLinkedControl = nullptr;
    TCustomProp* FLinkedProp = nullptr;
    TNotifyLink* FTarget = nullptr;
    std::unique_ptr<TNotifyLink> FLink;
    QString FText;
    bool FTextInvalid = true;
    bool FWithDocument = false;
};

// A connector end: a link to an object plus the end's point in document units,
// which the linked object moves with itself.
class TLinkPointProp : public TLinkProp {
    VARNEX_CLASS(TLinkPointProp, TLinkProp)
public:
    // For the property list of a document object (the control): raises
    // "Can't create link prop" without one.
    explicit TLinkPointProp(TFlexControl* control);
    ~TLinkPointProp() override;

    const TPoint& LinkPoint() const { return FLinkPoint; }
    void SetLinkPoint(const TPoint& point);
    // The point the linked object moves (its attached link end).
    TPoint* LinkPointRef() { return &FLinkPoint; }
    int LinkIndex() const { return FLinkIndex; }

protected:
    bool Link(TFlexControl* control, TCustomProp* prop) override;
    void LinkNotify(TNotifyLink* sender, TNotifyLink* source, const TNotifyLinkInfo& info) override;

private:
    TFlexControl* FControl;
    TPoint FLinkPoint;
    TPoint FNotifiedPoint;
    bool FHasNotifiedPoint = false;
    int FLinkIndex = -1;
};

// Calls visit with every link property that links an object to target, and
// the object that holds it (other than target).
void ForEachLinkTo(TFlexControl* target, const std::function<void(TLinkProp& link, TFlexControl& owner)>& visit);

} // namespace varnex
