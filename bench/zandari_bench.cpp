// Measures the program itself: start to the intro's first frame, 进入 to the main window, lesson
// click to first frame (first click of a run and later clicks), memory with one movie playing and
// the CPU a static movie costs. Run through bench/run.sh, which also measures the reference.
//
//   zandari_bench --make-drive DIR [light|heavy|mixed]  writes the movies it plays
//   zandari_bench --runs N --drive DIR  N runs, prints medians as JSON
//   zandari_bench --run                 one run (internal; the drive comes from ZANDARI_DRIVE_C)
//   zandari_bench --open FILE           a start with a file: to its first frame (internal)
//   zandari_bench --still FILE NAME     a still lesson's CPU over 10 s, printed as NAME (internal)
//   zandari_bench --soak [SWAPS CYCLES] soak run (drive from ZANDARI_DRIVE_C), via bench/soak.sh
#include "app/errors.h"
#include "app/registry.h"
#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "files/handoff.h"
#include "files/nativename.h"
#include "files/opener.h"
#include "player/contentpath.h"
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/playerwindow.h"
#include "heavydrive.h"
#include "proctree.h"
#include "swf/swfwriter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <span>
#include <cstdio>

double treePss(qint64 pid);

namespace {

// A lesson-like static movie: background, a large figure and a few shapes.
QByteArray lessonMovie(int n)
{
    swf::Movie movie(6, 550, 400, 12);
    const swf::Rgb bg{quint8(40 + n * 23 % 200), quint8(90 + n * 41 % 150), quint8(160 + n * 7 % 90)};
    movie.setBackground(bg);
    const int frame = movie.defineRect(0, 0, 550, 400, bg);
    movie.place(frame, 1);
    const int tri = movie.defineShape({swf::Polygon{{QPointF(100, 320), QPointF(450, 320), QPointF(275, 60)},
                                                    swf::Rgb{250, 240, 200}}});
    movie.place(tri, 2);
    const int bar = movie.defineRect(0, 0, 200, 16, swf::Rgb{200, 40, 40});
    movie.place(bar, 3, swf::Placement{175, 340, 0, 1});
    movie.showFrame();
    return movie.bytes();
}

void put(const QString &root, const QString &windowsPath, const QByteArray &bytes)
{
    const QString path = root + u'/' + player::driveCComponents(windowsPath).join(u'/');
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The lessons a run clicks, in order: the first click, then the later ones.
const int ClickOrder[] = {19, 3, 8, 12, 15, 2, 7};

QString relative(const QString &windowsPath)
{
    return player::driveCComponents(windowsPath).join(u'/');
}

// The file of a lesson of the chapter the runs click, on the drive of this run.
QString lessonFile(int slot)
{
    return player::driveCRoot() + u'/' + relative(catalogue::lesson(QStringLiteral("mivo02"), slot).moviePath);
}

// Writes the movies, and order.txt: the intro, then the lessons in click order, as paths
// relative to the drive (the reference plays the same files in the same order). The drive's
// kind: "light" (small static movies), "heavy" (real-size movies) or "mixed" (heavy and light
// lessons taking turns, the intro heavy).
int makeDrive(const QString &root, const QString &kind)
{
    if (kind != QStringLiteral("light") && kind != QStringLiteral("heavy") && kind != QStringLiteral("mixed"))
        return 2;
    QHash<int, QByteArray> made;
    // Heavy movies come in eight variants; the fifth is a version 5 movie with GBK strings.
    auto heavy = [&](int n) -> const QByteArray & {
        const int variant = n % 8;
        if (!made.contains(variant))
            made.insert(variant, bench::heavyMovie(variant, variant == 4 ? 5 : 6));
        return made[variant];
    };
    const bool light = kind == QStringLiteral("light");
    put(root, catalogue::introMovie(), light ? lessonMovie(0) : bench::heavyMovie(100, 8, 12));
    int n = 0;
    for (const QString &window : catalogue::lessonWindows())
        for (int slot = 1; slot <= 20; ++slot) {
            ++n;
            const QString path = catalogue::lesson(window, slot).moviePath;
            if (path.isEmpty())
                continue;
            const int number = window == QStringLiteral("mivo02") ? slot : n;
            const bool isHeavy = kind == QStringLiteral("heavy") || (kind == QStringLiteral("mixed") && n % 2 == 0);
            put(root, path, isHeavy ? heavy(number) : lessonMovie(number));
        }
    QFile order(root + QStringLiteral("/order.txt"));
    if (!order.open(QIODevice::WriteOnly))
        return 1;
    order.write(relative(catalogue::introMovie()).toUtf8() + '\n');
    for (int slot : ClickOrder)
        order.write(relative(catalogue::lesson(QStringLiteral("mivo02"), slot).moviePath).toUtf8() + '\n');
    // Still lessons, each played on its own: a page that stops, and one whose frames run a
    // script and show the same.
    const bool heavyStill = kind != QStringLiteral("light");
    put(root, QStringLiteral("c:\\still\\page.swf"), bench::stillMovie(heavyStill, false));
    put(root, QStringLiteral("c:\\still\\ticking.swf"), bench::stillMovie(heavyStill, true));
    return 0;
}

void say(const char *what, double value)
{
    std::printf("%s %.3f\n", what, value);
    std::fflush(stdout);
}

// Runs the event loop until the predicate holds or the time runs out.
// (A nested event loop that looks every millisecond: no busy waiting, which would steal the CPU
// the engine needs and spoil the figures.)
bool waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done();
}

// The driver runs before the application's event loop starts, so closed windows (deleted
// "later") are deleted here, as the event loop would do between two user actions.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

player::FlashControl *controlOf(const QString &id)
{
    return app::ref(id).client()->findChild<player::FlashControl *>(QStringLiteral("ShockwaveFlash1"));
}

// What the memory is made of: each process of the tree with its own PSS and its kind (the
// program, or the engine's renderer, GPU, utility … process), when ZANDARI_BENCH_DETAIL is set.
void printProcesses(qint64 root, FILE *out)
{
    for (qint64 pid : bench::processTree(root)) {
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmd.open(QIODevice::ReadOnly))
            continue;
        QStringList kind;
        for (const QByteArray &arg : cmd.readAll().split('\0'))
            if (arg.startsWith("--type=") || arg.startsWith("--utility-sub-type="))
                kind << QString::fromLatin1(arg.mid(arg.indexOf('=') + 1));
        std::fprintf(out, "    %7.1f MB PSS  %7.1f MB RSS  %6.2f s CPU  %s\n", bench::pssKb(pid) / 1024.0,
                     bench::rssKb(pid) / 1024.0, bench::cpuSeconds(pid), kind.isEmpty() ? "program" : qPrintable(kind.join(u' ')));
    }
    std::fflush(out);
}

// Clicks a lesson label and returns milliseconds until its first frame is on screen.
double clickLesson(int slot)
{
    QWidget *label = app::ref(QStringLiteral("mivo02")).client()->findChild<QWidget *>(QStringLiteral("Label%1").arg(slot));
    QElapsedTimer timer;
    bool shown = false;
    QMetaObject::Connection hook;
    auto watch = [&] {
        if (!hook && app::ref(QStringLiteral("flash")).isLoaded())
            hook = QObject::connect(controlOf(QStringLiteral("flash")), &player::FlashControl::firstFrameShown,
                                    [&] { shown = true; });
    };
    if (app::Registry::instance().existing(QStringLiteral("flash")) && app::ref(QStringLiteral("flash")).isLoaded())
        watch();
    timer.start();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(label, &press);
    QApplication::sendEvent(label, &release);
    watch();
    if (!waitFor([&] { return shown; }))
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(hook);
    return ms;
}

// The program's application with its windows defined; closing the last window does not end it
// (the driver decides when a run is over).
std::unique_ptr<QApplication> startProgram(int &argc, char **argv)
{
    player::Engine::registerScheme();
    player::Engine::prepareEnvironment();
    auto application = std::make_unique<QApplication>(argc, argv);
    application->setQuitOnLastWindowClosed(false);
    app::defineWindows();
    app::Registry::instance().setAllClosedHandler([] {});
    return application;
}

int runOnce(int argc, char **argv)
{
    const std::unique_ptr<QApplication> application = startProgram(argc, argv);

    app::ref(QStringLiteral("denglu")).show();
    bool introShown = false;
    QObject::connect(controlOf(QStringLiteral("denglu")), &player::FlashControl::firstFrameShown,
                     [&] { introShown = true; });
    if (!waitFor([&] { return introShown; }))
        return 2;
    std::printf("intro-frame\n");
    std::fflush(stdout);
    // The sizes the movies are shown at (the reference shows them at the same sizes).
    const QSize introStage = controlOf(QStringLiteral("denglu"))->size();
    say("intro-stage-width", introStage.width());
    say("intro-stage-height", introStage.height());
    settle(800);

    // 进入 to the main window shown and exposed.
    QElapsedTimer timer;
    timer.start();
    app::ref(QStringLiteral("denglu")).window()->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QWidget *main = app::ref(QStringLiteral("MDIForm1")).window();
    if (!waitFor([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }))
        return 3;
    QCoreApplication::processEvents();
    say("enter-ms", timer.nsecsElapsed() / 1e6);
    settle(1500);  // as a teacher would look at the menu

    main->findChild<QAction *>(QStringLiteral("shuxue032"))->trigger();
    settle(300);
    say("first-click-ms", clickLesson(ClickOrder[0]));
    for (int slot : std::span(ClickOrder).subspan(1)) {
        settle(400);
        say("click-ms", clickLesson(slot));
    }

    const QSize lessonStage = controlOf(QStringLiteral("flash"))->size();
    say("stage-width", lessonStage.width());
    say("stage-height", lessonStage.height());

    settle(3000);
    const qint64 self = QCoreApplication::applicationPid();
    say("pss-mb", treePss(self));
    if (qEnvironmentVariableIsSet("ZANDARI_BENCH_DETAIL"))
        printProcesses(self, stderr);
    const double before = bench::treeCpuSeconds(self);
    settle(10000);
    say("cpu-10s", bench::treeCpuSeconds(self) - before);
    if (qEnvironmentVariableIsSet("ZANDARI_BENCH_DETAIL"))
        printProcesses(self, stderr);

    // Files handed over by a second start of the program, from its start to the file's first
    // frame here (this driver listens as the running program does).
    QTemporaryDir runtime;
    const QByteArray socket = QFile::encodeName(runtime.path()) + "/zandari.socket";
    files::HandoffServer handoff([](const QList<QByteArray> &paths) { files::openPaths(paths); });
    if (handoff.listen(socket)) {
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/zandari");
        for (int slot : std::span(ClickOrder).subspan(1, 3)) {
            settle(400);
            const QString movie = lessonFile(slot);
            bool shown = false;
            const QMetaObject::Connection hook = QObject::connect(
                controlOf(QStringLiteral("flash")), &player::FlashControl::firstFrameShown,
                [&](const QString &path) { shown = shown || path.endsWith(QFileInfo(movie).fileName()); });
            QProcess second;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            second.setProcessEnvironment(env);
            second.setStandardOutputFile(QProcess::nullDevice());
            second.setStandardErrorFile(QProcess::nullDevice());
            QElapsedTimer handed;
            handed.start();
            second.start(program, {movie});
            const bool ok = waitFor([&] { return shown; });
            say("handoff-ms", ok ? handed.nsecsElapsed() / 1e6 : -1);
            QObject::disconnect(hook);
            waitFor([&] { return second.state() == QProcess::NotRunning || second.waitForFinished(10); });
        }
    }
    app::Registry::instance().reset();
    player::Engine::shutdown();
    return 0;
}

// Opens a file as a start with it does, and waits for its first frame; false on time-out.
bool openAndShow(const QString &file)
{
    bool shown = false;
    QMetaObject::Connection hook;
    app::runHandler([&] {
        files::openPaths({files::encodePath(file)});
        hook = QObject::connect(controlOf(QStringLiteral("flash")), &player::FlashControl::firstFrameShown,
                                [&] { shown = true; });
    });
    const bool ok = waitFor([&] { return shown; });
    QObject::disconnect(hook);
    return ok;
}

// A start of the program with a file: process start to the file's first frame in the player
// window (no intro). The parent times it; this prints "file-frame" at the frame.
int openFile(int argc, char **argv, const QString &file)
{
    const std::unique_ptr<QApplication> application = startProgram(argc, argv);
    if (!openAndShow(file))
        return 2;
    std::printf("file-frame\n");
    std::fflush(stdout);
    settle(300);
    app::Registry::instance().reset();
    player::Engine::shutdown();
    return 0;
}

// A still lesson, opened as a file: once its first frame is shown and the program has settled,
// the CPU of all its processes over 10 s, printed as `name`.
int still(int argc, char **argv, const QString &file, const QByteArray &name)
{
    const std::unique_ptr<QApplication> application = startProgram(argc, argv);
    if (!openAndShow(file))
        return 2;
    settle(3000);
    const qint64 self = QCoreApplication::applicationPid();
    const double before = bench::treeCpuSeconds(self);
    settle(10000);
    say(name.constData(), bench::treeCpuSeconds(self) - before);
    if (qEnvironmentVariableIsSet("ZANDARI_BENCH_DETAIL")) {
        printProcesses(self, stderr);
        // What the page did meanwhile: frames drawn and left out, and the sound's rests.
        QString counts;
        controlOf(QStringLiteral("flash"))->page()->runJavaScript(
            QStringLiteral("JSON.stringify({frames: window.zandariStillFrames && zandariStillFrames.stats(),"
                           " sound: window.zandariSilence && zandariSilence.stats()})"),
            [&counts](const QVariant &v) { counts = v.toString(); });
        waitFor([&] { return !counts.isEmpty(); });
        std::fprintf(stderr, "    page: %s\n", qPrintable(counts));
    }
    app::Registry::instance().reset();
    player::Engine::shutdown();
    return 0;
}

// Soak: many movie swaps and window open/close cycles in one run; memory is printed every
// 100 steps and must end within 10 % of its level after warm-up. The rule is applied to the
// resident size of all the processes together: their proportional size moves whenever one of
// the engine's helper processes comes or goes (shared pages are shared among fewer or more),
// while a leak shows in both.
constexpr int SteadyPssGoalMb = 400;

int soak(int argc, char **argv, int swaps, int cycles)
{
    const std::unique_ptr<QApplication> application = startProgram(argc, argv);
    const qint64 self = QCoreApplication::applicationPid();

    QStringList lessons;
    for (const QString &window : catalogue::lessonWindows())
        for (int slot = 1; slot <= 20; ++slot)
            if (!catalogue::lesson(window, slot).isPlaceholder())
                lessons << catalogue::lesson(window, slot).moviePath;

    int failures = 0, crashes = 0, step = 0;
    double warmRss = 0, warmPss = 0, endRss = 0, steadyPss = 0;
    auto report = [&](const char *when) {
        settle(3000);  // let renderers that were let go finish exiting
        const double pss = bench::treePssKb(self) / 1024.0, rss = bench::treeRssKb(self) / 1024.0;
        std::printf("%-10s step %5d  RSS %7.1f MB  PSS %7.1f MB  failures %d  crashes %d\n", when, step, rss, pss,
                    failures, crashes);
        if (qEnvironmentVariableIsSet("ZANDARI_BENCH_DETAIL"))
            printProcesses(self, stdout);
        std::fflush(stdout);
        endRss = rss;
        return pss;
    };
    // Plays a movie and waits for its first frame.
    auto play = [&](const QString &path) {
        player::playMovie(path);
        player::FlashControl *control = controlOf(QStringLiteral("flash"));
        bool shown = false;
        const auto frame = QObject::connect(control, &player::FlashControl::firstFrameShown, [&] { shown = true; });
        const auto crash = QObject::connect(control->page(), &player::EnginePage::crashed, [&] { ++crashes; });
        if (!waitFor([&] { return shown || control->showing() == player::FlashControl::Showing::Message; }, 15000)
            || !shown)
            ++failures;
        QObject::disconnect(frame);
        QObject::disconnect(crash);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Every report is taken with the same movie showing (the first lesson): with heavy and light
    // lessons taking turns, whichever happened to show last would otherwise move the figure by
    // tens of MB either way.
    auto tick = [&] {
        ++step;
        if (step % 100 == 0)
            play(lessons.first());
        if (step == 100) {
            warmPss = report("warm");
            warmRss = endRss;
        }
        else if (step % 100 == 0)
            steadyPss = std::max(steadyPss, report(""));
    };

    app::ref(QStringLiteral("MDIForm1")).show();
    report("start");
    for (int i = 0; i < swaps; ++i) {
        play(lessons[i % lessons.size()]);
        tick();
    }
    QWidget *main = app::ref(QStringLiteral("MDIForm1")).window();
    const QStringList chapters{QStringLiteral("shuxue01"), QStringLiteral("shuxue032"), QStringLiteral("shuxue033"),
                               QStringLiteral("shuxue034")};
    for (int i = 0; i < cycles; ++i) {
        const QString chapter = chapters[i % chapters.size()];
        main->findChild<QAction *>(chapter)->trigger();
        const QString window = catalogue::chapter(chapter)->window;
        play(catalogue::lesson(window, 1 + i % 18).moviePath);
        app::ref(QStringLiteral("flash")).unload();
        app::ref(window).unload();
        settle(20);
        tick();
    }
    const double endPss = report("end");
    steadyPss = std::max({steadyPss, warmPss, endPss});
    app::Registry::instance().reset();
    player::Engine::shutdown();
    const bool grew = warmRss > 0 && endRss > warmRss * 1.10;
    std::printf("post-warm-up RSS %.1f MB, end RSS %.1f MB (%+.1f %%); PSS %.1f -> %.1f MB (%+.1f %%); "
                "failures %d, crashes %d: %s\n",
                warmRss, endRss, warmRss > 0 ? (endRss / warmRss - 1) * 100 : 0.0, warmPss, endPss,
                warmPss > 0 ? (endPss / warmPss - 1) * 100 : 0.0, failures, crashes,
                grew || failures || crashes ? "FAILED" : "ok");
    std::printf("steady-state PSS at most %.1f MB after warm-up (goal <= %d MB: %s)\n", steadyPss, SteadyPssGoalMb,
                steadyPss <= SteadyPssGoalMb ? "met" : "NOT MET");
    return grew || failures || crashes ? 1 : 0;
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Starts `self` with the arguments and collects what it says: its "name value" lines, and the
// time from its start to a line that is only a mark ("intro-frame", "file-frame").
void collect(const QString &self, const QStringList &arguments, const QString &drive,
             QMap<QString, QList<double>> &figures)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZANDARI_DRIVE_C"), drive);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(self, arguments);
    bool done = false;
    while (!done) {
        if (!child.waitForReadyRead(60000)) {
            done = child.state() == QProcess::NotRunning;
            if (!done) {
                child.kill();
                child.waitForFinished();
                done = true;
            }
            continue;
        }
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words[0] == "intro-frame")
                figures[QStringLiteral("start-to-intro-frame-ms")] << timer.nsecsElapsed() / 1e6;
            else if (words[0] == "file-frame")
                figures[QStringLiteral("open-file-ms")] << timer.nsecsElapsed() / 1e6;
            else if (words.size() == 2)
                figures[QString::fromLatin1(words[0])] << words[1].toDouble();
        }
    }
    child.waitForFinished();
}

int runMany(int runs, const QString &drive, const QString &self)
{
    QMap<QString, QList<double>> figures;
    for (int i = 0; i < runs; ++i) {
        collect(self, {QStringLiteral("--run")}, drive, figures);
        // A start with a file, its own process: the first lesson the run clicks.
        collect(self, {QStringLiteral("--open"), drive + u'/' + relative(catalogue::lesson(QStringLiteral("mivo02"), ClickOrder[0]).moviePath)},
                drive, figures);
        collect(self, {QStringLiteral("--still"), drive + QStringLiteral("/still/page.swf"), QStringLiteral("still-cpu-10s")}, drive,
                figures);
        collect(self, {QStringLiteral("--still"), drive + QStringLiteral("/still/ticking.swf"), QStringLiteral("still-script-cpu-10s")},
                drive, figures);
        std::fprintf(stderr, "run %d of %d done\n", i + 1, runs);
    }
    QJsonObject out;
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        out[it.key()] = median(it.value());
    out[QStringLiteral("runs")] = runs;
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Indented).constData());
    return 0;
}

} // namespace

double treePss(qint64 pid)
{
    return bench::treePssKb(pid) / 1024.0;
}

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (args.value(0) == QStringLiteral("--make-drive")) {
        // The system's fonts, for embedded glyphs; no display needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        return makeDrive(args.value(1), args.value(2, QStringLiteral("light")));
    }
    if (args.value(0) == QStringLiteral("--run"))
        return runOnce(argc, argv);
    if (args.value(0) == QStringLiteral("--open"))
        return openFile(argc, argv, args.value(1));
    if (args.value(0) == QStringLiteral("--still"))
        return still(argc, argv, args.value(1), args.value(2).toUtf8());
    if (args.value(0) == QStringLiteral("--soak"))
        return soak(argc, argv, args.value(1, QStringLiteral("1000")).toInt(), args.value(2, QStringLiteral("200")).toInt());
    if (args.value(0) == QStringLiteral("--runs")) {
        QCoreApplication core(argc, argv);
        return runMany(args.value(1).toInt(), args.value(3), QCoreApplication::applicationFilePath());
    }
    std::fprintf(stderr, "usage: zandari_bench --make-drive DIR [light|heavy|mixed] | --runs N --drive DIR | --soak [SWAPS CYCLES]\n");
    return 2;
}
