/*
 * Dense complex matrix storage, product and inversion for the network calculation. TCMatrix keeps
 * its entries row by row in FData and sizes it through SetSize, which Multiply and InvertTo call
 * before moving a finished vector in. Both build their result in a separate vector first, so the
 * destination may be an operand and is untouched when EMatrix is raised. Inversion is done by
 * InvertInPlace on a bare row-major vector, by Gauss-Jordan elimination with scaled singularity
 * checks.
 */
#include "scheme/calc/complex_matrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace varnex {

TCMatrix::TCMatrix(int32_t Rows, int32_t Cols) { SetSize(Rows, Cols); }

void TCMatrix::SetSize(int32_t Rows, int32_t Cols)
{
    // Negative counts become zero, giving an empty matrix.
    Rows = std::max<int32_t>(Rows, 0);
    Cols = std::max<int32_t>(Cols, 0);
    // The size check also covers a default-built matrix whose vector was never filled.
    if (Rows == FRows && Cols == FCols && FData.size() == static_cast<size_t>(Rows) * Cols)
        return;
    FRows = Rows;
    FCols = Cols;
    FData.assign(static_cast<size_t>(Rows) * static_cast<size_t>(Cols), ComplexZero);
}

void TCMatrix::Assign(const TCMatrix& Source)
{
    if (&Source == this)
        return;
    SetSize(Source.FRows, Source.FCols);
    // SetSize has already matched the counts, so this copy only replaces the entries.
    FData = Source.FData;
}

void TCMatrix::SwapRows(int32_t r1, int32_t r2)
{
    if (r1 == r2)
        return;
    // Zero-based rows with no range check; each row is FCols contiguous entries.
    std::swap_ranges(RowData(r1), RowData(r1) + FCols, RowData(r2));
}

void TCMatrix::SetIdentity(TComplex value)
{
    Fill(ComplexZero);
    // Only the leading square part gets the diagonal, so a 2 x 3 matrix gets value at (0,0) and
    // (1,1).
    for (int32_t i = 0; i < std::min(FRows, FCols); ++i)
        FData[Offset(i, i)] = value;
}

void TCMatrix::Fill(TComplex value) { std::fill(FData.begin(), FData.end(), value); }

void TCMatrix::Multiply(const TCMatrix& B, TCMatrix& C) const
{
    if (FCols != B.FRows)
        throw EMatrix(QString::fromUtf8(SMatrixWrongSize));
    // C may be Self or B: form the product apart, then store it.
    std::vector<TComplex> product(static_cast<size_t>(FRows) * static_cast<size_t>(B.FCols), ComplexZero);
    for (int32_t i = 0; i < FRows; ++i) {
        TComplex* out = product.data() + static_cast<size_t>(i) * B.FCols;
        const TComplex* a = RowData(i);
        for (int32_t k = 0; k < FCols; ++k) {
            const TComplex f = a[k];
            if (CIsZero(f))
                continue;
            const TComplex* b = B.RowData(k);
            for (int32_t j = 0; j < B.FCols; ++j)
                out[j] = CAdd(out[j], CMul(f, b[j]));
        }
    }
    C.SetSize(FRows, B.FCols);
    // C's counts are set first so that Offset uses B's column count for the moved data.
    C.FData = std::move(product);
}

void TCMatrix::InvertTo(TCMatrix& Dest) const
{
    if (FRows != FCols)
        throw EMatrix(QString::fromUtf8(SMatrixNotSquare));
    // Inverting a copy leaves Self unchanged, and leaves Dest as it was if InvertInPlace throws.
    std::vector<TComplex> work = FData;
    InvertInPlace(work, FRows);
    Dest.SetSize(FRows, FCols);
    Dest.FData = std::move(work);
}

void TCMatrix::Invert() { InvertTo(*this); }

namespace {

inline double Norm2(TComplex a) { return a.Re * a.Re + a.Im * a.Im; }

[[noreturn]] void RaiseSingular() { throw EMatrix(QString::fromUtf8(SMatrixSingular)); }

} // namespace

void InvertInPlace(std::vector<TComplex>& Data, int32_t n)
{
    if (n <= 0)
        return;
    const size_t N = static_cast<size_t>(n);
    TComplex* m = Data.data();

    // Scale of every original row and column: a pivot that is rounding noise
    // against both its row and its column marks a singular matrix.
    std::vector<double> rowScale(N, 0.0), colScale(N, 0.0);
    for (size_t r = 0; r < N; ++r)
        for (size_t c = 0; c < N; ++c) {
            const double a = CAbs(m[r * N + c]);
            if (!std::isfinite(a))
                RaiseSingular();
            rowScale[r] = std::max(rowScale[r], a);
            colScale[c] = std::max(colScale[c], a);
        }
    // For n = 3 the tolerance is 3 * DBL_EPSILON, about 6.7e-16, taken relative to the smaller of
    // the pivot's row and column scale.
    const double tolerance = static_cast<double>(n) * DBL_EPSILON;

    std::vector<size_t> origin(N);   // original row now at each position
    std::vector<size_t> pivotRow(N); // row exchanged with position k at step k
    for (size_t r = 0; r < N; ++r)
        origin[r] = r;

    for (size_t k = 0; k < N; ++k) {
        // Partial pivoting: the largest entry of column k at or below the diagonal.
        size_t p = k;
        double best = Norm2(m[k * N + k]);
        for (size_t r = k + 1; r < N; ++r) {
            const double v = Norm2(m[r * N + k]);
            if (v > best) {
                best = v;
                p = r;
            }
        }
        const double pivotAbs = std::sqrt(best);
        // origin[p] gives the pivot row's original index, since rowScale was measured before any
        // exchange.
        const double scale = std::min(rowScale[origin[p]], colScale[k]);
        // Written as negated comparisons so that a NaN pivot also counts as singular.
        if (!(pivotAbs > tolerance * scale) || !(pivotAbs > 0.0))
            RaiseSingular();
        pivotRow[k] = p;
        if (p != k) {
            std::swap_ranges(m + k * N, m + (k + 1) * N, m + p * N);
            std::swap(origin[k], origin[p]);
        }

        TComplex* pivot = m + k * N;
        const TComplex inv = CInv(pivot[k]);
        // Putting 1 in the pivot slot before scaling leaves inv there, which is the inverse's
        // entry, so no separate identity matrix is needed.
        pivot[k] = TComplex{1.0, 0.0};
        for (size_t j = 0; j < N; ++j)
            pivot[j] = CMul(pivot[j], inv);

        for (size_t r = 0; r < N; ++r) {
            if (r == k)
                continue;
            TComplex* row = m + r * N;
            const TComplex f = row[k];
            if (CIsZero(f))
                continue;
            // Clearing row[k] first makes the update at j = k store -f * inv, the inverse's entry
            // for that column.
            row[k] = ComplexZero;
            const double fr = f.Re, fi = f.Im;
            for (size_t j = 0; j < N; ++j) {
                const double pr = pivot[j].Re, pi = pivot[j].Im;
                row[j].Re -= fr * pr - fi * pi;
                row[j].Im -= fr * pi + fi * pr;
            }
        }
    }

    // Row exchanges of the elimination become column exchanges of the inverse.
    for (size_t k = N; k-- > 0;) {
        // The exchanges are undone from the last step back to the first, the reverse of the order
        // they were made in.
        const size_t p = pivotRow[k];
        if (p == k)
            continue;
        for (size_t r = 0; r < N; ++r)
            std::swap(m[r * N + k], m[r * N + p]);
    }

    // Near-singular input that passed the pivot test can still overflow, so every result entry is
    // checked.
    for (size_t i = 0; i < N * N; ++i)
        if (!std::isfinite(m[i].Re) || !std::isfinite(m[i].Im))
            RaiseSingular();
}

} // namespace varnex
