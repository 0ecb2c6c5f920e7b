// The movie-player control: plays SWF movies in the Flash emulator. A host window creates it
// from its design-time settings (the control's persisted-state stream), sets Movie to an absolute
// Windows path, which loads and starts the movie, and places it. When the movie cannot be
// played, the control shows a message in its own area instead.
#pragma once

#include "player/flashstate.h"
#include "player/swfcheck.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QWebEngineView;

namespace player {

class EnginePage;

class FlashControl : public QWidget {
    Q_OBJECT
public:
    // Raises the run-time error "cannot create object" when the settings stream is not valid or
    // the emulator is not installed.
    explicit FlashControl(const QByteArray &persistedState, QWidget *parent = nullptr);
    ~FlashControl() override;

    // The Movie property: setting it loads the movie, replacing the one shown, and starts it
    // (the Play setting is on).
    void setMovie(const QString &windowsPath);
    QString movie() const { return m_movie; }
    // Plays the current movie.
    void play();
    // Calls the host page's classroom tools (`script` is a call on window.zandariClassroom) while
    // a movie is shown.
    void runClassroom(const QString &script);

    const FlashSettings &settings() const { return m_settings; }

    // What the control shows: nothing yet, a movie, or a message.
    enum class Showing { Nothing, Movie, Message };
    Showing showing() const { return m_showing; }
    // The text of the message shown, if any.
    QString messageText() const;

    // What accessibility tools are told the control shows: the lesson's title without its
    // arrow for a lesson of the course, else the movie's file name; the message when one is
    // shown.
    static QString movieName(const QString &windowsPath);

    // Hands the engine page back for the next control, at once (the window is closing).
    void releaseEngine();

    QWebEngineView *view() const { return m_view; }
    EnginePage *page() const { return m_page; }

Q_SIGNALS:
    // The control, or the movie inside it, took the keyboard focus.
    void focusGained();
    // Movie was set (every time, also to the path it already had).
    void movieSet(const QString &windowsPath);
    // The movie's first frame is on screen.
    void firstFrameShown(const QString &windowsPath);
    // The host page's classroom tools changed state ("paused 0|1", "tool NAME").
    void classroomSaid(const QString &state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void pageLoaded(bool ok);
    void startMovie();
    void engineEvent(const QString &what, int token);
    void engineCrashed();
    void restartEngine();
    void showMessage(const QString &windowsPath, const QString &lookedFor, MovieCheck::Problem problem);
    QJsonObject engineOptions(const QString &movieUrl) const;
    void setShowing(Showing what);

    FlashSettings m_settings;
    QString m_movie;
    QString m_pendingUrl;
    bool m_pageReady = false;
    bool m_engineLost = false;
    int m_loadToken = 0;
    Showing m_showing = Showing::Nothing;
    QStackedLayout *m_stack = nullptr;
    QWebEngineView *m_view = nullptr;
    EnginePage *m_page = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace player
