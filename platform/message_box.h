#pragma once

#include <QMessageBox>

namespace varnex {

// A message box as QMessageBox's static functions show one, its text shown as
// it is written: a file name or a typed value with "<b>" or "<img ...>" in it
// is shown, not taken for markup. Returns the button pressed (Cancel, or the
// escape button, when the box is closed otherwise).
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace varnex
