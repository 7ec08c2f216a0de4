#pragma once

// The picture export of the main window: the whole drawing, from its origin
// at 100 %, as a JPEG image, a bitmap or a metafile, the format named by the
// file's extension.

#include <QString>
#include <QStringList>

class QWidget;

namespace varnex {

class TFlexPanel;

// The save dialog's filters, in order ("Description (*.ext)"), and the one
// it opens with.
const QStringList& ExportFilters();
QString DefaultExportFilter();

// The extension (lower case, no dot) and the file name a picture is written
// under, from the name the user chose (the chosen filter does not overrule it):
// - no extension: "bmp", appended to the name;
// - "svg": nothing is exported (empty file name);
// - an extension of one of the filters (jpg, jpeg, bmp, emf, wmf): that format,
//   whichever filter was chosen, so the data always is what the name says;
// - any other: "bmp", appended to the name (the name keeps what was typed).
struct TExportTarget {
    QString Extension;
    QString FileName;
};
TExportTarget ExportTargetOf(const QString& fileName);

// Writes the picture of the whole document as the target says, replacing the
// file only when the picture is complete. Returns the file written, empty
// when nothing was to be written ("svg"). Raises EFlexFileFormatError
// ("Export error: ...") when no picture can be made of the page, EWriteError
// when the file cannot be written.
QString ExportPicture(TFlexPanel& panel, const QString& fileName);

// The command: asks for the file (Dialogs().GetExportFileName) and writes the picture of the panel's
// document; suggested is the file name the dialog proposes. Returns the file
// written (empty when cancelled or when nothing was written: an "svg" name is
// answered with NoSvgPictureText in a message). Errors raise as ExportPicture's.
QString NoSvgPictureText();
QString ExecuteExportPicture(QWidget* parent, TFlexPanel& panel, const QString& suggested);

} // namespace varnex
