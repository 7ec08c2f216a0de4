#pragma once

#include "scheme/calc/complex_matrix.h"
#include "scheme/calc/sparse_lu.h"
#include "scheme/calc/virt_mash_type.h"
#include "scheme/calc/vx_element_intf.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QObject;

namespace varnex {

namespace test {
struct TVirtMashAccess;
}

// One message of a run: its text ("e00..." error, "w00..." warning) and the ID of
// the element it concerns (0: the whole scheme). The ID, not a pointer, lets the
// report find the element later, or find that it is gone.
struct TVirtMessage {
    QString Text;
    int32_t ElementID = 0;
};

class TVirtMessageList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raise std::out_of_range for an index outside the list.
    const QString& Strings(int Index) const { return FItems.at(static_cast<size_t>(Index)).Text; }
    int32_t ElementIDs(int Index) const { return FItems.at(static_cast<size_t>(Index)).ElementID; }
    void Add(const QString& Text, int32_t ElementID = 0) { FItems.push_back(TVirtMessage{Text, ElementID}); }
    void Clear() { FItems.clear(); }
    QStringList ToStringList() const
    {
        QStringList list;
        for (const TVirtMessage& m : FItems)
            list.append(m.Text);
        return list;
    }

private:
    std::vector<TVirtMessage> FItems;
};

// The run record the caller fills. The three lists receive the messages of the run.
struct TVirtMashParams {
    QObject* Owner = nullptr; // the caller's main window
    // Called at the start of a run with "Результаты расчета        " + the document
    // caption, when set; the caller shows it where it wants.
    std::function<void(const QString&)> OnCaption;
    TVirtMessageList Errors;      // "e00"/"w00" texts, report tab "Ошибки"
    TVirtMessageList Protections; // protection checks, tab "Защиты"
    TVirtMessageList Losses;      // voltage checks, tab "Потери"
    bool UseMotor = false;        // motors feed short circuits
    double KCh = 0.0;             // required protection sensitivity
    int32_t UUp = 110;            // upper voltage limit, per cent
    int32_t UDown = 90;           // lower voltage limit, per cent
    double UUpFactor = 1.1;       // UUp / 100, set by Run
    double UDownFactor = 0.9;     // UDown / 100, set by Run
};

// What the machine needs from the scheme it calculates: the walk over the data
// layer's elements and lines, the short-circuit points and the document caption.
// The scheme panel provides it; tests provide networks built by hand.
class IVirtMashScheme {
public:
    virtual ~IVirtMashScheme() = default;
    // Short-circuit points get their two fault currents set to 0; every other
    // element gets ClearResults (the records of the last run are still there).
    virtual void ClearElements() = 0;
    // Every element with an attached line, then every line: CheckParams and, when
    // it reports nothing, BuildCircuit into Branches and Nodes.
    virtual void BuildElements(
        TVirtMashParams& Params, TVirtBranchStore& Branches, TVirtNodeStore& Nodes, TVirtNode* GroundRef) = 0;
    // UpdateBranchText of every element of the data layer.
    virtual void UpdateBranchTexts() = 0;
    // Sets the point's "I кз 3ф" and "I кз 2ф" from currents in amperes.
    virtual void SetPointKZResults(IVxPointKZ* Point, double I3, double I2) = 0;
    // Caption of the document window being calculated.
    virtual QString GetDocumentCaption() const = 0;
};

// A scheme that goes away (its document closes) calls TVirtMash::ReleaseScheme
// first: the machine keeps no pointer to it, and frees its records at once.

// A source of the network: a source branch, or with "UseMotor" a motor branch.
struct TVirtSource {
    TComplex J; // source current in base units
    TVirtBranch* Branch = nullptr;
    TVirtNode* Node = nullptr; // Branch's Node1
    uint8_t IsMotor = 0;
};
using TVirtSourceList = std::vector<TVirtSource>;

// Constants of the calculation.
inline constexpr double VirtBaseVoltage = 6300.0;
inline constexpr double VirtBaseEmf = 3637.3066958946424; // 6300 / sqrt(3)
inline constexpr double VirtZeroImpedanceAdmittance = 1000000.0;
inline constexpr double VirtFaultAdmittance = 1e12;
inline constexpr double VirtTwoPhaseRatio = 0.7835467939002064;
inline constexpr double VirtVoltageThreshold = 1e-4;
// The largest branch impedance (ohm) the network takes: its square, and so its
// admittance, is still an ordinary double.
inline constexpr double VirtMaxBranchImpedance = 1e150;
// The network is numerically singular when one step of refinement moves a normal
// voltage by more than this share of the base EMF.
inline constexpr double VirtSingularChange = 1e-2;
// So is one whose normal voltage exceeds the base EMF this many times: a part of it is
// tuned to resonance within a millionth.
inline constexpr double VirtSingularVoltage = 1e6;
// The faulted voltages from one solve carry errors of up to about 1e-11 of the
// normal voltages in networks of a thousand nodes. A difference between a
// neighbour's faulted voltage and the fault's below this share of the neighbour's
// normal voltage would keep fewer than 9 good digits: the fault's voltages are then
// refined once.
inline constexpr double VirtRefineRatio = 1e-2;
// So is a fault whose current is below this, in amperes of the base.
inline constexpr double VirtRefineCurrent = 1.0;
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

    // The scheme is going away: the records of its last run are freed now,
    // without asking it, and the machine forgets it.
    void ReleaseScheme(IVirtMashScheme* Scheme);

    // The other end of Branch seen from Node; none for a branch that joins a node to
    // itself or does not end at Node.
    static TVirtNode* OtherNode(TVirtNode* Node, TVirtBranch* Branch);
    // Fills either list (each emptied first) with the branches of Node other than
    // Except and, at the same positions, their other ends.
    void GetNeighbours(
        TVirtNode* Node, TVirtBranch* Except, TVirtBranchList* BranchList, TVirtNodeList* NodeList) const;

    // Adds the text to a list with the owner element's ID (0 without an owner).
    static void AddMessage(TVirtMessageList& List, const QString& Text, IVxElement* Owner);

    IVirtMashScheme* Panel = nullptr;
    TVirtMashParams* Params = nullptr;
    TVirtNode Ground;
    TVirtNode* GroundRef = &Ground;
    TVirtBranchStore Branches; // the records of the run, owned here
    TVirtNodeStore Nodes;
    TVirtSourceList Sources;
    TVirtSourceList FaultSources;
    TCMatrix J, FaultJ, U; // columns of n: source currents, with motors, normal voltages

private:
    friend struct test::TVirtMashAccess;

    // The steps of a run, in order.
    void Clear();
    bool BuildNetwork();
    bool CheckTopology();
    void PropagateVoltage(TVirtNode* Node, TVirtBranch* FromBranch);
    void ReduceToBase();
    void BuildAdmittance();
    void SolveNormalMode();
    // The node with index i (1-based); the ground node for any other i.
    TVirtNode* NodeByIndex(int32_t i);
    void CalcShortCircuits();
    void ScaleToNominal();
    void CalcProtectionZones();
    // The zone of protection P takes V when it is its first or a smaller current.
    static void UpdateZoneMinimum(TVirtBranch* P, double V);
    void WriteResults();
    void CheckResults();

    void DistributeFaultCurrent(
        TVirtNode* N, TComplex Uf, const std::vector<TComplex>& Faulted, TVirtBranchList& Touched);
    void FreeRecords();
    std::vector<IVxElement*> OwnersOnce() const;

    // The admittance matrix as branch contributions, its factorisation, the
    // sources' injections (0-based by node index) and the normal-mode voltages.
    std::vector<TSparseEntry> FAdmittance;
    TSparseLU FFactor;
    std::vector<TComplex> FSourceInjection, FNormal;
    // The scheme whose records the machine holds (the one last built).
    IVirtMashScheme* FRecordsScheme = nullptr;
    // Records dropped during the run: unlinked at once (their handles find
    // nothing from then on), freed with the others at the next Clear.
    TVirtBranchStore FDroppedBranches;
    TVirtNodeStore FDroppedNodes;
};

// The program's one calculation machine, made on first use.
TVirtMash& VirtMash();

} // namespace varnex
