// Fuzzes the mapping of Windows content paths (from the lessons' files: untrusted) onto the folder
// that stands for drive C:. The folder is a small fixed tree made once per process: case-variant
// folders, links that stay inside, links that lead out (to a folder beside the drive, to the
// file system root, to an absolute path), dangling and looping links.
//
// Checked for every input, read as UTF-8, as UTF-16LE and as UTF-16BE, against the drive folder
// and against a link to it:
// - Found names an existing entry, by its canonical path, inside the drive folder: never outside,
//   whatever links lie on the way;
// - NotFound names a place below the drive folder (lexically: no component climbs out);
// - the splitting helpers drop empty components and ".", and keep no separator in a component;
// - resolveWindowsPath is resolveComponents over driveCComponents.

#include "player/contentpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what, const QString &input, const QString &root,
                       const player::Resolved &resolved)
{
    std::fprintf(stderr, "fuzz_contentpath: %s\n  input: %s\n  root: %s\n  status: %d\n  filePath: %s\n",
                 what, qPrintable(input), qPrintable(root), int(resolved.status),
                 qPrintable(resolved.filePath));
    std::abort();
}

[[noreturn]] void failSetup(const char *what)
{
    std::fprintf(stderr, "fuzz_contentpath: setting up the drive: %s\n", what);
    std::abort();
}

struct Drive {
    std::unique_ptr<QTemporaryDir> temp;
    QString root;           // the drive folder as given to the resolver
    QString linkRoot;       // a link to the drive folder, with a trailing slash
    QString canonicalRoot;  // the canonical drive folder
};

Drive *drive = nullptr;

void makeDir(const QString &path)
{
    if (!QDir().mkpath(path))
        failSetup(qPrintable(path));
}

void makeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("FWS") != 3)
        failSetup(qPrintable(path));
}

void makeLink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        failSetup(qPrintable(link));
}

// <temp>/drive_c is drive C:; <temp>/outside lies beside it and holds the same names, so that any
// escape would find something.
void makeDrive(Drive &d)
{
    d.temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zandari-fuzz-XXXXXX"));
    if (!d.temp->isValid())
        failSetup("no temporary folder");
    const QString base = d.temp->path();
    const QString c = base + QStringLiteral("/drive_c");
    const QString out = base + QStringLiteral("/outside");

    for (const QString &top : {c, out}) {
        makeDir(top + QStringLiteral("/Program Files/ZanDaRi/Lesson1"));
        makeFile(top + QStringLiteral("/Program Files/ZanDaRi/Lesson1/a.swf"));
        makeDir(top + QStringLiteral("/program files/zandari/lesson2"));
        makeFile(top + QStringLiteral("/program files/zandari/lesson2/b.swf"));
    }
    makeFile(out + QStringLiteral("/secret.txt"));
    makeFile(base + QStringLiteral("/beside.txt"));

    makeDir(c + QStringLiteral("/PROGRAM FILES"));  // a third case variant, empty
    makeDir(c + QStringLiteral("/Windows/Fonts"));
    makeFile(c + QStringLiteral("/Windows/win.ini"));
    makeDir(c + QStringLiteral("/课件/第一章"));
    makeFile(c + QStringLiteral("/课件/第一章/动画.swf"));
    makeDir(c + QStringLiteral("/Straße"));
    makeFile(c + QStringLiteral("/Straße/ÄÖÜ.swf"));
    makeDir(c + QStringLiteral("/trailing dot."));
    makeDir(c + QStringLiteral("/space "));
    makeFile(c + QStringLiteral("/.hidden"));

    // Links that stay inside the drive.
    makeLink(QStringLiteral("Program Files/ZanDaRi"), c + QStringLiteral("/link_in"));
    makeLink(QStringLiteral("../.."), c + QStringLiteral("/Program Files/ZanDaRi/up"));
    makeLink(c + QStringLiteral("/Windows"), c + QStringLiteral("/abs_in"));
    makeLink(QStringLiteral("a.swf"), c + QStringLiteral("/Program Files/ZanDaRi/Lesson1/alias.swf"));
    // Links that lead out.
    makeLink(QStringLiteral("../outside"), c + QStringLiteral("/link_out"));
    makeLink(QStringLiteral("../../.."), c + QStringLiteral("/Program Files/ZanDaRi/escape"));
    makeLink(QStringLiteral("../outside/secret.txt"), c + QStringLiteral("/file_out"));
    makeLink(QStringLiteral("/"), c + QStringLiteral("/rootlink"));
    makeLink(out, c + QStringLiteral("/Windows/abs_out"));
    makeLink(QStringLiteral("../link_out"), c + QStringLiteral("/Windows/chain_out"));
    makeLink(QStringLiteral("LINK_OUT"), c + QStringLiteral("/Link_Out2"));
    // Links to nothing.
    makeLink(QStringLiteral("nowhere"), c + QStringLiteral("/dangling"));
    makeLink(QStringLiteral("loop"), c + QStringLiteral("/loop"));
    makeLink(QStringLiteral("ping"), c + QStringLiteral("/pong"));
    makeLink(QStringLiteral("pong"), c + QStringLiteral("/ping"));

    d.root = c;
    d.linkRoot = base + QStringLiteral("/drive_link/");
    makeLink(QStringLiteral("drive_c"), base + QStringLiteral("/drive_link"));
    d.canonicalRoot = QFileInfo(c).canonicalFilePath();
    if (d.canonicalRoot.isEmpty())
        failSetup("no canonical drive folder");
}

void checkComponents(const QString &input, const QStringList &components)
{
    for (const QString &part : components) {
        if (part.isEmpty() || part == QStringLiteral(".") || part.contains(u'/') || part.contains(u'\\'))
            fail("a path component is empty, \".\", or holds a separator", input, part, {});
    }
}

void checkResolved(const QString &input, const QString &root, const player::Resolved &resolved)
{
    switch (resolved.status) {
    case player::Resolved::Found: {
        const QFileInfo info(resolved.filePath);
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty())
            fail("Found names nothing that exists", input, root, resolved);
        if (canonical != resolved.filePath)
            fail("Found gives no canonical path", input, root, resolved);
        // The drive folder itself is inside too (reached through a link to it, never by name).
        if (canonical != drive->canonicalRoot && !canonical.startsWith(drive->canonicalRoot + u'/'))
            fail("Found lies outside the drive folder", input, root, resolved);
        break;
    }
    case player::Resolved::NotFound: {
        const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
        if (!resolved.filePath.startsWith(cleanRoot + u'/'))
            fail("NotFound names a place outside the drive folder", input, root, resolved);
        const QStringList below = resolved.filePath.mid(cleanRoot.size() + 1).split(u'/');
        if (below.contains(QStringLiteral("..")))
            fail("NotFound names a place that climbs out", input, root, resolved);
        break;
    }
    case player::Resolved::Refused:
        break;
    default:
        fail("unknown status", input, root, resolved);
    }
}

bool sameResult(const player::Resolved &a, const player::Resolved &b)
{
    return a.status == b.status && a.filePath == b.filePath;
}

void check(const QString &path, bool alsoThroughLink)
{
    const QStringList below = player::driveCComponents(path);
    checkComponents(path, below);
    checkComponents(path, player::pathComponents(path));

    const bool onDriveC = path.size() >= 3 && (path[0] == u'c' || path[0] == u'C') && path[1] == u':'
                          && (path[2] == u'\\' || path[2] == u'/');
    if (!onDriveC && !below.isEmpty())
        fail("components of a path that is not on drive C:", path, {}, {});
    if (onDriveC && below != player::pathComponents(path.mid(3)))
        fail("drive C: components differ from the components below the prefix", path, {}, {});

    QStringList roots{drive->root};
    if (alsoThroughLink)
        roots.append(drive->linkRoot);
    for (const QString &root : roots) {
        const player::Resolved resolved = player::resolveWindowsPath(path, root);
        checkResolved(path, root, resolved);
        if (below.isEmpty()) {
            if (resolved.status != player::Resolved::Refused)
                fail("a path without components was not refused", path, root, resolved);
        } else if (!sameResult(resolved, player::resolveComponents(below, root))) {
            fail("resolveWindowsPath differs from resolveComponents", path, root, resolved);
        }
        // Relative components (as a lesson's own path below its folder) go through the same walk.
        const QStringList relative = player::pathComponents(path);
        if (!relative.isEmpty())
            checkResolved(path, root, player::resolveComponents(relative, root));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    drive = new Drive;
    makeDrive(*drive);
    // The folder goes when the process ends normally; libFuzzer ends with exit().
    std::atexit([] {
        delete drive;
        drive = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;  // longer than any path; the walk is bounded anyway
    const char *bytes = reinterpret_cast<const char *>(data);
    check(QString::fromUtf8(bytes, qsizetype(size)), true);

    // UTF-16 in both byte orders, code unit by code unit: lone surrogates and NULs included.
    QString le(qsizetype(size / 2), Qt::Uninitialized), be(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2) {
        le[qsizetype(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
        be[qsizetype(i / 2)] = QChar(char16_t(data[i] << 8 | data[i + 1]));
    }
    check(le, false);
    check(be, false);
    return 0;
}
