// Movies are boxed in, end to end through the real engine: nothing outside drive C: can be
// loaded, no network request leaves the program, and a movie can neither script nor navigate
// the host page; links to web sites go to the user's browser and nowhere else.
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/flashstate.h"
#include "support/fixtures.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace testing;
using player::FlashControl;

namespace {
const QColor White(255, 255, 255), Green(20, 200, 20);
const QString Prober = QStringLiteral("c:\\movies\\prober.swf");

// A white movie whose first frame asks for `url` into `target` and stops.
QByteArray probe(const QByteArray &url, const QByteArray &target)
{
    swf::Movie movie(6, 320, 240);
    movie.setBackground({255, 255, 255});
    movie.doAction(swf::Actions().getUrl(url, target).stop());
    movie.showFrame();
    return movie.bytes();
}
} // namespace


class SandboxTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;
    QTemporaryDir m_outside;
    QWidget *m_host = nullptr;
    FlashControl *m_control = nullptr;
    UrlCatcher m_catcher;

    // Plays the probe and waits until its first frame is on screen. (Not by its colour: a movie
    // it loads over itself can cover the white between two looks at the screen.)
    void play(const QByteArray &url, const QByteArray &target)
    {
        m_drive->put(Prober, probe(url, target));
        QSignalSpy frames(m_control, &FlashControl::firstFrameShown);
        m_control->setMovie(Prober);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 20000);
        QCOMPARE(frames.first().first().toString(), Prober);
    }

    // What the worker probe of the page has recorded so far.
    QVariantMap workerResults()
    {
        QVariantMap result;
        bool done = false;
        m_control->page()->runJavaScript(QStringLiteral("JSON.stringify(window.__workers || {})"),
                                         [&](const QVariant &v) {
                                             result = QJsonDocument::fromJson(v.toString().toUtf8()).toVariant().toMap();
                                             done = true;
                                         });
        QElapsedTimer waited;
        waited.start();
        while (!done && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return result;
    }

    // Whether the colour shows within a while (long enough for a load that was let through).
    bool shows(const QColor &colour, int ms = 3000) { return waitForColour(m_control, colour, ms); }

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_drive->putMovie(QStringLiteral("c:\\movies\\inside.swf"), {20, 200, 20});
        // The secret lies beside the drive folder and, for the absolute cases, anywhere else.
        const QByteArray secret = swf::solidMovie({220, 20, 20});
        for (const QString &path : {QDir(m_drive->root()).filePath(QStringLiteral("../secret.swf")),
                                    m_outside.filePath(QStringLiteral("secret.swf"))}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(secret);
        }
        QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("secret.swf")),
                            m_drive->root() + QStringLiteral("/movies/link.swf")));
        QVERIFY(QFile::link(m_outside.path(), m_drive->root() + QStringLiteral("/movies/outdir")));

        m_host = new QWidget;
        m_host->resize(320, 240);
        m_control = new FlashControl(player::encodeFlashState(player::FlashSettings{}), m_host);
        m_control->setGeometry(m_host->rect());
        m_host->show();
        for (const char *scheme : {"http", "https", "file", "javascript", "ftp", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "ftp", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        delete m_host;
        delete m_drive;
    }

    void movieInsideTheDriveLoads()
    {
        // The probe works: a movie beside it on the drive covers the stage.
        play("inside.swf", "_level1");
        QVERIFY(shows(Green, 15000));
        play("INSIDE.SWF", "_level1");
        QVERIFY(shows(Green, 15000));
    }

    void nothingOutsideTheDriveLoads_data()
    {
        QTest::addColumn<QByteArray>("url");
        const QByteArray outside = QFile::encodeName(m_outside.filePath(QStringLiteral("secret.swf")));
        QTest::newRow("dot-dot") << QByteArray("../secret.swf");
        QTest::newRow("dot-dot deep") << QByteArray("../../../../../../secret.swf");
        QTest::newRow("encoded dot-dot") << QByteArray("%2e%2e/%2e%2e/secret.swf");
        QTest::newRow("encoded slash") << QByteArray("..%2f..%2fsecret.swf");
        QTest::newRow("double encoded") << QByteArray("%252e%252e/secret.swf");
        QTest::newRow("backslashes") << QByteArray("..\\..\\secret.swf");
        QTest::newRow("encoded backslash") << QByteArray("..%5c..%5csecret.swf");
        QTest::newRow("absolute on the scheme") << QByteArray("zandari://local/c/../../secret.swf");
        QTest::newRow("absolute path") << QByteArray("/") + outside;
        QTest::newRow("drive letter") << QByteArray("c:\\..\\secret.swf");
        QTest::newRow("file url") << QByteArray("file://") + outside;
        QTest::newRow("engine folder") << QByteArray("zandari://local/app/ruffle/../../../secret.swf");
        QTest::newRow("symlink out") << QByteArray("link.swf");
        QTest::newRow("folder link out") << QByteArray("outdir/secret.swf");
    }

    void nothingOutsideTheDriveLoads()
    {
        QFETCH(QByteArray, url);
        play(url, "_level1");
        QVERIFY(!shows(QColor(220, 20, 20)));
        QVERIFY(sameColour(pixelAt(m_control), White));
    }

    void noNetworkRequestLeaves()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&listener, &QTcpServer::newConnection, this, [&] { ++connections; });
        const QByteArray base = "http://127.0.0.1:" + QByteArray::number(listener.serverPort());
        play(base + "/movie.swf", "_level1");
        play(base + "/vars.txt", "");  // loadVariables-style request into the movie
        m_drive->put(Prober, [&] {
            swf::Movie movie(6, 320, 240);
            movie.setBackground({255, 255, 255});
            // loadVariablesNum(url, 0): GetURL2 with the "load variables" flag
            movie.doAction(swf::Actions().pushString(base + "/loadvars").pushString("_level0").raw(0x9a, QByteArray(1, char(0xc0))).stop());
            movie.showFrame();
            return movie.bytes();
        }());
        m_control->setMovie(Prober);
        QTest::qWait(3000);
        QCOMPARE(connections, 0);
        QVERIFY(!listener.hasPendingConnections());
    }

    // The host page lets the engine start its own background-timer worker (from a blob the
    // page's script made) and no other: workers from a file on the drive or from a data
    // address are refused, and a blob worker can reach no network either.
    void onlyTheEnginesOwnWorkersStart()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&listener, &QTcpServer::newConnection, this, [&] { ++connections; });
        m_drive->put(QStringLiteral("c:\\movies\\worker.js"), "postMessage('ran');");
        // The host page is up and playing a movie before the probe runs in it.
        play("inside.swf", "_level1");
        const QString probe = QStringLiteral(R"(
            window.__workers = {};
            const start = function (name, url) {
                try {
                    const w = new Worker(url);
                    w.onmessage = function (e) { window.__workers[name] = 'message:' + e.data; };
                    w.onerror = function () { window.__workers[name] = 'error'; };
                    window.__workers[name] = window.__workers[name] || 'created';
                } catch (e) { window.__workers[name] = 'refused'; }
            };
            start('drive', 'zandari://local/c/movies/worker.js');
            start('data', 'data:text/javascript,postMessage(1)');
            const code = "fetch('http://127.0.0.1:%1/x').then(function () { postMessage('fetched'); },"
                       + " function () { postMessage('blocked'); });";
            start('blob', URL.createObjectURL(new Blob([code], {type: 'application/javascript'})));
        )").arg(listener.serverPort());
        m_control->page()->runJavaScript(probe);
        QVariantMap result;
        QElapsedTimer waited;
        waited.start();
        while (!(result = workerResults()).value(QStringLiteral("blob")).toString().startsWith(QStringLiteral("message:"))
               && waited.elapsed() < 15000)
            QTest::qWait(100);
        const QByteArray seen = QJsonDocument::fromVariant(result).toJson(QJsonDocument::Compact);
        QVERIFY2(result.value(QStringLiteral("blob")).toString().startsWith(QStringLiteral("message:")), seen.constData());
        QCOMPARE(result.value(QStringLiteral("blob")).toString(), QStringLiteral("message:blocked"));
        QVERIFY2(result.value(QStringLiteral("drive")).toString() != QStringLiteral("message:ran"),
                 qPrintable(result.value(QStringLiteral("drive")).toString()));
        QVERIFY(result.value(QStringLiteral("drive")).toString() == QStringLiteral("refused")
                || result.value(QStringLiteral("drive")).toString() == QStringLiteral("error"));
        QVERIFY(result.value(QStringLiteral("data")).toString() == QStringLiteral("refused")
                || result.value(QStringLiteral("data")).toString() == QStringLiteral("error"));
        QCOMPARE(connections, 0);
    }

    // The host page runs only its own script files: a script written into the page (as a
    // movie's text could be, were it ever put into the page) does not run, a script file of the
    // program does.
    void onlyThePagesOwnScriptFilesRun()
    {
        play("inside.swf", "_level1");
        m_control->page()->runJavaScript(QStringLiteral(R"(
            window.__ran = [];
            const inline = document.createElement('script');
            inline.textContent = "window.__ran.push('inline');";
            document.head.appendChild(inline);
            const handler = document.createElement('img');
            handler.setAttribute('onerror', "window.__ran.push('handler');");
            handler.addEventListener('error', function () { window.__ran.push('probed'); });
            handler.src = 'zandari://local/c/none.png';
            document.body.appendChild(handler);
            const file = document.createElement('script');
            file.src = 'zandari://local/app/page/canvassize.js';
            file.onload = function () { window.__ran.push('file'); };
            document.head.appendChild(file);
        )"));
        QString ran;
        QElapsedTimer waited;
        waited.start();
        while (!(ran.contains(QStringLiteral("file")) && ran.contains(QStringLiteral("probed"))) && waited.elapsed() < 10000) {
            QTest::qWait(100);
            ran = pageResult(m_control->page(), QStringLiteral("window.__ran.slice().sort().join(' ')"), 5000).toString();
        }
        QCOMPARE(ran, QStringLiteral("file probed"));
    }

    void movieCannotScriptOrNavigateTheHost_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("javascript self") << QByteArray("javascript:document.title='pwned'") << QByteArray("_self");
        QTest::newRow("javascript blank") << QByteArray("javascript:document.title='pwned'") << QByteArray("_blank");
        QTest::newRow("file self") << QByteArray("file:///etc/passwd") << QByteArray("_self");
        QTest::newRow("file blank") << QByteArray("file:///etc/passwd") << QByteArray("_blank");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x") << QByteArray("_blank");
    }

    void movieCannotScriptOrNavigateTheHost()
    {
        QFETCH(QByteArray, url);
        QFETCH(QByteArray, target);
        m_catcher.urls.clear();
        const QString title = m_control->page()->title();
        play(url, target);
        QTest::qWait(2000);
        QCOMPARE(m_control->page()->url(), player::Engine::hostPageUrl());
        QCOMPARE(m_control->page()->title(), title);
        QVERIFY(!m_control->page()->title().contains(QStringLiteral("pwned")));
        QVERIFY2(m_catcher.urls.isEmpty(), qPrintable(m_catcher.urls.value(0).toString()));
    }

    void webLinksGoToTheBrowserOnly()
    {
        m_catcher.urls.clear();
        play("https://www.example.org/lesson?id=1", "_blank");
        QTRY_COMPARE_WITH_TIMEOUT(m_catcher.urls.size(), 1, 10000);
        QCOMPARE(m_catcher.urls.first(), QUrl(QStringLiteral("https://www.example.org/lesson?id=1")));
        QCOMPARE(m_control->page()->url(), player::Engine::hostPageUrl());

        // A navigation of the host page itself (as a link into the movie's own window would
        // be) is refused, and a web address goes to the browser instead.
        m_catcher.urls.clear();
        m_control->page()->runJavaScript(QStringLiteral("window.location.assign('http://www.example.org/self')"));
        QTRY_COMPARE_WITH_TIMEOUT(m_catcher.urls.size(), 1, 10000);
        QCOMPARE(m_catcher.urls.first(), QUrl(QStringLiteral("http://www.example.org/self")));
        QTest::qWait(500);
        QCOMPARE(m_control->page()->url(), player::Engine::hostPageUrl());
        QVERIFY(waitForColour(m_control, White));  // still the movie, alive
    }
};

ZANDARI_GUI_TEST_MAIN(SandboxTest)
#include "tst_sandbox.moc"
