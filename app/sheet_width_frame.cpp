/*
 * Builds the form for a document's sheet: a size combo with the standard sheets plus a custom
 * item, width and height spin boxes, an orientation combo and a title-block template combo. Setup
 * fills the template list and picks the size and orientation that match the given millimetres.
 * SizeChanged then shows the orientation only for a standard size, makes the spin boxes read-only
 * and writes that size's sides into them. FUpdating keeps the combo changes that the code makes
 * itself from running SizeChanged partway through, and SheetWidth, SheetHeight and RamkaName read
 * the result back.
 */
#include "app/sheet_width_frame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace varnex {

namespace {

struct TStandardSheet {
    const char* Name;
    int Long, Short; // mm
};
// Sides in millimetres with the long side first; entry i here is item i of the size combo, so the
// order must match.
constexpr TStandardSheet StandardSheets[] = {
    {"A0", 1189, 841}, {"A1", 841, 594}, {"A2", 594, 420}, {"A3", 420, 297}, {"A4", 297, 210}};
// Index of the "пользовательский" item, added right after the five standard sheets; it must equal
// the table's length.
constexpr int CustomIndex = 5;

} // namespace

TfrSheetWidth::TfrSheetWidth(QWidget* parent) : QWidget(parent)
{
    cboSize = new QComboBox(this);
    for (const TStandardSheet& sheet : StandardSheets)
        cboSize->addItem(QLatin1String(sheet.Name));
    cboSize->addItem(QStringLiteral("пользовательский"));
    txtWidth = new QSpinBox(this);
    txtHeight = new QSpinBox(this);
    // A typed or given value outside 100..99999 mm is clamped by the spin box.
    for (QSpinBox* spin : {txtWidth, txtHeight})
        spin->setRange(100, 99999);
    cboPortition = new QComboBox(this);
    cboPortition->addItems({QStringLiteral("Альбомная"), QStringLiteral("Книжная")});
    lblPortition = new QLabel(QStringLiteral("Положение"), this);
    cboRamka = new QComboBox(this);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Размер"), cboSize);
    layout->addRow(QStringLiteral("Ширина"), txtWidth);
    layout->addRow(QStringLiteral("Высота"), txtHeight);
    layout->addRow(lblPortition, cboPortition);
    layout->addRow(QStringLiteral("Основная надпись"), cboRamka);
    connect(cboSize, &QComboBox::currentIndexChanged, this, [this] { SizeChanged(); });
    connect(cboPortition, &QComboBox::currentIndexChanged, this, [this] { SizeChanged(); });
    // Starts on A4 landscape (297 x 210) with no template.
    Setup({}, QString(), 297, 210);
}

void TfrSheetWidth::Setup(const QStringList& templates, const QString& current, int widthMm, int heightMm)
{
    // Blocks SizeChanged while the combos and spin boxes are set one at a time; the call at the
    // end applies it once to the complete state.
    FUpdating = true;
    cboRamka->clear();
    cboRamka->addItem(QStringLiteral("Нет"));
    cboRamka->addItems(templates);
    // An empty name or "нет" in any letter case selects the "Нет" item.
    const bool none = current.isEmpty() || current.compare(QStringLiteral("нет"), Qt::CaseInsensitive) == 0;
    // A name missing from the list is appended, so the current template stays selectable.
    if (!none && cboRamka->findText(current) < 0)
        cboRamka->addItem(current);
    cboRamka->setCurrentIndex(none ? 0 : cboRamka->findText(current));
    int size = CustomIndex;
    for (int i = 0; i < CustomIndex; ++i) {
        const TStandardSheet& s = StandardSheets[i];
        // Sides match in either order: 210 x 297 finds A4 (index 4), and since the width is the
        // short side, portrait (index 1) is chosen.
        if ((widthMm == s.Long && heightMm == s.Short) || (widthMm == s.Short && heightMm == s.Long)) {
            size = i;
            cboPortition->setCurrentIndex(widthMm == s.Long ? 0 : 1);
            break;
        }
    }
    cboSize->setCurrentIndex(size);
    // For a matched standard size SizeChanged writes the same values again; for a custom size
    // these values stay.
    txtWidth->setValue(widthMm);
    txtHeight->setValue(heightMm);
    FUpdating = false;
    SizeChanged();
}

int TfrSheetWidth::SheetWidth() const { return txtWidth->value(); }
int TfrSheetWidth::SheetHeight() const { return txtHeight->value(); }

// Index 0 is "Нет" and -1 an empty combo; both give an empty name.
QString TfrSheetWidth::RamkaName() const { return cboRamka->currentIndex() <= 0 ? QString() : cboRamka->currentText(); }

void TfrSheetWidth::SizeChanged()
{
    if (FUpdating)
        return;
    FUpdating = true;
    const int size = cboSize->currentIndex();
    // Index -1 (no item) counts as custom.
    const bool standard = size >= 0 && size < CustomIndex;
    cboPortition->setVisible(standard);
    lblPortition->setVisible(standard);
    txtWidth->setReadOnly(standard);
    txtHeight->setReadOnly(standard);
    if (standard) {
        const TStandardSheet& s = StandardSheets[size];
        // Landscape (index 0) puts the long side in the width: A3 gives 420 x 297, portrait 297 x
        // 420.
        const bool landscape = cboPortition->currentIndex() == 0;
        txtWidth->setValue(landscape ? s.Long : s.Short);
        txtHeight->setValue(landscape ? s.Short : s.Long);
    }
    FUpdating = false;
}

} // namespace varnex
