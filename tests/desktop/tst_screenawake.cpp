// The screen is kept awake through the desktop's idle inhibition: on a session bus of the
// test's own (dbus-run-session), fake desktop services answer on a second connection and a
// thread of their own, and record every call in the order it came.
#include "desktop/screenawake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>

using desktop::ScreenAwake;

namespace {

const QString Reason = QStringLiteral("正在播放课件");
const QString ScreenSaverName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString SessionManagerName = QStringLiteral("org.gnome.SessionManager");

// One call as a fake service saw it.
struct Call {
    QString service;  // "ScreenSaver" or "SessionManager"
    QString method;
    QVariantList arguments;
    std::optional<uint> answer;

    QString text() const
    {
        QStringList args;
        for (const QVariant &a : arguments)
            args << a.toString();
        QString t = QStringLiteral("%1.%2(%3)").arg(service, method, args.join(QStringLiteral(", ")));
        if (answer)
            t += QStringLiteral(" = %1").arg(*answer);
        return t;
    }
};

// Every call to either fake, in the order they answered them (both answer on one thread).
// Each service gives out cookies counted from a start of its own, so that a cookie given back
// to the wrong service, or one never given out, shows.
class Recorder {
public:
    uint inhibit(const QString &service, const QVariantList &arguments)
    {
        QMutexLocker lock(&m_mutex);
        const uint cookie = (service == QLatin1String("ScreenSaver") ? 100 : 500) + m_given[service]++;
        m_calls.append({service, QStringLiteral("Inhibit"), arguments, cookie});
        return cookie;
    }

    void release(const QString &service, const QString &method, uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append({service, method, {cookie}, std::nullopt});
    }

    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    QStringList texts() const
    {
        QStringList t;
        for (const Call &c : calls())
            t << c.text();
        return t;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
        m_given.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QHash<QString, uint> m_given;
};

Recorder recorder;

// The calls replayed: what the desktop holds for the program, the most it held at once, and
// releases of cookies it did not hold.
struct Ledger {
    QSet<QString> held;  // "service cookie"
    int mostHeld = 0;
    int inhibits = 0;
    int releases = 0;
    QStringList faults;

    explicit Ledger(const QList<Call> &calls)
    {
        for (const Call &c : calls) {
            if (c.method == QLatin1String("Inhibit")) {
                ++inhibits;
                held.insert(c.service + u' ' + QString::number(*c.answer));
                mostHeld = std::max(mostHeld, int(held.size()));
            } else {
                ++releases;
                if (!held.remove(c.service + u' ' + c.arguments.value(0).toString()))
                    faults << QStringLiteral("released what was not held: ") + c.text();
            }
        }
    }
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        return recorder.inhibit(QStringLiteral("ScreenSaver"), {application, reason});
    }
    void UnInhibit(uint cookie) { recorder.release(QStringLiteral("ScreenSaver"), QStringLiteral("UnInhibit"), cookie); }
};

class FakeSessionManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

public Q_SLOTS:
    uint Inhibit(const QString &appId, uint toplevelXid, const QString &reason, uint flags)
    {
        return recorder.inhibit(QStringLiteral("SessionManager"), {appId, toplevelXid, reason, flags});
    }
    void Uninhibit(uint cookie) { recorder.release(QStringLiteral("SessionManager"), QStringLiteral("Uninhibit"), cookie); }
};

// Runs with no session bus to be had: nothing is asked, nothing is held, nothing is said.
int runWithoutBus(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScreenAwake::shutdown();  // before there is an instance
    ScreenAwake &awake = ScreenAwake::instance();
    awake.setWanted(true);
    QCoreApplication::processEvents();
    const bool quiet = awake.wanted() && !awake.asking() && !awake.holding();
    ScreenAwake::shutdown();
    std::printf("asking %d holding %d\n", int(awake.asking()), int(awake.holding()));
    return quiet && !awake.wanted() ? 0 : 1;
}

// Rows (name, steps) of a table of step sequences, each played against the screen saver and
// against the session manager.
void addStepRows(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    QTest::addColumn<bool>("screenSaver");
    QTest::addColumn<QString>("steps");
    for (bool screenSaver : {true, false})
        for (const auto &[name, steps] : rows)
            QTest::addRow("%s%s", screenSaver ? "screen saver: " : "session manager: ", name)
                << screenSaver << QString::fromLatin1(steps);
}

} // namespace

class ScreenAwakeTest : public QObject {
    Q_OBJECT

private:
    QThread m_thread;
    QDBusConnection m_fake{QString()};
    FakeScreenSaver *m_screenSaver = nullptr;
    FakeSessionManager *m_sessionManager = nullptr;

    static ScreenAwake &awake() { return ScreenAwake::instance(); }

    // Puts the fake services on the bus.
    void serve(bool screenSaver, bool sessionManager)
    {
        if (screenSaver) {
            QVERIFY(m_fake.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_screenSaver,
                                          QDBusConnection::ExportAllSlots));
            QVERIFY(m_fake.registerService(ScreenSaverName));
        }
        if (sessionManager) {
            QVERIFY(m_fake.registerObject(QStringLiteral("/org/gnome/SessionManager"), m_sessionManager,
                                          QDBusConnection::ExportAllSlots));
            QVERIFY(m_fake.registerService(SessionManagerName));
        }
    }

    // No answer outstanding, and the desktop holds what the program thinks it holds.
    static bool settled()
    {
        return !awake().asking() && Ledger(recorder.calls()).held.size() == (awake().holding() ? 1 : 0);
    }

    // '+' wanted, '-' not wanted, '.' until every answer has come and every release arrived.
    static void play(const QString &steps)
    {
        for (QChar step : steps) {
            if (step == u'+')
                awake().setWanted(true);
            else if (step == u'-')
                awake().setWanted(false);
            else
                QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
        m_fake = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
        QVERIFY(m_fake.isConnected());
        // The end of the run releases with a blocking call from this thread: the fakes answer
        // on another.
        m_screenSaver = new FakeScreenSaver;
        m_sessionManager = new FakeSessionManager;
        m_screenSaver->moveToThread(&m_thread);
        m_sessionManager->moveToThread(&m_thread);
        m_thread.start();
    }

    void cleanupTestCase()
    {
        m_thread.quit();
        QVERIFY(m_thread.wait(10000));
        delete m_screenSaver;
        delete m_sessionManager;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
    }

    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(!awake().wanted());
        QVERIFY(!awake().holding());
        QVERIFY(!awake().asking());
        recorder.clear();
    }

    void cleanup()
    {
        awake().setWanted(false);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        for (const QString &name : {ScreenSaverName, SessionManagerName})
            if (m_fake.interface()->isServiceRegistered(name))
                QVERIFY(m_fake.unregisterService(name));
        m_fake.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        m_fake.unregisterObject(QStringLiteral("/org/gnome/SessionManager"));
    }

    // One inhibition while wanted, however often that is said, given back when not; wanted
    // again, a new one. The screen saver's where it is on the bus, else the session manager's.
    void holdsOneWhileWanted_data()
    {
        QTest::addColumn<bool>("screenSaver");
        QTest::addColumn<bool>("sessionManager");
        QTest::addColumn<QStringList>("expected");
        const QStringList screenSaver = {
            QStringLiteral("ScreenSaver.Inhibit(zandari, %1) = 100").arg(Reason),
            QStringLiteral("ScreenSaver.UnInhibit(100)"),
            QStringLiteral("ScreenSaver.Inhibit(zandari, %1) = 101").arg(Reason),
            QStringLiteral("ScreenSaver.UnInhibit(101)"),
        };
        QTest::newRow("screen saver") << true << false << screenSaver;
        QTest::newRow("both: the screen saver") << true << true << screenSaver;
        QTest::newRow("session manager") << false << true << QStringList{
            QStringLiteral("SessionManager.Inhibit(zandari, 0, %1, 8) = 500").arg(Reason),
            QStringLiteral("SessionManager.Uninhibit(500)"),
            QStringLiteral("SessionManager.Inhibit(zandari, 0, %1, 8) = 501").arg(Reason),
            QStringLiteral("SessionManager.Uninhibit(501)"),
        };
    }

    void holdsOneWhileWanted()
    {
        QFETCH(bool, screenSaver);
        QFETCH(bool, sessionManager);
        QFETCH(QStringList, expected);
        serve(screenSaver, sessionManager);

        for (int round = 0; round < 2; ++round) {
            awake().setWanted(true);
            QVERIFY(awake().wanted());
            QTRY_VERIFY_WITH_TIMEOUT(awake().holding(), 10000);
            QCOMPARE(recorder.texts(), expected.mid(0, 2 * round + 1));
            // Every new lesson says so again.
            for (int lesson = 0; lesson < 3; ++lesson)
                awake().setWanted(true);
            QVERIFY(!awake().asking());
            QVERIFY(awake().holding());

            awake().setWanted(false);
            awake().setWanted(false);
            QVERIFY(!awake().wanted());
            QVERIFY(!awake().holding());
            QTRY_COMPARE_WITH_TIMEOUT(recorder.calls().size(), 2 * round + 2, 10000);
        }
        // Anything more would have come before the last release.
        QCOMPARE(recorder.texts(), expected);
    }

    // Changes of mind faster than the desktop answers: at no time two held, in the end held
    // exactly when wanted, every other cookie given back to whoever gave it.
    void quickChanges_data()
    {
        addStepRows({{"on off", "+-"},
                     {"on off on", "+-+"},
                     {"on off on off", "+-+-"},
                     {"on off on off on", "+-+-+"},
                     {"held, off on", "+.-+"},
                     {"held, off on off", "+.-+-"},
                     {"held, off on off on", "+.-+-+"},
                     {"held, off, on off on", "+.-.+-+"}});
    }

    void quickChanges()
    {
        QFETCH(bool, screenSaver);
        QFETCH(QString, steps);
        serve(screenSaver, !screenSaver);
        play(steps);
        const bool wanted = steps.endsWith(u'+');
        QCOMPARE(awake().wanted(), wanted);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QCOMPARE(awake().holding(), wanted);

        const Ledger ledger(recorder.calls());
        QVERIFY2(ledger.faults.isEmpty(), qPrintable(ledger.faults.join(u'\n')));
        QCOMPARE(ledger.held.size(), wanted ? 1 : 0);
        QVERIFY2(ledger.mostHeld <= 1, qPrintable(recorder.texts().join(u'\n')));
        QCOMPARE(ledger.releases, ledger.inhibits - (wanted ? 1 : 0));
        for (const Call &c : recorder.calls())
            QCOMPARE(c.service, QLatin1String(screenSaver ? "ScreenSaver" : "SessionManager"));
    }

    // The end of the run gives back what is held, and what an unanswered Inhibit brings, before
    // shutdown() returns.
    void shutdownGivesBack_data()
    {
        addStepRows({{"never wanted", ""}, {"held", "+."}, {"asked", "+"}, {"asked, not wanted", "+-"},
                     {"released", "+.-."}});
    }

    void shutdownGivesBack()
    {
        QFETCH(bool, screenSaver);
        QFETCH(QString, steps);
        serve(screenSaver, !screenSaver);
        play(steps);
        ScreenAwake::shutdown();
        // No waiting: the releases are through.
        const Ledger ledger(recorder.calls());
        QVERIFY2(ledger.held.isEmpty(), qPrintable(recorder.texts().join(u'\n')));
        QVERIFY2(ledger.faults.isEmpty(), qPrintable(ledger.faults.join(u'\n')));
        QVERIFY(ledger.mostHeld <= 1);
        QCOMPARE(ledger.inhibits, ledger.releases);
        QVERIFY(!awake().wanted());
        QVERIFY(!awake().holding());
        QVERIFY(!awake().asking());
        // One inhibition came if one was held; an unanswered call is taken as it is (when the
        // screen saver is not there, the end of the run asks no one else).
        const bool held = steps.contains(u'.') || (screenSaver && !steps.isEmpty());
        QCOMPARE(ledger.inhibits, held ? 1 : 0);

        // Usable again after.
        awake().setWanted(true);
        QTRY_VERIFY_WITH_TIMEOUT(awake().holding(), 10000);
        QCOMPARE(Ledger(recorder.calls()).held.size(), 1);
    }

    // Neither service on the bus: nothing held, no call anywhere, no warning.
    void withoutServices()
    {
        awake().setWanted(true);
        QVERIFY(awake().asking());
        QTRY_VERIFY_WITH_TIMEOUT(!awake().asking(), 10000);
        QVERIFY(awake().wanted());
        QVERIFY(!awake().holding());
        awake().setWanted(false);
        awake().setWanted(true);
        QTRY_VERIFY_WITH_TIMEOUT(!awake().asking(), 10000);
        QVERIFY(!awake().holding());
        ScreenAwake::shutdown();
        QVERIFY(!awake().holding());
        QCOMPARE(recorder.texts(), QStringList());
    }

    // No session bus at all (this program again, in a mode of its own): nothing asked, held
    // or printed.
    void withoutSessionBus_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("no address") << QString();
        QTest::newRow("address of nothing") << QStringLiteral("unix:path=%1/none");
    }

    void withoutSessionBus()
    {
        QFETCH(QString, address);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (address.isEmpty())
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.arg(runtime.path()));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--without-bus")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, out.constData());
        QCOMPARE(out, QByteArray("asking 0 holding 0\n"));
        QCOMPARE(err, QByteArray());
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--without-bus") == 0)
        return runWithoutBus(argc, argv);
    QCoreApplication app(argc, argv);
    ScreenAwakeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenawake.moc"
