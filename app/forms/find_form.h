#pragma once

// The find dialog ("Найти"): which criteria the element search uses and
// their masks, with the texts entered before offered again.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace varnex {

struct TFindCriteria;

class TfmFind : public QDialog {
public:
    // Shows the criteria; OK stores them back (Cancel leaves them as they were).
    explicit TfmFind(TFindCriteria& criteria, QWidget* parent = nullptr);

    void accept() override;

    QCheckBox* chkName;
    QCheckBox* chkElement;
    QCheckBox* chkType;
    QCheckBox* chkCaption;
    QComboBox* cboName;
    QComboBox* cboElement;
    QComboBox* cboType;
    QComboBox* cboCaption;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    // A combo works only while its criterion is checked; OK only while any is.
    void UpdateControls();

    TFindCriteria& FCriteria;
};

// A text entered in a history list: trimmed, and when not empty, an entry
// equal to it (letter case ignored) moves to the top, else it is appended.
void AddFindHistory(QStringList& history, const QString& text);

// Opens the dialog on the criteria; true on OK.
bool ExecuteFindDialog(QWidget* parent, TFindCriteria& criteria);

} // namespace varnex
