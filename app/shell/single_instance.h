#pragma once

// One running program per user and installation: a second start hands its
// document path to the first one over a local socket and ends.
//
// The channel is a local socket in the user's private runtime folder (mode
// 0700; the socket itself is the user's only). A message is a 4-byte
// big-endian length and that many bytes of UTF-8 text: an absolute file path,
// or nothing for "come to the front". The receiver answers one byte when it
// took the message. A message that is not such a text is dropped unanswered.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace varnex {

class TStartLock;

class TSingleInstance : public QObject {
    Q_OBJECT

public:
    // Longest message taken (bytes of UTF-8).
    static constexpr int MaxMessageBytes = 16 * 1024;

    explicit TSingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // The channel's name for the program at this path: a socket in the user's
    // runtime folder (the temporary folder when there is none), one per
    // installation.
    static QString DefaultServerName(const QString& programPath);

    // A second start's side: sends the message to a running instance. True
    // when one took it; false when none runs (or it did not answer in time).
    bool HandOver(const QString& message, int timeoutMs = 3000);
    // The first start's side: takes the channel (a socket left behind by a
    // program that ended is replaced). False when it cannot be taken.
    bool Listen();
    bool Listening() const;
    const QString& ServerName() const { return FServerName; }

    // A first-start check and listen without a race with another start:
    // true when this process is the running instance now; false when the
    // message was handed over to another one (the caller then ends).
    bool HandOverOrListen(const QString& message);
    // The first half of that step, for a start that wants to know early
    // (before its application object exists) whether it will be the running
    // instance: takes the start lock, which HandOverOrListen then keeps until
    // it has decided, and tells whether no program listens on the channel
    // now. While the lock is held no other start takes the channel, so a
    // start that found nobody will be the running instance.
    bool LockStartAndCheckAlone();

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
    QString FServerName;
    std::unique_ptr<QLocalServer> FServer;
    std::unique_ptr<TStartLock> FStartLock;
};

} // namespace varnex
