#pragma once

// A canvas on an image that also writes down every text run it draws: where,
// what, with which advances and how the font was turned.

#include "platform/qt_canvas.h"

#include <QString>
#include <vector>

namespace varnex::test {

struct TTextRun {
    int32_t X = 0;
    int32_t Y = 0;
    QString Text;
    std::vector<int32_t> Dx; // empty: the font's own advances
    int32_t Orientation = 0;
    TColor Color = 0;
    // The end of the run along an unturned line (needs Dx).
    int32_t EndX() const
    {
        int32_t x = X;
        for (int32_t d : Dx)
            x += d;
        return x;
    }
};

class TTextCaptureCanvas : public TQtCanvas {
public:
    using TQtCanvas::TQtCanvas;
    std::vector<TTextRun> Runs;

protected:
    void DoTextOut(
        int32_t x, int32_t y, const QString& text, const int32_t* dx, const TRect* rect, uint32_t options) override
    {
        TTextRun run{x, y, text, {}, State().Font.Orientation, State().Font.Color};
        if (dx)
            run.Dx.assign(dx, dx + text.size());
        Runs.push_back(run);
        TQtCanvas::DoTextOut(x, y, text, dx, rect, options);
    }
};

} // namespace varnex::test
