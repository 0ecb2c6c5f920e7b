// Start-up: finds the lesson collection, registers the window classes, opens the intro window
// and runs the event loop.
#pragma once

#include "app/chooser.h"
#include "app/collection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace app {

// Registers every window class of the program with the window registry.
void defineWindows();

// What the start-up was asked on the command line about the collection.
struct CollectionRequest {
    bool choose = false;        // --choose-collection: always ask
    bool demoWhenNone = false;  // --demo-if-none: the demo course when nothing is found
};

// Shows the chooser and returns its answer and, for a folder, the collection chosen. The
// default runs the modal dialog; tests replace it.
struct ChooserResult {
    CollectionChooser::Answer answer = CollectionChooser::Answer::Quit;
    QString folder;
};
using ChooserRunner = std::function<ChooserResult(const QStringList &candidates, const QString &gone)>;
ChooserResult runChooser(const QStringList &candidates, const QString &gone);

// The folder that is drive C: for this run, or nothing when the user chose to leave. A folder
// found by the search or chosen in the chooser is remembered for the next start.
std::optional<QString> collectionForRun(const CollectionSources &sources, const CollectionRequest &request,
                                        const ChooserRunner &chooser = runChooser);

// The files and folders named on the command line, as their bytes (names in any encoding kept
// as they are): the arguments that are no option nor an option's value.
QList<QByteArray> fileArguments(int argc, char **argv);

// Runs the program; returns the process's exit status.
int run(int argc, char **argv);

} // namespace app
