#pragma once

// The system clipboard as an editor panel's window offers it to the panel
// (IFlexPanelHost): the document stream under the program's own MIME type,
// with a PNG picture of the copied objects beside it for other programs.
// Needs a running QGuiApplication.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace varnex {

// Replaces the clipboard's content with both at once.
void SetFlexClipboardData(const QByteArray& ownFormat, const QImage& picture);
// The stream bytes under the own MIME type (empty when there are none).
QByteArray FlexClipboardOwnFormat();
QImage FlexClipboardPicture();
QString FlexClipboardText();

} // namespace varnex
