// The teacher's tools on a lesson, through the real engine: pause holds the frame and resume
// goes on, a step shows exactly the next (or the previous) frame and holds it, back to the first
// frame plays again, the pen leaves a pure red stroke that clearing takes away, Esc puts the
// tool away first, and the picture of what is shown lands in the Pictures folder.
#include "app/registry.h"
#include "classroom/classroom.h"
#include "classroom/controlbar.h"
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/fullscreen.h"
#include "player/playerwindow.h"
#include "support/fixtures.h"

#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebEngineView>

using namespace testing;
using player::FlashControl;

namespace {
const QString Animated = QStringLiteral("c:\\movies\\frames.swf");
// One colour a frame: the frame shown can be told by its colour.
const QList<QColor> Frames = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200), QColor(200, 200, 40),
                              QColor(200, 40, 200), QColor(40, 200, 200), QColor(120, 120, 120), QColor(240, 140, 40)};

QByteArray framesMovie(double frameRate)
{
    swf::Movie movie(6, 320, 240, frameRate);
    movie.setBackground({255, 255, 255});
    QList<int> rects;
    for (const QColor &c : Frames)
        rects << movie.defineRect(0, 0, 320, 240, {quint8(c.red()), quint8(c.green()), quint8(c.blue())});
    for (int i = 0; i < rects.size(); ++i) {
        if (i == 0)
            movie.place(rects[i], 1);
        else
            movie.replace(1, rects[i]);
        movie.showFrame();
    }
    return movie.bytes();
}

// A stage-wide button: pressed, the movie goes to its second frame (Frames[1]).
QByteArray buttonMovie()
{
    swf::Movie movie(6, 320, 240, 12);
    movie.setBackground({255, 255, 255});
    const auto rgb = [](const QColor &c) { return swf::Rgb{quint8(c.red()), quint8(c.green()), quint8(c.blue())}; };
    const int first = movie.defineRect(0, 0, 320, 240, rgb(Frames[0]));
    const int second = movie.defineRect(0, 0, 320, 240, rgb(Frames[1]));
    swf::Actions next;
    next.gotoFrame(1);
    const int button = movie.defineButton({swf::ButtonLayer{first}}, {swf::ButtonScript{swf::OnPress, next}});
    swf::Actions stop;
    stop.stop();
    movie.place(button, 1);
    movie.doAction(stop);
    movie.showFrame();
    movie.remove(1);
    movie.place(second, 1);
    movie.doAction(stop);
    movie.showFrame();
    return movie.bytes();
}

FlashControl *control()
{
    return movieControl(QStringLiteral("flash"));
}

classroom::Classroom *tools()
{
    return control()->findChild<classroom::Classroom *>(QStringLiteral("classroom"));
}

// The frame on show, by its colour (-1: none of them).
int frameShown(double fx = 0.5, double fy = 0.5)
{
    const QColor now = pixelAt(control(), fx, fy);
    for (int i = 0; i < Frames.size(); ++i)
        if (sameColour(now, Frames[i], 30))
            return i;
    return -1;
}

// A key where the keyboard is: in the movie.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : control(), Qt::Key(key), modifiers);
}

// The frame shown stays the same for `ms`.
bool holds(int frame, int ms)
{
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < ms) {
        if (frameShown() != frame)
            return false;
        QTest::qWait(100);
    }
    return true;
}
} // namespace

class ClassroomTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;

    // The keyboard in the movie of the active main window.
    void focusTheMovie()
    {
        QApplication::setActiveWindow(app::ref(QStringLiteral("MDIForm1")).window());
        control()->setFocus();
    }

    // F11, and the whole-screen window active with the keyboard in the movie (as the window
    // system makes it).
    void enterFullScreen(player::PlayerForm &form)
    {
        press(Qt::Key_F11, Qt::NoModifier);
        QTRY_VERIFY(form.fullScreen()->isActive());
        QApplication::setActiveWindow(control()->window());
        control()->setFocus();
    }

    // What a script of the page gives back, as text.
    QString pageText(const QString &script) { return pageResult(control()->page(), script, 5000).toString(); }

    // A number the page works out (a call on the helpers set up by drawAcrossTheMiddle()); -1
    // when the page gives none.
    int pageNumber(const QString &expression)
    {
        const QString text = pageText(QStringLiteral("window.__probe.") + expression);
        return text.isEmpty() ? -1 : text.toInt();
    }

    // The pen on (unless another tool is), a stroke across the middle of the view, drawn in the
    // page as the pointer would.
    void drawAcrossTheMiddle(bool pen = true)
    {
        if (pen) {
            press(Qt::Key_D);
            QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QStringLiteral("pen"), 5000);
        }
        control()->page()->runJavaScript(QStringLiteral(R"(
            window.__probe = {
                canvasWidth: function () {
                    const root = document.querySelector('#stage > *').shadowRoot;
                    const canvas = root && root.querySelector('canvas');
                    return canvas ? canvas.width : -1;
                }
            };
            (function () {
                const ink = document.getElementById('ink');
                const r = ink.getBoundingClientRect();
                const at = function (type, fx) {
                    ink.dispatchEvent(new PointerEvent(type, {pointerId: 1, bubbles: true, clientX: r.left + r.width * fx,
                                                              clientY: r.top + r.height / 2, buttons: 1}));
                };
                at('pointerdown', 0.2);
                for (let f = 0.25; f <= 0.8; f += 0.05) at('pointermove', f);
                at('pointerup', 0.8);
            })();)"));
    }

    void play(double frameRate)
    {
        m_drive->put(Animated, framesMovie(frameRate));
        QSignalSpy frames(control(), &FlashControl::firstFrameShown);
        player::playMovie(Animated);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 20000);
        control()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(frameShown() >= 0, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        resetWindows();
        openMainWindow();
    }

    void cleanupTestCase()
    {
        shutdownWindows();
        delete m_drive;
    }

    void pauseHoldsTheFrameAndResumeGoesOn()
    {
        play(4);
        QSignalSpy paused(tools(), &classroom::Classroom::pausedChanged);
        press(Qt::Key_P);
        QTRY_COMPARE_WITH_TIMEOUT(paused.size(), 1, 5000);
        QVERIFY(tools()->isPaused());
        QTest::qWait(300);  // a frame under way when the key came is finished
        const int held = frameShown();
        QVERIFY(held >= 0);
        QVERIFY2(holds(held, 2000), "the movie moved on while paused");
        // Its sound stops with it.
        QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.soundState()")), QStringLiteral("suspended"), 5000);
        press(Qt::Key_P);
        QTRY_COMPARE_WITH_TIMEOUT(paused.size(), 2, 5000);
        QVERIFY(!tools()->isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(frameShown() != held, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.soundState()")), QStringLiteral("running"), 5000);
    }

    void stepShowsExactlyTheNextFrameAndHoldsIt()
    {
        play(4);
        // Paused near the start: three steps forward stay inside the movie (forward from the
        // last frame stays there, as in Flash Player).
        QTRY_VERIFY_WITH_TIMEOUT(frameShown() >= 0 && frameShown() <= 1, 10000);
        press(Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(tools()->isPaused(), 5000);
        QTest::qWait(300);
        int at = frameShown();
        QVERIFY(at >= 0 && at + 3 < Frames.size());
        // The sound stays suspended through the steps (every state the sound goes through is
        // noted).
        QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.soundState()")), QStringLiteral("suspended"), 5000);
        pageText(QStringLiteral("(function () { const c = zandariClassroom.soundContext(); window.__sound = [];"
                                " c.addEventListener('statechange', function () { window.__sound.push(c.state); }); return 1; })()"));
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Right);
            const int next = at + 1;
            QTRY_COMPARE_WITH_TIMEOUT(frameShown(), next, 5000);
            QVERIFY2(holds(next, 800), "a step did not hold its frame");
            at = next;
        }
        press(Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(frameShown(), at - 1, 5000);
        QVERIFY(holds(at - 1, 800));
        QVERIFY(tools()->isPaused());
        const QString sound = pageText(QStringLiteral("window.__sound.join(' ')"));
        QVERIFY2(!sound.contains(QStringLiteral("running")), qPrintable(sound));
        QCOMPARE(pageText(QStringLiteral("zandariClassroom.soundState()")), QStringLiteral("suspended"));
        // Resumed, it goes on from there.
        press(Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(frameShown() != at - 1, 3000);
    }

    void rewindPlaysFromTheFirstFrame()
    {
        play(4);
        QTRY_VERIFY_WITH_TIMEOUT(frameShown() >= 3, 5000);
        press(Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(tools()->isPaused(), 5000);
        press(Qt::Key_R);
        QTRY_COMPARE_WITH_TIMEOUT(frameShown(), 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!tools()->isPaused(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(frameShown(), 1, 5000);
    }

    void penLeavesARedStrokeAndClearingTakesItAway()
    {
        play(0.5);  // holds its first frame a good while
        press(Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(tools()->isPaused(), 5000);
        drawAcrossTheMiddle();
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), QColor(255, 0, 0), 10), 5000);
        QVERIFY(frameShown(0.5, 0.2) >= 0);  // the movie beside the stroke
        press(Qt::Key_E);
        QTRY_VERIFY_WITH_TIMEOUT(frameShown(0.5, 0.5) >= 0, 5000);
        // Esc puts the pen away first.
        press(Qt::Key_Escape, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QString(), 5000);
    }

    // Strokes belong to the stage: they stay through full screen and back, the highlighter lays
    // half-transparent yellow over the lesson, the eraser takes whole strokes, and another movie
    // starts with nothing drawn.
    void drawingBelongsToTheStage()
    {
        play(0.5);
        press(Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(tools()->isPaused(), 5000);
        drawAcrossTheMiddle();
        QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.strokes().length")), QStringLiteral("1"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), QColor(255, 0, 0), 10), 5000);
        auto &form = static_cast<player::PlayerForm &>(app::ref(QStringLiteral("flash")));
        focusTheMovie();
        enterFullScreen(form);
        QTRY_COMPARE(control()->size(), control()->window()->size());
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), QColor(255, 0, 0), 10), 5000);
        press(Qt::Key_Escape, Qt::NoModifier);  // the pen away
        press(Qt::Key_F11, Qt::NoModifier);
        QTRY_VERIFY(!form.fullScreen()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), QColor(255, 0, 0), 10), 5000);
        QVERIFY(tools()->isPaused());

        // The eraser takes the whole stroke at a touch.
        tools()->toggleTool(QStringLiteral("eraser"));
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QStringLiteral("eraser"), 5000);
        control()->page()->runJavaScript(QStringLiteral(R"(
            (function () {
                const ink = document.getElementById('ink');
                const r = ink.getBoundingClientRect();
                const x = r.left + r.width * 0.6, y = r.top + r.height / 2;
                ink.dispatchEvent(new PointerEvent('pointerdown', {pointerId: 2, bubbles: true, clientX: x, clientY: y, buttons: 1}));
                ink.dispatchEvent(new PointerEvent('pointerup', {pointerId: 2, bubbles: true, clientX: x, clientY: y}));
            })();)"));
        QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.strokes().length")), QStringLiteral("0"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), Frames[0], 30), 5000);

        // The highlighter: yellow, half transparent, over the lesson's red.
        press(Qt::Key_H);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QStringLiteral("highlighter"), 5000);
        drawAcrossTheMiddle(false);
        const QColor over(227, 147, 20);  // (200, 40, 40) under (255, 255, 0) at one half
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), over, 24), 5000);

        // Another movie: nothing drawn.
        player::playMovie(Animated);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.strokes().length")), QStringLiteral("0"), 10000);
        press(Qt::Key_Escape, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QString(), 5000);
    }

    void keysWorkInFullScreen()
    {
        play(4);
        auto &form = static_cast<player::PlayerForm &>(app::ref(QStringLiteral("flash")));
        focusTheMovie();
        // A tool taken up in the window stays on in full screen.
        press(Qt::Key_H);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QStringLiteral("highlighter"), 5000);
        enterFullScreen(form);
        QCOMPARE(tools()->tool(), QStringLiteral("highlighter"));
        press(Qt::Key_H);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QString(), 5000);
        press(Qt::Key_H);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QStringLiteral("highlighter"), 5000);
        // Esc: the tool goes first, full screen stays; then full screen goes.
        press(Qt::Key_Escape, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QString(), 5000);
        QVERIFY(form.fullScreen()->isActive());
        press(Qt::Key_Escape, Qt::NoModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!form.fullScreen()->isActive(), 5000);
    }

    void pictureOfWhatIsShown()
    {
        QTemporaryDir pictures;
        classroom::Classroom::setPicturesFolder(pictures.filePath(QStringLiteral("初中数学Zandari")));
        play(0.5);
        press(Qt::Key_S);
        QTRY_VERIFY_WITH_TIMEOUT(!tools()->notice().isEmpty(), 5000);
        const QStringList written = QDir(pictures.filePath(QStringLiteral("初中数学Zandari"))).entryList({QStringLiteral("*.png")});
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().startsWith(QStringLiteral("frames ")), qPrintable(written.first()));
        QVERIFY(tools()->notice().contains(written.first()));
        const QImage image(pictures.filePath(QStringLiteral("初中数学Zandari/") + written.first()));
        const QSize shown = control()->view()->size() * control()->view()->devicePixelRatioF();
        QCOMPARE(image.size(), shown);
        QVERIFY(sameColour(image.pixelColor(image.width() / 2, image.height() / 2), Frames[0], 30));

        // A folder that cannot be written: a clear message, and nothing else.
        QFile blocker(pictures.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        classroom::Classroom::setPicturesFolder(pictures.filePath(QStringLiteral("file/初中数学Zandari")));
        QCOMPARE(tools()->savePicture(), QString());
        QVERIFY2(tools()->notice().contains(QStringLiteral("无法保存画面")), qPrintable(tools()->notice()));
        classroom::Classroom::setPicturesFolder(QString());
    }

    // Zoom in steps up to 4×, about the middle for the keys; the emulator draws at the zoomed
    // size (its canvas grows), and strokes stay on the stage where they were drawn.
    void zoomKeepsTheStageSharpAndTheStrokesInPlace()
    {
        play(0.5);
        QSignalSpy zooms(tools(), &classroom::Classroom::zoomChanged);
        drawAcrossTheMiddle();
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), QColor(255, 0, 0), 10), 5000);
        const int canvasBefore = pageNumber(QStringLiteral("canvasWidth()"));
        press(Qt::Key_Equal);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->zoom(), 1.25, 5000);
        for (int i = 0; i < 8; ++i)
            press(Qt::Key_Equal);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->zoom(), 4.0, 5000);
        // Drawn at four times the size: the emulator's canvas is four times as wide.
        QTRY_VERIFY_WITH_TIMEOUT(pageNumber(QStringLiteral("canvasWidth()")) >= canvasBefore * 4 - 4, 5000);
        // About the middle: the stroke there is still there, and wider on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, 0.5), QColor(255, 0, 0), 10), 5000);
        QVERIFY(sameColour(pixelAt(control(), 0.5, 0.505), QColor(255, 0, 0), 10));
        press(Qt::Key_Minus);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->zoom(), 3.0, 5000);
        press(Qt::Key_0);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->zoom(), 1.0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(pageNumber(QStringLiteral("canvasWidth()")) == canvasBefore, 5000);
        QVERIFY(zooms.size() >= 4);
        press(Qt::Key_E);
        press(Qt::Key_Escape, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QString(), 5000);
    }

    // Ctrl and the wheel zoom at the pointer (the stage's point under it stays there); while
    // zoomed, the wheel alone moves the view.
    void wheelZoomsAtThePointerAndMovesTheView()
    {
        play(0.5);
        QWidget *movie = control()->view()->focusProxy() ? control()->view()->focusProxy() : control()->view();
        const QPoint at(movie->width() / 4, movie->height() / 4);
        const auto wheel = [movie, at](int delta, Qt::KeyboardModifiers modifiers) {
            QWheelEvent event(QPointF(at), QPointF(movie->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(movie, &event);
        };
        wheel(120, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->zoom(), 1.25, 5000);
        // Zoomed by 1.25 about (x, y), the view starts 0.25 × (x, y) into the enlarged stage.
        const QStringList pan = pageText(QStringLiteral("zandariClassroom.pan().join(' ')")).split(u' ');
        QCOMPARE(pan.size(), 2);
        QVERIFY2(qAbs(pan[0].toDouble() - at.x() * 0.25) <= 2, qPrintable(pan.join(u' ')));
        QVERIFY2(qAbs(pan[1].toDouble() - at.y() * 0.25) <= 2, qPrintable(pan.join(u' ')));
        // The wheel alone moves the zoomed view down (a wheel turned towards the user).
        wheel(-120, Qt::NoModifier);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.pan()[1]")).toDouble() > pan[1].toDouble(), 5000);
        QCOMPARE(tools()->zoom(), 1.25);
        wheel(-120, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->zoom(), 1.0, 5000);
        QCOMPARE(pageText(QStringLiteral("zandariClassroom.pan().join(' ')")), QStringLiteral("0 0"));
    }

    // The bar of the full-screen view: up when the pointer reaches the bottom edge, its buttons
    // by name, 暂停 turning into 继续; gone when the pointer leaves it.
    void fullScreenBar()
    {
        play(4);
        auto &form = static_cast<player::PlayerForm &>(app::ref(QStringLiteral("flash")));
        focusTheMovie();
        enterFullScreen(form);
        auto *bar = control()->window()->findChild<classroom::ControlBar *>(QStringLiteral("controlBar"));
        QVERIFY(bar);
        QVERIFY(!bar->isVisible());
        QWidget *movie = control()->view()->focusProxy() ? control()->view()->focusProxy() : control()->view();
        const auto pointerAt = [movie](int y) {
            const QPoint at(movie->width() / 2, y);
            QMouseEvent moved(QEvent::MouseMove, at, movie->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
            QApplication::sendEvent(movie, &moved);
        };
        pointerAt(movie->height() / 2);
        QVERIFY(!bar->isVisible());
        pointerAt(movie->height() - 1);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->geometry().bottom(), control()->window()->height() - 1);
        for (const char *name : {"暂停", "回到开头", "后退一帧", "前进一帧", "放大", "缩小", "适合屏幕", "画笔", "荧光笔", "橡皮",
                                 "清除笔迹", "保存画面", "退出全屏"}) {
            QToolButton *button = bar->button(QString::fromUtf8(name));
            QVERIFY2(button, name);
            QCOMPARE(button->accessibleName(), QString::fromUtf8(name));
            QVERIFY(button->isVisible());
            QVERIFY(button->width() >= 48 && button->height() >= 48);
            QVERIFY(!button->toolTip().isEmpty());
        }
        QVERIFY(bar->button(QStringLiteral("暂停"))->toolTip().contains(QStringLiteral("Ctrl+P")));
        bar->button(QStringLiteral("暂停"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(tools()->isPaused(), 5000);
        QTRY_COMPARE(bar->button(QStringLiteral("暂停"))->accessibleName(), QStringLiteral("继续"));
        QTest::qWait(300);  // a frame under way when the button came is finished
        int held = frameShown(0.5, 0.3);
        QVERIFY(held >= 0);
        if (held == Frames.size() - 1) {
            // Forward from the last frame stays there (as in Flash Player): one back first.
            bar->button(QStringLiteral("后退一帧"))->click();
            QTRY_COMPARE_WITH_TIMEOUT(frameShown(0.5, 0.3), --held, 5000);
        }
        bar->button(QStringLiteral("前进一帧"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(frameShown(0.5, 0.3), held + 1, 5000);
        bar->button(QStringLiteral("暂停"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!tools()->isPaused(), 5000);
        QTRY_COMPARE(bar->button(QStringLiteral("暂停"))->accessibleName(), QStringLiteral("暂停"));
        pointerAt(movie->height() / 3);
        QTRY_VERIFY(!bar->isVisible());
        pointerAt(movie->height() - 1);
        QTRY_VERIFY(bar->isVisible());
        bar->button(QStringLiteral("退出全屏"))->click();
        QTRY_VERIFY(!form.fullScreen()->isActive());
        QVERIFY(!bar->isVisible());
    }

    // The pointer as a teacher moves it, on the web view's own widget: with a drawing tool on it
    // draws and the movie's button is not pressed; the bar's colours draw in their colour; with
    // no tool the button works; while zoomed, the middle button drags the view along.
    void pointerWithTheToolsAndTheMiddleButton()
    {
        const QString movieFile = QStringLiteral("c:\\movies\\button.swf");
        m_drive->put(movieFile, buttonMovie());
        QSignalSpy frames(control(), &FlashControl::firstFrameShown);
        player::playMovie(movieFile);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(frameShown(), 0, 10000);
        auto &form = static_cast<player::PlayerForm &>(app::ref(QStringLiteral("flash")));
        focusTheMovie();
        enterFullScreen(form);
        auto *bar = control()->window()->findChild<classroom::ControlBar *>(QStringLiteral("controlBar"));
        QVERIFY(bar);
        QWidget *movie = control()->view()->focusProxy() ? control()->view()->focusProxy() : control()->view();
        const auto mouse = [movie](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            const QPoint p = QPoint(int(movie->width() * at.x()), int(movie->height() * at.y()));
            QMouseEvent event(type, p, movie->mapToGlobal(p), button, held, {});
            QApplication::sendEvent(movie, &event);
        };
        // A stroke from (x0, y) to (x1, y), in fractions of the view, with the given button.
        const auto drag = [&](double x0, double x1, double y, Qt::MouseButton button) {
            mouse(QEvent::MouseMove, {x0, y}, Qt::NoButton, Qt::NoButton);
            mouse(QEvent::MouseButtonPress, {x0, y}, button, button);
            for (int i = 1; i <= 10; ++i) {
                mouse(QEvent::MouseMove, {x0 + (x1 - x0) * i / 10, y}, Qt::NoButton, button);
                QTest::qWait(10);
            }
            mouse(QEvent::MouseButtonRelease, {x1, y}, button, Qt::NoButton);
        };
        const struct {
            const char *swatch;
            QColor colour;
            double y;
        } swatches[] = {{"蓝色", QColor(0, 0, 255), 0.4}, {"黑色", QColor(0, 0, 0), 0.6}, {"红色", QColor(255, 0, 0), 0.7}};
        int strokes = 0;
        for (const auto &swatch : swatches) {
            QToolButton *button = bar->button(QString::fromUtf8(swatch.swatch));
            QVERIFY2(button, swatch.swatch);
            button->click();
            QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QStringLiteral("pen"), 5000);
            const QColor &c = swatch.colour;
            QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.colour()")),
                                      QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()), 5000);
            drag(0.2, 0.8, swatch.y, Qt::LeftButton);
            const QString drawn = QString::number(++strokes);
            QTRY_COMPARE_WITH_TIMEOUT(pageText(QStringLiteral("zandariClassroom.strokes().length")), drawn, 5000);
            QTRY_VERIFY2_WITH_TIMEOUT(sameColour(pixelAt(control(), 0.5, swatch.y), swatch.colour, 10),
                                      qPrintable(pixelAt(control(), 0.5, swatch.y).name() + u' ' + QString::fromUtf8(swatch.swatch)),
                                      5000);
        }
        // Three presses on the button went to the pen, none to the movie.
        QVERIFY(holds(0, 500));
        press(Qt::Key_E);
        press(Qt::Key_Escape, Qt::NoModifier);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->tool(), QString(), 5000);
        QVERIFY(form.fullScreen()->isActive());

        // Zoomed, the middle button drags the view along (the stage follows the pointer) and
        // does not press the button.
        press(Qt::Key_Equal);
        QTRY_VERIFY_WITH_TIMEOUT(tools()->zoom() > 1.0, 5000);
        const QStringList before = pageText(QStringLiteral("zandariClassroom.pan().join(' ')")).split(u' ');
        QCOMPARE(before.size(), 2);
        drag(0.6, 0.5, 0.5, Qt::MiddleButton);
        const double moved = movie->width() * 0.1;
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageText(QStringLiteral("zandariClassroom.pan()[0]")).toDouble() - (before[0].toDouble() + moved)) <= 3,
                                 5000);
        QCOMPARE(pageText(QStringLiteral("zandariClassroom.pan()[1]")).toDouble(), before[1].toDouble());
        QVERIFY(holds(0, 300));
        press(Qt::Key_0);
        QTRY_COMPARE_WITH_TIMEOUT(tools()->zoom(), 1.0, 5000);

        // No tool, no zoom: the button takes the press.
        drag(0.5, 0.5, 0.5, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(frameShown(), 1, 5000);
        press(Qt::Key_Escape, Qt::NoModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!form.fullScreen()->isActive(), 5000);
    }

    void pictureNames_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::addColumn<QString>("name");
        QTest::newRow("lesson title") << QStringLiteral("角的度量") << QStringLiteral("角的度量 2026-12-14 09.05.03.png");
        QTest::newRow("file") << QStringLiteral("第2课.SWF") << QStringLiteral("第2课 2026-12-14 09.05.03.png");
        QTest::newRow("unsafe characters") << QStringLiteral("a/b:c*?") << QStringLiteral("a_b_c__ 2026-12-14 09.05.03.png");
        QTest::newRow("nothing left") << QStringLiteral("..") << QStringLiteral("课件 2026-12-14 09.05.03.png");
    }

    void pictureNames()
    {
        QFETCH(QString, movie);
        QFETCH(QString, name);
        QCOMPARE(classroom::Classroom::pictureName(movie, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3))), name);
    }
};

ZANDARI_GUI_TEST_MAIN(ClassroomTest)
#include "tst_classroom.moc"
