/*
 * Holds the consumers' own code: the shearer's terminal test, the motor's connection property, the
 * lighting line's lamp count and orientation, and the capacitor bank. The bank hides the machine
 * inputs, adds its rated reactive power, checks it together with the voltage, and builds one
 * reactance branch to ground. Properties are added in CreateProperties after the base's.
 * InitControl then gives the lighting line its starting count of 3.
 */
#include "scheme/vx_palette_consumers.h"

#include "platform/format_float.h"
#include "scheme/vx_family_checks.h"

namespace varnex {

// A null property gives an empty text; otherwise the stored value, e.g. 7.4 gives "7.4" and 7
// gives "7".
QString PowerText(TPhysProp* prop) { return prop ? FormatFloat(QStringLiteral("0.#"), prop->GetValue()) : QString(); }

int TVxKobain::GetTerminalAt(int32_t X, int32_t Y)
{
    const TRect r = GetDocRect();
    // Wide sums: a position read from a file may lie anywhere in the 32-bit range.
    const int64_t w = GetWidth(), h = GetHeight();
    // Feed 2 (terminal 1) is on the left edge at or below the vertical middle. E.g. top 100 and
    // height 40 accept Y from 120 down.
    if (X == r.Left && Y >= r.Top + h * 4 / 8)
        return 1;
    // It is also on the top edge from the horizontal middle rightwards; any other point gives
    // terminal 0.
    if (X >= r.Left + w * 4 / 8 && Y == r.Top)
        return 1;
    return 0;
}

void TVxMotor::CreateProperties()
{
    TVxPaletteElement::CreateProperties();
    ConnectProp = AddProp<TConnectMotorProp>(QStringLiteral("Подключение"));
}

void TVxLineOsv::CreateProperties()
{
    TVxPaletteElement::CreateProperties();
    CountProp = AddProp<TIntProp>(QStringLiteral("Количество"));
    CountProp->SetStyle(psVisible | psNoRepaint);
    OrientationProp = AddProp<TOrientationProp>(QStringLiteral("Положение"));
}

void TVxLineOsv::PropChanged(TPropList* props, TCustomProp* prop)
{
    // The guard tells whether the base's handling destroyed the element, so the repaint runs only
    // on a live one.
    TLiveGuard alive(LiveTracker());
    TVxPaletteElement::PropChanged(props, prop);
    // The count's style asks no repaint of the property machinery, but the
    // symbol draws as many lamps: the element repaints itself.
    if (alive && prop && prop == CountProp)
        Invalidate();
}

void TVxLineOsv::InitControl()
{
    TVxPaletteElement::InitControl();
    CountProp->SetValue(3);
}

// ---------------------------------------------------------------------------
// Capacitor bank

void TVxKondens::CreateProperties()
{
    TVxPaletteElement::CreateProperties();
    // Of the machine inputs the bank keeps only the rated voltage.
    HideProps({Input.PNom, Input.IPusk, Input.Cos, Input.Kpd, Input.Kspr});
    QProp = AddProp<T_kVar_Prop>(QStringLiteral("Q ном"));
}

QString TVxKondens::GetParamsText() const
{
    return QStringLiteral("Q=") + QProp->GetDisplayValue() + QStringLiteral("   Uном=") + Input.UNom->GetDisplayValue();
}

QString TVxKondens::GetParamText(int n) const
{
    if (n == 0)
        return QProp->GetDisplayValue();
    if (n == 1)
        return Input.UNom->GetDisplayValue();
    return {};
}

bool TVxKondens::CheckParams(TVirtMashParams& Params)
{
    return CheckRequiredProps({QProp, Input.UNom}, Params.Errors, MessageID());
}

void TVxKondens::BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef)
{
    TVirtNode* node = AddNode(Nodes, 0, nfLoad | nfInput);
    // Only place 1 is bound to the bank's node for short-circuit points; every other place gets
    // none.
    AttachPointsKZ([node](int32_t place) { return place == 1 ? node : nullptr; });
    const double u = NearestStdVoltage(Input.UNom->ToSI());
    node->UNom = u;
    const double q = std::fabs(QProp->ToSI());
    // The reactance is -U²/|Q|, capacitive whatever the sign of Q. E.g. u = 1000 V after rounding
    // and q = 50 000 var give 0 - 20j ohm.
    AddBranch(Branches, 0, node, GroundRef, bfLoad | bfNoFault, CMake(0, u * u / -q));
}

TPoint TVxKondens::GetSborkaInPoint() { return {GetLeft() + GetWidth() / 2, GetTop()}; }

TPoint TVxKondens::GetSborkaOutPoint() { return {GetLeft() + GetWidth() / 2, GetTop()}; }

} // namespace varnex
