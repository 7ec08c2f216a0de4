#pragma once

// The program's close when it is told to end from outside (a logout, Ctrl-C,
// a closed terminal): promptly and without a question, since nobody may be
// there to answer one, and without losing a drawing.
//
// Dialogs and menus open at that moment are closed first, so that the work
// which opened them finishes and the event loop comes back to its top. Then
// every document with unsaved changes is written, as it is, to a copy of its
// own ("<name> (не сохранено <date> <time>).vxm", beside its file, else in the
// program's data folder under "unsaved"); the document's own file is left as
// it was. The copies go to the top of the recent files, are named on the
// standard error output and kept in the options, so that the next start tells
// the user of them. Then the main window closes as it always does.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDateTime;

namespace varnex {

class TDialogAnswers;
class TfmChild;
class TfmMain20091225;

class TSignalClose : public QObject {
    Q_OBJECT

public:
    explicit TSignalClose(TfmMain20091225& window, QObject* parent = nullptr);
    ~TSignalClose() override;

    // Starts the close (in the GUI thread); further calls do nothing.
    void Begin();
    bool Begun() const { return FBegun; }
    // Keeps the unsaved documents and closes the window; runs once. Begin
    // calls it once the event loop is back at its top; the program calls it
    // itself when its event loop ended first.
    void Finish();
    bool Finished() const { return FFinished; }
    // The copies written by Finish.
    const QStringList& KeptCopies() const { return FKept; }

    // The event loop depth at which nothing of the program waits in a nested
    // loop (1: inside the application's exec).
    int TopLoopLevel = 1;
    // Ends the application's event loop after Finish.
    std::function<void()> OnFinished;

    // Writes the document as it is to a copy of its own (see above); the
    // copy's path, or empty when no place took it. The document's file and
    // its window's path stay.
    static QString KeepUnsavedCopy(TfmChild& child);
    // The copy's name for a document of this name (without its extension) at this time.
    static QString CopyName(const QString& documentName, const QDateTime& time, int attempt = 1);

private:
    static void CloseDialogs();
    void TryFinish();
    TfmMain20091225& FWindow;
    bool FBegun = false;
    bool FFinished = false;
    int FAttempts = 0;
    QStringList FKept;
    // From Finish on: nothing is asked, the messages go to the error output.
    std::unique_ptr<TDialogAnswers> FNobodyThere;
};

} // namespace varnex
