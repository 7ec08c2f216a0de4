#pragma once

// The bus bar: a node element whose length and terminals follow a count.
// With n = "Количество" it is 11 mm x n long and 2 mm high, with n link points
// along its top edge and n along its bottom edge, 11 mm apart. Changing the
// count is one step of the history: the bar takes its new length, a line end
// on a point that still exists keeps hold of it (no end moves), and an end
// whose point went with the shortening is let go where it was, never left
// linked to a point the bar no longer has.

#include "scheme/vx_node.h"

#include <algorithm>

namespace varnex {

class TVxShina : public TVxNode0 {
    VARNEX_VX_ELEMENT(TVxShina, TVxNode0)
public:
    static QString ClassCaption() { return QStringLiteral("Шина"); }

    // The length per terminal, the height, and the thickness of the bar's strokes.
    static constexpr int32_t StepUnits = 11 * 4000;
    static constexpr int32_t HeightUnits = 2 * 4000;
    static constexpr int32_t StrokeUnits = 2800;
    // The count is kept from 1 to MaxCount (an 11 m bar).
    static constexpr int32_t MaxCount = 1000;

    TIntProp* CountProp = nullptr; // "Количество"

    int32_t GetCount() { return std::clamp(CountProp->GetValue(), 1, MaxCount); }
    void SetCount(int32_t value) { CountProp->SetValue(value); }

    // Point i below n on the top edge at x = 11 mm x i + 5.5 mm; point n + j on
    // the bottom edge at x = 11 mm x j + 5.5 mm.
    TPoint GetLinkPoint(int index) override;
    int GetLinkPointCount() override { return 2 * GetCount(); }
    void PropChanged(TPropList* props, TCustomProp* prop) override;
    // What the count changes (lengths, links) joins the count's step.
    bool ChangeRecordsMore(TCustomProp* prop) override { return prop == CountProp; }
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override;
    void ResizeLinkPoints(const TRect& oldRect, const TRect& newRect) override;

protected:
    using TVxNode0::TVxNode0;
    void CreateProperties() override;
    void InitControl() override;

private:
    // Takes the length of count n; the line ends on points that go let go.
    void FitToCount(int32_t n);
    void SetLength(int32_t width);
    bool HistoryPlays() const;
};

} // namespace varnex
