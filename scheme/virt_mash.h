#pragma once

#include "platform/string_list.h"
#include "scheme/complex_matrix.h"
#include "scheme/virt_mash_type.h"
#include "scheme/vx_element_intf.h"

#include <QString>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

class QObject;

namespace varnex {

class TObject;

// The run record the caller fills. The three lists receive the messages of the
// run, each with the element it concerns as the entry's object.
struct TVirtMashParams {
    QObject* Owner = nullptr;          // the caller's main window
    QObject* CaptionControl = nullptr; // gets "Результаты расчета        " + the document caption in its "text"
    TStringList Errors;                // "e00"/"w00" texts, report tab "Ошибки"
    TStringList Protections;           // protection checks, tab "Защиты"
    TStringList Losses;                // voltage checks, tab "Потери"
    bool UseMotor = false;             // motors feed short circuits
    double KCh = 0.0;                  // required protection sensitivity
    int32_t UUp = 110;                 // upper voltage limit, per cent
    int32_t UDown = 90;                // lower voltage limit, per cent
    double UUpFactor = 1.1;            // UUp / 100, set by Run
    double UDownFactor = 0.9;          // UDown / 100, set by Run
};

// What the machine needs from the scheme it calculates: the walk over the data
// layer's elements and lines, the short-circuit points and the document caption.
// The scheme panel provides it; tests provide networks built by hand.
class IVirtMashScheme {
public:
    virtual ~IVirtMashScheme() = default;
    // Short-circuit points get their two fault currents set to 0; every other
    // element gets ClearResults and then ClearCalcLinks.
    virtual void ClearElements() = 0;
    // Every element with an attached line, then every line: CheckParams and, when
    // it reports nothing, BuildCircuit into Branches and Nodes.
    virtual void BuildElements(TVirtMashParams& Params, TVirtBranchStore& Branches, TVirtNodeStore& Nodes,
                               TVirtNode* GroundRef) = 0;
    // UpdateBranchText of every element of the data layer.
    virtual void UpdateBranchTexts() = 0;
    // Sets the point's "I кз 3ф" and "I кз 2ф" from currents in amperes.
    virtual void SetPointKZResults(TVxPointKZ* Point, double I3, double I2) = 0;
    // Caption of the document window being calculated.
    virtual QString GetDocumentCaption() const = 0;
};

// A source of the network: a source branch, or with "UseMotor" a motor branch.
struct TVirtSource {
    TComplex J;                  // source current in base units
    TVirtBranch* Branch = nullptr;
    TVirtNode* Node = nullptr;   // Branch's Node1
    uint8_t IsMotor = 0;
};
using TVirtSourceList = std::vector<TVirtSource>;

// Constants of the calculation.
inline constexpr double VirtBaseVoltage = 6300.0;
inline constexpr double VirtBaseEmf = 3637.3066958946424;        // 6300 / sqrt(3)
inline constexpr double VirtZeroImpedanceAdmittance = 1000000.0;
inline constexpr double VirtFaultAdmittance = 1e12;
inline constexpr double VirtTwoPhaseRatio = 0.7835467939002064;
inline constexpr double VirtVoltageThreshold = 1e-4;
// Relative tolerance of "not above" in the protection-zone walk.
inline constexpr double VirtZoneLevelTolerance = 1e-9;

// Turns a scheme into its equivalent network, checks it, solves the normal mode
// and the three- and two-phase short circuits at every node, and finds the
// smallest fault current of every protected zone.
class TVirtMash {
public:
    TVirtMash();
    ~TVirtMash();
    TVirtMash(const TVirtMash&) = delete;
    TVirtMash& operator=(const TVirtMash&) = delete;

    // True when the scheme was calculated; false when building or checking it
    // reported errors (in Params.Errors). EMatrix propagates for a singular network.
    bool Run(IVirtMashScheme* APanel, TVirtMashParams& AParams);

    void Clear();
    bool BuildNetwork();
    bool CheckTopology();
    void PropagateVoltage(TVirtNode* Node, TVirtBranch* FromBranch);
    void GetNeighbours(TVirtNode* Node, TVirtBranch* Except, TVirtBranchList* BranchList, TVirtNodeList* NodeList) const;
    static TVirtNode* OtherNode(TVirtNode* Node, TVirtBranch* Branch);

    void ReduceToBase();
    void BuildAdmittance();
    static void StampBranch(TCMatrix& AY, const TVirtBranch* B);
    void SolveNormalMode();
    // Sum over ActiveSources of Z[i][S.Node.Index] * S.J; 0 for an index outside 1..n.
    TComplex NodeVoltage(int32_t i) const;
    TVirtNode* NodeByIndex(int32_t i);
    void CalcShortCircuits();
    void ScaleToNominal();
    void CalcProtectionZones();
    void WalkProtectionZone(TVirtNode* N, TVirtBranch* B, TVirtBranch* P);
    static void UpdateZoneMinimum(TVirtBranch* B, TVirtBranch* P);
    void WriteResults();
    void CheckResults();

    // Adds "e00"/"w00" text to a list with the owner element as the entry's object.
    static void AddMessage(TStringList& List, const QString& Text, IVxElement* Owner);

    IVxElement* OwnerOf(TVirtBranch* B) const { return B ? B->Owner : nullptr; }

    IVirtMashScheme* Panel = nullptr;
    TVirtMashParams* Params = nullptr;
    TVirtNode Ground;
    TVirtNode* GroundRef = &Ground;
    TVirtBranchStore Branches; // the records of the run, owned here
    TVirtNodeStore Nodes;
    TVirtSourceList* ActiveSources = &Sources;
    TVirtSourceList Sources;
    TVirtSourceList FaultSources;
    TCMatrix* ActiveJ = &FaultJ;
    TCMatrix J, FaultJ, Y, Z, U;

private:
    void DistributeFaultCurrent(TVirtNode* N, TComplex Uf, const std::vector<TComplex>& Faulted,
                                TVirtBranchList& Touched);
    void DropBranch(TVirtBranch* B);
    void DropNode(TVirtNode* N);
    void FreeRecords();
    std::vector<IVxElement*> OwnersOnce() const;

    // Records dropped during the run: unlinked at once, freed with the others at
    // the next Clear, so that no element can be left with a freed record.
    TVirtBranchStore FDroppedBranches;
    TVirtNodeStore FDroppedNodes;
    // States (node, branch, zone) already walked in the current source walk.
    std::set<std::tuple<const TVirtNode*, const TVirtBranch*, const TVirtBranch*>> FWalked;
};

// The program's one calculation machine, made on first use.
TVirtMash& VirtMash();

} // namespace varnex
