#include "app/shell/single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <algorithm>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnex {

// The lock of the running program: an advisory lock on a file beside the
// socket, taken without waiting and held for the program's life. The kernel
// drops it when the descriptor is closed or its process ends, so a program
// that died leaves no lock behind, and taking it writes nothing to the disk.
// The file itself stays (removing it could let two starts lock two different
// files).
class TStartLock {
public:
    enum TState { Held, Busy, Unusable };
    explicit TStartLock(const QString& path)
    {
        // Not through a link someone put there.
        FFile = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (FFile < 0)
            return;
        int result = 0;
        do
            result = ::flock(FFile, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result == 0) {
            FState = Held;
            return;
        }
        FState = errno == EWOULDBLOCK ? Busy : Unusable;
        ::close(FFile);
        FFile = -1;
    }
    ~TStartLock()
    {
        if (FFile >= 0)
            ::close(FFile);
    }
    TStartLock(const TStartLock&) = delete;
    TStartLock& operator=(const TStartLock&) = delete;
    TState State() const { return FState; }

private:
    int FFile = -1;
    TState FState = Unusable;
};

namespace {

// Whether a program listens on the socket now: a plain connection attempt
// that does not wait (a listener whose queue is full counts as one).
bool SomeoneListens(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return false;
    const bool listens = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                         errno == EAGAIN || errno == EINPROGRESS;
    ::close(socket);
    return listens;
}

// A private folder of the user in the temporary folder: made with mode 0700,
// and taken only when it is a folder (not a link) of the user that no one
// else may enter. Empty when it cannot be had so.
QString PrivateTempFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/varnex-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

QByteArray Frame(const QByteArray& payload)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << static_cast<quint32>(payload.size());
    frame.append(payload);
    return frame;
}

} // namespace

TSingleInstance::TSingleInstance(const QString& serverName, QObject* parent) : QObject(parent), FServerName(serverName)
{}

TSingleInstance::~TSingleInstance()
{
    if (FServer)
        FServer->close();
}

QString TSingleInstance::LockFileName() const { return FServerName + QStringLiteral(".lock"); }

void TSingleInstance::TryLock()
{
    if (!FStartLock || FStartLock->State() != TStartLock::Held)
        FStartLock = std::make_unique<TStartLock>(LockFileName());
}

bool TSingleInstance::HoldsLock() const { return FStartLock && FStartLock->State() == TStartLock::Held; }

bool TSingleInstance::LockStartAndCheckAlone()
{
    TryLock();
    return FStartLock->State() != TStartLock::Busy && !SomeoneListens(FServerName);
}

QString TSingleInstance::DefaultServerName(const QString& programPath)
{
    // Every login of the user (another runtime folder, a remote shell) finds
    // the same channel.
    QString folder = PrivateTempFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    const QByteArray where =
        QCryptographicHash::hash(QFileInfo(programPath).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return folder + QStringLiteral("/varnex-%1-%2").arg(getuid()).arg(QString::fromLatin1(where));
}

QString TSingleInstance::MessageForArgument(const QString& argument)
{
    if (argument.isEmpty())
        return {};
    return QFileInfo(argument).absoluteFilePath();
}

bool TSingleInstance::IsUsableMessage(const QString& text)
{
    if (text.isEmpty())
        return true;
    if (!text.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : text)
        if (!c.isPrint() && c != QLatin1Char(' '))
            return false;
    return true;
}

bool TSingleInstance::HandOver(const QString& message, int timeoutMs)
{
    const QByteArray payload = message.toUtf8();
    if (payload.size() > MaxMessageBytes)
        return false;
    QElapsedTimer timer;
    timer.start();
    const auto left = [&] { return std::max(0, timeoutMs - static_cast<int>(timer.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The message goes only to a program that greets: one that is stopped
    // or busy gets nothing it would act on after the start gave up.
    while (socket.bytesAvailable() < 1)
        if (left() <= 0 || !socket.waitForReadyRead(left()))
            return false;
    socket.read(1);
    socket.write(Frame(payload));
    if (!socket.waitForBytesWritten(std::max(left(), 1)))
        return false;
    while (socket.bytesAvailable() < 1)
        if (left() <= 0 || !socket.waitForReadyRead(left()))
            return false;
    socket.disconnectFromServer();
    return true;
}

bool TSingleInstance::Listen()
{
    if (Listening())
        return true;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(FServerName)) {
        if (server->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // A socket file that nobody answers on is left from a program that ended.
        QLocalSocket probe;
        probe.connectToServer(FServerName);
        if (probe.waitForConnected(500))
            return false;
        QLocalServer::removeServer(FServerName);
        if (!server->listen(FServerName))
            return false;
    }
    FServer = std::move(server);
    connect(FServer.get(), &QLocalServer::newConnection, this, [this] { NewConnection(); });
    return true;
}

bool TSingleInstance::Listening() const { return FServer && FServer->isListening(); }

TStartResult TSingleInstance::BecomeRunning(const QString& message)
{
    // A program that listens without the lock (one of an older make) still
    // gets the message.
    if (SomeoneListens(FServerName) && HandOver(message))
        return TStartResult::HandedOver;
    // A channel that cannot be taken: the program runs without it.
    Listen();
    return TStartResult::Running;
}

TStartResult TSingleInstance::Start(const QString& message, int waitMs)
{
    TryLock();
    if (FStartLock->State() == TStartLock::Held)
        return BecomeRunning(message);
    if (FStartLock->State() == TStartLock::Unusable) {
        // No lock to go by (its file was made into something else): hand
        // over to whoever listens, else take the channel.
        if (HandOver(message))
            return TStartResult::HandedOver;
        return Listen() || !HandOver(message) ? TStartResult::Running : TStartResult::HandedOver;
    }
    // A program lives (or is starting): it keeps the channel. Its greeting is
    // waited for on one connection, in short turns; between them the lock
    // tells whether it ended meanwhile (then this start is the program).
    const QByteArray payload = message.toUtf8();
    if (payload.size() > MaxMessageBytes)
        return TStartResult::NoAnswer;
    QElapsedTimer timer;
    timer.start();
    const auto left = [&] { return std::max(0, waitMs - static_cast<int>(timer.elapsed())); };
    const auto lockFreed = [&] {
        TryLock();
        return FStartLock->State() != TStartLock::Busy;
    };
    while (left() > 0) {
        QLocalSocket socket;
        socket.connectToServer(FServerName);
        if (!socket.waitForConnected(std::min(left(), 500))) {
            // Not listening yet (still starting), or gone.
            if (lockFreed())
                return Start(message, std::max(1, left()));
            ::usleep(50000);
            continue;
        }
        while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState && left() > 0)
            if (!socket.waitForReadyRead(std::min(left(), 250)) && socket.bytesAvailable() < 1 && lockFreed())
                return Start(message, std::max(1, left()));
        if (socket.bytesAvailable() < 1)
            continue;
        socket.read(1);
        socket.write(Frame(payload));
        // Greeted: the program takes the message at once.
        const int answerMs = std::max(left(), 3000);
        if (!socket.waitForBytesWritten(answerMs))
            return TStartResult::NoAnswer;
        while (socket.bytesAvailable() < 1)
            if (!socket.waitForReadyRead(answerMs))
                return TStartResult::NoAnswer;
        socket.disconnectFromServer();
        return TStartResult::HandedOver;
    }
    return TStartResult::NoAnswer;
}

bool TSingleInstance::HandOverOrListen(const QString& message, int waitMs)
{
    return Start(message, waitMs) == TStartResult::Running;
}

void TSingleInstance::NewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        // The greeting: the program is there to take a message.
        socket->write("v", 1);
        socket->flush();
        // A peer that connects and sends nothing is let go after a while.
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(5000, this, [guard] {
            if (guard)
                guard->abort();
        });
        ReadFrom(socket);
    }
}

void TSingleInstance::ReadFrom(QLocalSocket* socket)
{
    if (socket->property("varnex_done").toBool())
        return;
    if (socket->bytesAvailable() < 4)
        return;
    QByteArray head = socket->peek(4);
    quint32 size = 0;
    {
        QDataStream in(head);
        in.setByteOrder(QDataStream::BigEndian);
        in >> size;
    }
    if (size > static_cast<quint32>(MaxMessageBytes)) {
        socket->setProperty("varnex_done", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size))
        return;
    socket->read(4);
    const QByteArray payload = socket->read(size);
    socket->setProperty("varnex_done", true);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(payload);
    if (decoder.hasError() || !IsUsableMessage(text)) {
        socket->abort();
        return;
    }
    socket->write("1", 1);
    socket->flush();
    // The message is acted on from the event loop: opening a document may
    // show dialogs, which must not run inside the socket's handler.
    QTimer::singleShot(0, this, [this, text] {
        if (OnMessage)
            OnMessage(text);
    });
}

} // namespace varnex
