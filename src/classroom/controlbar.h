// The control bar of the full-screen view: it comes up when the pointer reaches the bottom edge
// of the screen and goes when the pointer leaves it (or rests, as the pointer hides). Big
// buttons, each named for screen readers and with a tooltip that names its key.
#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

class QToolButton;

namespace player {
class FullScreen;
}

namespace classroom {

class Classroom;

class ControlBar : public QWidget {
    Q_OBJECT
public:
    // `interior`: the player window's interior, which goes to full screen with the movie.
    ControlBar(Classroom *classroom, player::FullScreen *fullScreen, QWidget *interior);

    // A button by its name ("暂停", "画笔", …): the name screen readers hear.
    QToolButton *button(const QString &name) const;
    // Shows or hides the bar (only in full screen).
    void reveal();
    void conceal();

    // How close to the bottom edge the pointer brings the bar up, in pixels.
    static constexpr int Edge = 6;
    // The buttons' size: big enough for a finger on a touch board.
    static constexpr int ButtonSize = 56;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *add(const QString &name, const QString &key, const std::function<void()> &run, bool checkable = false);
    void place();
    void showState();

    Classroom *m_classroom;
    player::FullScreen *m_fullScreen;
    QWidget *m_interior;
    QTimer m_idle;
    QList<QToolButton *> m_buttons;
};

} // namespace classroom
