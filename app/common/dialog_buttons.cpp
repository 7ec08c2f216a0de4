/*
 * Makes the buttons that close a dialog and lines them up at the right of a row for its bottom
 * edge. Each button is parented to the dialog. The caller gets the button pointers through the
 * reference arguments. The returned row has no parent, so the caller adds it to the dialog's
 * layout.
 */
#include "app/common/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace varnex {

void MakeOkCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Отмена"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    MakeOkCancel(dialog, ok, cancel);
    auto* row = new QHBoxLayout;
    // The stretch takes all the spare width, so the buttons that follow sit against the right
    // edge.
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QHBoxLayout* OkCancelHelpRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help)
{
    QHBoxLayout* row = OkCancelRow(dialog, ok, cancel);
    help = new QPushButton(QStringLiteral("Помощь"), dialog);
    // The button is made but left disabled, and nothing is connected to its click.
    help->setEnabled(false);
    row->addWidget(help);
    return row;
}

} // namespace varnex
