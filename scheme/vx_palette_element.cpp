/*
 * Finds a palette class's table row, resizes an element for a new orientation while carrying its
 * line ends, and paints a symbol at the owner's zoom. SetOrientedSize first notes which old link
 * point each line end sits on. It then writes width and height through WithWritable and moves each
 * end to the point of the same index in the new layout. A liveness guard stops it if a size change
 * destroys the element.
 */
#include "scheme/vx_palette_element.h"

#include "platform/exceptions.h"
#include "platform/scope_guard.h"
#include "vector/units.h"

#include <utility>
#include <vector>

namespace varnex {

const TVxClassDescription& RequireClassDescription(const char* className)
{
    const TVxClassDescription* row = FindVxClassDescription(className);
    if (!row)
        throw Exception(QStringLiteral("No palette class %1").arg(QString::fromLatin1(className)));
    return *row;
}

namespace {

// Sets a read-only size property, its read-only bit lifted for the assignment.
template <class F>
void WithWritable(TCustomProp* prop, F&& set)
{
    const uint8_t style = prop->Style();
    prop->SetStyle(static_cast<uint8_t>(style & ~psReadOnly));
    // The guard restores the saved style even if the assignment throws.
    TScopeGuard back([prop, style] { prop->SetStyle(style); });
    set();
}

} // namespace

void SetOrientedSize(TFlexControl* element, int32_t w, int32_t h, std::span<const TVxLinkPointRule> oldPoints,
    std::span<const TVxLinkPointRule> newPoints)
{
    TLiveGuard alive(element->LiveTracker());
    // The line ends on the element, by the link point they sit on.
    const TRect before = element->GetDocRect();
    // Pairs of link index and point index; a link on no old point is left where it is.
    std::vector<std::pair<int, size_t>> ends;
    for (int i = 0; i < element->GetLinkCount(); ++i) {
        const TPoint p = element->GetLinkPos(i);
        for (size_t k = 0; k < oldPoints.size(); ++k) {
            const TPoint at = oldPoints[k].At(before.Width(), before.Height());
            // The match is exact in document coordinates: a rule at (3, 0) on a rect at left 100,
            // top 50 matches only a link at (103, 50).
            if (p.X == before.Left + at.X && p.Y == before.Top + at.Y) {
                ends.emplace_back(i, k);
                break;
            }
        }
    }
    WithWritable(element->WidthProp, [&] { element->SetWidth(w); });
    // A size change can destroy the element, and then the height and the moves are skipped.
    if (!alive)
        return;
    WithWritable(element->HeightProp, [&] { element->SetHeight(h); });
    if (!alive)
        return;
    const TRect after = element->GetDocRect();
    for (const auto& [i, k] : ends) {
        // The loop stops at the first link or point index outside the new ranges, or once moving
        // an earlier end destroyed the element.
        if (!alive || i >= element->GetLinkCount() || k >= newPoints.size())
            break;
        const TPoint at = newPoints[k].At(after.Width(), after.Height());
        element->SetLinkPos(i, {after.Left + at.X, after.Top + at.Y});
    }
}

void PaintElementSymbol(TFlexControl* element, TPenProp* pen, TVxSymbolPaint symbol, TCanvas& canvas,
    const TRect& paintRect, TVxSymbolStyle& style)
{
    // An element without an owner paints at a scale of 100.
    const int32_t scale = element->Owner() ? element->Owner()->Scale() : 100;
    style.Scale = scale;
    // The scaled pen width is at least 1; without a pen, 1.
    style.PenWidth = pen ? std::max(ApplyScale(pen->Width(), scale), 1) : 1;
    // A missing pen or one of colour clNone paints black.
    style.Color = pen && pen->Color() != clNone ? pen->Color() : clBlack;
    PaintVxSymbol(symbol, canvas, paintRect, style);
}

} // namespace varnex
