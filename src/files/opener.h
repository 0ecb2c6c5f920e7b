// Opening courseware from outside the course: SWF files and folders named on the command line,
// handed over by a second start of the program, or dropped onto the main window.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>

class QWidget;

namespace files {

// Brings the main window up and to the front (from the intro window, as its enter button
// does), then opens the paths (absolute, in the system's bytes): one file plays in the player
// window; several files play the first and list them all; each folder opens its list window.
// A path that names nothing, or no movie, gets its message where the movie would have played.
void openPaths(const QList<QByteArray> &paths);

// The local files and folders a drag carries (their paths in the system's bytes, names in any
// encoding kept as they are); empty when it carries none.
QList<QByteArray> droppedPaths(const QMimeData *data);

// Takes drops of files and folders anywhere on the main window, the movie included.
void acceptDropsOn(QWidget *mainWindow);

} // namespace files
