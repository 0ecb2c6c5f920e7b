// Shared helpers for the GUI tests: a temporary drive C: with fixture movies, the window
// registry reset between cases, pixel checks on what a widget shows, and modal boxes.
#pragma once

#include "swf/swfwriter.h"

#include <QUrl>
#include <QVariant>

namespace player {
class FlashControl;
}
class QWebEnginePage;

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace testing {

// A temporary folder that stands for drive C: while it lives (sets ZANDARI_DRIVE_C).
class TempDrive {
public:
    TempDrive();
    ~TempDrive();
    QString root() const { return m_dir.path(); }
    // Writes a file at a Windows path on drive C: ("c:\a\b.swf"), creating its folders.
    QString put(const QString &windowsPath, const QByteArray &bytes);
    QString putMovie(const QString &windowsPath, swf::Rgb colour) { return put(windowsPath, swf::solidMovie(colour)); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// The colour of a widget's pixel at a fraction of its size (0.5, 0.5 = centre), from grab().
QColor pixelAt(QWidget *widget, double fx = 0.5, double fy = 0.5);
bool sameColour(const QColor &a, const QColor &b, int tolerance = 24);
// Waits until the widget shows the colour at the given spot; false on time-out.
bool waitForColour(QWidget *widget, const QColor &colour, int timeoutMs = 20000, double fx = 0.5, double fy = 0.5);

// Watches for a modal widget (polling) while the test runs a command that opens one; hands it
// to `inspect`, then closes it (accept). seen() tells whether one appeared in time.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget *)> inspect, int timeoutMs = 10000);
    ~ModalWatcher();
    ModalWatcher(const ModalWatcher &) = delete;
    ModalWatcher &operator=(const ModalWatcher &) = delete;
    bool seen() const { return *m_seen; }

private:
    std::shared_ptr<bool> m_seen = std::make_shared<bool>(false);
    QPointer<QTimer> m_timer;
};

// Defines the program's windows (once) and resets the registry to its start state; closing the
// last window then does nothing (a test that cares sets its own handler).
void resetWindows();

// Receives the addresses the desktop would open in the browser (install it with
// QDesktopServices::setUrlHandler(scheme, &catcher, "open")).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// The movie control of a window ("denglu" or "flash"), loading the window if needed.
player::FlashControl *movieControl(const QString &windowId);

// Shows the main window (as 进入 does) and returns it.
QWidget *openMainWindow();
// Triggers a menu entry of the main window by its name.
void trigger(const QString &entry);

// Files by the bytes of their names (names in GBK, as unpacked from Windows archives, cannot go
// through a QString path): writes a file, makes a folder, removes a whole tree.
bool writeNative(const QByteArray &path, const QByteArray &bytes);
bool makeFolderNative(const QByteArray &path);
void removeTreeNative(const QByteArray &path);

// Runs a script in a page and returns what it gave back (an invalid value when nothing came
// back within the time).
QVariant pageResult(QWebEnginePage *page, const QString &script, int timeoutMs = 20000);

// The engine's host page in a view of its own (shown, at `size`), loaded with the page's
// options in `query` (e.g. "shortcuts=off"): for tests that drive the page's script directly.
class HostPage {
public:
    explicit HostPage(const QString &query = QString(), QSize size = QSize(400, 300));
    ~HostPage();
    // Whether the page loaded.
    bool loaded() const { return m_loaded; }
    QVariant run(const QString &script) { return pageResult(m_page, script); }
    // Asks the page to play `movie`, after running `before` (e.g. "zandariClock.hold();").
    void load(const QUrl &movie, const QString &before = QString());

private:
    std::unique_ptr<QWidget> m_view;
    QWebEnginePage *m_page = nullptr;
    bool m_loaded = false;
};

// A distinct, well-separated colour for fixture movie number n.
swf::Rgb fixtureColour(int n);
inline QColor toQColor(swf::Rgb c) { return QColor(c.r, c.g, c.b); }

} // namespace testing

namespace testing {
// Registers the engine's URL scheme; must run before the QApplication exists.
void prepareEngine();
// Destroys every window before the application object goes.
void shutdownWindows();
} // namespace testing

// Like QTEST_MAIN, for tests that show movies: the engine is prepared before the application.
#define ZANDARI_GUI_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        testing::prepareEngine();                                                                  \
        QApplication app(argc, argv);                                                              \
        app.setQuitOnLastWindowClosed(false);                                                      \
        QTEST_DISABLE_KEYPAD_NAVIGATION                                                            \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int status = QTest::qExec(&tc, argc, argv);                                          \
        testing::shutdownWindows();                                                                \
        return status;                                                                             \
    }
