// Finding the teacher's lesson collection: the folder that stands for drive C: of the old
// computer (it holds "Program Files" with the course's content). Looked for before the intro
// window opens; the folder found becomes drive C: for the run.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// Whether `folder` holds a collection: "Program Files/ruzero11/kejian/ke01.swf" (a file) or
// "Program Files/Microsoft Office/Office/Startup/sx11/qs" (a folder), letter case ignored,
// nothing reached through a link that points out of the folder.
bool isCollection(const QString &folder);

// The collection a folder picked by the user belongs to: the folder itself, or the nearest
// folder above it that holds "Program Files" and is a collection (the user may pick
// "Program Files" itself, or "ruzero11"). Empty when there is none.
QString collectionRootFor(const QString &picked);

// Where the search looks: each entry of each root and one folder level below it.
struct SearchPlaces {
    QStringList roots;
    // The search gives up after this long (it never waits on a network mount).
    int budgetMs = 1000;
    // The places of this machine: /media/$USER, /run/media/$USER, /mnt and the home folder.
    static SearchPlaces ofThisMachine();
};

// The collections found under the places, in the order found, without duplicates.
QStringList searchCollections(const SearchPlaces &places);

// Where a collection may come from, in the order they are tried.
struct CollectionSources {
    QString commandLine;   // --collection DIR (this run only)
    QString environment;   // ZANDARI_DRIVE_C (this run only)
    QString remembered;    // the folder remembered from an earlier run
    QString dataHome;      // $XDG_DATA_HOME/zandari/drive_c
    SearchPlaces places;
};

struct CollectionFound {
    enum Source { CommandLine, Environment, Remembered, DataHome, Search, Nothing };
    Source source = Nothing;
    QString folder;           // the collection, when one source held one
    QStringList candidates;   // what the search found, when it found several
    bool rememberedGone = false;  // a folder was remembered and holds no collection now
};

// Tries the sources in order; the first that holds a collection wins. The search runs only
// when nothing before it holds one; one collection found is the answer, several are left for
// the user to choose from.
CollectionFound findCollection(const CollectionSources &sources);

// The folder remembered from an earlier run (the user's settings), or empty; and remembering.
QString rememberedCollection();
void rememberCollection(const QString &folder);

// The demo course installed with the program (or made by the build), or empty.
QString demoCollection();

} // namespace app
