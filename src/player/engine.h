// The movie engine: the Flash emulator running in a web engine page. One private, in-memory
// profile serves the emulator's files, the host page and the content of drive C: through the
// program's own URL scheme and lets nothing else through: no network request ever leaves it.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QPointer>
#include <QWebEnginePage>

#include <optional>

class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace player {

// A page holding the host page of the emulator. It never navigates away from the host page,
// sends links to web sites to the user's browser, and reports what the page tells it.
class EnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    EnginePage(QWebEngineProfile *profile, QObject *parent);

    // The host page has loaded and can take movies.
    bool isReady() const { return m_ready; }
    // The renderer process behind the page has died; reloadHost() brings it back.
    bool isCrashed() const { return m_crashed; }
    void reloadHost();
    int loads() const { return m_loads; }
    void countLoad() { ++m_loads; }

Q_SIGNALS:
    void readyChanged(bool ready);
    // "frame" (the movie's first frame is on screen) or "panic" (the engine gave up on it), for
    // the load with the given token.
    void movieEvent(const QString &what, int token);
    // The classroom tools changed state ("paused 0|1", "tool NAME").
    void classroomSaid(const QString &state);
    void crashed();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;

private:
    bool m_ready = false;
    bool m_crashed = false;
    int m_loads = 0;
};

class Engine : public QObject {
    Q_OBJECT
public:
    static constexpr const char *Scheme = "zandari";

    // Must run before the QApplication is created.
    static void registerScheme();
    // Adds the engine's command-line flags (no background networking, no first-run work, the
    // emulator's code compiled as it is first used) to QTWEBENGINE_CHROMIUM_FLAGS, sets the
    // engine processes' memory allocator to give freed memory back, and points fontconfig at the
    // program's font families (the Windows names the movies use, mapped to free faces) unless
    // FONTCONFIG_FILE is set already. Must run before the QApplication is created.
    static void prepareEnvironment();
    // The program's fontconfig file, or empty if it cannot be found.
    static QString fontConfigFile();

    static Engine &instance();

    // The folder holding the emulator's files, or empty if they cannot be found.
    static QString engineDir();
    // The program's data file at `relative` (next to the program when it runs from its build
    // folder, else in share/zandari of the installed tree), or empty if it cannot be found. Works before the
    // QApplication exists.
    static QString dataFile(const QString &relative);
    // Whether the emulator's files are present and complete.
    bool available() const;

    QWebEngineProfile *profile() const { return m_profile; }

    // A view for a movie control, showing its own engine page: the warm view kept from a
    // control that went away, if there is one, else a new one. One view and its page (and so
    // one renderer) serve control after control: the intro's goes on to play the lessons.
    // A view and its page always go together: the accessibility objects of a page's content
    // belong to the view it was first shown in and die with that view, so a page that moved
    // on to another view would leave screen readers with objects that no longer exist.
    QWebEngineView *acquireView();
    // Takes back a control's view: its page is cleared and kept warm, the view parked out of
    // sight for the next control; a second spare, or one whose renderer died, is closed.
    void releaseView(QWebEngineView *view);
    static EnginePage *pageOf(QWebEngineView *view);
    // Number of pages alive (in use and spare).
    int pageCount() const { return m_pages; }
    // Closes the spare view, if any, while the application object still exists (at the end of
    // the run). Does nothing if the engine never started.
    static void shutdown();

    // The engine's memory only grows with every movie a page loads. After this many loads the
    // host page is loaded afresh (in the same renderer), which gives that memory back: when
    // its control lets it go, or else before its next movie.
    static constexpr int LoadsBeforeRenewal = 40;
    void noteLoad(EnginePage *page);
    // Reloads the page when it is due; true if it did (the page is then not ready for a while).
    bool renewIfDue(EnginePage *page);

    // The host page every movie control loads.
    static QUrl hostPageUrl();
    // The URL under which the engine reads a file of drive C:, for a Windows path on drive C:, or
    // a loose movie of a folder the user opened (empty for any other path).
    static QUrl movieUrl(const QString &windowsPath);

    // Links a movie opens: http and https go to the user's default browser, the rest is refused.
    static void openLink(const QUrl &url);

    // Reads the movie file at filePath (a file of drive C:) and adapts it for the emulator on a
    // worker thread, while the page makes the emulator's instance for it: when the page then
    // asks for the movie, it is ready. Only the latest movie is kept, until it is asked for.
    void prepareMovie(const QByteArray &filePath);
    void prepareMovie(const QString &filePath);
    // The movie prepared from filePath, taken, if the file is still as it was when it was
    // prepared. Its bytes are empty if the file could not be read then.
    std::optional<QFuture<QByteArray>> takePreparedMovie(const QByteArray &filePath);
    // Movies larger than this are served as they are.
    static constexpr qint64 MaxAdaptedMovie = 64 * 1024 * 1024;

private:
    Engine();
    static Engine *&running();
    QWebEngineProfile *m_profile = nullptr;
    // Where the spare view waits: a widget that is never shown.
    QPointer<QWidget> m_parking;
    QWebEngineView *m_spare = nullptr;
    int m_pages = 0;
    struct Prepared {
        QByteArray path;
        qint64 size = 0;
        qint64 modified = 0;
        QFuture<QByteArray> bytes;
    };
    std::optional<Prepared> m_prepared;
};

} // namespace player
