#pragma once

// The OK and Cancel buttons of the program's dialogs.

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace varnex {

// "OK", the dialog's default button, accepts the dialog; "Отмена" rejects it.
void MakeOkCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

// The two at the right of a row, for the bottom of a dialog.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

// The same row with "Помощь" after them, disabled: no help file comes with the
// program.
QHBoxLayout* OkCancelHelpRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help);

} // namespace varnex
