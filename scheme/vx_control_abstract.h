#pragma once

// What the scheme panel asks of the objects it treats specially: elements,
// lines, value labels, short-circuit points and the symbol primitives. Every
// such object is an IFlexControl (its owner, its properties and the selection
// highlight); elements and lines are also an IFlexControlPen (their pen and
// their default label). A caller asks with dynamic_cast.
//
// The four abstract classes put the interfaces on the vector core's object,
// connector and text; the bases (vx_control_base.h) fill them in.

#include "shapes/flex_connector.h"
#include "shapes/flex_text.h"
#include "vector/flex_control.h"
#include "vector/graphic_props.h"

namespace varnex {

class TFlexControlOwner;
class TPropList;

// {5C5E782C-FE85-4DEC-8A87-98B205570627}
class IFlexControl {
public:
    // The owner of the object (the scheme panel; none for an object without one).
    virtual TFlexControlOwner* GetOwner() = 0;
    virtual TPropList* GetProps() = 0;
    // The selection highlight: a view state, never part of the document.
    virtual void SetHighlight(bool value) = 0;
    virtual bool GetHighlight() = 0;

protected:
    ~IFlexControl() = default;
};

// {AC2B7A84-0731-4A88-ACA1-A5D19BE268B4}
class IFlexControlPen : public IFlexControl {
public:
    // The "Pen" property (never stored, its changes never undone).
    virtual TPenProp* GetPen() = 0;
    virtual void SetPenWidth(int32_t width) = 0;
    virtual int32_t GetPenWidth() = 0;
    // Adds the object's default value label.
    virtual void CreateDefaultLabel() = 0;

protected:
    ~IFlexControlPen() = default;
};

// Elements: a document object with a pen.
class TVxControlAbstract : public TFlexControl, public IFlexControlPen {
    VARNEX_FLEX_CONTROL(TVxControlAbstract, TFlexControl)
public:
    TFlexControlOwner* GetOwner() override { return Owner(); }
    TPropList* GetProps() override { return &Props(); }
    void SetHighlight(bool) override {}
    bool GetHighlight() override { return false; }
    TPenProp* GetPen() override { return nullptr; }
    void SetPenWidth(int32_t) override {}
    int32_t GetPenWidth() override { return 0; }
    void CreateDefaultLabel() override {}
    // Fills the object's parameters with its catalogue defaults.
    virtual void LoadDefaultParams() {}

protected:
    using TFlexControl::TFlexControl;
};

// Lines: a connector with a pen.
class TVxConnectorAbstract : public TFlexConnector, public IFlexControlPen {
    VARNEX_FLEX_CONTROL(TVxConnectorAbstract, TFlexConnector)
public:
    TFlexControlOwner* GetOwner() override { return Owner(); }
    TPropList* GetProps() override { return &Props(); }
    void SetHighlight(bool) override {}
    bool GetHighlight() override { return false; }
    TPenProp* GetPen() override { return nullptr; }
    void SetPenWidth(int32_t) override {}
    int32_t GetPenWidth() override { return 0; }
    void CreateDefaultLabel() override {}
    virtual void LoadDefaultParams() {}

protected:
    using TFlexConnector::TFlexConnector;
};

// Value labels: a text that shows one property of another object.
class TVxLinkTextAbstract : public TFlexText, public IFlexControl {
    VARNEX_FLEX_CONTROL(TVxLinkTextAbstract, TFlexText)
public:
    TFlexControlOwner* GetOwner() override { return Owner(); }
    TPropList* GetProps() override { return &Props(); }
    void SetHighlight(bool) override {}
    bool GetHighlight() override { return false; }
    // The user may drag the label by itself.
    virtual bool IsMovable() { return false; }

protected:
    using TFlexText::TFlexText;
};

// Short-circuit points.
class TVxPointKZAbstract : public TFlexControl, public IFlexControl {
    VARNEX_FLEX_CONTROL(TVxPointKZAbstract, TFlexControl)
public:
    TFlexControlOwner* GetOwner() override { return Owner(); }
    TPropList* GetProps() override { return &Props(); }
    void SetHighlight(bool) override {}
    bool GetHighlight() override { return false; }

protected:
    using TFlexControl::TFlexControl;
};

} // namespace varnex
