#pragma once

// The rule every file the program writes follows (WriteFileBytes applies it):
// a link is written through to its target; the file keeps its permissions; a
// file with other hard links keeps them; devices, pipes and folders are
// refused; a failure names its cause in Russian.

#include <QString>

namespace varnex {

// The file a write to fileName changes: fileName, or the target of the link(s) it is.
QString FileWriteTarget(const QString& fileName);
// The cause of a failed write (an errno value) in Russian, in the words every
// other message of the program uses; fallback for other errors. A write
// refused for want of rights says what the user sees of fileName when it is
// given: a read-only file or folder.
QString WriteFailureCause(int error, const QString& fallback, const QString& fileName = QString());

} // namespace varnex
