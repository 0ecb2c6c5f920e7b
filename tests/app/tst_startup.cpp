// Start-up end to end: the intro window plays the intro movie, 进入 opens the maximised main
// window and closes the intro, and closing the last window ends the program.
#include "app/branding.h"
#include "app/registry.h"
#include "app/twips.h"
#include "catalogue/catalogue.h"
#include "player/flashcontrol.h"
#include "player/playerwindow.h"
#include "support/fixtures.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace testing;

// Each test starts from init(), which clears every form through resetWindows() and installs a
// fresh all-closed handler, so no test sees another test's windows or close count.
class StartupTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and deleted in cleanupTestCase; it holds the intro and
    // instructions movies as single-colour fixtures, so pixel checks can tell whether a movie is
    // drawn.
    TempDrive *m_drive = nullptr;
    // How many times the registry's all-closed handler ran in the current test; 0 means the
    // program would still be running.
    int m_ended = 0;
    // Must equal the colour the intro movie gets in initTestCase, because waitForColour and the
    // pixel checks compare against this value.
    const QColor m_introColour{200, 40, 40};

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_drive->putMovie(catalogue::introMovie(), {200, 40, 40});
        m_drive->putMovie(catalogue::instructionsMovie(), {40, 40, 200});
    }
    void cleanupTestCase() { delete m_drive; }

    void init()
    {
        resetWindows();
        m_ended = 0;
        // The handler captures this and is replaced before every test, so m_ended only counts
        // closes from the current test.
        app::Registry::instance().setAllClosedHandler([this] { ++m_ended; });
    }

    void introWindowPlaysTheIntroMovie()
    {
        app::ref(QStringLiteral("denglu")).show();
        QWidget *intro = app::ref(QStringLiteral("denglu")).window();
        QVERIFY(intro->isVisible());
        QVERIFY(intro->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(intro->windowFlags() & Qt::Tool);  // no task-bar button
        QCOMPARE(intro->windowTitle(), branding::zandariCaption());
        // Twips are 1/1440 inch, so at 96 DPI one pixel is 15 twips: 10035 / 15 = 669 and 6105 /
        // 15 = 407. The next check pins those numbers.
        QCOMPARE(intro->size(), QSize(app::twipsToPixels(10035), app::twipsToPixels(6105)));
        if (app::logicalDpi() == 96)
            QCOMPARE(intro->size(), QSize(669, 407));
        const QPoint screenCentre = intro->screen()->geometry().center();
        // The window must be centred to within 2 pixels of Manhattan distance, which leaves room
        // for rounding an odd-sized window against the screen centre.
        QVERIFY2((intro->frameGeometry().center() - screenCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("intro at %1,%2").arg(intro->x()).arg(intro->y())));

        auto *movie = intro->findChild<player::FlashControl *>(QStringLiteral("ShockwaveFlash1"));
        QVERIFY(movie);
        // Equal geometry and rect mean the control covers the whole client area with no margin.
        QCOMPARE(movie->geometry(), intro->rect());
        QCOMPARE(movie->movie(), catalogue::introMovie());
        QVERIFY(waitForColour(intro, m_introColour));
        // The movie fills the window behind the button too.
        QVERIFY(sameColour(pixelAt(intro, 0.02, 0.98), m_introColour));

        auto *enter = intro->findChild<QPushButton *>(QStringLiteral("Command1"));
        QVERIFY(enter);
        QCOMPARE(enter->text(), QStringLiteral("进入"));
        QCOMPARE(enter->geometry(), app::twipsRect(8640, 5160, 615, 375));
        QCOMPARE(intro->childAt(enter->geometry().center()), enter);  // in front of the movie
        // right() is x + width - 1, so this is the gap to the window's right edge: 10035 - 8640 -
        // 615 = 780 twips.
        QCOMPARE(intro->width() - enter->geometry().right() - 1, app::twipsToPixels(780));
        // Its face shows its own light red.
        QVERIFY(sameColour(pixelAt(enter, 0.2, 0.5), QColor(255, 192, 192), 40));
        // The movie control comes first in the tab order and holds the focus.
        QWidget *focus = intro->focusWidget();
        // The focus may sit on an inner widget of the control, so either the control itself or one
        // of its descendants passes.
        QVERIFY(focus == movie || movie->isAncestorOf(focus));
    }

    void enterOpensTheMaximisedMainWindowAndClosesTheIntro()
    {
        app::ref(QStringLiteral("denglu")).show();
        QWidget *intro = app::ref(QStringLiteral("denglu")).window();
        // The QPointer turns null only once the intro widget is destroyed, which can happen after
        // the click returns; that is why QTRY_VERIFY waits for it below.
        QPointer<QWidget> introGuard(intro);
        QTest::mouseClick(intro->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);

        // The form is already unloaded when the click returns, even though its widget may still
        // exist for a moment.
        QVERIFY(!app::ref(QStringLiteral("denglu")).isLoaded());
        QTRY_VERIFY(introGuard.isNull());
        app::Form &main = app::ref(QStringLiteral("MDIForm1"));
        QVERIFY(main.isLoaded());
        auto *window = qobject_cast<QMainWindow *>(main.window());
        QVERIFY(window && window->isVisible());
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QCOMPARE(window->windowTitle(), branding::mainCaption());
        auto *area = window->findChild<QMdiArea *>();
        QVERIFY(area);
        // The MDI area's background must be the main window's highlight palette colour, not a
        // fixed colour.
        QCOMPARE(area->background().color(), window->palette().color(QPalette::Highlight));
        QCOMPARE(m_ended, 0);  // the main window was shown before the intro closed
    }

    void closingTheMainWindowClosesItsChildrenAndEndsTheProgram()
    {
        app::ref(QStringLiteral("denglu")).show();
        QTest::mouseClick(app::ref(QStringLiteral("denglu")).window()->findChild<QPushButton *>(QStringLiteral("Command1")),
                          Qt::LeftButton);
        // Loads the player form "flash" alongside the main window, so closing the main window must
        // unload it too.
        player::playMovie(catalogue::instructionsMovie());
        QVERIFY(app::ref(QStringLiteral("flash")).isLoaded());

        app::ref(QStringLiteral("MDIForm1")).window()->close();
        QVERIFY(!app::ref(QStringLiteral("flash")).isLoaded());
        QVERIFY(!app::ref(QStringLiteral("MDIForm1")).isLoaded());
        // Exactly one: unloading two forms still ends the program only once.
        QCOMPARE(m_ended, 1);
    }

    void closingTheIntroAnyOtherWayEndsTheProgram()
    {
        app::ref(QStringLiteral("denglu")).show();
        app::ref(QStringLiteral("denglu")).window()->close();  // the windowing system's close
        QVERIFY(!app::ref(QStringLiteral("denglu")).isLoaded());
        // Closing the intro without 进入 never creates the main form, and that close by itself ends
        // the program.
        QVERIFY(!app::Registry::instance().existing(QStringLiteral("MDIForm1")));
        QCOMPARE(m_ended, 1);
    }
};

ZANDARI_GUI_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
