// What a folder of courseware holds: its movies and the sub-folders that hold movies, each in
// the order a person counts them ("第2课" before "第10课").
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace files {

// Natural order: runs of digits compare by their value (full-width digits too), the rest by
// character, letter case ignored; names that still tie compare exactly.
int naturalCompare(const QString &a, const QString &b);
inline bool naturalLess(const QString &a, const QString &b) { return naturalCompare(a, b) < 0; }

// Whether a file name names a movie (".swf", letter case ignored).
bool isMovieName(const QString &name);
// The name a movie is shown by: its file name without ".swf".
QString movieTitle(const QString &fileName);

struct FolderItem {
    enum Kind { Folder, Movie };
    Kind kind = Movie;
    QString name;        // the entry's name as the user reads it
    QByteArray native;   // its absolute path in the system's bytes
};

struct FolderListing {
    bool readable = false;
    // Sub-folders first, then movies, each in natural order. Hidden entries are left out, and
    // so are sub-folders with no movie in them down to a few levels.
    QList<FolderItem> items;
};

FolderListing listCourseware(const QByteArray &folder);

} // namespace files
