// The classroom tools of the player window, in the window and in full screen: keys to pause and
// resume a lesson, go back to its first frame, step one frame back or forward, draw over it (pen,
// highlighter, eraser), clear the drawing and keep a picture of what is shown. They live in keys
// that no menu lists and in a layer over the movie (the host page's drawing layer); the movie
// keeps every other key.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QKeyEvent;
class QWidget;

namespace player {
class FlashControl;
} // namespace player

namespace classroom {

class Classroom : public QObject {
    Q_OBJECT
public:
    // `keysOn`: the widget whose children take the keys (the player window's interior, which
    // goes to full screen and back with the movie). The object lives as long as the control.
    Classroom(player::FlashControl *control, QWidget *keysOn);
    ~Classroom() override;

    bool isPaused() const { return m_paused; }
    QString tool() const { return m_tool; }  // "", "pen", "highlighter" or "eraser"

    double zoom() const { return m_zoom; }

    void togglePause();
    // Zoom in steps up to 4×, about the middle of the view; back to the whole stage.
    void zoomIn();
    void zoomOut();
    void fitScreen();
    void rewind();
    void step(int direction);
    // Turns the tool on, or off when it is on already.
    void toggleTool(const QString &tool);
    void putToolAway();
    void setPenColour(const QColor &colour);
    void clearDrawing();
    // Writes a PNG of what the movie control shows (stage and drawing, at the screen's
    // resolution) into the user's Pictures folder, under 初中数学Zandari/, named after the lesson
    // and the time; a short notice over the movie says where, or why it could not be written.
    // Returns the file written, or empty.
    QString savePicture();

    // Where pictures go ($XDG_PICTURES_DIR/初中数学Zandari); tests put them elsewhere.
    static QString picturesFolder();
    static void setPicturesFolder(const QString &folder);
    // The file name for a picture of `movieName` taken at `when`.
    static QString pictureName(const QString &movieName, const QDateTime &when);
    // The notice's text, while one is shown.
    QString notice() const;

Q_SIGNALS:
    void pausedChanged(bool paused);
    void toolChanged(const QString &tool);
    void zoomChanged(double zoom);

protected:
    // The keys are taken before the movie sees them: the web engine claims some of them (Ctrl+H
    // deletes backwards, Ctrl+Left moves by a word) before any shortcut of the window is asked.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void call(const QString &script);
    void pageSaid(const QString &state);
    void showNotice(const QString &text);
    // The action of a key pressed in the interior, if it is one of ours.
    std::function<void()> actionFor(const QKeyEvent *key) const;

    QPointer<player::FlashControl> m_control;
    QPointer<QWidget> m_keysOn;
    QLabel *m_notice = nullptr;
    bool m_paused = false;
    double m_zoom = 1;
    QString m_tool;
};

} // namespace classroom
