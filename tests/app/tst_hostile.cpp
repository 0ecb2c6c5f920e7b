// A hostile environment: no display, the emulator's files missing or damaged, no drive folder,
// windows closed while movies load or play. Clear messages, no hang, no crash, nothing left over.
#include "app/registry.h"
#include "player/engine.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "player/flashcontrol.h"
#include "player/playerwindow.h"
#include "support/fixtures.h"

#include "../bench/proctree.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

using namespace testing;
using player::FlashControl;

namespace {
// A Windows-style lesson path. initTestCase puts it on the temporary drive with the colour 200,
// 100, 50, which waitForColour looks for later.
const QString Lesson = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70329.swf");

QString programPath()
{
    // The launcher command; commandWithoutTheProgramSaysSo copies it alone and expects exit 127
    // with zandari-main named.
    return QStringLiteral(ZANDARI_TEST_BINARY_DIR "/src/zandari");
}

// The program itself, which the command above becomes.
QString mainProgramPath()
{
    return QStringLiteral(ZANDARI_TEST_BINARY_DIR "/src/zandari-main");
}


// Running (a zombie waiting for its parent counts as gone).
bool alive(qint64 pid)
{
    // When the stat file cannot be opened, the process is counted as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the last ')' and a space, so it is taken after lastIndexOf plus 2.
    // The search is from the end because the command name inside the parentheses may itself
    // contain ')'.
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

// Child run: the main window plays a movie, then the user closes the main window. Prints the
// program's process tree while the movie plays.
int playThenCloseMainWindow(int argc, char **argv)
{
    testing::prepareEngine();
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    app::defineWindows();
    app::ref(QStringLiteral("MDIForm1")).show();
    player::playMovie(Lesson);
    bool shown = false;
    QObject::connect(movieControl(QStringLiteral("flash")), &FlashControl::firstFrameShown, [&] { shown = true; });
    QElapsedTimer timer;
    timer.start();
    // Waits at most 50 ms per pass, so the 30 s limit is checked regularly. If the first frame
    // never appears, the run returns 3.
    while (!shown && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!shown)
        return 3;
    // Lists the pid of every process in this program's tree while the movie plays, engine
    // processes included, so the parent can later check that they are gone.
    for (qint64 pid : bench::processTree(QCoreApplication::applicationPid()))
        std::printf("pid %lld\n", (long long)pid);
    // stdout to a pipe is buffered, so the lines are flushed before the window is closed.
    std::fflush(stdout);
    // The 200 ms delay lets exec start before the main window is closed.
    QTimer::singleShot(200, [] { app::ref(QStringLiteral("MDIForm1")).window()->close(); });
    const int status = application.exec();  // ends when the last window is gone
    // After exec returns, the windows are reset before the engine shuts down.
    app::Registry::instance().reset();
    player::Engine::shutdown();
    return status;
}
} // namespace

class HostileTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;

    QProcessEnvironment baseEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points child programs at the temporary drive, so they find the movies written in
        // initTestCase.
        env.insert(QStringLiteral("ZANDARI_DRIVE_C"), m_drive->root());
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One drive is shared by every test and deleted in cleanupTestCase.
        m_drive = new TempDrive;
        m_drive->putMovie(catalogue::introMovie(), {10, 10, 10});
        m_drive->putMovie(Lesson, {200, 100, 50});
    }
    void cleanupTestCase() { delete m_drive; }

    void noDisplayIsAClearMessage()
    {
        QProcess program;
        QProcessEnvironment env = baseEnvironment();
        // Without these three variables Qt has no display or platform to use.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        program.start(programPath());
        // The 15 s wait bounds a hang; the program must fail on its own and mention DISPLAY.
        QVERIFY(program.waitForFinished(15000));
        QVERIFY(timer.elapsed() < 15000);
        QVERIFY(program.exitCode() != 0);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("DISPLAY")), qPrintable(err));
    }

    void missingOrDamagedEngineIsARuntimeError_data()
    {
        QTest::addColumn<QStringList>("engineFiles");  // what is left of the emulator
        QTest::newRow("missing") << QStringList{};
        // The engine folder is either missing, has the scripts but no wasm file, or has a wasm
        // file but no core script. Every file that is written holds the same damaged text.
        QTest::newRow("no wasm") << QStringList{QStringLiteral("ruffle.js"), QStringLiteral("core.ruffle.0.js")};
        QTest::newRow("no core") << QStringList{QStringLiteral("ruffle.js"), QStringLiteral("x.wasm")};
    }

    void missingOrDamagedEngineIsARuntimeError()
    {
        QFETCH(QStringList, engineFiles);
        QTemporaryDir install;
        // A copy in a fresh folder, so the only engine files beside it are the ones this row
        // writes.
        const QString copy = install.filePath(QStringLiteral("zandari-main"));
        QVERIFY(QFile::copy(mainProgramPath(), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner));
        if (!engineFiles.isEmpty()) {
            QVERIFY(QDir(install.path()).mkdir(QStringLiteral("ruffle")));
            for (const QString &name : engineFiles) {
                QFile f(install.filePath(QStringLiteral("ruffle/") + name));
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("/* damaged */");
            }
        }
        QProcess program;
        QProcessEnvironment env = baseEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(copy);
        QString err;
        // The comma expression adds newly read stderr on each retry and then tests the whole text,
        // because readAllStandardError drains what it returns.
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(program.readAllStandardError()),
                                  err.contains(QStringLiteral("运行时错误 '429'"))),
                                 30000);
        QVERIFY2(err.contains(QStringLiteral("ruffle")), qPrintable(err));
        // The report box waits for the user; nothing else runs meanwhile.
        program.kill();
        program.waitForFinished();
    }

    void commandWithoutTheProgramSaysSo()
    {
        QTemporaryDir install;
        const QString copy = install.filePath(QStringLiteral("zandari"));
        QVERIFY(QFile::copy(programPath(), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner));
        QProcess program;
        program.setProcessEnvironment(baseEnvironment());
        program.start(copy);
        QVERIFY(program.waitForFinished(10000));
        // 127 is the status when the launcher cannot find the program it runs.
        QCOMPARE(program.exitCode(), 127);
        QVERIFY(QString::fromUtf8(program.readAllStandardError()).contains(QStringLiteral("zandari-main")));
    }

    void missingDriveFolderGivesTheMovieMessage()
    {
        resetWindows();
        const QByteArray saved = qgetenv("ZANDARI_DRIVE_C");
        // A folder that does not exist: the intro window must still load and show a message naming
        // the missing path, not raise an error.
        qputenv("ZANDARI_DRIVE_C", "/nonexistent/zandari/drive_c");
        app::ref(QStringLiteral("denglu")).show();
        FlashControl *intro = movieControl(QStringLiteral("denglu"));
        QCOMPARE(intro->showing(), FlashControl::Showing::Message);
        QVERIFY(intro->messageText().contains(QStringLiteral("/nonexistent/zandari/drive_c/program files")));
        QVERIFY(app::ref(QStringLiteral("denglu")).isLoaded());
        qputenv("ZANDARI_DRIVE_C", saved);
        app::ref(QStringLiteral("denglu")).unload();
    }

    void windowsClosedWhileMoviesLoad()
    {
        resetWindows();
        openMainWindow();
        // Opens the mivo02 window through the main window's command.
        trigger(QStringLiteral("shuxue032"));
        QWidget *label = app::ref(QStringLiteral("mivo02")).client()->findChild<QWidget *>(QStringLiteral("Label19"));
        QTest::mouseClick(label, Qt::LeftButton);
        // Unloading the window that started the lesson must not stop the lesson; the player still
        // reaches the lesson's colour.
        app::ref(QStringLiteral("mivo02")).unload();  // while the lesson loads
        QVERIFY(waitForColour(movieControl(QStringLiteral("flash")), QColor(200, 100, 50)));
        // The player closed while its movie loads, then used again at once.
        player::playMovie(Lesson);
        // Closes the player during loading and plays again at once; the second play must still
        // show the lesson.
        app::ref(QStringLiteral("flash")).unload();
        player::playMovie(Lesson);
        QVERIFY(waitForColour(movieControl(QStringLiteral("flash")), QColor(200, 100, 50)));
        app::ref(QStringLiteral("MDIForm1")).unload();
        // After the main window is unloaded, no window may remain loaded.
        QVERIFY(!app::Registry::instance().anyLoaded());
    }

    void closingTheMainWindowDuringPlaybackLeavesNothingBehind()
    {
        QProcess child;
        QProcessEnvironment env = baseEnvironment();
        child.setProcessEnvironment(env);
        // Runs this same test binary in child mode, so the child has its own process tree.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play-then-close")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QList<qint64> pids;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("pid "))
                pids << line.mid(4).toLongLong();
        // At least two pids means the child itself and at least one engine process were listed.
        QVERIFY2(pids.size() >= 2, "the engine ran in processes of its own");
        // The engine's processes may take a moment to notice.
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(pids.begin(), pids.end(), alive), 15000);
    }
};

int main(int argc, char **argv)
{
    // The check is done before any QApplication exists, so the child run creates its own
    // application.
    if (argc > 1 && qstrcmp(argv[1], "--play-then-close") == 0)
        return playThenCloseMainWindow(argc, argv);
    testing::prepareEngine();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    HostileTest test;
    const int status = QTest::qExec(&test, argc, argv);
    testing::shutdownWindows();
    return status;
}

#include "tst_hostile.moc"
