#pragma once

// The reference calculation the tests hold the machine to, written from the method's
// formulas apart from the machine's code: it reads only what the network's elements
// and the energising gave (levels, impedances, flags, source currents, the factor of a
// branch) and computes every result into tables of its own, in std::complex and with
// its own elimination, never through the machine's arithmetic, matrices or recording.
//
// Fault voltages come from one of two methods: the plain one, a copy of the admittance
// matrix with the fault shunt factorised in full for every fault; or, for large
// networks, one dense inverse and the fault as a rank-one change of it, every fault's
// voltages refined once against the faulted equations.
#include "scheme/calc/virt_mash.h"

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace varnex::test {

using TCx = std::complex<double>;

// The results of a run, by the machine's node and branch positions.
struct TReferenceResult {
    // Nodes: line voltage at the node's level, fault currents in amperes of its level.
    std::vector<TCx> ULine, UBase;
    std::vector<double> I3, I2;
    // Branches: voltage drop and current at Node1's level, fault currents in amperes of
    // Node1's level, the least fault current seen (in the base), the zone minimum.
    std::vector<TCx> DU, I;
    std::vector<double> IKZ3, IKZ2, IKZMin, IZoneMin;
    // Short-circuit points: three- and two-phase current in amperes.
    std::map<IVxPointKZ*, std::pair<double, double>> Points;
};

// A dense complex matrix, row-major, with an LU factorisation by partial pivoting.
class TRefMatrix {
public:
    explicit TRefMatrix(int n = 0) : N(n), A(static_cast<size_t>(n) * n, TCx(0, 0)) {}
    TCx& operator()(int r, int c) { return A[static_cast<size_t>(r) * N + c]; }
    TCx operator()(int r, int c) const { return A[static_cast<size_t>(r) * N + c]; }
    int Size() const { return N; }

    // Factorises in place; throws when a pivot column is all zero.
    void Factorise()
    {
        Perm.resize(N);
        for (int k = 0; k < N; ++k) {
            int best = k;
            for (int r = k + 1; r < N; ++r)
                if (std::abs((*this)(r, k)) > std::abs((*this)(best, k)))
                    best = r;
            if ((*this)(best, k) == TCx(0, 0))
                throw std::runtime_error("reference: singular admittance matrix");
            Perm[k] = best;
            if (best != k)
                for (int c = 0; c < N; ++c)
                    std::swap((*this)(k, c), (*this)(best, c));
            const TCx pivot = (*this)(k, k);
            for (int r = k + 1; r < N; ++r) {
                TCx& l = (*this)(r, k);
                if (l == TCx(0, 0))
                    continue;
                l /= pivot;
                MulSub(&A[static_cast<size_t>(r) * N], &A[static_cast<size_t>(k) * N], l, k + 1, N);
            }
        }
    }
    // Solves with the factorisation: b becomes the solution.
    void Solve(std::vector<TCx>& b) const
    {
        for (int k = 0; k < N; ++k)
            std::swap(b[k], b[Perm[k]]);
        for (int r = 0; r < N; ++r)
            b[r] -= Dot(&A[static_cast<size_t>(r) * N], b.data(), 0, r);
        for (int r = N - 1; r >= 0; --r) {
            b[r] -= Dot(&A[static_cast<size_t>(r) * N], b.data(), r + 1, N);
            b[r] /= (*this)(r, r);
        }
    }
    // Row r of the matrix times v.
    TCx RowTimes(int r, const std::vector<TCx>& v) const { return Dot(&A[static_cast<size_t>(r) * N], v.data(), 0, N); }

private:
    // Plain double arithmetic: these loops are most of the reference's time.
    static TCx Dot(const TCx* a, const TCx* b, int from, int to)
    {
        const double* x = reinterpret_cast<const double*>(a);
        const double* y = reinterpret_cast<const double*>(b);
        double re = 0, im = 0;
        for (int c = from; c < to; ++c) {
            re += x[2 * c] * y[2 * c] - x[2 * c + 1] * y[2 * c + 1];
            im += x[2 * c] * y[2 * c + 1] + x[2 * c + 1] * y[2 * c];
        }
        return TCx(re, im);
    }
    static void MulSub(TCx* row, const TCx* top, TCx l, int from, int to)
    {
        double* x = reinterpret_cast<double*>(row);
        const double* y = reinterpret_cast<const double*>(top);
        const double lr = l.real(), li = l.imag();
        for (int c = from; c < to; ++c) {
            x[2 * c] -= lr * y[2 * c] - li * y[2 * c + 1];
            x[2 * c + 1] -= lr * y[2 * c + 1] + li * y[2 * c];
        }
    }

    int N;
    std::vector<TCx> A;
    std::vector<int> Perm;
};

class TVirtReference {
public:
    enum class TMethod { Plain, Dense };

    // The machine's records after energising and numbering (a run of the machine, or
    // PrepareNetwork); UseMotor as the run had it.
    TVirtReference(const TVirtMash& m, bool useMotor) : M(m), UseMotor(useMotor) {}

    TReferenceResult Run(TMethod method = TMethod::Plain)
    {
        Setup();
        Normal();
        Faults(method);
        Scale();
        R.IZoneMin = WalkZones(M, Level, R.IKZ2);
        return R;
    }

    // The protection-zone walk as the method states it, state by state: from every
    // source, downhill (a far end not above the node, within a relative 1e-9), never
    // along a load or source branch nor into a protection from its output side, a
    // protection starting its zone; every (node, branch, zone) state once per source
    // walk. Levels by node position, two-phase currents by branch position; returns
    // the zone minima by branch position (-1 where no walk came).
    static std::vector<double> WalkZones(
        const TVirtMash& m, const std::vector<double>& level, const std::vector<double>& ikz2)
    {
        std::vector<double> zone(m.Branches.size(), -1.0);
        std::map<const TVirtBranch*, size_t> pos;
        for (size_t k = 0; k < m.Branches.size(); ++k)
            pos[m.Branches[k]] = k;
        std::map<const TVirtNode*, size_t> nodePos;
        for (size_t k = 0; k < m.Nodes.size(); ++k)
            nodePos[m.Nodes[k]] = k;
        auto levelOf = [&](const TVirtNode* n) {
            const auto it = nodePos.find(n);
            return it == nodePos.end() ? 0.0 : level[it->second];
        };
        auto add = [&](const TVirtBranch* b, const TVirtBranch* p) {
            const double v = ikz2[pos.at(b)] * b->Factor;
            double& z = zone[pos.at(p)];
            if (z < 0 || v < z)
                z = v;
        };
        std::set<std::tuple<const TVirtNode*, const TVirtBranch*, const TVirtBranch*>> seen;
        std::function<void(const TVirtNode*, const TVirtBranch*, const TVirtBranch*)> walk =
            [&](const TVirtNode* n, const TVirtBranch* b, const TVirtBranch* p) {
                if (!seen.insert({n, b, p}).second)
                    return;
                const bool start = (b->Flags & bfSource) && b == p;
                if (!start && (b->Flags & bfProtective))
                    p = b;
                add(b, p);
                for (const TVirtBranch* c : n->Branches) {
                    if (c == b || c->Node1 == c->Node2)
                        continue;
                    const TVirtNode* o = c->Node1 == n ? c->Node2 : c->Node1;
                    if (!o || levelOf(o) > levelOf(n) * (1 + 1e-9))
                        continue;
                    if (c->Flags & (bfLoad | bfSource))
                        continue;
                    if ((c->Flags & bfProtective) && (n->Flags & nfOutput))
                        continue;
                    walk(o, c, p);
                }
            };
        for (const TVirtBranch* b : m.Branches)
            if ((b->Flags & bfSource) && b->Node1) {
                seen.clear();
                walk(b->Node1, b, b);
            }
        return zone;
    }

    // The plain walk without memory and with an exact "not above": false when it does
    // not end within Budget steps (a mesh at one level walks round for ever).
    static bool PlainWalkZones(const TVirtMash& m, std::vector<double>& zone, long Budget = 2000000)
    {
        zone.assign(m.Branches.size(), -1.0);
        std::map<const TVirtBranch*, size_t> pos;
        for (size_t k = 0; k < m.Branches.size(); ++k)
            pos[m.Branches[k]] = k;
        long steps = 0;
        const size_t maxDepth = 2 * m.Branches.size() + 2;
        std::function<bool(const TVirtNode*, const TVirtBranch*, const TVirtBranch*, size_t)> walk =
            [&](const TVirtNode* n, const TVirtBranch* b, const TVirtBranch* p, size_t depth) {
                if (++steps > Budget || depth > maxDepth)
                    return false;
                if (!((b->Flags & bfSource) && b == p) && (b->Flags & bfProtective))
                    p = b;
                double& z = zone[pos.at(p)];
                const double v = b->IKZ2 * b->Factor;
                if (z < 0 || v < z)
                    z = v;
                for (const TVirtBranch* c : n->Branches) {
                    if (c == b || c->Node1 == c->Node2)
                        continue;
                    const TVirtNode* o = c->Node1 == n ? c->Node2 : c->Node1;
                    if (!o || o->UBaseAbs > n->UBaseAbs || (c->Flags & (bfLoad | bfSource)))
                        continue;
                    if ((c->Flags & bfProtective) && (n->Flags & nfOutput))
                        continue;
                    if (!walk(o, c, p, depth + 1))
                        return false;
                }
                return true;
            };
        for (const TVirtBranch* b : m.Branches)
            if ((b->Flags & bfSource) && b->Node1 && !walk(b->Node1, b, b, 0))
                return false;
        return true;
    }

private:
    static constexpr double Base = 6300.0;
    static constexpr double Yfault = 1e12;
    static constexpr double C2 = 0.7835467939002064;
    static constexpr double Threshold = 1e-4;
    static double Emf() { return 6300.0 / std::sqrt(3.0); }
    static TCx Cx(TComplex a) { return TCx(a.Re, a.Im); }

    int IndexOf(const TVirtNode* n) const
    {
        const auto it = NodeAt.find(n);
        return it == NodeAt.end() ? -1 : it->second;
    }
    // The far end of b from n: none for a branch on one node or not at n.
    static const TVirtNode* Far(const TVirtNode* n, const TVirtBranch* b)
    {
        if (b->Node1 == b->Node2)
            return nullptr;
        return b->Node1 == n ? b->Node2 : (b->Node2 == n ? b->Node1 : nullptr);
    }

    void Setup()
    {
        N = static_cast<int>(M.Nodes.size());
        const size_t nb = M.Branches.size();
        NodeAt.clear();
        K.assign(N, 1.0);
        for (int k = 0; k < N; ++k) {
            NodeAt[M.Nodes[k]] = k;
            K[k] = Base / M.Nodes[k]->U;
        }
        Yb.assign(nb, TCx(0, 0));
        for (size_t k = 0; k < nb; ++k) {
            const TVirtBranch* b = M.Branches[k];
            const double k1 = K[IndexOf(b->Node1)];
            const TCx z = Cx(b->Z) * (k1 * k1);
            Yb[k] = z == TCx(0, 0) ? TCx(1e6, 0) : 1.0 / z;
        }
        Y = TRefMatrix(N);
        for (size_t k = 0; k < nb; ++k) {
            const TVirtBranch* b = M.Branches[k];
            if (b->Node1 == b->Node2)
                continue;
            const int i = IndexOf(b->Node1);
            Y(i, i) += Yb[k];
            const int j = IndexOf(b->Node2);
            if (j >= 0) {
                Y(j, j) += Yb[k];
                Y(i, j) -= Yb[k];
                Y(j, i) -= Yb[k];
            }
        }
        // Sources feed the normal mode and the faults; with UseMotor the fault column
        // has the motors' starting currents too (a later record at a node replaces it).
        Jsrc.assign(N, TCx(0, 0));
        Jfault.assign(N, TCx(0, 0));
        for (const TVirtBranch* b : M.Branches)
            if (b->Flags & bfSource) {
                const int i = IndexOf(b->Node1);
                Jsrc[i] += Cx(b->Node1->J) / K[i];
                Jfault[i] = Cx(b->Node1->J) / K[i];
            }
        for (const TVirtBranch* b : M.Branches)
            if (b->Flags & bfMotor) {
                const int i = IndexOf(b->Node1);
                Jfault[i] = Cx(b->Node1->J) / K[i];
            }
        R = TReferenceResult{};
        R.ULine.assign(N, 0.0);
        R.UBase.assign(N, 0.0);
        R.I3.assign(N, 0.0);
        R.I2.assign(N, 0.0);
        R.DU.assign(nb, 0.0);
        R.I.assign(nb, 0.0);
        R.IKZ3.assign(nb, 0.0);
        R.IKZ2.assign(nb, 0.0);
        R.IKZMin.assign(nb, 0.0);
    }

    void Normal()
    {
        TRefMatrix lu = Y;
        lu.Factorise();
        U0 = Jsrc;
        lu.Solve(U0);
        // Jumpers (1e6) beside switched-off devices (1e-6) leave the voltages of a plain
        // elimination a few digits short: refined against the residual formed branch by
        // branch (the current of each from the difference of its ends' voltages, which
        // rounding leaves intact where the voltages are nearly equal) until it is
        // rounding.
        for (int step = 0; step < 8; ++step) {
            std::vector<TCx> res = Jsrc;
            for (size_t k = 0; k < M.Branches.size(); ++k) {
                const TVirtBranch* b = M.Branches[k];
                if (b->Node1 == b->Node2)
                    continue;
                const int i = IndexOf(b->Node1), j = IndexOf(b->Node2);
                const TCx current = Yb[k] * (j >= 0 ? U0[i] - U0[j] : U0[i]);
                res[i] -= current;
                if (j >= 0)
                    res[j] += current;
            }
            lu.Solve(res);
            double largest = 0;
            for (int r = 0; r < N; ++r) {
                U0[r] += res[r];
                largest = std::max(largest, std::abs(res[r]));
            }
            if (largest <= 1e-13 * Emf())
                break;
        }
        R.UBase = U0;
        Level.assign(N, 0.0);
        for (int k = 0; k < N; ++k)
            Level[k] = std::abs(U0[k]);
        for (size_t k = 0; k < M.Branches.size(); ++k) {
            const TVirtBranch* b = M.Branches[k];
            const TCx u1 = U0[IndexOf(b->Node1)];
            TCx du(0, 0);
            if (b->Flags & bfSource)
                du = Emf() - u1;
            else if (b->Node2) {
                const int j = IndexOf(b->Node2);
                du = u1 - (j >= 0 ? U0[j] : TCx(0, 0));
            }
            R.DU[k] = du;
            R.I[k] = du * Yb[k];
        }
    }

    // Faulted voltages at every node for the sources, and for sources and motors.
    void FaultVoltages(TMethod method, int i, std::vector<TCx>& x, std::vector<TCx>& xm)
    {
        if (method == TMethod::Plain) {
            TRefMatrix f = Y;
            f(i, i) += Yfault;
            f.Factorise();
            x = Jsrc;
            f.Solve(x);
            xm = Jfault;
            f.Solve(xm);
            return;
        }
        // Y + yf e_i e_i^T: with z = Y^-1 e_i (column i of the inverse), x = v - z yf v_i /
        // (1 + yf z_i); then one step against the faulted equations' residual, through the
        // same formula, at the fault and its neighbours (the voltages the results use).
        std::vector<TCx> z(N);
        for (int r = 0; r < N; ++r)
            z[r] = Zinv(r, i);
        const TCx denom = 1.0 + Yfault * z[i];
        std::vector<int> used{i};
        for (const TVirtBranch* b : M.Nodes[i]->Branches)
            if (const TVirtNode* o = Far(M.Nodes[i], b); o && IndexOf(o) >= 0)
                used.push_back(IndexOf(o));
        auto solveFaulted = [&](const std::vector<TCx>& b, const std::vector<TCx>& v, std::vector<TCx>& out) {
            const TCx xi = v[i] / denom;
            out.resize(N);
            for (int r = 0; r < N; ++r)
                out[r] = v[r] - z[r] * (Yfault * xi);
            out[i] = xi;
            std::vector<TCx> res = b;
            for (int r = 0; r < N; ++r)
                for (int c : Rows[r])
                    res[r] -= Y(r, c) * out[c];
            res[i] -= Yfault * out[i];
            const TCx wi = Zinv.RowTimes(i, res) / denom;
            for (int r : used)
                if (r != i)
                    out[r] += Zinv.RowTimes(r, res) - z[r] * (Yfault * wi);
            out[i] += wi;
        };
        solveFaulted(Jsrc, U0, x);
        if (UseMotor)
            solveFaulted(Jfault, V0, xm);
    }

    void Faults(TMethod method)
    {
        if (method == TMethod::Dense) {
            TRefMatrix lu = Y;
            lu.Factorise();
            V0 = Jfault;
            lu.Solve(V0);
            // The inverse, column by column.
            Zinv = TRefMatrix(N);
            std::vector<TCx> e(N);
            for (int c = 0; c < N; ++c) {
                std::fill(e.begin(), e.end(), TCx(0, 0));
                e[c] = 1.0;
                lu.Solve(e);
                for (int r = 0; r < N; ++r)
                    Zinv(r, c) = e[r];
            }
            Rows.assign(N, {});
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                    if (Y(r, c) != TCx(0, 0))
                        Rows[r].push_back(c);
        }
        std::vector<TCx> x, xm;
        std::map<const TVirtBranch*, size_t> pos;
        for (size_t k = 0; k < M.Branches.size(); ++k)
            pos[M.Branches[k]] = k;
        for (int i = 0; i < N; ++i) {
            const TVirtNode* node = M.Nodes[i];
            if (node->Flags & nfNoFault)
                continue;
            FaultVoltages(method, i, x, xm);
            const TCx uf = x[i];
            // The branches that carry the fault's current from a neighbour, each
            // keeping the least such current over the faults next to it.
            std::vector<size_t> carrying;
            for (const TVirtBranch* b : node->Branches) {
                if (b->Flags & bfNoFault)
                    continue;
                const size_t k = pos.at(b);
                if (b->Flags & bfSource) {
                    if (R.IKZMin[k] <= 0)
                        R.IKZMin[k] = std::abs((Emf() - uf) * Yb[k]);
                    continue;
                }
                const TVirtNode* o = Far(node, b);
                if (!o)
                    continue;
                const int oi = IndexOf(o);
                const TCx uo = oi >= 0 ? x[oi] : TCx(0, 0);
                if (std::abs(uo) < Threshold)
                    continue;
                const double through = std::abs((uo - uf) * Yb[k]);
                if (R.IKZMin[k] <= Threshold || R.IKZMin[k] >= through) {
                    R.IKZMin[k] = through;
                    carrying.push_back(k);
                }
            }
            double i3 = std::abs(uf * Yfault);
            if (UseMotor) {
                const TCx ufm = xm[i];
                i3 = std::abs(ufm * Yfault);
                for (size_t k : carrying) {
                    const TVirtNode* o = Far(node, M.Branches[k]);
                    const TCx uo = (M.Branches[k]->Flags & bfSource) ? TCx(Emf(), 0)
                                                                     : (IndexOf(o) >= 0 ? xm[IndexOf(o)] : TCx(0, 0));
                    R.IKZ3[k] = std::abs((uo - ufm) * Yb[k]);
                    R.IKZ2[k] = C2 * R.IKZ3[k];
                }
            } else
                for (size_t k : carrying) {
                    R.IKZ3[k] = i3;
                    R.IKZ2[k] = C2 * i3;
                }
            R.I3[i] = i3;
            R.I2[i] = C2 * i3;
            if (node->PointKZ)
                R.Points[node->PointKZ] = {K[i] * i3, K[i] * i3 * C2};
        }
    }

    // Back to the real levels; the walk then uses the levels in the base.
    void Scale()
    {
        for (int k = 0; k < N; ++k) {
            R.ULine[k] = U0[k] * (std::sqrt(3.0) / K[k]);
            R.I3[k] *= K[k];
            R.I2[k] *= K[k];
        }
        for (size_t k = 0; k < M.Branches.size(); ++k) {
            const TVirtBranch* b = M.Branches[k];
            const double k1 = K[IndexOf(b->Node1)];
            R.DU[k] *= std::sqrt(3.0) / k1;
            R.I[k] *= k1;
            if (!(b->Flags & bfNoFault)) {
                R.IKZ3[k] *= k1;
                R.IKZ2[k] *= k1;
            }
        }
    }

    const TVirtMash& M;
    bool UseMotor;
    int N = 0;
    std::map<const TVirtNode*, int> NodeAt;
    std::vector<double> K, Level;
    std::vector<TCx> Yb, Jsrc, Jfault, U0, V0;
    TRefMatrix Y, Zinv;
    std::vector<std::vector<int>> Rows;
    TReferenceResult R;
};

} // namespace varnex::test
