#pragma once

// Reference elimination for the tests: the plain Gauss-Jordan method with an
// exact-zero singularity test and a row exchange only for an exactly zero pivot,
// A and R kept apart and R divided by the diagonal of A at the end.
#include "scheme/calc/complex_matrix.h"

namespace varnex::test {

inline void LiteralInvertTo(const TCMatrix& Source, TCMatrix& R)
{
    TCMatrix A;
    A.Assign(Source);
    R.SetSize(Source.RowCount(), Source.ColCount());
    if (A.ColCount() != A.RowCount())
        throw EMatrix(QString::fromUtf8(SMatrixNotSquare));
    const int n = A.RowCount();
    R.SetIdentity(CMake(1, 0));
    auto a = [&](int i, int j) -> TComplex& { return A.RowData(i)[j]; };
    auto r = [&](int i, int j) -> TComplex& { return R.RowData(i)[j]; };
    for (int k = 0; k < n; ++k) {
        for (int i = k; i < n; ++i) {
            int rowZeros = 0, colZeros = 0;
            for (int j = k; j < n; ++j) {
                if (CEqual(a(i, j), ComplexZero))
                    ++rowZeros;
                if (CEqual(a(j, i), ComplexZero))
                    ++colZeros;
            }
            if (rowZeros == 0 && colZeros == 0)
                break;
            if (rowZeros == n - k || colZeros == n - k)
                throw EMatrix(QString::fromUtf8(SMatrixSingular));
        }
        if (CIsZero(a(k, k)))
            for (int s = k + 1; s < n; ++s)
                if (!CIsZero(a(s, k))) {
                    A.SwapRows(k, s);
                    R.SwapRows(k, s);
                    break;
                }
        auto eliminate = [&](int row) {
            if (CIsZero(a(row, k)))
                return;
            for (int j = k + 1; j < n; ++j)
                a(row, j) = CSub(a(row, j), CDiv(CMul(a(k, j), a(row, k)), a(k, k)));
            for (int j = 0; j < n; ++j)
                r(row, j) = CSub(r(row, j), CDiv(CMul(r(k, j), a(row, k)), a(k, k)));
            a(row, k) = ComplexZero;
        };
        for (int row = 0; row < k; ++row)
            eliminate(row);
        for (int row = k + 1; row < n; ++row)
            eliminate(row);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            r(i, j) = CDiv(r(i, j), a(i, i));
}

} // namespace varnex::test
