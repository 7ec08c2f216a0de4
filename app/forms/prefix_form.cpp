/*
 * Edits the designation-prefix list, whose lines are "caption=prefix". TfmPrefix copies the list
 * when it is built and shows the copy in a two-column inspector (caption, prefix). The inspector's
 * callbacks read and write rows through RowCaption, RowPrefix and SetRowPrefix, and accept writes
 * the copy back. Adding a prefix goes through TfmNewPrefix, whose combo lists the element
 * captions. Every prefix passes through CleanPrefix before it enters the copy, and every change to
 * the set of rows ends with Refill.
 */
#include "app/forms/prefix_form.h"

#include "app/common/dialog_buttons.h"
#include "app/common/dialogs.h"
#include "controls/inspector.h"
#include "platform/user_feedback.h"
#include "scheme/vx_element_classes.h"
#include "scheme/vx_option.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnex {

QString CleanPrefix(const QString& text)
{
    QString prefix = text;
    // The two-character break is replaced first so that it becomes one blank. For example,
    // "A\r\nB" gives "A B"; with '\r' and '\n' done separately it would give "A  B".
    prefix.replace(QLatin1String("\r\n"), QLatin1String(" "));
    prefix.replace(QLatin1Char('\r'), QLatin1Char(' '));
    prefix.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return prefix.isEmpty() ? QStringLiteral(" ") : prefix;
}

// ---------------------------------------------------------------------------

TfmNewPrefix::TfmNewPrefix(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmNewPrefix"));
    setWindowTitle(QStringLiteral("Новый элемент"));
    cboElement = new QComboBox(this);
    cboElement->setObjectName(QStringLiteral("cboElement"));
    QStringList captions;
    ListElementCaptions(captions);
    cboElement->addItems(captions);
    txtPrefix = new QLineEdit(this);
    txtPrefix->setObjectName(QStringLiteral("txtPrefix"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Элемент"), cboElement);
    form->addRow(QStringLiteral("Префикс"), txtPrefix);
    QHBoxLayout* buttons = OkCancelRow(this, cmdOK, cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QString TfmNewPrefix::Caption() const { return cboElement->currentText(); }

QString TfmNewPrefix::Prefix() const { return CleanPrefix(txtPrefix->text()); }

// ---------------------------------------------------------------------------

TfmPrefix::TfmPrefix(TStringList& prefixes, QWidget* parent) : QDialog(parent), FPrefixes(prefixes)
{
    setObjectName(QStringLiteral("fmPrefix"));
    setWindowTitle(QStringLiteral("Префикс"));
    FCopy.Assign(prefixes);

    grdPrefix = new TExInspector(this);
    grdPrefix->setObjectName(QStringLiteral("grdPrefix"));
    grdPrefix->setMinimumSize(300, 240);
    // Column 0 shows the caption and any other column shows the prefix; a row outside the copy
    // leaves value as the grid passed it.
    grdPrefix->OnGetCellText = [this](TCustomGridView*, TGridCell cell, QString& value) {
        if (cell.Row < 0 || cell.Row >= RowCount())
            return;
        value = cell.Col == 0 ? RowCaption(cell.Row) : RowPrefix(cell.Row);
    };
    grdPrefix->OnGetEditText = [this](TCustomGridView*, TGridCell cell, QString& value) {
        if (cell.Row >= 0 && cell.Row < RowCount())
            value = RowPrefix(cell.Row);
    };
    // Only the prefix column is stored. The editor's text is then replaced by the stored, cleaned
    // form, so a pasted line break shows at once as a blank.
    grdPrefix->OnSetEditText = [this](TCustomGridView*, TGridCell cell, QString& value) {
        if (cell.Col == 1 && cell.Row >= 0 && cell.Row < RowCount()) {
            SetRowPrefix(cell.Row, value);
            value = RowPrefix(cell.Row);
        }
    };

    cmdAdd = new QPushButton(QStringLiteral("Добавить"), this);
    cmdDelete = new QPushButton(QStringLiteral("Удалить"), this);
    MakeOkCancel(this, cmdOK, cmdCancel);
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            TfmNewPrefix dialog(this);
            const bool ok = Dialogs().RunForm(dialog);
            // An empty caption, as from a combo without items, adds nothing even on OK.
            if (ok && !dialog.Caption().isEmpty())
                AddPrefix(dialog.Caption(), dialog.Prefix());
        });
    });
    connect(cmdDelete, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { DeleteRow(grdPrefix->CellFocused().Row); }); });
    auto* side = new QVBoxLayout;
    side->addWidget(cmdAdd);
    side->addWidget(cmdDelete);
    side->addStretch(1);
    side->addWidget(cmdOK);
    side->addWidget(cmdCancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grdPrefix, 1);
    layout->addLayout(side);
    Refill();
}

void TfmPrefix::Refill()
{
    // The focused row is taken before the row count changes, and editing is switched off first so
    // the editor is not left on a row that may be gone.
    const int row = grdPrefix->CellFocused().Row;
    grdPrefix->SetEditing(false);
    grdPrefix->Rows().SetCount(RowCount());
    if (RowCount() > 0) {
        // Focus returns to the prefix column of the same row, or the last row when it no longer
        // exists. For example, with row 2 of 3 focused and deleted, the count becomes 2 and
        // clamp(2, 0, 1) gives 1.
        grdPrefix->SetCellFocused(GridCell(1, std::clamp(row, 0, RowCount() - 1)));
        grdPrefix->SetEditing(true);
    }
    grdPrefix->InvalidateGrid();
    // With no rows left, editing stays off and delete is disabled.
    cmdDelete->setEnabled(RowCount() > 0);
}

void TfmPrefix::SetRowPrefix(int row, const QString& text)
{
    if (row < 0 || row >= RowCount())
        return;
    // The whole line is rewritten with the row's own caption, so only the value part changes.
    FCopy.SetStrings(row, RowCaption(row) + QLatin1Char('=') + CleanPrefix(text));
}

void TfmPrefix::AddPrefix(const QString& caption, const QString& prefix)
{
    // One line a caption: the look-ups take the first, so a second one
    // would never be used.
    const int row = FCopy.IndexOfName(caption);
    if (row >= 0)
        SetRowPrefix(row, prefix);
    else
        FCopy.Add(caption + QLatin1Char('=') + CleanPrefix(prefix));
    Refill();
}

void TfmPrefix::DeleteRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const QString text = QStringLiteral("Удалить [") + RowCaption(row) + QStringLiteral("]  ?");
    const QString title = QStringLiteral("Удаление");
    // On No the copy and the grid stay as they were.
    if (!Dialogs().AskYesNo(this, text, title))
        return;
    FCopy.Delete(row);
    Refill();
}

void TfmPrefix::accept()
{
    // The whole texts are compared, so a list left unchanged is not reassigned.
    if (FCopy.Text() != FPrefixes.Text())
        FPrefixes.Assign(FCopy);
    QDialog::accept();
}

bool ExecutePrefixDialog(QWidget* parent)
{
    TfmPrefix dialog(DesignationPrefixes, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace varnex
