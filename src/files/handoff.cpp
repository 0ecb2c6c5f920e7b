/*
 * Carries paths from later starts of the program to the running one over a local socket. handOff
 * only converts Qt byte lists to standard strings for handOffPaths. HandoffServer cuts connections
 * from other users and collects each connection's bytes until parse() finds a whole message. It
 * then answers with the taken reply, lets the sender go, and passes the absolute paths to the
 * opener from the event loop. parse() reads the whole buffer again each time more bytes arrive, so
 * a message may come in any number of pieces.
 */
#include "files/handoff.h"

#include "files/handoffclient.h"
#include "files/nativename.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>


namespace files {

namespace {

// Wraps the greeting and reply shared with the sending side without copying, so both ends compare
// the same bytes.
const QByteArray Greeting = QByteArray::fromRawData(HandoffGreeting.data(), qsizetype(HandoffGreeting.size()));
const QByteArray Taken = QByteArray::fromRawData(HandoffTaken.data(), qsizetype(HandoffTaken.size()));
// A length above 65536 bytes, or a path beyond the 4096th, marks the message bad.
constexpr quint32 MaxPath = 64 * 1024;
constexpr int MaxPaths = 4096;

// Reads a whole message from what has arrived: the paths, or nothing while it is incomplete;
// `bad` is set when it can never be one.
std::optional<QList<QByteArray>> parse(const QByteArray &in, bool &bad)
{
    bad = false;
    // Only as much of the greeting as has arrived is compared: with 5 bytes in, only its first 5
    // are checked, so a partial greeting waits while any differing byte rejects the connection at
    // once.
    if (!in.startsWith(Greeting.left(qMin(in.size(), Greeting.size())))) {
        bad = true;
        return std::nullopt;
    }
    qsizetype at = Greeting.size();
    QList<QByteArray> paths;
    while (true) {
        if (in.size() < at + 4)
            return std::nullopt;
        const quint32 size = qFromBigEndian<quint32>(in.constData() + at);
        at += 4;
        // A zero length ends the list; bytes after it are not looked at.
        if (size == 0)
            return paths;
        if (size > MaxPath || paths.size() >= MaxPaths) {
            bad = true;
            return std::nullopt;
        }
        if (in.size() < at + qsizetype(size))
            return std::nullopt;
        paths << in.mid(at, size);
        at += size;
    }
}

} // namespace

QByteArray handoffSocketPath()
{
    return QByteArray::fromStdString(handoffSocket());
}

bool handOff(const QList<QByteArray> &paths, const QByteArray &socketPath, int timeoutMs)
{
    std::vector<std::string> sent;
    for (const QByteArray &path : paths)
        sent.push_back(path.toStdString());
    return handOffPaths(sent, socketPath.toStdString(), timeoutMs);
}

HandoffServer::HandoffServer(Opener open, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_open(std::move(open))
{
    // Makes the socket reachable by this user only.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &HandoffServer::accept);
}

bool HandoffServer::listen(const QByteArray &socketPath)
{
    if (socketPath.isEmpty())
        return false;
    const QString path = decodePath(socketPath);
    {
        // Someone answers there already: that program serves this user.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500))
            return false;
    }
    // Nobody answered within 500 ms, so a socket file left there is stale and is removed so that
    // listen() can take the name.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

bool HandoffServer::isListening() const
{
    return m_server->isListening();
}

void HandoffServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Each connection has its own heap buffer, freed when the socket object is destroyed,
        // however the connection ends.
        auto *received = new QByteArray();
        // A sender that never finishes is let go.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [received] { delete received; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            bool bad = false;
            const std::optional<QList<QByteArray>> paths = parse(*received, bad);
            if (bad) {
                socket->abort();
                return;
            }
            if (!paths)
                return;
            // The reply goes out before the opener runs, so the sender stops waiting even if
            // opening takes long; the zero timer runs the opener after this handler returns.
            socket->write(Taken);
            socket->flush();
            socket->disconnectFromServer();
            // Relative paths are dropped, since the sender makes every path absolute.
            QList<QByteArray> absolute;
            for (const QByteArray &path : *paths)
                if (path.startsWith('/'))
                    absolute << path;
            QTimer::singleShot(0, this, [this, absolute] { m_open(absolute); });
        });
    }
}

} // namespace files
