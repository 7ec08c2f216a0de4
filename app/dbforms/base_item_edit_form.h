#pragma once

// The item editor of the reference database browser: the type name and one
// generated editor line per catalogue field the element has a property for.
// OK adds the row (its key from the table's generator) or changes it, every
// value a bound parameter; a refused statement is shown with the database's
// message and the editor stays open with what was typed.

#include <QDialog>
#include <QString>
#include <QVariant>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace varnex {

class TCustomProp;
class TfmBaseItem;

class TfmBaseItemEdit : public QDialog {
    Q_OBJECT
public:
    enum TEditMode { emAdd, emChange };
    // The kind of a generated editor, chosen by the property's kind.
    enum TEditorKind { ekCalc, ekSpin, ekList, ekText };

    struct TEditorLine {
        QString Field;   // the catalogue column
        QString Caption; // its dictionary caption
        TEditorKind Kind = ekText;
        QWidget* Editor = nullptr;
        QLabel* CaptionLabel = nullptr;
        QLabel* UnitLabel = nullptr; // none without a unit
        QLabel* DescriptionLabel = nullptr;
        int MaxLength = 0; // characters a text column takes; 0 unknown
    };

    // For add, the editor starts empty; for change, with the browser's current row.
    TfmBaseItemEdit(TfmBaseItem& browser, TEditMode mode, QWidget* parent = nullptr);
    ~TfmBaseItemEdit() override;

    TEditMode Mode() const { return FMode; }
    // The key of the added or changed row (0 before OK).
    int Key() const { return FKey; }

    QLineEdit* txtGroup() const { return FtxtGroup; }
    QLineEdit* txtClass() const { return FtxtClass; }
    QLineEdit* txtType() const { return FtxtType; }
    QPushButton* btnOK() const { return FbtnOK; }
    const std::vector<TEditorLine>& Lines() const { return FLines; }
    // The line of a field; null when none was generated.
    const TEditorLine* LineOf(const QString& field) const;
    // The editor's value as it is bound: a double, an integer, or trimmed text.
    QVariant EditorValue(const TEditorLine& line) const;
    // Puts a value into a line's editor (a number, an integer, an item or text).
    void SetEditorValue(const TEditorLine& line, const QVariant& value);

    // OK is enabled while "Тип" and every text and list editor hold non-blank text.
    bool CanAccept() const;
    void UpdateOkButton();

    // Writes the row. False when refused (a text longer than its column, or a
    // database error): the message is shown and nothing is written.
    bool Save();
    void accept() override;

private:
    void BuildLines();

    TfmBaseItem& FBrowser;
    TEditMode FMode;
    int FKey = 0;
    int FChangeKey = -1; // the row being changed
    int FTypeMaxLength = 0;
    std::vector<TEditorLine> FLines;
    QLineEdit* FtxtGroup;
    QLineEdit* FtxtClass;
    QLineEdit* FtxtType;
    QWidget* FLinesBox;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
    QPushButton* FbtnHelp;
};

} // namespace varnex
