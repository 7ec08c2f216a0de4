#pragma once

// Helpers of the picture format tests: a document object that paints figures
// every reader knows, running the outside readers, and comparing pictures.

#include "vector/flex_paint_test_util.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <cstdlib>

namespace varnex::test {

// Paints a yellow rectangle with a black outline over its area, and a green
// triangle inside it.
class TTestFigures : public TFlexControl {
    VARNEX_FLEX_CONTROL(TTestFigures, TFlexControl)
public:
    void Paint(TCanvas& canvas, const TRect& r, const TPaintContext&) override
    {
        canvas.SetPen(TPen());
        canvas.SetBrush({clYellow, bsSolid, {}});
        canvas.Rectangle(r);
        canvas.SetBrush({clGreen, bsSolid, {}});
        const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
        canvas.Polygon(
            {{r.Left + w / 4, r.Bottom - h / 4}, {r.Left + w / 2, r.Top + h / 4}, {r.Right - w / 4, r.Bottom - h / 4}});
    }

protected:
    using TFlexControl::TFlexControl;
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
};

inline void RegisterFormatTestClasses()
{
    RegisterPaintTestClasses();
    RegisterControlClass(ControlClassOf<TTestFigures>());
}

// Empty when the program is there; else why the test cannot run.
inline QString MissingTool(const QString& program)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return {};
    return program + QStringLiteral(" is missing (scripts/packages.txt lists its package)");
}

inline bool RunTool(const QString& program, const QStringList& arguments, QString& output)
{
    QProcess p;
    p.start(program, arguments);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return ok;
}

// The share of the pixels inside our figures (the same colour two pixels
// around) whose colour the other picture does not have (a channel off by more
// than 48). Edges are left out: every rasteriser smooths them its own way.
inline double Mismatch(const QImage& ours, const QImage& theirs)
{
    if (ours.size() != theirs.size())
        return 1.0;
    int bad = 0, interior = 0;
    for (int y = 2; y < ours.height() - 2; ++y)
        for (int x = 2; x < ours.width() - 2; ++x) {
            const QRgb c = ours.pixel(x, y);
            bool inside = true;
            for (int dy = -2; dy <= 2 && inside; ++dy)
                for (int dx = -2; dx <= 2 && inside; ++dx)
                    inside = ours.pixel(x + dx, y + dy) == c;
            if (!inside)
                continue;
            ++interior;
            const QRgb t = theirs.pixel(x, y);
            if (std::abs(qRed(c) - qRed(t)) > 48 || std::abs(qGreen(c) - qGreen(t)) > 48 ||
                std::abs(qBlue(c) - qBlue(t)) > 48)
                ++bad;
        }
    return interior ? double(bad) / interior : 1.0;
}

} // namespace varnex::test
