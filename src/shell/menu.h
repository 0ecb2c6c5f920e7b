// The main window's menu bar: the six grade-and-volume menus with their chapters, the "save"
// command and the software menu, and the command each entry runs.
#pragma once

class QMenuBar;
class QWidget;

namespace shell {

// Fills the menu bar. Every entry's QAction (and every submenu) bears the entry's name as its
// object name.
void buildMenu(QMenuBar *bar);

// The information message of "dingzhi" (modal; returns when dismissed).
void showCustomCoursewareMessage(QWidget *parent);

} // namespace shell
