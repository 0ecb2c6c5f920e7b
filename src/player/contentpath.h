// Content paths are Windows paths ("c:\program files\…"). Drive C: is a folder of this machine;
// each path component matches a name in that folder case-insensitively (an exact match wins),
// and nothing outside the folder can ever be reached.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace player {

// The folder that stands for drive C: $ZANDARI_DRIVE_C when set, otherwise
// $XDG_DATA_HOME/zandari/drive_c (by default ~/.local/share/zandari/drive_c); empty for a run
// without a collection (a file opened when none was found), where nothing on drive C: is found.
QString driveCRoot();
void setNoCollection(bool none);
// $XDG_DATA_HOME/zandari/drive_c (by default ~/.local/share/zandari/drive_c).
QString defaultDriveCRoot();

struct Resolved {
    enum Status {
        Found,     // filePath names an existing entry inside the drive folder
        NotFound,  // filePath is where the entry was looked for
        Refused,   // the path cannot name anything inside the drive folder
    };
    Status status = Refused;
    QString filePath;    // as the user reads it (names stored in GBK decoded)
    QByteArray native;   // the same path in the system's own bytes, to open it by
};

// Splits a path at backslashes and slashes into its components, dropping empty ones and ".".
QStringList pathComponents(const QString &path);

// Resolves components relative to the drive folder (nothing is found under an empty one).
// Components match names as the user reads them: a name stored in GBK bytes is matched by its
// Chinese.
Resolved resolveComponents(const QStringList &components, const QString &driveRoot);
Resolved resolveComponents(const QStringList &components, const QByteArray &nativeRoot);

// Resolves an absolute Windows path on drive C: ("C:\…" or "c:/…").
Resolved resolveWindowsPath(const QString &windowsPath, const QString &driveRoot = driveCRoot());

// The components of a Windows path on drive C: below the drive, or an empty list when the
// path does not start with a drive-C prefix.
QStringList driveCComponents(const QString &windowsPath);

// Movies outside the collection: files and folders the user opened. Such a movie is named by its
// absolute path as the user reads it ("/home/…/第2课.swf") and reads what lies in the folder the
// user opened (for a single file, its own folder), nothing outside it.
inline bool isLoosePath(const QString &path) { return path.startsWith(u'/'); }
struct LooseRoot {
    QString token;      // names the folder in the engine's addresses
    QByteArray native;  // absolute, in the system's bytes
    QString display;    // the same as the user reads it
};
// Registers a folder the user opened (the same folder keeps its token for the run).
LooseRoot addLooseRoot(const QByteArray &nativeFolder);
std::optional<LooseRoot> looseRoot(const QString &token);
// The widest registered folder that holds the path, if any.
std::optional<LooseRoot> looseRootFor(const QString &path);
// The path's components below its folder.
QStringList looseComponents(const QString &path, const LooseRoot &root);
void forgetLooseRoots();

// A movie path of either kind: a Windows path on drive C:, or a loose movie's path (not found
// when no folder the user opened holds it).
Resolved resolveMoviePath(const QString &path);

} // namespace player
