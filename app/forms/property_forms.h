#pragma once

// The edit forms of the complex properties, opened by the ellipsis of an
// inspector row: the value labels of an element, a text of several lines and
// a picture.

#include "scheme/vx_label_text.h"

#include <QDialog>
#include <QFont>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace varnex {

class TCustomProp;
class TFlexControl;
class TGraphic;
class TGridView;
class TListLabelsProp;
class TPictureProp;
class TStrListProp;
class TVxLabelText;

// ---------------------------------------------------------------------------
// "Метки": which properties of an element show as value labels, and how.
class TfmLabels : public QDialog {
    Q_OBJECT
public:
    // The grid's columns.
    enum { colNumber, colShown, colCaption, colVertical, colAccess, colName, colUnits, colFont, colCount };

    struct TRow {
        TCustomProp* Prop = nullptr;
        TVxLabelText* Label = nullptr; // the label the property has, or none
        bool Shown = false;
        bool Vertical = false;
        bool Access = false;  // the label can be moved on the drawing
        bool Caption = false; // the label shows the property's caption
        bool Units = false;
        TVxLabelFont Font;
    };

    // The labels of the element owning prop; no rows for any other owner.
    explicit TfmLabels(TListLabelsProp& prop, QWidget* parent = nullptr);
    ~TfmLabels() override;

    int RowCount() const { return static_cast<int>(FRows.size()); }
    const TRow& Row(int row) const { return FRows[static_cast<size_t>(row)]; }
    TFlexControl* Element() const { return FElement; }
    // A click on a check cell (the "X" column or another check column).
    void CheckClick(int row, int col);
    // The font of a row, as the font dialog gives it back.
    void SetRowFont(int row, const TVxLabelFont& font);
    // Opens the font dialog for the row.
    void EditRowFont(int row);
    bool Modified() const { return FModified; }
    // The text of a cell of the grid.
    QString CellText(int row, int col) const;
    // Makes a row current: its property's description shows under the grid.
    void SetCurrentRow(int row);
    // Writes the rows to the drawing in one step of the history.
    void Apply();

    TGridView* Grid() const { return FGrid; }
    QComboBox* cboPoint = nullptr;
    QLabel* lblDescription = nullptr;
    QPushButton* btnOK = nullptr;

    // OK: writes what the form holds (does nothing until something changed).
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MarkModified();
    TFlexControl* FElement = nullptr;
    std::vector<TRow> FRows;
    TGridView* FGrid = nullptr;
    bool FModified = false;
};

// ---------------------------------------------------------------------------
// "Текст": a text of several lines.
class TStrListPropForm : public QDialog {
    Q_OBJECT
public:
    explicit TStrListPropForm(TStrListProp& prop, QWidget* parent = nullptr);
    QPlainTextEdit* mmText = nullptr;
    // OK: the memo's text becomes the property's, in one step.
    void accept() override;

private:
    TStrListProp& FProp;
};

// ---------------------------------------------------------------------------
// "Рисунок": a copy of the picture, loaded, saved or cleared, and given back on OK.
class TPicturePropForm : public QDialog {
    Q_OBJECT
public:
    explicit TPicturePropForm(TPictureProp& prop, QWidget* parent = nullptr);
    ~TPicturePropForm() override;

    // The copy the form works on (none: no picture).
    const TGraphic* Picture() const { return FPicture.get(); }
    // "Загрузить ...", "Сохранить ...", "Очистить"; false when nothing was done.
    bool LoadPicture(const QString& fileName);
    bool SavePicture(const QString& fileName);
    void ClearPicture();
    // Where a picture of that size goes in a preview box of that size:
    // unscaled when it fits (bitmaps), else scaled down to fit; centred.
    static QRect PreviewRect(const QSize& box, const QSize& picture, bool bitmap);
    // The preview as shown.
    QImage PreviewImage() const;

    QWidget* imgPreview = nullptr;
    // OK: the copy becomes the property's picture, in one step.
    void accept() override;

private:
    TPictureProp& FProp;
    std::unique_ptr<TGraphic> FPicture;
};

// The picture class that reads a file of this name, by its extension alone
// ("TBitmap", "TJPEGImage", "TIcon", "TMetafile"); empty for any other.
QString PictureClassByExtension(const QString& fileName);
// The picture of a file, read by the class of its extension; EReadError
// ("Неизвестный формат рисунка: <file name>") for any other extension.
std::unique_ptr<TGraphic> LoadPictureFile(const QString& fileName);
// The file-dialog filter of the pictures PictureClassByExtension knows.
extern const QString PictureFilter;

// Registers the three forms for their property classes.
void RegisterPropertyForms();

} // namespace varnex
