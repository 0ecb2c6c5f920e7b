#include "player/contentpath.h"

#include "files/nativename.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>

namespace player {

namespace {
bool &noCollection()
{
    static bool none = false;
    return none;
}
} // namespace

void setNoCollection(bool none)
{
    noCollection() = none;
}

QString driveCRoot()
{
    if (noCollection())
        return {};
    const QString fromEnv = qEnvironmentVariable("ZANDARI_DRIVE_C");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    return defaultDriveCRoot();
}

QString defaultDriveCRoot()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/zandari/drive_c"));
}

QStringList pathComponents(const QString &path)
{
    // Not split with a regular expression: that matches nothing in text that is no valid UTF-16
    // (a lone surrogate), which would leave the separators inside one component.
    QString slashes = path;
    slashes.replace(u'\\', u'/');
    QStringList parts = slashes.split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts;
}

QStringList driveCComponents(const QString &windowsPath)
{
    if (windowsPath.size() < 3 || windowsPath[0].toLower() != u'c' || windowsPath[1] != u':'
        || (windowsPath[2] != u'\\' && windowsPath[2] != u'/'))
        return {};
    return pathComponents(windowsPath.mid(3));
}

namespace {

bool acceptableComponent(const QString &component)
{
    // ".." would climb out; a colon names a drive or a stream; control characters name nothing.
    if (component == QStringLiteral(".."))
        return false;
    for (QChar c : component)
        if (c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

// The entries of dir that match name: the exact name first if present, then the other
// case-insensitive matches in sorted order. Names are compared as the user reads them (names
// in GBK bytes decoded), and each match is kept in its own bytes.
QList<QByteArray> matchingEntries(const QByteArray &dir, const QString &name)
{
    QList<files::Entry> entries = files::listFolder(dir);
    std::sort(entries.begin(), entries.end(),
              [](const files::Entry &a, const files::Entry &b) { return a.native < b.native; });
    QList<QByteArray> matches;
    for (const files::Entry &entry : entries)
        if (entry.name == name)
            matches.prepend(entry.native);
    for (const files::Entry &entry : entries)
        if (entry.name != name && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            matches.append(entry.native);
    // Several names in other bytes can read alike: the exact ones come first.
    return matches;
}

// Depth-first over the matching names, so that "c:\program files\x" finds x in whichever of
// two case-variant folders holds it. Returns the deepest path reached and how many components
// it covers; the search stops after a bounded number of folders.
struct Walk {
    QByteArray path;
    int depth = 0;
};

Walk walk(const QByteArray &dir, const QStringList &components, int index, int &budget)
{
    Walk best{dir, index};
    if (index == components.size() || --budget < 0)
        return best;
    for (const QByteArray &entry : matchingEntries(dir, components[index])) {
        const Walk reached = walk(dir + '/' + entry, components, index + 1, budget);
        if (reached.depth == components.size())
            return reached;
        if (reached.depth > best.depth)
            best = reached;
    }
    return best;
}

bool inside(const QByteArray &canonicalRoot, const QByteArray &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + '/')
        || (canonicalRoot == "/" && canonicalPath.startsWith('/'));
}

} // namespace

Resolved resolveComponents(const QStringList &components, const QString &driveRoot)
{
    if (driveRoot.isEmpty()) {
        Resolved none;
        none.status = Resolved::NotFound;
        return none;
    }
    return resolveComponents(components, files::encodePath(QDir::cleanPath(QDir(driveRoot).absolutePath())));
}

Resolved resolveComponents(const QStringList &components, const QByteArray &nativeRoot)
{
    Resolved result;
    for (const QString &component : components)
        if (!acceptableComponent(component))
            return result;
    if (nativeRoot.isEmpty() || !nativeRoot.startsWith('/')) {
        result.status = Resolved::NotFound;
        return result;
    }

    const QByteArray root = files::absolutePath(nativeRoot);
    int budget = 256;
    const Walk reached = walk(root, components, 0, budget);
    const QByteArray current = reached.path;
    const auto setPath = [&result](const QByteArray &native) {
        result.native = native;
        result.filePath = files::decodePath(native);
    };
    if (reached.depth < components.size()) {
        result.status = Resolved::NotFound;
        setPath(current);
        result.filePath += u'/' + components.mid(reached.depth).join(u'/');
        result.native += '/' + files::encodePath(components.mid(reached.depth).join(u'/'));
        return result;
    }

    // Links may point anywhere: only what really lies inside the drive folder counts.
    const QByteArray canonicalRoot = files::canonical(root);
    const QByteArray canonicalPath = files::canonical(current);
    setPath(current);
    if (canonicalRoot.isEmpty()) {
        result.status = Resolved::NotFound;
        return result;
    }
    if (canonicalPath.isEmpty()) {
        // A dangling link: nothing there to reach.
        result.status = files::status(current).isLink ? Resolved::Refused : Resolved::NotFound;
        return result;
    }
    if (!inside(canonicalRoot, canonicalPath)) {
        result.status = Resolved::Refused;
        return result;
    }
    result.status = Resolved::Found;
    setPath(canonicalPath);
    return result;
}

Resolved resolveWindowsPath(const QString &windowsPath, const QString &driveRoot)
{
    const QStringList components = driveCComponents(windowsPath);
    if (components.isEmpty())
        return {};
    return resolveComponents(components, driveRoot);
}

namespace {
QList<LooseRoot> &looseRoots()
{
    static QList<LooseRoot> roots;
    return roots;
}
} // namespace

LooseRoot addLooseRoot(const QByteArray &nativeFolder)
{
    const QByteArray folder = files::absolutePath(nativeFolder);
    for (const LooseRoot &root : looseRoots())
        if (root.native == folder)
            return root;
    LooseRoot root;
    // Not to be guessed: a movie of one folder cannot name another folder's files by it.
    const quint64 random[2] = {QRandomGenerator::system()->generate64(), QRandomGenerator::system()->generate64()};
    root.token = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
    root.native = folder;
    root.display = files::decodePath(folder);
    looseRoots().append(root);
    return root;
}

std::optional<LooseRoot> looseRoot(const QString &token)
{
    for (const LooseRoot &root : looseRoots())
        if (root.token == token)
            return root;
    return std::nullopt;
}

std::optional<LooseRoot> looseRootFor(const QString &path)
{
    std::optional<LooseRoot> best;
    for (const LooseRoot &root : looseRoots()) {
        const QString prefix = root.display == QStringLiteral("/") ? root.display : root.display + u'/';
        if (!path.startsWith(prefix))
            continue;
        // The widest folder the user opened that holds the movie.
        if (!best || root.display.size() < best->display.size())
            best = root;
    }
    return best;
}

void forgetLooseRoots()
{
    looseRoots().clear();
}

QStringList looseComponents(const QString &path, const LooseRoot &root)
{
    return pathComponents(path.mid(root.display.size()));
}

Resolved resolveMoviePath(const QString &path)
{
    if (!isLoosePath(path))
        return resolveWindowsPath(path);
    const std::optional<LooseRoot> root = looseRootFor(path);
    if (!root) {
        Resolved missing;
        missing.status = Resolved::NotFound;
        missing.filePath = path;
        missing.native = files::encodePath(path);
        return missing;
    }
    return resolveComponents(looseComponents(path, *root), root->native);
}

} // namespace player
