#include "app/startup.h"

#include "app/errors.h"
#include "app/registry.h"
#include "lessons/lessonlist.h"
#include "player/engine.h"
#include "player/playerwindow.h"
#include "shell/introwindow.h"
#include "shell/mainwindow.h"

#include <QApplication>

#include <cstdio>

namespace app {

namespace {

// Without a display the windowing system cannot start; say so plainly instead of aborting.
bool displayMissing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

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
    if (displayMissing()) {
        std::fprintf(stderr, "初中数学Zandari: 找不到图形显示（DISPLAY 和 WAYLAND_DISPLAY 都没有设置），"
                             "程序需要在桌面环境中运行。\n");
        return 2;
    }
    player::Engine::registerScheme();
    player::Engine::prepareEnvironment();

    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    defineWindows();

    runHandler([] { ref(QString::fromLatin1(shell::IntroForm::Id)).show(); });
    if (runtimeErrorReported()) {
        Registry::instance().reset();
        player::Engine::shutdown();
        return RuntimeErrorExitStatus;
    }
    const int status = application.exec();
    Registry::instance().reset();
    player::Engine::shutdown();
    return status;
}

} // namespace app
