#pragma once

#include <cmath>

namespace varnex {

// A complex value of the network calculation. A plain record: all arithmetic goes
// through the free functions below, each returning a new value.
struct TComplex {
    double Re = 0.0;
    double Im = 0.0;
};

inline constexpr TComplex ComplexZero{0.0, 0.0};

inline TComplex CMake(double re, double im) { return TComplex{re, im}; }
inline TComplex CFromReal(double x) { return TComplex{x, 0.0}; }

inline void CSwap(TComplex& a, TComplex& b)
{
    const TComplex t = a;
    a = b;
    b = t;
}

// Exact comparisons, no tolerance.
inline bool CEqual(TComplex a, TComplex b) { return a.Re == b.Re && a.Im == b.Im; }
inline bool CIsZero(TComplex a) { return a.Re == 0.0 && a.Im == 0.0; }

inline double CAbs(TComplex a) { return std::sqrt(a.Re * a.Re + a.Im * a.Im); }

inline TComplex CAdd(TComplex a, TComplex b) { return TComplex{a.Re + b.Re, a.Im + b.Im}; }
inline TComplex CSub(TComplex a, TComplex b) { return TComplex{a.Re - b.Re, a.Im - b.Im}; }

inline TComplex CMul(TComplex a, TComplex b) { return TComplex{a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }

inline TComplex CScale(TComplex a, double k) { return TComplex{k * a.Re, k * a.Im}; }

// The divisions do not guard against a zero divisor: callers make sure it is not zero.
inline TComplex CDiv(TComplex a, TComplex b)
{
    const double d = b.Re * b.Re + b.Im * b.Im;
    return TComplex{(a.Re * b.Re + a.Im * b.Im) / d, (a.Im * b.Re - a.Re * b.Im) / d};
}

inline TComplex CRealDiv(double k, TComplex b)
{
    const double d = b.Re * b.Re + b.Im * b.Im;
    return TComplex{k * b.Re / d, -k * b.Im / d};
}

inline TComplex CDivReal(TComplex a, double k) { return TComplex{a.Re / k, a.Im / k}; }

inline TComplex CInv(TComplex a)
{
    const double d = a.Re * a.Re + a.Im * a.Im;
    return TComplex{a.Re / d, -a.Im / d};
}

} // namespace varnex
