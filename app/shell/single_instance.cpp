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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnex {

// The lock that makes a start's check for a running program and its taking of
// the channel one step: an advisory lock on a file beside the socket. The
// kernel drops it when the descriptor is closed or its process ends, so a
// program that died while starting leaves no lock behind, and taking it
// writes nothing to the disk. The file itself stays (removing it could let
// two starts lock two different files).
class TStartLock {
public:
    TStartLock(const QString& path, int timeoutMs)
    {
        // Not through a link someone put there (the folder may be the shared
        // temporary one).
        FFile = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (FFile < 0)
            return;
        QElapsedTimer timer;
        timer.start();
        while (::flock(FFile, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || timer.elapsed() >= timeoutMs) {
                ::close(FFile);
                FFile = -1;
                return;
            }
            ::usleep(10000);
        }
    }
    ~TStartLock()
    {
        if (FFile >= 0)
            ::close(FFile);
    }
    TStartLock(const TStartLock&) = delete;
    TStartLock& operator=(const TStartLock&) = delete;

private:
    int FFile = -1;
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

TSingleInstance::TSingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), FServerName(serverName)
{
}

TSingleInstance::~TSingleInstance()
{
    if (FServer)
        FServer->close();
}

QString TSingleInstance::LockFileName() const { return FServerName + QStringLiteral(".lock"); }

bool TSingleInstance::LockStartAndCheckAlone()
{
    if (!FStartLock)
        FStartLock = std::make_unique<TStartLock>(LockFileName(), 5000);
    return !SomeoneListens(FServerName);
}

QString TSingleInstance::DefaultServerName(const QString& programPath)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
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
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(Frame(payload));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (socket.bytesAvailable() < 1) {
        const int left = timeoutMs - static_cast<int>(timer.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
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

bool TSingleInstance::HandOverOrListen(const QString& message)
{
    // Two starts at the same moment must not both take the channel. (Without
    // the lock, after 5 s, a start goes on as before.) The lock taken ahead
    // is kept until the end of this step.
    const std::unique_ptr<TStartLock> lock =
        FStartLock ? std::move(FStartLock) : std::make_unique<TStartLock>(LockFileName(), 5000);
    if (HandOver(message))
        return false;
    return Listen() || !HandOver(message);
}

void TSingleInstance::NewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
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
