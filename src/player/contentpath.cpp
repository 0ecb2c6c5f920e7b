#include "player/contentpath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace player {

QString driveCRoot()
{
    const QString fromEnv = qEnvironmentVariable("ZANDARI_DRIVE_C");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/zandari/drive_c"));
}

QStringList pathComponents(const QString &path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    QStringList parts = path.split(separators, Qt::SkipEmptyParts);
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

// The entry of dir that matches name: the exact name if present, else the first
// case-insensitive match in sorted order, else an empty string.
QString matchEntry(const QDir &dir, const QString &name)
{
    if (QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink())
        return name;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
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
    QString current = root;
    int i = 0;
    for (; i < components.size(); ++i) {
        const QString entry = matchEntry(QDir(current), components[i]);
        if (entry.isEmpty())
            break;
        current += u'/' + entry;
    }
    if (i < components.size()) {
        QStringList rest = components.mid(i);
        result.status = Resolved::NotFound;
        result.filePath = current + u'/' + rest.join(u'/');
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
