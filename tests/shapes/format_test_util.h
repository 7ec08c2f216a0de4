#pragma once

// Helpers of the picture format tests: a document object that paints figures
// every reader knows, running the outside readers, and comparing pictures.

#include "vector/flex_paint_test_util.h"

#include <QImage>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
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

// A metafile as an outside program shows it: converted to SVG by
// emf2svg-conv (EMF) or wmf2svg (WMF) and rasterised by rsvg-convert on
// white at the size given. A null image when a tool fails, with why in error.
inline QImage OutsideMetafilePicture(const QByteArray& bytes, bool enhanced, QSize size, QString& error)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(enhanced ? QStringLiteral("picture.emf") : QStringLiteral("picture.wmf"));
    const QString svg = dir.filePath(QStringLiteral("picture.svg")), png = dir.filePath(QStringLiteral("picture.png"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            error = QStringLiteral("cannot write ") + file;
            return {};
        }
    }
    const bool converted =
        enhanced
            ? RunTool(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), file, QStringLiteral("-o"), svg}, error)
            : RunTool(QStringLiteral("wmf2svg"), {QStringLiteral("--inline"), QStringLiteral("-o"), svg, file}, error);
    if (!converted)
        return {};
    if (!enhanced) {
        // Two faults of wmf2svg's SVG, not of the metafile: inline images
        // without their namespace, and polylines without "fill:none" (SVG
        // fills them black).
        QFile f(svg);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read ") + svg;
            return {};
        }
        QString text = QString::fromUtf8(f.readAll());
        f.close();
        text.replace(QStringLiteral("<svg "), QStringLiteral("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" "));
        static const QRegularExpression polyline(QStringLiteral(R"((<polyline[^>]*style="))"));
        text.replace(polyline, QStringLiteral("\\1fill:none; "));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = QStringLiteral("cannot write ") + svg;
            return {};
        }
        f.write(text.toUtf8());
    }
    if (!RunTool(QStringLiteral("rsvg-convert"),
            {QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-w"), QString::number(size.width()),
                QStringLiteral("-h"), QString::number(size.height()), QStringLiteral("-o"), png, svg},
            error))
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

} // namespace varnex::test
