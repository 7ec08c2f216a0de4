// Fuzz target of the running program's message reader on the single-instance
// channel: a peer connects, takes the greeting and sends any bytes, in pieces
// of any size. The reader answers and hands on exactly one message when the
// bytes begin with a frame (a 4-byte big-endian length within the limit and
// that many bytes of UTF-8) of a usable message, drops the peer unanswered
// when they begin with a frame that is too long or not such a text, and
// waits for more while the frame is incomplete. The first byte of the input
// gives the size of the pieces (0: all at once).
#include "app/shell/single_instance.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace varnex;

namespace {

TSingleInstance* Channel = nullptr;
QStringList Taken;

void Fail(const char* what, const QByteArray& input)
{
    std::fprintf(stderr, "single instance fuzz: %s (%lld bytes sent)\n", what, static_cast<long long>(input.size()));
    std::abort();
}

enum class TOutcome { Taken, Dropped, Waiting };

// What the reader is to do with the bytes, and the message it takes.
TOutcome Expected(const QByteArray& bytes, QString& message)
{
    if (bytes.size() < 4)
        return TOutcome::Waiting;
    quint32 size = 0;
    QDataStream in(bytes.left(4));
    in.setByteOrder(QDataStream::BigEndian);
    in >> size;
    if (size > static_cast<quint32>(TSingleInstance::MaxMessageBytes))
        return TOutcome::Dropped;
    if (bytes.size() < 4 + static_cast<qsizetype>(size))
        return TOutcome::Waiting;
    QStringDecoder decoder(QStringDecoder::Utf8);
    message = decoder.decode(bytes.mid(4, size));
    return !decoder.hasError() && TSingleInstance::IsUsableMessage(message) ? TOutcome::Taken : TOutcome::Dropped;
}

// Runs the event loop until done() or the time is up.
template <typename Done>
bool Until(Done done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir folder;
    static TSingleInstance channel(folder.filePath(QStringLiteral("channel")));
    if (!channel.Listen()) {
        std::fprintf(stderr, "single instance fuzz: cannot listen\n");
        std::abort();
    }
    channel.OnMessage = [](const QString& message) { Taken.append(message); };
    Channel = &channel;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 40000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const qsizetype piece = data[0] == 0 ? std::max<qsizetype>(bytes.size(), 1) : data[0];
    QString message;
    const TOutcome expected = Expected(bytes, message);
    Taken.clear();

    QLocalSocket peer;
    peer.connectToServer(Channel->ServerName());
    if (!Until([&] { return peer.bytesAvailable() >= 1; }, 5000) || peer.read(1) != "v")
        Fail("no greeting", bytes);
    for (qsizetype at = 0; at < bytes.size() && peer.state() == QLocalSocket::ConnectedState; at += piece) {
        peer.write(bytes.mid(at, piece));
        peer.flush();
        QCoreApplication::processEvents();
    }
    switch (expected) {
    case TOutcome::Taken:
        if (!Until([&] { return peer.bytesAvailable() >= 1 && !Taken.isEmpty(); }, 5000))
            Fail("a usable message was not answered and taken", bytes);
        if (peer.read(1) != "1" || Taken != QStringList{message})
            Fail("the message taken is not the one sent", bytes);
        break;
    case TOutcome::Dropped:
        if (!Until([&] { return peer.state() != QLocalSocket::ConnectedState; }, 5000))
            Fail("a peer sending no usable message was not dropped", bytes);
        if (peer.bytesAvailable() > 0 || !Taken.isEmpty())
            Fail("a message that is not usable was answered or taken", bytes);
        break;
    case TOutcome::Waiting:
        Until([] { return false; }, 2);
        if (peer.state() != QLocalSocket::ConnectedState || peer.bytesAvailable() > 0 || !Taken.isEmpty())
            Fail("an incomplete message was not waited for", bytes);
        break;
    }
    peer.abort();
    // The channel lets go of the peer (what the event loop of the program
    // does: the peer's socket is deleted later).
    Until([] { return false; }, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
