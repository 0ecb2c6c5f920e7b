/*
 * Splits the catalogue's table-of-contents command line at its first blank, resolves the rest as a
 * Windows path, and starts the desktop opener on the file without waiting. The website is opened
 * through the desktop's URL handler once an owner window is given.
 */
#include "desktop/launch.h"

#include "app/branding.h"
#include "app/errors.h"
#include "catalogue/catalogue.h"
#include "player/contentpath.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <QWidget>

namespace desktop {

namespace {
// Where programs are started from an argument list, the desktop's opener stands for the
// system text editor.
const QString Opener = QStringLiteral("xdg-open");
} // namespace

Launch tableOfContentsLaunch()
{
    const QString commandLine = catalogue::tableOfContentsCommand();
    // With no blank, indexOf gives -1 and mid(0) takes the whole line as the file.
    const int blank = commandLine.indexOf(u' ');
    QString file = commandLine.mid(blank + 1);
    // Extra blanks after the program are dropped; blanks inside the path stay.
    while (file.startsWith(u' '))
        file.remove(0, 1);
    const player::Resolved resolved = player::resolveWindowsPath(file);
    // Only a refused path is an error; any other status goes on with the resolved file path.
    if (resolved.status == player::Resolved::Refused)
        throw app::RuntimeError(app::ErrPathAccess, QStringLiteral("路径/文件访问错误：%1").arg(file));
    return {Opener, {resolved.filePath}};
}

void openTableOfContents()
{
    const Launch launch = tableOfContentsLaunch();
    // The opener runs on its own, and only a failure to start it is reported.
    if (!QProcess::startDetached(launch.program, launch.arguments))
        throw app::RuntimeError(app::ErrFileNotFound,
                                QStringLiteral("文件未找到：无法启动文本编辑器（%1）").arg(launch.program));
}

void openWebsite(QWidget *owner)
{
    if (!owner || !owner->window()->winId())
        throw app::RuntimeError(app::ErrObjectRequired, QStringLiteral("没有主窗口"));
    QDesktopServices::openUrl(QUrl(branding::websiteUrl()));
}

} // namespace desktop
