/*
 * Runs the find dialog over a TFindCriteria that the caller owns. The constructor fills four
 * checkbox-and-combo rows from the stored criteria and histories, UpdateControls ties each combo
 * and the OK button to the checkboxes, and accept writes the texts and checks back. The name, type
 * and designation combos offer their histories, which AddFindHistory grows on each OK; the element
 * combo offers the element captions instead and keeps no history.
 */
#include "app/forms/find_form.h"

#include "app/common/dialog_buttons.h"
#include "app/common/element_search.h"
#include "scheme/vx_element_classes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnex {

namespace {

// Editable, but NoInsert stops Enter from adding the typed text to the list, so the lists grow
// only through AddFindHistory on OK.
QComboBox* HistoryCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(24);
    return combo;
}

// The edit text is set after the items, because adding items to an empty editable combo makes the
// first item current and shows its text.
void Fill(QComboBox* combo, const QStringList& items, const QString& text)
{
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

} // namespace

// Matching ignores letter case, and the new spelling replaces the old one: with history {"Abc",
// "x"}, the text " abc " trims to "abc", matches item 0, and the list becomes {"abc", "x"}. A new
// text goes to the end, not the top.
void AddFindHistory(QStringList& history, const QString& text)
{
    const QString entry = text.trimmed();
    if (entry.isEmpty())
        return;
    for (qsizetype i = 0; i < history.size(); ++i)
        if (history[i].compare(entry, Qt::CaseInsensitive) == 0) {
            history.removeAt(i);
            history.prepend(entry);
            return;
        }
    history.append(entry);
}

// FCriteria is a reference kept for the dialog's life, so the caller's criteria must outlive the
// dialog.
TfmFind::TfmFind(TFindCriteria& criteria, QWidget* parent) : QDialog(parent), FCriteria(criteria)
{
    setObjectName(QStringLiteral("fmFind"));
    setWindowTitle(QStringLiteral("Найти"));
    auto* group = new QGroupBox(QStringLiteral("Найти элемент"), this);
    chkName = new QCheckBox(QStringLiteral("Имя"), group);
    chkElement = new QCheckBox(QStringLiteral("Элемент"), group);
    chkType = new QCheckBox(QStringLiteral("Тип"), group);
    chkCaption = new QCheckBox(QStringLiteral("Обозначение"), group);
    cboName = HistoryCombo(group, "cboName");
    cboElement = HistoryCombo(group, "cboElement");
    cboType = HistoryCombo(group, "cboType");
    cboCaption = HistoryCombo(group, "cboCaption");
    auto* grid = new QGridLayout(group);
    const std::pair<QCheckBox*, QComboBox*> rows[] = {
        {chkName, cboName}, {chkElement, cboElement}, {chkType, cboType}, {chkCaption, cboCaption}};
    int row = 0;
    for (const auto& [check, combo] : rows) {
        grid->addWidget(check, row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
        // UpdateControls looks at all four boxes, so the same handler serves every row.
        connect(check, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    }
    grid->setColumnStretch(1, 1);

    QHBoxLayout* buttons = OkCancelRow(this, cmdOK, cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // The kept criteria and the histories.
    QStringList captions;
    ListElementCaptions(captions);
    Fill(cboName, FCriteria.NameHistory, FCriteria.Name);
    Fill(cboElement, captions, FCriteria.Element);
    Fill(cboType, FCriteria.TypeHistory, FCriteria.Type);
    Fill(cboCaption, FCriteria.DesignationHistory, FCriteria.Designation);
    chkName->setChecked(FCriteria.UseName);
    chkElement->setChecked(FCriteria.UseElement);
    chkType->setChecked(FCriteria.UseType);
    chkCaption->setChecked(FCriteria.UseDesignation);
    // Needed here because setChecked(false) on a box that is already unchecked emits no toggled
    // signal, and the combos would otherwise stay enabled.
    UpdateControls();
}

void TfmFind::UpdateControls()
{
    cboName->setEnabled(chkName->isChecked());
    cboElement->setEnabled(chkElement->isChecked());
    cboType->setEnabled(chkType->isChecked());
    cboCaption->setEnabled(chkCaption->isChecked());
    cmdOK->setEnabled(
        chkName->isChecked() || chkElement->isChecked() || chkType->isChecked() || chkCaption->isChecked());
}

void TfmFind::accept()
{
    // Enter in a combo reaches here with OK disabled: nothing to search for.
    if (!cmdOK->isEnabled())
        return;
    // Histories get the trimmed text, while the criteria below keep the text as typed. A history
    // grows even when its criterion is unchecked.
    AddFindHistory(FCriteria.NameHistory, cboName->currentText());
    AddFindHistory(FCriteria.TypeHistory, cboType->currentText());
    AddFindHistory(FCriteria.DesignationHistory, cboCaption->currentText());
    FCriteria.UseName = chkName->isChecked();
    FCriteria.UseElement = chkElement->isChecked();
    FCriteria.UseType = chkType->isChecked();
    FCriteria.UseDesignation = chkCaption->isChecked();
    FCriteria.Name = cboName->currentText();
    FCriteria.Element = cboElement->currentText();
    FCriteria.Type = cboType->currentText();
    FCriteria.Designation = cboCaption->currentText();
    QDialog::accept();
}

bool ExecuteFindDialog(QWidget* parent, TFindCriteria& criteria)
{
    TfmFind dialog(criteria, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace varnex
