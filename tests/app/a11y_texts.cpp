// Prints, as JSON, the texts that the accessibility walk expects to hear from the program: the
// windows' captions, every menu entry as the menu shows it, and the lesson labels of each
// lesson-list window. With --frames-movie PATH it writes, instead, the animated movie of the
// classroom walk: 8 frames at 4 a second, each frame one colour all over (listed under "frames").
#include "app/branding.h"
#include "catalogue/catalogue.h"
#include "shell/menu.h"

#include "swf/swfwriter.h"

#include <QAction>
#include <QColor>
#include <QFile>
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

namespace {

// The colours of the frames of the classroom walk's movie.
const QList<QColor> FrameColours = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200), QColor(200, 200, 40),
                                    QColor(200, 40, 200), QColor(40, 200, 200), QColor(120, 120, 120), QColor(240, 140, 40)};

int writeFramesMovie(const QString &path)
{
    swf::Movie movie(6, 320, 240, 4);
    movie.setBackground({255, 255, 255});
    for (int i = 0; i < FrameColours.size(); ++i) {
        const QColor &c = FrameColours[i];
        const int rect = movie.defineRect(0, 0, 320, 240, {quint8(c.red()), quint8(c.green()), quint8(c.blue())});
        if (i == 0)
            movie.place(rect, 1);
        else
            movie.replace(1, rect);
        movie.showFrame();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(movie.bytes()) < 0)
        return 1;
    QJsonArray colours;
    for (const QColor &c : FrameColours)
        colours.append(QJsonArray{c.red(), c.green(), c.blue()});
    std::fputs(QJsonDocument(QJsonObject{{QStringLiteral("frames"), colours}}).toJson().constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--frames-movie")
        return writeFramesMovie(QString::fromLocal8Bit(argv[2]));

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
