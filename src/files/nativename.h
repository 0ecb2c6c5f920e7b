// File names as the system stores them. Names are bytes: UTF-8 on this system, but folders
// unpacked from Windows archives keep the GBK bytes their names had there, which no QString
// path can name again (Qt reads them as UTF-8 and loses them). Such names are shown decoded from
// GBK, and the files are reached through their bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

namespace files {

// A name as the user reads it: valid UTF-8 as it is, else clean GBK decoded, else the bytes as
// UTF-8 with replacement characters.
QString decodeName(const QByteArray &name);
// A whole path, each component decoded on its own.
QString decodePath(const QByteArray &path);
// The bytes of a path given as text (the system's encoding).
QByteArray encodePath(const QString &path);

struct Entry {
    QString name;        // decoded
    QByteArray native;   // the name's own bytes
};
// The entries of a folder, "." and ".." left out, in no particular order. Empty when the folder
// cannot be read; `ok` tells that case apart from an empty folder.
QList<Entry> listFolder(const QByteArray &folder, bool *ok = nullptr);

struct Status {
    bool exists = false;
    bool isFile = false;
    bool isFolder = false;
    bool isLink = false;   // the name itself is a symbolic link
    qint64 size = 0;
    qint64 modifiedNs = 0;
};
// What the path names, following links (isLink tells whether the name itself is one).
Status status(const QByteArray &path);

// The path with every link and "." / ".." resolved, or empty when it names nothing.
QByteArray canonical(const QByteArray &path);

// Opens the file for reading by its bytes; false if it cannot be opened.
bool openForReading(QFile &file, const QByteArray &path);

// The folder above a path ("/a/b" → "/a"; "/a" → "/").
QByteArray parentOf(const QByteArray &path);
// The last component of a path.
QByteArray lastComponent(const QByteArray &path);
// An absolute, cleaned path: relative paths are taken from `base` (the working folder when empty).
QByteArray absolutePath(const QByteArray &path, const QByteArray &base = {});

} // namespace files
