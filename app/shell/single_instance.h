#pragma once

// One running program per user and installation: a second start hands its
// document path to the first one over a local socket and ends.
//
// The running program holds a lock on a file beside the socket for its whole
// life; a start that cannot take the lock knows that a program lives (or is
// starting) and never takes the channel from it: it hands its message over,
// waiting for the program to answer, and gives up after a while. Both lie in
// a private folder of the user that every login of the user finds (not the
// login's runtime folder), one channel per installation.
//
// On the channel the program greets a connection with one byte; only then is
// the message sent: a 4-byte big-endian length and that many bytes of UTF-8
// text, an absolute file path or nothing for "come to the front". The
// receiver answers one byte when it took the message. A message that is not
// such a text is dropped unanswered. A program that does not greet (stopped,
// or busy past the wait) gets no message that it could act on later.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace varnex {

class TStartLock;

// How a start went: this process is the running program; its message went to
// the running one; the running one lives but did not answer in time.
enum class TStartResult { Running, HandedOver, NoAnswer };

class TSingleInstance : public QObject {
    Q_OBJECT

public:
    // Longest message taken (bytes of UTF-8).
    static constexpr int MaxMessageBytes = 16 * 1024;
    // How long a start waits for a living program to answer.
    static constexpr int DefaultAnswerWaitMs = 15000;

    explicit TSingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // The channel's name for the program at this path: a socket in the
    // user's private folder under the temporary folder (the runtime folder
    // when that folder cannot be made safe), one per installation.
    static QString DefaultServerName(const QString& programPath);

    // A second start's side: sends the message to a program that listens.
    // True when one took it; false when none listens (or it did not greet
    // and answer in time).
    bool HandOver(const QString& message, int timeoutMs = 3000);
    // The first start's side: takes the channel (a socket left behind by a
    // program that ended is replaced). False when it cannot be taken.
    bool Listen();
    bool Listening() const;
    const QString& ServerName() const { return FServerName; }

    // A start: with the lock taken (no program lives) this process becomes
    // the running program and takes the channel; while another holds the
    // lock, the message is handed over to it, waiting up to waitMs for it to
    // answer (it may still be starting, or busy); if it ends meanwhile this
    // process becomes the running program. The lock taken is kept for the
    // life of this object.
    TStartResult Start(const QString& message, int waitMs = DefaultAnswerWaitMs);
    // Start() == Running: false when the caller is to end.
    bool HandOverOrListen(const QString& message, int waitMs = DefaultAnswerWaitMs);
    // The first half of that step, for a start that wants to know early
    // (before its application object exists) whether it will be the running
    // instance: tries the lock (without waiting) and tells whether this start
    // holds it and no program listens on the channel now.
    bool LockStartAndCheckAlone();
    // Whether this object holds the lock of the running program.
    bool HoldsLock() const;

    // What a second start sends for its argument: the absolute path of the
    // argument against this process's working folder, or empty.
    static QString MessageForArgument(const QString& argument);
    // Whether a received text is a message to act on: empty, or an absolute
    // path of printable characters.
    static bool IsUsableMessage(const QString& text);

    // A message taken (an absolute path, or empty for "come to the front").
    // Called from the event loop, never from inside the socket's handlers.
    std::function<void(const QString& message)> OnMessage;

private:
    void NewConnection();
    void ReadFrom(QLocalSocket* socket);
    QString LockFileName() const;
    // Tries the lock again unless this object holds it.
    void TryLock();
    // The running program's side once the lock is this start's.
    TStartResult BecomeRunning(const QString& message);
    QString FServerName;
    std::unique_ptr<QLocalServer> FServer;
    std::unique_ptr<TStartLock> FStartLock;
};

} // namespace varnex
