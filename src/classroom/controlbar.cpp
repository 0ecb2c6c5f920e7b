/*
 * Shows a bar of large buttons along the bottom of the full-screen interior. Each button runs a
 * Classroom action, or leaves full screen. Classroom's pausedChanged and toolChanged signals keep
 * the pause label and the tool buttons' checked state in step with the page. An application-wide
 * filter on mouse moves inside the interior brings the bar up when the pointer reaches the bottom
 * edge, and hides it when the pointer goes above it. A single-shot idle timer also hides it, as
 * does leaving full screen.
 */
#include "classroom/controlbar.h"

#include "classroom/classroom.h"
#include "player/fullscreen.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QToolButton>

namespace classroom {

// A child of the interior, so place() can set its geometry in the interior's coordinates.
ControlBar::ControlBar(Classroom *classroom, player::FullScreen *fullScreen, QWidget *interior)
    : QWidget(interior), m_classroom(classroom), m_fullScreen(fullScreen), m_interior(interior)
{
    setObjectName(QStringLiteral("controlBar"));
    setAccessibleName(QStringLiteral("课件控制"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#controlBar { background: rgba(20, 20, 20, 210); }"
        "QToolButton { color: white; background: rgba(255, 255, 255, 30); border: 1px solid rgba(255, 255, 255, 90);"
        " border-radius: 6px; font-size: 14pt; padding: 4px 8px; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 70); }"
        "QToolButton:checked { background: rgba(255, 200, 0, 150); color: black; }"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setSpacing(8);

    // The order of these add() calls is the order in m_buttons, which place() lays out left to
    // right and row by row. Each button's object name is its first label, which button() looks up.
    add(QStringLiteral("暂停"), QStringLiteral("Ctrl+P"), [classroom] { classroom->togglePause(); });
    add(QStringLiteral("回到开头"), QStringLiteral("Ctrl+R"), [classroom] { classroom->rewind(); });
    add(QStringLiteral("后退一帧"), QStringLiteral("Ctrl+←"), [classroom] { classroom->step(-1); });
    add(QStringLiteral("前进一帧"), QStringLiteral("Ctrl+→"), [classroom] { classroom->step(1); });
    add(QStringLiteral("放大"), QStringLiteral("Ctrl+="), [classroom] { classroom->zoomIn(); });
    add(QStringLiteral("缩小"), QStringLiteral("Ctrl+-"), [classroom] { classroom->zoomOut(); });
    add(QStringLiteral("适合屏幕"), QStringLiteral("Ctrl+0"), [classroom] { classroom->fitScreen(); });
    add(QStringLiteral("画笔"), QStringLiteral("Ctrl+D"), [classroom] { classroom->toggleTool(QStringLiteral("pen")); }, true);
    // Each swatch sets the colour and turns the pen on only if it is not on already. A swatch
    // therefore never puts the pen away, as toggleTool would.
    for (const auto &[name, colour] : {std::pair{QStringLiteral("红色"), QColor(255, 0, 0)},
                                       std::pair{QStringLiteral("蓝色"), QColor(0, 0, 255)},
                                       std::pair{QStringLiteral("黑色"), QColor(0, 0, 0)}}) {
        QToolButton *swatch = add(name, QString(), [classroom, colour] {
            classroom->setPenColour(colour);
            if (classroom->tool() != QStringLiteral("pen"))
                classroom->toggleTool(QStringLiteral("pen"));
        });
        swatch->setToolTip(QStringLiteral("画笔用%1").arg(name));
        swatch->setAccessibleName(QStringLiteral("%1画笔").arg(name));
        // Only the text is cleared; the object name stays the colour's name, so button() still
        // finds it and the background shows the colour.
        swatch->setText(QString());
        swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; }").arg(colour.name()));
    }
    add(QStringLiteral("荧光笔"), QStringLiteral("Ctrl+H"), [classroom] { classroom->toggleTool(QStringLiteral("highlighter")); }, true);
    // The eraser has no key of its own, so its tooltip says how to put it down instead.
    add(QStringLiteral("橡皮"), QString(), [classroom] { classroom->toggleTool(QStringLiteral("eraser")); }, true)
        ->setToolTip(QStringLiteral("橡皮：擦去整条笔迹（Esc 放下）"));
    add(QStringLiteral("清除笔迹"), QStringLiteral("Ctrl+E"), [classroom] { classroom->clearDrawing(); });
    add(QStringLiteral("保存画面"), QStringLiteral("Ctrl+S"), [classroom] { classroom->savePicture(); });
    add(QStringLiteral("退出全屏"), QStringLiteral("Esc"), [fullScreen] { fullScreen->leave(); });

    connect(classroom, &Classroom::pausedChanged, this, &ControlBar::showState);
    connect(classroom, &Classroom::toolChanged, this, &ControlBar::showState);
    // Leaving full screen hides the bar at once, without waiting for the idle timer.
    connect(fullScreen, &player::FullScreen::activeChanged, this, [this](bool active) {
        if (!active)
            conceal();
    });
    // Started by reveal() and restarted by each mouse move over the visible bar; when it fires,
    // the bar hides.
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &ControlBar::conceal);
    hide();
    qApp->installEventFilter(this);
}

QToolButton *ControlBar::add(const QString &name, const QString &key, const std::function<void()> &run, bool checkable)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(name);
    button->setAccessibleName(name);
    // With a key, the tooltip reads "name（key）"; without one, it is just the name.
    button->setToolTip(key.isEmpty() ? name : QStringLiteral("%1（%2）").arg(name, key));
    // A click toggles the check at once. showState() later sets it from the tool the page reports.
    button->setCheckable(checkable);
    button->setMinimumSize(ButtonSize, ButtonSize);
    // The keyboard stays with the movie.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, [run] { run(); });
    m_buttons << button;
    return button;
}

QToolButton *ControlBar::button(const QString &name) const
{
    // Null for an unknown name. The pause button keeps its object name while its text switches
    // between pause and resume.
    return findChild<QToolButton *>(name, Qt::FindDirectChildrenOnly);
}

// Runs on each state signal and again in reveal(), so the bar never shows stale state.
void ControlBar::showState()
{
    QToolButton *pause = button(QStringLiteral("暂停"));
    const QString text = m_classroom->isPaused() ? QStringLiteral("继续") : QStringLiteral("暂停");
    pause->setText(text);
    pause->setAccessibleName(text);
    pause->setToolTip(QStringLiteral("%1（Ctrl+P）").arg(text));
    button(QStringLiteral("画笔"))->setChecked(m_classroom->tool() == QStringLiteral("pen"));
    button(QStringLiteral("荧光笔"))->setChecked(m_classroom->tool() == QStringLiteral("highlighter"));
    button(QStringLiteral("橡皮"))->setChecked(m_classroom->tool() == QStringLiteral("eraser"));
}

void ControlBar::place()
{
    // One row where the screen is wide enough, else two.
    auto *grid = static_cast<QGridLayout *>(layout());
    // Worked example: 16 buttons, each hinting 70 pixels, need 24 + 16 × 78 = 1272 pixels. That
    // fits one row in 1920 pixels, but at 1024 pixels it becomes two rows.
    int wanted = grid->contentsMargins().left() + grid->contentsMargins().right();
    for (QToolButton *button : m_buttons)
        wanted += button->sizeHint().width() + grid->spacing();
    const int rows = wanted <= m_interior->width() ? 1 : 2;
    // Rounded up: 16 buttons in 2 rows give 8 per row.
    const int perRow = int((m_buttons.size() + rows - 1) / rows);
    for (QToolButton *button : m_buttons)
        grid->removeWidget(button);
    for (int i = 0; i < m_buttons.size(); ++i)
        grid->addWidget(m_buttons[i], i / perRow, i % perRow);
    // The buttons keep their own widths; what is left stays on the right.
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->setColumnStretch(column, column == perRow ? 1 : 0);
    grid->setColumnStretch(perRow, 1);
    // Activating makes sizeHint() reflect the new rows before the height is read.
    grid->activate();
    const int height = sizeHint().height();
    // The bar spans the interior's full width and sits on its bottom edge.
    setGeometry(0, m_interior->height() - height, m_interior->width(), height);
}

void ControlBar::reveal()
{
    // Outside full screen, reveal() does nothing, so the bar never shows in the window.
    if (!m_fullScreen->isActive())
        return;
    showState();
    place();
    show();
    raise();
    // The bar hides after the same idle interval as the pointer.
    m_idle.start(player::FullScreen::pointerIdleMs());
}

void ControlBar::conceal()
{
    m_idle.stop();
    hide();
}

bool ControlBar::eventFilter(QObject *watched, QEvent *event)
{
    // This filter never consumes an event; it only watches full-screen mouse moves.
    if (event->type() != QEvent::MouseMove || !m_fullScreen->isActive())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // The bar's own buttons are inside the interior, so moves over them count too.
    if (!widget || (widget != m_interior && !m_interior->isAncestorOf(widget)))
        return false;
    const QPoint at = m_interior->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    if (isVisible()) {
        // Above the bar's top, the bar hides. Anywhere on it, the idle timer starts again.
        if (at.y() < y())
            conceal();
        else
            m_idle.start(player::FullScreen::pointerIdleMs());
    } else if (at.y() >= m_interior->height() - Edge) {
        reveal();
    }
    return false;
}

} // namespace classroom
