/*
 * Builds the main window's menu bar from the catalogue. Group menus come first; each chapter then
 * becomes a submenu or a command inside its group's or parent's menu, found through a hash keyed
 * by name. Every command runs through app::runHandler, and each action and submenu carries its
 * entry's name as its object name. A save command sits directly on the bar, and a software submenu
 * holds the website, help, movie and message commands.
 */
#include "shell/menu.h"

#include "app/branding.h"
#include "app/errors.h"
#include "catalogue/catalogue.h"
#include "desktop/launch.h"
#include "lessons/lessonlist.h"
#include "player/playerwindow.h"
#include "shell/extras.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <functional>

namespace shell {

namespace {

// Menu texts are shown as written: an '&' never becomes an access key.
QString literal(const QString &caption)
{
    QString text = caption;
    // For example "A&B" becomes "A&&B", which the menu shows as "A&B".
    return text.replace(u'&', QStringLiteral("&&"));
}

QAction *addCommand(QWidget *menu, const QString &name, const QString &caption, std::function<void()> command,
                    const QKeySequence &shortcut = {})
{
    auto *action = new QAction(literal(caption), menu);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // A window shortcut fires only while the window holding the menu is active.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // The lambda holds its own copy of the command; the connection ends when the action, its
    // context, is destroyed.
    QObject::connect(action, &QAction::triggered, action, [command] { app::runHandler(command); });
    menu->addAction(action);
    return action;
}

QMenu *addSubmenu(QWidget *parent, const QString &name, const QString &caption)
{
    auto *menu = new QMenu(literal(caption), parent);
    menu->setObjectName(name);
    // The submenu's action carries the same name, so a walk over actions finds submenus by name as
    // well.
    menu->menuAction()->setObjectName(name);
    // Any parent that is not the bar is taken to be a QMenu.
    if (auto *bar = qobject_cast<QMenuBar *>(parent))
        bar->addMenu(menu);
    else
        static_cast<QMenu *>(parent)->addMenu(menu);
    return menu;
}

std::function<void()> chapterCommand(const catalogue::Chapter &chapter)
{
    switch (chapter.target) {
    case catalogue::Target::LessonList:
        // The window and title are captured by value, so the command does not depend on the
        // chapter record staying alive.
        return [window = chapter.window, title = chapter.title] { lessons::openForChapter(window, title); };
    case catalogue::Target::TableOfContents:
        return [] { desktop::openTableOfContents(); };
    // buildMenu makes these chapters submenus and never asks for their command.
    case catalogue::Target::None:
        break;
    }
    // An empty function is returned for a case outside the enum.
    return {};
}

} // namespace

void showCustomCoursewareMessage(QWidget *parent)
{
    const QString text = QStringLiteral(
        "    Zandari有四年制作课件的历史,有专业的制作团队,有合理的制作价格,制作课件质量高!"
        "如需要单独定制作课件,请在Zandari网站中与相应负责人联系!及查看制作课件的一些规则!") + branding::host();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Zandari-提醒！"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("dingzhiBox"));
    box.exec();
}

void buildMenu(QMenuBar *bar)
{
    // The grade-and-volume menus and their chapters.
    QHash<QString, QMenu *> menus;
    // Every group menu is inserted before any chapter looks up its group.
    for (const catalogue::Group &group : catalogue::groups())
        menus.insert(group.name, addSubmenu(bar, group.name, group.caption));
    for (const catalogue::Chapter &chapter : catalogue::chapters()) {
        // A parent is found only if its submenu chapter came earlier in chapters(), because the
        // hash holds only menus already inserted.
        QMenu *parent = menus.value(chapter.parent.isEmpty() ? chapter.group : chapter.parent);
        if (chapter.target == catalogue::Target::None)
            menus.insert(chapter.name, addSubmenu(parent, chapter.name, chapter.title));
        else
            addCommand(parent, chapter.name, chapter.title, chapterCommand(chapter));
    }

    // The leading spaces of the caption are kept, since literal() changes only '&'.
    addCommand(bar, QStringLiteral("save"), QStringLiteral("     另存当前课件"),
               [bar] { saveCurrentCourseware(bar->window()); });

    // The commands capture the bar and ask for its window only when triggered, so each dialog is
    // parented to the window that holds the bar at that moment.
    QWidget *owner = bar;
    QMenu *system = addSubmenu(bar, QStringLiteral("xitong"), QStringLiteral(" 软件系统"));
    addCommand(system, QStringLiteral("web"), QStringLiteral("访问Zandari网站(") + branding::host() + u')',
               [owner] { desktop::openWebsite(owner->window()); }, QKeySequence(Qt::SHIFT | Qt::Key_F1));
    addCommand(system, QStringLiteral("crswf"), QStringLiteral("在PPT中插入flash课件方法"),
               [owner] { showHelp(HelpTopic::FlashInPresentation, owner->window()); },
               QKeySequence(Qt::SHIFT | Qt::Key_F3));
    addCommand(system, QStringLiteral("crmoive"), QStringLiteral("在PPT中插入视频课件方法"),
               [owner] { showHelp(HelpTopic::VideoInPresentation, owner->window()); },
               QKeySequence(Qt::SHIFT | Qt::Key_F4));
    addCommand(system, QStringLiteral("fla"), QStringLiteral("得到flash课件源程序方法"),
               [owner] { showHelp(HelpTopic::LessonSource, owner->window()); }, QKeySequence(Qt::SHIFT | Qt::Key_F5));
    addCommand(system, QStringLiteral("fengjie"), QStringLiteral("将flash课件分解片断方法"),
               [owner] { showHelp(HelpTopic::SplitLesson, owner->window()); }, QKeySequence(Qt::SHIFT | Qt::Key_F6));
    // The instructions and the game open in the player through playMovie, with no parent window.
    addCommand(system, QStringLiteral("shuoming"), QStringLiteral("Zandari软件说明"),
               [] { player::playMovie(catalogue::instructionsMovie()); }, QKeySequence(Qt::SHIFT | Qt::Key_F7));
    addCommand(system, QStringLiteral("dingzhi"), QStringLiteral("在\"Zandari\"处定制课件"),
               [owner] { showCustomCoursewareMessage(owner->window()); });
    addCommand(system, QStringLiteral("wangluo"), QStringLiteral("休闲游戏"),
               [] { player::playMovie(catalogue::gameMovie()); }, QKeySequence(Qt::SHIFT | Qt::Key_F8));
}

} // namespace shell
