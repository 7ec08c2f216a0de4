#pragma once

// The print preview window around TVxPreview.

#include "app/printing/preview_control.h"

#include <QDialog>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace varnex {

class TFlexControl;
class TFlexPanel;

// The zoom steps of the preview's zoom box.
QStringList PreviewZoomSteps();

class TfmPreview : public QDialog {
public:
    // The preview of the panel's document at its print scale (printScale,
    // which the zoom box, auto zoom and the print dialog change). The panel's
    // selection is cleared while the window is open and restored afterwards.
    TfmPreview(TFlexPanel& panel, const QString& documentCaption, int& printScale, const TVxOption& options,
        QWidget* parent = nullptr);
    ~TfmPreview() override;

    TVxPreview* Preview() const { return FPreview; }
    const TPaperMetrics& Paper() const { return FPaper; }
    // "Страница " + (sheet + 1) + "  из  " + count; "Выделено " + sheets on.
    QString PageText() const;
    QString SelectedText() const;
    // Applies the zoom box's text (its leading digits) as the print scale.
    void ApplyZoomText();

    QAction* acPrint;
    QAction* acPrinterSetup;
    QAction* acArrow;
    QAction* acZoom;
    QAction* acAutoZoom;
    QAction* acFirst;
    QAction* acPrev;
    QAction* acNext;
    QAction* acLast;
    QComboBox* cboZoom;
    QLabel* lblPage;
    QLabel* lblSelected;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Retile();
    void SetScale(int scale);
    void GoToSheet(int sheet);
    void UpdateInterface();
    void PrintClicked();
    void PrinterSetupClicked();

    TFlexPanel& FPanel;
    int& FPrintScale;
    const TVxOption& FOptions;
    QString FCaption;
    TPaperMetrics FPaper;
    TVxPreview* FPreview;
    int FCurrentSheet = 0;
    std::vector<TFlexControl*> FSavedSelection;
};

// The print preview of the main window (acFilePreview), modal: nothing
// happens when no printer can be made.
void ExecutePreview(QWidget* parent, TFlexPanel& panel, const QString& documentCaption, int& printScale,
    const TVxOption& options = AppOptions);

} // namespace varnex
