#pragma once

// Comparison of a painted picture with its committed golden copy, tolerant of
// what differs between machines that paint the same: anti-aliasing and a
// glyph outline that falls a pixel over. A pixel differs when the pixel of
// either picture finds no pixel in the other within one pixel's reach whose
// channels are each within the tolerance of its own. A moved stroke, a
// missing text or a symbol painted in another place leaves a run of such
// pixels; the caller sets how many may differ.

#include <QImage>
#include <QString>
#include <cstdint>
#include <cstdlib>

namespace varnex::test {

struct TGoldenComparison {
    int64_t Differing = 0; // pixels without a near match, counted in both directions
    QImage Diff;           // white, with the differing pixels red
};

inline bool NearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The pixel (x, y) of a has a near match in b within one pixel's reach.
inline bool HasNearMatch(const QImage& a, const QImage& b, int x, int y, int tolerance)
{
    const QRgb p = a.pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < b.width() && ny < b.height() && NearColour(p, b.pixel(nx, ny), tolerance))
                return true;
        }
    return false;
}

// Both pictures of one size, in Format_RGB32.
inline TGoldenComparison CompareWithGolden(const QImage& painted, const QImage& golden, int channelTolerance)
{
    TGoldenComparison result;
    result.Diff = QImage(painted.size(), QImage::Format_RGB32);
    result.Diff.fill(Qt::white);
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            // The common case first: the same colour at the same place.
            if (NearColour(painted.pixel(x, y), golden.pixel(x, y), channelTolerance))
                continue;
            if (HasNearMatch(painted, golden, x, y, channelTolerance) &&
                HasNearMatch(golden, painted, x, y, channelTolerance))
                continue;
            ++result.Differing;
            result.Diff.setPixel(x, y, qRgb(255, 0, 0));
        }
    return result;
}

} // namespace varnex::test
