/*
 * Puts the editor's copied objects on the system clipboard and reads them back, and does nothing
 * or returns an empty value when the running application is not a QGuiApplication.
 * SetFlexClipboardData builds one QMimeData with the document stream under the program's own MIME
 * type, the picture as PNG bytes and as image data, and the metafile bytes when given. Each reader
 * fetches one part of whatever the clipboard holds.
 */
#include "vector/flex_clipboard.h"

#include "vector/flex_filer.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace varnex {

namespace {

QClipboard* Clipboard()
{
    // qobject_cast yields null for a plain QCoreApplication, so the clipboard is never asked for
    // without a GUI application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

void SetFlexClipboardData(const QByteArray& ownFormat, const QImage& picture, const QByteArray& emf)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return;
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(FlexClipboardFormat), ownFormat);
    if (!picture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // If PNG encoding fails, setImageData alone still carries the picture.
        if (picture.save(&buffer, "PNG"))
            data->setData(QStringLiteral("image/png"), png);
        data->setImageData(picture);
    }
    if (!emf.isEmpty())
        data->setData(QString::fromLatin1(FlexClipboardEmfFormat), emf);
    clipboard->setMimeData(data.release()); // the clipboard owns it
}

QByteArray FlexClipboardOwnFormat()
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data ? data->data(QString::fromLatin1(FlexClipboardFormat)) : QByteArray();
}

QImage FlexClipboardPicture()
{
    QClipboard* clipboard = Clipboard();
    return clipboard ? clipboard->image() : QImage();
}

QString FlexClipboardText()
{
    QClipboard* clipboard = Clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace varnex
