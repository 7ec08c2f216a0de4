#pragma once

#include "scheme/calc/complex_matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace varnex {

// One contribution to a sparse matrix: row and column (zero-based) and a value.
// Contributions to one place add up.
struct TSparseEntry {
    int32_t Row = 0;
    int32_t Col = 0;
    TComplex Value;
};

// The LU factorisation of a sparse complex square matrix (KLU: block triangular
// form, fill-reducing ordering, partial pivoting with a preference for the
// diagonal), for as many solves as wanted. Whether the solutions are accurate
// enough is for the caller to judge (one step of refinement shows it).
class TSparseLU {
public:
    TSparseLU();
    ~TSparseLU();
    TSparseLU(const TSparseLU&) = delete;
    TSparseLU& operator=(const TSparseLU&) = delete;

    // Factorises the n x n matrix made of Entries. Raises EMatrix (SMatrixSingular)
    // for a structurally singular matrix, a zero or non-finite pivot or a non-finite
    // entry, EMatrix (SMatrixWrongSize) for an entry outside the matrix; the
    // factorisation is empty then.
    void Factorize(int32_t n, const std::vector<TSparseEntry>& Entries);
    // X := A^-1 X, X holding Size() values.
    void Solve(TComplex* X) const;
    void Solve(std::vector<TComplex>& X) const { Solve(X.data()); }
    // The same for Count columns of Size() values each, one after the other:
    // solved together, each column gets exactly the numbers a solve of its own
    // gives, for less than Count solves cost.
    void Solve(TComplex* X, int32_t Count) const;
    // Y := A X for the factorised matrix (its summed entries), both holding Size() values.
    void Multiply(const TComplex* X, TComplex* Y) const;

    int32_t Size() const { return FSize; }
    void Clear();

private:
    struct TKlu;
    int32_t FSize = 0;
    // The summed matrix by rows, for products: row starts, columns, values.
    std::vector<int32_t> FRowStart, FCols;
    std::vector<TComplex> FValues;
    std::unique_ptr<TKlu> FKlu;
};

} // namespace varnex
