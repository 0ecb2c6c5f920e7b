// The emulator's sound rests while it mixes silence: its AudioContext is suspended once a second of
// nothing but silence has been mixed, the emulator's buffers still take their turns (so its mixer
// and its sounds move on), a sound that starts wakes the context and is heard, and a paused movie's
// sound stays paused through a rest. What the page's own output gives is heard through an analyser
// put between the emulator's buffers and the speakers.
#include "player/engine.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace testing;
using player::Engine;

namespace {

constexpr int Width = 320, Height = 240, Rate = 22050;
constexpr double FrameRate = 12;

swf::Rgb rgb(int r, int g, int b)
{
    return swf::Rgb{quint8(r), quint8(g), quint8(b)};
}

QList<qint16> tone(int count, int amplitude, double frequency = 440)
{
    QList<qint16> samples;
    for (int i = 0; i < count; ++i)
        samples.append(qint16(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / Rate))));
    return samples;
}

// A page that shows a square and says nothing; with `soundAt` > 0 it starts a tone of `seconds`
// at that frame (its samples up to `amplitude`); the timeline stops at its last frame.
QByteArray movie(int frames, int soundAt = 0, int seconds = 1, int amplitude = 12000)
{
    swf::Movie movie(6, Width, Height, FrameRate);
    movie.setBackground(rgb(250, 250, 240));
    const int square = movie.defineRect(0, 0, 60, 60, rgb(40, 90, 200));
    const int sound = soundAt > 0 ? movie.defineSound(tone(Rate * seconds, amplitude), Rate) : 0;
    movie.place(square, 1, swf::Placement{40, 40});
    for (int frame = 0; frame < frames; ++frame) {
        if (soundAt > 0 && frame == soundAt)
            movie.startSound(sound);
        if (frame == frames - 1)
            movie.doAction(swf::Actions().stop());
        movie.showFrame();
    }
    return movie.bytes();
}

// Puts an analyser before each context's speakers, as the page's sources connect to them.
const char Listen[] =
    "(function () {"
    "  const connect = AudioNode.prototype.connect, taps = new WeakMap();"
    "  AudioNode.prototype.connect = function (target) {"
    "    if (target instanceof AudioDestinationNode) {"
    "      let tap = taps.get(target);"
    "      if (!tap) { tap = this.context.createAnalyser(); connect.call(tap, target); taps.set(target, tap); window.__tap = tap; }"
    "      connect.call(this, tap);"
    "      return target;"
    "    }"
    "    return connect.apply(this, arguments);"
    "  };"
    "  return 1;"
    "})()";

class Page {
public:
    Page() : m_host(QString(), QSize(Width, Height))
    {
        QVERIFY(m_host.loaded());
        run(QString::fromLatin1(Listen));
    }

    QVariant run(const QString &script) { return m_host.run(script); }

    void play(const QUrl &movie) { m_host.load(movie); }

    QJsonObject stats()
    {
        return QJsonDocument::fromJson(run(QStringLiteral("JSON.stringify(zandariSilence.stats())")).toString().toUtf8())
            .object();
    }
    int stat(const char *name) { return stats().value(QLatin1String(name)).toInt(); }

    // The emulator's context: its state as told to the page, and as the engine has it.
    QString toldState() { return run(QStringLiteral("zandariClassroom.soundState()")).toString(); }
    QString ownState()
    {
        return run(QStringLiteral("(function () { const c = zandariClassroom.soundContext();"
                                  " return c ? zandariSilence.nativeState(c) : ''; })()"))
            .toString();
    }

    // The loudest sample the speakers get now.
    double loudness()
    {
        return run(QStringLiteral("(function () { const a = window.__tap; if (!a) return 0;"
                                  " const d = new Float32Array(a.fftSize); a.getFloatTimeDomainData(d);"
                                  " let m = 0; for (const v of d) m = Math.max(m, Math.abs(v)); return m; })()"))
            .toDouble();
    }

private:
    HostPage m_host;
};

} // namespace

class SilenceTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;

    QUrl put(const QString &name, const QByteArray &bytes)
    {
        const QString path = QStringLiteral("c:\\movies\\%1.swf").arg(name);
        m_drive->put(path, bytes);
        return Engine::movieUrl(path);
    }

private Q_SLOTS:
    void initTestCase() { m_drive = new TempDrive; }
    void cleanupTestCase()
    {
        delete m_drive;
        shutdownWindows();
    }

    // A movie without sound: its context rests, tells the page it runs, and the emulator's
    // buffers go on taking their turns.
    void silentMovieRestsAndItsMixerGoesOn()
    {
        Page page;
        page.play(put(QStringLiteral("silent"), movie(2)));
        QTRY_COMPARE_WITH_TIMEOUT(page.stat("rests"), 1, 15000);
        QCOMPARE(page.ownState(), QStringLiteral("suspended"));
        QCOMPARE(page.toldState(), QStringLiteral("running"));
        const int before = page.stat("handedBack");
        QTRY_VERIFY_WITH_TIMEOUT(page.stat("handedBack") >= before + 10, 10000);
        QCOMPARE(page.stat("wakes"), 0);
        QCOMPARE(page.stat("rests"), 1);
        QCOMPARE(page.loudness(), 0.0);
    }

    // A tone of two seconds five seconds in: the rest before it ends, the tone is heard, and the
    // context runs while it plays. The quietest tone there is (samples of -1, 0 and 1) wakes it
    // as a loud one does.
    void soundWakesTheRestAndIsHeard_data()
    {
        QTest::addColumn<int>("amplitude");
        QTest::addColumn<double>("heard");  // the loudest sample the speakers must get
        QTest::newRow("loud") << 12000 << 0.1;
        QTest::newRow("quietest") << 1 << 1.0 / 65536;
    }
    void soundWakesTheRestAndIsHeard()
    {
        QFETCH(int, amplitude);
        QFETCH(double, heard);
        Page page;
        page.play(put(QStringLiteral("late_sound_%1").arg(amplitude), movie(90, 60, 2, amplitude)));
        QTRY_COMPARE_WITH_TIMEOUT(page.stat("rests"), 1, 15000);
        QCOMPARE(page.stat("wakes"), 0);
        QCOMPARE(page.loudness(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(page.stat("wakes"), 1, 15000);
        // Heard soon: put off by the rest (some four seconds long), it would come later or not
        // at all.
        QElapsedTimer woke;
        woke.start();
        double loudest = 0;
        while (woke.elapsed() < 1500 && loudest < heard) {
            loudest = std::max(loudest, page.loudness());
            QTest::qWait(10);
        }
        QVERIFY2(loudest >= heard, qPrintable(QStringLiteral("loudest %1").arg(loudest)));
        QCOMPARE(page.ownState(), QStringLiteral("running"));
        QCOMPARE(page.toldState(), QStringLiteral("running"));
        // Silent again after the tone: it rests again.
        QTRY_COMPARE_WITH_TIMEOUT(page.stat("rests"), 2, 15000);
        QCOMPARE(page.ownState(), QStringLiteral("suspended"));
    }

    // The next movie, loaded while the last one's sound rests (its context is closed resting):
    // the new movie's sound is heard.
    void nextMovieAfterARestIsHeard()
    {
        Page page;
        page.play(put(QStringLiteral("before"), movie(2)));
        QTRY_COMPARE_WITH_TIMEOUT(page.stat("rests"), 1, 15000);
        page.play(put(QStringLiteral("after"), movie(40, 3)));
        double loudest = 0;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && loudest < 0.1) {
            loudest = std::max(loudest, page.loudness());
            QTest::qWait(10);
        }
        QVERIFY2(loudest >= 0.1, qPrintable(QStringLiteral("loudest %1").arg(loudest)));
        QCOMPARE(page.ownState(), QStringLiteral("running"));
    }

    // Paused while resting: told suspended, its buffers stop taking turns (a paused movie's
    // sounds do not move on); resumed, they go on.
    void pauseHoldsTheRestingMixer()
    {
        Page page;
        page.play(put(QStringLiteral("paused"), movie(2)));
        QTRY_COMPARE_WITH_TIMEOUT(page.stat("rests"), 1, 15000);
        page.run(QStringLiteral("zandariClassroom.pause()"));
        QTRY_COMPARE_WITH_TIMEOUT(page.toldState(), QStringLiteral("suspended"), 5000);
        const int held = page.stat("handedBack");
        QTest::qWait(700);  // some fifteen buffers' time
        QCOMPARE(page.stat("handedBack"), held);
        page.run(QStringLiteral("zandariClassroom.resume()"));
        QTRY_COMPARE_WITH_TIMEOUT(page.toldState(), QStringLiteral("running"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(page.stat("handedBack") >= held + 5, 10000);
        QCOMPARE(page.ownState(), QStringLiteral("suspended"));
        QCOMPARE(page.stat("wakes"), 0);
    }

    // A page left idle warms the engine on a blank movie of its own and lets it go: that
    // instance's sound goes with it (its mixer would otherwise fill buffers with silence for
    // as long as the page lives), and the next movie's sound is the only one.
    void warmingLeavesNoSoundBehind()
    {
        Page page;
        QTRY_VERIFY_WITH_TIMEOUT(page.run(QStringLiteral("zandari.warmed")).toBool(), 30000);
        QTest::qWait(2500);  // more than a rest's second of silence, and some fifty buffers' time
        QCOMPARE(page.stat("rests"), 0);
        QCOMPARE(page.stat("handedBack"), 0);
        page.play(put(QStringLiteral("after warming"), movie(2)));
        QTRY_COMPARE_WITH_TIMEOUT(page.stat("rests"), 1, 15000);
        const int before = page.stat("handedBack");
        QTest::qWait(1000);
        // One mixer's turns: some twenty buffers a second, not twice as many.
        const int turns = page.stat("handedBack") - before;
        QVERIFY2(turns >= 5 && turns <= 32, qPrintable(QString::number(turns)));
        QCOMPARE(page.stat("rests"), 1);
    }
};

ZANDARI_GUI_TEST_MAIN(SilenceTest)
#include "tst_silence.moc"
