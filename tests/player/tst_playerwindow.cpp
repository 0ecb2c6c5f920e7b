// The player window: created maximised on the first movie, reused for every later one, and its
// movie control always covers the client area.
#include "app/branding.h"
#include "app/registry.h"
#include "app/twips.h"
#include "player/flashcontrol.h"
#include "player/playerwindow.h"
#include "support/fixtures.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>

using namespace testing;
using player::FlashControl;

namespace {
const QString Red = QStringLiteral("c:\\movies\\red.swf");
const QString Blue = QStringLiteral("C:\\Movies\\Blue.swf");

QMdiSubWindow *playerFrame()
{
    return qobject_cast<QMdiSubWindow *>(app::ref(QStringLiteral("flash")).window());
}

} // namespace

class PlayerWindowTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_drive->putMovie(Red, {220, 30, 30});
        m_drive->putMovie(Blue, {30, 30, 220});
    }
    void cleanupTestCase() { delete m_drive; }

    void init()
    {
        resetWindows();
        openMainWindow();
    }

    void firstMovieOpensTheMaximisedWindowBeforeTheMovieIsSet()
    {
        auto *area = app::ref(QStringLiteral("MDIForm1")).window()->findChild<QMdiArea *>();
        bool shownBeforeMovie = false;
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
        disconnect(hook);
        QVERIFY(shownBeforeMovie);

        QMdiSubWindow *frame = playerFrame();
        QCOMPARE(frame->windowTitle(), branding::zandariCaption());
        const Qt::WindowFlags flags = frame->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(area->activeSubWindow(), frame);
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
        QSignalSpy sets(control, &FlashControl::movieSet);
        player::playMovie(Blue);
        player::playMovie(Blue);
        QCOMPARE(playerFrame(), frame);
        QCOMPARE(movieControl(QStringLiteral("flash")), control);
        QCOMPARE(sets.size(), 2);
        QCOMPARE(control->movie(), Blue);
        QVERIFY(waitForColour(control, QColor(30, 30, 220)));
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
    }

    void closedWindowComesBackMaximisedWithTheNewMovie()
    {
        player::playMovie(Red);
        QPointer<QMdiSubWindow> old = playerFrame();
        old->close();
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
        QTRY_COMPARE(movieControl(QStringLiteral("flash"))->geometry(), frame->widget()->rect());
    }

    void focusFillsTheControl()
    {
        player::playMovie(Red);
        FlashControl *control = movieControl(QStringLiteral("flash"));
        control->setGeometry(0, 0, 10, 10);  // as if left behind by an old layout
        Q_EMIT control->focusGained();
        QCOMPARE(control->geometry(), playerFrame()->widget()->rect());
    }
};

ZANDARI_GUI_TEST_MAIN(PlayerWindowTest)
#include "tst_playerwindow.moc"
