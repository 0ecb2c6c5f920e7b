// Content paths are Windows paths ("c:\program files\…"). Drive C: is a folder of this machine;
// each path component matches a name in that folder case-insensitively (an exact match wins),
// and nothing outside the folder can ever be reached.
#pragma once

#include <QString>
#include <QStringList>

namespace player {

// The folder that stands for drive C: $ZANDARI_DRIVE_C when set, otherwise
// $XDG_DATA_HOME/zandari/drive_c (by default ~/.local/share/zandari/drive_c).
QString driveCRoot();
// $XDG_DATA_HOME/zandari/drive_c (by default ~/.local/share/zandari/drive_c).
QString defaultDriveCRoot();

struct Resolved {
    enum Status {
        Found,     // filePath names an existing entry inside the drive folder
        NotFound,  // filePath is where the entry was looked for
        Refused,   // the path cannot name anything inside the drive folder
    };
    Status status = Refused;
    QString filePath;
};

// Splits a path at backslashes and slashes into its components, dropping empty ones and ".".
QStringList pathComponents(const QString &path);

// Resolves components relative to the drive folder.
Resolved resolveComponents(const QStringList &components, const QString &driveRoot);

// Resolves an absolute Windows path on drive C: ("C:\…" or "c:/…").
Resolved resolveWindowsPath(const QString &windowsPath, const QString &driveRoot = driveCRoot());

// The components of a Windows path on drive C: below the drive, or an empty list when the
// path does not start with a drive-C prefix.
QStringList driveCComponents(const QString &windowsPath);

} // namespace player
