#pragma once

// The print dialog: which sheets of the tiling are printed, how many copies,
// and at which print scale.

#include "app/printing/printer_paper.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace varnex {

class TFlexPanel;

// The zoom steps of the main window's zoom box.
QStringList MainZoomSteps();
// The integer of a zoom text's leading digits (spaces skipped); 0 when there are none.
int ZoomTextValue(const QString& text);

class TfmPrint : public QDialog {
public:
    enum TPrintRange { prAll, prPages, prSelection, prCurrent };

    // The print dialog for the document of the panel at its print scale
    // (printScale, which OK stores back). From the preview it gets the sheets
    // switched on there and the zoomed sheet (-1 for none).
    TfmPrint(TFlexPanel& panel, const QString& documentName, int& printScale, const TVxOption& options,
        QWidget* parent = nullptr, const TPArrBool* previewSheets = nullptr, int zoomedSheet = -1);

    const TPaperFlex& Tiling() const { return FTiling; }
    TPrintRange Range() const;
    void SetRange(TPrintRange range);
    // The pages the chosen range prints, in order.
    std::vector<int> ChosenSheets() const;
    // "Страниц на печать: " + pages + " из " + sheet count.
    QString PagesText() const;
    // The job OK would send.
    TPrintJob Job() const;
    // Prints (asking for the file when the printer writes PDF); false when
    // nothing was printed (an empty range is told to the user).
    bool PrintNow();

    // The controls, for the window's owner and for tests.
    QLabel* lblPrinter;
    QPushButton* cmdSetup;
    QLabel* lblDocument;
    QRadioButton* rbAll;
    QRadioButton* rbPages;
    QSpinBox* spnFrom;
    QSpinBox* spnTo;
    QRadioButton* rbSelection;
    QRadioButton* rbCurrent;
    QSpinBox* spnCopies;
    QCheckBox* chkCollate;
    QComboBox* cboScale;
    QCheckBox* chkAutoScale;
    QLabel* lblPages;

    void accept() override;

private:
    void Retile(int scale, bool fit);
    void ScaleTyped();
    void AutoScaleClicked();
    void FromChanged();
    void ToChanged();
    void UpdatePages();
    void UpdateRangeLook();

    TFlexPanel& FPanel;
    int& FPrintScale;
    const TVxOption& FOptions;
    TPaperMetrics FPaper;
    TPaperFlex FTiling;
    TPArrBool FSheets;
    int FZoomedSheet = -1;
    bool FFromPreview = false;
    bool FUpdating = false;
};

// The print dialog of the main window (acFilePrint): nothing happens when no
// printer can be made. Returns true when pages were printed.
bool ExecutePrintDialog(QWidget* parent, TFlexPanel& panel, const QString& documentName, int& printScale,
    const TVxOption& options = AppOptions);

} // namespace varnex
