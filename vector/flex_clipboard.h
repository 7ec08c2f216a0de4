#pragma once

// The system clipboard as an editor panel's window offers it to the panel
// (IFlexPanelHost): the document stream under the program's own MIME type,
// with a PNG picture and an enhanced metafile of the copied objects beside it
// for other programs.
// Needs a running QGuiApplication.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace varnex {

// The MIME type the enhanced metafile goes under.
inline constexpr const char* FlexClipboardEmfFormat = "image/x-emf";

// Replaces the clipboard's content with all three at once (an empty one is left out).
void SetFlexClipboardData(const QByteArray& ownFormat, const QImage& picture, const QByteArray& emf = {});
// The stream bytes under the own MIME type (empty when there are none).
QByteArray FlexClipboardOwnFormat();
QImage FlexClipboardPicture();
QString FlexClipboardText();

} // namespace varnex
