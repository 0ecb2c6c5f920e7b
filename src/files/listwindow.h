// The list window of a folder the user opened: its movies and sub-folders over the lesson
// lists' background, in their font and pointers, scrolling when they do not fit. A movie entry
// plays in the player window, a folder entry opens its own list.
#pragma once

#include "files/folder.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QMdiSubWindow;

namespace files {

// The text of an entry: "→ 第2课" for a movie, "→ 第一章（文件夹）" for a folder.
QString entryText(const FolderItem &item);

// Shows the list window for `key` (the folder's path, or any other name for a list of files),
// making it if there is none yet, else bringing it to the front. With no items the window
// shows `emptyText` instead. The main window must be loaded.
QMdiSubWindow *showList(const QByteArray &key, const QString &caption, const QList<FolderItem> &items,
                        const QString &emptyText);

// The list window of a folder (absolute, in the system's bytes).
QMdiSubWindow *showFolder(const QByteArray &folder);

} // namespace files
