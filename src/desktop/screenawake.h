// Keeps the screen awake while a lesson plays: one idle inhibition with the desktop, asked for
// and given back over the session bus.
#pragma once

#include <QObject>

#include <optional>

class QDBusPendingCallWatcher;

namespace desktop {

// The desktop's idle inhibition: org.freedesktop.ScreenSaver where that service is on the
// session bus, otherwise the GNOME session manager's; where neither is (or there is no session
// bus), nothing happens and nothing is said. While the program runs every call is asynchronous.
class ScreenAwake : public QObject {
    Q_OBJECT

public:
    static ScreenAwake &instance();

    // Whether the screen should be kept awake now. Holds one idle inhibition with the desktop
    // while wanted, releases it when not; never holds more than one; repeated calls with the
    // same value do nothing.
    void setWanted(bool wanted);
    bool wanted() const;
    // Whether an inhibition is held now (a cookie was received and not yet released).
    bool holding() const;
    // Whether an Inhibit call has been sent and its answer has not come yet.
    bool asking() const;

    // Releases what is held (and what an unanswered Inhibit call brings), with blocking calls of
    // bounded time, so that it works when the event loop is over; for the end of the run. Does
    // nothing if instance() was never called. Afterwards nothing is wanted.
    static void shutdown();

private:
    enum class Service { ScreenSaver, SessionManager };

    ScreenAwake() = default;
    void ask(Service service);
    void answered(QDBusPendingCallWatcher *call);
    void received(Service service, uint cookie);
    void finish();

    bool m_wanted = false;
    // The Inhibit call on its way, and whom it asked.
    QDBusPendingCallWatcher *m_call = nullptr;
    Service m_callService = Service::ScreenSaver;
    // The cookie held, and who gave it.
    std::optional<uint> m_cookie;
    Service m_cookieService = Service::ScreenSaver;
};

} // namespace desktop
