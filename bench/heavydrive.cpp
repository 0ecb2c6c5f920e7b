/*
 * Builds the benchmark's lesson movies from generated content, so no media files are needed.
 * photo() paints a seeded picture with grain, sound() synthesizes a decaying chord, and encoded()
 * picks the string encoding for the movie version. heavyMovie and stillMovie call define methods
 * on a swf::Movie, and each returns an id that later place and replace calls use. They then place
 * these on numbered depths, emit frames with moves and scripts, and return movie.bytes. Every
 * random value comes from a seed, so equal arguments give equal bytes.
 */
#include "heavydrive.h"

#include "swf/swfwriter.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <cmath>

namespace bench {

namespace {

// 240 frames at 12 fps make a 20-second timeline.
constexpr int Width = 550, Height = 400, Frames = 240;
constexpr double FrameRate = 12;

// A photograph-like picture: a gradient sky, soft shapes and sensor noise (which is what makes
// real photographs big in JPEG).
QImage photo(quint32 seed, int w, int h, bool withAlpha = false)
{
    QRandomGenerator random(seed);
    QImage image(w, h, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    {
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
        sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 160, 120));
        p.fillRect(image.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 40; ++i) {
            p.setBrush(QColor::fromHsv(random.bounded(360), 80 + random.bounded(170), 60 + random.bounded(190),
                                       90 + random.bounded(160)));
            // For w = 640 the bound is 128, so r runs from 10 to 137; the vertical radius is 0.5
            // to 1.4 times r.
            const int r = 10 + random.bounded(std::max(11, w / 5));
            p.drawEllipse(QPoint(random.bounded(w), random.bounded(h)), r, r * (5 + random.bounded(10)) / 10);
        }
    }
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // bounded(49) gives 0..48, so n is -24..24. The same offset goes to all three
            // channels, so the grain is grey, and each sum is clamped to 0..255.
            const int n = int(random.bounded(49)) - 24;
            const QRgb c = line[x];
            // Alpha ramps left to right from 64 and wraps. For w = 320, x = 241 gives 192 + 64 =
            // 256, so alpha drops to 0 there and climbs back to 63 at the right edge.
            const int a = withAlpha ? (x * 255 / std::max(1, w - 1) + 64) % 256 : 255;
            line[x] = qRgba(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                            std::clamp(qBlue(c) + n, 0, 255), a);
        }
    }
    return image;
}

// A few seconds of a chord with a little noise, as a narration or a chime would give.
QList<qint16> sound(quint32 seed, int rate, double seconds)
{
    QRandomGenerator random(seed);
    // The base lies in 180..379 Hz, with partials at 1.5 and 2.01 times it.
    const double base = 180 + random.bounded(200);
    QList<qint16> samples(int(rate * seconds));
    for (int i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        const double v = 0.30 * std::sin(2 * M_PI * base * t) + 0.15 * std::sin(2 * M_PI * base * 1.5 * t)
            + 0.10 * std::sin(2 * M_PI * base * 2.01 * t) + 0.05 * (random.generateDouble() - 0.5);
        // The partials and noise peak below 0.63, and times 0.8 this stays inside qint16. The
        // envelope restarts every 2 seconds and falls to exp(-0.4) ≈ 0.67 before each restart.
        samples[i] = qint16(std::lround(v * 0.8 * std::exp(-0.2 * std::fmod(t, 2.0)) * 32767));
    }
    return samples;
}

QByteArray encoded(const QString &text, int version)
{
    // Version 6 and later carry UTF-8; earlier versions get GBK bytes.
    if (version >= 6)
        return text.toUtf8();
    QStringEncoder gbk("GBK");
    return gbk(text);
}

} // namespace

QByteArray heavyMovie(int variant, int version, int photoCount)
{
    // Variant 0 gives seed 7919 and variant 1 gives 15838; the photographs use seed + i.
    const quint32 seed = 7919u * quint32(variant + 1);
    swf::Movie movie(version, Width, Height, FrameRate);
    const swf::Rgb bg{quint8(230 + variant % 20), 236, 220};
    movie.setBackground(bg);

    // Photographs (JPEG) that take turns, and a lossless picture with transparency.
    QList<int> photos;
    for (int i = 0; i < photoCount; ++i) {
        // Width is 640, 672 or 704, and each photograph is shown in a 330×250 shape.
        const int w = 640 + 32 * (variant % 3), h = 480;
        const int bitmap = movie.defineJpeg(photo(seed + i, w, h), 85);
        photos << movie.defineBitmapShape(bitmap, w, h, 330, 250);
    }
    const int lossless = movie.defineBitmap(photo(seed + 17, 320, 240, true));
    const int overlay = movie.defineBitmapShape(lossless, 320, 240, 160, 120);

    // Sounds: a chime at the start and narration streamed with the frames.
    const int chime = movie.defineSound(sound(seed, 22050, 2.0), 22050);
    // Odd variants stream at 22050 Hz, even ones at 11025 Hz.
    const int streamRate = variant % 2 ? 22050 : 11025;
    // perFrame is the sample count of one frame's block, used to slice the narration below.
    const int perFrame = movie.soundStreamHead(streamRate);
    // Frames / FrameRate + 1 is 21 seconds, one more than the timeline, so every frame's slice is
    // full.
    const QList<qint16> narration = sound(seed + 1, streamRate, Frames / FrameRate + 1);

    // Text: a title in embedded glyphs, a caption and a counter in device fonts.
    const QString title = QStringLiteral("第%1课　三角形的内角和").arg(variant + 1);
    const QString caption = QStringLiteral("动画演示：观察三个内角的变化，它们的和总是一百八十度。");
    // Only the title's characters and the digits are embedded as glyphs.
    const int font = movie.defineEmbeddedFont(encoded(QStringLiteral("黑体"), version),
                                              title + QStringLiteral("0123456789"));
    const int titleText = movie.defineStaticText(font, title, 20, 36, 28, swf::Rgb{30, 40, 90});
    const int captionText = movie.defineText(20, 360, 510, 30, encoded(caption, version), "caption", 16,
                                             swf::Rgb{20, 20, 20}, encoded(QStringLiteral("宋体"), version));
    // The script variable "counter" is the text shown here; it starts at "0" in a device font.
    const int counterText = movie.defineText(460, 10, 80, 24, "0", "counter", 14, swf::Rgb{120, 0, 0}, "_sans");

    // Moving shapes: a triangle that turns, a circle that travels, a bar that grows, and a
    // clip that spins on its own timeline.
    const int triangle = movie.defineShape({swf::Polygon{{QPointF(-60, 40), QPointF(60, 40), QPointF(0, -64)},
                                                        swf::Rgb{250, 200, 40}}});
    const int circle = movie.defineShape({swf::Polygon{swf::regularPolygon(QPointF(0, 0), 24, 40),
                                                      swf::Rgb{40, 120, 220}}});
    const int bar = movie.defineRect(0, -6, 100, 12, swf::Rgb{200, 40, 40});
    swf::Timeline spin;
    const int blade = movie.defineShape({swf::Polygon{{QPointF(-30, -4), QPointF(30, -4), QPointF(30, 4), QPointF(-30, 4)},
                                                     swf::Rgb{60, 160, 60}}});
    spin.place(blade, 1);
    spin.showFrame();
    // The clip has 24 frames turning 15° each, so it turns once every 2 seconds at 12 fps.
    for (int f = 1; f < 24; ++f) {
        spin.move(1, swf::Placement{0, 0, f * 15.0});
        spin.showFrame();
    }
    const int spinner = movie.defineSprite(spin);

    // The frame loop moves and replaces by these depth numbers: 1 for the photograph, 6 to 8 for
    // the moving shapes.
    movie.place(photos[0], 1, swf::Placement{20, 70});
    movie.place(overlay, 2, swf::Placement{370, 80});
    movie.place(titleText, 3);
    movie.place(captionText, 4);
    movie.place(counterText, 5);
    movie.place(triangle, 6, swf::Placement{450, 280});
    movie.place(circle, 7, swf::Placement{40, 320});
    movie.place(bar, 8, swf::Placement{380, 230});
    movie.place(spinner, 9, swf::Placement{480, 160}, "spinner");
    movie.startSound(chime);
    // Frame 0 resets the counter; the loop below adds 1 on every later frame.
    movie.doAction(swf::Actions().set("counter", 0));

    for (int f = 0; f < Frames; ++f) {
        if (f > 0) {
            // With 4 photographs the interval is 60 frames, so frames 60, 120 and 180 show
            // photos[1], [2] and [3].
            if (f % (Frames / photoCount) == 0)
                movie.replace(1, photos[(f / (Frames / photoCount)) % photos.size()], swf::Placement{20, 70});
            // The photograph drifts left 0.3 px a frame, reaching 17.7 px at frame 59, and snaps
            // back at each change.
            movie.move(1, swf::Placement{20 - (f % (Frames / photoCount)) * 0.3, 70});
            movie.move(6, swf::Placement{450, 280, f * 3.0});
            // x runs from 40 up to 516 and wraps every 120 frames, while y swings ±30 px on a
            // sine.
            movie.move(7, swf::Placement{40.0 + (f * 4) % 480, 320 - 30 * std::sin(f / 8.0)});
            // The fifth value grows from 0.2 to about 1.77 and restarts every 48 frames.
            movie.move(8, swf::Placement{380, 230, 0, 1, 0.2 + (f % 48) / 30.0, 1});
            // Scripts: the counter counts frames; every second the spinner's opacity changes.
            swf::Actions count;
            // This reads counter, adds 1 and stores the result under the same name; the name is
            // pushed twice because setVariable consumes the second copy.
            count.pushString("counter").pushString("counter").getVariable().pushInt(1).add().setVariable();
            // Every 12 frames, once a second, the spinner's alpha becomes random(50) + 50, that is
            // 50..99.
            if (f % 12 == 0)
                count.pushString("spinner").pushInt(swf::property::Alpha).pushInt(50).random().pushInt(50).add()
                    .setProperty();
            movie.doAction(count);
        }
        // The slice for frame f starts at sample f × perFrame.
        movie.soundStreamBlock(narration.mid(f * perFrame, perFrame));
        movie.showFrame();
    }
    return movie.bytes(version >= 6);
}

QByteArray stillMovie(bool heavy, bool ticking)
{
    // k scales a 640-wide layout, so the light stage uses k = 0.5.
    const int w = heavy ? 640 : 320, h = heavy ? 480 : 240;
    const double k = w / 640.0;
    swf::Movie movie(6, w, h, 12);
    movie.setBackground(swf::Rgb{250, 250, 240});
    const int bitmap = movie.defineJpeg(photo(heavy ? 4211 : 4212, heavy ? 640 : 200, heavy ? 480 : 150), 85);
    const int picture = movie.defineBitmapShape(bitmap, heavy ? 640 : 200, heavy ? 480 : 150, 260 * k, 195 * k);
    const QString title = QStringLiteral("例题　求三角形的内角");
    const int font = movie.defineEmbeddedFont("黑体", title);
    const int titleText = movie.defineStaticText(font, title, 24 * k, 20 * k, int(30 * k), swf::Rgb{20, 40, 110});
    const QList<QString> lines = {QStringLiteral("如图，在△ABC中，∠A＝50°，∠B＝60°。"),
                                  QStringLiteral("（1）求∠C的度数；"),
                                  QStringLiteral("（2）若CD平分∠ACB，求∠ADC的度数。"),
                                  QStringLiteral("提示：三角形的内角和等于180°。")};
    QList<int> texts;
    // The lines stand 34 px apart (scaled), with variables line0 to line3 and UTF-8 text as
    // version 6 expects.
    for (int i = 0; i < lines.size(); ++i)
        texts << movie.defineText(24 * k, (70 + 34 * i) * k, 340 * k, 30 * k, lines[i].toUtf8(), "line" + QByteArray::number(i),
                                  int(18 * k), swf::Rgb{20, 20, 20}, "宋体");
    swf::Drawing figure;
    // d lies on AB, so the red stroke CD ends on the base.
    const QPointF a(60 * k, 440 * k), b(330 * k, 440 * k), c(220 * k, 250 * k), d(150 * k, 440 * k);
    figure.fills << swf::Region{{{a, b, c}}, swf::Rgb{255, 236, 180}};
    figure.strokes << swf::Stroke{{a, b, c}, 2.5 * k, swf::Rgb{30, 30, 30}, 255, true}
                   << swf::Stroke{{c, d}, 1.5 * k, swf::Rgb{200, 30, 30}}
                   << swf::Stroke{swf::arc(a, 26 * k, -40, 0, 12), 1.5 * k, swf::Rgb{30, 30, 200}};
    const int shape = movie.defineDrawing(figure);

    movie.place(picture, 1, swf::Placement{360 * k, 250 * k});
    movie.place(shape, 2);
    movie.place(titleText, 3);
    for (int i = 0; i < texts.size(); ++i)
        movie.place(texts[i], 4 + i);
    // Without ticking, one frame with a stop action halts the timeline. With ticking, two frames
    // loop and each increments "ticks" without changing the picture.
    if (!ticking) {
        movie.doAction(swf::Actions().stop());
        movie.showFrame();
    } else {
        for (int f = 0; f < 2; ++f) {
            movie.doAction(swf::Actions().pushString("ticks").pushString("ticks").getVariable().pushInt(1).add().setVariable());
            movie.showFrame();
        }
    }
    return movie.bytes(true);
}

} // namespace bench
