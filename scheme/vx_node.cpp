#include "scheme/vx_node.h"

#include "platform/canvas.h"
#include "shapes/shape_utils.h"

#include <utility>

namespace varnex {

namespace {

constexpr int32_t UnitsPerMm = 4000;

} // namespace

// ---------------------------------------------------------------------------
// TVxNode0

void TVxNode0::CreateProperties()
{
    TVxElementBase::CreateProperties();
    UInProp = AddProp<T_V_Prop>(QStringLiteral("U вх"), true);
}

void TVxNode0::InitControl()
{
    TVxElementBase::InitControl();
    Ports = 1;
}

void TVxNode0::BuildCircuit(TVirtBranchStore&, TVirtNodeStore& Nodes, TVirtNode*)
{
    TVirtNode* node = AddNode(Nodes, 0, nfBus);
    AttachPointsKZ([node](int32_t place) { return place == 1 ? node : nullptr; });
}

void TVxNode0::WriteResults()
{
    if (TVirtNode* node = CalcNodes[0])
        UInProp->SetValue(CAbs(node->ULine));
}

// ---------------------------------------------------------------------------
// TVxCabelMufta

void TVxCabelMufta::CreateProperties()
{
    TVxNode0::CreateProperties();
    OrientationProp = AddProp<TOrientationProp>(QStringLiteral("Положение"));
}

void TVxCabelMufta::InitControl()
{
    WidthProp->SetValue(6 * UnitsPerMm);
    HeightProp->SetValue(3 * UnitsPerMm);
    TVxNode0::InitControl();
}

TPoint TVxCabelMufta::GetLinkPoint(int index)
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (Vertical())
        return index == 0 ? TPoint{w / 2, 0} : TPoint{w / 2, h};
    return index == 0 ? TPoint{0, h / 2} : TPoint{w, h / 2};
}

void TVxCabelMufta::PropChanged(TPropList* props, TCustomProp* prop)
{
    TLiveGuard alive(LiveTracker());
    if (prop == OrientationProp && GetWidth() > 0 && GetHeight() > 0) {
        // The size follows the orientation: the long side lies or stands.
        const bool vertical = Vertical();
        const int32_t w = GetWidth();
        const int32_t h = GetHeight();
        if ((w > h) == vertical) {
            const uint8_t ws = WidthProp->Style();
            const uint8_t hs = HeightProp->Style();
            WidthProp->SetStyle(static_cast<uint8_t>(ws & ~psReadOnly));
            HeightProp->SetStyle(static_cast<uint8_t>(hs & ~psReadOnly));
            SetWidth(h);
            if (alive)
                SetHeight(w);
            if (alive) {
                WidthProp->SetStyle(ws);
                HeightProp->SetStyle(hs);
            }
        }
    }
    if (alive)
        TVxNode0::PropChanged(props, prop);
}

void TVxCabelMufta::Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext&)
{
    PenProp->Setup(&canvas, ShapeScale(this));
    canvas.Brush().Style = bsClear;
    canvas.Rectangle(paintRect);
}

} // namespace varnex
