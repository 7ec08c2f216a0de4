/*
 * Shows the assembly dialog: spin boxes, a side list and a check box take their values from the
 * TVxOption assembly fields, and any change to count, gap or side repaints the preview.
 * PaintPreview is static and pure, so it can be called without a dialog; UpdatePreview keeps its
 * result in FPreview and shows it in the label. The options are written back only by accept, so
 * Cancel leaves them as they were.
 */
#include "app/forms/sborka_form.h"

#include "app/common/dialog_buttons.h"
#include "platform/colors.h"
#include "scheme/vx_option.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace varnex {

namespace {

// The preview's colours: the element red, its copies green.
constexpr TColor ElementColor = TColor(255);
constexpr TColor CopyColor = TColor(65280);

} // namespace

TfmSborka::TfmSborka(TVxOption& options, const QString& caption, QWidget* parent) : QDialog(parent), FOptions(options)
{
    setObjectName(QStringLiteral("fmSborka"));
    setWindowTitle(QStringLiteral("Сборка"));
    lblElement = new QLabel(caption, this);
    lblElement->setObjectName(QStringLiteral("lblElement"));
    spnCount = new QSpinBox(this);
    spnCount->setObjectName(QStringLiteral("spnCount"));
    // A row needs the element and at least one copy, so the count starts at 2.
    spnCount->setRange(2, 100);
    spnWidth = new QSpinBox(this);
    spnWidth->setObjectName(QStringLiteral("spnWidth"));
    spnWidth->setRange(0, 200);
    cboPosition = new QComboBox(this);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    cboPosition->addItems({QStringLiteral("Справа"), QStringLiteral("Слева")});
    chkPointKZ = new QCheckBox(QStringLiteral("Копировать точки КЗ"), this);
    chkPointKZ->setObjectName(QStringLiteral("chkPointKZ"));
    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setFixedSize(PreviewWidth, PreviewHeight);
    imgPreview->setFrameShape(QFrame::Panel);
    imgPreview->setFrameShadow(QFrame::Sunken);

    auto* width = new QWidget(this);
    auto* widthLayout = new QHBoxLayout(width);
    widthLayout->setContentsMargins(0, 0, 0, 0);
    widthLayout->addWidget(spnWidth);
    widthLayout->addWidget(new QLabel(QStringLiteral("мм"), width));
    widthLayout->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Создание сборки для"), lblElement);
    form->addRow(QStringLiteral("Количество элементов"), spnCount);
    form->addRow(QStringLiteral("Ширина между элементами"), width);
    form->addRow(QStringLiteral("Размещать"), cboPosition);
    form->addRow(chkPointKZ);

    QHBoxLayout* buttons = OkCancelRow(this, cmdOK, cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(imgPreview, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);

    // A value outside a spin box's range lands on its nearest end.
    spnCount->setValue(FOptions.SborkaCount);
    spnWidth->setValue(FOptions.SborkaWidth);
    // Item 0 is "Справа" and item 1 is "Слева", so SborkaRight maps to index 0; accept reads it
    // back the same way.
    cboPosition->setCurrentIndex(FOptions.SborkaRight ? 0 : 1);
    chkPointKZ->setChecked(FOptions.SborkaKZ);
    // The values are set before these connections exist, so nothing repaints yet. The check box
    // has no connection because the preview does not depend on it.
    connect(spnCount, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
    connect(spnWidth, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
    connect(cboPosition, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    // Draws the first preview by hand, because setting the values above triggered no repaint.
    UpdatePreview();
}

QImage TfmSborka::PaintPreview(int count, int widthMm, bool right, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A count of 0 or less would make natural negative or zero and break the scale, so it is
    // clamped to 1.
    count = std::max(count, 1);
    // The row at its natural size (boxes 16 x 24, a pixel a millimetre
    // between them), shrunk to fit the picture when it is longer; a box
    // stays 2 pixels wide at least, the gaps give way first.
    constexpr double Box = 16, BoxHeight = 24, Margin = 4, MinBox = 2;
    const double room = size.width() - 2 * Margin;
    // A negative width is treated as no gap.
    const double gap = std::max(widthMm, 0);
    const double natural = count * Box + (count - 1) * gap;
    const double scale = std::min(1.0, room / natural);
    const double box = std::max(Box * scale, MinBox);
    // The second bound keeps the last box inside the room. For example, count 100 and width 200:
    // natural is 21400, scale is about 0.0146 and box stays at 2. Step is min(4.92, 310/99 ≈ 3.13)
    // = 3.13, so the row ends exactly at the far margin.
    const double step = count > 1 ? std::min(box + gap * scale, (room - box) / (count - 1)) : 0;
    // Outlines only where a box is large enough to show its colour inside one.
    const bool outlined = box >= 6;
    // Centres the 24-pixel boxes vertically. At a height of 64, top is 20 and middle is 32.
    const double top = (size.height() - BoxHeight) / 2;
    const double middle = top + BoxHeight / 2;
    // The element stands at the start of the row, its copies follow on the chosen side.
    const double first = right ? Margin : size.width() - Margin - box;
    const double dir = right ? 1 : -1;
    QPainter p(&image);
    QPen jumper(QColor(Qt::black), 2);
    jumper.setCapStyle(Qt::FlatCap);
    for (int i = 0; i < count; ++i) {
        const double left = first + dir * i * step;
        // A jumper is drawn only when there is a visible gap. Example: count 3, width 10 in a
        // 320-wide image gives scale 1, box 16 and step 26, so the boxes sit at 4, 30 and 56 and
        // the jumpers run from 20 to 30 and from 46 to 56.
        if (i > 0 && step > box) {
            // The jumper across the gap to the box before.
            const double before = left - dir * step;
            p.setPen(jumper);
            // min and max make the line run from the right edge of the left box to the left edge
            // of the right box, whichever direction the row grows.
            p.drawLine(QPointF(std::min(before, left) + box, middle), QPointF(std::max(before, left), middle));
        }
        if (outlined)
            p.setPen(QPen(QColor(Qt::black), 1));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(ColorToQColor(i == 0 ? ElementColor : CopyColor));
        p.drawRect(QRectF(left, top, box, BoxHeight));
    }
    return image;
}

void TfmSborka::UpdatePreview()
{
    FPreview = PaintPreview(
        spnCount->value(), spnWidth->value(), cboPosition->currentIndex() == 0, QSize(PreviewWidth, PreviewHeight));
    imgPreview->setPixmap(QPixmap::fromImage(FPreview));
}

void TfmSborka::accept()
{
    // Options change only here, on OK.
    FOptions.SborkaCount = spnCount->value();
    FOptions.SborkaWidth = spnWidth->value();
    FOptions.SborkaRight = cboPosition->currentIndex() == 0;
    FOptions.SborkaKZ = chkPointKZ->isChecked();
    QDialog::accept();
}

} // namespace varnex
