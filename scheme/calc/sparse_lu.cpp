/*
 * Factorises a sparse complex square matrix with KLU and keeps its summed entries by rows for
 * products. Factorize sorts the contributions by row and column and sums those at one place into
 * the row arrays. It then transposes them into the compressed columns KLU reads and runs the
 * analysis and the numeric factorisation, checking each step. The KLU handles live in TKlu, owned
 * by FKlu; Solve and Multiply do nothing before a Factorize that succeeded. Factorize calls Clear
 * first, so a throw leaves the factorisation empty.
 */
#include "scheme/calc/sparse_lu.h"

#include <klu.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace varnex {

// Every reinterpret_cast of a TComplex array to double* below relies on this layout.
static_assert(sizeof(TComplex) == 2 * sizeof(double), "KLU reads complex values as pairs of doubles");

struct TSparseLU::TKlu {
    // Mutable because the const Solve methods pass it to klu_z_solve, which writes its status
    // there.
    mutable klu_common Common;
    klu_symbolic* Symbolic = nullptr;
    klu_numeric* Numeric = nullptr;

    TKlu() { klu_defaults(&Common); }
    // Frees in the reverse order of creation; either pointer may still be null when Factorize
    // threw midway.
    ~TKlu()
    {
        if (Numeric)
            klu_z_free_numeric(&Numeric, &Common);
        if (Symbolic)
            klu_free_symbolic(&Symbolic, &Common);
    }
};

namespace {

[[noreturn]] void RaiseSingular() { throw EMatrix(QString::fromUtf8(SMatrixSingular)); }

bool IsFinite(TComplex a) { return std::isfinite(a.Re) && std::isfinite(a.Im); }

} // namespace

TSparseLU::TSparseLU() = default;
TSparseLU::~TSparseLU() = default;

void TSparseLU::Clear()
{
    FKlu.reset();
    FSize = 0;
    FRowStart.clear();
    FCols.clear();
    FValues.clear();
}

void TSparseLU::Factorize(int32_t n, const std::vector<TSparseEntry>& Entries)
{
    Clear();
    if (n <= 0)
        return;
    const size_t N = static_cast<size_t>(n);

    // Sum the contributions by place.
    std::vector<size_t> order(Entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting by row, then column, makes repeated places adjacent: (1,2,a), (0,0,b), (1,2,c)
    // become (0,0,b), (1,2,a+c).
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const TSparseEntry &x = Entries[a], &y = Entries[b];
        return x.Row != y.Row ? x.Row < y.Row : x.Col < y.Col;
    });
    std::vector<int32_t> rows;
    // Counts go one slot ahead of their row, so the partial sum turns counts into starts: counts
    // [0,2,1] give [0,2,3].
    FRowStart.assign(N + 1, 0);
    for (size_t k : order) {
        const TSparseEntry& e = Entries[k];
        if (e.Row < 0 || e.Row >= n || e.Col < 0 || e.Col >= n)
            throw EMatrix(QString::fromUtf8(SMatrixWrongSize));
        if (!IsFinite(e.Value))
            RaiseSingular();
        // Comparing with the last kept entry suffices because the order is sorted.
        if (!rows.empty() && rows.back() == e.Row && FCols.back() == e.Col) {
            FValues.back() = CAdd(FValues.back(), e.Value);
            continue;
        }
        rows.push_back(e.Row);
        FCols.push_back(e.Col);
        FValues.push_back(e.Value);
        ++FRowStart[static_cast<size_t>(e.Row) + 1];
    }
    std::partial_sum(FRowStart.begin(), FRowStart.end(), FRowStart.begin());

    // KLU takes compressed columns: the transposed rows.
    const size_t nz = FValues.size();
    std::vector<int> ap(N + 1, 0), ai(nz);
    std::vector<TComplex> ax(nz);
    for (int32_t c : FCols)
        ++ap[static_cast<size_t>(c) + 1];
    std::partial_sum(ap.begin(), ap.end(), ap.begin());
    // next[c] is column c's next free slot; k runs in row order, so each column's row indexes come
    // out ascending.
    std::vector<int> next(ap.begin(), ap.end() - 1);
    for (size_t k = 0; k < nz; ++k) {
        const size_t at = static_cast<size_t>(next[static_cast<size_t>(FCols[k])]++);
        ai[at] = rows[k];
        ax[at] = FValues[k];
    }

    auto klu = std::make_unique<TKlu>();
    klu->Symbolic = klu_analyze(n, ap.data(), ai.data(), &klu->Common);
    if (!klu->Symbolic)
        RaiseSingular();
    // A structural rank below n means some row or column can get no nonzero pivot whatever the
    // values.
    if (klu->Common.structural_rank >= 0 && klu->Common.structural_rank < n)
        RaiseSingular();
    klu->Numeric =
        klu_z_factor(ap.data(), ai.data(), reinterpret_cast<double*>(ax.data()), klu->Symbolic, &klu->Common);
    // A status other than KLU_OK raises even when a numeric object was returned; the unique_ptr
    // frees it.
    if (!klu->Numeric || klu->Common.status != KLU_OK)
        RaiseSingular();

    // A zero pivot stops the factorisation above; a non-finite one ends it here.
    const auto* udiag = static_cast<const TComplex*>(klu->Numeric->Udiag);
    for (size_t k = 0; k < N; ++k)
        if (!IsFinite(udiag[k]))
            RaiseSingular();
    // Stored only after every check, so a throw leaves FKlu empty from Clear.
    FKlu = std::move(klu);
    FSize = n;
}

void TSparseLU::Solve(TComplex* X) const
{
    if (!FKlu || FSize == 0)
        return;
    // The solution overwrites X in place.
    klu_z_solve(FKlu->Symbolic, FKlu->Numeric, FSize, 1, reinterpret_cast<double*>(X), &FKlu->Common);
}

void TSparseLU::Solve(TComplex* X, int32_t Count) const
{
    if (!FKlu || FSize == 0 || Count <= 0)
        return;
    klu_z_solve(FKlu->Symbolic, FKlu->Numeric, FSize, Count, reinterpret_cast<double*>(X), &FKlu->Common);
}

void TSparseLU::Multiply(const TComplex* X, TComplex* Y) const
{
    for (int32_t r = 0; r < FSize; ++r) {
        double re = 0, im = 0;
        for (int32_t k = FRowStart[static_cast<size_t>(r)]; k < FRowStart[static_cast<size_t>(r) + 1]; ++k) {
            const TComplex a = FValues[static_cast<size_t>(k)];
            const TComplex x = X[FCols[static_cast<size_t>(k)]];
            re += a.Re * x.Re - a.Im * x.Im;
            im += a.Re * x.Im + a.Im * x.Re;
        }
        Y[r] = CMake(re, im);
    }
}

} // namespace varnex
