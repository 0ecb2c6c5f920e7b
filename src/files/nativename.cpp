/*
 * Keeps file names as the system's bytes while giving the user readable text. decodeName tries
 * strict UTF-8 first. Next comes GBK, which must decode without error, hold no private-use,
 * replacement or control characters, and encode back to the same bytes. Last is UTF-8 with
 * replacement characters. The other functions reach files through POSIX calls on the byte paths,
 * so a name that is not UTF-8 can still be listed, examined, opened and split into parts.
 */
#include "files/nativename.h"

#include "files/handoffclient.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

namespace files {

namespace {

// GBK is accepted only when encoding the text again gives the very same bytes.
std::optional<QString> cleanGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    // Without a GBK codec in Qt, no name is ever taken as GBK.
    if (!decoder.isValid() || !encoder.isValid())
        return std::nullopt;
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar c : decoded) {
        const char16_t u = c.unicode();
        // Bytes GBK does not assign decode to the private-use area.
        if (u == 0xfffd || (u >= 0xe000 && u <= 0xf8ff) || u < 0x20)
            return std::nullopt;
    }
    const QByteArray back = encoder.encode(decoded);
    if (encoder.hasError() || back != bytes)
        return std::nullopt;
    return decoded;
}

} // namespace

QString decodeName(const QByteArray &name)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(name);
    // Valid UTF-8 wins even where the same bytes are also valid GBK.
    if (!utf8.hasError())
        return asUtf8;
    if (std::optional<QString> gbk = cleanGbk(name))
        return *gbk;
    // Neither decoding fits: invalid bytes become replacement characters, for display only.
    return QString::fromUtf8(name);
}

QString decodePath(const QByteArray &path)
{
    // Each component is decoded on its own, so one GBK folder name inside a UTF-8 path still reads
    // well; the empty first part of "/a" keeps the leading slash.
    const QList<QByteArray> parts = path.split('/');
    QStringList decoded;
    decoded.reserve(parts.size());
    for (const QByteArray &part : parts)
        decoded << decodeName(part);
    return decoded.join(u'/');
}

QByteArray encodePath(const QString &path)
{
    return QFile::encodeName(path);
}

QList<Entry> listFolder(const QByteArray &folder, bool *ok)
{
    QList<Entry> entries;
    // The unique_ptr calls closedir on every return.
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), ::closedir);
    if (ok)
        *ok = dir != nullptr;
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        entries.append({decodeName(name), name});
    }
    return entries;
}

Status status(const QByteArray &path)
{
    Status result;
    // lstat tells whether the name itself is a link, then stat follows it, so a dangling link has
    // isLink set and exists false.
    struct stat own {};
    if (::lstat(path.constData(), &own) != 0)
        return result;
    result.isLink = S_ISLNK(own.st_mode);
    struct stat target {};
    if (::stat(path.constData(), &target) != 0)
        return result;
    result.exists = true;
    result.isFile = S_ISREG(target.st_mode);
    result.isFolder = S_ISDIR(target.st_mode);
    result.size = target.st_size;
    // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
    result.modifiedNs = qint64(target.st_mtim.tv_sec) * 1000000000 + target.st_mtim.tv_nsec;
    return result;
}

QByteArray canonical(const QByteArray &path)
{
    if (path.isEmpty())
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return {};
    return QByteArray(resolved);
}

bool openForReading(QFile &file, const QByteArray &path)
{
    // Opened by its bytes with POSIX open, then handed to QFile, which closes the descriptor
    // itself; if QFile refuses it, it is closed here.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QByteArray parentOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // No slash, or only the leading one: "a" and "/a" both give "/".
    if (slash <= 0)
        return QByteArray("/");
    return path.left(slash);
}

QByteArray lastComponent(const QByteArray &path)
{
    // With no slash, lastIndexOf gives -1 and the whole path is returned.
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray absolutePath(const QByteArray &path, const QByteArray &base)
{
    return QByteArray::fromStdString(absoluteFrom(path.toStdString(), base.toStdString()));
}

} // namespace files
