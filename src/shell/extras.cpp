/*
 * Saves a copy of the movie the player window shows, and shows the help texts. The save looks up
 * the player form in the registry, reads the movie path from its Flash control, and resolves that
 * path to a native file. It then asks for a target through the replaceable asker and copies the
 * file in chunks through QSaveFile, so only a finished copy replaces the target. Each failing step
 * ends in a message box under the save title. The help functions map each HelpTopic to a title and
 * an HTML text, which showHelp puts in a modal dialog.
 */
#include "shell/extras.h"

#include "app/registry.h"
#include "files/nativename.h"
#include "player/contentpath.h"
#include "player/flashcontrol.h"
#include "player/playerwindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace shell {

namespace {

// One title for the save dialog and for every message box the save shows.
const QString SaveTitle = QStringLiteral("另存当前课件");

QString defaultAsk(QWidget *parent, const QString &proposedName)
{
    return QFileDialog::getSaveFileName(parent, SaveTitle, QDir::home().filePath(proposedName),
                                        QStringLiteral("Flash课件 (*.swf);;所有文件 (*)"));
}

// A function-local static, so the default asker is installed on first use and a replacement stays
// in force for every later save.
SaveFileAsker &asker()
{
    static SaveFileAsker current = defaultAsk;
    return current;
}

void inform(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    // The object name lets a test find the box among the top-level widgets.
    QMessageBox box(icon, SaveTitle, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("saveMessage"));
    box.exec();
}

// The last part of a Windows path.
QString windowsFileName(const QString &windowsPath)
{
    // A path with no components gives an empty name, so the dialog proposes the home folder
    // itself.
    const QStringList parts = player::pathComponents(windowsPath);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

void setSaveFileAsker(SaveFileAsker newAsker)
{
    // An empty function restores the default dialog rather than leaving the save with nothing to
    // call.
    asker() = newAsker ? std::move(newAsker) : SaveFileAsker(defaultAsk);
}

void saveCurrentCourseware(QWidget *parent)
{
    app::Form *playerForm = app::Registry::instance().existing(QString::fromLatin1(player::PlayerForm::Id));
    QString movie;
    // Only a form that exists and is loaded is asked for its control; otherwise the movie stays
    // empty and the information box follows.
    if (playerForm && playerForm->isLoaded())
        movie = playerForm->control<player::FlashControl>(QStringLiteral("ShockwaveFlash1"))->movie();
    if (movie.isEmpty()) {
        inform(parent, QMessageBox::Information, QStringLiteral("现在没有正在播放的课件。请先打开一个课件，再把它另存。"));
        return;
    }
    // Both a path that does not resolve and one that resolves to something other than a regular
    // file end in the warning, before the user is asked anything.
    const player::Resolved source = player::resolveMoviePath(movie);
    if (source.status != player::Resolved::Found || !files::status(source.native).isFile) {
        inform(parent, QMessageBox::Warning, QStringLiteral("找不到当前课件的文件，无法另存：\n%1").arg(movie));
        return;
    }
    // The user is offered the movie's own file name. An empty answer means cancelled: nothing is
    // written and no box is shown.
    const QString target = asker()(parent, windowsFileName(movie));
    if (target.isEmpty())
        return;

    QFile in;
    QSaveFile out(target);
    // Holds the first error. Each later step runs only while it is empty, so the box names the
    // step that failed first.
    QString failure;
    if (!files::openForReading(in, source.native))
        failure = in.errorString();
    else if (!out.open(QIODevice::WriteOnly))
        failure = out.errorString();
    else {
        while (!in.atEnd() && failure.isEmpty()) {
            // Reads 65536 bytes at a time. A read error is checked through error(), because read()
            // can return a short or empty chunk without failing.
            const QByteArray chunk = in.read(1 << 16);
            if (in.error() != QFileDevice::NoError)
                failure = in.errorString();
            else if (out.write(chunk) != chunk.size())
                failure = out.errorString();
        }
        // Only commit() puts the copy in place of the target; until then the target keeps its
        // earlier contents.
        if (failure.isEmpty() && !out.commit())
            failure = out.errorString();
    }
    if (!failure.isEmpty()) {
        // Discards the temporary copy, so a failed save never touches the target.
        out.cancelWriting();
        inform(parent, QMessageBox::Warning,
               QStringLiteral("课件没有保存：%1\n目标文件：%2").arg(failure, QDir::toNativeSeparators(target)));
    }
}

QString helpTitle(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::FlashInPresentation: return QStringLiteral("在PPT中插入flash课件方法");
    case HelpTopic::VideoInPresentation: return QStringLiteral("在PPT中插入视频课件方法");
    case HelpTopic::LessonSource: return QStringLiteral("得到flash课件源程序方法");
    case HelpTopic::SplitLesson: return QStringLiteral("将flash课件分解片断方法");
    }
    // Reached only for a value outside the enum, for example an integer cast to HelpTopic.
    return {};
}

QString helpText(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::FlashInPresentation:
        return QStringLiteral(
            "<h3>在演示文稿中使用Flash课件</h3>"
            "<p><b>先说明现状：</b>Adobe 已在 2020 年底停止支持 Flash Player，现在的 PowerPoint、WPS 演示和 "
            "LibreOffice Impress 都已经<b>不能</b>在幻灯片里直接播放 SWF 文件了。过去“插入 Shockwave Flash "
            "控件”的做法在新版软件中已无法使用。</p>"
            "<p><b>现在可行的做法：</b></p>"
            "<ol>"
            "<li><b>用本软件播放，幻灯片中放链接。</b>在幻灯片上插入一个文字或按钮，设置“超链接/动作”为"
            "“运行程序”，指向本软件；上课时点一下即可切换到课件，讲完按 Alt+Tab 回到幻灯片。</li>"
            "<li><b>把课件录成视频再插入。</b>在本软件中播放课件，用录屏软件（如 OBS Studio、系统自带的录屏工具）"
            "录下需要的片段，保存为 MP4，再按“在PPT中插入视频课件方法”插入幻灯片。交互内容录成视频后就不能再点击了。</li>"
            "<li><b>截图。</b>只需要一幅图时，截取课件画面，作为图片插入幻灯片。</li>"
            "</ol>");
    case HelpTopic::VideoInPresentation:
        return QStringLiteral(
            "<h3>在演示文稿中插入视频课件</h3>"
            "<p>视频是现在演示软件都能可靠播放的格式，建议使用 <b>MP4（H.264 视频 + AAC 音频）</b>。</p>"
            "<ol>"
            "<li><b>PowerPoint：</b>“插入” → “视频” → “此设备”（旧版为“文件中的视频”），选中 MP4 文件。"
            "在“播放”选项卡中可设置“自动”或“单击时”开始、全屏播放和裁剪视频。</li>"
            "<li><b>WPS 演示：</b>“插入” → “视频” → “嵌入视频”，选中文件；也可选“链接到视频”以减小文件体积。</li>"
            "<li><b>LibreOffice Impress：</b>“插入” → “音频或视频”，选中文件；勾选“链接”则只保存路径。</li>"
            "</ol>"
            "<p><b>注意：</b>如果选择“链接”而不是“嵌入”，把演示文稿拷到别的电脑时要连同视频文件一起拷贝，"
            "并保持相对位置不变。其他格式（如 WMV、FLV）在新电脑上可能无法播放，可先用 HandBrake、ffmpeg 等工具转成 MP4。</p>");
    case HelpTopic::LessonSource:
        return QStringLiteral(
            "<h3>得到Flash课件的源程序</h3>"
            "<p>Flash 课件的源程序是制作时的 <b>FLA 文件</b>，发布成 SWF 后，源文件并不包含在 SWF 里。"
            "因此最可靠的办法是<b>向课件的作者索取 FLA 源文件</b>（定制课件可与制作方联系）。</p>"
            "<p>只有 SWF 时，可以用开源的 <b>JPEXS Free Flash Decompiler</b>（FFDec）打开它，"
            "查看和导出其中的图形、图片、声音、文字和动作脚本，也能导出为 FLA 供 Adobe Animate 打开。"
            "导出的结果通常需要手工整理，不会和原始源文件完全一样。</p>"
            "<p><b>请注意版权：</b>只对自己有权修改的课件这样做。Adobe Animate 仍能编辑 FLA，"
            "但现在一般发布为 HTML5 Canvas 或视频，而不再发布为 SWF。</p>");
    case HelpTopic::SplitLesson:
        return QStringLiteral(
            "<h3>把Flash课件分解成片断</h3>"
            "<p>上课时如果只需要课件中的一段，可以这样做：</p>"
            "<ol>"
            "<li><b>录成视频片断（最简单）：</b>在本软件中播放课件，用录屏软件录下需要的部分，"
            "再用视频剪辑软件（如 Shotcut、剪映、ffmpeg）剪成几段，每段单独保存为 MP4。</li>"
            "<li><b>导出素材：</b>用开源的 JPEXS Free Flash Decompiler 打开 SWF，可以按帧导出图片，"
            "或把其中的影片剪辑、图形、声音分别导出，再在其他软件中重新组合。</li>"
            "<li><b>有 FLA 源文件时：</b>在 Adobe Animate 中打开，把需要的帧复制到新文档，分别发布。</li>"
            "</ol>"
            "<p>交互式课件（需要点击按钮的）录成视频后就失去交互，只适合演示其中的一段过程。</p>");
    }
    return {};
}

void showHelp(HelpTopic topic, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("helpDialog"));
    dialog.setWindowTitle(helpTitle(topic));
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QTextBrowser(&dialog);
    text->setObjectName(QStringLiteral("helpText"));
    // Clicking a link does not load its target into the browser, so the help text stays shown.
    text->setOpenLinks(false);
    text->setHtml(helpText(topic));
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role, so the button and Escape both end exec().
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 420);
    // Blocks until closed; the dialog and its children are destroyed on return because the dialog
    // lives on the stack.
    dialog.exec();
}

} // namespace shell
