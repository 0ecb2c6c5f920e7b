// Full screen for the player window, for a class in front of a projector: F11 puts the
// window's interior, movie and all, on the whole screen the window is on; Esc or F11 bring it
// back into the window. The interior is the same widget all along, so the movie goes on playing
// where it was. In full screen the pointer hides after a while without moving.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAction;
class QMdiSubWindow;
class QWidget;

namespace player {

class FullScreen : public QObject {
    Q_OBJECT
public:
    // `interior`: the child window's interior, which holds the movie control. The object lives
    // as long as the interior (it is its child).
    FullScreen(QMdiSubWindow *frame, QWidget *interior);
    ~FullScreen() override;

    bool isActive() const { return m_active; }
    void enter();
    // Back into the window, exactly as it was. `refocus`: the movie takes the keyboard again
    // (not when the window is closing).
    void leave(bool refocus = true);
    void toggle();

    bool pointerHidden() const { return m_pointerHidden; }
    // How long the pointer may rest before it hides (3 s; tests make it shorter).
    static void setPointerIdleMs(int ms);
    static int pointerIdleMs();

Q_SIGNALS:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hidePointer();
    void showPointer();
    void focusMovie();

    QPointer<QMdiSubWindow> m_frame;
    QPointer<QWidget> m_interior;
    QPointer<QWidget> m_standIn;
    QList<QPointer<QAction>> m_borrowed;
    QTimer m_idle;
    bool m_active = false;
    bool m_pointerHidden = false;
};

} // namespace player
