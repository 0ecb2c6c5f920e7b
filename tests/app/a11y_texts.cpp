// Prints, as JSON, the texts that the accessibility walk expects to hear from the program: the
// windows' captions, every menu entry as the menu shows it, and the lesson labels of each
// lesson-list window.
#include "app/branding.h"
#include "catalogue/catalogue.h"
#include "shell/menu.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>

namespace {

// The text a menu shows for an entry: "&&" stands for one "&".
QString shown(const QAction *action)
{
    return action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void collect(const QList<QAction *> &actions, QJsonArray &items)
{
    for (const QAction *action : actions) {
        if (action->isSeparator())
            continue;
        items.append(shown(action));
        if (const QMenu *menu = action->menu())
            collect(menu->actions(), items);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QMenuBar bar;
    shell::buildMenu(&bar);
    QJsonArray top, items;
    for (const QAction *action : bar.actions())
        top.append(shown(action));
    collect(bar.actions(), items);

    QJsonObject chapters;
    for (const catalogue::Chapter &chapter : catalogue::chapters())
        if (chapter.target == catalogue::Target::LessonList)
            chapters[chapter.name] = QJsonObject{{QStringLiteral("title"), chapter.title},
                                                 {QStringLiteral("window"), chapter.window}};
    QJsonObject lessons;
    for (const QString &window : catalogue::lessonWindows()) {
        QJsonArray labels;
        for (int slot = 1; slot <= catalogue::SlotsPerWindow; ++slot)
            labels.append(catalogue::lesson(window, slot).title);
        lessons[window] = labels;
    }

    const QJsonObject texts{{QStringLiteral("introCaption"), branding::zandariCaption()},
                            {QStringLiteral("playerCaption"), branding::zandariCaption()},
                            {QStringLiteral("mainCaption"), branding::mainCaption()},
                            {QStringLiteral("menuBar"), top},
                            {QStringLiteral("menuItems"), items},
                            {QStringLiteral("chapters"), chapters},
                            {QStringLiteral("lessons"), lessons}};
    std::fputs(QJsonDocument(texts).toJson().constData(), stdout);
    return 0;
}
