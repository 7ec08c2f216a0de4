#pragma once

// The concrete elements and lines of the palette. Each takes its calculation
// from its family and its caption, size, link points and symbol from its row
// of the class table; the few with behaviour of their own say so here.

#include "scheme/vx_cable.h"
#include "scheme/vx_node.h"
#include "scheme/vx_palette_element.h"
#include "scheme/vx_reaktor.h"
#include "scheme/vx_source.h"

namespace varnex {

// ---------------------------------------------------------------------------
// Sources and reactors

// "Питающая подстанция": a box with its type, "S ист" and "U ист".
class TVxPodst : public TVxPaletteElement<TVxPodst, TVxSource0> {
    VARNEX_VX_ELEMENT(TVxPodst, TVxSource0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
    void GetSymbolStyle(TVxSymbolStyle& style) override;
};

// "Источник": a circle with a downward arrow.
class TVxSource : public TVxPaletteElement<TVxSource, TVxSource0> {
    VARNEX_VX_ELEMENT(TVxSource, TVxSource0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

class TVxReaktor : public TVxPaletteElement<TVxReaktor, TVxReaktor0> {
    VARNEX_VX_ELEMENT(TVxReaktor, TVxReaktor0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

class TVxReaktorDouble : public TVxPaletteElement<TVxReaktorDouble, TVxReaktorDouble0> {
    VARNEX_VX_ELEMENT(TVxReaktorDouble, TVxReaktorDouble0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

// ---------------------------------------------------------------------------
// Lines

// "Перемычка": a jumper between two elements, a branch of 1e-6 ohm without
// cable parameters, catalogue, label or checks.
class TVxPeremych : public TVxCable0 {
    VARNEX_VX_ELEMENT(TVxPeremych, TVxCable0)
public:
    static QString ClassCaption() { return QStringLiteral("Перемычка"); }

    QString GetParamsText() const override;
    QString GetParamText(int n) const override;
    int GetParamCount() const override { return 2; }
    bool CheckParams(TVirtMashParams&) override { return false; }
    bool BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes) override;
    void CheckResults(TVirtMashParams&) override {}
    void LoadDefaultParams() override {}
    void CreateDefaultLabel() override {}

protected:
    using TVxCable0::TVxCable0;
    void InitControl() override;
};

// ---------------------------------------------------------------------------
// Nodes: couplings, boxes and the roll-out cell

// "Кабельная муфта": lying ("Положение" horizontal, 6 x 3 mm) or standing.
class TVxCabelMufta : public TVxPaletteElement<TVxCabelMufta, TVxNode0> {
    VARNEX_VX_ELEMENT(TVxCabelMufta, TVxNode0)
public:
    TOrientationProp* OrientationProp = nullptr; // "Положение"

protected:
    using TVxPaletteElement::TVxPaletteElement;
    void CreateProperties() override;
    TEnumProp* OrientationProperty() const override { return OrientationProp; }
};

class TVxTrMufta : public TVxPaletteElement<TVxTrMufta, TVxNode0> {
    VARNEX_VX_ELEMENT(TVxTrMufta, TVxNode0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

class TVx4Mufta : public TVxPaletteElement<TVx4Mufta, TVxNode0> {
    VARNEX_VX_ELEMENT(TVx4Mufta, TVxNode0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

class TVxKabYaschik : public TVxPaletteElement<TVxKabYaschik, TVxNode0> {
    VARNEX_VX_ELEMENT(TVxKabYaschik, TVxNode0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
};

// "Кабельная коробка": the box with its type.
class TVxKabKorobka99 : public TVxPaletteElement<TVxKabKorobka99, TVxNode0> {
    VARNEX_VX_ELEMENT(TVxKabKorobka99, TVxNode0)
protected:
    using TVxPaletteElement::TVxPaletteElement;
    void GetSymbolStyle(TVxSymbolStyle& style) override;
};

// "Выкатная ячейка": standing (up, down: 4 x 5 mm) or lying (right, left).
class TVxSalazk : public TVxPaletteElement<TVxSalazk, TVxNode0> {
    VARNEX_VX_ELEMENT(TVxSalazk, TVxNode0)
public:
    TOrientation4Prop* OrientationProp = nullptr; // "Положение"

protected:
    using TVxPaletteElement::TVxPaletteElement;
    void CreateProperties() override;
    TEnumProp* OrientationProperty() const override { return OrientationProp; }
};

} // namespace varnex
