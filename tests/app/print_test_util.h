#pragma once

// A document of solid areas for the printing tests, and the program's printer
// set to write PDF files at 300 dpi on A4 portrait without margins.

#include "app/printing/printer_paper.h"
#include "app/common/dialogs.h"
#include "app/common/printer_setup.h"
#include "platform/canvas.h"
#include "vector/flex_containers.h"
#include "vector/flex_control.h"
#include "vector/flex_panel.h"
#include "vector/paint_context.h"

#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace varnex::test {

// A solid area; as a background it is painted on paper only with the
// background option.
class TPrintTestFill : public TFlexControl {
    VARNEX_FLEX_CONTROL(TPrintTestFill, TFlexControl)
public:
    TColor Fill = clRed;
    bool Background = false;

protected:
    using TFlexControl::TFlexControl;
    void InitControl() override
    {
        TFlexControl::InitControl();
        SetVisible(true);
    }
    void Paint(TCanvas& canvas, const TRect& paintRect, const TPaintContext& context) override
    {
        if (Background && !context.PaintsBackgroundPictures())
            return;
        canvas.SetBrush({Fill, bsSolid, {}});
        canvas.FillRect(paintRect);
    }
};

constexpr int32_t UnitsPerMm = 4000;

// 400 x 300 mm printable at 10 pixels a millimetre.
inline TPaperMetrics TenPixelsPerMm()
{
    TPaperMetrics paper;
    paper.PageWidthPx = paper.PhysWidthPx = 4000;
    paper.PageHeightPx = paper.PhysHeightPx = 3000;
    paper.PageWidthMm = paper.PhysWidthMm = 400;
    paper.PageHeightMm = paper.PhysHeightMm = 300;
    paper.PxPerMmX = paper.PxPerMmY = paper.PxPerMm = 10.0;
    return paper;
}

class PrintFixture : public ::testing::Test {
protected:
    PrintFixture()
    {
        ResetPrinter();
        if (QPrinter* printer = Printer()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setResolution(300);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Portrait);
            printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        }
        Answers->GetPdfFileName = [this](QWidget*, const QString&) { return PdfPath(); };
    }
    ~PrintFixture() override { ResetPrinter(); }

    QString PdfPath() const { return Dir.filePath(QStringLiteral("out.pdf")); }

    TPrintTestFill* Fill(
        int32_t leftMm, int32_t topMm, int32_t rightMm, int32_t bottomMm, TColor color, bool background = false)
    {
        auto* c = TPrintTestFill::Create(&Panel, Panel.ActiveScheme(), Panel.ActiveLayer());
        c->SetDocRect({leftMm * UnitsPerMm, topMm * UnitsPerMm, rightMm * UnitsPerMm, bottomMm * UnitsPerMm});
        c->Fill = color;
        c->Background = background;
        return c;
    }
    // A document one and a half printable areas wide and high (2 x 2 sheets
    // at 100 %) with areas on each sheet and one across all four.
    void TwoByTwoDocument()
    {
        Panel.SetDocWidth(315 * UnitsPerMm);
        Panel.SetDocHeight(445 * UnitsPerMm);
        Fill(20, 20, 100, 100, clRed);             // sheet 0
        Fill(230, 30, 300, 120, clLime);           // sheet 1
        Fill(30, 320, 120, 420, clBlue);           // sheet 2
        Fill(180, 260, 250, 340, clYellow);        // all four
        Fill(240, 330, 300, 400, clFuchsia, true); // a background on sheet 3
    }

    TDialogAnswers Answers;
    QTemporaryDir Dir;
    TFlexPanel Panel;
};

} // namespace varnex::test
