#pragma once

#include "vector/path_geometry.h"

#include <ostream>
#include <string>

namespace varnex::test {

// Types from letters: N node, E end node, Z end node closing the figure,
// C control point; blanks are ignored.
inline TPointTypeArray Types(const std::string& s)
{
    TPointTypeArray t;
    for (char c : s) {
        switch (c) {
        case 'N': t.push_back(ptNode); break;
        case 'E': t.push_back(ptEndNode); break;
        case 'Z': t.push_back(ptEndNodeClose); break;
        case 'C': t.push_back(ptControl); break;
        default: break;
        }
    }
    return t;
}

inline std::string TypeText(const TPointTypeArray& t)
{
    std::string s;
    for (TPointType x : t)
        s += x == ptNode ? 'N' : x == ptEndNode ? 'E' : x == ptEndNodeClose ? 'Z' : x == ptControl ? 'C' : '?';
    return s;
}

} // namespace varnex::test

namespace varnex {

// How GoogleTest prints points and rectangles (found by argument lookup).
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << "," << p.Y << ")"; }
inline void PrintTo(const TRect& r, std::ostream* os)
{
    *os << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}";
}

} // namespace varnex
