// The demo course: a complete drive C: for a first start without a lesson collection. Every
// content path of the catalogue gets a small movie of its own, made with the project's SWF
// writer, and the table of contents lists the course's chapters.
#pragma once

#include <QByteArray>
#include <QString>

namespace demo {

// The intro movie: the program's name drawn in strokes over drifting figures (669 × 407 px).
QByteArray introMovie();
// The instructions movie: an animated walk through the menus, the lesson lists and the player.
QByteArray instructionsMovie();
// The leisure game: figures that light up under the mouse and score when clicked.
QByteArray gameMovie();
// The movie of one lesson, from its catalogue entry: the lesson number drawn large, the title
// and a small animated figure on the lesson's topic.
QByteArray lessonMovie(const QString &moviePath, const QString &title);
// The table of contents: groups, chapters and lessons, GBK-encoded, with CR LF line ends.
QByteArray tableOfContents();

// Writes the whole course into `driveRoot`, the folder that stands for drive C:. Folders that
// already exist under a name differing only in letter case are reused. Returns false and sets
// `error` when a folder or file cannot be written.
bool writeDemoDrive(const QString &driveRoot, QString *error = nullptr);

} // namespace demo
