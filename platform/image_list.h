#pragma once

#include <QObject>
#include <QPixmap>
#include <vector>

class QPainter;

namespace varnex {

// A list of images of one size, drawn by index. Controls that show its images
// keep a QPointer to it (so a deleted list reads as none) and repaint on Changed.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return int(FImages.size()); }

    // Adds an image, scaled to the list's size when it differs; answers its index.
    int Add(const QPixmap& image);
    void Replace(int index, const QPixmap& image);
    void Delete(int index);
    void Clear();
    // The image at index, or a null pixmap for an index out of range.
    QPixmap Image(int index) const;

    // Draws image index with its top left at (x, y); an index out of range draws
    // nothing. Selected blends it half and half with the highlight colour.
    void Draw(QPainter& painter, int x, int y, int index, bool selected = false) const;

signals:
    void Changed();

private:
    QPixmap Fit(const QPixmap& image) const;

    int FWidth;
    int FHeight;
    std::vector<QPixmap> FImages;
};

} // namespace varnex
