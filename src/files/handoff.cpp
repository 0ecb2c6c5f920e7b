#include "files/handoff.h"

#include "files/nativename.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace files {

namespace {

const QByteArray Greeting = "zandari-open 1\n";
const QByteArray Taken = "ok\n";
constexpr quint32 MaxPath = 64 * 1024;
constexpr int MaxPaths = 4096;

// A folder only this user can use: owned by the user, no link, nobody else may write to it.
bool ownPrivateFolder(const QByteArray &folder)
{
    struct stat info {};
    if (::lstat(folder.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The user the other end of a connected local socket runs as.
bool peerIsThisUser(int fd)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray message(const QList<QByteArray> &paths)
{
    QByteArray out = Greeting;
    const auto number = [&out](quint32 n) {
        const quint32 big = qToBigEndian(n);
        out.append(reinterpret_cast<const char *>(&big), sizeof big);
    };
    for (const QByteArray &path : paths) {
        number(quint32(path.size()));
        out += path;
    }
    number(0);
    return out;
}

// Reads a whole message from what has arrived: the paths, or nothing while it is incomplete;
// `bad` is set when it can never be one.
std::optional<QList<QByteArray>> parse(const QByteArray &in, bool &bad)
{
    bad = false;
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
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && ownPrivateFolder(runtime))
        return runtime + "/zandari.socket";
    QByteArray temp = qgetenv("TMPDIR");
    if (temp.isEmpty() || !temp.startsWith('/'))
        temp = "/tmp";
    const QByteArray folder = temp + "/zandari-" + QByteArray::number(uint(::geteuid()));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!ownPrivateFolder(folder))
        return {};
    return folder + "/zandari.socket";
}

bool handOff(const QList<QByteArray> &paths, const QByteArray &socketPath, int timeoutMs)
{
    sockaddr_un address {};
    if (socketPath.isEmpty() || size_t(socketPath.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto done = [fd](bool result) {
        ::close(fd);
        return result;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return done(false);
    // Whoever listens there must be this user's own program.
    if (!peerIsThisUser(fd))
        return done(false);
    QList<QByteArray> absolute;
    for (const QByteArray &path : paths)
        absolute << absolutePath(path);
    if (!writeAll(fd, message(absolute)))
        return done(false);
    QByteArray reply;
    while (reply.size() < Taken.size()) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return done(false);
        char buffer[16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done(false);
        reply.append(buffer, n);
    }
    return done(reply.startsWith(Taken));
}

HandoffServer::HandoffServer(Opener open, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_open(std::move(open))
{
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
            socket->write(Taken);
            socket->flush();
            socket->disconnectFromServer();
            QList<QByteArray> absolute;
            for (const QByteArray &path : *paths)
                if (path.startsWith('/'))
                    absolute << path;
            QTimer::singleShot(0, this, [this, absolute] { m_open(absolute); });
        });
    }
}

} // namespace files
