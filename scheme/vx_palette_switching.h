#pragma once

// The transformers, switching devices and converters of the palette.

#include "scheme/vx_palette_element.h"
#include "scheme/vx_switching.h"
#include "scheme/vx_transformator.h"

namespace varnex {

// The stored value "0.#" ("0" while 0).
QString ValueText(TPhysProp* prop);

// "Передвижная подстанция": a box with its type, power and voltages; its
// designation follows the type.
class TVxPeredPodst : public TVxPaletteElement<TVxPeredPodst, TVxTransformator0> {
    VARNEX_VX_ELEMENT(TVxPeredPodst, TVxTransformator0)
public:
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    bool ChangeRecordsMore(TCustomProp* prop) override;

protected:
    using TVxPaletteElement::TVxPaletteElement;
    void GetSymbolStyle(TVxSymbolStyle& style) override;
};

class TVxTransformator : public TVxPaletteElement<TVxTransformator, TVxTransformator0> {
    VARNEX_VX_ELEMENT(TVxTransformator, TVxTransformator0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

class TVxTransformatorDouble : public TVxPaletteElement<TVxTransformatorDouble, TVxTransformatorDouble0> {
    VARNEX_VX_ELEMENT(TVxTransformatorDouble, TVxTransformatorDouble0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

// "Распределительное устройство": a box with its type, current and voltage.
class TVxRaspredUstr : public TVxPaletteElement<TVxRaspredUstr, TVxCommutator0> {
    VARNEX_VX_ELEMENT(TVxRaspredUstr, TVxCommutator0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
    void GetSymbolStyle(TVxSymbolStyle& style) override;
};

// "Авт. фидерн. выключатель": round, with its contact and rated current; the
// lines of an assembly meet it at the middle of its sides.
class TVxFider : public TVxPaletteElement<TVxFider, TVxCommutator0> {
    VARNEX_VX_ELEMENT(TVxFider, TVxCommutator0)
public:
    TPoint GetSborkaInPoint() override;
    TPoint GetSborkaOutPoint() override;

protected:
    using TVxPaletteElement::TVxPaletteElement;
    void GetSymbolStyle(TVxSymbolStyle& style) override;
};

class TVxPuskApparat : public TVxPaletteElement<TVxPuskApparat, TVxTransCom0> {
    VARNEX_VX_ELEMENT(TVxPuskApparat, TVxTransCom0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
    void GetSymbolStyle(TVxSymbolStyle& style) override;
};

class TVxPuskRuchn : public TVxPaletteElement<TVxPuskRuchn, TVxCommutator0> {
    VARNEX_VX_ELEMENT(TVxPuskRuchn, TVxCommutator0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
    void GetSymbolStyle(TVxSymbolStyle& style) override;
};

// "Магнитный пускатель": the feeder breaker's shape with a contactor.
class TVxMagnPusk : public TVxPaletteElement<TVxMagnPusk, TVxFider> {
    VARNEX_VX_ELEMENT(TVxMagnPusk, TVxFider)
protected:
    using TVxPaletteElement::TVxPaletteElement;
    // The feeder breaker's texts and switched state (the palette layer of
    // this class would paint none).
    void GetSymbolStyle(TVxSymbolStyle& style) override { TVxFider::GetSymbolStyle(style); }
};

class TVxInvertor : public TVxPaletteElement<TVxInvertor, TVxInvertor0> {
    VARNEX_VX_ELEMENT(TVxInvertor, TVxInvertor0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

} // namespace varnex
