#include "scheme/calc/virt_mash.h"

#include "platform/float_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace varnex {

namespace {

const double Sqrt3 = std::sqrt(3.0);

// The number as the format "0.#" shows it.
QString FormatOneDecimal(double v) { return FormatFloatDecimals(v, 1); }

bool IsFinite(TComplex a) { return std::isfinite(a.Re) && std::isfinite(a.Im); }

// A branch's normal-mode voltage drop no larger than this share of the larger
// of its ends' voltages is the rounding of those voltages (a few units in their
// last place), not a drop: the solution does not determine a current from it,
// so the drop and the current are taken as zero. Drops that carry a current,
// even through a jumper, stay far above it.
constexpr double RoundingDrop = 8 * std::numeric_limits<double>::epsilon();

// Which neighbours of a faulted node lie in a part of the network that
// reaches the rest only through the faulted node and holds no injection (no
// source, and no motor when motors feed faults): an unfed part. No current
// enters such a part but what its own branches to ground draw, so its
// voltages are the fault's voltage times fixed factors (the same for the
// normal mode and for the column of the inverse): for a node r there,
// x[r] = x[i] z[r] / z[i], with no difference of large numbers. A part that
// has no branch to ground either (an unloaded pocket) sits exactly at the
// fault's voltage. Formed through the rank-one change, these voltages would be
// small differences of large numbers (rounding noise that would need a
// refining solve).
//
// The parts a node's removal leaves are found from one depth-first walk (by a
// stack, not by recursion: networks have thousands of nodes) with the lowest
// entry time each subtree reaches by a back branch: a child subtree that
// reaches no higher than the node is cut off by it.
enum TNearPart : uint8_t { npFed, npUnfed, npPocket };

class TPartFinder {
public:
    // Nodes 0 .. n-1; the branches between two of them as pairs of indexes;
    // per node whether it has an injection and whether it has a branch to ground.
    TPartFinder(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& links, const std::vector<bool>& injected,
        const std::vector<bool>& shunted)
        : FEntry(N(n), -1), FExit(N(n), -1), FLow(N(n), 0), FCount(N(n)), FRest(N(n)), FRoot(N(n), -1),
          FChildStart(N(n) + 1, 0)
    {
        // The branches of every node, compressed.
        std::vector<int32_t> start(N(n) + 1, 0), adjacent(2 * links.size());
        for (const auto& [a, b] : links) {
            ++start[N(a) + 1];
            ++start[N(b) + 1];
        }
        for (int32_t v = 0; v < n; ++v)
            start[N(v) + 1] += start[N(v)];
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (const auto& [a, b] : links) {
            adjacent[N(fill[N(a)]++)] = b;
            adjacent[N(fill[N(b)]++)] = a;
        }
        std::vector<int32_t> parent(N(n), -1), next(N(n), 0);
        std::vector<std::vector<int32_t>> childrenOf(N(n));
        int32_t clock = 0;
        std::vector<int32_t> stack;
        for (int32_t root = 0; root < n; ++root) {
            if (FEntry[N(root)] >= 0)
                continue;
            FEntry[N(root)] = FLow[N(root)] = clock++;
            FRoot[N(root)] = root;
            next[N(root)] = start[N(root)];
            stack.push_back(root);
            while (!stack.empty()) {
                const int32_t v = stack.back();
                if (next[N(v)] < start[N(v) + 1]) {
                    const int32_t w = adjacent[N(next[N(v)]++)];
                    if (FEntry[N(w)] < 0) {
                        FEntry[N(w)] = FLow[N(w)] = clock++;
                        FRoot[N(w)] = root;
                        parent[N(w)] = v;
                        childrenOf[N(v)].push_back(w);
                        next[N(w)] = start[N(w)];
                        stack.push_back(w);
                    } else {
                        FLow[N(v)] = std::min(FLow[N(v)], FEntry[N(w)]);
                    }
                    continue;
                }
                // All of v's subtree is walked.
                stack.pop_back();
                FExit[N(v)] = clock - 1;
                FCount[N(v)].Injected += injected[N(v)] ? 1 : 0;
                FCount[N(v)].Shunted += shunted[N(v)] ? 1 : 0;
                if (const int32_t p = parent[N(v)]; p >= 0) {
                    FLow[N(p)] = std::min(FLow[N(p)], FLow[N(v)]);
                    FCount[N(p)].Add(FCount[N(v)], 1);
                }
            }
        }
        // The children of each node in entry order, and the counts of what is
        // left of its part of the network beside the subtrees it cuts off.
        for (int32_t v = 0; v < n; ++v) {
            FChildStart[N(v) + 1] = FChildStart[N(v)] + static_cast<int32_t>(childrenOf[N(v)].size());
            TCount rest = FCount[N(FRoot[N(v)])];
            rest.Add(FCount[N(v)], -1);
            for (int32_t c : childrenOf[N(v)]) {
                FChildren.push_back(c);
                if (FLow[N(c)] < FEntry[N(v)])
                    rest.Add(FCount[N(c)], 1);
            }
            FRest[N(v)] = rest;
        }
    }

    // The part that r, a neighbour of i, lies in once i is taken out.
    TNearPart PartOf(int32_t i, int32_t r) const
    {
        const TCount* part = &FRest[N(i)];
        if (FEntry[N(r)] > FEntry[N(i)] && FEntry[N(r)] <= FExit[N(i)]) {
            // Below i: in the subtree of one of its children.
            const auto first = FChildren.begin() + FChildStart[N(i)], last = FChildren.begin() + FChildStart[N(i) + 1];
            const auto at = std::upper_bound(
                first, last, FEntry[N(r)], [this](int32_t entry, int32_t c) { return entry < FEntry[N(c)]; });
            if (at == first)
                return npFed;
            const int32_t c = *(at - 1);
            if (FLow[N(c)] >= FEntry[N(i)])
                part = &FCount[N(c)];
        }
        if (part->Injected != 0)
            return npFed;
        return part->Shunted == 0 ? npPocket : npUnfed;
    }

private:
    struct TCount {
        int64_t Injected = 0, Shunted = 0;
        void Add(const TCount& other, int64_t sign)
        {
            Injected += sign * other.Injected;
            Shunted += sign * other.Shunted;
        }
    };
    static size_t N(int32_t v) { return static_cast<size_t>(v); }

    std::vector<int32_t> FEntry, FExit, FLow;
    std::vector<TCount> FCount; // in the subtree
    std::vector<TCount> FRest;  // in the node's part beside the subtrees it cuts off
    std::vector<int32_t> FRoot;
    std::vector<int32_t> FChildStart, FChildren;
};

} // namespace

TVirtMash::TVirtMash()
{
    Ground.Flags = nfGround;
    Ground.U = 0;
    Ground.UNom = 0;
    Ground.Index = -1;
}

TVirtMash::~TVirtMash()
{
    // The scheme may already be gone: only the records are freed here.
    FreeRecords();
}

void TVirtMash::AddMessage(TVirtMessageList& List, const QString& Text, IVxElement* Owner)
{
    List.Add(Text, Owner ? Owner->GetID() : 0);
}

bool TVirtMash::Run(IVirtMashScheme* APanel, TVirtMashParams& AParams)
{
    Panel = APanel;
    Params = &AParams;
    if (Params->OnCaption && Panel)
        Params->OnCaption(QString::fromUtf8("Результаты расчета        ") + Panel->GetDocumentCaption());
    Params->UUpFactor = Params->UUp / 100.0;
    Params->UDownFactor = Params->UDown / 100.0;
    Clear();
    Params->Errors.Clear();
    Params->Protections.Clear();
    Params->Losses.Clear();
    if (!BuildNetwork())
        return false;
    if (!CheckTopology())
        return false;
    if (Panel)
        Panel->UpdateBranchTexts();
    ReduceToBase();
    BuildAdmittance();
    SolveNormalMode();
    CalcShortCircuits();
    ScaleToNominal();
    CalcProtectionZones();
    WriteResults();
    CheckResults();
    return true;
}

void TVirtMash::FreeRecords()
{
    FFactor.Clear();
    FAdmittance.clear();
    FSourceInjection.clear();
    FNormal.clear();
    Sources.clear();
    FaultSources.clear();
    Branches.clear();
    FDroppedBranches.clear();
    Nodes.clear();
    FDroppedNodes.clear();
}

void TVirtMash::Clear()
{
    // The elements zero their results before the records are freed. The
    // elements of a scheme calculated before keep their results; their handles
    // find nothing once the records are freed.
    FRecordsScheme = nullptr;
    if (Panel)
        Panel->ClearElements();
    FreeRecords();
}

void TVirtMash::ReleaseScheme(IVirtMashScheme* Scheme)
{
    if (!Scheme || (Scheme != FRecordsScheme && Scheme != Panel))
        return;
    if (Scheme == FRecordsScheme) {
        FreeRecords();
        FRecordsScheme = nullptr;
    }
    if (Scheme == Panel)
        Panel = nullptr;
}

bool TVirtMash::BuildNetwork()
{
    if (Panel) {
        FRecordsScheme = Panel;
        Panel->BuildElements(*Params, Branches, Nodes, GroundRef);
    }
    // An impedance whose admittance a double cannot hold (a length or a
    // resistance beyond any network's) would leave the matrix singular with
    // no word of whose value it is: the element is named instead.
    for (TVirtBranch* b : Branches) {
        const double z = std::hypot(b->Z.Re, b->Z.Im);
        if (std::isfinite(b->Z.Re) && std::isfinite(b->Z.Im) && z <= VirtMaxBranchImpedance)
            continue;
        AddMessage(Params->Errors,
            QString::fromUtf8("e00Сопротивление элемента вне пределов расчета Z=") + FormatInvariantFloat(z) +
                QString::fromUtf8(" Ом"),
            b->Owner);
    }
    if (Params->Errors.Count() > 0)
        return false;
    for (TVirtBranch* b : Branches)
        if (HasFlag(b->Flags, bfSource))
            Sources.push_back(TVirtSource{ComplexZero, b, b->Node1, 0});
    // Both texts appear when no element reported an error before them.
    const bool noEarlierErrors = Params->Errors.Count() == 0;
    if (Sources.empty() && noEarlierErrors)
        AddMessage(Params->Errors, QString::fromUtf8("e00Схема не содержит источников "), nullptr);
    if (Branches.empty() && noEarlierErrors)
        AddMessage(Params->Errors, QString::fromUtf8("e00Схема не содержит элементов "), nullptr);
    return Params->Errors.Count() == 0;
}

TVirtNode* TVirtMash::OtherNode(TVirtNode* Node, TVirtBranch* Branch)
{
    if (!Node || !Branch || Branch->Node1 == Branch->Node2)
        return nullptr;
    if (Branch->Node1 == Node)
        return Branch->Node2;
    if (Branch->Node2 == Node)
        return Branch->Node1;
    return nullptr;
}

void TVirtMash::GetNeighbours(
    TVirtNode* Node, TVirtBranch* Except, TVirtBranchList* BranchList, TVirtNodeList* NodeList) const
{
    if (BranchList)
        BranchList->clear();
    if (NodeList)
        NodeList->clear();
    if (!Node)
        return;
    for (TVirtBranch* b : Node->Branches) {
        if (b == Except)
            continue;
        if (BranchList)
            BranchList->push_back(b);
        if (NodeList)
            NodeList->push_back(OtherNode(Node, b));
    }
}

void TVirtMash::PropagateVoltage(TVirtNode* Node, TVirtBranch* FromBranch)
{
    // Depth-first, in the order of each node's branch list: a node's level goes on
    // to the whole of what it energises before its next branch is looked at. The
    // nodes being walked are kept on a stack of our own (a feeder or a mesh can be
    // thousands of nodes deep), each over a copy of its list: energising never
    // changes the lists, but the copy keeps the walk safe whatever a branch does.
    struct TFrame {
        TVirtNode* Node;
        TVirtBranch* From;
        TVirtBranchList Branches;
        size_t Next;
    };
    std::vector<TFrame> frames;
    frames.push_back(TFrame{Node, FromBranch, Node->Branches, 0});
    while (!frames.empty()) {
        TFrame& f = frames.back();
        if (f.Next >= f.Branches.size()) {
            frames.pop_back();
            continue;
        }
        TVirtBranch* b = f.Branches[f.Next++];
        TVirtNode* n = f.Node;
        if (b == f.From || HasFlag(b->Flags, bfSource))
            continue;
        if (HasFlag(b->Flags, bfLoad)) {
            if (b->Node1)
                b->Node1->U = n->U;
            continue;
        }
        TVirtNode* o = OtherNode(n, b);
        if (!o || IsGroundNode(o) || o->U > 0)
            continue;
        if (HasFlag(b->Flags, bfPassThrough) && !HasFlag(o->Flags, nfOwnLevel))
            o->U = n->U;
        else if (HasFlag(o->Flags, nfOutput) && HasFlag(o->Flags, nfOwnLevel))
            o->U = HasFlag(b->Flags, bfTransformer) ? o->UNom : n->U;
        else
            continue;
        frames.push_back(TFrame{o, b, o->Branches, 0}); // f is no longer valid
    }
}

bool TVirtMash::CheckTopology()
{
    // 1. Sources without a voltage take no part.
    Sources.erase(
        std::remove_if(Sources.begin(), Sources.end(), [](const TVirtSource& s) { return !s.Node || s.Node->U <= 0; }),
        Sources.end());
    // 2. Energise from every source.
    for (const TVirtSource& s : Sources)
        PropagateVoltage(s.Node, s.Branch);
    // 3. Drop dead branches.
    Branches.MoveIf(
        [this](TVirtBranch* b) {
            const bool dead =
                !b->Node1 || b->Node1->U <= 0 || (b->Node2 && !IsGroundNode(b->Node2) && b->Node2->U <= 0);
            if (dead)
                UnlinkVirtBranch(b); // freed with the others at the next Clear
            return dead;
        },
        FDroppedBranches);
    // 4. Number the branches.
    for (size_t i = 0; i < Branches.size(); ++i)
        Branches[i]->Index = static_cast<int32_t>(i + 1);
    // 5. Drop dead nodes (every branch of a node without a level is dead and
    // unlinked by now).
    Nodes.MoveIf([](TVirtNode* n) { return n->Branches.empty() || n->U <= 0; }, FDroppedNodes);
    // 6. Number the nodes and reduce to the base voltage.
    for (size_t i = 0; i < Nodes.size(); ++i) {
        Nodes[i]->Index = static_cast<int32_t>(i + 1);
        Nodes[i]->K = VirtBaseVoltage / Nodes[i]->U;
    }
    // 7. Motors as fault sources.
    FaultSources.clear();
    if (Params->UseMotor) {
        FaultSources = Sources;
        for (TVirtBranch* b : Branches)
            if (HasFlag(b->Flags, bfMotor))
                FaultSources.push_back(TVirtSource{ComplexZero, b, b->Node1, 1});
    }
    // 8. Voltage checks.
    const QString volt = QString::fromUtf8(" В");
    for (TVirtBranch* b : Branches) {
        TVirtNode* n1 = b->Node1;
        TVirtNode* n2 = b->Node2;
        const QString name = b->Owner ? b->Owner->GetName() : QString();
        if (HasFlag(b->Flags, bfCable)) {
            if (!n2 || IsGroundNode(n2))
                continue;
            const double d = std::fabs((n1->U - n2->U) / n1->U);
            if (d > 0.1)
                AddMessage(Params->Errors,
                    QString::fromUtf8("e00Неверно подключен кабель U = ") + FormatOneDecimal(n1->U) +
                        QString::fromUtf8(" \\ ") + FormatOneDecimal(n2->U) + volt + name,
                    b->Owner);
            continue;
        }
        auto report = [&](const TVirtNode* n, const char* label) {
            AddMessage(Params->Errors,
                QString::fromUtf8("e00К элементу ") + name + QString::fromUtf8(" подведено недопустимое напряжение ") +
                    QString::fromUtf8("Uном=") + FormatOneDecimal(n->UNom) + volt + QStringLiteral("  ") +
                    QString::fromUtf8(label) + FormatOneDecimal(n->U) + volt + QStringLiteral("  "),
                b->Owner);
        };
        if (n1->UNom > 0 && (n1->U - n1->UNom) / n1->UNom > 0.1)
            report(n1, "Uвх=");
        else if (n2 && !IsGroundNode(n2) && n2->UNom > 0 && (n2->U - n2->UNom) / n2->UNom > 0.1)
            report(n2, "Uвых=");
    }
    // 9.
    if (Sources.empty())
        AddMessage(Params->Errors, QString::fromUtf8("e00Схема не источников "), nullptr);
    if (Branches.empty())
        AddMessage(Params->Errors, QString::fromUtf8("e00Схема не содержит элементов "), nullptr);
    return Params->Errors.Count() == 0;
}

void TVirtMash::ReduceToBase()
{
    for (TVirtBranch* b : Branches) {
        const double k = b->Node1->K;
        b->ZBase = CMake(b->Z.Re * k * k, b->Z.Im * k * k);
        if (CIsZero(b->ZBase)) {
            b->Y = CFromReal(VirtZeroImpedanceAdmittance);
            b->YBase = CFromReal(VirtZeroImpedanceAdmittance);
        } else {
            b->Y = CInv(b->Z);
            b->YBase = CInv(b->ZBase);
        }
    }
}

void TVirtMash::BuildAdmittance()
{
    const int32_t n = static_cast<int32_t>(Nodes.size());
    J.SetSize(n, 1);
    FaultJ.SetSize(n, 1);
    // Every run starts from zero: a column kept from the previous run would act
    // as phantom sources at indexes that are no longer sources.
    J.Fill(ComplexZero);
    FaultJ.Fill(ComplexZero);
    // The admittance matrix as the branches' contributions (zero-based places).
    FAdmittance.clear();
    FAdmittance.reserve(4 * Branches.size());
    for (const TVirtBranch* b : Branches) {
        // A branch joining a node to itself carries no current.
        if (b->Node1 == b->Node2)
            continue;
        const int32_t i = b->Node1->Index - 1;
        FAdmittance.push_back(TSparseEntry{i, i, b->YBase});
        if (b->Node2 && !IsGroundNode(b->Node2)) {
            const int32_t j = b->Node2->Index - 1;
            const TComplex minus = CMake(-b->YBase.Re, -b->YBase.Im);
            FAdmittance.push_back(TSparseEntry{j, j, b->YBase});
            FAdmittance.push_back(TSparseEntry{i, j, minus});
            FAdmittance.push_back(TSparseEntry{j, i, minus});
        }
    }
    for (TVirtSource& s : Sources) {
        s.J = CDivReal(s.Node->J, s.Node->K);
        J.Put(s.Node->Index, 1, s.J);
    }
    if (Params && Params->UseMotor)
        for (TVirtSource& s : FaultSources) {
            s.J = CDivReal(s.Node->J, s.Node->K);
            FaultJ.Put(s.Node->Index, 1, s.J);
        }
}

TVirtNode* TVirtMash::NodeByIndex(int32_t i)
{
    if (i >= 1 && i <= static_cast<int32_t>(Nodes.size()))
        return Nodes[i - 1];
    return &Ground;
}

void TVirtMash::SolveNormalMode()
{
    const int32_t n = static_cast<int32_t>(Nodes.size());
    FFactor.Factorize(n, FAdmittance);
    // Every source record injects its current (two at one node add up).
    FSourceInjection.assign(static_cast<size_t>(n), ComplexZero);
    for (const TVirtSource& s : Sources)
        FSourceInjection[s.Node->Index - 1] = CAdd(FSourceInjection[s.Node->Index - 1], s.J);
    FNormal = FSourceInjection;
    FFactor.Solve(FNormal);
    // One step of refinement shows how well the voltages are determined. Where the
    // network is singular, or so nearly that its voltages are not determined, it
    // moves them by far more than any voltage a network can have; a part behind a
    // switched-off device with a jumper in it (an admittance of 1e-8 beside 1e6) moves
    // by a volt or less. The measure is against the base EMF, so the verdict for a
    // part of the network does not change with what else the network holds.
    std::vector<TComplex> correction(static_cast<size_t>(n));
    std::vector<long double> sumRe(static_cast<size_t>(n)), sumIm(static_cast<size_t>(n));
    // The residual of the equations, formed branch by branch: each branch's current
    // from the difference of its ends' voltages. A part behind a switched-off device
    // with no load in it is held by an admittance a million millions below its
    // neighbours'; the residual of the rows of the matrix would be lost in rounding
    // there (a tenth of a volt), the differences keep it.
    auto residual = [&] {
        for (int32_t r = 0; r < n; ++r) {
            sumRe[r] = FSourceInjection[r].Re;
            sumIm[r] = FSourceInjection[r].Im;
        }
        for (const TVirtBranch* b : Branches) {
            if (b->Node1 == b->Node2)
                continue;
            const int32_t i = b->Node1->Index - 1;
            const bool twoEnds = b->Node2 && !IsGroundNode(b->Node2);
            const TComplex across = twoEnds ? CSub(FNormal[i], FNormal[b->Node2->Index - 1]) : FNormal[i];
            const TComplex current = CMul(b->YBase, across);
            sumRe[i] -= current.Re;
            sumIm[i] -= current.Im;
            if (twoEnds) {
                sumRe[b->Node2->Index - 1] += current.Re;
                sumIm[b->Node2->Index - 1] += current.Im;
            }
        }
        for (int32_t r = 0; r < n; ++r)
            correction[r] = CMake(static_cast<double>(sumRe[r]), static_cast<double>(sumIm[r]));
        FFactor.Solve(correction);
    };
    residual();
    // Where the arithmetic of a small part happens to be exact, the step moves nothing
    // however near singular the part is; its voltages then show it, as the sources
    // divided by what is left of its determinant.
    for (int32_t r = 0; r < n; ++r) {
        const double change = CAbs(correction[r]);
        if (!std::isfinite(change) || !IsFinite(FNormal[r]) || change > VirtSingularChange * VirtBaseEmf)
            throw EMatrix(QString::fromUtf8(SMatrixSingular));
        FNormal[r] = CAdd(FNormal[r], correction[r]);
        if (!(CAbs(FNormal[r]) <= VirtSingularVoltage * VirtBaseEmf))
            throw EMatrix(QString::fromUtf8(SMatrixSingular));
    }
    // A sound network: further steps bring the voltages to the digits doubles hold,
    // each step gaining at least what the first showed was missing.
    for (int step = 0; step < 3; ++step) {
        residual();
        double largest = 0;
        for (int32_t r = 0; r < n; ++r) {
            largest = std::max(largest, CAbs(correction[r]));
            FNormal[r] = CAdd(FNormal[r], correction[r]);
        }
        if (!(largest > 1e-15 * VirtBaseEmf))
            break;
    }
    U.SetSize(n, 1);
    for (int32_t i = 1; i <= n; ++i) {
        const TComplex v = FNormal[i - 1];
        if (!IsFinite(v))
            throw EMatrix(QString::fromUtf8(SMatrixSingular));
        U.Put(i, 1, v);
        TVirtNode* node = NodeByIndex(i);
        node->UBase = v;
        node->UBaseAbs = CAbs(v);
    }
    for (TVirtBranch* b : Branches) {
        // The larger voltage at the branch's ends: its rounding is the least
        // drop the solution tells from none.
        double ends = b->Node1->UBaseAbs;
        if (HasFlag(b->Flags, bfSource)) {
            b->DU = CSub(CFromReal(VirtBaseEmf), b->Node1->UBase);
            ends = std::max(ends, VirtBaseEmf);
        } else if (b->Node2) {
            b->DU = CSub(b->Node1->UBase, b->Node2->UBase);
            ends = std::max(ends, b->Node2->UBaseAbs);
        } else {
            b->DU = ComplexZero;
        }
        // Two ends at one voltage but for rounding (a network without loads,
        // or the part of one that carries none) carry no current: a current
        // from that difference would be noise, shown and checked against
        // ratings as if it were real.
        if (CAbs(b->DU) <= RoundingDrop * ends)
            b->DU = ComplexZero;
        b->I = CMul(b->DU, b->YBase);
    }
}

// The fault at node i adds the shunt yf from i to ground. With z the solution of
// Y z = e_i (column i of the inverse), the faulted inverse is
// Z' = Z - z yf z^T / (1 + yf z[i]) (a rank-one update), so for injections b with
// normal voltages v = Y^-1 b:
//   faulted voltage at i:  x[i] = v[i] / (1 + yf z[i])
//   faulted voltage at r:  x[r] = v[r] - z[r] yf x[i]
// which are the numbers the inverse of the faulted matrix gives, from one solve per
// fault and only where they are used (node i and its neighbours). Where x[r] is a
// small difference of large numbers (behind a large impedance, next to the fault)
// the values used get one step of refinement: the residual of the faulted
// equations, solved through Z' (one more solve).
void TVirtMash::CalcShortCircuits()
{
    const int32_t n = static_cast<int32_t>(Nodes.size());
    const size_t N = static_cast<size_t>(n);
    const bool useMotor = Params && Params->UseMotor;
    const TComplex yf = CFromReal(VirtFaultAdmittance);
    const double c = VirtTwoPhaseRatio;

    // Motors with the sources: the FaultJ column and its normal voltages.
    std::vector<TComplex> motorInjection, motorNormal;
    if (useMotor) {
        motorInjection.resize(N);
        for (int32_t r = 1; r <= n; ++r)
            motorInjection[r - 1] = FaultJ.Get(r, 1);
        motorNormal = motorInjection;
        FFactor.Solve(motorNormal);
    }

    // Unfed parts behind a fault: nodes with an injection or a branch to ground.
    std::vector<std::pair<int32_t, int32_t>> links;
    std::vector<bool> injected(N, false), shunted(N, false);
    for (const TVirtBranch* b : Branches) {
        if (b->Node1 == b->Node2 || b->Node1->Index < 1 || b->Node1->Index > n)
            continue;
        const int32_t a = b->Node1->Index - 1;
        if (b->Node2 && !IsGroundNode(b->Node2) && b->Node2->Index >= 1 && b->Node2->Index <= n)
            links.emplace_back(a, b->Node2->Index - 1);
        else
            shunted[static_cast<size_t>(a)] = true;
    }
    for (size_t r = 0; r < N; ++r)
        if (!CIsZero(FSourceInjection[r]) || (useMotor && !CIsZero(motorInjection[r])))
            injected[r] = true;
    const TPartFinder parts(n, links, injected, shunted);

    // The faults are taken in blocks of a few faulted nodes: their columns of the
    // inverse are solved together, and so are the refining solves of those that
    // need one (the factors are read once for all of them; each column gets the
    // numbers a solve of its own gives). Everything else happens fault by fault,
    // in the order of the nodes.
    constexpr int32_t Batch = 4;
    // One faulted voltage set of a fault of the block: node i's and its
    // neighbours' (Near order), for the sources alone or with the motors.
    struct TFaultVoltages {
        std::vector<TComplex> X;   // [0]: node i, [1 + m]: neighbour m
        std::vector<bool> ByRatio; // neighbour m taken as x[i] z[r] / z[i]
        int32_t Slot = -1;         // its refining solve's column, or -1
    };
    struct TFault {
        TVirtNode* Node = nullptr;
        int32_t I = 0;               // zero-based index
        const TComplex* Z = nullptr; // its column of the inverse
        TComplex Denom;
        std::vector<int32_t> Near;   // zero-based indexes of the neighbours
        std::vector<TNearPart> Part; // the part behind the fault each lies in
        TFaultVoltages Sources, Motors;
    };
    TFault block[Batch];
    std::vector<TComplex> columns(N * Batch), corrections(N * 2 * Batch), full(N);

    // Faulted voltages of fault f for injections b with normal voltages v. Where
    // a neighbour's voltage is a small difference of large numbers (behind a
    // large impedance, next to the fault), the fault gets a refining solve: its
    // residual goes into a column of corrections, solved with the others later.
    int32_t refinements = 0;
    auto solveFault = [&](TFault& f, const std::vector<TComplex>& b, const std::vector<TComplex>& v,
                          TFaultVoltages& out) {
        const int32_t i = f.I;
        const TComplex* z = f.Z;
        const TComplex xi = CDiv(v[i], f.Denom);
        const TComplex ifault = CMul(yf, xi);
        out.X.assign(f.Near.size() + 1, ComplexZero);
        out.ByRatio.assign(f.Near.size(), false);
        out.Slot = -1;
        out.X[0] = xi;
        // A fault current this small is behind a switched-off device: the voltages
        // there are determined by an admittance tiny beside the others.
        bool cancelled = CAbs(ifault) < VirtRefineCurrent;
        for (size_t m = 0; m < f.Near.size(); ++m) {
            const int32_t r = f.Near[m];
            if (f.Part[m] == npPocket) {
                out.X[m + 1] = xi; // exactly: no current flows there
                continue;
            }
            if (f.Part[m] == npUnfed) {
                // A voltage a thousand times below the least one a branch current
                // is taken from: no branch records anything from it, whatever its
                // last digits.
                const TComplex byRatio = CMul(xi, CDiv(z[r], z[i]));
                if (CAbs(byRatio) < 1e-3 * VirtVoltageThreshold) {
                    out.X[m + 1] = byRatio;
                    out.ByRatio[m] = true;
                    continue;
                }
            }
            out.X[m + 1] = CSub(v[r], CMul(z[r], ifault));
            // A branch current comes from x[r] - x[i], and the rounding in x[r] is
            // relative to v[r]. However small the current, it is refined: the least
            // current a branch records is taken over every fault next to it, so
            // rounding noise from an unloaded part would replace a real minimum.
            const double difference = CAbs(CSub(out.X[m + 1], xi));
            if (difference < VirtRefineRatio * CAbs(v[r]))
                cancelled = true;
        }
        if (!cancelled)
            return;
        // The residual of the faulted equations, to be solved through Z.
        out.Slot = refinements++;
        TComplex* residual = &corrections[N * static_cast<size_t>(out.Slot)];
        for (size_t r = 0; r < N; ++r)
            full[r] = CSub(v[r], CMul(z[r], ifault));
        full[static_cast<size_t>(i)] = xi;
        FFactor.Multiply(full.data(), residual);
        for (size_t r = 0; r < N; ++r)
            residual[r] = CSub(b[r], residual[r]);
        residual[i] = CSub(residual[i], CMul(yf, xi));
    };
    // The refinement once the corrections are solved (Z residual): through Z'.
    auto refine = [&](const TFault& f, TFaultVoltages& out) {
        if (out.Slot < 0)
            return;
        const int32_t i = f.I;
        const TComplex* z = f.Z;
        const TComplex* residual = &corrections[N * static_cast<size_t>(out.Slot)];
        const TComplex dxi = CDiv(residual[i], f.Denom);
        out.X[0] = CAdd(out.X[0], dxi);
        for (size_t m = 0; m < f.Near.size(); ++m) {
            const int32_t r = f.Near[m];
            if (f.Part[m] == npPocket)
                out.X[m + 1] = out.X[0];
            else if (out.ByRatio[m])
                out.X[m + 1] = CMul(out.X[0], CDiv(z[r], z[i]));
            else
                out.X[m + 1] = CAdd(out.X[m + 1], CSub(residual[r], CMul(z[r], CMul(yf, dxi))));
        }
    };
    // Faulted voltages by node index (1-based, as DistributeFaultCurrent reads
    // them); only the fault's node and its neighbours are written.
    std::vector<TComplex> faulted(N + 1, ComplexZero), faultedMotor(N + 1, ComplexZero);
    auto scatter = [](const TFault& f, const TFaultVoltages& from, std::vector<TComplex>& to) {
        to[static_cast<size_t>(f.I) + 1] = from.X[0];
        for (size_t m = 0; m < f.Near.size(); ++m)
            to[static_cast<size_t>(f.Near[m]) + 1] = from.X[m + 1];
    };

    struct PointResult {
        IVxPointKZ* Point;
        double I3, I2;
    };
    std::vector<PointResult> points;
    TVirtBranchList touched;

    for (int32_t from = 1; from <= n;) {
        // The next faulted nodes.
        int32_t count = 0;
        for (; from <= n && count < Batch; ++from) {
            TVirtNode* node = NodeByIndex(from);
            if (HasFlag(node->Flags, nfNoFault))
                continue;
            TFault& f = block[count++];
            f.Node = node;
            f.I = from - 1;
            // The neighbours whose voltages the fault's branch currents use.
            f.Near.clear();
            f.Part.clear();
            for (TVirtBranch* b : node->Branches) {
                if (HasFlag(b->Flags, bfNoFault))
                    continue;
                const TVirtNode* o = OtherNode(node, b);
                if (!o || o->Index < 1 || o->Index > n || o->Index == from)
                    continue;
                if (std::find(f.Near.begin(), f.Near.end(), o->Index - 1) == f.Near.end()) {
                    f.Near.push_back(o->Index - 1);
                    f.Part.push_back(parts.PartOf(f.I, o->Index - 1));
                }
            }
        }
        if (count == 0)
            break;
        std::fill(
            columns.begin(), columns.begin() + static_cast<ptrdiff_t>(N * static_cast<size_t>(count)), ComplexZero);
        for (int32_t k = 0; k < count; ++k)
            columns[N * static_cast<size_t>(k) + static_cast<size_t>(block[k].I)] = CFromReal(1.0);
        FFactor.Solve(columns.data(), count);
        refinements = 0;
        for (int32_t k = 0; k < count; ++k) {
            TFault& f = block[k];
            f.Z = &columns[N * static_cast<size_t>(k)];
            f.Denom = CAdd(CFromReal(1.0), CMul(yf, f.Z[f.I]));
            // Sources only, and with the motors.
            solveFault(f, FSourceInjection, FNormal, f.Sources);
            if (useMotor)
                solveFault(f, motorInjection, motorNormal, f.Motors);
        }
        FFactor.Solve(corrections.data(), refinements);

        for (int32_t k = 0; k < count; ++k) {
            TFault& f = block[k];
            TVirtNode* node = f.Node;
            refine(f, f.Sources);
            scatter(f, f.Sources, faulted);
            const TComplex uf = f.Sources.X[0];
            double i3 = CAbs(CMul(uf, yf));
            DistributeFaultCurrent(node, uf, faulted, touched);

            if (!useMotor) {
                if (!std::isfinite(i3))
                    throw EMatrix(QString::fromUtf8(SMatrixSingular));
                node->I3 = i3;
                node->I2 = c * i3;
                for (TVirtBranch* t : touched) {
                    t->IKZ3 = i3;
                    t->IKZ2 = c * i3;
                }
            } else {
                refine(f, f.Motors);
                scatter(f, f.Motors, faultedMotor);
                const TComplex ufm = f.Motors.X[0];
                i3 = CAbs(CMul(ufm, yf));
                if (!std::isfinite(i3))
                    throw EMatrix(QString::fromUtf8(SMatrixSingular));
                node->I3 = i3;
                node->I2 = c * i3;
                for (TVirtBranch* t : touched) {
                    TComplex uo = ComplexZero;
                    if (HasFlag(t->Flags, bfSource))
                        uo = CFromReal(VirtBaseEmf);
                    else if (const TVirtNode* o = OtherNode(node, t); o && o->Index >= 1 && o->Index <= n)
                        uo = faultedMotor[o->Index];
                    const double it = CAbs(CMul(CSub(uo, ufm), t->YBase));
                    t->IKZ3 = it;
                    t->IKZ2 = c * it;
                }
            }
            if (node->PointKZ)
                points.push_back(PointResult{node->PointKZ, node->K * i3, node->K * i3 * c});
        }
    }
    // The points are told only once every node has its currents.
    if (Panel)
        for (const PointResult& p : points)
            Panel->SetPointKZResults(p.Point, p.I3, p.I2);
}

void TVirtMash::DistributeFaultCurrent(
    TVirtNode* N, TComplex Uf, const std::vector<TComplex>& Faulted, TVirtBranchList& Touched)
{
    Touched.clear();
    const int32_t n = static_cast<int32_t>(Nodes.size());
    for (TVirtBranch* b : N->Branches) {
        if (HasFlag(b->Flags, bfNoFault))
            continue;
        if (HasFlag(b->Flags, bfSource)) {
            if (b->IKZMin <= 0)
                b->IKZMin = CAbs(CMul(CSub(CFromReal(VirtBaseEmf), Uf), b->YBase));
            continue;
        }
        const TVirtNode* o = OtherNode(N, b);
        if (!o)
            continue;
        const int32_t oi = o->Index;
        const TComplex uo = (oi >= 1 && oi <= n) ? Faulted[oi] : ComplexZero;
        if (CAbs(uo) < VirtVoltageThreshold)
            continue;
        const double ib = CAbs(CMul(CSub(uo, Uf), b->YBase));
        if (b->IKZMin <= VirtVoltageThreshold || b->IKZMin >= ib) {
            b->IKZMin = ib;
            Touched.push_back(b);
        }
    }
}

void TVirtMash::ScaleToNominal()
{
    for (TVirtNode* n : Nodes) {
        n->ULine = CScale(n->UBase, Sqrt3 / n->K);
        n->I3 *= n->K;
        n->I2 *= n->K;
    }
    for (TVirtBranch* b : Branches) {
        const double k1 = b->Node1->K;
        b->DU = CScale(b->DU, Sqrt3 / k1);
        if (HasFlag(b->Flags, bfTransformer) && b->Node2)
            b->I2Side = CScale(b->I, b->Node2->K);
        b->I = CScale(b->I, k1);
        if (!HasFlag(b->Flags, bfNoFault)) {
            b->IKZ2 *= k1;
            b->IKZ3 *= k1;
        }
    }
}

void TVirtMash::UpdateZoneMinimum(TVirtBranch* P, double V)
{
    if (P->IZoneMin < 0 || V < P->IZoneMin)
        P->IZoneMin = V;
}

// The walk from every source goes downhill through the network: a node N reached
// through branch B in the zone of protection P goes on along every other branch C
// of N whose far end is not above N (up to rounding), except loads, sources, and a
// protection entered from its output side; C starts a zone of its own when it is a
// protection. Every branch reached adds its two-phase fault current (times its
// factor) to the zone's minimum.
//
// What is reached from (N, B) does not depend on the zone it is reached in, except
// where it starts a new zone, so the walk is done on the arrivals (N, B), each once:
// an arrival's value is the least current over what it reaches without leaving its
// zone, found for all arrivals at once over the strongly connected groups of the
// arrivals (a mesh at one level reaches round in circles), without recursion. A
// zone's minimum is the value of the arrival that starts it. The result is the
// minimum over every (node, branch, zone) state that the walk reaches, which is
// what the walk state by state gives, in time and memory proportional to the
// arrivals and the steps between them.
void TVirtMash::CalcProtectionZones()
{
    const size_t arrivals = 2 * Branches.size();
    if (arrivals == 0)
        return;
    // Arrival (node, branch): 2 (Index - 1), plus 1 at the branch's Node2.
    auto arrivalOf = [](const TVirtNode* n, const TVirtBranch* b) {
        return static_cast<size_t>(2 * (b->Index - 1) + (n == b->Node2 ? 1 : 0));
    };
    auto nodeOf = [](const TVirtBranch* b, size_t a) { return (a & 1) ? b->Node2 : b->Node1; };
    auto branchOf = [this](size_t a) { return Branches[a / 2]; };

    constexpr uint32_t unvisited = UINT32_MAX;
    constexpr double none = std::numeric_limits<double>::infinity();
    std::vector<uint32_t> order(arrivals, unvisited), low(arrivals, 0);
    std::vector<uint8_t> open(arrivals, 0);    // on the stack of the group being formed
    std::vector<double> least(arrivals, none); // own current, then what is reached
    std::vector<size_t> groupStack, starts;
    std::vector<uint8_t> started(arrivals, 0);
    uint32_t counter = 0;

    struct TFrame {
        size_t Arrival;
        size_t Next; // the next branch of the node to try
    };
    std::vector<TFrame> frames;

    auto enter = [&](size_t a) {
        order[a] = low[a] = counter++;
        open[a] = 1;
        groupStack.push_back(a);
        const TVirtBranch* b = branchOf(a);
        least[a] = b->IKZ2 * b->Factor;
        frames.push_back(TFrame{a, 0});
    };
    auto addStart = [&](size_t a) {
        if (!started[a]) {
            started[a] = 1;
            starts.push_back(a);
        }
    };

    for (const TVirtSource& s : Sources)
        if (s.Branch && s.Branch->Index >= 1 && s.Node == s.Branch->Node1)
            addStart(arrivalOf(s.Node, s.Branch));

    // Starts found on the way (protections) are walked after the ones before them.
    for (size_t k = 0; k < starts.size(); ++k) {
        if (order[starts[k]] != unvisited)
            continue;
        enter(starts[k]);
        while (!frames.empty()) {
            TFrame& f = frames.back();
            const size_t a = f.Arrival;
            TVirtBranch* in = branchOf(a);
            TVirtNode* n = nodeOf(in, a);
            bool descended = false;
            while (f.Next < n->Branches.size()) {
                TVirtBranch* c = n->Branches[f.Next++];
                if (c == in)
                    continue;
                TVirtNode* o = OtherNode(n, c);
                if (!o || o->UBaseAbs > n->UBaseAbs * (1.0 + VirtZoneLevelTolerance))
                    continue;
                if (HasFlag(c->Flags, bfLoad) || HasFlag(c->Flags, bfSource))
                    continue;
                const bool protective = HasFlag(c->Flags, bfProtective);
                if (protective && HasFlag(n->Flags, nfOutput))
                    continue;
                const size_t w = arrivalOf(o, c);
                if (protective) { // a zone of its own
                    addStart(w);
                    continue;
                }
                if (order[w] == unvisited) {
                    enter(w); // f is no longer valid
                    descended = true;
                    break;
                }
                if (open[w])
                    low[a] = std::min(low[a], order[w]);
                else
                    least[a] = std::min(least[a], least[w]);
            }
            if (descended)
                continue;
            // Every step from a is taken: a closes its group when it heads one.
            frames.pop_back();
            if (low[a] == order[a]) {
                double group = none;
                for (auto it = groupStack.rbegin();; ++it) {
                    group = std::min(group, least[*it]);
                    if (*it == a)
                        break;
                }
                while (true) {
                    const size_t m = groupStack.back();
                    groupStack.pop_back();
                    open[m] = 0;
                    least[m] = group;
                    if (m == a)
                        break;
                }
                if (!frames.empty())
                    least[frames.back().Arrival] = std::min(least[frames.back().Arrival], group);
            } else if (!frames.empty()) {
                // a's group is still open and includes its caller.
                const size_t p = frames.back().Arrival;
                low[p] = std::min(low[p], low[a]);
                least[p] = std::min(least[p], least[a]);
            }
        }
    }
    for (size_t a : starts)
        UpdateZoneMinimum(branchOf(a), least[a]);
}

std::vector<IVxElement*> TVirtMash::OwnersOnce() const
{
    std::vector<IVxElement*> owners;
    std::unordered_set<IVxElement*> seen;
    for (const TVirtBranch* b : Branches)
        if (b->Owner && seen.insert(b->Owner).second)
            owners.push_back(b->Owner);
    // An element whose live records are nodes only (a coupling, a box) has
    // results too: its node's voltage.
    for (const TVirtNode* n : Nodes)
        if (n->Owner && seen.insert(n->Owner).second)
            owners.push_back(n->Owner);
    return owners;
}

void TVirtMash::WriteResults()
{
    for (IVxElement* e : OwnersOnce())
        e->WriteResults();
}

void TVirtMash::CheckResults()
{
    for (IVxElement* e : OwnersOnce())
        e->CheckResults(*Params);
}

TVirtMash& VirtMash()
{
    static TVirtMash machine;
    return machine;
}

} // namespace varnex
