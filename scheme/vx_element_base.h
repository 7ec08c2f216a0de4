#pragma once

// The roots of the scheme's electrical elements and of its lines: common
// properties and their storage, terminals ("ports") and link points,
// short-circuit points, the designation label, catalogue values, assembly in a
// row, and the operations through which the calculation reaches them. The
// element families fill the calculation operations in.

#include "scheme/calc/virt_mash.h"
#include "scheme/calc/vx_element_intf.h"
#include "scheme/vx_control_base.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_prop.h"
#include "shapes/flex_connector.h"
#include "vector/flex_control.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace varnex {

class TVxPointKZ;

// Terminal codes: input k is k, output k is k x TerminalOutputStep; 0 is none.
inline constexpr int32_t TerminalOutputStep = 0x10000;
inline int32_t InputCount(uint32_t ports) { return static_cast<int32_t>(ports & 0xFFFF); }
inline int32_t OutputCount(uint32_t ports) { return static_cast<int32_t>(ports >> 16); }

// Declares a scheme element or line class: its control class, and the class
// operations (palette captions, create cursor, group caption, caption, table
// name) answered from the class's static ClassGroupCaption, ClassCaption and
// ClassTableName, the nearest ones up its parents.
#define VARNEX_VX_ELEMENT(Name, Parent)                                                                                \
    VARNEX_VX_PALETTE_CLASS(Name, Parent)                                                                              \
    QString GetGroupCaption() const override { return Name::ClassGroupCaption(); }                                     \
    QString GetCaption() const override { return Name::ClassCaption(); }                                               \
    QString GetTableName() const override { return Name::ClassTableName(); }                                           \
                                                                                                                       \
private:

// What the element and the line bases share: the descriptive properties, the
// storage rules, the result properties and the calculation operations.
class IVxSchemeElement : public IVxElement {
public:
    virtual QString GetGroupCaption() const = 0;
    virtual QString GetTableName() const = 0;
    // Adds an "e00" line for every missing input; true when any was added (the
    // element then takes no part in the network).
    virtual bool CheckParams(TVirtMashParams& Params) = 0;
    // Loads the catalogue row of the class's default key (nothing without the
    // reference-data module or a key).
    virtual void LoadDefaultParams() = 0;
};

// ---------------------------------------------------------------------------
class TVxElementBase : public TVxControlBase, public IVxSchemeElement {
    VARNEX_VX_ELEMENT(TVxElementBase, TVxControlBase)
public:
    static QString ClassGroupCaption() { return {}; }
    static QString ClassCaption() { return {}; }
    static QString ClassTableName() { return {}; }

    // The calculation's records of the last run that built the element, as the
    // handles the run gave out (CalcNode, CalcBranch find the records).
    std::array<TVirtNodeRef, 4> CalcNodes{};
    std::array<TVirtBranchRef, 3> CalcBranches{};
    // Low 16 bits: number of inputs; high 16 bits: number of outputs.
    uint32_t Ports = 0;

    TGroupProp* GroupProp = nullptr;
    TClassProp* ClassProp = nullptr;
    TTypeProp* TypeProp = nullptr;
    TStrProp* DesignationProp = nullptr;
    TListLabelsProp* LabelsProp = nullptr;
    TStrProp* BranchTextProp = nullptr; // "Ветвь": neither shown nor stored

    // Offset from the element's origin of a new short-circuit point at the terminal.
    virtual TPoint GetPointKZPos(int32_t Code);
    // Where the line from the previous copy of an assembly ends, and where the
    // line to the next one starts (document units).
    virtual TPoint GetSborkaInPoint();
    virtual TPoint GetSborkaOutPoint();
    // The class of the lines that join assembled copies (none: no assembly).
    virtual TFlexControlClass GetSborkaLineClass() { return nullptr; }
    QString GetParamsText() const override { return {}; }
    QString GetParamText(int) const override { return {}; }
    int GetParamCount() const override { return 0; }
    // A short-circuit point at the first terminal without one; none when every
    // terminal has one or the element has no terminals.
    virtual TVxPointKZ* AddPointKZ();
    virtual bool CanSborka() { return true; }
    // Count equal elements in a row joined by lines: one step of the history.
    // The copies are made by the owner (IVxSchemeOwner); false when none was
    // made (the class assembles nothing, a count below 2, or an owner that
    // makes no copies).
    virtual bool MakeSborka(int Count, int32_t Spacing, bool Right);
    bool CheckParams(TVirtMashParams&) override { return false; }
    // Makes the element's nodes and branches (only after CheckParams found nothing).
    virtual void BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef);
    // The terminal under a document point: 1 (output side) below 6/10 of the
    // height, else 0.
    virtual int GetTerminalAt(int32_t X, int32_t Y);
    virtual QString GetTerminalName(int Index);
    // The node of a terminal (0 to 2), or none.
    TVirtNode* TerminalNode(int Terminal) const;
    // Node or branch Index of the run, while the run holds it; none when the run
    // dropped it, when its records were freed, or outside any run.
    TVirtNode* CalcNode(int Index) const { return CalcNodes.at(static_cast<size_t>(Index)).Get(); }
    TVirtBranch* CalcBranch(int Index) const { return CalcBranches.at(static_cast<size_t>(Index)).Get(); }

    // IVxElement
    void ClearResults() override;
    void UpdateBranchText() override;
    QString GetName() const override { return TFlexControl::GetName(); }
    int32_t GetID() const override { return static_cast<int32_t>(TFlexControl::GetID()); }
    QString GetTypeText() const override;
    QString GetDesignation() const override;
    void WriteResults() override {}
    void CheckResults(TVirtMashParams&) override {}
    void LoadDefaultParams() override;
    // A label of the name above the element, movable.
    void CreateDefaultLabel() override;

    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override { return 6; }
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass) override;

protected:
    using TVxControlBase::TVxControlBase;
    void CreateProperties() override;
    void InitControl() override;

    // For the families: a node of the element stored at index (appended to Nodes).
    TVirtNode* AddNode(TVirtNodeStore& Nodes, int Index, uint32_t Flags);
    TVirtBranch* AddBranch(
        TVirtBranchStore& Branches, int Index, TVirtNode* Node1, TVirtNode* Node2, uint32_t Flags, TComplex Z);
    // Attaches each short-circuit point of the element to the node NodeOfPlace
    // gives for its place (a point whose place gives none stays unattached).
    void AttachPointsKZ(const std::function<TVirtNode*(int32_t Place)>& NodeOfPlace);
    // The element's ID for the run's messages.
    int32_t MessageID() const { return GetID(); }

    // A two-terminal element's input node 0 and output node 1 (nfInput, and
    // OutputFlags), with the short-circuit points at its input and its output
    // attached to them.
    std::pair<TVirtNode*, TVirtNode*> AddInOutNodes(TVirtNodeStore& Nodes, uint32_t OutputFlags);
    // A device that is switched on and off (a switching device, a converter):
    // its two nodes, a switch output, at the standard level nearest UNom
    // (volts) and, only while switched on, the closed device's protective
    // branch 0 between them.
    void BuildSwitchedCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes, double UNom, bool SwitchedOn);
    // The results of node Index of the run into the properties given (none
    // may be left out): its line voltage and three- and two-phase fault
    // currents. Nothing outside a run.
    void WriteNodeResults(int Index, TPhysProp* U, TPhysProp* I3 = nullptr, TPhysProp* I2 = nullptr);
    // The protected zone's results of branch 0 of the run: the least fault
    // current of the zone ("I авар"; none found is written as 0) and the
    // protection's sensitivity to it from the setting "I уст".
    void WriteZoneResults(TPhysProp* IZone, TPhysProp* Kch, TPhysProp* ISetting);
};

// ---------------------------------------------------------------------------
// The elements with one input above and two outputs below (the double reactor,
// the split-winding transformer): three terminals and link points, and the
// outputs' short-circuit points beside the lower corners. Not a class of the
// class tree of its own: its elements keep TVxElementBase as their parent class.
class TVxSplitElementBase : public TVxElementBase {
public:
    // 0 (input) in the upper half, else 1 in the left half, else 2.
    int GetTerminalAt(int32_t X, int32_t Y) override;
    QString GetTerminalName(int Index) override;
    int GetLinkPointCount() override { return 3; }
    TPoint GetPointKZPos(int32_t Code) override;

protected:
    using TVxElementBase::TVxElementBase;
    // One input, two outputs.
    void InitControl() override;
};

// ---------------------------------------------------------------------------
class TVxLineBase : public TVxConnectorBase, public IVxSchemeElement {
    VARNEX_VX_ELEMENT(TVxLineBase, TVxConnectorBase)
public:
    static QString ClassGroupCaption() { return {}; }
    static QString ClassCaption() { return {}; }
    static QString ClassTableName() { return {}; }

    // The nodes at the line's ends and its branch, as the handles the last run
    // that built the line gave out (CalcNode, CalcBranch find the records).
    std::array<TVirtNodeRef, 2> CalcNodes{};
    TVirtBranchRef CalcBranchRef;

    TGroupProp* GroupProp = nullptr;
    TClassProp* ClassProp = nullptr;
    TTypeProp* TypeProp = nullptr;
    TStrProp* DesignationProp = nullptr;
    TListLabelsProp* LabelsProp = nullptr;
    TAutoLinkControlProp* BeginProp = nullptr; // "Начало"
    TAutoLinkControlProp* EndProp = nullptr;   // "Конец"
    TStrProp* BranchTextProp = nullptr;

    QString GetParamsText() const override { return {}; }
    QString GetParamText(int) const override { return {}; }
    int GetParamCount() const override { return 0; }
    bool CheckParams(TVirtMashParams&) override { return false; }
    // Makes the line's branch between the nodes of the elements at its ends;
    // false when the line joins nothing.
    virtual bool BuildCircuit(TVirtBranchStore& Branches, TVirtNodeStore& Nodes);

    // The element linked at the begin (0) or end (1), when it is a scheme element.
    TVxElementBase* LinkedElement(int End) const;
    // The document point of the line's first (0) or last (1) point.
    TPoint EndPoint(int End);

    // The line's branch of the run, while the run holds it; none when the run
    // dropped it, when its records were freed, or outside any run.
    TVirtBranch* CalcBranch() const { return CalcBranchRef.Get(); }
    // The node at the begin (0) or end (1) while the line's branch is in the
    // run; none otherwise.
    TVirtNode* CalcNode(int End) const;

    // IVxElement
    void ClearResults() override;
    void UpdateBranchText() override;
    QString GetName() const override { return TFlexControl::GetName(); }
    int32_t GetID() const override { return static_cast<int32_t>(TFlexControl::GetID()); }
    QString GetTypeText() const override;
    QString GetDesignation() const override;
    void WriteResults() override {}
    void CheckResults(TVirtMashParams&) override {}
    void LoadDefaultParams() override;
    // A label of the type beside the line's second point, movable.
    void CreateDefaultLabel() override;

    void PropChanged(TPropList* props, TCustomProp* prop) override;
    void PropStored(TPropList* props, TCustomProp* prop, const QString& subName, bool& isStored) override;
    void PropHistoryAction(TPropList* props, TCustomProp* prop, THistoryActionClass& actionClass) override;

protected:
    using TVxConnectorBase::TVxConnectorBase;
    void CreateProperties() override;
    void InitControl() override;
    int32_t MessageID() const { return GetID(); }

private:
    void GetLinkEnd(int32_t LinkIndex, TLinkEndInfo& Info);
};

// The short-circuit point as the calculation's records keep it, and back.
IVxPointKZ* ToCalcPoint(TFlexControl* point);
TFlexControl* FromCalcPoint(IVxPointKZ* point);

// Shared by both bases: every result property set to 0; the storage rule of
// the descriptive and physical properties (false: the property is not stored).
void ClearResultProps(TPropList& props);
bool ElementPropStored(TCustomProp* prop, bool isStored);

} // namespace varnex
