#pragma once

// The sheet of a document: standard size or custom, orientation, and the
// title-block template.

#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;

namespace varnex {

// A small picture of a sheet with its border and title block, lying
// (landscape) or standing (portrait).
class TSheetShape : public QWidget {
public:
    TSheetShape(bool landscape, QWidget* parent = nullptr);
    bool Landscape() const { return FLandscape; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool FLandscape;
};

// The rows of the size and template lists: the item's picture, its text and,
// right-aligned in a quieter colour, its note (the sides of a standard size).
class TSheetItemDelegate : public QStyledItemDelegate {
public:
    static constexpr int NoteRole = Qt::UserRole + 1;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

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
    TSheetShape* sh0; // landscape
    TSheetShape* sh1; // portrait
    QComboBox* cboRamka;

private:
    void SizeChanged();
    void ShowSizeItems(bool landscape);
    bool FUpdating = false;
};

} // namespace varnex
