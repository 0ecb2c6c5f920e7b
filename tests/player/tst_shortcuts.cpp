// The host page's drawing shortcuts against the emulator's own drawing. The same movies play side
// by side in a page with every shortcut, one without its still frames (host.html?stillframes=off)
// and one with none (host.html?shortcuts=off), on a held clock stepped one frame period at a
// time, so that all three draw the same frames; the stage's canvas is compared pixel by pixel at
// each. Leaving out frames that draw the same changes not one pixel, nor does decoding the
// emulator's short strings in the page (the decoded strings are compared too). The two older shortcuts are
// not exact: glyphs coloured without the software filter differ by a level at the edges of
// glyphs (the page reads and writes canvas pixels unpremultiplied, where the web engine's filter
// works on premultiplied ones), and photographs drawn as images through the shape's outline
// differ by a level or so nearly everywhere and by a few (up to 5 seen) along the outline. They
// are held to a bound that a wrong colour or a misplaced picture would break, and what they
// change is printed.
constexpr int OlderShortcutsTolerance = 16;
#include "player/engine.h"
#include "support/fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>
#include <QUrlQuery>

#include <cmath>

using namespace testing;
using player::Engine;

namespace {

constexpr int Width = 400, Height = 300;
constexpr double FrameRate = 12;

QImage photo(int w, int h, int seed, bool alpha = false)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor::fromHsv(seed * 47 % 360, 140, 230, alpha ? 90 : 255));
    sky.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 180, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor::fromHsv((seed * 13 + i * 37) % 360, 200, 200, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF((i * 53 + seed * 7) % w, (i * 31 + seed * 11) % h), 6 + i * 2, 4 + i);
    }
    return image;
}

swf::Rgb rgb(int r, int g, int b)
{
    return swf::Rgb{quint8(r), quint8(g), quint8(b)};
}

// A still page: a title in embedded glyphs, device text in two fonts and colours, a figure and
// a photograph filling a shape; the timeline stops, or (ticking) loops over two frames that
// show the same while a script counts.
QByteArray stillPage(bool ticking)
{
    swf::Movie movie(6, Width, Height, FrameRate);
    movie.setBackground(rgb(250, 250, 240));
    const int bitmap = movie.defineJpeg(photo(240, 180, 3), 85);
    const int picture = movie.defineBitmapShape(bitmap, 240, 180, 160, 120);
    const QString title = QStringLiteral("例题　三角形");
    const int font = movie.defineEmbeddedFont("黑体", title);
    const int titleText = movie.defineStaticText(font, title, 16, 10, 24, rgb(20, 40, 110));
    const int question = movie.defineText(16, 50, 220, 24, QStringLiteral("∠A＝50°，求∠C。").toUtf8(), "q", 16, rgb(20, 20, 20),
                                          "宋体");
    const int hint = movie.defineText(16, 80, 220, 24, "Hint: 180", "h", 14, rgb(200, 30, 30), "_sans");
    swf::Drawing figure;
    figure.fills << swf::Region{{{QPointF(30, 280), QPointF(200, 280), QPointF(140, 150)}}, rgb(255, 236, 180)};
    figure.strokes << swf::Stroke{{QPointF(30, 280), QPointF(200, 280), QPointF(140, 150)}, 2, rgb(30, 30, 30), 255, true};
    const int shape = movie.defineDrawing(figure);
    movie.place(picture, 1, swf::Placement{225, 150});
    movie.place(shape, 2);
    movie.place(titleText, 3);
    movie.place(question, 4);
    movie.place(hint, 5);
    if (!ticking) {
        movie.doAction(swf::Actions().stop());
        movie.showFrame();
    } else {
        for (int f = 0; f < 2; ++f) {
            movie.doAction(swf::Actions().pushString("n").pushString("n").getVariable().pushInt(1).add().setVariable());
            movie.showFrame();
        }
    }
    return movie.bytes();
}

// Everything moving: shapes turning, linear and radial gradients, a photograph and a
// transparent bitmap sliding, device text counting, embedded text, a mask over moving shapes,
// colour transforms, filters and a clip with a timeline of its own.
QByteArray movingLesson()
{
    swf::Movie movie(8, Width, Height, FrameRate);
    movie.setBackground(rgb(235, 240, 250));
    const int jpeg = movie.defineJpeg(photo(200, 150, 5), 85);
    const int photoShape = movie.defineBitmapShape(jpeg, 200, 150, 150, 112);
    const int lossless = movie.defineBitmap(photo(96, 72, 9, true));
    const int overlay = movie.defineBitmapShape(lossless, 96, 72, 96, 72);
    swf::Gradient linear;
    linear.stops = {{0, rgb(255, 0, 0)}, {128, rgb(0, 200, 0)}, {255, rgb(0, 0, 255)}};
    const int band = movie.defineGradientShape({QPointF(0, 0), QPointF(160, 0), QPointF(160, 30), QPointF(0, 30)}, linear,
                                               QRectF(0, 0, 160, 30));
    swf::Gradient radial;
    radial.radial = true;
    radial.stops = {{0, rgb(255, 255, 255)}, {255, rgb(20, 40, 120), 200}};
    const int ball = movie.defineGradientShape(swf::regularPolygon(QPointF(0, 0), 30, 40), radial, QRectF(-30, -30, 60, 60));
    const int triangle = movie.defineShape({swf::Polygon{{QPointF(-40, 30), QPointF(40, 30), QPointF(0, -40)}, rgb(250, 200, 40)}});
    const int square = movie.defineRect(-25, -25, 50, 50, rgb(60, 160, 60));
    const int maskShape = movie.defineShape({swf::Polygon{swf::regularPolygon(QPointF(0, 0), 45, 32), rgb(0, 0, 0)}});
    const int stripes = movie.defineShape({swf::Polygon{{QPointF(-60, -10), QPointF(60, -10), QPointF(60, 10), QPointF(-60, 10)},
                                                       rgb(200, 40, 160)}});
    const QString words = QStringLiteral("动画　演示");
    const int font = movie.defineEmbeddedFont("黑体", words);
    const int title = movie.defineStaticText(font, words, 200, 8, 22, rgb(120, 20, 20));
    const int counter = movie.defineText(300, 260, 90, 24, "0", "counter", 16, rgb(0, 90, 160), "宋体");
    swf::Timeline spin;
    spin.place(square, 1);
    spin.showFrame();
    for (int f = 1; f < 6; ++f) {
        spin.move(1, swf::Placement{0, 0, f * 15.0});
        spin.showFrame();
    }
    const int spinner = movie.defineSprite(spin);

    movie.place(photoShape, 1, swf::Placement{10, 40});
    movie.place(overlay, 2, swf::Placement{170, 60, 0, 1, 1, 1, 0.8});
    movie.place(band, 3, swf::Placement{10, 260});
    movie.place(ball, 4, swf::Placement{230, 200});
    swf::Placement tinted{330, 120};
    tinted.colour = swf::ColourTransform{0.5, 1, 1, 1, 0, 0, 100, 0};
    movie.place(triangle, 5, tinted);
    swf::Placement shadowed{100, 220};
    swf::Filter shadow;
    shadow.kind = swf::Filter::DropShadow;
    shadowed.filters = {shadow};
    movie.place(spinner, 6, shadowed, "spinner");
    movie.placeMask(maskShape, 7, 9, swf::Placement{300, 210});
    movie.place(stripes, 8, swf::Placement{300, 200});
    movie.place(stripes, 9, swf::Placement{300, 225, 90});
    movie.place(title, 10);
    movie.place(counter, 11);
    movie.doAction(swf::Actions().set("counter", 0));
    for (int f = 0; f < 12; ++f) {
        if (f > 0) {
            movie.move(1, swf::Placement{10.0 - f, 40});
            movie.move(4, swf::Placement{230.0 + 4 * f, 200 - 3 * std::sin(f)});
            swf::Placement turning{330, 120, f * 12.0};
            turning.colour = swf::ColourTransform{0.5 + f * 0.04, 1, 1, 1, 0, f * 8, 100, 0};
            movie.move(5, turning);
            movie.move(8, swf::Placement{300.0 + 3 * f, 200});
            movie.doAction(swf::Actions().pushString("counter").pushString("counter").getVariable().pushInt(1).add()
                               .setVariable());
        }
        movie.showFrame();
    }
    return movie.bytes();
}

int colours(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// One page of the engine in a view of its own, playing a movie on a held clock.
class Side {
public:
    explicit Side(const QString &query) : m_host(query, QSize(Width, Height)) { QVERIFY(m_host.loaded()); }

    QVariant run(const QString &script) { return m_host.run(script); }

    // The movie loaded with the clock held: no frame is made until the clock is stepped.
    bool load(const QUrl &movie)
    {
        m_host.load(movie, QStringLiteral("zandariClock.hold();"));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            // The movie known, and the stage's canvas at the view's size.
            if (run(QStringLiteral("(function () { const p = zandari.player; if (!p || !p.ruffle().metadata) return false;"
                                   " const c = p.shadowRoot.querySelector('canvas');"
                                   " return !!c && c.width === %1 && c.height === %2; })()")
                        .arg(Width)
                        .arg(Height))
                    .toBool())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // Frames of the stage made so far (drawn or left out), where the page counts them.
    int stageFrames()
    {
        const QString stats = run(QStringLiteral("window.zandariStillFrames ? JSON.stringify(zandariStillFrames.stats()) : ''")).toString();
        if (stats.isEmpty())
            return -1;
        const QJsonObject counts = QJsonDocument::fromJson(stats.toUtf8()).object();
        return counts.value(QStringLiteral("drawn")).toInt() + counts.value(QStringLiteral("skipped")).toInt()
            + counts.value(QStringLiteral("passed")).toInt();
    }

    // Moves the held clock on by one frame period, and lets the emulator make its frame (a page
    // that puts off the emulator's ticks while the stage stands still counts it) and a few
    // animation frames pass.
    void step()
    {
        const int before = stageFrames();
        run(QStringLiteral("zandariClock.step(%1);").arg(1000.0 / FrameRate + 0.5));
        QElapsedTimer waited;
        waited.start();
        if (before >= 0)
            while (stageFrames() <= before && waited.elapsed() < 10000)
                QTest::qWait(5);
        run(QStringLiteral("window.__settled = false;"
                           "(function wait(n) { requestAnimationFrame(function () {"
                           " if (n > 0) wait(n - 1); else window.__settled = true; }); })(6);"));
        while (!run(QStringLiteral("window.__settled")).toBool() && waited.elapsed() < 10000)
            QTest::qWait(5);
    }

    // Steps until the movie's first frame is on the stage: before it the emulator shows the
    // empty stage (white), and a page still starting up may let a step pass before the movie
    // runs. False when it does not come.
    bool toFirstFrame()
    {
        for (int i = 0; i < 40; ++i) {
            step();
            const QImage now = stage();
            if (!now.isNull() && colours(now) > 1)
                return true;
        }
        return false;
    }

    // The stage's canvas as it is now.
    QImage stage()
    {
        return picture(QStringLiteral("(function () { const c = zandari.player.shadowRoot.querySelector('canvas');"
                                      " return c ? c.toDataURL('image/png') : ''; })()"));
    }

    // The picture a script gives as a PNG data URL.
    QImage picture(const QString &script)
    {
        const QByteArray png = QByteArray::fromBase64(run(script).toString().section(u',', 1).toLatin1());
        return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
    }

private:
    HostPage m_host;
};

// Where two pictures differ by more than `tolerance` levels in a channel: the count of pixels
// and the first one (empty when they don't); `within` counts the pixels that differ at all.
QString difference(const QImage &a, const QImage &b, int tolerance = 0, int *within = nullptr)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    int count = 0, any = 0, largest = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (p[x] == q[x])
                continue;
            ++any;
            const int most = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                       std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            largest = std::max(largest, most);
            if (most > tolerance && count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (within)
        *within += any;
    if (!count)
        return {};
    return QStringLiteral("%1 pixels differ by more than %2 (by up to %7), first at (%3, %4): %5 and %6")
        .arg(count)
        .arg(tolerance)
        .arg(first.x())
        .arg(first.y())
        .arg(QString::number(a.pixel(first), 16), QString::number(b.pixel(first), 16))
        .arg(largest);
}


// Strings decoded as the emulator's glue decodes them, and as other pages may: each case's
// character codes, or the error it throws; `here` counts those the page decoded itself.
const char DecodingCases[] = R"js((function () {
    const bytes = function (list) { return new Uint8Array(list); };
    const ascii = function (text) { return bytes(Array.from(text, function (c) { return c.charCodeAt(0); })); };
    const utf8 = new TextDecoder("utf-8", { ignoreBOM: true, fatal: true });
    const cases = {
        "empty": function () { return utf8.decode(bytes([])); },
        "colour": function () { return utf8.decode(ascii("rgba(12,34,56,0.5)")); },
        "64 bytes": function () { return utf8.decode(ascii("url(#".padEnd(64, "x"))); },
        "65 bytes": function () { return utf8.decode(ascii("url(#".padEnd(65, "y"))); },
        "control bytes": function () { return utf8.decode(bytes([0, 1, 9, 10, 0x7f])); },
        "part of a larger buffer": function () { return utf8.decode(new Uint8Array(ascii("..source-over..").buffer, 2, 11)); },
        "font name": function () { return utf8.decode(bytes([0xe5, 0xae, 0x8b, 0xe4, 0xbd, 0x93])); },
        "stray byte": function () { return new TextDecoder().decode(bytes([0x61, 0x80, 0x62])); },
        "failing byte": function () { return utf8.decode(bytes([0x61, 0xc3])); },
        "byte-order mark": function () { return new TextDecoder().decode(bytes([0xef, 0xbb, 0xbf, 0x61])); },
        "kept byte-order mark": function () { return utf8.decode(bytes([0xef, 0xbb, 0xbf, 0x61])); },
        "utf-16": function () { return new TextDecoder("utf-16le").decode(bytes([0x61, 0, 0x62, 0])); },
        "streamed, then ascii": function () {
            const d = new TextDecoder();
            return d.decode(bytes([0xe4]), { stream: true }) + "|" + d.decode(ascii("ab"));
        }
    };
    const before = window.zandariStrings ? zandariStrings.here : -1;
    const out = {};
    for (const name of Object.keys(cases)) {
        try {
            out[name] = Array.from(cases[name](), function (c) { return c.charCodeAt(0); }).join(" ");
        } catch (e) {
            out[name] = "throws " + e.name;
        }
    }
    out.here = window.zandariStrings ? zandariStrings.here - before : -1;
    return JSON.stringify(out);
})())js";

// The scripted stage's script (see the file).
QString scriptedStage()
{
    QFile file(QStringLiteral(ZANDARI_SOURCE_DIR "/tests/player/scripted_stage.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class ShortcutsTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;

private Q_SLOTS:
    void initTestCase() { m_drive = new TempDrive; }
    void cleanupTestCase()
    {
        delete m_drive;
        shutdownWindows();
    }

    // Frames of a scripted stage, drawn with the still frames and without, are the same pixels at
    // every frame, and what the stage read in the middle of a frame is the same.
    void scriptedStageSameWithAndWithoutStillFrames_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed : {1, 7, 29, 4242, 90210, 31337})
            QTest::addRow("seed %d", seed) << seed;
    }

    void scriptedStageSameWithAndWithoutStillFrames()
    {
        QFETCH(int, seed);
        constexpr int Frames = 60;
        Side fast{QString()}, drawn(QStringLiteral("stillframes=off"));
        Side *sides[] = {&fast, &drawn};
        const QString script = scriptedStage();
        QVERIFY2(!script.isEmpty(), "the scripted stage's script can't be read");
        for (Side *side : sides)
            side->run(script + QStringLiteral("\n__makeStage(%1); true;").arg(seed));
        int reads = 0;
        for (int frame = 1; frame <= Frames; ++frame) {
            for (Side *side : sides)
                side->run(QStringLiteral("__stage.next()"));
            for (Side *side : sides) {
                QElapsedTimer waited;
                waited.start();
                while (!side->run(QStringLiteral("__stage.done")).toBool() && waited.elapsed() < 10000)
                    QTest::qWait(2);
                QVERIFY2(side->run(QStringLiteral("__stage.done")).toBool(), qPrintable(QStringLiteral("frame %1 never came").arg(frame)));
            }
            const QImage a = fast.picture(QStringLiteral("__stage.picture()")),
                         b = drawn.picture(QStringLiteral("__stage.picture()"));
            QVERIFY2(!a.isNull() && !b.isNull(), "no picture of the stage");
            const QString differs = difference(a, b);
            if (!differs.isEmpty()) {
                a.save(QDir::temp().filePath(QStringLiteral("scripted-%1-%2-fast.png").arg(seed).arg(frame)));
                b.save(QDir::temp().filePath(QStringLiteral("scripted-%1-%2-drawn.png").arg(seed).arg(frame)));
            }
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(differs)));
            const QString read = fast.run(QStringLiteral("String(window.__read)")).toString();
            QCOMPARE(read, drawn.run(QStringLiteral("String(window.__read)")).toString());
            if (read != QStringLiteral("undefined"))
                ++reads;
        }
        // The shortcut was taken, frames that differed from the last were drawn, and frames were
        // let through from a change or a read in their middle.
        const QJsonObject stats = QJsonDocument::fromJson(fast.run(QStringLiteral("JSON.stringify(zandariStillFrames.stats(__stage.canvas))"))
                                                              .toString().toUtf8()).object();
        const QByteArray counts = QJsonDocument(stats).toJson(QJsonDocument::Compact);
        qInfo("%s, %d frames with a read", counts.constData(), reads);
        QCOMPARE(stats.value(QStringLiteral("drawn")).toInt() + stats.value(QStringLiteral("skipped")).toInt()
                     + stats.value(QStringLiteral("passed")).toInt(), Frames);
        QVERIFY2(stats.value(QStringLiteral("skipped")).toInt() >= 5 && stats.value(QStringLiteral("drawn")).toInt() >= 5
                     && stats.value(QStringLiteral("passed")).toInt() >= 1 && reads >= 1,
                 counts.constData());
    }

    void sameFramesWithAndWithoutShortcuts_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("moving");
        QTest::newRow("still page") << stillPage(false) << 6 << false;
        QTest::newRow("still page, frame script") << stillPage(true) << 6 << false;
        QTest::newRow("moving lesson") << movingLesson() << 12 << true;
    }

    void sameFramesWithAndWithoutShortcuts()
    {
        QFETCH(QByteArray, movie);
        QFETCH(int, frames);
        QFETCH(bool, moving);
        const QString path = QStringLiteral("c:\\movies\\%1.swf").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u','));
        m_drive->put(path, movie);
        const QUrl url = Engine::movieUrl(path);
        Side fast{QString()}, drawn(QStringLiteral("stillframes=off")), plain(QStringLiteral("shortcuts=off"));
        QVERIFY(fast.load(url));
        QVERIFY(drawn.load(url));
        QVERIFY(plain.load(url));
        QImage previous;
        int changes = 0, nearly = 0;
        QVERIFY(fast.toFirstFrame());
        QVERIFY(drawn.toFirstFrame());
        QVERIFY(plain.toFirstFrame());
        for (int frame = 1; frame <= frames; ++frame) {
            if (frame > 1) {
                fast.step();
                drawn.step();
                plain.step();
            }
            const QImage a = fast.stage(), b = drawn.stage(), c = plain.stage();
            QVERIFY2(!a.isNull() && !b.isNull() && !c.isNull(), "no picture of the stage");
            QVERIFY2(colours(c) > 8, qPrintable(QStringLiteral("frame %1 shows next to nothing").arg(frame)));
            const QString differs = difference(a, b);
            const QString farOff = difference(a, c, OlderShortcutsTolerance, &nearly);
            if (!differs.isEmpty() || !farOff.isEmpty()) {
                a.save(QDir::temp().filePath(QStringLiteral("shortcuts-%1-all.png").arg(frame)));
                b.save(QDir::temp().filePath(QStringLiteral("shortcuts-%1-drawn.png").arg(frame)));
                c.save(QDir::temp().filePath(QStringLiteral("shortcuts-%1-none.png").arg(frame)));
            }
            QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("frame %1, still frames: %2").arg(frame).arg(differs)));
            QVERIFY2(farOff.isEmpty(), qPrintable(QStringLiteral("frame %1, all shortcuts: %2").arg(frame).arg(farOff)));
            if (!previous.isNull() && previous != c)
                ++changes;
            previous = c;
        }
        qInfo("pixels not the emulator's own with every shortcut, over %d frames: %d", frames, nearly);
        // The frames really moved, or really stood still; and the shortcuts were taken.
        if (moving)
            QVERIFY2(changes >= frames - 2, qPrintable(QStringLiteral("%1 changes").arg(changes)));
        else
            QCOMPARE(changes, 0);
        const QJsonObject stats = QJsonDocument::fromJson(fast.run(QStringLiteral("JSON.stringify(zandariStillFrames.stats())"))
                                                              .toString().toUtf8()).object();
        if (!moving)
            QVERIFY2(stats.value(QStringLiteral("skipped")).toInt() >= frames - 2,
                     QJsonDocument(stats).toJson(QJsonDocument::Compact).constData());
        else
            QVERIFY2(stats.value(QStringLiteral("drawn")).toInt() >= frames - 1,
                     QJsonDocument(stats).toJson(QJsonDocument::Compact).constData());
        QVERIFY(fast.run(QStringLiteral("zandariPatterns.drawn")).toInt() > 0);
        QVERIFY(fast.run(QStringLiteral("zandariStrings.here")).toInt() > 0);
        QCOMPARE(plain.run(QStringLiteral("String(window.zandariStillFrames)")).toString(), QStringLiteral("null"));
    }

    // The strings the emulator hands over, decoded by the page where it can, are the very strings
    // the web engine's decoder gives, and so are those it leaves to the engine: other encodings,
    // bytes that are not ASCII, a byte-order mark, bytes that fail, and a decoder that streamed
    // (it still holds the start of a character).
    void decodedStringsSameWithAndWithoutShortcuts()
    {
        const QString cases = QString::fromUtf8(DecodingCases);
        HostPage fast, plain(QStringLiteral("shortcuts=off"));
        QVERIFY(fast.loaded());
        QVERIFY(plain.loaded());
        QJsonObject a = QJsonDocument::fromJson(fast.run(cases).toString().toUtf8()).object();
        QJsonObject b = QJsonDocument::fromJson(plain.run(cases).toString().toUtf8()).object();
        QCOMPARE(a.size(), 14);
        // The plain ASCII ones (the first five, and the part of a buffer) were decoded by the page.
        QVERIFY2(a.take(QStringLiteral("here")).toInt() >= 5, qPrintable(QJsonDocument(a).toJson()));
        QCOMPARE(b.take(QStringLiteral("here")).toInt(), -1);
        for (auto it = a.constBegin(); it != a.constEnd(); ++it)
            QVERIFY2(it.value() == b.value(it.key()),
                     qPrintable(QStringLiteral("%1: %2 and %3").arg(it.key(), it.value().toString(), b.value(it.key()).toString())));
        QCOMPARE(b.value(QStringLiteral("failing byte")).toString(), QStringLiteral("throws TypeError"));
        QCOMPARE(b.value(QStringLiteral("streamed, then ascii")).toString(), QStringLiteral("124 65533 97 98"));
    }
};

ZANDARI_GUI_TEST_MAIN(ShortcutsTest)
#include "tst_shortcuts.moc"
