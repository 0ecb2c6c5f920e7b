// The commands of "save" and of the four help entries of the software menu.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace shell {

// Saves a copy of the movie shown in the player window under a name the user picks. No player
// window or no movie: an information box says so. The copy is written beside the target and
// renamed into place, so a failure leaves no half-written file and is reported in a box.
void saveCurrentCourseware(QWidget *parent);

// Asks where to save: returns the chosen file path, or an empty string when cancelled. The
// default shows the platform's save dialog (which confirms replacing an existing file); tests
// replace it.
using SaveFileAsker = std::function<QString(QWidget *parent, const QString &proposedName)>;
void setSaveFileAsker(SaveFileAsker asker);

enum class HelpTopic { FlashInPresentation, VideoInPresentation, LessonSource, SplitLesson };

// Opens the help text of a topic in a read-only modal box.
void showHelp(HelpTopic topic, QWidget *parent);
QString helpTitle(HelpTopic topic);
QString helpText(HelpTopic topic);

} // namespace shell
