// Commands that hand their work to other programs on the desktop and return at once.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace desktop {

// The program and argument list that open a file named in a command line of the form
// "<program> <Windows path>": the desktop's own opener and the one file the path resolves to
// under drive C: (the path is never split at its blanks).
struct Launch {
    QString program;
    QStringList arguments;
};
Launch tableOfContentsLaunch();

// Opens the table of contents in the desktop's text editor: fire and forget, a new launch
// every time. A launcher that cannot be started is a run-time error.
void openTableOfContents();

// Opens the maker's website in the default browser; the result is ignored.
void openWebsite(QWidget *owner);

} // namespace desktop
