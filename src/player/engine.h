// The movie engine: the Flash emulator running in a web engine page. One private, in-memory
// profile serves the emulator's files, the host page and the content of drive C: through the
// program's own URL scheme and lets nothing else through: no network request ever leaves it.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace player {

class Engine : public QObject {
    Q_OBJECT
public:
    static constexpr const char *Scheme = "zandari";

    // Must run before the QApplication is created.
    static void registerScheme();
    // Adds the engine's command-line flags (no background networking, no first-run work)
    // to QTWEBENGINE_CHROMIUM_FLAGS. Must run before the QApplication is created.
    static void prepareEnvironment();

    static Engine &instance();

    // The folder holding the emulator's files, or empty if they cannot be found.
    static QString engineDir();
    // Whether the emulator's files are present and complete.
    bool available() const;

    QWebEngineProfile *profile() const { return m_profile; }

    // The host page every movie control loads.
    static QUrl hostPageUrl();
    // The URL under which the engine reads a file of drive C:, for a Windows path on drive C:
    // (empty if the path is not on drive C:).
    static QUrl movieUrl(const QString &windowsPath);

    // Links a movie opens: http and https go to the user's default browser, the rest is refused.
    static void openLink(const QUrl &url);

private:
    Engine();
    QWebEngineProfile *m_profile = nullptr;
};

} // namespace player
