/*
 * Builds the intro window from a stored layout in twips: a frameless tool window with a Flash
 * control and an enter button placed in front of it. Loading the form points the control at the
 * intro movie and starts playing it. Showing the form centres the window on the primary screen and
 * gives the movie focus. The button shows the main form and then unloads this one, and
 * releaseShared lets the control give up its engine.
 */
#include "shell/introwindow.h"

#include "app/branding.h"
#include "app/errors.h"
#include "app/twips.h"
#include "catalogue/catalogue.h"
#include "player/flashcontrol.h"
#include "player/flashstate.h"
#include "resources/images.h"
#include "shell/mainwindow.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace shell {

namespace {
// Stored layout, in twips.
constexpr int ClientWidth = 10035, ClientHeight = 6105;
// These values are twips and are converted to pixels only by twipsRect.
constexpr int ButtonLeft = 8640, ButtonTop = 5160, ButtonWidth = 615, ButtonHeight = 375;
constexpr int MovieLeft = 360, MovieTop = 360, MovieWidth = 375, MovieHeight = 615;
} // namespace

QWidget *IntroForm::build()
{
    // Without a frame there is no title bar or close box, so the button is the way on.
    auto *window = new app::Frame<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setWindowTitle(branding::zandariCaption());
    window->setWindowIcon(images::windowIcon());
    window->setFixedSize(app::twipsToPixels(ClientWidth), app::twipsToPixels(ClientHeight));

    player::FlashSettings design;
    // The control's design extent is its stored size converted from twips to himetric, encoded
    // into the control's initial state.
    design.extentWidth = player::twipsToHimetric(MovieWidth);
    design.extentHeight = player::twipsToHimetric(MovieHeight);
    auto *movie = new player::FlashControl(player::encodeFlashState(design), window);
    movie->setObjectName(QStringLiteral("ShockwaveFlash1"));
    movie->setGeometry(app::twipsRect(MovieLeft, MovieTop, MovieWidth, MovieHeight));

    // The button lies in front of the movie.
    auto *enter = new QPushButton(QStringLiteral("进入"), window);
    enter->setObjectName(QStringLiteral("Command1"));
    enter->setGeometry(app::twipsRect(ButtonLeft, ButtonTop, ButtonWidth, ButtonHeight));
    enter->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: rgb(255, 192, 192); border: 2px outset rgb(255, 224, 224); }"
        "QPushButton:pressed { border-style: inset; }"
        "QPushButton:focus { border-color: rgb(160, 96, 96); }"));
    enter->raise();
    // The click runs through app::runHandler, like every menu command.
    QObject::connect(enter, &QPushButton::clicked, enter, [this] { app::runHandler([this] { this->enter(); }); });

    // Tab moves from the movie to the button.
    QWidget::setTabOrder(movie, enter);
    return window;
}

void IntroForm::loadSteps()
{
    auto *movie = control<player::FlashControl>(QStringLiteral("ShockwaveFlash1"));
    coverInterior(movie);
    // The movie is set before play() is called, so playing starts on the intro movie.
    movie->setMovie(catalogue::introMovie());
    movie->play();
}

void IntroForm::releaseShared()
{
    // Looked up by name and skipped when absent, so the call does nothing if the control does not
    // exist.
    if (auto *movie = client()->findChild<player::FlashControl *>(QStringLiteral("ShockwaveFlash1")))
        movie->releaseEngine();
}

void IntroForm::showTopLevel(QWidget *window)
{
    // Centred on the screen when first shown.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        // The window is moved before show(), so it first appears already centred.
        frame.moveCenter(screen->geometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    // Keys go to the movie first.
    if (auto *movie = window->findChild<QWidget *>(QStringLiteral("ShockwaveFlash1")))
        movie->setFocus(Qt::OtherFocusReason);
}

void IntroForm::enter()
{
    // The main form is shown before this one is unloaded.
    app::ref(QString::fromLatin1(MainForm::Id)).show();
    app::ref(QString::fromLatin1(Id)).unload();
}

} // namespace shell
