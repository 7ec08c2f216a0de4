#pragma once

// The document-properties dialog: the sheet (size, orientation, title block),
// the description, and the background picture of a document.

#include <QDialog>
#include <memory>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QWidget;

namespace varnex {

class TFlexPanel;
class TGraphic;
class TfrSheetWidth;

// The free-text description of a document, kept as the hint of its root.
QString DocumentDescription(TFlexPanel* panel);
void SetDocumentDescription(TFlexPanel* panel, const QString& text);

class TfmProperty : public QDialog {
public:
    // Filled from the panel: the sheet, the template names of the template
    // folder with the frame layer's recorded one, the description, the
    // background.
    TfmProperty(TFlexPanel* panel, QWidget* parent = nullptr);
    ~TfmProperty() override;

    // Loads a background picture from a file into the page ("Загрузить...");
    // a file of no known picture format or that cannot be read raises.
    void LoadBackground(const QString& fileName);
    // "Очистить".
    void ClearBackground();
    const TGraphic* Background() const { return FPicture.get(); }

    // OK: applies the page values to the document with undo recording off;
    // the document is marked modified when anything changed.
    void accept() override;

    QListWidget* lstProperty;
    QStackedWidget* pgcProperty;
    TfrSheetWidth* frSheetWidth1;
    QCheckBox* chkApplyToNew;
    QPlainTextEdit* memDescription;
    QSpinBox* txtTransparency;
    QCheckBox* chkShowBackground;
    QWidget* imgBackground;

private:
    void Apply();

    TFlexPanel* FPanel;
    std::unique_ptr<TGraphic> FPicture;
    bool FBackgroundChanged = false;
};

// Runs the dialog on the panel; true on OK.
bool ExecuteDocumentProperties(TFlexPanel* panel, QWidget* parent);

} // namespace varnex
