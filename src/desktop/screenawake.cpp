#include "desktop/screenawake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace desktop {

namespace {

const QString Application = QStringLiteral("zandari");
const QString Reason = QStringLiteral("正在播放课件");

// The longest any call may take: an Inhibit call while the program runs, and each blocking
// call at the end of the run.
constexpr int CallTimeoutMs = 3000;
// The GNOME session manager's flag for "inhibit the session being marked idle".
constexpr uint InhibitIdle = 8;

ScreenAwake *s_instance = nullptr;

// Whose inhibition: the freedesktop screen saver or the GNOME session manager. Neither call
// starts a service that is not running (the service must already be on the bus).
QDBusMessage inhibitCall(bool screenSaver)
{
    QDBusMessage call;
    if (screenSaver) {
        call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("Inhibit"));
        call << Application << Reason;
    } else {
        call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.SessionManager"),
                                              QStringLiteral("/org/gnome/SessionManager"),
                                              QStringLiteral("org.gnome.SessionManager"),
                                              QStringLiteral("Inhibit"));
        call << Application << uint(0) << Reason << InhibitIdle;
    }
    call.setAutoStartService(false);
    return call;
}

QDBusMessage releaseCall(bool screenSaver, uint cookie)
{
    QDBusMessage call = screenSaver
        ? QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                         QStringLiteral("/org/freedesktop/ScreenSaver"),
                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                         QStringLiteral("UnInhibit"))
        : QDBusMessage::createMethodCall(QStringLiteral("org.gnome.SessionManager"),
                                         QStringLiteral("/org/gnome/SessionManager"),
                                         QStringLiteral("org.gnome.SessionManager"),
                                         QStringLiteral("Uninhibit"));
    call << cookie;
    call.setAutoStartService(false);
    return call;
}

} // namespace

ScreenAwake &ScreenAwake::instance()
{
    // Never destroyed: shutdown() gives back what it holds, the process ends.
    if (!s_instance)
        s_instance = new ScreenAwake;
    return *s_instance;
}

void ScreenAwake::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    if (wanted) {
        // A call still on its way is kept when its answer comes.
        if (!m_cookie && !m_call)
            ask(Service::ScreenSaver);
    } else if (m_cookie) {
        // Sent at once and in order: an Inhibit asked later reaches the service after it.
        QDBusConnection::sessionBus().send(releaseCall(m_cookieService == Service::ScreenSaver, *m_cookie));
        m_cookie.reset();
    }
    // Not wanted while a call is on its way: its cookie is given back when it comes.
}

bool ScreenAwake::wanted() const
{
    return m_wanted;
}

bool ScreenAwake::holding() const
{
    return m_cookie.has_value();
}

bool ScreenAwake::asking() const
{
    return m_call != nullptr;
}

void ScreenAwake::ask(Service service)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_callService = service;
    m_call = new QDBusPendingCallWatcher(
        bus.asyncCall(inhibitCall(service == Service::ScreenSaver), CallTimeoutMs), this);
    connect(m_call, &QDBusPendingCallWatcher::finished, this, &ScreenAwake::answered);
}

void ScreenAwake::answered(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    if (call != m_call)
        return;
    m_call = nullptr;
    const QDBusPendingReply<uint> reply = *call;
    if (!reply.isError()) {
        received(m_callService, reply.value());
    } else if (m_callService == Service::ScreenSaver && m_wanted) {
        // No screen saver service (or one that refuses): the session manager's inhibition.
        ask(Service::SessionManager);
    }
    // Neither gives one: nothing to hold, nothing to say.
}

void ScreenAwake::received(Service service, uint cookie)
{
    if (m_wanted && !m_cookie) {
        m_cookie = cookie;
        m_cookieService = service;
    } else {
        QDBusConnection::sessionBus().send(releaseCall(service == Service::ScreenSaver, cookie));
    }
}

void ScreenAwake::shutdown()
{
    if (s_instance)
        s_instance->finish();
}

void ScreenAwake::finish()
{
    m_wanted = false;
    // Without the application the bus connection is gone, and the services drop what it held.
    if (!QCoreApplication::instance())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_call) {
        // The answer is taken here, not by the event loop.
        QDBusPendingCall call = *m_call;
        const Service service = m_callService;
        delete m_call;
        m_call = nullptr;
        call.waitForFinished();
        const QDBusPendingReply<uint> reply = call;
        if (!reply.isError())
            bus.call(releaseCall(service == Service::ScreenSaver, reply.value()), QDBus::Block, CallTimeoutMs);
    }
    if (m_cookie) {
        bus.call(releaseCall(m_cookieService == Service::ScreenSaver, *m_cookie), QDBus::Block, CallTimeoutMs);
        m_cookie.reset();
    }
}

} // namespace desktop
