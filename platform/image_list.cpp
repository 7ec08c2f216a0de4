/*
 * TImageList stores pixmaps, each scaled on entry to the list's fixed size. It emits Changed after
 * each edit that changes something. It draws an entry either plainly or, when selected, tinted
 * half-and-half with the highlight colour. Indices out of range are ignored.
 */
#include "platform/image_list.h"

#include "platform/colors.h"

#include <QPainter>

namespace varnex {

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), FWidth(std::max(0, width)), FHeight(std::max(0, height))
{}

QPixmap TImageList::Fit(const QPixmap& image) const
{
    // Null images and images already at the list's size are stored as they are. Others are
    // stretched to that size, ignoring aspect ratio.
    if (image.isNull() || (image.width() == FWidth && image.height() == FHeight))
        return image;
    return image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int TImageList::Add(const QPixmap& image)
{
    FImages.push_back(Fit(image));
    emit Changed();
    // The new image is always last, so its index is Count() - 1.
    return Count() - 1;
}

void TImageList::Replace(int index, const QPixmap& image)
{
    if (index < 0 || index >= Count())
        return;
    FImages[size_t(index)] = Fit(image);
    emit Changed();
}

void TImageList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FImages.erase(FImages.begin() + index);
    emit Changed();
}

void TImageList::Clear()
{
    if (FImages.empty())
        return;
    FImages.clear();
    emit Changed();
}

QPixmap TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FImages[size_t(index)];
}

void TImageList::Draw(QPainter& painter, int x, int y, int index, bool selected) const
{
    if (index < 0 || index >= Count() || FImages[size_t(index)].isNull())
        return;
    const QPixmap& image = FImages[size_t(index)];
    if (!selected) {
        painter.drawPixmap(x, y, image);
        return;
    }
    // Half the image, half the highlight, only where the image has pixels.
    QImage blended = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&blended);
        // SourceAtop keeps the destination's alpha, which limits the tint to the image's own
        // pixels. Alpha 128 mixes the image and the highlight half and half.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor highlight = ColorToQColor(clHighlight);
        highlight.setAlpha(128);
        p.fillRect(blended.rect(), highlight);
    }
    painter.drawImage(x, y, blended);
}

} // namespace varnex
