#include "player/contentpath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace player {

QString driveCRoot()
{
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
// case-insensitive matches in sorted order.
QStringList matchingEntries(const QString &dir, const QString &name)
{
    QStringList matches;
    const QFileInfo exact(dir + u'/' + name);
    if (exact.exists() || exact.isSymLink())
        matches.append(name);
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0)
            matches.append(entry);
    return matches;
}

// Depth-first over the matching names, so that "c:\program files\x" finds x in whichever of
// two case-variant folders holds it. Returns the deepest path reached and how many components
// it covers; the search stops after a bounded number of folders.
struct Walk {
    QString path;
    int depth = 0;
};

Walk walk(const QString &dir, const QStringList &components, int index, int &budget)
{
    Walk best{dir, index};
    if (index == components.size() || --budget < 0)
        return best;
    for (const QString &entry : matchingEntries(dir, components[index])) {
        const Walk reached = walk(dir + u'/' + entry, components, index + 1, budget);
        if (reached.depth == components.size())
            return reached;
        if (reached.depth > best.depth)
            best = reached;
    }
    return best;
}

bool inside(const QString &canonicalRoot, const QString &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + u'/');
}

} // namespace

Resolved resolveComponents(const QStringList &components, const QString &driveRoot)
{
    Resolved result;
    for (const QString &component : components)
        if (!acceptableComponent(component))
            return result;

    const QString root = QDir::cleanPath(QDir(driveRoot).absolutePath());
    int budget = 256;
    const Walk reached = walk(root, components, 0, budget);
    const QString current = reached.path;
    if (reached.depth < components.size()) {
        result.status = Resolved::NotFound;
        result.filePath = current + u'/' + components.mid(reached.depth).join(u'/');
        return result;
    }

    // Links may point anywhere: only what really lies inside the drive folder counts.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(current).canonicalFilePath();
    if (canonicalRoot.isEmpty()) {
        result.status = Resolved::NotFound;
        result.filePath = current;
        return result;
    }
    if (canonical.isEmpty()) {
        // A dangling link: nothing there to reach.
        result.status = QFileInfo(current).isSymLink() ? Resolved::Refused : Resolved::NotFound;
        result.filePath = current;
        return result;
    }
    if (!inside(canonicalRoot, canonical)) {
        result.status = Resolved::Refused;
        result.filePath = current;
        return result;
    }
    result.status = Resolved::Found;
    result.filePath = canonical;
    return result;
}

Resolved resolveWindowsPath(const QString &windowsPath, const QString &driveRoot)
{
    const QStringList components = driveCComponents(windowsPath);
    if (components.isEmpty())
        return {};
    return resolveComponents(components, driveRoot);
}

} // namespace player
