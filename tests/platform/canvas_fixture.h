#pragma once

// The test fixture of every test that paints: a QImage with a canvas on it,
// and questions about the pixels that came out.
#include "platform/colors.h"
#include "platform/qt_canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace varnex::test {

class TCanvasFixture : public ::testing::Test {
protected:
    void SetUp() override { Reset(40, 30); }

    // A fresh image of w x h pixels in the colour, with a new canvas on it.
    void Reset(int w, int h, TColor fill = clWhite)
    {
        Canvas.reset();
        Image = QImage(w, h, QImage::Format_RGB32);
        Image.fill(ColorToQRgb(fill));
        Canvas = std::make_unique<TQtCanvas>(&Image);
    }
    // Ends painting so that the pixels are final.
    const QImage& Done()
    {
        Canvas->Finish();
        return Image;
    }
    TColor Px(int x, int y) const { return QColorToColor(Image.pixelColor(x, y)); }
    // Columns set to a colour on one row, as a string ("." for others).
    std::string Row(int y, TColor color = clBlack) const
    {
        std::string s;
        for (int x = 0; x < Image.width(); ++x)
            s += Px(x, y) == color ? '#' : '.';
        return s;
    }
    std::string Column(int x, TColor color = clBlack) const
    {
        std::string s;
        for (int y = 0; y < Image.height(); ++y)
            s += Px(x, y) == color ? '#' : '.';
        return s;
    }
    // Pixels of a colour in the rectangle (the whole image by default).
    int Count(TColor color, const TRect& r) const
    {
        int n = 0;
        for (int y = std::max(0, r.Top); y < std::min(Image.height(), r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(Image.width(), r.Right); ++x)
                n += Px(x, y) == color;
        return n;
    }
    int Count(TColor color) const { return Count(color, {0, 0, Image.width(), Image.height()}); }
    // Bounding box of the pixels of a colour (exclusive right and bottom).
    TRect BoxOf(TColor color) const
    {
        TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Px(x, y) == color) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r.Left == INT32_MAX ? TRect{} : r;
    }

    QImage Image;
    std::unique_ptr<TQtCanvas> Canvas;
};

} // namespace varnex::test
