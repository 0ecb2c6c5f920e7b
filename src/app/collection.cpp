/*
 * Decides whether a folder is a lesson collection by resolving one of two marker paths under
 * "Program Files". It climbs from a folder the user picked to the collection it belongs to, and
 * scans a few places two folder levels deep within a time budget, skipping network mounts.
 * findCollection tries the given sources in priority order and falls back to the scan. The
 * remembered folder is kept in QSettings, and the demo course is looked up among the program's
 * data files.
 */
#include "app/collection.h"

#include "files/nativename.h"
#include "player/contentpath.h"
#include "player/engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

namespace app {

namespace {

const QString ProgramFiles = QStringLiteral("Program Files");

// Only a Found resolution counts. The native path then has to be of the wanted kind, file or
// folder, so a folder named ke01.swf does not qualify.
bool holds(const QString &folder, const QStringList &components, bool wantFile)
{
    const player::Resolved found = player::resolveComponents(components, folder);
    if (found.status != player::Resolved::Found)
        return false;
    const files::Status info = files::status(found.native);
    return wantFile ? info.isFile : info.isFolder;
}

// This is a cheap case-insensitive test on a listing already read; callers run it before the more
// costly marker resolution.
bool hasProgramFiles(const QStringList &entries)
{
    for (const QString &entry : entries)
        if (entry.compare(ProgramFiles, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Entries come back sorted by name, which fixes the order in which the search reports collections.
QStringList subfolders(const QString &folder)
{
    // Links are not followed: a link may lead off the volume, or round in a circle.
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

// Mount points of file systems that live on another machine: looking into them may wait on
// the network for a long time.
QStringList networkMounts()
{
    // In /proc/self/mounts the second field of a line is the mount point and the third is the
    // file-system type, matched exactly against this set.
    static const QSet<QByteArray> networkTypes = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "coda", "9p", "ceph", "glusterfs",
        "autofs", "davfs", "fuse.sshfs", "sshfs", "fuse.davfs2", "fuse.glusterfs", "fuse.rclone",
        "fuse.s3fs", "fuse.gvfsd-fuse"};
    QStringList mounts;
    QFile table(QStringLiteral("/proc/self/mounts"));
    // An unreadable table gives no mounts, and then nothing is skipped as networked.
    if (!table.open(QIODevice::ReadOnly))
        return mounts;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Short lines, such as the empty one after the final newline, have fewer than three fields
        // and are skipped.
        if (fields.size() >= 3 && networkTypes.contains(fields[2])) {
            // Blanks and other characters in mount points are written as octal escapes.
            QByteArray point = fields[1];
            // Example: the field "/mnt/my\040share" becomes "/mnt/my share", which can then be
            // compared with paths built from directory listings.
            point.replace("\\040", " ").replace("\\011", "\t").replace("\\134", "\\");
            mounts << QFile::decodeName(point);
        }
    }
    return mounts;
}

// A path matches a mount only as the whole mount or below it after a slash, so the mount
// "/mnt/net" does not match "/mnt/network".
bool onNetwork(const QString &path, const QStringList &mounts)
{
    for (const QString &mount : mounts)
        if (path == mount || path.startsWith(mount + u'/'))
            return true;
    return false;
}

} // namespace

// An empty or non-directory path is rejected before any marker is resolved. Either marker
// suffices: the file under ruzero11 is tried first.
bool isCollection(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return holds(folder, {ProgramFiles, QStringLiteral("ruzero11"), QStringLiteral("kejian"), QStringLiteral("ke01.swf")}, true)
        || holds(folder,
                 {ProgramFiles, QStringLiteral("Microsoft Office"), QStringLiteral("Office"), QStringLiteral("Startup"),
                  QStringLiteral("sx11"), QStringLiteral("qs")},
                 false);
}

// Example: picking "/media/u/STICK/Program Files/ruzero11" checks ruzero11, then "Program Files",
// then STICK. STICK has a "Program Files" child and is a collection, so STICK is returned. When
// cdUp fails at the file-system root, the result is empty.
QString collectionRootFor(const QString &picked)
{
    if (picked.isEmpty())
        return {};
    // The absolute, cleaned path lets a relative pick or one with ".." climb from the real
    // location.
    QDir dir(QDir::cleanPath(QDir(picked).absolutePath()));
    for (;;) {
        // The "Program Files" listing test comes first, so ancestors without it are passed over
        // without resolving the marker paths.
        if (hasProgramFiles(subfolders(dir.path())) && isCollection(dir.path()))
            return dir.path();
        if (!dir.cdUp())
            return {};
    }
}

SearchPlaces SearchPlaces::ofThisMachine()
{
    // If USER is unset, the home folder's name stands in for the user name.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    SearchPlaces places;
    // Roots that do not exist list no subfolders and so add nothing.
    places.roots = {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user, QStringLiteral("/mnt"),
                    QDir::homePath()};
    return places;
}

// The roots themselves are never tested; only their entries and one level below are. The budget is
// checked before each folder, and on overrun the collections found so far are returned.
QStringList searchCollections(const SearchPlaces &places)
{
    QElapsedTimer clock;
    clock.start();
    const QStringList network = networkMounts();
    QStringList found;
    QSet<QString> seen;
    // consider() reuses the listing the caller already read, so each folder is listed only once.
    auto consider = [&](const QString &folder, const QStringList &entries) {
        if (!hasProgramFiles(entries) || !isCollection(folder))
            return;
        // The canonical path makes one collection reached by two paths count once, keeping the
        // first path found. A folder whose canonical path comes back empty is not added.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty() && !seen.contains(canonical)) {
            seen.insert(canonical);
            found << folder;
        }
    };
    for (const QString &root : places.roots) {
        // A root that is itself on a network mount is skipped whole, before it is listed.
        if (root.isEmpty() || onNetwork(root, network))
            continue;
        for (const QString &name : subfolders(root)) {
            if (clock.elapsed() > places.budgetMs)
                return found;
            const QString entry = root + u'/' + name;
            if (onNetwork(entry, network))
                continue;
            // This listing serves both as the "Program Files" test for `entry` and as the list of
            // children to visit.
            const QStringList below = subfolders(entry);
            consider(entry, below);
            for (const QString &child : below) {
                if (clock.elapsed() > places.budgetMs)
                    return found;
                const QString folder = entry + u'/' + child;
                if (!onNetwork(folder, network))
                    consider(folder, subfolders(folder));
            }
        }
    }
    return found;
}

CollectionFound findCollection(const CollectionSources &sources)
{
    CollectionFound result;
    // References into `sources`: an empty string there simply fails isCollection and the next
    // source is tried.
    const std::pair<const QString &, CollectionFound::Source> given[] = {
        {sources.commandLine, CollectionFound::CommandLine},
        {sources.environment, CollectionFound::Environment},
    };
    for (const auto &[folder, source] : given) {
        if (isCollection(folder)) {
            result.source = source;
            result.folder = folder;
            return result;
        }
    }
    // A remembered folder that is no longer valid stops the automatic choice. Even a single
    // candidate is left for the user, and the source stays Nothing.
    if (!sources.remembered.isEmpty()) {
        if (isCollection(sources.remembered)) {
            result.source = CollectionFound::Remembered;
            result.folder = sources.remembered;
            return result;
        }
        // Gone (a stick not plugged in): the user is asked, with whatever else is at hand.
        result.rememberedGone = true;
        // The data-home folder, if valid, is listed first, ahead of search results; search results
        // equal to it as strings are not repeated.
        if (isCollection(sources.dataHome))
            result.candidates << sources.dataHome;
        for (const QString &folder : searchCollections(sources.places))
            if (!result.candidates.contains(folder))
                result.candidates << folder;
        return result;
    }
    if (isCollection(sources.dataHome)) {
        result.source = CollectionFound::DataHome;
        result.folder = sources.dataHome;
        return result;
    }
    // The search runs only when no other source held a collection. Exactly one result is taken as
    // the answer, and takeFirst empties the candidates. Zero or several results leave the source
    // at Nothing.
    result.candidates = searchCollections(sources.places);
    if (result.candidates.size() == 1) {
        result.source = CollectionFound::Search;
        result.folder = result.candidates.takeFirst();
    }
    return result;
}

namespace {
const char *const RememberedKey = "collection";
}

QString rememberedCollection()
{
    // The result is empty when nothing has been stored under the key.
    return QSettings().value(QLatin1String(RememberedKey)).toString();
}

void rememberCollection(const QString &folder)
{
    QSettings settings;
    settings.setValue(QLatin1String(RememberedKey), folder);
    // sync() writes the setting to storage now rather than at some later point.
    settings.sync();
}

QString demoCollection()
{
    // Installed: share/zandari/demo; in the build folder: demo_drive.
    for (const QString &name : {QStringLiteral("demo"), QStringLiteral("demo_drive")}) {
        // The name "demo" is tried before "demo_drive". An empty result or a path that is not a
        // directory moves on to the next name.
        const QString folder = player::Engine::dataFile(name);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

} // namespace app
