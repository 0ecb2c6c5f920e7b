// The course catalogue: the menu groups, the chapter table, the four lesson sets and the
// fixed paths of the other content files. Constant data compiled into the program.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace catalogue {

enum class Target { None, LessonList, TableOfContents };

struct Group {
    QString name;     // menu entry name, e.g. "qs"
    QString caption;  // exact menu text, leading blanks included
};

struct Chapter {
    QString group;    // name of the group the entry lies in
    QString parent;   // name of the submenu head the entry lies under ("shuxue03"), or empty
    QString name;     // menu entry name, e.g. "shuxue031" or "ruzero11"
    QString title;    // exact menu text; for a lesson list also the window's caption
    Target target = Target::None;
    QString window;   // "mivo01" … "mivo04" when target is LessonList, else empty
};

struct Lesson {
    QString title;      // exact label text, starting with "→ ", trailing blanks kept
    QString moviePath;  // absolute Windows path of the movie; empty for a placeholder
    bool isPlaceholder() const { return moviePath.isEmpty(); }
};

constexpr int SlotsPerWindow = 20;

// The six grade-and-volume groups in menu order.
const QList<Group> &groups();
// All 33 chapter entries in menu order (submenu head before its parts).
const QList<Chapter> &chapters();
// Chapter lookup by menu entry name; nullopt for a name that is no chapter entry.
std::optional<Chapter> chapter(QStringView entryName);
// The four lesson-list window names, "mivo01" … "mivo04".
const QStringList &lessonWindows();
// Lesson lookup: window "mivo01" … "mivo04", slot 1 … 20. An unknown window or slot yields
// an empty Lesson (empty title, no movie).
Lesson lesson(QStringView window, int slot);
// The lesson whose movie is at `moviePath` (compared exactly), if any.
std::optional<Lesson> lessonForMovie(QStringView moviePath);

// The other content files, exactly as written.
QString introMovie();              // c:\program files\ruzero11\kejian\ke01.swf
QString instructionsMovie();       // c:\program files\ruzero11\kejian\ke02.swf
QString gameMovie();               // c:\program files\ruzero11\kejian\yx.swf
QString tableOfContentsCommand();  // notepad.exe C:\Program Files\ruzero11\kejian\mulu.txt
QString lessonRoot();              // C:\Program Files\Microsoft Office\Office\Startup\sx11\qs\ (trailing backslash included)

} // namespace catalogue
