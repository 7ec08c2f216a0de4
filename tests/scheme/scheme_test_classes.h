#pragma once

// Stand-ins of scheme elements and lines for the tests of the object bases and
// the scheme panel: an element with two link points (top and bottom middle),
// a line, and a label that links to one object.

#include "platform/canvas.h"
#include "scheme/vx_control_base.h"
#include "scheme/vx_label_text.h"
#include "scheme/vx_prop.h"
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
    TStrProp* DesignationProp = nullptr;
    T_A_Prop* CurrentProp = nullptr;
    void CreateDefaultLabel() override
    {
        ++DefaultLabels;
        CreateLabelText(this, NameProp, -11000, nullptr, false, false, false, true, -1, -16000);
    }
    void LoadDefaultParams() override { ++DefaultParams; }
    // A frame in the pen's colour with a cross, so that a picture shows the element.
    void Paint(TCanvas& canvas, const TRect& r, const TPaintContext&) override
    {
        TPen pen;
        pen.Color = PenProp->Color();
        pen.Width = 2;
        canvas.SetPen(pen);
        canvas.SetBrush({clWhite, bsClear, {}});
        canvas.Rectangle(r);
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Right, r.Bottom);
    }

protected:
    using TVxControlBase::TVxControlBase;
    void CreateProperties() override
    {
        TVxControlBase::CreateProperties();
        DesignationProp = AddProp<TStrProp>(QString::fromUtf8("Обозначение"));
        CurrentProp = AddProp<T_A_Prop>(QString::fromUtf8("I ном"));
    }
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
    RegisterLabelAndPointClasses();
    RegisterControlClass(ControlClassOf<TTestElement>());
    RegisterControlClass(ControlClassOf<TTestLine>());
    RegisterControlClass(ControlClassOf<TTestLabel>());
}

} // namespace varnex::test
