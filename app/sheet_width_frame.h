#pragma once

// The sheet of a document: standard size or custom, orientation, and the
// title-block template.

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;

namespace varnex {

class TfrSheetWidth : public QWidget {
public:
    explicit TfrSheetWidth(QWidget* parent = nullptr);

    // The template list with "Нет" first (the current name added when missing)
    // and the current one chosen ("Нет" when empty); the standard size whose
    // sides match the width and height (in either order) with its
    // orientation, else "пользовательский".
    void Setup(const QStringList& templates, const QString& current, int widthMm, int heightMm);
    int SheetWidth() const;
    int SheetHeight() const;
    // The chosen template, empty for "Нет".
    QString RamkaName() const;

    QComboBox* cboSize;
    QSpinBox* txtWidth;
    QSpinBox* txtHeight;
    QComboBox* cboPortition;
    QLabel* lblPortition;
    QComboBox* cboRamka;

private:
    void SizeChanged();
    bool FUpdating = false;
};

} // namespace varnex
