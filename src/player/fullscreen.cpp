/*
 * F11 swaps the child window's interior between being the frame's widget and a frameless top-level
 * window covering the frame's screen, while an empty widget holds its place in the frame. While
 * active, the object filters events for the whole application. Mouse moves over the interior
 * restart a single-shot timer that blanks the pointer with an override cursor. A close of the
 * interior becomes leaving full screen and then closing the main window. Main-window actions with
 * shortcuts are lent to the interior on entry and taken back on leaving.
 */
#include "player/fullscreen.h"

#include "player/flashcontrol.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShortcut>

namespace player {

namespace {
// Shared by every instance, in milliseconds; it is read each time the timer starts, so a change
// applies from the next start.
int pointerIdle = 3000;
}

void FullScreen::setPointerIdleMs(int ms)
{
    pointerIdle = ms;
}

int FullScreen::pointerIdleMs()
{
    return pointerIdle;
}

// Being the interior's child ties this object's life to the interior's; frame and interior are
// held as QPointers and checked before use.
FullScreen::FullScreen(QMdiSubWindow *frame, QWidget *interior) : QObject(interior), m_frame(frame), m_interior(interior)
{
    auto *toggleKey = new QShortcut(QKeySequence(Qt::Key_F11), interior);
    toggleKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toggleKey, &QShortcut::activated, this, &FullScreen::toggle);
    // Esc belongs to the movie, except in full screen.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), interior);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    escape->setEnabled(false);
    connect(escape, &QShortcut::activated, this, [this] { leave(); });
    // Esc is enabled only between enter() and leave(), through activeChanged.
    connect(this, &FullScreen::activeChanged, escape, &QShortcut::setEnabled);

    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &FullScreen::hidePointer);
}

FullScreen::~FullScreen()
{
    // The override cursor is application-wide, so it is restored here if this object blanked it.
    showPointer();
    qApp->removeEventFilter(this);
}

void FullScreen::toggle()
{
    if (m_active)
        leave();
    else
        enter();
}

void FullScreen::enter()
{
    if (m_active || !m_frame || !m_interior)
        return;
    // Read before reparenting, so it is the screen the child window is on.
    QScreen *screen = m_frame->screen();
    m_active = true;
    // The window keeps its place and state, with a stand-in for its interior meanwhile.
    m_standIn = new QWidget;
    m_frame->setWidget(m_standIn);
    m_interior->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    m_interior->setWindowTitle(m_frame->windowTitle());
    m_interior->setWindowIcon(m_frame->windowIcon());
    if (screen)
        m_interior->setGeometry(screen->geometry());
    // The main window's keys (Shift+F7, Shift+F8, …) work in full screen as well.
    if (QWidget *main = m_frame->window()) {
        // Each QAction under the main window with a non-empty shortcut is added to the interior,
        // so its keys fire in the separate top-level window; QPointers let leave() skip actions
        // deleted meanwhile.
        for (QAction *action : main->findChildren<QAction *>()) {
            if (!action->shortcut().isEmpty()) {
                m_interior->addAction(action);
                m_borrowed << action;
            }
        }
    }
    m_interior->installEventFilter(this);
    // The application filter also sees mouse moves sent to the interior's children; the interior's
    // own filter catches its Close.
    qApp->installEventFilter(this);
    m_interior->showFullScreen();
    m_interior->raise();
    m_interior->activateWindow();
    focusMovie();
    m_idle.start(pointerIdle);
    Q_EMIT activeChanged(true);
}

void FullScreen::leave(bool refocus)
{
    // A second call does nothing, so Esc, F11, closing and the destructor may all end full screen.
    if (!m_active)
        return;
    m_active = false;
    m_idle.stop();
    showPointer();
    qApp->removeEventFilter(this);
    if (m_interior) {
        m_interior->removeEventFilter(this);
        for (const QPointer<QAction> &action : std::as_const(m_borrowed))
            if (action)
                m_interior->removeAction(action);
    }
    m_borrowed.clear();
    if (m_frame && m_interior) {
        m_frame->setWidget(m_interior);
        // refocus is false when the window is closing (from eventFilter), so the interior is not
        // shown or activated again.
        if (refocus) {
            m_interior->show();
            if (QWidget *main = m_frame->window())
                main->activateWindow();
            focusMovie();
        }
    }
    // Deleted only after the interior has left it; the QPointer may already be null.
    delete m_standIn.data();
    Q_EMIT activeChanged(false);
}

void FullScreen::focusMovie()
{
    if (auto *movie = m_interior ? m_interior->findChild<FlashControl *>() : nullptr)
        movie->setFocus(Qt::OtherFocusReason);
}

void FullScreen::hidePointer()
{
    // Guarded so this object pushes at most one override cursor, matched by the single restore in
    // showPointer().
    if (m_pointerHidden || !m_active)
        return;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    m_pointerHidden = true;
}

void FullScreen::showPointer()
{
    if (!m_pointerHidden)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_pointerHidden = false;
}

bool FullScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_active)
        return false;
    if (watched == m_interior && event->type() == QEvent::Close) {
        // Closed from full screen (Alt+F4): as the same key does on the main window.
        event->ignore();
        // The main window is taken before leave(false) reparents the interior. Its close is
        // queued, so it runs after this event, and returning true keeps the interior open.
        QPointer<QWidget> main = m_frame ? m_frame->window() : nullptr;
        leave(false);
        if (main)
            QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only moves over the interior or its descendants restart the timer.
        if (widget && m_interior && (widget == m_interior || m_interior->isAncestorOf(widget))) {
            showPointer();
            m_idle.start(pointerIdle);
        }
    }
    return false;
}

} // namespace player
