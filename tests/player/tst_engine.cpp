// The engine underneath the movie controls: one warm page serves control after control, a dead
// renderer is brought back, and the engine's own failures become the control's message.
#include "app/registry.h"
#include "catalogue/catalogue.h"
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/playerwindow.h"
#include "player/swfrewrite.h"
#include "support/fixtures.h"
#include "swf/swfwriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>

#include <csignal>
#include <memory>
#include <sys/types.h>

using namespace testing;
using player::FlashControl;

namespace {

const QString LessonA = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70329.swf");
const QString LessonB = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70330.swf");
const QString SlowLesson = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70331.swf");

// A movie of one frame every four seconds, in one colour.
QByteArray slowMovie(const QColor &colour)
{
    swf::Movie movie(6, 550, 400, 0.25);
    const swf::Rgb rgb{quint8(colour.red()), quint8(colour.green()), quint8(colour.blue())};
    movie.setBackground(rgb);
    movie.place(movie.defineRect(0, 0, 550, 400, rgb), 1);
    movie.showFrame();
    movie.showFrame();
    return movie.bytes();
}
// Notes the centre pixel of the player's canvas at the moment the page reports a first frame.
const char PixelAtReport[] =
    "(function () {"
    "  if (window.zandariSeen) return;"
    "  window.zandariSeen = [];"
    "  const report = zandari.report;"
    "  zandari.report = function (what, token) {"
    "    if (what === 'frame') {"
    "      const canvas = zandari.player && zandari.player.shadowRoot.querySelector('canvas');"
    "      const context = canvas && canvas.getContext('2d');"
    "      window.zandariSeen.push(context ? Array.from(context.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data) : null);"
    "    }"
    "    return report.apply(this, arguments);"
    "  };"
    "})();";
const QString Prepared = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70332.swf");
const QString OtherPrepared = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70333.swf");

// The bytes as "length:FNV-1a hash", as the page computes them.
QString digest(const QByteArray &bytes)
{
    quint32 hash = 2166136261u;
    for (const char c : bytes)
        hash = (hash ^ quint8(c)) * 16777619u;
    return QStringLiteral("%1:%2").arg(bytes.size()).arg(hash);
}

// What the page is given for a URL of the program's scheme, as digest() has it.
QString fetchedInPage(FlashControl *control, const QString &url)
{
    const QString start = QStringLiteral(
        "window.zandariFetched = undefined;"
        "(function () {"
        "  const xhr = new XMLHttpRequest();"
        "  xhr.open('GET', %1, true);"
        "  xhr.responseType = 'arraybuffer';"
        "  xhr.onload = function () {"
        "    const bytes = new Uint8Array(xhr.response);"
        "    let hash = 2166136261;"
        "    for (const b of bytes) hash = Math.imul(hash ^ b, 16777619) >>> 0;"
        "    window.zandariFetched = bytes.length + ':' + hash;"
        "  };"
        "  xhr.onerror = function () { window.zandariFetched = 'error'; };"
        "  xhr.send();"
        "})();").arg(QString::fromUtf8(QJsonDocument(QJsonArray{url}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    control->page()->runJavaScript(start);
    // (An answer may come after this returns: it goes to a string of its own.)
    const auto result = std::make_shared<QString>();
    (void)QTest::qWaitFor([&] {
        control->page()->runJavaScript(QStringLiteral("window.zandariFetched || ''"),
                                       [result](const QVariant &v) { *result = v.toString(); });
        QTest::qWait(50);
        return !result->isEmpty();
    }, 10000);
    return *result;
}
} // namespace

class EngineTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_drive->putMovie(catalogue::introMovie(), {250, 120, 0});
        m_drive->putMovie(LessonA, {0, 150, 250});
        m_drive->putMovie(LessonB, {140, 0, 200});
        m_drive->put(SlowLesson, slowMovie(QColor(20, 160, 60)));
    }
    void cleanupTestCase() { delete m_drive; }

    void init()
    {
        resetWindows();
    }

    void introPageGoesOnToPlayTheFirstLesson()
    {
        app::ref(QStringLiteral("denglu")).show();
        FlashControl *intro = movieControl(QStringLiteral("denglu"));
        QVERIFY(waitForColour(intro, QColor(250, 120, 0)));
        player::EnginePage *page = intro->page();
        const qint64 renderer = page->renderProcessPid();
        QVERIFY(renderer > 0);

        QPointer<QWidget> introWindow = app::ref(QStringLiteral("denglu")).window();
        QTest::mouseClick(introWindow->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(!app::ref(QStringLiteral("denglu")).isLoaded());
        QTRY_VERIFY(introWindow.isNull());  // gone with the next turn of the event loop
        trigger(QStringLiteral("shuxue032"));
        QTest::mouseClick(app::ref(QStringLiteral("mivo02")).client()->findChild<QWidget *>(QStringLiteral("Label19")),
                          Qt::LeftButton);

        FlashControl *lesson = movieControl(QStringLiteral("flash"));
        QCOMPARE(lesson->page(), page);                  // no new engine page...
        QCOMPARE(page->renderProcessPid(), renderer);    // ...and no new renderer
        QVERIFY(page->isReady());
        QSignalSpy frames(lesson, &FlashControl::firstFrameShown);
        QVERIFY(waitForColour(lesson, QColor(0, 150, 250)));
        QTRY_VERIFY(!frames.isEmpty());
        QCOMPARE(frames.first().first().toString(), LessonA);
        QCOMPARE(player::Engine::instance().pageCount(), 1);

        // Closing the player keeps the one page warm for the next one; still one renderer.
        app::ref(QStringLiteral("flash")).unload();
        player::playMovie(LessonB);
        QCOMPARE(movieControl(QStringLiteral("flash"))->page(), page);
        QVERIFY(waitForColour(movieControl(QStringLiteral("flash")), QColor(140, 0, 200)));
        QCOMPARE(player::Engine::instance().pageCount(), 1);
    }

    void killedRendererComesBack()
    {
        openMainWindow();
        player::playMovie(LessonA);
        FlashControl *control = movieControl(QStringLiteral("flash"));
        QVERIFY(waitForColour(control, QColor(0, 150, 250)));

        // Killed: the control says so; the next movie brings playback back.
        QVERIFY(::kill(pid_t(control->page()->renderProcessPid()), SIGKILL) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(control->showing(), FlashControl::Showing::Message, 10000);
        QVERIFY(control->messageText().contains(QStringLiteral("意外停止")));
        player::playMovie(LessonB);
        QCOMPARE(control->showing(), FlashControl::Showing::Movie);
        QVERIFY(waitForColour(control, QColor(140, 0, 200)));

        // Killed again: a click on the message brings the same movie back.
        QVERIFY(::kill(pid_t(control->page()->renderProcessPid()), SIGKILL) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(control->showing(), FlashControl::Showing::Message, 10000);
        auto *message = control->findChild<QLabel *>(QStringLiteral("movieMessage"));
        QTest::mouseClick(message, Qt::LeftButton);
        QVERIFY(waitForColour(control, QColor(140, 0, 200)));
        QCOMPARE(control->movie(), LessonB);
        QVERIFY(app::ref(QStringLiteral("MDIForm1")).isLoaded());
    }

    // A movie's header is read before its first frame is made: the first frame is reported only
    // once the emulator has drawn it. At the moment of each report the player's own canvas holds
    // the movie's colour, movie after movie (the first and the later ones into the same page).
    void firstFrameIsReportedOnceDrawn()
    {
        openMainWindow();
        const std::pair<QString, QColor> movies[] = {{LessonA, QColor(0, 150, 250)}, {LessonB, QColor(140, 0, 200)}};
        for (int round = 0; round < 6; ++round) {
            const auto &[path, colour] = movies[round % 2];
            player::playMovie(path);
            FlashControl *control = movieControl(QStringLiteral("flash"));
            QSignalSpy frames(control, &FlashControl::firstFrameShown);
            QVERIFY(QTest::qWaitFor([&] { return control->page()->isReady(); }, 20000));
            control->page()->runJavaScript(QString::fromLatin1(PixelAtReport));
            QVERIFY(frames.wait(20000));
            QVariant seen;
            control->page()->runJavaScript(QStringLiteral("zandariSeen.shift()"), [&](const QVariant &v) { seen = v; });
            QTRY_VERIFY(seen.isValid());
            const QVariantList rgba = seen.toList();
            QVERIFY2(rgba.size() == 4, qPrintable(QStringLiteral("movie %1: no player canvas at the report").arg(round)));
            const QColor atReport(rgba[0].toInt(), rgba[1].toInt(), rgba[2].toInt(), rgba[3].toInt());
            QVERIFY2(sameColour(atReport, colour) && atReport.alpha() == 255,
                     qPrintable(QStringLiteral("movie %1: %2 (alpha %3) drawn when its first frame was reported")
                                    .arg(round).arg(atReport.name()).arg(atReport.alpha())));
        }
    }

    // As in Flash Player, a movie's first frame is shown as soon as the movie has loaded, not one
    // frame period later: a movie of one frame every four seconds is on screen well before that.
    void firstFrameDoesNotWaitAFramePeriod()
    {
        openMainWindow();
        player::playMovie(LessonA);
        FlashControl *control = movieControl(QStringLiteral("flash"));
        QVERIFY(waitForColour(control, QColor(0, 150, 250)));

        QSignalSpy frames(control, &FlashControl::firstFrameShown);
        QElapsedTimer sinceLoad;
        sinceLoad.start();
        player::playMovie(SlowLesson);
        QVERIFY(frames.wait(20000));
        QVERIFY2(sinceLoad.elapsed() < 3000, qPrintable(QStringLiteral("first frame after %1 ms").arg(sinceLoad.elapsed())));
        QVERIFY(waitForColour(control, QColor(20, 160, 60), 1000));
    }

    // A lesson is read and adapted while the page makes the emulator's instance for it. The page
    // is given the file as it is when it asks for it: a file changed since (in size, or only in
    // its time) is read again, and so is a movie prepared before another one, or asked for a
    // second time.
    void movieIsServedAsItIsWhenAskedFor_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "none";
        QTest::newRow("rewritten, another size") << "resized";
        QTest::newRow("rewritten, same size, later time") << "touched";
        QTest::newRow("another movie prepared since") << "other";
        QTest::newRow("asked for twice") << "twice";
    }

    void movieIsServedAsItIsWhenAskedFor()
    {
        QFETCH(QString, change);

        openMainWindow();
        player::playMovie(LessonA);
        FlashControl *control = movieControl(QStringLiteral("flash"));
        QVERIFY(waitForColour(control, QColor(0, 150, 250)));  // nothing more on its way

        const QString path = m_drive->put(Prepared, swf::solidMovie({200, 0, 0}));
        player::Engine::instance().prepareMovie(path);
        QThreadPool::globalInstance()->waitForDone();  // prepared from the file as it was
        if (change == QStringLiteral("resized")) {
            m_drive->put(Prepared, slowMovie(QColor(0, 0, 200)));
        } else if (change == QStringLiteral("touched")) {
            const QByteArray same = swf::solidMovie({0, 200, 0});
            QCOMPARE(same.size(), swf::solidMovie({200, 0, 0}).size());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QDateTime before = file.fileTime(QFileDevice::FileModificationTime);
            QVERIFY(file.write(same) == same.size() && file.flush());
            QVERIFY(file.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime));
        } else if (change == QStringLiteral("other")) {
            // Alike in size and time: only its name tells it apart.
            const QString other = m_drive->put(OtherPrepared, swf::solidMovie({0, 0, 0}));
            QFile file(other);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.size() == QFileInfo(path).size());
            QVERIFY(file.setFileTime(QFileInfo(path).lastModified(), QFileDevice::FileModificationTime));
            file.close();
            player::Engine::instance().prepareMovie(other);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString expected = digest(player::adaptLegacyMovie(file.readAll()));
        const QString url = player::Engine::movieUrl(Prepared).toString(QUrl::FullyEncoded);
        QCOMPARE(fetchedInPage(control, url), expected);
        if (change == QStringLiteral("twice"))
            QCOMPARE(fetchedInPage(control, url), expected);
    }

    void enginePanicBecomesTheControlsMessage()
    {
        openMainWindow();
        player::playMovie(LessonA);
        FlashControl *control = movieControl(QStringLiteral("flash"));
        QVERIFY(waitForColour(control, QColor(0, 150, 250)));
        // As the host page reports it when the emulator shows its panic screen.
        control->page()->runJavaScript(QStringLiteral("zandari.report('panic', zandari.token);"));
        QTRY_COMPARE(control->showing(), FlashControl::Showing::Message);
        QVERIFY(control->messageText().contains(LessonA));
        QVERIFY(control->messageText().contains(player::problemText(player::MovieCheck::Damaged)));
        // A report about an earlier load is ignored.
        player::playMovie(LessonB);
        control->page()->runJavaScript(QStringLiteral("zandari.report('panic', zandari.token - 1);"));
        QVERIFY(waitForColour(control, QColor(140, 0, 200)));
        QCOMPARE(control->showing(), FlashControl::Showing::Movie);
    }
    // The engine's flags: the program's own are added to what the user set, features the user
    // turns off stay off (in the one list of them), and flags the user gave are not overridden.
    void engineFlagsKeepTheUsersOwn_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArrayList>("present");
        QTest::addColumn<QByteArrayList>("absent");

        QTest::newRow("nothing given")
            << QByteArray()
            << QByteArrayList{"--disable-features=AudioServiceOutOfProcess", "--enable-features=WebAssemblyLazyCompilation",
                              "--js-flags=--wasm-lazy-validation", "--no-pings", "--no-unsandboxed-zygote"}
            << QByteArrayList{};
        QTest::newRow("features of the user's")
            << QByteArray("--disable-gpu --disable-features=Foo,Bar --enable-features=Baz")
            << QByteArrayList{"--disable-gpu", "--disable-features=AudioServiceOutOfProcess,Foo,Bar",
                              "--enable-features=WebAssemblyLazyCompilation,Baz"}
            << QByteArrayList{};
        QTest::newRow("sound already in process")
            << QByteArray("--disable-features=AudioServiceOutOfProcess")
            << QByteArrayList{"--disable-features=AudioServiceOutOfProcess"}
            << QByteArrayList{"AudioServiceOutOfProcess,AudioServiceOutOfProcess"};
        QTest::newRow("lazy compilation turned off by the user")
            << QByteArray("--disable-features=WebAssemblyLazyCompilation")
            << QByteArrayList{"--disable-features=AudioServiceOutOfProcess,WebAssemblyLazyCompilation"}
            << QByteArrayList{"--enable-features"};
        QTest::newRow("flags merely ending alike")
            << QByteArray("--my-disable-features=Foo --x-enable-features=Bar")
            << QByteArrayList{"--my-disable-features=Foo", " --disable-features=AudioServiceOutOfProcess",
                              "--x-enable-features=Bar", " --enable-features=WebAssemblyLazyCompilation"}
            << QByteArrayList{"--my-disable-features=AudioServiceOutOfProcess", "--x-enable-features=WebAssembly"};
        QTest::newRow("script flags of the user's")
            << QByteArray("--js-flags=--expose-gc")
            << QByteArrayList{"--js-flags=--expose-gc", "--enable-features=WebAssemblyLazyCompilation"}
            << QByteArrayList{"--wasm-lazy-validation"};
    }

    void engineFlagsKeepTheUsersOwn()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArrayList, present);
        QFETCH(QByteArrayList, absent);

        const QByteArray before = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        auto restore = qScopeGuard([&] { qputenv("QTWEBENGINE_CHROMIUM_FLAGS", before); });
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", given);
        player::Engine::prepareEnvironment();
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        for (const QByteArray &flag : present)
            QVERIFY2(flags.contains(flag), flags.constData());
        for (const QByteArray &flag : absent)
            QVERIFY2(!flags.contains(flag), flags.constData());
        // The engine reads one list of each.
        QVERIFY2(flags.count(" --disable-features=") + flags.startsWith("--disable-features=") == 1, flags.constData());
        QVERIFY2(flags.count(" --enable-features=") + flags.startsWith("--enable-features=") <= 1, flags.constData());
        // Running it again changes nothing.
        player::Engine::prepareEnvironment();
        QCOMPARE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    }
};

ZANDARI_GUI_TEST_MAIN(EngineTest)
#include "tst_engine.moc"
