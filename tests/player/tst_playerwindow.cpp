// The player window: created maximised on the first movie, reused for every later one, and its
// movie control always covers the client area.
#include "app/branding.h"
#include "app/registry.h"
#include "app/twips.h"
#include "catalogue/catalogue.h"
#include "desktop/screenawake.h"
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/fullscreen.h"
#include "player/playerwindow.h"
#include "support/fixtures.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWebEngineView>
#include <QScreen>
#include <QSignalSpy>

using namespace testing;
using player::FlashControl;

namespace {
const QString Red = QStringLiteral("c:\\movies\\red.swf");
const QString Blue = QStringLiteral("C:\\Movies\\Blue.swf");

// Gives the window around the form registered as "flash". qobject_cast yields null whenever that
// window is not a QMdiSubWindow, so callers assume the player form is already loaded and sits in
// the MDI area.
QMdiSubWindow *playerFrame()
{
    return qobject_cast<QMdiSubWindow *>(app::ref(QStringLiteral("flash")).window());
}

player::FullScreen *fullScreen()
{
    // The static_cast does no check: it only holds while the "flash" form really is a
    // player::PlayerForm.
    return static_cast<player::PlayerForm &>(app::ref(QStringLiteral("flash"))).fullScreen();
}

// A key pressed where the keyboard is: in the movie.
void press(int key, Qt::KeyboardModifiers modifiers = {})
{
    // Keys go to whatever holds focus, as a real keystroke would. If no widget has focus, they
    // fall back to the movie control, so a test can still press keys before it has focused
    // anything.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : movieControl(QStringLiteral("flash")), Qt::Key(key), modifiers);
}

} // namespace

class PlayerWindowTest : public QObject {
    Q_OBJECT

private:
    // Holds the movie files that the tests play. It is made in initTestCase and deleted in
    // cleanupTestCase, so every test function shares the same files.
    TempDrive *m_drive = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Each movie is a single solid colour. waitForColour can then tell which movie the control
        // shows: red, blue, or green for the instructions reached by Shift+F7.
        m_drive = new TempDrive;
        m_drive->putMovie(Red, {220, 30, 30});
        m_drive->putMovie(Blue, {30, 30, 220});
        m_drive->putMovie(catalogue::instructionsMovie(), {30, 200, 30});
    }
    void cleanupTestCase() { delete m_drive; }

    void init()
    {
        // Runs before every test function. Each test therefore starts with a fresh main window and
        // no player window, which the first-movie test relies on to see the player window being
        // created.
        resetWindows();
        openMainWindow();
    }

    void firstMovieOpensTheMaximisedWindowBeforeTheMovieIsSet()
    {
        auto *area = app::ref(QStringLiteral("MDIForm1")).window()->findChild<QMdiArea *>();
        bool shownBeforeMovie = false;
        // The hook waits for the player frame to become active, then attaches a single-shot
        // movieSet handler. That handler records whether the frame was already visible and
        // maximised, with the path set, at the moment the movie was set. If movieSet never fires,
        // shownBeforeMovie stays false and the test fails.
        QMetaObject::Connection hook = connect(area, &QMdiArea::subWindowActivated, this, [&](QMdiSubWindow *frame) {
            if (!frame || frame->objectName() != QStringLiteral("flash"))
                return;
            auto *control = frame->widget()->findChild<FlashControl *>();
            connect(control, &FlashControl::movieSet, this, [&shownBeforeMovie, frame, control] {
                shownBeforeMovie = frame->isVisible() && (frame->windowState() & Qt::WindowMaximized)
                    && control->movie() == Red;
            }, Qt::SingleShotConnection);
        });
        player::playMovie(Red);
        // The hook captures local variables by reference, so it is cut before they go out of
        // scope.
        disconnect(hook);
        QVERIFY(shownBeforeMovie);

        QMdiSubWindow *frame = playerFrame();
        QCOMPARE(frame->windowTitle(), branding::zandariCaption());
        const Qt::WindowFlags flags = frame->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(area->activeSubWindow(), frame);
        // A maximised sub window covers the whole viewport of the MDI area.
        QCOMPARE(frame->geometry(), area->viewport()->rect());
        FlashControl *control = movieControl(QStringLiteral("flash"));
        QCOMPARE(control->geometry(), frame->widget()->rect());
        QVERIFY(waitForColour(control, QColor(220, 30, 30)));
    }

    void laterMoviesReuseTheWindowAndSetThePathEveryTime()
    {
        player::playMovie(Red);
        QMdiSubWindow *frame = playerFrame();
        FlashControl *control = movieControl(QStringLiteral("flash"));
        // The spy starts after the first movie, so it counts only the two Blue plays. A count of 2
        // shows that the path is set again even when it is unchanged.
        QSignalSpy sets(control, &FlashControl::movieSet);
        player::playMovie(Blue);
        player::playMovie(Blue);
        QCOMPARE(playerFrame(), frame);
        QCOMPARE(movieControl(QStringLiteral("flash")), control);
        QCOMPARE(sets.size(), 2);
        QCOMPARE(control->movie(), Blue);
        QVERIFY(waitForColour(control, QColor(30, 30, 220)));
        // Both movies played in one sub window; no second player window was opened.
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
    }

    void closedWindowComesBackMaximisedWithTheNewMovie()
    {
        player::playMovie(Red);
        QPointer<QMdiSubWindow> old = playerFrame();
        old->close();
        // Closing the frame unloads the form, so the next playMovie has to build the window anew.
        QVERIFY(!app::ref(QStringLiteral("flash")).isLoaded());
        player::playMovie(Blue);
        QVERIFY(playerFrame()->windowState() & Qt::WindowMaximized);
        QCOMPARE(movieControl(QStringLiteral("flash"))->movie(), Blue);
        QVERIFY(waitForColour(movieControl(QStringLiteral("flash")), QColor(30, 30, 220)));
    }

    void restoredWindowHasItsStoredClientAreaAndScale()
    {
        player::playMovie(Red);
        QMdiSubWindow *frame = playerFrame();
        frame->showNormal();
        // The restored client area is 11010 × 7230 twips, converted to pixels by the app's own
        // conversion. The scales are compared within tolerances because they are floats.
        QCOMPARE(frame->widget()->size(), QSize(app::twipsToPixels(11010), app::twipsToPixels(7230)));
        app::Form &form = app::ref(QStringLiteral("flash"));
        QVERIFY(qAbs(form.scaleWidth() - 4.1785712f) < 1e-4f);
        QVERIFY(qAbs(form.scaleHeight() - 0.38625f) < 1e-5f);
        // The control follows the client area whenever it changes size.
        QCOMPARE(movieControl(QStringLiteral("flash"))->geometry(), frame->widget()->rect());
        frame->showMaximized();
        QCOMPARE(movieControl(QStringLiteral("flash"))->geometry(), frame->widget()->rect());
        QWidget *main = app::ref(QStringLiteral("MDIForm1")).window();
        main->showNormal();
        main->resize(700, 500);
        // The resize of the main window reaches the control asynchronously, so this check retries
        // until it matches. The two checks before it hold at once.
        QTRY_COMPARE(movieControl(QStringLiteral("flash"))->geometry(), frame->widget()->rect());
    }

    // F11 puts the movie on the whole screen and back, Esc brings it back; the movie goes on
    // playing all along (the engine loads nothing anew) and the keys of the menu work there.
    void fullScreenAndBack_data()
    {
        // The key is stored as an int and cast back to Qt::Key in press().
        QTest::addColumn<int>("backKey");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("F11") << int(Qt::Key_F11);
    }

    void fullScreenAndBack()
    {
        QFETCH(int, backKey);
        player::playMovie(Red);
        QMdiSubWindow *frame = playerFrame();
        QWidget *interior = frame->widget();
        FlashControl *control = movieControl(QStringLiteral("flash"));
        QVERIFY(waitForColour(control, QColor(220, 30, 30)));
        // Activating the window and focusing the control makes press() deliver F11 to the control
        // through the focus widget.
        QApplication::setActiveWindow(frame->window());
        control->setFocus();
        const QRect place = frame->geometry();
        const Qt::WindowStates state = frame->windowState();
        // The load count and the spy are taken before F11. Entering full screen must add no load
        // and no movieSet; Shift+F7 adds exactly one load, checked later as loads + 1.
        const int loads = control->page()->loads();
        QSignalSpy sets(control, &FlashControl::movieSet);

        press(Qt::Key_F11);
        QTRY_VERIFY(fullScreen()->isActive());
        // In full screen the frame's interior widget is lifted out into a top-level window of its
        // own.
        QVERIFY(interior->isWindow());
        QTRY_VERIFY(interior->isFullScreen());
        QTRY_COMPARE(interior->geometry(), frame->screen()->geometry());
        QTRY_COMPARE(control->geometry(), interior->rect());
        QVERIFY(waitForColour(control, QColor(220, 30, 30)));
        QCOMPARE(control->page()->loads(), loads);  // not loaded again
        QCOMPARE(sets.size(), 0);
        QCOMPARE(movieControl(QStringLiteral("flash")), control);

        // The menu's keys play in full screen.
        press(Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(control->movie(), catalogue::instructionsMovie());
        QVERIFY(waitForColour(control, QColor(30, 200, 30)));
        QVERIFY(interior->isFullScreen());

        press(backKey);
        QTRY_VERIFY(!fullScreen()->isActive());
        QVERIFY(!interior->isWindow());
        // On the way back the same interior widget is put back into the same frame, with its old
        // geometry and window state.
        QCOMPARE(frame->widget(), interior);
        QCOMPARE(frame->geometry(), place);
        QCOMPARE(frame->windowState(), state);
        QTRY_COMPARE(control->geometry(), interior->rect());
        QVERIFY(waitForColour(control, QColor(30, 200, 30)));
        QCOMPARE(control->page()->loads(), loads + 1);  // only the instructions were loaded
        // Outside full screen, Esc belongs to the movie.
        press(Qt::Key_Escape);
        // Esc leaves the movie as it is when full screen is not active.
        QVERIFY(!fullScreen()->isActive());
        QVERIFY(!interior->isWindow());
    }

    // Closed from full screen, the player goes as it does from its window: by the registry's
    // close (its close box), or by the window system's close key, which closes the main window.
    void closingFromFullScreen_data()
    {
        QTest::addColumn<bool>("closeKey");
        QTest::newRow("player window closed") << false;
        QTest::newRow("close key") << true;
    }

    void closingFromFullScreen()
    {
        QFETCH(bool, closeKey);
        player::playMovie(Red);
        // A QPointer, so the test can see at the end that the interior widget has been destroyed.
        QPointer<QWidget> interior = playerFrame()->widget();
        fullScreen()->enter();
        QVERIFY(interior->isWindow());
        if (closeKey) {
            // While in full screen the interior is a top-level window, so closing it counts as the
            // window system's close. That closes the main window and the player with it.
            interior->close();
            QTRY_VERIFY(!app::ref(QStringLiteral("MDIForm1")).isLoaded());
        } else {
            // The registry's unload closes only the player; the main window stays loaded.
            app::ref(QStringLiteral("flash")).unload();
            QVERIFY(app::ref(QStringLiteral("MDIForm1")).isLoaded());
        }
        QVERIFY(!app::ref(QStringLiteral("flash")).isLoaded());
        QTRY_VERIFY(interior.isNull());  // nothing left on the screen
        // No override cursor from hiding the pointer may outlive the player.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // In full screen the pointer hides after a while without moving and shows at the next
    // move; in the window it never hides.
    void pointerGetsOutOfTheWay()
    {
        // A short idle time keeps the waits below brief. The value is put back to 3000 at the end
        // of the test.
        player::FullScreen::setPointerIdleMs(150);
        player::playMovie(Red);
        player::FullScreen *screen = fullScreen();
        // This waits well past the 150 ms idle time, to show that the pointer stays visible
        // outside full screen.
        QTest::qWait(400);
        QVERIFY(!screen->pointerHidden());
        QVERIFY(!QGuiApplication::overrideCursor());

        screen->enter();
        QTRY_VERIFY(screen->pointerHidden());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        // A move over the movie, as the window system delivers it.
        QWidget *movie = movieControl(QStringLiteral("flash"))->view();
        // The event carries both the local position and the matching global position, like one
        // delivered by the window system.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), movie->mapToGlobal(QPointF(20, 20)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(movie, &move);
        QVERIFY(!screen->pointerHidden());
        QVERIFY(!QGuiApplication::overrideCursor());
        // A move restarts the idle wait, so the pointer hides again after a further 150 ms.
        QTRY_VERIFY(screen->pointerHidden());
        screen->leave();
        QVERIFY(!screen->pointerHidden());
        QVERIFY(!QGuiApplication::overrideCursor());
        player::FullScreen::setPointerIdleMs(3000);
    }

    // The screen is kept awake while a lesson plays, and only then.
    void screenStaysAwakeWhileALessonPlays()
    {
        // wanted() follows visibility. Minimising the frame or the main window clears it, full
        // screen keeps it, and unloading the player clears it.
        desktop::ScreenAwake &awake = desktop::ScreenAwake::instance();
        QVERIFY(!awake.wanted());
        player::playMovie(Red);
        QVERIFY(awake.wanted());
        player::playMovie(Blue);
        QVERIFY(awake.wanted());
        QMdiSubWindow *frame = playerFrame();
        frame->showMinimized();
        QVERIFY(!awake.wanted());
        frame->showMaximized();
        QVERIFY(awake.wanted());
        QWidget *main = app::ref(QStringLiteral("MDIForm1")).window();
        main->showMinimized();
        QVERIFY(!awake.wanted());
        main->showMaximized();
        QVERIFY(awake.wanted());
        fullScreen()->enter();
        QVERIFY(awake.wanted());
        app::ref(QStringLiteral("flash")).unload();
        QVERIFY(!awake.wanted());
        // A movie that cannot be played is no lesson playing.
        player::playMovie(QStringLiteral("c:\\movies\\missing.swf"));
        QVERIFY(!awake.wanted());
        // Unloads the player left by the missing movie.
        app::ref(QStringLiteral("flash")).unload();
    }

    void focusFillsTheControl()
    {
        player::playMovie(Red);
        FlashControl *control = movieControl(QStringLiteral("flash"));
        // Any geometry works here; the point is that it differs from the client area.
        control->setGeometry(0, 0, 10, 10);  // as if left behind by an old layout
        // The signal is emitted directly, so the test needs no real focus change. The control must
        // then stretch back to fill the client area.
        Q_EMIT control->focusGained();
        QCOMPARE(control->geometry(), playerFrame()->widget()->rect());
    }
};

ZANDARI_GUI_TEST_MAIN(PlayerWindowTest)
#include "tst_playerwindow.moc"
