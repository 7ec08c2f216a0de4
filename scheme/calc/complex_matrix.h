#pragma once

#include "platform/exceptions.h"
#include "platform/object.h"
#include "scheme/calc/complex_number.h"

#include <cstdint>
#include <vector>

namespace varnex {

// Raised by the complex matrix for a size mismatch, a non-square or a singular matrix.
VARNEX_DECLARE_EXCEPTION(EMatrix, Exception);

// The three texts of EMatrix.
inline const char* const SMatrixWrongSize = "Size matrix - Не верный размер матриц";
inline const char* const SMatrixNotSquare = "Size matrix - Матрица не квадратная";
inline const char* const SMatrixSingular = "Size matrix - Матрица вырожденная";

// Dense complex matrix. The public accessors are one-based: element (i, j) is
// row i - 1, column j - 1 of the data. The data is kept row by row in one block.
class TCMatrix : public TObject {
    VARNEX_CLASS(TCMatrix, TObject)
public:
    TCMatrix(int32_t Rows = 0, int32_t Cols = 0);

    int32_t RowCount() const { return FRows; }
    int32_t ColCount() const { return FCols; }
    int32_t IndexBase() const { return FBase; }

    // Same counts: nothing happens, the contents stay. Otherwise the data is
    // reallocated and every entry becomes ComplexZero.
    void SetSize(int32_t Rows, int32_t Cols);
    void Assign(const TCMatrix& Source);

    // One-based access, no range check.
    TComplex Get(int32_t i, int32_t j) const { return FData[Offset(i - FBase, j - FBase)]; }
    void Put(int32_t i, int32_t j, TComplex value) { FData[Offset(i - FBase, j - FBase)] = value; }

    // Zero-based row access for the calculation's inner loops.
    TComplex* RowData(int32_t r) { return FData.data() + Offset(r, 0); }
    const TComplex* RowData(int32_t r) const { return FData.data() + Offset(r, 0); }

    // Exchanges two rows (zero-based).
    void SwapRows(int32_t r1, int32_t r2);
    // Every entry zero except the diagonal, which gets value.
    void SetIdentity(TComplex value);
    // Sets every entry to ComplexZero, keeping the size.
    void Fill(TComplex value);

    // C := Self x B. Raises EMatrix (SMatrixWrongSize) when Self's columns differ from B's rows.
    void Multiply(const TCMatrix& B, TCMatrix& C) const;
    // Dest := inverse of Self; Self unchanged. Raises EMatrix for a non-square
    // (SMatrixNotSquare) or singular (SMatrixSingular) matrix; Dest is then left as it was.
    void InvertTo(TCMatrix& Dest) const;
    // Self := its inverse (same failures; Self is then left as it was).
    void Invert();

private:
    size_t Offset(int32_t r, int32_t c) const { return static_cast<size_t>(r) * static_cast<size_t>(FCols) + c; }

    int32_t FCols = 0;
    int32_t FRows = 0;
    std::vector<TComplex> FData;
    int32_t FBase = 1;
};

// Inverts the n x n matrix held row by row in Data, in place, by Gauss-Jordan
// elimination with partial pivoting. Raises EMatrix (SMatrixSingular) when a pivot
// column holds no usable pivot or the result is not finite; Data is then undefined.
void InvertInPlace(std::vector<TComplex>& Data, int32_t n);

} // namespace varnex
