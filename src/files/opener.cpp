#include "files/opener.h"

#include "app/errors.h"
#include "app/registry.h"
#include "files/folder.h"
#include "files/listwindow.h"
#include "files/nativename.h"
#include "player/contentpath.h"
#include "player/playerwindow.h"
#include "shell/introwindow.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPointer>
#include <QUrl>

namespace files {

namespace {

void bringMainWindowUp(bool forMovie)
{
    app::Registry &registry = app::Registry::instance();
    app::Form *intro = registry.existing(QString::fromLatin1(shell::IntroForm::Id));
    const bool fromIntro = intro && intro->isLoaded();
    app::Form &main = app::ref(QString::fromLatin1(shell::MainForm::Id));
    // The engine's view turns the window it joins into one drawn with OpenGL: joining a main
    // window that has just been shown, it made the window anew, and the window manager lost its
    // maximised state. A movie's player window is put in before the main window is shown.
    if (forMovie && !main.isLoaded()) {
        main.window();
        app::ref(QString::fromLatin1(player::PlayerForm::Id)).window();
    }
    main.show();
    QWidget *window = main.window();
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    if (fromIntro)
        intro->unload();
}

void playFile(const QByteArray &file)
{
    player::addLooseRoot(parentOf(file));
    player::playMovie(decodePath(file));
}

// Hands drops of files and folders on the main window, wherever they land, to openPaths().
class DropTaker : public QObject {
public:
    DropTaker(QWidget *mainWindow) : QObject(mainWindow), m_main(mainWindow) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !m_main || widget->window() != m_main)
            return false;
        auto *drop = static_cast<QDropEvent *>(event);
        const QList<QByteArray> paths = droppedPaths(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (type == QEvent::Drop)
            app::runHandler([&paths] { openPaths(paths); });
        return true;
    }

private:
    QPointer<QWidget> m_main;
};

} // namespace

void openPaths(const QList<QByteArray> &paths)
{
    if (paths.isEmpty())
        return;
    QList<QByteArray> folders;
    QList<FolderItem> movies;
    for (const QByteArray &given : paths) {
        const QByteArray path = absolutePath(given);
        if (status(path).isFolder)
            folders << path;
        else
            movies.append({FolderItem::Movie, decodeName(lastComponent(path)), path});
    }
    bringMainWindowUp(!movies.isEmpty());
    if (!movies.isEmpty())
        playFile(movies.first().native);
    if (movies.size() > 1) {
        QByteArray key = "files:";
        for (const FolderItem &movie : movies)
            key += movie.native + '\n';
        showList(key, QStringLiteral("打开的课件"), movies, QString());
    }
    for (const QByteArray &folder : folders)
        showFolder(folder);
}

QList<QByteArray> droppedPaths(const QMimeData *data)
{
    QList<QByteArray> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // The path as it was encoded: a name in GBK bytes arrives as those bytes.
        const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (path.startsWith('/'))
            paths << path;
    }
    return paths;
}

void acceptDropsOn(QWidget *mainWindow)
{
    mainWindow->setAcceptDrops(true);
    qApp->installEventFilter(new DropTaker(mainWindow));
}

} // namespace files
