/*
 * Reports the first run-time error of a run and ignores later ones through a file-level flag. The
 * error goes to stderr, a modal box appears only when the application object is a QApplication,
 * and the event loop is asked to exit with RuntimeErrorExitStatus.
 */
#include "app/errors.h"

#include "app/branding.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace app {

namespace {
bool g_reported = false;
}

bool runtimeErrorReported()
{
    return g_reported;
}

void reportRuntimeError(const RuntimeError &error)
{
    // Only the first error of a run is shown: the program is ending already.
    if (g_reported)
        return;
    g_reported = true;

    // Both arguments are substituted in order: the number for %1 and the description for %2.
    const QString text = QStringLiteral("运行时错误 '%1':\n\n%2").arg(error.number()).arg(error.description());
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);

    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, branding::programTitle(), text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("runtimeErrorBox"));
        box.exec();
    }
    QCoreApplication::exit(RuntimeErrorExitStatus);
}

} // namespace app
