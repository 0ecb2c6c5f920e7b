/*
 * Implements the helpers the GUI tests share. TempDrive points the ZANDARI_DRIVE_C variable at a
 * temporary folder for its lifetime and writes fixture files into it by their Windows paths. The
 * pixel helpers grab a widget and poll until a chosen spot shows a colour. ModalWatcher polls from
 * a timer for the active modal widget, then inspects and accepts it, so a test can run a command
 * that blocks in a nested event loop. The rest reset the window registry, show the main window,
 * trigger menu actions and drive the engine's web host page; prepareEngine must run before the
 * QApplication exists and shutdownWindows before it is destroyed, which is the order
 * ZANDARI_GUI_TEST_MAIN uses.
 */
#include "support/fixtures.h"

#include "app/registry.h"
#include "app/startup.h"
#include "player/contentpath.h"
#include "player/engine.h"
#include "player/flashcontrol.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <ftw.h>
#include <sys/stat.h>

namespace testing {

TempDrive::TempDrive()
{
    // Records both whether the variable was set and its value, so the destructor can tell "unset"
    // from "set to empty" and restore exactly that.
    m_hadPrevious = qEnvironmentVariableIsSet("ZANDARI_DRIVE_C");
    m_previous = qgetenv("ZANDARI_DRIVE_C");
    qputenv("ZANDARI_DRIVE_C", m_dir.path().toUtf8());
}

TempDrive::~TempDrive()
{
    if (m_hadPrevious)
        qputenv("ZANDARI_DRIVE_C", m_previous);
    else
        qunsetenv("ZANDARI_DRIVE_C");
}

// Maps the Windows path through driveCComponents onto the temporary folder and creates the missing
// folders; "c:\gone\lesson.swf" becomes root + "/gone/lesson.swf". Any failure to write ends the
// run through qFatal.
QString TempDrive::put(const QString &windowsPath, const QByteArray &bytes)
{
    const QStringList parts = player::driveCComponents(windowsPath);
    Q_ASSERT(!parts.isEmpty());
    const QString path = m_dir.path() + u'/' + parts.join(u'/');
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// Returns an invalid QColor if the grab is empty; the fractions are scaled and clamped, so fx =
// 1.0 on a 400-pixel-wide image gives x = 400, clamped to 399.
QColor pixelAt(QWidget *widget, double fx, double fy)
{
    const QImage image = widget->grab().toImage();
    if (image.isNull())
        return {};
    const int x = std::clamp(int(image.width() * fx), 0, image.width() - 1);
    const int y = std::clamp(int(image.height() * fy), 0, image.height() - 1);
    return image.pixelColor(x, y);
}

// Each channel must be within the tolerance on its own; alpha is not compared.
bool sameColour(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Polls every 100 ms with qWait, which processes events so the widget can repaint; when
// ZANDARI_TEST_DUMP is set, the last grab is saved as an image after a timeout.
bool waitForColour(QWidget *widget, const QColor &colour, int timeoutMs, double fx, double fy)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (widget && sameColour(pixelAt(widget, fx, fy), colour))
            return true;
        QTest::qWait(100);
    }
    if (widget && qEnvironmentVariableIsSet("ZANDARI_TEST_DUMP"))
        widget->grab().save(QStringLiteral("/tmp/zandari-last-wait.png"));
    return false;
}

ModalWatcher::ModalWatcher(std::function<void(QWidget *)> inspect, int timeoutMs)
{
    // Parented to qApp and polling every 50 ms, so it keeps running inside the nested event loop
    // of a command that blocks.
    auto *timer = new QTimer(qApp);
    m_timer = timer;
    QElapsedTimer started;
    started.start();
    timer->setInterval(50);
    // Captures the shared seen flag rather than the watcher, so the lambda never reaches back into
    // the watcher object.
    QObject::connect(timer, &QTimer::timeout, timer, [seen = m_seen, timer, started, inspect, timeoutMs] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            *seen = true;
            // The timer is stopped and queued for deletion before inspect runs, so it cannot fire
            // again while inspect or the dialog is still running.
            timer->stop();
            timer->deleteLater();
            inspect(modal);
            // Accepting a still-visible dialog (QMessageBox included) ends its nested loop, so the
            // command that opened it returns.
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                if (dialog->isVisible())
                    dialog->done(QDialog::Accepted);
            return;
        }
        // With no modal after timeoutMs, polling stops and seen() stays false.
        if (started.elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

ModalWatcher::~ModalWatcher()
{
    // The QPointer is null once the timer has been deleted, making this a no-op; otherwise it
    // stops a watcher that is still polling.
    delete m_timer.data();
}

void resetWindows()
{
    // Windows are defined once per process; the registry is reset on every call.
    static bool defined = false;
    if (!defined) {
        app::defineWindows();
        defined = true;
    }
    app::Registry::instance().reset();
    // Closing the last window must not end the test run.
    app::Registry::instance().setAllClosedHandler([] {});
}

} // namespace testing

namespace testing {
void prepareEngine()
{
    // Registers the engine's URL scheme, which must happen before the QApplication exists.
    player::Engine::registerScheme();
    player::Engine::prepareEnvironment();
}
} // namespace testing

namespace testing {
void shutdownWindows()
{
    // Destroys the windows before the engine shuts down.
    app::Registry::instance().reset();
    player::Engine::shutdown();
}
} // namespace testing

namespace testing {
QWidget *openMainWindow()
{
    // Activating the main window lets key presses sent in tests reach its shortcuts.
    app::Form &main = app::ref(QStringLiteral("MDIForm1"));
    main.show();
    QApplication::setActiveWindow(main.window());
    return main.window();
}

void trigger(const QString &entry)
{
    // A misspelt entry name ends the run through qFatal instead of failing later on a null action.
    auto *action = app::ref(QStringLiteral("MDIForm1")).window()->findChild<QAction *>(entry);
    if (!action)
        qFatal("no menu entry %s", qPrintable(entry));
    action->trigger();
}

// runJavaScript answers asynchronously; qWaitFor keeps processing events until the callback runs
// or timeoutMs passes, and a timeout gives an invalid QVariant.
QVariant pageResult(QWebEnginePage *page, const QString &script, int timeoutMs)
{
    QVariant value;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &v) {
        value = v;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, timeoutMs) ? value : QVariant();
}

// The view is owned by m_view and the page is its child, so both go with the HostPage; the page
// uses the engine's profile and gets up to 30 s to finish loading.
HostPage::HostPage(const QString &query, QSize size)
{
    auto *view = new QWebEngineView;
    m_view.reset(view);
    view->resize(size);
    m_page = new QWebEnginePage(player::Engine::instance().profile(), view);
    view->setPage(m_page);
    view->show();
    QUrl url = player::Engine::hostPageUrl();
    url.setQuery(query);
    bool done = false, ok = false;
    const auto finished = QObject::connect(m_page, &QWebEnginePage::loadFinished, [&](bool loaded) {
        ok = loaded;
        done = true;
    });
    m_page->load(url);
    m_loaded = QTest::qWaitFor([&] { return done; }, 30000) && ok;
    // Disconnected so that later loads do not write to this constructor's locals.
    QObject::disconnect(finished);
}

HostPage::~HostPage() = default;

// The movie address is JSON-encoded as {"u": ...} so that quotes and backslashes arrive escaped
// inside the script, which reads back its .u field.
void HostPage::load(const QUrl &movie, const QString &before)
{
    const QString url = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("u"), movie.toString()}})
                                              .toJson(QJsonDocument::Compact));
    run(before + QStringLiteral("zandari.load(%1.u, {autoplay: 'on'}, 1);").arg(url));
}

// n = 1 gives hue 137 and value 230, n = 2 hue 274 and value 150, n = 3 hue 411 % 360 = 51 and
// value 230.
swf::Rgb fixtureColour(int n)
{
    // Walk the hue circle in large steps; vary lightness so neighbours differ strongly.
    const QColor c = QColor::fromHsv((n * 137) % 360, 200, n % 2 ? 230 : 150);
    return {quint8(c.red()), quint8(c.green()), quint8(c.blue())};
}
} // namespace testing

namespace testing {
player::FlashControl *movieControl(const QString &windowId)
{
    // Looks for the control by its object name inside the window's client widget.
    return app::ref(windowId).client()->findChild<player::FlashControl *>(QStringLiteral("ShockwaveFlash1"));
}
} // namespace testing

namespace testing {

// Succeeds only if every byte was written and the file closed cleanly.
bool writeNative(const QByteArray &path, const QByteArray &bytes)
{
    FILE *f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    return std::fclose(f) == 0 && ok;
}

// Fails if the folder already exists or cannot be made.
bool makeFolderNative(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

// FTW_DEPTH visits a folder's contents before the folder itself, so files go before their
// now-empty folders; FTW_PHYS does not follow symbolic links; at most 16 descriptors stay open,
// and a failed remove stops the walk.
void removeTreeNative(const QByteArray &path)
{
    ::nftw(path.constData(), [](const char *entry, const struct stat *, int, struct FTW *) { return ::remove(entry); },
           16, FTW_DEPTH | FTW_PHYS);
}

} // namespace testing
