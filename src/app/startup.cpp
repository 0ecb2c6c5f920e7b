/*
 * Takes the process from start to the end of its event loop. It answers --help and --version
 * before any GUI object exists, and it stops with status 2 when there is no display. It then
 * builds the application, parses the options a second time and settles which folder is drive C:
 * for this run. That folder comes from collectionForRun when no files were named, or from a quiet
 * findCollection when they were. The folder is published in ZANDARI_DRIVE_C. Window classes are
 * registered and a handoff server starts listening before the intro window or the named files are
 * opened inside runHandler. On both exit paths the registry is reset before the engine shuts down.
 */
#include "app/startup.h"

#include "app/arguments.h"
#include "app/errors.h"
#include "app/registry.h"
#include "desktop/screenawake.h"
#include "files/handoff.h"
#include "files/opener.h"
#include "lessons/lessonlist.h"
#include "player/engine.h"
#include "player/playerwindow.h"
#include "shell/introwindow.h"
#include "shell/mainwindow.h"

#include "player/contentpath.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace app {

namespace {

// Without a display the windowing system cannot start; say so plainly instead of aborting.
bool displayMissing()
{
    // An explicit platform other than xcb or wayland, such as offscreen, needs no display, so
    // nothing counts as missing. An unset platform or an X11/Wayland one falls through to the
    // variable test.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return false;
    // The display counts as missing only when both variables are unset or empty.
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// These option names are shared by the early parser and the real one, and run reads them back by
// value and by isSet.
const QString CollectionOption = QStringLiteral("collection");
const QString ChooseOption = QStringLiteral("choose-collection");
const QString DemoOption = QStringLiteral("demo-if-none");

// This is called for two parsers in run, one before the application object exists and one after,
// so both know exactly the same options.
void defineOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("初中数学Zandari：初中数学课件浏览器，播放原来电脑上的Flash课件。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({CollectionOption,
                      QStringLiteral("这一次使用<文件夹>中的课件（包含“Program Files”的文件夹）。"),
                      QStringLiteral("文件夹")});
    parser.addOption({ChooseOption, QStringLiteral("启动时选择课件位置。")});
    parser.addOption({DemoOption, QStringLiteral("找不到课件时直接使用演示课件。")});
    parser.addPositionalArgument(QStringLiteral("文件或文件夹"),
                                 QStringLiteral("直接打开的Flash课件（SWF文件）或课件文件夹：不放片头，直接进入主窗口播放或列出。"
                                                "程序已经在运行时，交给运行中的程序打开。"),
                                 QStringLiteral("[文件或文件夹…]"));
}

// This only warns. run still keeps the folder in CollectionSources. `where` names the option or
// variable the folder came from.
void warnNotACollection(const QString &folder, const char *where)
{
    std::fprintf(stderr,
                 "初中数学Zandari: %s 指定的“%s”里没有课件（找的是 Program Files/ruzero11/kejian/ke01.swf"
                 " 或 Program Files/Microsoft Office/Office/Startup/sx11/qs），不使用它。\n",
                 where, qPrintable(QDir::toNativeSeparators(folder)));
}

} // namespace

QList<QByteArray> fileArguments(int argc, char **argv)
{
    // The byte strings come from fileArgumentsOf unchanged, so no text encoding is imposed on the
    // file names.
    QList<QByteArray> paths;
    for (const std::string &path : fileArgumentsOf(argc, argv))
        paths << QByteArray::fromStdString(path);
    return paths;
}

ChooserResult runChooser(const QStringList &candidates, const QString &gone)
{
    // The answer and folder are read only after the modal exec has returned.
    CollectionChooser chooser(candidates, gone);
    chooser.exec();
    return {chooser.answer(), chooser.folder()};
}

std::optional<QString> collectionForRun(const CollectionSources &sources, const CollectionRequest &request,
                                        const ChooserRunner &chooser)
{
    QStringList candidates;
    QString gone;
    // Without --choose-collection, a found collection is used without asking. Only a find whose
    // source is Search is remembered; a folder from any other source serves this run without being
    // stored.
    if (!request.choose) {
        const CollectionFound found = findCollection(sources);
        if (found.source != CollectionFound::Nothing) {
            if (found.source == CollectionFound::Search)
                rememberCollection(found.folder);
            return found.folder;
        }
        // With --demo-if-none and a demo present, the demo stands in without the chooser and is
        // not remembered.
        const QString demo = demoCollection();
        if (request.demoWhenNone && !demo.isEmpty())
            return demo;
        // The chooser gets the candidates the search saw. The remembered folder is passed as gone
        // only when findCollection flagged it as vanished.
        candidates = found.candidates;
        if (found.rememberedGone)
            gone = sources.remembered;
    } else {
        // With --choose-collection, the explicit sources are listed in this priority order, each
        // only if it is a real collection not yet listed. Search results are then appended without
        // repeats, so the dialog shows each folder once.
        for (const QString &folder : {sources.commandLine, sources.environment, sources.remembered, sources.dataHome})
            if (!folder.isEmpty() && !candidates.contains(folder) && isCollection(folder))
                candidates << folder;
        for (const QString &folder : searchCollections(sources.places))
            if (!candidates.contains(folder))
                candidates << folder;
    }
    // Folder and Demo answers are remembered for the next start. None and Quit both give nullopt,
    // which run turns into exit status 0.
    const ChooserResult result = chooser(candidates, gone);
    switch (result.answer) {
    case CollectionChooser::Answer::Folder:
        rememberCollection(result.folder);
        return result.folder;
    case CollectionChooser::Answer::Demo: {
        const QString demo = demoCollection();
        rememberCollection(demo);
        return demo;
    }
    case CollectionChooser::Answer::None:
    case CollectionChooser::Answer::Quit:
        break;
    }
    return std::nullopt;
}

// Each id maps to a factory that makes a fresh form. MainForm's id is also set as the main window
// id, and the lesson windows are registered by the lessons module.
void defineWindows()
{
    Registry &registry = Registry::instance();
    registry.define(QString::fromLatin1(shell::IntroForm::Id), [] { return std::make_unique<shell::IntroForm>(); });
    registry.define(QString::fromLatin1(shell::MainForm::Id), [] { return std::make_unique<shell::MainForm>(); });
    registry.setMainWindowId(QString::fromLatin1(shell::MainForm::Id));
    registry.define(QString::fromLatin1(player::PlayerForm::Id), [] { return std::make_unique<player::PlayerForm>(); });
    lessons::defineWindows();
}

int run(int argc, char **argv)
{
    // These names are set before any parsing, so the version option and the later application
    // object already carry them.
    QCoreApplication::setOrganizationName(QStringLiteral("zandari"));
    QCoreApplication::setApplicationName(QStringLiteral("zandari"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZANDARI_VERSION));

    // --help and --version answer at once, without a display.
    QStringList arguments;
    // The early parser runs before QApplication exists, so it works from argv converted out of the
    // local 8-bit encoding rather than from application.arguments().
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    {
        QCommandLineParser early;
        defineOptions(early);
        // parse rather than process is used here. A toolkit option such as -platform is still
        // present and counts as unknown, so errors are ignored until the second parse.
        early.parse(arguments);
        if (early.isSet(QStringLiteral("help"))) {
            // No application object yet to tell the program's name.
            std::fputs(qPrintable(early.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("zandari"))),
                       stdout);
            return 0;
        }
        if (early.isSet(QStringLiteral("version"))) {
            std::printf("zandari %s\n", ZANDARI_VERSION);
            return 0;
        }
    }

    // Files for a program that runs already were handed to it by the command (zandari) that
    // started this one; here they are opened.
    const QList<QByteArray> paths = fileArguments(argc, argv);

    // This exit uses status 2, the same as a bad option.
    if (displayMissing()) {
        std::fprintf(stderr, "初中数学Zandari: 找不到图形显示（DISPLAY 和 WAYLAND_DISPLAY 都没有设置），"
                             "程序需要在桌面环境中运行。\n");
        return 2;
    }
    player::Engine::registerScheme();
    player::Engine::prepareEnvironment();

    QApplication application(argc, argv);
    // Closing every window does not end the event loop; the loop runs until something calls quit.
    application.setQuitOnLastWindowClosed(false);

    // The toolkit has taken its own options out; anything else unknown is a mistake.
    QCommandLineParser parser;
    defineOptions(parser);
    // Any option still unknown after QApplication has taken its own is an error, and the run ends
    // with status 2.
    if (!parser.parse(application.arguments())) {
        const QString problem = parser.errorText();
        std::fprintf(stderr, "初中数学Zandari: %s\n用 zandari --help 查看可用的选项。\n", qPrintable(problem));
        return 2;
    }

    CollectionSources sources;
    sources.commandLine = parser.value(CollectionOption);
    sources.environment = qEnvironmentVariable("ZANDARI_DRIVE_C");
    sources.remembered = rememberedCollection();
    sources.dataHome = player::defaultDriveCRoot();
    sources.places = SearchPlaces::ofThisMachine();
    // Both checks only warn; the folders stay in sources either way.
    if (!sources.commandLine.isEmpty() && !isCollection(sources.commandLine))
        warnNotACollection(sources.commandLine, "--collection");
    if (!sources.environment.isEmpty() && !isCollection(sources.environment))
        warnNotACollection(sources.environment, "ZANDARI_DRIVE_C");
    if (paths.isEmpty()) {
        const std::optional<QString> collection =
            collectionForRun(sources, {parser.isSet(ChooseOption), parser.isSet(DemoOption)});
        if (!collection)
            return 0;
        // The folder is stored as an absolute path in the file system's encoding, replacing
        // whatever ZANDARI_DRIVE_C held at start.
        qputenv("ZANDARI_DRIVE_C", QFile::encodeName(QDir(*collection).absolutePath()));
    } else {
        // The teacher asked for files: no chooser and no search stand in the way. A collection
        // at hand still serves the movies' paths on drive C:.
        sources.places = {};
        // With places emptied, findCollection has no search locations and tries only the other
        // sources.
        const CollectionFound found = findCollection(sources);
        // When nothing is found, ZANDARI_DRIVE_C is left as it was and the player is told there is
        // no collection.
        if (found.source != CollectionFound::Nothing)
            qputenv("ZANDARI_DRIVE_C", QFile::encodeName(QDir(found.folder).absolutePath()));
        else
            player::setNoCollection(true);
    }

    // Windows must be registered before the handoff callback or the first runHandler call can
    // create any of them by id.
    defineWindows();
    // Later starts with files hand them to this program.
    files::HandoffServer handoff([](const QList<QByteArray> &handed) {
        // Handed files are opened through the same runHandler wrapper as the first files.
        runHandler([&handed] { files::openPaths(handed); });
    });
    // Listening starts before the first window opens.
    handoff.listen();
    // With no files the intro window opens. Otherwise the intro is skipped and the files are
    // opened directly; paths is a local of run, so the captured reference stays valid.
    if (paths.isEmpty())
        runHandler([] { ref(QString::fromLatin1(shell::IntroForm::Id)).show(); });
    else
        runHandler([&paths] { files::openPaths(paths); });
    // If the start-up handler reported a runtime error, the event loop is never entered. The
    // registry and engine are torn down and the fixed error status is returned.
    if (runtimeErrorReported()) {
        Registry::instance().reset();
        player::Engine::shutdown();
        return RuntimeErrorExitStatus;
    }
    const int status = application.exec();
    Registry::instance().reset();
    player::Engine::shutdown();
    // Only the normal exit path shuts the screen-awake helper down.
    desktop::ScreenAwake::shutdown();
    return status;
}

} // namespace app
