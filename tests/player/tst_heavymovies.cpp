// Movies made the way real lessons are: bitmaps (lossless and JPEG), text drawn with embedded
// Chinese glyphs, event and streamed sounds. Each is played in the movie control and checked on
// screen, so what the SWF writer produces is what the engine draws and plays.
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/flashstate.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <tuple>

using namespace testing;
using player::FlashControl;

namespace {

constexpr int StageWidth = 320, StageHeight = 240;
const QColor Background(240, 240, 240);

swf::Rgb toRgb(const QColor &c) { return {quint8(c.red()), quint8(c.green()), quint8(c.blue())}; }

// A colour with alpha as it shows over the background.
QColor overBackground(const QColor &c)
{
    const double a = c.alphaF();
    auto mix = [a](int fg, int bg) { return int(std::lround(fg * a + bg * (1 - a))); };
    return QColor(mix(c.red(), Background.red()), mix(c.green(), Background.green()), mix(c.blue(), Background.blue()));
}

bool isDark(QRgb pixel) { return qGray(pixel) < 128; }

// A stage rectangle (pixels of the movie) in the pixels of a grab of the control.
QRect onImage(const QImage &image, const QRectF &stage)
{
    const double sx = double(image.width()) / StageWidth, sy = double(image.height()) / StageHeight;
    return QRectF(stage.x() * sx, stage.y() * sy, stage.width() * sx, stage.height() * sy).toAlignedRect()
        & image.rect();
}

int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += isDark(image.pixel(x, y));
    return n;
}

// Samples of a sine tone.
QList<qint16> tone(int count, int rate, double frequency = 440)
{
    QList<qint16> samples;
    for (int i = 0; i < count; ++i)
        samples.append(qint16(std::lround(8000 * std::sin(2 * M_PI * frequency * i / rate))));
    return samples;
}

// Runs steps on a 32×32 sheet and draws its part (8, 8, 8, 8) through a red colour matrix at
// every "draw"; gives back, for each draw, the part's left and right half: c (red), . (nothing)
// or ? (anything else).
const char SheetScript[] =
    "(function (steps) {\n"
    "    if (!document.getElementById(\"sheet_test\")) {\n"
    "        const svg = document.createElementNS(\"http://www.w3.org/2000/svg\", \"svg\");\n"
    "        svg.innerHTML = '<filter id=\"sheet_test\" color-interpolation-filters=\"sRGB\"><feColorMatrix type=\"matrix\" '\n"
    "            + 'values=\"0 0 0 0 1  0 0 0 0 0  0 0 0 0 0  0 0 0 1 0\"/></filter>';\n"
    "        document.body.appendChild(svg);\n"
    "    }\n"
    "    const sheet = document.createElement(\"canvas\");\n"
    "    sheet.width = sheet.height = 32;\n"
    "    const s = sheet.getContext(\"2d\");\n"
    "    const target = document.createElement(\"canvas\");\n"
    "    target.width = target.height = 8;\n"
    "    const t = target.getContext(\"2d\");\n"
    "    const white = function (w, h, alpha) {\n"
    "        const image = new ImageData(w, h);\n"
    "        for (let i = 0; i < image.data.length; i += 4) image.data.set([255, 255, 255, alpha], i);\n"
    "        return image;\n"
    "    };\n"
    "    const other = document.createElement(\"canvas\");\n"
    "    other.width = other.height = 32;\n"
    "    other.getContext(\"2d\").putImageData(white(32, 32, 255), 0, 0);\n"
    "    const ops = {\n"
    "        opaque: function () { s.putImageData(white(32, 32, 255), 0, 0); },\n"
    "        transparent: function () { s.putImageData(white(32, 32, 0), 0, 0); },\n"
    "        cornerTransparent: function () { s.putImageData(white(4, 4, 0), 24, 24); },\n"
    "        cornerOpaque: function () { s.putImageData(white(4, 4, 255), 24, 24); },\n"
    "        halfTransparent: function () { s.putImageData(white(4, 8, 0), 8, 8); },\n"
    "        dirtyTransparent: function () { s.putImageData(white(32, 32, 0), 0, 0, 8, 8, 8, 8); },\n"
    "        resize: function () { sheet.width = 32; },\n"
    "        fill: function () { s.fillStyle = \"#ffffff\"; s.fillRect(8, 8, 8, 8); },\n"
    "        clear: function () { s.clearRect(0, 0, 32, 32); },\n"
    "        drawOpaque: function () { s.drawImage(other, 0, 0); }\n"
    "    };\n"
    "    const shots = [];\n"
    "    for (const step of steps) {\n"
    "        if (step !== \"draw\") { ops[step](); continue; }\n"
    "        t.clearRect(0, 0, 8, 8);\n"
    "        t.filter = \"url('#sheet_test')\";\n"
    "        t.drawImage(sheet, 8, 8, 8, 8, 0, 0, 8, 8);\n"
    "        t.filter = \"none\";\n"
    "        const d = t.getImageData(0, 0, 8, 8).data;\n"
    "        const at = function (x, y) {\n"
    "            const i = (y * 8 + x) * 4;\n"
    "            return d[i + 3] === 0 ? \".\" : d[i] === 255 && d[i + 1] === 0 && d[i + 2] === 0 && d[i + 3] === 255 ? \"c\" : \"?\";\n"
    "        };\n"
    "        shots.push(at(1, 4) + at(6, 4));\n"
    "    }\n"
    "    return shots.join(\" \");\n"
    "})";

// Runs steps on a 16×16 canvas; "glyph" draws an 8×8 white part at (4, 4) through a red colour
// matrix (as the emulator draws the glyphs of a line of text). The page may draw such copies a
// little later, all at once: ReadScript reads the canvas afterwards, in a later task and past
// the page's own calls.
const char OrderScript[] =
    "(function (steps) {\n"
    "    if (!document.getElementById(\"order_test\")) {\n"
    "        const svg = document.createElementNS(\"http://www.w3.org/2000/svg\", \"svg\");\n"
    "        svg.innerHTML = '<filter id=\"order_test\" color-interpolation-filters=\"sRGB\"><feColorMatrix type=\"matrix\" '\n"
    "            + 'values=\"0 0 0 0 1  0 0 0 0 0  0 0 0 0 0  0 0 0 1 0\"/></filter>';\n"
    "        document.body.appendChild(svg);\n"
    "    }\n"
    "    const sheet = document.createElement(\"canvas\");\n"
    "    sheet.width = sheet.height = 16;\n"
    "    const s = sheet.getContext(\"2d\");\n"
    "    s.fillStyle = \"#ffffff\";\n"
    "    s.fillRect(0, 0, 16, 16);\n"
    "    const target = document.createElement(\"canvas\");\n"
    "    target.width = target.height = 16;\n"
    "    const t = target.getContext(\"2d\");\n"
    "    const copy = document.createElement(\"canvas\");\n"
    "    copy.width = copy.height = 16;\n"
    "    window.orderTest = { target: target, bitmap: null, pending: false };\n"
    "    const glyph = function () {\n"
    "        t.filter = \"url('#order_test')\";\n"
    "        t.drawImage(sheet, 0, 0, 8, 8, 4, 4, 8, 8);\n"
    "        t.filter = \"none\";\n"
    "    };\n"
    "    const ops = {\n"
    "        glyph: glyph,\n"
    "        halfGlyph: function () { t.globalAlpha = 0.5; glyph(); t.globalAlpha = 1; },\n"
    "        smallGlyph: function () { t.setTransform(0.5, 0, 0, 0.5, 0, 0); glyph(); t.setTransform(1, 0, 0, 1, 0, 0); },\n"
    "        largeGlyph: function () { t.setTransform(2, 0, 0, 2, -8, -8); glyph(); t.setTransform(1, 0, 0, 1, 0, 0); },\n"
    "        fill: function () { t.fillStyle = \"#0000ff\"; t.fillRect(6, 6, 4, 4); },\n"
    "        clipLeft: function () { t.save(); t.beginPath(); t.rect(0, 0, 8, 16); t.clip(); },\n"
    "        restore: function () { t.restore(); },\n"
    "        resize: function () { target.width = 16; },\n"
    "        copy: function () { copy.getContext(\"2d\").drawImage(target, 0, 0); window.orderTest.target = copy; },\n"
    "        bitmap: function () {\n"
    "            window.orderTest.pending = true;\n"
    "            createImageBitmap(target).then(function (b) { window.orderTest.bitmap = b; window.orderTest.pending = false; });\n"
    "        }\n"
    "    };\n"
    "    for (const step of steps) ops[step]();\n"
    "    return steps.length;\n"
    "})";

// The canvas OrderScript drew (or its copy, or the bitmap taken of it) at (1, 1), (5, 5), (7, 7)
// and (10, 5): r (red), h (red at half strength), b (blue), . (nothing) or ? (anything else);
// empty while the bitmap is still on its way.
const char ReadScript[] =
    "(function () {\n"
    "    let frame = document.getElementById(\"order_reader\");\n"
    "    if (!frame) {\n"
    "        frame = document.createElement(\"iframe\");\n"
    "        frame.id = \"order_reader\";\n"
    "        frame.style.display = \"none\";\n"
    "        document.body.appendChild(frame);\n"
    "    }\n"
    "    const test = window.orderTest;\n"
    "    if (test.pending) return \"\";\n"
    "    const read = document.createElement(\"canvas\");\n"
    "    read.width = read.height = 16;\n"
    "    const native = frame.contentWindow.CanvasRenderingContext2D.prototype;\n"
    "    const r = read.getContext(\"2d\");\n"
    "    native.drawImage.call(r, test.bitmap || test.target, 0, 0);\n"
    "    const d = native.getImageData.call(r, 0, 0, 16, 16).data;\n"
    "    const at = function (x, y) {\n"
    "        const i = (y * 16 + x) * 4, a = d[i + 3];\n"
    "        if (a === 0) return \".\";\n"
    "        if (d[i] > 240 && d[i + 1] < 16 && d[i + 2] < 16) return a > 240 ? \"r\" : Math.abs(a - 128) < 16 ? \"h\" : \"?\";\n"
    "        return d[i] < 16 && d[i + 1] < 16 && d[i + 2] > 240 && a > 240 ? \"b\" : \"?\";\n"
    "    };\n"
    "    return at(1, 1) + at(5, 5) + at(7, 7) + at(10, 5);\n"
    "})()";

// Fills a shape with a pattern of an 80×60 bitmap (40×30 with "small") that does not repeat,
// over a grey ground, on a 128×128 canvas of the page, and the same with the engine's own calls
// (from a frame of the page's own) on another: {"fast": fills the page drew as images, "diff":
// the largest difference of a channel, "shown": pixels where the bitmap shows}. The steps set
// the scene before the fill.
const char PatternScript[] =
    "(function (steps) {\n"
    "    let frame = document.getElementById(\"pattern_native\");\n"
    "    if (!frame) {\n"
    "        frame = document.createElement(\"iframe\");\n"
    "        frame.id = \"pattern_native\";\n"
    "        frame.style.display = \"none\";\n"
    "        document.body.appendChild(frame);\n"
    "    }\n"
    "    const native = frame.contentWindow.CanvasRenderingContext2D.prototype;\n"
    "    const nativePattern = frame.contentWindow.CanvasPattern.prototype;\n"
    "    const page = CanvasRenderingContext2D.prototype;\n"
    "    const small = steps.includes(\"small\"), W = small ? 40 : 80, H = small ? 30 : 60;\n"
    "    const bitmap = document.createElement(\"canvas\");\n"
    "    const b = bitmap.getContext(\"2d\");\n"
    "    const paint = function () {\n"
    "        bitmap.width = W;\n"
    "        bitmap.height = H;\n"
    "        for (let y = 0; y < H; ++y)\n"
    "            for (let x = 0; x < W; ++x) {\n"
    "                b.fillStyle = \"rgb(\" + (x * 3) + \",\" + (y * 4) + \",\" + ((x + y) % 2 ? 200 : 40) + \")\";\n"
    "                native.fillRect.call(b, x, y, 1, 1);\n"
    "            }\n"
    "    };\n"
    "    paint();\n"
    "    const turn = steps.includes(\"rotated\") ? new DOMMatrix([0.8, 0.5, -0.5, 0.8, 48, 4]) : new DOMMatrix();\n"
    "    const placing = new DOMMatrix([1.3137, 0, 0, 0.9173, 7, 5]);\n"
    "    const draw = function (calls) {\n"
    "        const canvas = document.createElement(\"canvas\");\n"
    "        canvas.width = canvas.height = 128;\n"
    "        const c = canvas.getContext(\"2d\");\n"
    "        c.fillStyle = \"#808080\";\n"
    "        native.fillRect.call(c, 0, 0, 128, 128);\n"
    "        let repetition = \"no-repeat\", path = new Path2D(), rule, current = false, after = null;\n"
    "        path.rect(6, 4, 100, 80);\n"
    "        for (const step of steps) {\n"
    "            if (step === \"smooth\") c.imageSmoothingEnabled = true;\n"
    "            else if (step === \"sharp\") c.imageSmoothingEnabled = false;\n"
    "            else if (step === \"beyond\") { path = new Path2D(); path.rect(0, 0, 128, 128); }\n"
    "            else if (step === \"hole\") { path = new Path2D(); path.rect(2, 2, 120, 120); path.rect(40, 20, 30, 30); rule = \"evenodd\"; }\n"
    "            else if (step === \"current\") current = true;\n"
    "            else if (step === \"half\") c.globalAlpha = 0.5;\n"
    "            else if (step === \"rotated\") c.setTransform(turn);\n"
    "            else if (step === \"repeat\") repetition = \"repeat\";\n"
    "            else if (step === \"under\") { native.clearRect.call(c, 0, 0, 64, 128); c.globalCompositeOperation = \"destination-over\"; }\n"
    "            else if (step === \"drawnInto\") after = function () { b.fillStyle = \"#ff00ff\"; calls.fillRect.call(b, 0, 0, W, H); };\n"
    "            else if (step === \"resized\") after = function () { bitmap.width = W / 2; };\n"
    "        }\n"
    "        const pattern = calls.createPattern.call(c, bitmap, repetition);\n"
    "        calls.setTransform.call(pattern, placing);\n"
    "        c.fillStyle = pattern;\n"
    "        if (after) after();\n"
    "        if (current) { c.beginPath(); c.rect(6, 4, 100, 80); calls.fill.call(c); }\n"
    "        else if (rule) calls.fill.call(c, path, rule);\n"
    "        else calls.fill.call(c, path);\n"
    "        if (after) paint();\n"
    "        // Drawn after the fill, outside the shape: as the context stands after the fill.\n"
    "        c.fillStyle = \"#0000ff\";\n"
    "        calls.fillRect.call(c, 112, 100, 12, 12);\n"
    "        return native.getImageData.call(c, 0, 0, 128, 128).data;\n"
    "    };\n"
    "    const before = window.zandariPatterns ? window.zandariPatterns.drawn : 0;\n"
    "    const ours = draw({ createPattern: page.createPattern, setTransform: CanvasPattern.prototype.setTransform,\n"
    "                        fill: page.fill, fillRect: page.fillRect });\n"
    "    const fast = (window.zandariPatterns ? window.zandariPatterns.drawn : 0) - before;\n"
    "    const theirs = draw({ createPattern: native.createPattern, setTransform: nativePattern.setTransform,\n"
    "                          fill: native.fill, fillRect: native.fillRect });\n"
    "    // Pixels on the bitmap's own edge are left out: there the engine fades the last row of the\n"
    "    // bitmap out over a pixel, the image is cut at its edge (both half covered).\n"
    "    const toBitmap = turn.multiply(placing).inverse();\n"
    "    let diff = 0, shown = 0;\n"
    "    for (let i = 0; i < ours.length; i += 4) {\n"
    "        const at = toBitmap.transformPoint(new DOMPoint((i / 4) % 128 + 0.5, Math.floor(i / 512) + 0.5));\n"
    "        const edge = Math.min(Math.abs(at.x), Math.abs(at.x - W), Math.abs(at.y), Math.abs(at.y - H)) < 1.5;\n"
    "        if (!edge) for (let k = 0; k < 4; ++k) diff = Math.max(diff, Math.abs(ours[i + k] - theirs[i + k]));\n"
    "        if (Math.abs(theirs[i] - 128) + Math.abs(theirs[i + 1] - 128) + Math.abs(theirs[i + 2] - 128) > 24) ++shown;\n"
    "    }\n"
    "    return JSON.stringify({ fast: fast, diff: diff, shown: shown });\n"
    "})";

// Draws 240 parts of 100×100 pixels, each in a colour of its own, through a colour matrix that
// swaps red and blue (more than the page keeps coloured at once), every third one scaled down,
// then the first ten again. Returns "ok" or the first parts whose corners or centre came out wrong.
const char ManyPartsScript[] =
    "(function () {\n"
    "    if (!document.getElementById(\"swap_test\")) {\n"
    "        const svg = document.createElementNS(\"http://www.w3.org/2000/svg\", \"svg\");\n"
    "        svg.innerHTML = '<filter id=\"swap_test\" color-interpolation-filters=\"sRGB\"><feColorMatrix type=\"matrix\" '\n"
    "            + 'values=\"0 0 1 0 0  0 1 0 0 0  1 0 0 0 0  0 0 0 1 0\"/></filter>';\n"
    "        document.body.appendChild(svg);\n"
    "    }\n"
    "    const size = 100, count = 240, perRow = 16;\n"
    "    const colour = function (i) { return [i, 255 - i, (i * 7) & 255]; };\n"
    "    const sheet = document.createElement(\"canvas\");\n"
    "    sheet.width = size * perRow;\n"
    "    sheet.height = size * Math.ceil(count / perRow);\n"
    "    const s = sheet.getContext(\"2d\");\n"
    "    for (let i = 0; i < count; ++i) {\n"
    "        s.fillStyle = \"rgb(\" + colour(i).join(\",\") + \")\";\n"
    "        s.fillRect((i % perRow) * size, Math.floor(i / perRow) * size, size, size);\n"
    "    }\n"
    "    const target = document.createElement(\"canvas\");\n"
    "    target.width = target.height = size;\n"
    "    const t = target.getContext(\"2d\");\n"
    "    const wrong = [];\n"
    "    const check = function (i, scaled) {\n"
    "        const n = scaled ? 40 : size;\n"
    "        t.clearRect(0, 0, size, size);\n"
    "        t.filter = \"url('#swap_test')\";\n"
    "        t.drawImage(sheet, (i % perRow) * size, Math.floor(i / perRow) * size, size, size, 0, 0, n, n);\n"
    "        t.filter = \"none\";\n"
    "        const d = t.getImageData(0, 0, n, n).data, c = colour(i);\n"
    "        for (const [x, y] of [[0, 0], [n - 1, 0], [0, n - 1], [n - 1, n - 1], [n >> 1, n >> 1]]) {\n"
    "            const k = (y * n + x) * 4;\n"
    "            if (Math.abs(d[k] - c[2]) > 2 || Math.abs(d[k + 1] - c[1]) > 2 || Math.abs(d[k + 2] - c[0]) > 2 || d[k + 3] !== 255) {\n"
    "                wrong.push(i + (scaled ? \" scaled\" : \"\") + \" at \" + x + \",\" + y + \": \" + Array.from(d.slice(k, k + 4)).join(\",\"));\n"
    "                return;\n"
    "            }\n"
    "        }\n"
    "    };\n"
    "    for (let i = 0; i < count; ++i) check(i, i % 3 === 0);\n"
    "    for (let i = 0; i < 10; ++i) check(i, false);\n"
    "    return wrong.length ? wrong.slice(0, 5).join(\"; \") : \"ok\";\n"
    "})()";

} // namespace

class HeavyMoviesTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;
    QWidget *m_host = nullptr;
    FlashControl *m_control = nullptr;
    int m_played = 0;

    // Plays the movie (under a new name each time) and waits for its background. A black movie
    // plays in between, so nothing the previous movie drew is taken for this one's.
    bool play(const QByteArray &movie)
    {
        const QString between = QStringLiteral("c:\\heavy\\between%1.swf").arg(m_played);
        m_drive->putMovie(between, {0, 0, 0});
        m_control->setMovie(between);
        if (!waitForColour(m_control, Qt::black, 20000, 0.02, 0.02))
            return false;
        const QString path = QStringLiteral("c:\\heavy\\movie%1.swf").arg(++m_played);
        m_drive->put(path, movie);
        m_control->setMovie(path);
        return m_control->showing() == FlashControl::Showing::Movie
            && waitForColour(m_control, Background, 20000, 0.02, 0.02);
    }

    // The control's page is up with a movie in it: the one played before, else a plain one.
    bool pageUp() { return m_played || play(swf::solidMovie(toRgb(Background))); }

    // Runs a script in the control's page and returns what it gave back as text (empty when it
    // gave nothing back within 30 s).
    QString scriptResult(const QString &script) { return pageResult(m_control->page(), script, 30000).toString(); }

    // Runs a script that takes a list of steps (a function of one argument) with these steps.
    QString stepsResult(const char *script, const QStringList &steps)
    {
        const QByteArray list = QJsonDocument(QJsonArray::fromStringList(steps)).toJson(QJsonDocument::Compact);
        return scriptResult(QString::fromUtf8(script + ('(' + list + ')')));
    }

    // Waits until at least `minimum` dark pixels show in the stage area; the last grab.
    QImage waitForDarkPixels(const QRectF &stageArea, int minimum)
    {
        QImage image;
        for (int i = 0; i < 100; ++i) {
            image = m_control->grab().toImage();
            if (darkPixels(image, onImage(image, stageArea)) >= minimum)
                break;
            QTest::qWait(100);
        }
        return image;
    }

    static QPointF fraction(QPointF stage) { return {stage.x() / StageWidth, stage.y() / StageHeight}; }
    bool showsAt(QPointF stage, const QColor &colour, int tolerance = 24)
    {
        const QPointF f = fraction(stage);
        return sameColour(pixelAt(m_control, f.x(), f.y()), colour, tolerance);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_host = new QWidget;
        m_host->resize(400, 300);  // the stage's shape, 1.25 times as large
        m_control = new FlashControl(player::encodeFlashState(player::FlashSettings()), m_host);
        m_control->setGeometry(m_host->rect());
        m_host->show();
    }

    void cleanupTestCase()
    {
        delete m_host;
        delete m_drive;
    }

    // A bitmap of two colours (top half, bottom half) stretched over a rectangle at
    // (80, 60, 160, 120): each half shows its colour, nothing shows outside the rectangle.
    void bitmapFillsItsRectangle_data()
    {
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<int>("version");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");

        QTest::newRow("lossless") << false << 6 << QSize(32, 32) << QColor(200, 30, 30) << QColor(30, 40, 200);
        QTest::newRow("lossless, version 5") << false << 5 << QSize(32, 32) << QColor(20, 150, 60)
                                             << QColor(230, 200, 10);
        QTest::newRow("lossless, bottom half transparent") << false << 6 << QSize(32, 32) << QColor(100, 0, 200)
                                                           << QColor(0, 90, 40, 0);
        QTest::newRow("lossless, larger than the stage") << false << 6 << QSize(1024, 768) << QColor(250, 120, 0)
                                                         << QColor(90, 0, 160);
        QTest::newRow("lossless, odd size") << false << 6 << QSize(7, 5) << QColor(0, 160, 170)
                                            << QColor(170, 20, 110);
        QTest::newRow("jpeg") << true << 6 << QSize(64, 64) << QColor(220, 160, 20) << QColor(20, 120, 60);
        QTest::newRow("jpeg, version 5") << true << 5 << QSize(64, 64) << QColor(30, 60, 190)
                                         << QColor(200, 60, 60);
        QTest::newRow("jpeg, large") << true << 6 << QSize(1024, 768) << QColor(120, 40, 170)
                                     << QColor(210, 210, 30);
    }

    void bitmapFillsItsRectangle()
    {
        QFETCH(bool, jpeg);
        QFETCH(int, version);
        QFETCH(QSize, size);
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);

        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(0, 0, size.width(), size.height() / 2 + size.height() % 2, top);
            painter.fillRect(0, size.height() / 2 + size.height() % 2, size.width(), size.height() / 2, bottom);
        }
        swf::Movie movie(version, StageWidth, StageHeight);
        movie.setBackground(toRgb(Background));
        const int bitmap = jpeg ? movie.defineJpeg(image, 90) : movie.defineBitmap(image);
        const int shape = movie.defineBitmapShape(bitmap, size.width(), size.height(), 160, 120);
        movie.place(shape, 1, swf::Placement{80, 60});
        movie.showFrame();
        QVERIFY(play(movie.bytes(true)));

        const QColor topShows = overBackground(top), bottomShows = overBackground(bottom);
        QVERIFY(waitForColour(m_control, topShows, 20000, 0.5, 90.0 / StageHeight));
        // Near the rectangle's corners, inside and out.
        for (const QPointF &at : {QPointF(90, 66), QPointF(230, 66), QPointF(160, 90)})
            QVERIFY2(showsAt(at, topShows), qPrintable(QStringLiteral("top half at %1,%2").arg(at.x()).arg(at.y())));
        for (const QPointF &at : {QPointF(90, 172), QPointF(230, 172), QPointF(160, 150)})
            QVERIFY2(showsAt(at, bottomShows),
                     qPrintable(QStringLiteral("bottom half at %1,%2").arg(at.x()).arg(at.y())));
        for (const QPointF &at : {QPointF(72, 66), QPointF(248, 66), QPointF(90, 52), QPointF(230, 188)})
            QVERIFY2(showsAt(at, Background, 8),
                     qPrintable(QStringLiteral("background at %1,%2").arg(at.x()).arg(at.y())));
    }

    // The pixels of a lossless bitmap as the tag carries them: premultiplied, alpha first, rows
    // from the top. The last pixel of a 3×2 white picture has the colour of the case.
    void losslessBitmapPixels_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("opaque") << QColor(200, 30, 10);
        QTest::newRow("half transparent") << QColor(100, 0, 200, 128);
        QTest::newRow("mostly transparent") << QColor(250, 120, 60, 40);
        QTest::newRow("transparent") << QColor(0, 90, 40, 0);
    }

    void losslessBitmapPixels()
    {
        QFETCH(QColor, colour);
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(Qt::white);
        image.setPixelColor(2, 1, colour);
        swf::Movie movie(6, StageWidth, StageHeight);
        const int id = movie.defineBitmap(image);

        // The movie's only tag so far: DefineBitsLossless2, in the long form.
        const QByteArray tags = movie.tagBytes();
        QVERIFY(tags.size() > 6 + 7);
        QCOMPARE(qFromLittleEndian<quint16>(tags.constData()) >> 6, 36);
        const quint32 length = qFromLittleEndian<quint32>(tags.constData() + 2);
        QCOMPARE(qsizetype(length), tags.size() - 6);
        const QByteArray body = tags.mid(6);
        QCOMPARE(int(qFromLittleEndian<quint16>(body.constData())), id);
        QCOMPARE(int(body[2]), 5);  // 32-bit pixels
        QCOMPARE(int(qFromLittleEndian<quint16>(body.constData() + 3)), 3);
        QCOMPARE(int(qFromLittleEndian<quint16>(body.constData() + 5)), 2);
        char size[4];
        qToBigEndian<quint32>(3 * 2 * 4, size);
        const QByteArray pixels = qUncompress(QByteArray(size, 4) + body.mid(7));
        QCOMPARE(pixels.size(), 3 * 2 * 4);

        QCOMPARE(pixels.left(5 * 4), QByteArray(5 * 4, char(0xff)));
        const int a = colour.alpha();
        const int expected[4] = {a, colour.red() * a / 255, colour.green() * a / 255, colour.blue() * a / 255};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(quint8(pixels[5 * 4 + i]) - expected[i]) <= 1,
                     qPrintable(QStringLiteral("byte %1: %2, not %3").arg(i).arg(quint8(pixels[5 * 4 + i])).arg(expected[i])));
    }

    // Chinese text drawn with embedded glyphs, dark on light: every character that is in the font
    // darkens its own square of the line, nothing is drawn anywhere else.
    void embeddedTextDrawsInItsBox_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("fontCharacters");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("drawn");  // characters of the text in the font, all at its start

        QString many = QStringLiteral("数学语文汉字课件");
        for (char16_t c = 0x4e00; c < 0x4e00 + 2500; ++c)
            many.append(QChar(c));

        QTest::newRow("version 6") << 6 << QStringLiteral("汉字课件") << QStringLiteral("课件汉字") << 4;
        QTest::newRow("version 5, GBK code table") << 5 << QStringLiteral("件课字汉") << QStringLiteral("汉字课件")
                                                   << 4;
        QTest::newRow("characters not in the font skipped")
            << 6 << QStringLiteral("汉字") << QStringLiteral("汉字课件") << 2;
        QTest::newRow("font of many glyphs") << 6 << many << QStringLiteral("数学课件") << 4;
        QTest::newRow("font of many glyphs, version 5") << 5 << many << QStringLiteral("语文课件") << 4;
    }

    void embeddedTextDrawsInItsBox()
    {
        QFETCH(int, version);
        QFETCH(QString, fontCharacters);
        QFETCH(QString, text);
        QFETCH(int, drawn);

        constexpr double X = 20, Y = 60;
        constexpr int Size = 64;
        swf::Movie movie(version, StageWidth, StageHeight);
        movie.setBackground(toRgb(Background));
        const int font = movie.defineEmbeddedFont("Lesson Font", fontCharacters);
        const int textId = movie.defineStaticText(font, text, X, Y, Size, {20, 20, 40});
        movie.place(textId, 1);
        movie.showFrame();
        const QRectF bounds = movie.staticTextBounds(font, text, X, Y, Size);
        QVERIFY2(bounds.width() > Size * (drawn - 0.5) && bounds.width() < Size * drawn,
                 qPrintable(QStringLiteral("bounds %1 wide").arg(bounds.width())));
        QVERIFY(play(movie.bytes(true)));

        // Chinese characters are one em wide: character i fills the square at X + i·Size.
        const QRectF line(X, Y, Size * drawn, Size * 1.5);
        const QImage image = waitForDarkPixels(line, 200 * drawn);
        for (int i = 0; i < drawn; ++i) {
            const QRect square = onImage(image, QRectF(X + i * Size, Y, Size, Size * 1.5));
            const int dark = darkPixels(image, square);
            QVERIFY2(dark > square.width() * square.height() / 20,
                     qPrintable(QStringLiteral("character %1: %2 dark pixels").arg(i).arg(dark)));
        }
        // Outside the line (and a margin for smoothing) nothing; inside, nothing outside the
        // text's bounds either.
        const QRect near = onImage(image, line.adjusted(-4, -4, 4, 4));
        const QRect inBounds = onImage(image, bounds.adjusted(-2, -2, 2, 2));
        int strays = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isDark(image.pixel(x, y)) && (!near.contains(x, y) || !inBounds.contains(x, y)))
                    ++strays;
        QCOMPARE(strays, 0);
    }

    // Device-font text shows in its own colour: the engine draws its glyphs from a sheet through
    // a colour matrix, which the host page applies itself. Every pixel the text changes lies
    // between the text's colour and the background (antialiased edges), many of them are the
    // text's colour, and none is the sheet's own colour or a wrong mix.
    void deviceTextShowsInItsColour_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QByteArray>("font");

        QTest::newRow("red, 宋体") << 6 << QColor(210, 20, 20) << QByteArray("宋体");
        QTest::newRow("blue, _sans") << 6 << QColor(20, 40, 200) << QByteArray("_sans");
        QTest::newRow("green, 黑体, version 5 (GBK)") << 5 << QColor(20, 150, 40) << QByteArray("黑体");
        QTest::newRow("black, 宋体") << 6 << QColor(0, 0, 0) << QByteArray("宋体");
    }

    void deviceTextShowsInItsColour()
    {
        QFETCH(int, version);
        QFETCH(QColor, colour);
        QFETCH(QByteArray, font);

        QStringEncoder gbk("GBK");
        auto encoded = [&](const QString &text) { return version >= 6 ? text.toUtf8() : QByteArray(gbk(text)); };
        swf::Movie movie(version, StageWidth, StageHeight);
        movie.setBackground(toRgb(Background));
        const QRectF box(20, 60, 280, 90);
        const int text = movie.defineText(box.x(), box.y(), box.width(), box.height(),
                                          encoded(QStringLiteral("田国四图")), "", 60, toRgb(colour),
                                          encoded(QString::fromUtf8(font)));
        movie.place(text, 1);
        movie.showFrame();
        QVERIFY(play(movie.bytes(version >= 6)));

        auto distance = [](const QColor &a, const QColor &b) {
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        };
        QImage image;
        int full = 0, wrong = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            image = m_control->grab().toImage();
            const QRect area = onImage(image, box);
            full = wrong = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (distance(c, colour) <= 40) {
                        ++full;
                        continue;
                    }
                    // Otherwise a mix of the two: each channel between them, in the same proportion.
                    double share = -1;
                    bool mixed = true;
                    for (auto [fg, bg, got] : {std::tuple{colour.red(), Background.red(), c.red()},
                                               std::tuple{colour.green(), Background.green(), c.green()},
                                               std::tuple{colour.blue(), Background.blue(), c.blue()}}) {
                        if (std::abs(fg - bg) < 60)
                            continue;
                        const double s = double(got - bg) / (fg - bg);
                        if (share < 0)
                            share = s;
                        mixed = mixed && s > -0.15 && s < 1.15 && std::abs(s - share) < 0.25;
                    }
                    wrong += !mixed;
                }
            if (full > 400)
                break;
            QTest::qWait(100);
        }
        QVERIFY2(full > 400, qPrintable(QStringLiteral("%1 pixels of the text's colour").arg(full)));
        QVERIFY2(wrong < full / 50, qPrintable(QStringLiteral("%1 pixels of another colour, %2 of the text's").arg(wrong).arg(full)));
    }

    // The page keeps each coloured glyph it made and draws it again while the sheet it came from
    // has not changed. Whatever changes the sheet (new pixels put over it, its size set, drawing
    // into it), the next draw shows what the sheet holds then. Steps on a 32×32 sheet whose part
    // (8, 8, 8, 8) is drawn through a red colour matrix; each draw is written as two letters,
    // the part's left and right half: c (coloured) or . (nothing).
    void colouredPartsFollowTheirSheet_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");

        auto steps = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
        QTest::newRow("sheet unchanged") << steps("opaque draw draw") << "cc cc";
        QTest::newRow("new pixels put over the sheet") << steps("opaque draw transparent draw") << "cc ..";
        QTest::newRow("and put back again") << steps("opaque draw transparent draw opaque draw") << "cc .. cc";
        QTest::newRow("pixels put elsewhere") << steps("opaque draw cornerTransparent draw") << "cc cc";
        QTest::newRow("half of the part put") << steps("opaque draw halfTransparent draw") << "cc .c";
        QTest::newRow("put through a dirty rectangle") << steps("opaque draw dirtyTransparent draw") << "cc ..";
        QTest::newRow("size set, sheet put back") << steps("opaque draw resize opaque draw") << "cc cc";
        QTest::newRow("size set, only elsewhere put") << steps("opaque draw resize cornerOpaque draw") << "cc ..";
        QTest::newRow("size set, nothing put") << steps("opaque draw resize draw") << "cc ..";
        QTest::newRow("rectangle filled") << steps("transparent draw fill draw") << ".. cc";
        QTest::newRow("sheet cleared") << steps("opaque draw clear draw") << "cc ..";
        QTest::newRow("a canvas drawn into the sheet") << steps("transparent draw drawOpaque draw") << ".. cc";
    }

    void colouredPartsFollowTheirSheet()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);

        QVERIFY(pageUp());
        QCOMPARE(stepsResult(SheetScript, steps), shown);
    }

    // Coloured copies come out where and as the emulator drew them, in its order: under what
    // it draws over them, over what it drew before, inside the clip they were drawn in, with the
    // canvas's opacity and transform, in a copy or bitmap taken of the canvas, and gone when the
    // canvas is cleared by setting its size. Read at (1, 1), (5, 5), (7, 7) and (10, 5): r (red),
    // h (half red), b (blue), . (nothing).
    void colouredCopiesKeepTheirOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");

        auto steps = [](const char *list) { return QString::fromLatin1(list).split(u' '); };
        QTest::newRow("a glyph alone") << steps("glyph") << ".rrr";
        QTest::newRow("drawn over by a fill") << steps("glyph fill") << ".rbr";
        QTest::newRow("drawn over a fill") << steps("fill glyph") << ".rrr";
        QTest::newRow("half opaque") << steps("halfGlyph") << ".hhh";
        QTest::newRow("made smaller by the transform") << steps("smallGlyph") << ".r..";
        QTest::newRow("made larger by the transform") << steps("largeGlyph") << "rrrr";
        QTest::newRow("inside a clip, restored at once") << steps("clipLeft glyph restore") << ".rr.";
        QTest::newRow("inside a clip, restored later") << steps("clipLeft glyph fill restore") << ".rb.";
        QTest::newRow("canvas cleared by its size") << steps("glyph resize") << "....";
        QTest::newRow("drawn again after the clear") << steps("glyph resize glyph") << ".rrr";
        QTest::newRow("canvas copied") << steps("glyph copy") << ".rrr";
        QTest::newRow("bitmap taken") << steps("glyph bitmap") << ".rrr";
    }

    void colouredCopiesKeepTheirOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);

        QVERIFY(pageUp());
        QCOMPARE(stepsResult(OrderScript, steps), QString::number(steps.size()));
        QString read;
        QVERIFY(QTest::qWaitFor([&] { return !(read = scriptResult(QString::fromLatin1(ReadScript))).isEmpty(); }, 10000));
        QCOMPARE(read, shown);
    }

    // A shape filled with a bitmap that does not repeat (a photograph on the stage) is drawn by
    // the page as the bitmap through the shape's outline, which is far cheaper here than the
    // pattern; the pixels come out as the engine's own fill makes them. A bitmap changed since
    // its pattern was made, and fills the page cannot draw alike, are left to the engine.
    void bitmapPatternsComeOutAsTheEngineDrawsThem_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("fast");
        QTest::addColumn<int>("tolerance");

        auto steps = [](const char *list) { return QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts); };
        QTest::newRow("scaled, sharp") << steps("sharp") << 1 << 2;
        QTest::newRow("scaled, smoothed") << steps("smooth") << 1 << 20;
        QTest::newRow("shape beyond the bitmap") << steps("smooth beyond") << 1 << 20;
        QTest::newRow("turned, with a hole (even-odd)") << steps("smooth rotated hole") << 1 << 20;
        QTest::newRow("the current path") << steps("sharp current") << 1 << 2;
        QTest::newRow("half opaque") << steps("smooth half") << 1 << 20;
        QTest::newRow("bitmap drawn into since") << steps("smooth drawnInto") << 0 << 0;
        QTest::newRow("bitmap resized since") << steps("smooth resized") << 0 << 0;
        QTest::newRow("repeating pattern") << steps("smooth repeat") << 0 << 0;
        QTest::newRow("drawn under what is there") << steps("smooth under") << 0 << 0;
        QTest::newRow("small bitmap") << steps("smooth small") << 0 << 0;
    }

    void bitmapPatternsComeOutAsTheEngineDrawsThem()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, fast);
        QFETCH(int, tolerance);

        QVERIFY(pageUp());
        const QJsonObject result = QJsonDocument::fromJson(stepsResult(PatternScript, steps).toUtf8()).object();
        QCOMPARE(result.value(QStringLiteral("fast")).toInt(-1), fast);
        QVERIFY2(result.value(QStringLiteral("shown")).toInt() > 300, qPrintable(QJsonDocument(result).toJson()));
        QVERIFY2(result.value(QStringLiteral("diff")).toInt(999) <= tolerance, qPrintable(QJsonDocument(result).toJson()));
    }

    // Coloured copies share a few sheets of the page's own: each comes out in its own colour up
    // to its edges (nothing of its neighbours), also drawn scaled down, and when more parts come
    // than the page keeps, the old ones are let go and made again when drawn again.
    void colouredCopiesShareSheets()
    {
        QVERIFY(pageUp());
        QCOMPARE(scriptResult(QString::fromLatin1(ManyPartsScript)), QStringLiteral("ok"));
    }

    // A movie with sounds loads, plays its first frame and goes on: a square moving from the left
    // to the right over twelve frames ends up at the right.
    void movieWithSoundsKeepsPlaying_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<int>("perFrame");  // samples a streamed frame carries

        QTest::newRow("event sound, 22 kHz") << 6 << 22050 << true << false << 0;
        QTest::newRow("streamed sound, 11 kHz") << 6 << 11025 << false << true << 919;
        QTest::newRow("streamed sound, 5.5 kHz") << 6 << 5512 << false << true << 459;
        QTest::newRow("both, 44 kHz, version 5") << 5 << 44100 << true << true << 3675;
    }

    void movieWithSoundsKeepsPlaying()
    {
        QFETCH(int, version);
        QFETCH(int, rate);
        QFETCH(bool, event);
        QFETCH(bool, stream);
        QFETCH(int, perFrame);

        const QColor square(200, 40, 120);
        swf::Movie movie(version, StageWidth, StageHeight, 12);
        movie.setBackground(toRgb(Background));
        const int shape = movie.defineRect(0, 0, 40, 40, toRgb(square));
        if (event) {
            const int sound = movie.defineSound(tone(rate / 2, rate), rate);
            movie.startSound(sound, 2);
        }
        if (stream)
            QCOMPARE(movie.soundStreamHead(rate), perFrame);
        constexpr int Frames = 12;
        for (int frame = 0; frame < Frames; ++frame) {
            const swf::Placement at{20.0 + frame * 20, 100};
            if (frame == 0)
                movie.place(shape, 1, at);
            else
                movie.move(1, at);
            if (stream)
                movie.soundStreamBlock(tone(perFrame, rate, 220 + 20 * frame));
            if (frame == Frames - 1)
                movie.doAction(swf::Actions().stop());
            movie.showFrame();
        }
        QVERIFY(play(movie.bytes(true)));

        // Last frame: the square at (240, 100, 40, 40); the place it started from is empty.
        const QPointF end = fraction({260, 120});
        QVERIFY(waitForColour(m_control, square, 20000, end.x(), end.y()));
        QVERIFY(showsAt({40, 120}, Background));
        QCOMPARE(m_control->showing(), FlashControl::Showing::Movie);
    }

    // What the page fetches from the program's scheme arrives whole and with its type (the
    // emulator compiles its WebAssembly only when it comes as "application/wasm"), also the
    // WebAssembly the page hands over without copying it.
    void fetchedFilesArriveWhole_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");

        const QDir engine(player::Engine::engineDir());
        const QStringList builds = engine.entryList({QStringLiteral("*.wasm")}, QDir::Files);
        QVERIFY(!builds.isEmpty());
        for (const QString &name : builds)
            QTest::newRow(qPrintable(QStringLiteral("WebAssembly ") + name))
                << QStringLiteral("zandari://local/app/ruffle/") + name << engine.filePath(name)
                << QStringLiteral("application/wasm");
        // A movie of two bitmaps, a few hundred kB: its bytes come as they are on the drive.
        swf::Movie movie(6, StageWidth, StageHeight, 12);
        for (int i = 0; i < 2; ++i) {
            QImage noise(256, 256, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, qRgb((x * 37 + y * 11 + i) & 255, (x * y + 7 * i) & 255, (x ^ y) & 255));
            movie.place(movie.defineBitmapShape(movie.defineBitmap(noise), 256, 256, 160, 120), i + 1);
        }
        movie.showFrame();
        const QString path = m_drive->put(QStringLiteral("c:\\heavy\\fetched.swf"), movie.bytes());
        QTest::newRow("movie") << player::Engine::movieUrl(QStringLiteral("c:\\heavy\\fetched.swf")).toString()
                               << path << QStringLiteral("application/x-shockwave-flash");
    }

    void fetchedFilesArriveWhole()
    {
        QFETCH(QString, url);
        QFETCH(QString, file);
        QFETCH(QString, type);

        QVERIFY(pageUp());
        QFile expected(file);
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QByteArray bytes = expected.readAll();
        QVERIFY(bytes.size() > 100 * 1024);
        quint32 hash = 2166136261u;  // FNV-1a, as the page computes it below
        for (const char c : bytes)
            hash = (hash ^ quint8(c)) * 16777619u;

        const QString script = QStringLiteral(R"(
            window.__fetched = null;
            fetch(%1).then(async function (response) {
                const reader = response.body.getReader();
                let size = 0, hash = 2166136261;
                for (;;) {
                    const { done, value } = await reader.read();
                    if (done) break;
                    size += value.byteLength;
                    for (let i = 0; i < value.length; ++i) hash = Math.imul(hash ^ value[i], 16777619) >>> 0;
                }
                window.__fetched = JSON.stringify({ status: response.status, type: response.headers.get("Content-Type"),
                                                    size: size, hash: hash });
            }, function (e) { window.__fetched = JSON.stringify({ error: String(e) }); });
        )").arg(QString::fromUtf8(QJsonDocument(QJsonArray{url}).toJson(QJsonDocument::Compact).mid(1).chopped(1)));
        scriptResult(script + QStringLiteral("; 'started'"));
        QString seen;
        QVERIFY(QTest::qWaitFor([&] { return !(seen = scriptResult(QStringLiteral("window.__fetched"))).isEmpty(); }, 30000));
        const QJsonObject result = QJsonDocument::fromJson(seen.toUtf8()).object();
        QCOMPARE(result.value(QStringLiteral("status")).toInt(), 200);
        QCOMPARE(result.value(QStringLiteral("type")).toString(), type);
        QCOMPARE(qint64(result.value(QStringLiteral("size")).toDouble()), qint64(bytes.size()));
        QCOMPARE(quint32(result.value(QStringLiteral("hash")).toDouble()), hash);
    }

    // Where the page can make no WebGL context (no GPU, as here), the emulator asks for none when
    // a movie starts: it goes to its canvas renderer at once, and the movie shows.
    void noWebGlAskedForWithoutOne()
    {
        QVERIFY(pageUp());
        QCOMPARE(scriptResult(QStringLiteral(R"(
            (function () {
                const c = document.createElement("canvas");
                return c.getContext("webgl2") || c.getContext("webgl") ? "webgl" : "none";
            })())")), QStringLiteral("none"));
        QCOMPARE(scriptResult(QStringLiteral(R"(
            window.__webglAsked = 0;
            (function () {
                const getContext = HTMLCanvasElement.prototype.getContext;
                HTMLCanvasElement.prototype.getContext = function (type) {
                    if (/webgl/i.test(String(type))) ++window.__webglAsked;
                    return getContext.apply(this, arguments);
                };
            })();
            "hooked")")), QStringLiteral("hooked"));
        const QColor colour(30, 140, 200);
        m_drive->putMovie(QStringLiteral("c:\\heavy\\blue.swf"), toRgb(colour));
        m_control->setMovie(QStringLiteral("c:\\heavy\\blue.swf"));
        QVERIFY(waitForColour(m_control, colour, 20000));
        QCOMPARE(scriptResult(QStringLiteral("String(window.__webglAsked)")), QStringLiteral("0"));
    }

    // The engine asks for gamepads at every frame; lessons take none, and no thread of the
    // program polls the system's gamepads for it while a movie plays.
    void nothingPollsForGamepads()
    {
        const QColor square(40, 160, 60);
        swf::Movie movie(6, StageWidth, StageHeight, 24);
        movie.setBackground(toRgb(Background));
        const int shape = movie.defineRect(0, 0, 40, 40, toRgb(square));
        for (int frame = 0; frame < 24; ++frame) {
            const swf::Placement at{20.0 + frame * 10, 100};
            if (frame == 0)
                movie.place(shape, 1, at);
            else
                movie.move(1, at);
            movie.showFrame();
        }
        QVERIFY(play(movie.bytes(true)));
        // Two passes over its frames: the engine has asked many times by then.
        const QPointF end = fraction({270, 120});
        QVERIFY(waitForColour(m_control, square, 20000, end.x(), end.y()));
        const QPointF start = fraction({40, 120});
        QVERIFY(waitForColour(m_control, square, 20000, start.x(), start.y()));
        QVERIFY(waitForColour(m_control, square, 20000, end.x(), end.y()));
        const auto polling = [] {
            const QDir tasks(QStringLiteral("/proc/self/task"));
            for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile name(tasks.filePath(task + QStringLiteral("/comm")));
                if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Gamepad polling")
                    return true;
            }
            return false;
        };
        QVERIFY(!QTest::qWaitFor(polling, 2000));
    }
};

ZANDARI_GUI_TEST_MAIN(HeavyMoviesTest)
#include "tst_heavymovies.moc"
