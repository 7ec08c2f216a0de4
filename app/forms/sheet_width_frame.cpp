/*
 * Builds the sheet panel: a size list of the A series plus a custom item, width and height fields,
 * an orientation row with a sheet picture, and a title-block template list. All sheet pictures are
 * painted by PaintSheet: as list icons through SheetIcon, and as the TSheetShape widget.
 * TSheetItemDelegate draws each list row with its picture and a right-aligned note. Setup fills
 * the controls, and SizeChanged keeps them consistent. The FUpdating flag stops SizeChanged from
 * running on the index signals that Setup and SizeChanged themselves cause.
 */
#include "app/forms/sheet_width_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

struct TStandardSheet {
    const char* Name;
    int Long, Short; // mm
};
// Sides in millimetres, longest first. Their order is the order of the first items of cboSize.
constexpr TStandardSheet StandardSheets[] = {
    {"A0", 1189, 841}, {"A1", 841, 594}, {"A2", 594, 420}, {"A3", 420, 297}, {"A4", 297, 210}};
// The number of standard sheets, which is also the index of the "пользовательский" item appended
// after them.
constexpr int CustomIndex = 5;

// The pictures of the lists are drawn in a square of this side.
constexpr int ItemPictureSide = 28;
// The icon size of a closed combo box, set through setIconSize. Items in an open list are drawn at
// ItemPictureSide.
constexpr int ClosedPictureSide = 20;

// What a sheet picture shows on the paper.
enum class TSheetMarks { None, Frame }; // Frame: the border and the title block

// A sheet in the rectangle: its shadow, the paper and what is asked for on
// it, the title block in the bottom-right corner. A sheet of no fixed size is
// only outlined, dashed.
void PaintSheet(QPainter& p, const QRect& sheet, TSheetMarks marks, bool dashed)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // The shadow is offset by one pixel and covered by the paper, so only a right and bottom edge
    // stays visible.
    p.fillRect(sheet.translated(1, 1), QColor(0, 0, 0, 70));
    p.fillRect(sheet, Qt::white);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(64, 64, 64), 0, dashed ? Qt::DashLine : Qt::SolidLine));
    // The rect is shrunk by one pixel so the cosmetic pen stays inside the sheet's own pixels.
    p.drawRect(sheet.adjusted(0, 0, -1, -1));
    // Example for a 24 x 17 sheet: min(24,17)/12 is 1, raised to 2, so the border is 20 x 13.
    const int inset = std::max(2, std::min(sheet.width(), sheet.height()) / 12);
    const QRect border = sheet.adjusted(inset, inset, -inset, -inset);
    if (marks == TSheetMarks::Frame && !dashed && border.width() >= 4 && border.height() >= 4) {
        p.setPen(QColor(128, 128, 128));
        p.drawRect(border.adjusted(0, 0, -1, -1));
        // A 185 x 55 mm block on a sheet of A4's proportions.
        const double mm = std::max(sheet.width(), sheet.height()) / 297.0;
        // Continuing the 24 x 17 example: mm is 24/297 ≈ 0.081, so w = min(20, max(4, 15)) = 15
        // and h = min(13, max(3, 4)) = 4. The block is placed flush with the border's bottom-right
        // corner.
        const int w = std::min(border.width(), std::max(4, int(std::lround(185 * mm))));
        const int h = std::min(border.height(), std::max(3, int(std::lround(55 * mm))));
        const QRect block(border.right() - w + 1, border.bottom() - h + 1, w, h);
        p.fillRect(block, QColor(200, 200, 200));
        p.setPen(QColor(64, 64, 64));
        p.drawRect(block.adjusted(0, 0, -1, -1));
    }
    p.restore();
}

// A list picture: a sheet of the given sides (pixels, in the list's square)
// centred in the square; the closed box shows it smaller.
QIcon SheetIcon(int width, int height, TSheetMarks marks, bool dashed)
{
    QIcon icon;
    // Two pixmaps, one for each size, let QIcon pick a sharp picture both in the open list and in
    // the closed box.
    for (const int side : {ItemPictureSide, ClosedPictureSide}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // Sides are given for the 28-pixel square and scaled to this one. Example: 24 x 17 becomes
        // 17 x 12 in the 20-pixel square.
        const int w = int(std::lround(width * side / double(ItemPictureSide)));
        const int h = int(std::lround(height * side / double(ItemPictureSide)));
        PaintSheet(p, QRect((side - w) / 2, (side - h) / 2, w, h), marks, dashed);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// "Нет": the bare paper; a template: the border and its title block.
QIcon RamkaIcon(bool none) { return SheetIcon(24, 17, none ? TSheetMarks::None : TSheetMarks::Frame, false); }

} // namespace

TSheetShape::TSheetShape(bool landscape, QWidget* parent) : QWidget(parent), FLandscape(landscape)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TSheetShape::sizeHint() const { return {32, 32}; }

void TSheetShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The long side leaves a 2-pixel margin and the short side follows the A-series ratio of √2.
    // In a 32 x 32 widget the sheet is 28 x 20.
    const int longSide = std::min(width(), height()) - 4;
    const int shortSide = int(std::lround(longSide / std::sqrt(2.0)));
    const QSize sheet = FLandscape ? QSize(longSide, shortSide) : QSize(shortSide, longSide);
    PaintSheet(p, QRect(QPoint((width() - sheet.width()) / 2, (height() - sheet.height()) / 2), sheet),
        TSheetMarks::Frame, false);
}

void TSheetItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const QIcon icon = opt.icon;
    const QString note = index.data(NoteRole).toString();
    // The row's background and focus as the style draws them; the rest here.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // The 4-pixel left and 6-pixel right insets match the widths added in sizeHint.
    QRect r = opt.rect.adjusted(4, 0, -6, 0);
    painter->save();
    if (!icon.isNull()) {
        const QRect at(r.left(), r.center().y() - ItemPictureSide / 2, ItemPictureSide, ItemPictureSide);
        icon.paint(painter, at, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        // The text starts 7 pixels after the picture, the same gap sizeHint counts.
        r.setLeft(at.right() + 7);
    }
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    if (!note.isEmpty()) {
        QColor quiet = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        painter->setPen(quiet);
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, note);
    }
    painter->restore();
}

QSize TSheetItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    const QString note = index.data(NoteRole).toString();
    // The width is the left inset, the picture, the gap, the text and the right inset. A note adds
    // 24 pixels of space plus its own width.
    int width = 4 + ItemPictureSide + 7 + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 6;
    if (!note.isEmpty())
        width += 24 + metrics.horizontalAdvance(note);
    // The row is at least 30 pixels tall, so a 28-pixel picture always fits.
    return {width, std::max(ItemPictureSide + 2, metrics.height() + 6)};
}

TfrSheetWidth::TfrSheetWidth(QWidget* parent) : QWidget(parent)
{
    cboSize = new QComboBox(this);
    for (const TStandardSheet& sheet : StandardSheets)
        cboSize->addItem(QLatin1String(sheet.Name));
    // Only the custom item gets its picture here. The standard items receive theirs, with their
    // notes, in ShowSizeItems.
    cboSize->addItem(SheetIcon(18, 13, TSheetMarks::None, true), QStringLiteral("пользовательский"));
    txtWidth = new QSpinBox(this);
    txtHeight = new QSpinBox(this);
    for (QSpinBox* spin : {txtWidth, txtHeight})
        spin->setRange(100, 99999);
    // The orientation combo and the two shapes share one container, so SizeChanged can hide the
    // whole row through the combo's parentWidget.
    auto* portition = new QWidget(this);
    cboPortition = new QComboBox(portition);
    cboPortition->addItems({QStringLiteral("Альбомная"), QStringLiteral("Книжная")});
    sh0 = new TSheetShape(true, portition);
    sh1 = new TSheetShape(false, portition);
    {
        auto* row = new QHBoxLayout(portition);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(cboPortition, 1);
        row->addWidget(sh0);
        row->addWidget(sh1);
    }
    lblPortition = new QLabel(QStringLiteral("Положение"), this);
    cboRamka = new QComboBox(this);
    for (QComboBox* combo : {cboSize, cboRamka}) {
        // Each combo owns its delegate as the delegate's parent.
        combo->setItemDelegate(new TSheetItemDelegate(combo));
        combo->setIconSize(QSize(ClosedPictureSide, ClosedPictureSide));
    }
    // Captions centred on their rows, which the pictures make of different heights.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnStretch(1, 1);
    int rows = 0;
    const auto row = [&](QWidget* label, QWidget* field) {
        const int at = rows++;
        layout->addWidget(label, at, 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(field, at, 1);
    };
    row(new QLabel(QStringLiteral("Размер"), this), cboSize);
    row(new QLabel(QStringLiteral("Ширина"), this), txtWidth);
    row(new QLabel(QStringLiteral("Высота"), this), txtHeight);
    row(lblPortition, portition);
    row(new QLabel(QStringLiteral("Основная надпись"), this), cboRamka);
    connect(cboSize, &QComboBox::currentIndexChanged, this, [this] { SizeChanged(); });
    connect(cboPortition, &QComboBox::currentIndexChanged, this, [this] { SizeChanged(); });
    // Starts with no templates and 297 x 210, which Setup resolves to A4 landscape.
    Setup({}, QString(), 297, 210);
}

void TfrSheetWidth::Setup(const QStringList& templates, const QString& current, int widthMm, int heightMm)
{
    // Blocks SizeChanged while the combos are refilled and reset. It runs once at the end, after
    // all the values are in place.
    FUpdating = true;
    cboRamka->clear();
    cboRamka->addItem(RamkaIcon(true), QStringLiteral("Нет"));
    for (const QString& name : templates)
        cboRamka->addItem(RamkaIcon(false), name);
    // "нет" in any letter case counts as no template, just like an empty name.
    const bool none = current.isEmpty() || current.compare(QStringLiteral("нет"), Qt::CaseInsensitive) == 0;
    // A current name missing from the templates is appended, so it can still be shown as chosen.
    if (!none && cboRamka->findText(current) < 0)
        cboRamka->addItem(RamkaIcon(false), current);
    cboRamka->setCurrentIndex(none ? 0 : cboRamka->findText(current));
    int size = CustomIndex;
    for (int i = 0; i < CustomIndex; ++i) {
        const TStandardSheet& s = StandardSheets[i];
        // Sides match in either order. For example, 210 x 297 finds A4 and picks portrait (index
        // 1). With no match, the orientation combo keeps its previous index.
        if ((widthMm == s.Long && heightMm == s.Short) || (widthMm == s.Short && heightMm == s.Long)) {
            size = i;
            cboPortition->setCurrentIndex(widthMm == s.Long ? 0 : 1);
            break;
        }
    }
    cboSize->setCurrentIndex(size);
    txtWidth->setValue(widthMm);
    txtHeight->setValue(heightMm);
    FUpdating = false;
    SizeChanged();
}

int TfrSheetWidth::SheetWidth() const { return txtWidth->value(); }
int TfrSheetWidth::SheetHeight() const { return txtHeight->value(); }

// Index 0 is "Нет" and -1 means nothing chosen; both give an empty name.
QString TfrSheetWidth::RamkaName() const { return cboRamka->currentIndex() <= 0 ? QString() : cboRamka->currentText(); }

void TfrSheetWidth::SizeChanged()
{
    // Guards against nested calls from the index signals this method itself or Setup cause.
    if (FUpdating)
        return;
    FUpdating = true;
    const int size = cboSize->currentIndex();
    const bool standard = size >= 0 && size < CustomIndex;
    const bool landscape = cboPortition->currentIndex() == 0;
    cboPortition->parentWidget()->setVisible(standard);
    lblPortition->setVisible(standard);
    sh0->setVisible(standard && landscape);
    sh1->setVisible(standard && !landscape);
    // A standard size takes its sides from the table, so the fields are locked. A custom size
    // leaves them editable and keeps their values.
    txtWidth->setReadOnly(standard);
    txtHeight->setReadOnly(standard);
    if (standard) {
        const TStandardSheet& s = StandardSheets[size];
        txtWidth->setValue(landscape ? s.Long : s.Short);
        txtHeight->setValue(landscape ? s.Short : s.Long);
    }
    // Rebuilt on each call, so the pictures and notes follow the current orientation.
    ShowSizeItems(landscape);
    FUpdating = false;
}

// The standard sizes as the chosen orientation gives them: a picture of the
// sheet, larger for a larger size, and the sides in millimetres.
void TfrSheetWidth::ShowSizeItems(bool landscape)
{
    for (int i = 0; i < CustomIndex; ++i) {
        const TStandardSheet& s = StandardSheets[i];
        // Each size is drawn 0.82 times as large as the one before. A0 is 26 x 18 and A4 is 12 x 8
        // (26·0.82⁴ ≈ 11.75) in the 28-pixel square.
        const int longSide = int(std::lround(26 * std::pow(0.82, i)));
        const int shortSide = int(std::lround(longSide / std::sqrt(2.0)));
        cboSize->setItemIcon(i, landscape ? SheetIcon(longSide, shortSide, TSheetMarks::None, false)
                                          : SheetIcon(shortSide, longSide, TSheetMarks::None, false));
        // The note is the sides in the chosen orientation. Example: A4 landscape gives "297 × 210
        // мм".
        cboSize->setItemData(i,
            QStringLiteral("%1 × %2 мм").arg(landscape ? s.Long : s.Short).arg(landscape ? s.Short : s.Long),
            TSheetItemDelegate::NoteRole);
    }
}

} // namespace varnex
