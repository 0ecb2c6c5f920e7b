/*
 * Sends the hand-over with plain POSIX calls. handoffSocket() picks a socket path inside a folder
 * only this user controls, and handoffMessage() frames the paths. handOffPaths() connects, checks
 * that the listener runs as this user, sends the framed absolute paths and waits for the short
 * reply. The receiving server also uses peerIsThisUser() on each connection it accepts.
 * absoluteFrom() cleans paths by their text alone.
 */
#include "files/handoffclient.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace files {

namespace {

// A folder only this user can use: owned by the user, no link, nobody else may write to it.
bool ownPrivateFolder(const std::string &folder)
{
    // lstat rather than stat, so a symbolic link to a folder is seen as a link and refused instead
    // of followed.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    // The 077 bits are group and others; any of them set means someone else may enter or write.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Sends until every byte is out, since one send may write only part; MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE.
bool writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

std::string handoffSocket()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime folder that passes the ownership check is used.
    if (runtime && runtime[0] == '/' && ownPrivateFolder(runtime))
        return std::string(runtime) + "/zandari.socket";
    const char *tmp = std::getenv("TMPDIR");
    const std::string temp = tmp && tmp[0] == '/' ? tmp : "/tmp";
    // One folder per user id, e.g. /tmp/zandari-1000 for uid 1000; EEXIST is let through because
    // the check below decides whether an existing folder may be used.
    const std::string folder = temp + "/zandari-" + std::to_string(unsigned(::geteuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!ownPrivateFolder(folder))
        return {};
    return folder + "/zandari.socket";
}

std::string handoffMessage(const std::vector<std::string> &paths)
{
    std::string out(HandoffGreeting);
    // Appends n as four bytes, most significant first: 300 becomes 00 00 01 2C.
    const auto number = [&out](uint32_t n) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((n >> shift) & 0xff);
    };
    for (const std::string &path : paths) {
        number(uint32_t(path.size()));
        out += path;
    }
    number(0);
    return out;
}

bool peerIsThisUser(int fd)
{
    struct ucred credentials {};
    // Failing to read the peer's credentials counts as another user.
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

bool handOffPaths(const std::vector<std::string> &paths, const std::string &socket, int timeoutMs)
{
    sockaddr_un address {};
    // The path and its terminating zero must fit in sun_path.
    if (socket.empty() || socket.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket.data(), socket.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Every return after the socket is made goes through done, which closes it.
    const auto done = [fd](bool result) {
        ::close(fd);
        return result;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return done(false);
    // Whoever listens there must be this user's own program.
    if (!peerIsThisUser(fd))
        return done(false);
    std::vector<std::string> absolute;
    // Made absolute here, from this process's working folder, because the receiver drops relative
    // paths.
    for (const std::string &path : paths)
        absolute.push_back(absoluteFrom(path));
    if (!writeAll(fd, handoffMessage(absolute)))
        return done(false);
    std::string reply;
    // Reads until as many bytes as the reply has have arrived; each poll waits up to timeoutMs
    // afresh, so the whole wait can be longer.
    while (reply.size() < HandoffTaken.size()) {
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
        // End of stream before the full reply means the paths were not taken.
        if (n <= 0)
            return done(false);
        reply.append(buffer, size_t(n));
    }
    return done(reply.starts_with(HandoffTaken));
}

std::string absoluteFrom(const std::string &path, const std::string &base)
{
    std::string full = path;
    // An empty or relative path is joined to base, or to the working folder; if getcwd fails, the
    // root is used.
    if (full.empty() || full.front() != '/') {
        std::string from = base;
        if (from.empty()) {
            char cwd[PATH_MAX];
            from = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        }
        full = from + '/' + path;
    }
    std::vector<std::string> kept;
    size_t at = 0;
    // Splits at every slash; <= also handles the part after the last slash, and empty parts from
    // doubled or trailing slashes are skipped. E.g. /a//b/./c/../d keeps a, b, d and gives /a/b/d.
    while (at <= full.size()) {
        size_t slash = full.find('/', at);
        if (slash == std::string::npos)
            slash = full.size();
        const std::string part = full.substr(at, slash - at);
        at = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // ".." at the root stays there: /../x gives /x.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (const std::string &part : kept)
        out += '/' + part;
    // No parts left means the root.
    return out.empty() ? "/" : out;
}

} // namespace files
