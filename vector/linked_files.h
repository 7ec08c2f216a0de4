#pragma once

// Pictures that a document links to by file name instead of holding them:
// finding the file a stored link name means, and loading a graphic from it.
//
// Link names come from documents made on Windows as often as from ours:
// "pics\a.bmp" or "C:\Drawings\a.bmp". A name is taken with "\" as "/";
// a relative name is taken from the program's folder; when the exact path
// does not exist, each path component is matched without regard to letter
// case. Names with a drive letter or a network host do not resolve here.

#include "platform/graphic.h"

#include <QString>
#include <memory>

namespace varnex {

// The existing file the link name stands for, or "" when there is none.
// baseFolder is where relative names start ("" for the program's folder).
QString ResolveLinkedFileName(const QString& linkName, const QString& baseFolder = QString());

// The graphic class that reads the file: by the file's first bytes, else by
// its extension ("" when neither tells).
QString GraphicClassForFile(const QString& fileName);

// The graphic in the linked file, or nullptr when the file is missing, of an
// unknown kind, of a class not registered, or unreadable.
std::unique_ptr<TGraphic> LoadLinkedGraphic(const QString& linkName);

} // namespace varnex
