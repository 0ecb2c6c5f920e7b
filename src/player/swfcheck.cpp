/*
 * Decides whether bytes look like a Flash movie and whether its declared lengths agree, returning
 * the problem and the version byte. checkMovieFile first asks the file system whether the path
 * exists and is a regular file. It then reads either the first 17 bytes or the whole file. A
 * header check compares declared lengths with the file's real size. A whole check runs on the
 * bytes themselves and also inflates a 'C' body. problemText turns each problem into the message
 * the user sees.
 */
#include "player/swfcheck.h"

#include "files/nativename.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

namespace player {

namespace {

quint32 readLE32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    // Little-endian; the caller guarantees four readable bytes.
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// Inflates a zlib stream without keeping the output; returns the decompressed size, or -1 if
// the stream is broken or does not end.
qint64 inflatedSize(QByteArrayView compressed, qint64 limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return -1;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    // The output is thrown away; only its length counts.
    unsigned char sink[16384];
    qint64 total = 0;
    int rc = Z_OK;
    // The loop runs only while inflate returns Z_OK; only Z_STREAM_END yields a size.
    while (rc == Z_OK) {
        stream.next_out = sink;
        stream.avail_out = sizeof sink;
        rc = inflate(&stream, Z_NO_FLUSH);
        total += qint64(sizeof sink - stream.avail_out);
        // Stops once the output passes the limit; the caller compares the result with the limit,
        // so a longer stream fails too.
        if (total > limit)
            break;
        if (rc == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? total : -1;
}

// The header's checks: `bytes` holds at least the file's first HeaderBytes bytes (all of it if
// it is shorter), `fileSize` is the length of the whole file.
constexpr qsizetype HeaderBytes = 17;

MovieCheck checkHeader(QByteArrayView bytes, qint64 fileSize)
{
    MovieCheck check;
    // Tested before the signature, so a zero-byte file reports Empty rather than NotFlash.
    if (fileSize == 0) {
        check.problem = MovieCheck::Empty;
        return check;
    }
    if (bytes.size() < 3 || bytes[1] != 'W' || bytes[2] != 'S'
        || (bytes[0] != 'F' && bytes[0] != 'C' && bytes[0] != 'Z')) {
        check.problem = MovieCheck::NotFlash;
        return check;
    }
    // Header: signature, version, 32-bit length of the whole uncompressed movie.
    if (fileSize < 8 || bytes.size() < 8) {
        check.problem = MovieCheck::Damaged;
        return check;
    }
    check.version = quint8(bytes[3]);
    const quint32 declared = readLE32(bytes.data() + 4);
    if (check.version == 0 || declared < 8 + 9) {  // at least the header and a frame rectangle
        check.problem = MovieCheck::Damaged;
        return check;
    }
    switch (bytes[0]) {
    case 'F':
        // The file must hold at least the declared length; extra bytes pass. Declared 1000 with a
        // 900-byte file gives Damaged.
        if (quint64(fileSize) < declared)
            check.problem = MovieCheck::Damaged;
        break;
    case 'Z':
        // LZMA: header fields only (compressed length and the 5 property bytes).
        if (bytes.size() < HeaderBytes || quint64(fileSize) < HeaderBytes + quint64(readLE32(bytes.data() + 8)))
            check.problem = MovieCheck::Damaged;
        break;
    }
    return check;
}

} // namespace

MovieCheck checkMovieBytes(QByteArrayView bytes, CheckDepth depth)
{
    // Here the bytes are the whole file, so their size is the file size.
    MovieCheck check = checkHeader(bytes, bytes.size());
    if (check.problem == MovieCheck::Ok && depth == CheckDepth::Whole && bytes[0] == 'C') {
        // The 8 header bytes are not compressed: declared 5000 means the stream must inflate to
        // exactly 4992 bytes.
        const qint64 body = qint64(readLE32(bytes.data() + 4)) - 8;
        if (inflatedSize(bytes.sliced(8), body) != body)
            check.problem = MovieCheck::Damaged;
    }
    return check;
}

MovieCheck checkMovieFile(const QString &filePath, CheckDepth depth)
{
    return checkMovieFile(files::encodePath(filePath), depth);
}

MovieCheck checkMovieFile(const QByteArray &nativePath, CheckDepth depth)
{
    MovieCheck check;
    // Status comes before opening, so a folder reports NotAFile instead of Unreadable.
    const files::Status info = files::status(nativePath);
    if (!info.exists) {
        check.problem = MovieCheck::NotFound;
        return check;
    }
    if (!info.isFile) {
        check.problem = MovieCheck::NotAFile;
        return check;
    }
    QFile file;
    if (!files::openForReading(file, nativePath)) {
        check.problem = MovieCheck::Unreadable;
        return check;
    }
    const QByteArray bytes = depth == CheckDepth::Whole ? file.readAll() : file.read(HeaderBytes);
    if (file.error() != QFileDevice::NoError) {
        check.problem = MovieCheck::Unreadable;
        return check;
    }
    // A header check gets the file's real size, since it holds only the first bytes.
    return depth == CheckDepth::Whole ? checkMovieBytes(bytes) : checkHeader(bytes, info.size);
}

QString problemText(MovieCheck::Problem problem)
{
    switch (problem) {
    case MovieCheck::Ok: return {};
    case MovieCheck::NotFound: return QStringLiteral("找不到这个文件");
    case MovieCheck::NotAFile: return QStringLiteral("这个名字是一个文件夹，不是文件");
    case MovieCheck::Unreadable: return QStringLiteral("无法读取这个文件");
    case MovieCheck::Empty: return QStringLiteral("文件是空的");
    case MovieCheck::NotFlash: return QStringLiteral("这不是Flash动画文件");
    case MovieCheck::Damaged: return QStringLiteral("动画文件已损坏或不完整");
    }
    return {};
}

} // namespace player
