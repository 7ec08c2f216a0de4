#pragma once

// The assembly dialog ("Сборка"): how many equal elements to put in a row,
// how far apart and on which side, with a preview of the row.

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace varnex {

struct TVxOption;

class TfmSborka : public QDialog {
public:
    // The controls take the assembly values of the options; caption is what
    // the dialog says the assembly is made for.
    TfmSborka(TVxOption& options, const QString& caption, QWidget* parent = nullptr);

    // Stores count, width, side and the short-circuit point choice into the options.
    void accept() override;

    // The preview of the row as the controls say now.
    static QImage PaintPreview(int count, int widthMm, bool right, QSize size);
    const QImage& Preview() const { return FPreview; }
    // The preview's size in pixels.
    static constexpr int PreviewWidth = 320;
    static constexpr int PreviewHeight = 64;

    QLabel* lblElement;
    QSpinBox* spnCount;
    QSpinBox* spnWidth;
    QComboBox* cboPosition;
    QCheckBox* chkPointKZ;
    QLabel* imgPreview;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void UpdatePreview();

    TVxOption& FOptions;
    QImage FPreview;
};

} // namespace varnex
