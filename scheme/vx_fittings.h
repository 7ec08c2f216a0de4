#pragma once

// Fittings: the earthing switch and the arrester of a scheme. They carry a
// type and a designation and are shown with labels like the elements, but take
// no part in the calculation, make no default label and load nothing from the
// catalogue.

#include "scheme/vx_control_base.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_prop.h"

namespace varnex {

// "Направление": the side the symbol's lead comes from. Documents store the item text.
class TArmaturaDirectionProp : public TEnumProp {
    VARNEX_CLASS(TArmaturaDirectionProp, TEnumProp)
public:
    TArmaturaDirectionProp();
};

// Index values of "Направление".
enum TArmaturaDirection : int32_t { adNone = 0, adLeft = 1, adRight = 2 };

// Declares a fitting class: its control class, create cursor and palette captions.
#define VARNEX_VX_FITTING(Name, Parent)                                                                                \
    VARNEX_VX_PALETTE_CLASS(Name, Parent)                                                                              \
                                                                                                                       \
private:

class TVxArmatura : public TVxControlBase {
    VARNEX_VX_FITTING(TVxArmatura, TVxControlBase)
public:
    static QString ClassGroupCaption() { return QStringLiteral("Арматура"); }
    static QString ClassCaption() { return {}; }

    TGroupProp* GroupProp = nullptr;       // "Группа"
    TClassProp* ClassProp = nullptr;       // "Элемент"
    TStrProp* TypeProp = nullptr;          // "Тип", a plain text
    TStrProp* DesignationProp = nullptr;   // "Обозначение"
    TListLabelsProp* LabelsProp = nullptr; // "Метки"
    // Every fitting has a lead; its last property chooses the side it comes from.
    TArmaturaDirectionProp* DirectionProp = nullptr; // "Направление"

    int32_t GetDirection() const { return DirectionProp->EnumIndex(); }
    void SetDirection(int32_t value) { DirectionProp->SetEnumIndex(value); }

    void CreateDefaultLabel() override {}
    void LoadDefaultParams() override {}

protected:
    using TVxControlBase::TVxControlBase;
    void CreateProperties() override;
};

// "Заземлитель": 7 x 6 mm.
class TVxArmaturaZeml : public TVxArmatura {
    VARNEX_VX_FITTING(TVxArmaturaZeml, TVxArmatura)
public:
    static QString ClassCaption() { return QStringLiteral("Заземлитель"); }

    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;

protected:
    using TVxArmatura::TVxArmatura;
    void InitControl() override;
};

// "Разрядник": 4 x 6 mm.
class TVxArmaturaRazr : public TVxArmatura {
    VARNEX_VX_FITTING(TVxArmaturaRazr, TVxArmatura)
public:
    static QString ClassCaption() { return QStringLiteral("Разрядник"); }

    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;

protected:
    using TVxArmatura::TVxArmatura;
    void InitControl() override;
};

// Registers the fittings (control classes and create cursors, not the element
// list) in the order earthing switch, arrester.
void RegisterFittingClasses();

} // namespace varnex
