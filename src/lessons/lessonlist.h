// The lesson-list windows "mivo01" … "mivo04": twenty lesson titles over a background picture,
// in two columns of ten. Clicking a title plays its lesson in the player window.
#pragma once

#include "app/registry.h"

#include <QLabel>

namespace lessons {

// One lesson title. The whole label rectangle takes the click; a double click counts once.
class LessonLabel : public QLabel {
    Q_OBJECT
public:
    LessonLabel(const QString &window, int slot, QWidget *parent);
    // A label in the same style for any text (lists of folders the user opened).
    LessonLabel(const QString &text, QWidget *parent);
    int slot() const { return m_slot; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_window;
    int m_slot;
    bool m_pressed = false;
};

class LessonListForm : public app::Form {
public:
    explicit LessonListForm(const QString &id) : app::Form(id) {}
    bool isChild() const override { return true; }

protected:
    QWidget *build() override;
    void configureChild(QMdiSubWindow *frame) override;
};

// Registers the four lesson-list windows with the window registry.
void defineWindows();

// Opens a lesson-list window for a chapter: shows it (building it on first use), then sets its
// caption to the chapter's title.
void openForChapter(const QString &window, const QString &title);

// Top edge of a row (1 … 10), in twips; rows past 10 follow at the same distance.
int rowTop(int row);

// The list windows' layout, in twips.
constexpr int ListClientWidth = 9780, ListClientHeight = 7500;
constexpr int LabelWidth = 3735, LabelHeight = 255;
constexpr int LeftColumn = 840, RightColumn = 5160;

// The list windows' client area: the picture at its top-left corner, unscaled, on the
// button-face colour; repeated down a list taller than the window when asked to.
class ListClient : public QWidget {
public:
    explicit ListClient(bool repeatDown = false);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_repeatDown;
};

} // namespace lessons
