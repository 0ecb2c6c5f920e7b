#include "player/playerwindow.h"

#include "app/branding.h"
#include "app/errors.h"
#include "app/twips.h"
#include "classroom/classroom.h"
#include "classroom/controlbar.h"
#include "desktop/screenawake.h"
#include "player/contentpath.h"
#include "player/flashcontrol.h"
#include "player/flashstate.h"
#include "player/fullscreen.h"
#include "resources/images.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace player {

namespace {
// Stored layout.
constexpr int RestoredClientWidth = 11010, RestoredClientHeight = 7230;  // twips
constexpr double ScaleAcross = 4.1785712, ScaleDown = 0.38625;           // user units
constexpr int MovieWidth = 11025, MovieHeight = 7215;                     // twips
const QString ControlName = QStringLiteral("ShockwaveFlash1");

// The client area: fills the movie control whenever it changes size.
class Client : public QWidget {
public:
    Client(PlayerForm *form) : m_form(form) {}
    // Restored, the client area measures 11010 × 7230 twips.
    QSize sizeHint() const override
    {
        return QSize(app::twipsToPixels(RestoredClientWidth), app::twipsToPixels(RestoredClientHeight));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (findChild<QWidget *>(ControlName))
            app::runHandler([this] { m_form->fill(); });
    }

private:
    PlayerForm *m_form;
};

// Tells the form when its window or the main window is minimised or restored.
class StateWatch : public QObject {
public:
    StateWatch(PlayerForm *form, QObject *parent) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show
            || event->type() == QEvent::Hide)
            m_form->updateScreenAwake();
        return false;
    }

private:
    PlayerForm *m_form;
};
} // namespace

double PlayerForm::unitsPerTwipX() const
{
    return ScaleAcross / RestoredClientWidth;
}

double PlayerForm::unitsPerTwipY() const
{
    return ScaleDown / RestoredClientHeight;
}

QWidget *PlayerForm::build()
{
    auto *client = new Client(this);
    client->resize(client->sizeHint());
    client->setCursor(images::birdPointer());

    FlashSettings design;
    design.extentWidth = twipsToHimetric(MovieWidth);
    design.extentHeight = twipsToHimetric(MovieHeight);
    auto *movie = new FlashControl(encodeFlashState(design), client);
    movie->setObjectName(ControlName);
    movie->setGeometry(app::twipsRect(0, 0, MovieWidth, MovieHeight));
    QObject::connect(movie, &FlashControl::focusGained, movie, [this] { app::runHandler([this] { fill(); }); });
    return client;
}

void PlayerForm::configureChild(QMdiSubWindow *frame)
{
    frame->setWindowTitle(branding::zandariCaption());
    frame->setWindowIcon(images::windowIcon());
    frame->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    auto *screen = new FullScreen(frame, frame->widget());
    // The teacher's tools: keys in the window and in full screen, a drawing layer over the movie.
    if (auto *movie = frame->widget()->findChild<FlashControl *>(ControlName)) {
        auto *tools = new classroom::Classroom(movie, frame->widget());
        new classroom::ControlBar(tools, screen, frame->widget());
    }
    auto *watch = new StateWatch(this, frame);
    frame->installEventFilter(watch);
    if (QWidget *main = frame->mdiArea() ? frame->mdiArea()->window() : nullptr)
        main->installEventFilter(watch);
}

void PlayerForm::updateScreenAwake()
{
    bool wanted = false;
    if (isLoaded()) {
        auto *frame = qobject_cast<QMdiSubWindow *>(window());
        auto *movie = client()->findChild<FlashControl *>(ControlName);
        const bool minimised = frame->isMinimized() || (frame->mdiArea() && frame->mdiArea()->window()->isMinimized());
        wanted = movie && movie->showing() == FlashControl::Showing::Movie && !minimised
            && (frame->isVisible() || (fullScreen() && fullScreen()->isActive()));
    }
    desktop::ScreenAwake::instance().setWanted(wanted);
}

FullScreen *PlayerForm::fullScreen()
{
    return isLoaded() ? client()->findChild<FullScreen *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PlayerForm::fill()
{
    // Events that reach a window being closed do not bring it back.
    if (!isLoaded())
        return;
    coverInterior(control<FlashControl>(ControlName));
}

void PlayerForm::releaseShared()
{
    // Closed from full screen: the interior goes back into its window, and with it.
    if (FullScreen *screen = fullScreen())
        screen->leave(false);
    desktop::ScreenAwake::instance().setWanted(false);
    if (auto *movie = client()->findChild<FlashControl *>(ControlName))
        movie->releaseEngine();
}

void playMovie(const QString &windowsPath)
{
    app::Form &player = app::ref(QString::fromLatin1(PlayerForm::Id));
    player.control<FlashControl>(ControlName)->setMovie(windowsPath);
    player.show();
    // A movie the user opened from outside the course is captioned with its name; a lesson of
    // the course brings the window's own caption back.
    QString caption = branding::zandariCaption();
    if (isLoosePath(windowsPath)) {
        caption = windowsPath.mid(windowsPath.lastIndexOf(u'/') + 1);
        if (caption.size() > 4 && caption.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive))
            caption.chop(4);
    }
    if (player.window()->windowTitle() != caption)
        player.setCaption(caption);
    static_cast<PlayerForm &>(player).updateScreenAwake();
}

} // namespace player
