/*
 * Connects the classroom keys and tools to the movie control. An application-wide event filter
 * turns Ctrl key combinations pressed inside `keysOn` into actions. Each action sends a short
 * script through `FlashControl::runClassroom`. The page reports back through `classroomSaid` with
 * lines such as "paused 1", "zoom 2" or "tool pen", which update the cached paused, zoom and tool
 * state and emit change signals. Pictures are grabbed from the view and written whole, and a
 * notice label over the control says where they went.
 */
#include "classroom/classroom.h"

#include "player/flashcontrol.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>
#include <QApplication>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineView>

namespace classroom {

namespace {

// A function-local static shared by every instance; while it is empty, picturesFolder() falls back
// to the user's Pictures location.
QString &picturesOverride()
{
    static QString folder;
    return folder;
}

// How long a notice stays up, in milliseconds, unless a newer notice replaces it first.
constexpr int NoticeMs = 4000;

} // namespace

// The control is the parent, so this object is destroyed with it. Filtering the whole application
// lets the keys be seen before the focused child of `keysOn` (the web view) handles them.
Classroom::Classroom(player::FlashControl *control, QWidget *keysOn)
    : QObject(control), m_control(control), m_keysOn(keysOn)
{
    setObjectName(QStringLiteral("classroom"));
    qApp->installEventFilter(this);

    // A child of the control, so it is drawn over the movie and placed in the control's
    // coordinates.
    m_notice = new QLabel(control);
    m_notice->setObjectName(QStringLiteral("classroomNotice"));
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 180); color: white; padding: 10px;"
                                           " border-radius: 6px; font-size: 16pt; }"));
    m_notice->setWordWrap(true);
    m_notice->hide();

    connect(control, &player::FlashControl::classroomSaid, this, &Classroom::pageSaid);
    // A new movie plays from its start, with nothing drawn over it.
    connect(control, &player::FlashControl::movieSet, this, [this] {
        // Only changes are signalled. The tool is left as it is; it changes only when the page
        // reports "tool …".
        if (m_paused) {
            m_paused = false;
            Q_EMIT pausedChanged(false);
        }
        if (m_zoom != 1) {
            m_zoom = 1;
            Q_EMIT zoomChanged(1);
        }
    });
}

Classroom::~Classroom()
{
    qApp->removeEventFilter(this);
}

// An empty function means the key is not ours and goes on to the movie. The mask leaves out the
// keypad modifier, so Ctrl with the keypad's minus still counts as Ctrl+-.
std::function<void()> Classroom::actionFor(const QKeyEvent *key) const
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::NoModifier && key->key() == Qt::Key_Escape) {
        // Esc puts a drawing tool away first; without one it is the movie's (or leaves full
        // screen).
        if (m_tool.isEmpty())
            return {};
        // The returned action must change state, but this method is const.
        return [this] { const_cast<Classroom *>(this)->putToolAway(); };
    }
    auto *self = const_cast<Classroom *>(this);
    // Ctrl and "+" is Ctrl+Shift+= on most keyboards.
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_Plus)
        return [self] { self->zoomIn(); };
    // Any other mix, such as Alt or Ctrl+Shift with another key, stays with the movie.
    if (modifiers != Qt::ControlModifier)
        return {};
    switch (key->key()) {
    case Qt::Key_Equal:
    case Qt::Key_Plus: return [self] { self->zoomIn(); };
    case Qt::Key_Minus: return [self] { self->zoomOut(); };
    case Qt::Key_0: return [self] { self->fitScreen(); };
    case Qt::Key_P: return [self] { self->togglePause(); };
    case Qt::Key_R: return [self] { self->rewind(); };
    case Qt::Key_Left: return [self] { self->step(-1); };
    case Qt::Key_Right: return [self] { self->step(1); };
    case Qt::Key_D: return [self] { self->toggleTool(QStringLiteral("pen")); };
    case Qt::Key_H: return [self] { self->toggleTool(QStringLiteral("highlighter")); };
    case Qt::Key_E: return [self] { self->clearDrawing(); };
    case Qt::Key_S: return [self] { self->savePicture(); };
    default: return {};
    }
}

bool Classroom::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // A null `m_keysOn` (the widget is gone) or a widget outside it leaves every key alone.
    if (!widget || !m_keysOn || (widget != m_keysOn && !m_keysOn->isAncestorOf(widget)))
        return false;
    const auto action = actionFor(static_cast<QKeyEvent *>(event));
    if (!action)
        return false;
    // Returning true for both event types keeps the key from the web engine and from the window's
    // shortcuts. Only the press runs the action, so it runs once.
    event->accept();
    // The override claims the key for the press that follows; the press runs it.
    if (type == QEvent::KeyPress)
        action();
    return true;
}

void Classroom::call(const QString &script)
{
    // `m_control` is a QPointer, so after the control is destroyed, calls are dropped.
    if (m_control)
        m_control->runClassroom(script);
}

void Classroom::pageSaid(const QString &state)
{
    // "paused 1" means paused, and any other ending means running.
    if (state.startsWith(QStringLiteral("paused "))) {
        const bool paused = state.endsWith(u'1');
        if (paused != m_paused) {
            m_paused = paused;
            Q_EMIT pausedChanged(paused);
        }
    } else if (state.startsWith(QStringLiteral("zoom "))) {
        // "zoom 2.5" gives 2.5. Text that is not a number gives 0 and is ignored, as is any value
        // at or below zero.
        const double zoom = state.mid(5).toDouble();
        if (zoom > 0 && zoom != m_zoom) {
            m_zoom = zoom;
            Q_EMIT zoomChanged(zoom);
        }
    } else if (state.startsWith(QStringLiteral("tool "))) {
        QString tool = state.mid(5);
        // "tool none" becomes the empty tool, which is the same as the one with no tool.
        if (tool == QStringLiteral("none"))
            tool.clear();
        if (tool != m_tool) {
            m_tool = tool;
            Q_EMIT toolChanged(tool);
        }
    }
}

void Classroom::togglePause()
{
    call(QStringLiteral("togglePause()"));
}

void Classroom::zoomIn()
{
    call(QStringLiteral("zoomStep(1)"));
}

void Classroom::zoomOut()
{
    call(QStringLiteral("zoomStep(-1)"));
}

void Classroom::fitScreen()
{
    call(QStringLiteral("fit()"));
}

void Classroom::rewind()
{
    call(QStringLiteral("rewind()"));
}

void Classroom::step(int direction)
{
    // Any positive direction sends step(1), and zero or a negative one sends step(-1). For
    // example, step(5) sends step(1).
    call(QStringLiteral("step(%1)").arg(direction > 0 ? 1 : -1));
}

void Classroom::toggleTool(const QString &tool)
{
    // When the tool is already on, this sends setTool("") to put it away. `m_tool` changes only
    // once the page reports "tool …".
    call(QStringLiteral("setTool(\"%1\")").arg(m_tool == tool ? QString() : tool));
}

void Classroom::putToolAway()
{
    call(QStringLiteral("setTool(\"\")"));
}

void Classroom::setPenColour(const QColor &colour)
{
    // Only red, green and blue (0–255) are sent, so the colour's alpha is dropped.
    call(QStringLiteral("setColour(\"rgb(%1, %2, %3)\")").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}

void Classroom::clearDrawing()
{
    call(QStringLiteral("clear()"));
}

QString Classroom::picturesFolder()
{
    if (!picturesOverride().isEmpty())
        return picturesOverride();
    // The override wins, so pictures go there whenever one is set.
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/初中数学Zandari");
}

void Classroom::setPicturesFolder(const QString &folder)
{
    picturesOverride() = folder;
}

QString Classroom::pictureName(const QString &movieName, const QDateTime &when)
{
    // For example, "Lesson:1.SWF" loses ".SWF", becomes "Lesson_1", then gets a space, the time as
    // year-month-day and hour.minute.second, and ".png". The time uses dots because ':' would be
    // replaced.
    QString name = movieName;
    if (name.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive))
        name.chop(4);
    // Characters no file name may hold, in this system or the one the picture may go to.
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    // Characters below 0x20 (control characters) are replaced too.
    for (QChar &c : name)
        if (unsafe.contains(c) || c.unicode() < 0x20)
            c = u'_';
    // Trimming after replacement means a name of only blanks becomes empty and takes the fixed
    // fallback name.
    name = name.trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("课件");
    return name + when.toString(QStringLiteral(" yyyy-MM-dd HH.mm.ss")) + QStringLiteral(".png");
}

QString Classroom::savePicture()
{
    // Nothing is grabbed and no notice is shown unless a movie is showing in a view.
    if (!m_control || m_control->showing() != player::FlashControl::Showing::Movie || !m_control->view())
        return {};
    // What is shown: the engine's view, stage and drawing, at the screen's resolution.
    const QPixmap picture = m_control->view()->grab();
    const QString folder = picturesFolder();
    const QString file = folder + u'/' + pictureName(player::FlashControl::movieName(m_control->movie()),
                                                       QDateTime::currentDateTime());
    // Written whole or not at all: no half-written picture is ever seen in the folder.
    QSaveFile out(file);
    // The folder is made first, and a null grab counts as a failure. Every failure shows the same
    // notice naming the folder. Without commit() the file is never put in place.
    if (!QDir().mkpath(folder) || picture.isNull() || !out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG")
        || !out.commit()) {
        showNotice(QStringLiteral("无法保存画面：不能写入文件夹 %1").arg(QDir::toNativeSeparators(folder)));
        return {};
    }
    showNotice(QStringLiteral("画面已保存：%1").arg(QDir::toNativeSeparators(file)));
    return file;
}

void Classroom::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setAccessibleName(text);
    QWidget *over = m_notice->parentWidget();
    // The notice is the parent's width less 40, at most 720 and at least 200. A 1000-pixel parent
    // gives 720, a 300-pixel parent gives 260, and a 150-pixel parent gives 200. It is centred and
    // sits 40 pixels above the bottom.
    const int width = qMin(over->width() - 40, 720);
    m_notice->setFixedWidth(qMax(width, 200));
    m_notice->adjustSize();
    m_notice->move((over->width() - m_notice->width()) / 2, over->height() - m_notice->height() - 40);
    m_notice->show();
    m_notice->raise();
    // The timer is tied to the label and checks the text. A newer notice shown in the meantime has
    // different text, so the older timer leaves it up.
    QTimer::singleShot(NoticeMs, m_notice, [notice = m_notice, text] {
        if (notice->text() == text)
            notice->hide();
    });
}

QString Classroom::notice() const
{
    // Empty while no notice is visible, even though the label keeps its last text.
    return m_notice->isVisible() ? m_notice->text() : QString();
}

} // namespace classroom
