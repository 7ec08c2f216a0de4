#pragma once

// Stand-ins of scheme elements and lines for the tests of the object bases and
// the scheme panel: an element with two link points (top and bottom middle),
// a line, and a label that links to one object.

#include "scheme/vx_control_base.h"
#include "vector/link_props.h"

#include <QString>

namespace varnex::test {

// A 10 x 8 mm element with terminals at the middle of its top and bottom edges.
class TTestElement : public TVxControlBase {
    VARNEX_FLEX_CONTROL(TTestElement, TVxControlBase)
public:
    static constexpr int32_t W = 40000;
    static constexpr int32_t H = 32000;
    static bool GetPaletteCaption(int index, QString& caption)
    {
        caption = index == 0 ? QStringLiteral("Тест") : QString::fromUtf8("Выключатель");
        return index == 0 || index == 1;
    }
    int GetLinkPointCount() override { return 2; }
    TPoint GetLinkPoint(int index) override { return index == 0 ? TPoint{W / 2, 0} : TPoint{W / 2, H}; }
    int DefaultLabels = 0;
    int DefaultParams = 0;
    void CreateDefaultLabel() override { ++DefaultLabels; }
    void LoadDefaultParams() override { ++DefaultParams; }

protected:
    using TVxControlBase::TVxControlBase;
    void InitControl() override
    {
        WidthProp->SetValue(W);
        HeightProp->SetValue(H);
        TVxControlBase::InitControl();
    }
};

class TTestLine : public TVxConnectorBase {
    VARNEX_FLEX_CONTROL(TTestLine, TVxConnectorBase)
public:
    static bool GetPaletteCaption(int index, QString& caption)
    {
        caption = index == 0 ? QStringLiteral("Тест") : QString::fromUtf8("Кабель");
        return index == 0 || index == 1;
    }

protected:
    using TVxConnectorBase::TVxConnectorBase;
};

// A label that names one object through its "Link" property.
class TTestLabel : public TVxLinkTextBase {
    VARNEX_FLEX_CONTROL(TTestLabel, TVxLinkTextBase)
public:
    TLinkProp* LinkProp = nullptr;

protected:
    using TVxLinkTextBase::TVxLinkTextBase;
    void CreateProperties() override
    {
        TVxLinkTextBase::CreateProperties();
        LinkProp = AddProp<TLinkProp>(QStringLiteral("Link"));
    }
};

inline void RegisterSchemeTestClasses()
{
    RegisterControlClass(ControlClassOf<TTestElement>());
    RegisterControlClass(ControlClassOf<TTestLine>());
    RegisterControlClass(ControlClassOf<TTestLabel>());
}

} // namespace varnex::test
