/*
 * Builds the lesson-list windows, fixed clients of 9780 by 7500 twips with twenty title labels
 * placed by slot over a background that ListClient paints. defineWindows registers one
 * LessonListForm factory per catalogue window with the registry. openForChapter shows the form and
 * then sets its caption. Clicking a label plays its slot's movie through app::runHandler and
 * player::playMovie. Placeholder slots get a label but no click handler.
 */
#include "lessons/lessonlist.h"

#include "app/errors.h"
#include "app/twips.h"
#include "catalogue/catalogue.h"
#include "player/playerwindow.h"
#include "resources/images.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>

namespace lessons {

ListClient::ListClient(bool repeatDown) : m_repeatDown(repeatDown)
{
    // The window role takes the button colour, so the auto-filled area that the unscaled picture
    // leaves uncovered matches the button face.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    setCursor(images::birdPointer());
}

void ListClient::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap &picture = images::lessonListBackground();
    // The logical height keeps the tiles touching on high-DPI pixmaps; a zero height ends the loop
    // through step > 0 instead of looping forever.
    const int step = picture.deviceIndependentSize().toSize().height();
    painter.drawPixmap(QPoint(0, 0), picture);
    for (int y = step; m_repeatDown && step > 0 && y < height(); y += step)
        painter.drawPixmap(QPoint(0, y), picture);
}

int rowTop(int row)
{
    // Rows 1 to 9 are 546 twips apart; row 10 stands 552 below row 9.
    return row < 10 ? 720 + 546 * (row - 1) : 5640 + 546 * (row - 10);
}

LessonLabel::LessonLabel(const QString &window, int slot, QWidget *parent)
    : LessonLabel(catalogue::lesson(window, slot).title, parent)
{
    m_window = window;
    m_slot = slot;
    setObjectName(QStringLiteral("Label%1").arg(slot));
    // Slots 1 to 10 fill the left column and 11 to 20 the right; slot 13 gives row 12 % 10 + 1 =
    // 3, with its top at 720 + 546·2 = 1812 twips.
    const int row = (slot - 1) % 10 + 1;
    setGeometry(app::twipsRect(slot <= 10 ? LeftColumn : RightColumn, rowTop(row), LabelWidth, LabelHeight));
}

LessonLabel::LessonLabel(const QString &text, QWidget *parent) : QLabel(parent), m_slot(0)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Serif CJK"), QStringLiteral("AR PL UMing CN"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    font.setWeight(QFont::Bold);
    setFont(font);
    setCursor(images::handPointer());
}

void LessonLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; any other press disarms an earlier one.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LessonLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label or with another button cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

void LessonLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is no click of its own.
    m_pressed = false;
    event->accept();
}

QWidget *LessonListForm::build()
{
    auto *client = new ListClient();
    client->setFixedSize(app::twipsToPixels(ListClientWidth), app::twipsToPixels(ListClientHeight));
    for (int slot = 1; slot <= catalogue::SlotsPerWindow; ++slot) {
        auto *label = new LessonLabel(id(), slot, client);
        const catalogue::Lesson lesson = catalogue::lesson(id(), slot);
        if (lesson.isPlaceholder())
            continue;  // shown, but a click does nothing
        // The movie path is copied into the lambda, so it outlives the local lesson; the label is
        // the context, so the connection ends with the label.
        QObject::connect(label, &LessonLabel::clicked, label, [path = lesson.moviePath] {
            app::runHandler([&path] { player::playMovie(path); });
        });
    }
    return client;
}

void LessonListForm::configureChild(QMdiSubWindow *frame)
{
    frame->setWindowTitle(QStringLiteral("Form1"));
    // Fixed single frame, close button only, no icon. The close button is drawn only for a
    // window that has a system menu.
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // A transparent icon hides the default one while the system-menu hint, needed for the close
    // button, stays.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    frame->setWindowIcon(QIcon(none));
    frame->setFixedSize(frame->sizeHint());
}

void defineWindows()
{
    for (const QString &window : catalogue::lessonWindows())
        app::Registry::instance().define(window, [window] { return std::make_unique<LessonListForm>(window); });
}

void openForChapter(const QString &window, const QString &title)
{
    app::Form &form = app::ref(window);
    form.show();
    // The caption is set after show, because show builds the form on first use.
    form.setCaption(title);
}

} // namespace lessons
