/*
 * Builds every file of a demonstration drive: an SWF movie for each catalogue lesson, an intro, an
 * instructions movie, a one-frame button game and a GBK-encoded table of contents, then writes
 * them into folders under a root. Lesson movies are made from small geometry helpers (colours,
 * strokes, filled regions, seven-segment digits, stroke glyphs) gathered into Figure records.
 * figureFor chooses the Figure from a lesson's number and title, and animate turns it into frames.
 * Every picture follows the same Movie protocol: define a drawing, text or sprite, place it at a
 * depth, then move or replace it frame by frame and call showFrame. writeDemoDrive writes the
 * lessons first and the four fixed files after them, and stops at the first failure.
 */
#include "demo/demodrive.h"

#include "catalogue/catalogue.h"
#include "player/contentpath.h"
#include "swf/swfwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRectF>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <functional>

namespace demo {

namespace {

using swf::Drawing;
using swf::Movie;
using swf::Placement;
using swf::Region;
using swf::Rgb;
using swf::Stroke;
using P = QPointF;

constexpr double Pi = 3.14159265358979323846;
constexpr int Version = 8;  // strings are UTF-8 from version 6 on

// ---------------------------------------------------------------------------------------------
// Colours and small drawing helpers. Angles are mathematical (degrees, counter-clockwise from
// the right) unless a name says otherwise; the screen's y axis points down.

const Rgb Ink{45, 52, 70};
// Paper is the background of the lesson and instructions movies. The other named colours are
// accents, chapter themes and the fills of decorative shapes.
const Rgb Paper{251, 248, 241};
const Rgb White{255, 255, 255};
const Rgb Grey{150, 156, 168};
const Rgb Light{222, 226, 232};
const Rgb Red{222, 76, 70};
const Rgb Orange{240, 146, 48};
const Rgb Gold{246, 196, 68};
const Rgb Green{64, 160, 92};
const Rgb Teal{32, 150, 150};
const Rgb Blue{44, 112, 196};
const Rgb Indigo{86, 90, 190};
const Rgb Purple{146, 82, 176};
const Rgb Pink{226, 92, 138};

// Blends two colours channel by channel, with t as the share of b. At t = 0 the result is a, and
// at t = 1 it is b. Each channel is rounded to the nearest integer. For example, mixing black with
// white at t = 0.5 gives 127.5, which lround rounds up to 128.
Rgb mix(Rgb a, Rgb b, double t)
{
    // x and y are promoted to int before the subtraction, so y - x can be negative when the target
    // channel is darker.
    auto m = [t](quint8 x, quint8 y) { return quint8(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Every text field and action string in these movies receives UTF-8 bytes, which fits the movie
// version chosen above.
QByteArray utf8(const QString &text) { return text.toUtf8(); }

double rad(double deg) { return deg * Pi / 180.0; }
double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
// Smoothstep, 3t² − 2t³, applied after clamping. It has zero slope at both ends, so motion starts
// and stops softly. ease(0.25) = 0.15625 and ease(0.5) = 0.5, and any t outside [0, 1] acts as 0
// or 1.
double ease(double t)
{
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}
// The part of [from, to] that has passed at time t, eased: 0 before `from`, 1 after `to`.
double phase(double t, double from, double to) { return ease((t - from) / (to - from)); }

// The sine term is negated because screen y grows downward. So polar((0, 0), 10, 90) is (0, −10),
// a point straight above the centre.
P polar(P centre, double radius, double deg)
{
    return centre + P(std::cos(rad(deg)), -std::sin(rad(deg))) * radius;
}
// t is not clamped. Values below 0 or above 1 extend the line past its ends, which solid uses to
// draw picked edges longer than the cube.
P lerp(P a, P b, double t) { return a + (b - a) * t; }
double length(P v) { return std::hypot(v.x(), v.y()); }
// Gives the mathematical angle of the direction from one point to another, in degrees within
// (−180, 180]. For example, from (0, 0) to (0, −10), a point above, the result is 90.
double angleOf(P from, P to) { return std::atan2(-(to.y() - from.y()), to.x() - from.x()) * 180.0 / Pi; }

Stroke line(P a, P b, double width, Rgb colour, quint8 alpha = 255)
{
    return Stroke{{a, b}, width, colour, alpha};
}

Stroke path(const QList<P> &points, double width, Rgb colour, bool closed = false, quint8 alpha = 255)
{
    return Stroke{points, width, colour, alpha, closed};
}

// A round dot: a stroke of (almost) no length, whose round caps make the disc.
Stroke dot(P at, double diameter, Rgb colour, quint8 alpha = 255)
{
    // Diameter is passed as the stroke width. The 0.05-pixel run gives the stroke a direction
    // while the caps fill the disc.
    return Stroke{{at, at + P(0.05, 0)}, diameter, colour, alpha};
}

Region disc(P centre, double radius, Rgb colour, quint8 alpha = 255)
{
    // Small discs under radius 10 use 16 corners and larger ones use 48. That keeps tiny dots
    // cheap while big circles stay smooth.
    return Region{{swf::regularPolygon(centre, radius, radius < 10 ? 16 : 48, 0)}, colour, alpha};
}

Region polygon(const QList<P> &points, Rgb colour, quint8 alpha = 255)
{
    return Region{{points}, colour, alpha};
}

Region rect(const QRectF &r, Rgb colour, quint8 alpha = 255)
{
    return polygon({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}, colour, alpha);
}

QList<P> roundedRect(const QRectF &r, double radius)
{
    QList<P> points;
    // k is capped at half the shorter side, so opposite corners never overlap. A 60 × 22 box asked
    // for radius 16 gets k = 11.
    const double k = std::min(radius, std::min(r.width(), r.height()) / 2);
    // Each corner is a 90° arc in 6 segments. The straight edges come from joining the end of one
    // arc to the start of the next. Unlike arcPoints, these angles go to swf::arc without
    // negation.
    auto corner = [&](P c, double from) { points += swf::arc(c, k, from, from + 90, 6); };
    corner(P(r.right() - k, r.top() + k), -90);
    corner(P(r.right() - k, r.bottom() - k), 0);
    corner(P(r.left() + k, r.bottom() - k), 90);
    // The corners are visited in turn, top-right, bottom-right, bottom-left, top-left, so the
    // point list runs round the rectangle in one direction and closes into a simple outline.
    corner(P(r.left() + k, r.top() + k), 180);
    return points;
}

// Points of an arc in mathematical angles.
QList<P> arcPoints(P centre, double radius, double fromDeg, double toDeg)
{
    // One segment per 6° with a minimum of 2. A half turn from 0 to 180 gets 30 segments, and a 4°
    // sliver still gets 2.
    const int segments = std::max(2, int(std::abs(toDeg - fromDeg) / 6));
    // Both angles are negated before swf::arc is called. That lets callers pass the
    // counter-clockwise mathematical angles used throughout this file.
    return swf::arc(centre, radius, -fromDeg, -toDeg, segments);
}

Region sector(P centre, double radius, double fromDeg, double toDeg, Rgb colour, quint8 alpha = 110)
{
    // The centre comes first, so the polygon is a pie wedge: centre, then the arc, with the close
    // back to the centre done by the fill. The default alpha of 110 keeps wedges translucent over
    // the lines beneath them.
    QList<P> points{centre};
    points += arcPoints(centre, radius, fromDeg, toDeg);
    return polygon(points, colour, alpha);
}

Stroke arcStroke(P centre, double radius, double fromDeg, double toDeg, double width, Rgb colour)
{
    return path(arcPoints(centre, radius, fromDeg, toDeg), width, colour);
}

QList<Stroke> dashed(P a, P b, double width, Rgb colour, double dash = 9, double gap = 7)
{
    QList<Stroke> out;
    // A zero-length segment returns no dashes, which keeps the divisions by total below from
    // dividing by zero.
    const double total = length(b - a);
    if (total <= 0)
        return out;
    // Dashes start every dash + gap along the segment, and the last one is cut at the end point. A
    // 50-pixel line with the defaults gets dashes starting at 0, 16, 32 and 48, and the last one
    // covers only 48 to 50.
    for (double s = 0; s < total; s += dash + gap)
        out.append(line(lerp(a, b, s / total), lerp(a, b, std::min(total, s + dash) / total), width, colour));
    return out;
}

// A filled arrow head with its tip at `tip`, pointing away from `from`.
Region arrowHead(P from, P tip, Rgb colour, double size = 14)
{
    // a is the direction from `from` to the tip. The two back corners lie `size` away from the tip
    // at a ± 155°, that is 25° either side of the backward direction, which makes a narrow 50°
    // head.
    const double a = angleOf(from, tip);
    return polygon({tip, polar(tip, size, a + 155), polar(tip, size, a - 155)}, colour);
}

// A marked point: a white ring around a coloured dot.
void mark(Drawing &d, P at, Rgb colour, double size = 11)
{
    // The white disc is 4 pixels wider and is added first, so the coloured dot sits on it with a
    // 2-pixel white rim.
    d.strokes << dot(at, size + 4, White) << dot(at, size, colour);
}

Drawing &operator<<(Drawing &d, const Region &r)
{
    // Regions go to the drawing's fills and strokes to its strokes. These overloads let a figure
    // chain shapes of both kinds onto one drawing.
    d.fills << r;
    return d;
}
Drawing &operator<<(Drawing &d, const Stroke &s)
{
    d.strokes << s;
    return d;
}
Drawing &operator<<(Drawing &d, const QList<Stroke> &s)
{
    d.strokes << s;
    return d;
}

// ---------------------------------------------------------------------------------------------
// Seven-segment digits built from polygons, so that numbers show without any font.

QList<QList<P>> digitContours(QChar digit, P origin, double height)
{
    // Bit i of an entry lights segments[i] in the order a to g built below, and the entry index is
    // the digit's value.
    static const int masks[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    // A character that is not a digit gives no contours, so it leaves an empty cell of the usual
    // width in digits.
    if (!digit.isDigit())
        return {};
    const int mask = masks[digit.digitValue()];
    // The cell is half as wide as it is tall. The segment thickness t is 13% of the height, and g
    // trims each segment's ends so neighbours don't touch. At height 106 this gives w = 53, t ≈
    // 13.8 and g ≈ 2.5.
    const double w = height * 0.5, t = height * 0.13, g = t * 0.18, h2 = height / 2;
    // A horizontal segment is a hexagon pointed at both ends, centred on the line y and half a
    // thickness above and below it.
    auto horizontal = [&](double y) {
        const double x0 = origin.x() + g, x1 = origin.x() + w - g, yy = origin.y() + y;
        return QList<P>{P(x0, yy), P(x0 + t / 2, yy - t / 2), P(x1 - t / 2, yy - t / 2), P(x1, yy),
                        P(x1 - t / 2, yy + t / 2), P(x0 + t / 2, yy + t / 2)};
    };
    // A vertical segment is the same hexagon turned upright, centred on the line x and running
    // between y0 and y1 less the gap at each end.
    auto vertical = [&](double x, double y0, double y1) {
        const double xx = origin.x() + x, a = origin.y() + y0 + g, b = origin.y() + y1 - g;
        return QList<P>{P(xx, a), P(xx + t / 2, a + t / 2), P(xx + t / 2, b - t / 2), P(xx, b),
                        P(xx - t / 2, b - t / 2), P(xx - t / 2, a + t / 2)};
    };
    const QList<QList<P>> segments = {
        horizontal(0),                // a
        vertical(w, 0, h2),           // b
        vertical(w, h2, height),      // c
        horizontal(height),           // d
        vertical(0, h2, height),      // e
        vertical(0, 0, h2),           // f
        horizontal(h2),               // g
    };
    QList<QList<P>> out;
    // Only the segments whose bit is set are kept, so a digit's contours list holds between two
    // and seven hexagons.
    for (int i = 0; i < 7; ++i)
        if (mask & (1 << i))
            out.append(segments[i]);
    return out;
}

// A cell is as wide as a digit's ink; a "1", which lights only the right-hand segments, is set
// narrow so that it leaves no gap.
double digitWidth(QChar c, double height) { return c == u'1' ? height * 0.13 : height * 0.63; }
// The space between cells is 14% of the height, so at height 106 it is about 14.8 pixels.
double digitGap(double height) { return height * 0.14; }

// The width a number takes at a height.
double digitsWidth(const QString &text, double height)
{
    // Adds one cell and one gap per character, then drops the trailing gap. At height 100, "12"
    // gives 13 + 14 + 63 + 14 − 14 = 90.
    double w = 0;
    for (const QChar c : text)
        w += digitWidth(c, height) + digitGap(height);
    return text.isEmpty() ? 0 : w - digitGap(height);
}

Region digits(const QString &text, P origin, double height, Rgb colour, quint8 alpha = 255)
{
    // All the characters of the number go into one region of many contours, so the whole number is
    // defined and placed as one shape.
    Region r{{}, colour, alpha};
    const double t = height * 0.13, w = height * 0.5;
    double x = origin.x();
    for (const QChar c : text) {
        // The segments' centre lines lie at the cell's x + t/2 (left) and + w (right).
        const double left = c == u'1' ? x - w + t / 2 : x + t / 2;
        r.contours += digitContours(c, P(left, origin.y()), height);
        x += digitWidth(c, height) + digitGap(height);
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Stroke lettering for the program's name: each glyph is a few polylines on a 100 × 100 grid.

using Glyph = QList<QList<P>>;

// Each inner list is one open polyline on the 100 × 100 grid. glyphStrokes scales it by size / 100
// and draws every polyline as a single stroke of one width.
Glyph glyphChu()  // 初
{
    return {
        {P(20, 4), P(27, 14)},
        {P(6, 28), P(36, 28), P(10, 60)},
        {P(23, 46), P(23, 97)},
        {P(31, 52), P(40, 61)},
        {P(48, 22), P(90, 22), P(88, 84), P(78, 94)},
        {P(67, 24), P(63, 60), P(44, 95)},
    };
}

Glyph glyphZhong()  // 中
{
    return {
        {P(18, 28), P(18, 70)},
        {P(18, 28), P(82, 28), P(82, 70)},
        {P(18, 66), P(82, 66)},
        {P(50, 4), P(50, 97)},
    };
}

Glyph glyphShu()  // 数
{
    return {
        {P(12, 6), P(17, 16)},
        {P(38, 5), P(32, 16)},
        {P(5, 24), P(45, 24)},
        {P(25, 3), P(25, 50)},
        {P(24, 28), P(8, 46)},
        {P(27, 29), P(42, 43)},
        {P(22, 52), P(11, 74), P(36, 96)},
        {P(37, 56), P(29, 79), P(8, 97)},
        {P(4, 72), P(47, 72)},
        {P(65, 4), P(55, 36)},
        {P(60, 25), P(95, 25)},
        {P(84, 27), P(70, 64), P(52, 95)},
        {P(63, 47), P(78, 73), P(96, 94)},
    };
}

Glyph glyphXue()  // 学
{
    return {
        {P(28, 5), P(35, 17)},
        {P(49, 3), P(52, 15)},
        {P(72, 4), P(64, 17)},
        {P(10, 36), P(10, 26), P(90, 26), P(86, 36)},
        {P(30, 40), P(68, 40), P(51, 54)},
        {P(50, 52), P(50, 92), P(41, 89)},
        {P(8, 67), P(92, 67)},
    };
}

// Latin letters on a 60 × 100 grid: capitals from 10 to 90, the x-height from 46.
Glyph glyphLatin(QChar c)
{
    // The bowl is a 32-corner circle of radius 21 around (cx, 68), so it spans y 47 to 89. That
    // matches the x-height of 46 and the stems' foot at 89. The extra rightmost point is added
    // because strokes from path stay open unless asked to close.
    auto bowl = [](double cx) { return swf::regularPolygon(P(cx, 68), 21, 32, 0) << P(cx + 21, 68); };
    switch (c.unicode()) {
    case 'Z':
        return {{P(6, 12), P(54, 12), P(6, 88), P(54, 88)}};
    case 'a':
        return {bowl(26), {P(47, 46), P(47, 89)}};
    case 'n':
        // The "n" has a stem, then a second polyline that starts at the stem's foot, arches over
        // the top from 180° to 0° around (27, 66), and comes down to the baseline at x 46.
        return {{P(8, 46), P(8, 89)}, QList<P>{P(8, 89)} + arcPoints(P(27, 66), 19, 180, 0) + QList<P>{P(46, 89)}};
    case 'd':
        return {bowl(26), {P(47, 8), P(47, 89)}};
    case 'r':
        // The "r" arm leaves the stem at height 72 and follows an arc from 175° only to 60°, so it
        // ends on the upper right without coming down again.
        return {{P(8, 46), P(8, 89)}, QList<P>{P(8, 72)} + arcPoints(P(28, 68), 20, 175, 60)};
    case 'i':
        // The dot of the "i" is a stroke only two grid units long, which the round caps turn into
        // a dot.
        return {{P(8, 46), P(8, 89)}, {P(8, 24), P(8, 26)}};
    default:
        // Other characters have no strokes. introMovie still advances the pen by a full cell for
        // them.
        return {};
    }
}

// Strokes of a glyph scaled to `size` (pixels per 100 grid units) at `origin`.
QList<Stroke> glyphStrokes(const Glyph &glyph, P origin, double size, double width, Rgb colour)
{
    // Every grid point is scaled by size / 100 and moved by origin. With size 74, the grid point
    // (50, 4) lands at origin + (37, 2.96). Each polyline keeps its own stroke, so letters keep
    // separate ends.
    QList<Stroke> out;
    for (const QList<P> &stroke : glyph) {
        QList<P> points;
        for (const P &p : stroke)
            points.append(origin + p * (size / 100.0));
        out.append(path(points, width, colour));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Animated figures. A figure has a still background drawing, a drawing redrawn every frame,
// parts moved every frame, fixed point names and a line of text under it that may change.

struct Part {
    Drawing drawing;       // drawn around its own origin …
    QByteArray label;      // … or a point name instead
    // Gives the placement for a time t in [0, 1]. animate calls it with 0 when the part is first
    // placed, then with the frame's t on every later animated frame.
    std::function<Placement(double)> at;
};

struct Figure {
    // Still is defined and placed once, at the lowest depth, under everything else of the figure.
    Drawing still;
    // A new drawing is defined from moving(t) for each animated frame and replaces the previous
    // one at the same depth.
    std::function<Drawing(double)> moving;
    QList<Part> parts;
    // Labels are placed once at fixed points and never moved. Labels that must move or appear
    // later are Parts with a label instead.
    QList<std::pair<QByteArray, P>> labels;
    // The readout's text goes into a field named "readout" under the box and is changed by an
    // action only on frames where it differs.
    std::function<QString(double)> readout;
    int frames = 60;  // animated frames
    int hold = 36;    // frames the end stays before the loop starts again
};

struct Style {
    QRectF box;     // where the figure is drawn
    Rgb a1, a2, a3; // accent colours
    // Picks among small differences inside one figure. figureFor sets it from the lesson number,
    // the title's example number or a fixed value. Most figures use it modulo a small count, while
    // solid treats a negative value as "show every pick in turn".
    int variant = 0;
};

int labelField(Movie &movie, const QByteArray &text, Rgb colour = Ink, int size = 18)
{
    // The text box runs from −40 to 40 and −14 to 14 around its origin, so the placement point is
    // the label's centre.
    return movie.defineText(-40, -14, 80, 28, text, {}, size, colour, Movie::Align::Centre, true);
}

// Places the figure at depths from `depth` on and writes its frames.
void animate(Movie &movie, const Figure &figure, int depth, const QRectF &box)
{
    // Depths run upward from `depth`: still at depth, moving at depth + 1, then parts, labels and
    // readout in that order. With depth 10, two parts and three labels, the parts take 12 and 13,
    // the labels 14 to 16 and the readout 17.
    movie.place(movie.defineDrawing(figure.still), depth);
    // This depth is reserved even when the figure has no moving drawing, so the parts' depths
    // don't depend on it.
    const int movingDepth = depth + 1;
    int next = depth + 2;
    QList<int> partDepths;
    for (const Part &part : figure.parts) {
        // A part with a label becomes a centred text field and ignores its drawing. A part without
        // a label gets its drawing defined as a shape.
        const int id = part.label.isEmpty() ? movie.defineDrawing(part.drawing) : labelField(movie, part.label);
        movie.place(id, next, part.at(0));
        partDepths.append(next++);
    }
    for (const auto &[text, at] : figure.labels)
        movie.place(labelField(movie, text), next++, Placement{at.x(), at.y()});
    // Holds the last readout text sent, so unchanged text costs no action on later frames.
    QString shown;
    if (figure.readout) {
        shown = figure.readout(0);
        // The field is created with readout(0) and the variable name "readout", which lets the set
        // actions below replace its text.
        const int field = movie.defineText(box.left(), box.bottom() - 34, box.width(), 30, utf8(shown), "readout", 20,
                                           Ink, Movie::Align::Centre, true);
        movie.place(field, next++);
    }
    // The animated frames come first, then `hold` frames that only call showFrame, so the last
    // picture stays still until the movie ends its pass.
    for (int i = 0; i < figure.frames + figure.hold; ++i) {
        // Frame 0 is t = 0 and frame frames − 1 is t = 1. With 60 frames, frame 30 has t = 30 / 59
        // ≈ 0.508. The min keeps the hold frames at 1.
        const double t = std::min(1.0, double(i) / (figure.frames - 1));
        if (i < figure.frames) {
            if (figure.moving) {
                const int id = movie.defineDrawing(figure.moving(t));
                // The first animated frame places the moving drawing. Later frames replace the
                // character at the same depth, so only one moving drawing is ever on stage.
                if (i == 0)
                    movie.place(id, movingDepth);
                else
                    movie.replace(movingDepth, id);
            }
            // Frame 0 is skipped because every part was already placed at at(0) above.
            if (i > 0)
                for (int k = 0; k < figure.parts.size(); ++k)
                    movie.move(partDepths[k], figure.parts[k].at(t));
            if (figure.readout) {
                const QString text = figure.readout(t);
                // Text is sent on frame 0 and then only when it changes. A readout that counts
                // degrees therefore costs one action per whole degree, not one per frame.
                if (i == 0 || text != shown)
                    movie.doAction(swf::Actions().set("readout", utf8(text)));
                shown = text;
            }
        }
        movie.showFrame();
    }
}

Placement at(P p, double rotation = 0, double alpha = -1)
{
    // Rotation is passed unchanged. Figures give minus the mathematical angle, as angleFigure does
    // so that its ray ends at polar(o, r, θ).
    Placement pl{p.x(), p.y(), rotation};
    // An alpha below 0 means "not given", which leaves the Placement's own default alpha in place.
    if (alpha >= 0)
        pl.alpha = alpha;
    return pl;
}

// Rounds to whole degrees with lround, which rounds halves away from zero. 44.5 shows as "45°" and
// −0.4 as "0°".
QString degrees(double d) { return QString::number(int(std::lround(d))) + QStringLiteral("°"); }

// An angle AOB opening from nothing to `theta`; optionally over a protractor.
Figure angleFigure(const Style &s, double theta, bool protractor)
{
    // Without a protractor the vertex moves 120 pixels left and the arms lengthen from 200 to 250,
    // which uses the width the protractor would have taken.
    Figure f;
    const P o(s.box.center().x() - (protractor ? 0 : 120), s.box.bottom() - 58);
    const double r = protractor ? 200 : 250;
    if (protractor) {
        // The protractor is a faint half disc of radius 190 with its rim and diameter drawn on
        // top.
        f.still << sector(o, 190, 0, 180, s.a1, 34);
        f.still << arcStroke(o, 190, 0, 180, 2, s.a1) << line(polar(o, 190, 180), polar(o, 190, 0), 2, s.a1);
        // A tick every 10°. Multiples of 30 reach in to radius 170 with width 2, and the others
        // only to 180 with width 1.2.
        for (int k = 0; k <= 180; k += 10)
            f.still << line(polar(o, 190, k), polar(o, k % 30 ? 180 : 170, k), k % 30 ? 1.2 : 2, s.a1);
    }
    f.still << line(o, polar(o, r, 0), 3.5, Ink);
    // Point A sits 30 pixels short of the arm's end, the same place the moving ray marks B.
    mark(f.still, polar(o, r - 30, 0), Ink, 9);
    mark(f.still, o, Ink);
    f.labels = {{"O", o + P(-16, 16)}, {"A", polar(o, r - 30, 0) + P(0, 20)}};
    f.moving = [=](double t) {
        Drawing d;
        // The wedge opens with the same eased amount as the ray and the readout, so all three
        // agree on every frame.
        const double a = theta * ease(t);
        d << sector(o, 62, 0, a, s.a2, 120) << arcStroke(o, 62, 0, a, 2.5, s.a2);
        return d;
    };
    Part ray;
    // The ray is drawn along +x from its own origin, and each frame's placement only turns it
    // about the vertex.
    ray.drawing << line(P(0, 0), P(r, 0), 3.5, s.a2);
    mark(ray.drawing, P(r - 30, 0), s.a2, 9);
    ray.at = [=](double t) { return at(o, -theta * ease(t)); };
    Part b;
    b.label = "B";
    // B's name stays 20 pixels above the moving arm's mark as the angle opens.
    b.at = [=](double t) { return at(polar(o, r - 30, theta * ease(t)) + P(0, -20)); };
    f.parts = {ray, b};
    f.readout = [=](double t) { return QStringLiteral("∠AOB = ") + degrees(theta * ease(t)); };
    return f;
}

// A ray turning once around its end point; the swept angle is named as it grows.
Figure turningRay(const Style &s)
{
    // Ninety frames give the full turn more time than the default 60.
    Figure f;
    const P o = s.box.center() + P(0, -10);
    const double r = 118;
    f.frames = 90;
    f.still << line(o, polar(o, r + 10, 0), 3, Ink);
    mark(f.still, o, Ink);
    f.labels = {{"O", o + P(-14, 18)}};
    // The sweep is 360°, 315° or 270° for variants 0, 1 and 2 modulo 3.
    const double turn = 360 - 45 * (s.variant % 3);
    f.moving = [=](double t) {
        Drawing d;
        const double a = turn * ease(t);
        // The wedge colour follows the angle's kind. Right and straight angles have their own
        // colour only within half a degree of 90° and 180°, the same bands the readout uses below.
        const Rgb c = a < 89.5 ? s.a1 : a < 90.5 ? Red : a < 179.5 ? s.a2 : a < 180.5 ? Orange : s.a3;
        d << sector(o, 70, 0, a, c, 100) << arcStroke(o, 70, 0, a, 2, c);
        return d;
    };
    Part ray;
    ray.drawing << line(P(0, 0), P(r + 10, 0), 3.5, s.a2) << arrowHead(P(0, 0), P(r + 22, 0), s.a2);
    ray.at = [=](double t) { return at(o, -turn * ease(t)); };
    f.parts = {ray};
    f.readout = [=](double t) {
        const double a = turn * ease(t);
        // An angle under 0.5° shows no kind name. Above that, each band ends half a degree before
        // the next named value, so a rounded reading of 90° is always named as the right angle.
        const QString kind = a < 0.5 ? QString() : a < 89.5 ? QStringLiteral("锐角") : a < 90.5 ? QStringLiteral("直角")
                           : a < 179.5 ? QStringLiteral("钝角") : a < 180.5 ? QStringLiteral("平角")
                           : a < 359.5 ? QStringLiteral("优角") : QStringLiteral("周角");
        return degrees(a) + QStringLiteral("  ") + kind;
    };
    return f;
}

// The bisector of an angle, with a point on it and its equal distances to both sides.
Figure bisectorFigure(const Style &s)
{
    // The vertex sits low on the left so the sides reach up and to the right across the box.
    Figure f;
    const P o(s.box.left() + 110, s.box.bottom() - 50);
    // θ is 64°, 70° or 76° for variants 0, 1 and 2 modulo 3, and the sides are 380 and 304 pixels
    // long.
    const double theta = 64 + 6 * (s.variant % 3), r = 380;
    f.still << line(o, polar(o, r, 0), 3, Ink) << line(o, polar(o, r * 0.8, theta), 3, Ink);
    mark(f.still, o, Ink);
    f.labels = {{"O", o + P(-14, 16)}, {"A", polar(o, r - 10, 0) + P(0, 18)}, {"B", polar(o, r * 0.8 - 6, theta) + P(-18, 0)}};
    f.moving = [=](double t) {
        Drawing d;
        // During the first 45% of the time both half-angle wedges and the bisector grow. The
        // bisector stops at 330 pixels, short of C's name at 345.
        const double grow = phase(t, 0, 0.45);
        // The two halves use radii 56 and 64, so their edges stay apart where they meet on the
        // bisector.
        d << sector(o, 56, 0, theta / 2 * grow, s.a1, 110) << sector(o, 64, theta / 2, theta / 2 + theta / 2 * grow, s.a2, 110);
        d << line(o, polar(o, 330 * grow, theta / 2), 3, s.a3);
        // From t 0.55 to 0.9, perpendiculars drop from P to both sides.
        const double feet = phase(t, 0.55, 0.9);
        if (feet > 0) {
            const P p = polar(o, 250, theta / 2);
            // OP makes θ/2 with each side, so each foot lies 250·cos(θ/2) from O. With θ = 64 that
            // is 250·cos 32° ≈ 212 pixels.
            const P e = polar(o, 250 * std::cos(rad(theta / 2)), 0), g = polar(o, 250 * std::cos(rad(theta / 2)), theta);
            d << line(p, lerp(p, e, feet), 2, s.a1) << line(p, lerp(p, g, feet), 2, s.a2);
            if (feet >= 1) {
                // Once the feet are reached, a small square marks each right angle. It is 12
                // pixels on a side and drawn toward O along the side and toward P across it.
                d << path({polar(e, 12, 180), polar(polar(e, 12, 180), 12, 90), polar(e, 12, 90)}, 1.5, Ink);
                d << path({polar(g, 12, theta + 180), polar(polar(g, 12, theta + 180), 12, theta - 90), polar(g, 12, theta - 90)}, 1.5, Ink);
            }
            mark(d, p, s.a3, 10);
        }
        mark(d, o, Ink);
        return d;
    };
    {
        const P p = polar(o, 250, theta / 2);
        const double foot = 250 * std::cos(rad(theta / 2));
        const std::pair<QByteArray, P> names[4] = {{"C", polar(o, 345, theta / 2)},
                                                   {"P", p + P(14, -16)},
                                                   {"E", polar(o, foot, 0) + P(0, 18)},
                                                   {"F", polar(o, foot, theta) + P(-16, -6)}};
        for (int k = 0; k < 4; ++k) {
            Part name;
            name.label = names[k].first;
            // C appears when the bisector has nearly finished, at 0.4. P, E and F appear only once
            // the perpendiculars are complete, at 0.9. Before that their alpha is 0.
            const double from = k == 0 ? 0.4 : 0.9;
            name.at = [=, where = names[k].second](double t) { return at(where, 0, t >= from ? 1 : 0); };
            f.parts.append(name);
        }
    }
    // The first half reads the two growing half-angles and the second half states that P's
    // distances are equal.
    f.readout = [=](double t) {
        return t < 0.5 ? QStringLiteral("∠AOC = ∠COB = ") + degrees(theta / 2 * phase(t, 0, 0.45))
                       : QStringLiteral("PE = PF");
    };
    return f;
}

// Two angles: side by side adding up, or one laid over the other to compare them.
Figure twoAngles(const Style &s, bool compare)
{
    Figure f;
    // α runs 38, 42, 46, 50 and β runs 52, 49, 46, 43 for variants 0 to 3 modulo 4. So α + β is
    // always between 90 and 93, and β is never zero.
    const double alpha = 38 + 4 * (s.variant % 4), beta = 52 - 3 * (s.variant % 4);
    if (!compare) {
        // In adding mode, α is still and β opens from α's second arm. The readout adds them, for
        // example 38° + 52° = 90°.
        const P o(s.box.center().x() - 150, s.box.bottom() - 55);
        const double r = 270;
        f.still << line(o, polar(o, r, 0), 3, Ink) << sector(o, 58, 0, alpha, s.a1, 120) << line(o, polar(o, r, alpha), 3, Ink);
        mark(f.still, o, Ink);
        f.labels = {{"O", o + P(-14, 16)}, {"A", polar(o, r, 0) + P(-6, 18)}, {"B", polar(o, r + 16, alpha)}};
        f.moving = [=](double t) {
            Drawing d;
            const double b = beta * ease(t);
            d << sector(o, 72, alpha, alpha + b, s.a2, 120) << line(o, polar(o, r, alpha + b), 3.5, s.a2);
            return d;
        };
        f.readout = [=](double t) {
            const double b = beta * ease(t);
            return QStringLiteral("%1 + %2 = %3").arg(degrees(alpha), degrees(b), degrees(alpha + b));
        };
        return f;
    }
    // In comparing mode the larger angle α + β is fixed at o1, and the copy of α starts at o2 to
    // the right.
    const P o1(s.box.left() + 70, s.box.bottom() - 60), o2(s.box.center().x() + 70, s.box.bottom() - 60);
    const double r = 200;
    f.still << line(o1, polar(o1, r, 0), 3, Ink) << line(o1, polar(o1, r, alpha + beta), 3, Ink)
            << sector(o1, 50, 0, alpha + beta, s.a1, 110);
    mark(f.still, o1, Ink);
    Part moved;
    moved.drawing << sector(P(0, 0), 64, 0, alpha, s.a2, 150) << line(P(0, 0), polar(P(0, 0), r, 0), 3.5, s.a2)
                  << line(P(0, 0), polar(P(0, 0), r, alpha), 3.5, s.a2);
    mark(moved.drawing, P(0, 0), s.a2);
    // The copy slides onto the first angle's vertex between t 0.1 and 0.8, with its lower arm
    // along the same ray.
    moved.at = [=](double t) { return at(lerp(o2, o1, phase(t, 0.1, 0.8))); };
    f.parts = {moved};
    f.labels = {{"O", o1 + P(-14, 16)}};
    f.readout = [=](double t) {
        // The answer appears only after the copy has landed at 0.8. Since β > 0, the copy always
        // falls inside the larger angle.
        return t < 0.85 ? QStringLiteral("∠1 ? ∠2") : QStringLiteral("∠1 > ∠2  (%1 > %2)").arg(degrees(alpha + beta), degrees(alpha));
    };
    return f;
}

// A segment, a ray and a line drawn one after the other (in an order that depends on the variant).
Figure raysFigure(const Style &s)
{
    Figure f;
    // The three rows share 84 frames, so each draws for about a quarter of the animation.
    f.frames = 84;
    const double x0 = s.box.left() + 130, x1 = s.box.right() - 60;
    const double ys[3] = {s.box.top() + 45, s.box.top() + 120, s.box.top() + 195};
    // Each row of orders lists the type shown on rows 0, 1 and 2, where 0 is the segment, 1 the
    // ray and 2 the line.
    static const int orders[3][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
    const int *order = orders[s.variant % 3];
    const char *names[3] = {"线段", "射线", "直线"};
    const Rgb colours[3] = {s.a1, s.a2, s.a3};
    int rowOf[3];
    for (int row = 0; row < 3; ++row) {
        // rowOf is the inverse of order. For variant 1, order is {2, 1, 0}, so rowOf[2] = 0 and
        // the line comes first on the top row.
        rowOf[order[row]] = row;
        f.labels.append({names[order[row]], P(s.box.left() + 50, ys[row])});
    }
    // Row k draws from 0.33k to 0.33k + 0.3. Row 0 covers 0 to 0.3, row 1 covers 0.33 to 0.63 and
    // row 2 covers 0.66 to 0.96, so the rows draw one after another.
    auto grow = [](double t, int row) { return phase(t, 0.33 * row, 0.33 * row + 0.3); };
    f.moving = [=](double t) {
        Drawing d;
        for (int type = 0; type < 3; ++type) {
            const int row = rowOf[type];
            const double g = grow(t, row), y = ys[row];
            const Rgb c = colours[type];
            if (g <= 0)
                continue;
            if (type == 0) {
                const P a(x0 + 20, y), b(x1 - 40, y);
                d << line(a, lerp(a, b, g), 4, c);
                mark(d, a, c);
                if (g >= 1)
                    mark(d, b, c);
            } else if (type == 1) {
                // The ray grows from its end point toward the right, and its arrow head stays 10
                // pixels beyond the moving tip.
                const P a(x0 + 20, y), tip = lerp(a, P(x1, y), g);
                d << line(a, tip, 4, c) << arrowHead(a, tip + P(10, 0), c);
                mark(d, a, c);
            } else {
                // The line grows both ways from the middle of the row and carries an arrow head at
                // each end.
                const P mid((x0 + x1) / 2, y);
                const P l = lerp(mid, P(x0, y), g), r = lerp(mid, P(x1, y), g);
                d << line(l, r, 4, c) << arrowHead(r, l - P(10, 0), c) << arrowHead(l, r + P(10, 0), c);
            }
        }
        return d;
    };
    // Point names: A and B for the segment, O for the ray's end point.
    const std::pair<QByteArray, P> names2[3] = {{"A", P(x0 + 20, ys[rowOf[0]] - 22)}, {"B", P(x1 - 40, ys[rowOf[0]] - 22)},
                                                {"O", P(x0 + 20, ys[rowOf[1]] - 22)}};
    for (int k = 0; k < 3; ++k) {
        Part name;
        name.label = names2[k].first;
        // Names 0 and 1 (A and B) follow the segment's row, and name 2 (O) follows the ray's row.
        const int row = rowOf[k == 2 ? 1 : 0];
        // A and O appear just after their row starts. B appears only when the segment has reached
        // it, at the row's start plus 0.3.
        const double from = k == 1 ? 0.33 * row + 0.3 : 0.33 * row + 0.01;
        name.at = [=, where = names2[k].second](double t) { return at(where, 0, t >= from ? 1 : 0); };
        f.parts.append(name);
    }
    return f;
}

// A point running along a segment and stopping where it divides it in a given ratio.
Figure segmentPoint(const Style &s, double ratio, const QString &name)
{
    Figure f;
    const P a(s.box.left() + 70, s.box.center().y() - 10), b(s.box.right() - 70, s.box.center().y() - 10);
    // Eleven ticks mark tenths of AB below it, with the ends and the middle drawn longer (k % 5 ==
    // 0).
    for (int k = 0; k <= 10; ++k)
        f.still << line(lerp(a, b, k / 10.0) + P(0, 8), lerp(a, b, k / 10.0) + P(0, k % 5 ? 14 : 20), 1.5, Grey);
    f.labels = {{"A", a + P(0, -26)}, {"B", b + P(0, -26)}};
    // In the first half the point eases from A all the way to B. In the second half it eases back
    // to `ratio`. With ratio 0.4, t = 0.5 gives 1 and t = 1 gives 1 − 0.6 = 0.4.
    auto where = [=](double t) { return t < 0.5 ? ease(t / 0.5) : 1 - (1 - ratio) * ease((t - 0.5) / 0.5); };
    f.moving = [=](double t) {
        Drawing d;
        const P p = lerp(a, b, where(t));
        d << line(a, p, 6, s.a1) << line(p, b, 6, s.a2);
        mark(d, a, Ink);
        mark(d, b, Ink);
        return d;
    };
    Part p;
    mark(p.drawing, P(0, 0), s.a3, 14);
    p.at = [=](double t) { return at(lerp(a, b, where(t))); };
    Part label;
    label.label = "P";
    label.at = [=](double t) { return at(lerp(a, b, where(t)) + P(0, -28)); };
    f.parts = {p, label};
    f.readout = [=](double t) {
        const double r = where(t);
        // Near B the ratio r/(1 − r) grows without bound, so any r above 0.995 shows infinity
        // instead of a huge number.
        if (r > 0.995)
            return QStringLiteral("AP : PB = ∞");
        // The ratio shows with two decimals. A midpoint gives 1.00, a point at 0.25 gives 0.33,
        // and the golden section 0.618 gives 1.62.
        return name + QStringLiteral("AP : PB = ") + QString::number(r / (1 - r), 'f', 2);
    };
    return f;
}

// Two segments cut in the same ratio: points P and Q move together, seen from one centre.
Figure proportional(const Style &s)
{
    Figure f;
    const double cx = s.box.center().x();
    const P a(cx - 230, s.box.top() + 150), b(cx + 230, s.box.top() + 150);
    // k is 0.55 or 0.65 by the variant's parity. It is how far C and D lie from O toward A and B.
    const double k = 0.55 + 0.1 * (s.variant % 2);
    const P o(cx, s.box.top() + 30);
    // C and D cut OA and OB in the same fraction k, so CD is parallel to AB. The lines from O then
    // cut both segments in the same ratio, which the moving points show.
    const P c = lerp(o, a, k), dd = lerp(o, b, k);
    f.still << line(a, b, 4, s.a1) << line(c, dd, 4, s.a2);
    f.still << dashed(o, a, 1.5, Grey) << dashed(o, b, 1.5, Grey);
    mark(f.still, a, s.a1);
    mark(f.still, b, s.a1);
    mark(f.still, c, s.a2);
    mark(f.still, dd, s.a2);
    mark(f.still, o, Ink, 8);
    f.labels = {{"A", a + P(-20, 10)}, {"B", b + P(20, 10)}, {"C", c + P(-20, 0)}, {"D", dd + P(20, 0)}, {"O", o + P(0, -20)}};
    // r goes from 0.15 up to 0.85 and back over one cosine period. It is 0.15 at both t = 0 and t
    // = 1, so with no hold the loop has no jump.
    auto r = [](double t) { return 0.15 + 0.7 * (0.5 - 0.5 * std::cos(2 * Pi * t)); };
    f.moving = [=](double t) {
        Drawing d;
        const P p = lerp(a, b, r(t)), q = lerp(c, dd, r(t));
        d << dashed(o, p, 1.5, s.a3);
        mark(d, p, s.a3, 12);
        mark(d, q, s.a3, 12);
        return d;
    };
    Part pl, ql;
    pl.label = "P";
    pl.at = [=](double t) { return at(lerp(a, b, r(t)) + P(0, 22)); };
    ql.label = "Q";
    ql.at = [=](double t) { return at(lerp(c, dd, r(t)) + P(14, -18)); };
    f.parts = {pl, ql};
    f.frames = 90;
    f.hold = 0;
    f.readout = [=](double t) {
        const double x = r(t);
        // The readout runs from 0.15 / 0.85 ≈ 0.18 up to 0.85 / 0.15 ≈ 5.67 and back.
        return QStringLiteral("AP : PB = CQ : QD = ") + QString::number(x / (1 - x), 'f', 2);
    };
    return f;
}

// Dividing a segment into three equal parts with a helper ray and parallels.
Figure trisect(const Style &s)
{
    Figure f;
    f.frames = 90;
    const P a(s.box.left() + 70, s.box.bottom() - 60), b(s.box.right() - 70, s.box.bottom() - 60);
    // The helper ray leaves A at 26°, and step is the equal length marked off on it three times:
    // 140, 280 and 420 pixels from A.
    const double slope = 26;
    const double step = 140;
    f.still << line(a, b, 4, Ink);
    mark(f.still, a, Ink);
    mark(f.still, b, Ink);
    f.labels = {{"A", a + P(-18, 14)}, {"B", b + P(18, 14)}};
    f.moving = [=](double t) {
        Drawing d;
        // The helper ray grows to 460 pixels, past the third mark, in the first fifth of the time.
        const double ray = phase(t, 0, 0.2);
        d << line(a, polar(a, 460 * ray, slope), 2, Grey);
        for (int k = 1; k <= 3; ++k) {
            // The compass marks appear one by one. Mark k opens over 0.15 + 0.08k to 0.22 + 0.08k,
            // so mark 1 opens from 0.23 to 0.30 and mark 3 from 0.39 to 0.46. Each is a 12° arc
            // about A through its point.
            const double show = phase(t, 0.15 + 0.08 * k, 0.22 + 0.08 * k);
            if (show > 0) {
                const P c = polar(a, step * k, slope);
                d << arcStroke(a, step * k, slope - 6 * show, slope + 6 * show, 1.5, s.a1);
                mark(d, c, s.a1, 9);
            }
        }
        const P c3 = polar(a, step * 3, slope);
        // C3 is joined to B between t 0.5 and 0.65.
        const double join = phase(t, 0.5, 0.65);
        if (join > 0)
            d << line(c3, lerp(c3, b, join), 2.5, s.a2);
        for (int k = 1; k <= 2; ++k) {
            // The parallels run from C1 and C2 to the points at 1/3 and 2/3 of AB. They are
            // parallel to C3B because AC_k is k/3 of AC3. They are drawn one after another, from
            // 0.65 to 0.77 and from 0.77 to 0.89.
            const double par = phase(t, 0.65 + 0.12 * (k - 1), 0.77 + 0.12 * (k - 1));
            if (par > 0) {
                const P c = polar(a, step * k, slope), e = lerp(a, b, k / 3.0);
                d << line(c, lerp(c, e, par), 2.5, s.a2);
                if (par >= 1)
                    mark(d, e, s.a3, 12);
            }
        }
        return d;
    };
    for (int k = 1; k <= 2; ++k) {
        Part name;
        name.label = k == 1 ? "E" : "F";
        // E and F appear when their parallel reaches them, at 0.77 and 0.89, the same times the
        // moving drawing marks the feet.
        const double from = 0.77 + 0.12 * (k - 1);
        name.at = [=](double t) { return at(lerp(a, b, k / 3.0) + P(0, 20), 0, t >= from ? 1 : 0); };
        f.parts.append(name);
    }
    f.readout = [](double t) { return t < 0.97 ? QString() : QStringLiteral("AE = EF = FB"); };
    return f;
}

// A triangle and its height from A, drawn down to the (possibly extended) base.
Figure triangleHeight(const Style &s)
{
    Figure f;
    // The fraction sets where the apex lies above BC. 0.34 and 0.68 put it over the base, while
    // 1.3 puts it past C, so the foot falls outside and the base has to be extended.
    const double fractions[3] = {0.34, 0.68, 1.3};
    const double fr = fractions[s.variant % 3];
    const P b(s.box.left() + 110, s.box.bottom() - 55), c(s.box.left() + 390, s.box.bottom() - 55);
    const P a(b.x() + (c.x() - b.x()) * fr, s.box.top() + 35);
    const P foot(a.x(), b.y());
    f.still << polygon({a, b, c}, s.a1, 45) << path({a, b, c}, 3, Ink, true);
    f.labels = {{"A", a + P(0, -18)}, {"B", b + P(-18, 12)}, {"C", c + P(18, 12)}};
    f.moving = [=](double t) {
        Drawing d;
        // For an outside foot, the base is first extended as a dash from C to 30 pixels past the
        // foot, over the first quarter of the time.
        if (fr > 1)
            d << dashed(c, lerp(c, foot + P(30, 0), phase(t, 0, 0.25)), 2, Grey);
        // When an extension is drawn first, the height starts at 0.25 instead of 0.05. Either way
        // it ends at 0.8, when D and the readout appear.
        const double h = phase(t, fr > 1 ? 0.25 : 0.05, 0.8);
        d << line(a, lerp(a, foot, h), 3, s.a2);
        if (h >= 1) {
            // The right-angle mark is drawn on the side of the foot that faces the triangle. That
            // is to the left of an outside foot and to the right otherwise.
            const double side = fr > 1 ? -1 : 1;
            d << path({foot + P(side * 14, 0), foot + P(side * 14, -14), foot + P(0, -14)}, 2, s.a2);
            mark(d, foot, s.a2, 10);
        }
        mark(d, a, Ink);
        mark(d, b, Ink);
        mark(d, c, Ink);
        return d;
    };
    Part dl;
    dl.label = "D";
    dl.at = [=](double t) { return at(foot + P(fr > 1 ? 16 : 0, 20), 0, t > 0.8 ? 1 : 0); };
    f.parts = {dl};
    f.readout = [](double t) { return t > 0.8 ? QStringLiteral("AD ⊥ BC") : QString(); };
    return f;
}

// The angles of a triangle whose top corner moves: their sum stays 180°.
Figure triangleAngles(const Style &s)
{
    Figure f;
    f.frames = 90;
    f.hold = 0;
    const P b(s.box.left() + 120, s.box.bottom() - 55), c(s.box.right() - 120, s.box.bottom() - 55);
    // The apex slides from x left + 160 to left + 440 and back along a cosine, so with no hold the
    // loop repeats smoothly.
    auto apex = [=](double t) { return P(s.box.left() + 160 + 280 * (0.5 - 0.5 * std::cos(2 * Pi * t)), s.box.top() + 40); };
    f.moving = [=](double t) {
        Drawing d;
        const P a = apex(t);
        d << polygon({a, b, c}, s.a1, 30);
        const double ab = angleOf(b, a), ac = angleOf(c, a);
        // B's wedge runs from the base direction 0° up to BA. C's runs from CA over to 180°, the
        // direction of CB. A's runs between the directions from A to B and from A to C.
        d << sector(b, 42, 0, ab, s.a1, 140) << sector(c, 42, ac, 180, s.a2, 140);
        d << sector(a, 42, angleOf(a, b), angleOf(a, c), s.a3, 140);
        d << path({a, b, c}, 3, Ink, true);
        mark(d, a, Ink);
        mark(d, b, Ink);
        mark(d, c, Ink);
        return d;
    };
    Part al;
    al.label = "A";
    al.at = [=](double t) { return at(apex(t) + P(0, -20)); };
    f.parts = {al};
    f.labels = {{"B", b + P(-18, 12)}, {"C", c + P(18, 12)}};
    f.readout = [=](double t) {
        const P a = apex(t);
        // C's interior angle is 180° minus the direction of CA, because CB points along 180°.
        const double angB = angleOf(b, a), angC = 180 - angleOf(c, a);
        const int ib = int(std::lround(angB)), ic = int(std::lround(angC));
        // ∠A is shown as 180 − ∠B − ∠C after rounding, so the three shown numbers always add to
        // 180. For example, B at 47.6 gives 48, C at 61.3 gives 61, and A shows 71.
        return QStringLiteral("∠A + ∠B + ∠C = %1° + %2° + %3° = 180°").arg(180 - ib - ic).arg(ib).arg(ic);
    };
    return f;
}

// Two lines: one turns about a point and meets the other at a changing angle, or one slides
// along the other and the angle stays.
Figure twoLines(const Style &s, bool slide)
{
    Figure f;
    const double y1 = s.box.bottom() - 70;
    const double left = s.box.left() + 20, right = s.box.right() - 20;
    f.still << line(P(left, y1), P(right, y1), 3.5, Ink);
    f.labels = {{"a", P(right - 12, y1 + 18)}};
    if (slide) {
        // In sliding mode the crossing line keeps 52°, and a light copy stays at its first place.
        const double theta = 52;
        const P x0(s.box.left() + 160, y1);
        f.still << line(polar(x0, 190, theta), polar(x0, 70, theta + 180), 2, Light);
        f.moving = [=](double t) {
            Drawing d;
            // The crossing point moves 260 pixels right along line a while the angle's wedge goes
            // with it.
            const P x = x0 + P(260 * ease(t), 0);
            d << sector(x, 46, 0, theta, s.a2, 130) << line(polar(x, 190, theta), polar(x, 70, theta + 180), 3.5, s.a1);
            mark(d, x, Ink);
            return d;
        };
        f.readout = [=](double) { return QStringLiteral("平移后夹角不变：") + degrees(theta); };
        return f;
    }
    // In turning mode the second line turns about a point 120 pixels above line a.
    const P pivot(s.box.center().x(), y1 - 120);
    mark(f.still, pivot, Ink, 9);
    // The angle eases from 28° to 152°, so it passes 90° once on its way.
    auto angle = [=](double t) { return 28 + 124 * ease(t); };
    f.moving = [=](double t) {
        Drawing d;
        const double a = angle(t);
        // Going down from the pivot along the line meets a after 120 / sin(a).
        const P x = pivot + P(-120 / std::tan(rad(a)), 120);
        // Within one degree of 90° the line turns red, gets a right-angle mark, and the readout
        // says the lines are perpendicular.
        const Rgb c = std::abs(a - 90) < 1 ? Red : s.a1;
        // The line runs 90 pixels beyond the pivot one way and 160/sin(a) the other, which reaches
        // 40 pixels below line a at every angle.
        d << line(polar(pivot, 90, a), polar(pivot, (120 + 40) / std::sin(rad(a)), a + 180), 3.5, c);
        d << sector(x, 44, 0, a, s.a2, 130);
        if (std::abs(a - 90) < 1)
            d << path({x + P(16, 0), x + P(16, -16), x + P(0, -16)}, 2, Red);
        mark(d, x, Ink);
        mark(d, pivot, Ink, 9);
        return d;
    };
    f.readout = [=](double t) {
        const double a = angle(t);
        return std::abs(a - 90) < 1 ? QStringLiteral("a ⊥ b") : QStringLiteral("a 与 b 的夹角：") + degrees(a);
    };
    return f;
}

// Two parallels cut by a third line: the eight angles, pair by pair.
Figure transversal(const Style &s)
{
    Figure f;
    f.frames = 120;
    f.hold = 0;
    // The transversal meets the parallels at 58°, 62° or 66° for variants 0, 1 and 2 modulo 3.
    const double theta = 58 + 4 * (s.variant % 3);
    const double cx = s.box.center().x(), ya = s.box.top() + 80, yb = s.box.bottom() - 80;
    // The lower crossing lies (yb − ya)/tan θ to the left of the upper one along the same
    // transversal.
    const P x1(cx + 40, ya), x2(cx + 40 - (yb - ya) / std::tan(rad(theta)), yb);
    f.still << line(P(s.box.left() + 30, ya), P(s.box.right() - 30, ya), 3, Ink)
            << line(P(s.box.left() + 30, yb), P(s.box.right() - 30, yb), 3, Ink)
            << line(polar(x1, 70, theta), polar(x2, 70, theta + 180), 3, s.a1);
    // The four angles at a crossing, counter-clockwise from the right: between the right ray and
    // the transversal going up, then up to the left ray, then down to the transversal going down,
    // then back to the right.
    const double dirs[4][2] = {{0, theta}, {theta, 180}, {180, 180 + theta}, {180 + theta, 360}};
    for (int k = 0; k < 8; ++k) {
        const P x = k < 4 ? x1 : x2;
        const double mid = (dirs[k % 4][0] + dirs[k % 4][1]) / 2;
        // Angles 1 to 4 are at the upper crossing and 5 to 8 at the lower one. Each number sits 30
        // pixels out along the middle of its angle.
        f.labels.append({QByteArray::number(k + 1), polar(x, 30, mid)});
    }
    struct Pair { int a, b; const char *text; };
    static const Pair pairs[4] = {{1, 5, "∠1 = ∠5  同位角"}, {3, 5, "∠3 = ∠5  内错角"},
                                  {4, 5, "∠4 + ∠5 = 180°  同旁内角"}, {2, 6, "∠2 = ∠6  同位角"}};
    f.moving = [=](double t) {
        Drawing d;
        // t is cut into quarters, with the min keeping t = 1 in the last one, and the variant
        // shifts the start. With variant 2 and t = 0.3 the quarter is 1, so k = 3 and the pair
        // shown is ∠2 and ∠6.
        const int k = (std::min(3, int(t * 4)) + s.variant) % 4;
        const Rgb colours[2] = {s.a2, s.a3};
        int i = 0;
        for (int n : {pairs[k].a, pairs[k].b}) {
            const P x = n <= 4 ? x1 : x2;
            const auto &dir = dirs[(n - 1) % 4];
            // Both angles of a pair share the second accent. Only the pair whose first angle is ∠4
            // gets two colours.
            d << sector(x, 48, dir[0], dir[1], colours[pairs[k].a == 4 ? i : 0], 150);
            ++i;
        }
        return d;
    };
    // The readout uses the same quarter and offset, so the text always names the pair being
    // coloured.
    f.readout = [=](double t) { return QString::fromUtf8(pairs[(std::min(3, int(t * 4)) + s.variant) % 4].text); };
    return f;
}

// A flag that is moved, turned and mirrored; its first place stays as an outline.
Figure transformFigure(const Style &s)
{
    Figure f;
    f.frames = 108;
    // Odd variants use a five-corner flag on a pole and even ones a right triangle. Both are drawn
    // around the origin, which is marked and is the point the transforms move.
    const QList<P> flag = s.variant % 2 ? QList<P>{P(0, 0), P(0, -110), P(70, -85), P(14, -62), P(14, 0)}
                                        : QList<P>{P(0, 0), P(90, 0), P(0, -100)};
    const P start(s.box.left() + 110, s.box.bottom() - 60);
    QList<P> ghost;
    for (const P &p : flag)
        ghost.append(start + p);
    f.still << path(ghost, 2, Grey, true);
    const double axisX = s.box.left() + 450;
    f.still << dashed(P(axisX, s.box.top() + 10), P(axisX, s.box.bottom() - 40), 2, s.a3);
    Part shape;
    shape.drawing << polygon(flag, s.a1, 200) << path(flag, 2.5, mix(s.a1, Ink, 0.5), true);
    mark(shape.drawing, P(0, 0), Ink, 8);
    // The flag slides to 110 pixels left of the axis, so its mirror image lands 110 pixels to the
    // right.
    const P moved(axisX - 110, start.y());
    shape.at = [=](double t) {
        // It slides between t 0 and 0.3 and turns a quarter turn between 0.35 and 0.6. The
        // mirroring below follows from 0.68.
        Placement pl = at(lerp(start, moved, phase(t, 0, 0.3)), -90 * phase(t, 0.35, 0.6));
        // Mirror in the axis: the origin walks to its image while the x scale turns over.
        const double m = phase(t, 0.68, 0.95);
        // The origin walks twice its distance to the axis, reaching axisX + 110 when m = 1, the
        // image of where it stood.
        pl.x += 2 * (axisX - moved.x()) * m;
        // scaleX runs from 1 to −1 and passes 0 at m = 0.5, where the flag is edge-on to the axis.
        pl.scaleX = 1 - 2 * m;
        // The turn is reversed in step with the flip. A shape turned one way then mirrored ends
        // turned the other way, with rotation +90 once scaleX is −1.
        pl.rotation = -90 * phase(t, 0.35, 0.6) * (1 - 2 * m);
        return pl;
    };
    f.parts = {shape};
    f.readout = [](double t) {
        return t < 0.33 ? QStringLiteral("平移") : t < 0.65 ? QStringLiteral("旋转 90°") : QStringLiteral("轴对称");
    };
    return f;
}

// An observer, a kite rising, and the angle of elevation of the line of sight.
Figure elevation(const Style &s)
{
    Figure f;
    const double ground = s.box.bottom() - 40;
    const P eye(s.box.left() + 80, ground - 62);
    // The ground is a green bar, and the figure at the eye is a head, a body, legs and arms made
    // of strokes.
    f.still << rect(QRectF(s.box.left() + 10, ground, s.box.width() - 20, 6), Green);
    f.still << disc(eye + P(-8, -2), 11, Ink);
    f.still << path({eye + P(-8, 10), eye + P(-8, 42)}, 4, Ink) << path({eye + P(-20, 62), eye + P(-8, 42), eye + P(4, 62)}, 4, Ink)
            << path({eye + P(-24, 24), eye + P(-8, 18), eye + P(8, 26)}, 4, Ink);
    f.still << dashed(eye, P(s.box.right() - 20, eye.y()), 2, Grey);
    // The kite eases from the right side up and to the left, 160 pixels across and 170 up.
    auto kite = [=](double t) {
        const double u = ease(t);
        return P(s.box.right() - 60 - 160 * u, eye.y() - 20 - 170 * u);
    };
    f.moving = [=](double t) {
        Drawing d;
        const P k = kite(t);
        // The angle of elevation is the direction from the eye to the kite above the dashed
        // horizontal.
        const double a = angleOf(eye, k);
        d << sector(eye, 60, 0, a, s.a2, 120) << line(eye, k, 2.5, s.a1);
        return d;
    };
    Part kiteShape;
    kiteShape.drawing << polygon({P(0, -26), P(18, 0), P(0, 34), P(-18, 0)}, s.a3) << line(P(0, -26), P(0, 34), 1.5, White)
                      << line(P(-18, 0), P(18, 0), 1.5, White) << path({P(0, 34), P(-10, 50), P(6, 62), P(-4, 76)}, 2, s.a3);
    // The kite sways ±8° three times over the animation while following its path.
    kiteShape.at = [=](double t) { return at(kite(t), 8 * std::sin(6 * Pi * t)); };
    f.parts = {kiteShape};
    f.readout = [=](double t) { return QStringLiteral("仰角 ") + degrees(angleOf(eye, kite(t))); };
    return f;
}

// A line through a point of the x axis turning from flat to steep: its angle of inclination.
Figure inclination(const Style &s)
{
    Figure f;
    const P o(s.box.center().x() - 60, s.box.bottom() - 50);
    f.still << line(P(s.box.left() + 30, o.y()), P(s.box.right() - 30, o.y()), 2, Ink)
            << arrowHead(P(s.box.left(), o.y()), P(s.box.right() - 24, o.y()), Ink, 12);
    f.still << line(P(o.x(), s.box.bottom() - 30), P(o.x(), s.box.top() + 8), 2, Ink)
            << arrowHead(P(o.x(), s.box.bottom()), P(o.x(), s.box.top() + 2), Ink, 12);
    f.labels = {{"x", P(s.box.right() - 30, o.y() + 18)}, {"y", P(o.x() + 16, s.box.top() + 10)}, {"O", o + P(-14, 16)}};
    // The line turns about a point 90 pixels right of the origin on the x axis.
    const P p = o + P(90, 0);
    // The inclination eases from 12° to 162°, so it passes both acute and obtuse angles.
    auto angle = [](double t) { return 12 + 150 * ease(t); };
    f.moving = [=](double t) {
        Drawing d;
        const double a = angle(t);
        // The upper part reaches 20 pixels below the box top, which takes height/sin(a) pixels
        // along the line, capped at 220 for shallow angles. The lower part reaches 36 pixels below
        // the axis, capped the same way.
        const double up = std::min(220.0, (o.y() - s.box.top() - 20) / std::sin(rad(a)));
        const double down = std::min(220.0, 36 / std::sin(rad(a)));
        d << sector(p, 40, 0, a, s.a2, 130) << line(polar(p, down, a + 180), polar(p, up, a), 3.5, s.a1);
        mark(d, p, Ink, 9);
        return d;
    };
    f.readout = [=](double t) { return QStringLiteral("倾斜角 α = ") + degrees(angle(t)); };
    return f;
}

// A wheel rolling along a line; a point of it traces a cycloid.
Figure cycloid(const Style &s)
{
    Figure f;
    f.frames = 100;
    // Odd variants put the tracing point at 0.6 r from the centre instead of on the rim.
    const double r = 42, d0 = s.variant % 2 ? 0.6 * r : r;
    const double ground = s.box.bottom() - 50, x0 = s.box.left() + 60;
    const double turns = 1.45;
    f.still << line(P(s.box.left() + 20, ground), P(s.box.right() - 20, ground), 3, Ink);
    // Rolling without slipping, the centre moves 2πr per turn. With r = 42 and 1.45 turns that is
    // about 383 pixels.
    auto centreAt = [=](double t) { return P(x0 + 2 * Pi * r * turns * t, ground - r); };
    auto tracer = [=](double t) {
        const double phi = 2 * Pi * turns * t;
        // At φ = 0 the tracer is straight below the centre, on the ground when d0 = r. The offset
        // (−d0 sin φ, d0 cos φ) turns it with the wheel.
        return centreAt(t) + P(-d0 * std::sin(phi), d0 * std::cos(phi));
    };
    f.moving = [=](double t) {
        Drawing d;
        QList<P> trail;
        // The trail is resampled from the start every frame, with up to 120 steps and at least 2,
        // so it always ends exactly at the tracer.
        const int n = std::max(2, int(120 * t));
        for (int i = 0; i <= n; ++i)
            trail.append(tracer(t * i / n));
        d << path(trail, 3, s.a2);
        return d;
    };
    Part wheel;
    wheel.drawing << disc(P(0, 0), r, s.a1, 50) << path(swf::regularPolygon(P(0, 0), r, 48, 0), 3, s.a1, true)
                  << line(P(0, 0), P(0, d0), 2, Ink);
    mark(wheel.drawing, P(0, 0), Ink, 7);
    mark(wheel.drawing, P(0, d0), s.a2, 12);
    // The wheel turns 360·turns·t degrees, the same angle as φ, so the spoke drawn to (0, d0)
    // stays on the tracer.
    wheel.at = [=](double t) { return at(centreAt(t), 360 * turns * t); };
    f.parts = {wheel};
    f.readout = [=](double t) { return QStringLiteral("x = r(φ − sin φ)   φ = ") + degrees(360 * turns * t); };
    return f;
}

// A turning wire-frame solid with two of its edges picked out.
Figure solid(const Style &s, bool pyramid)
{
    Figure f;
    f.frames = 120;
    f.hold = 0;
    // Vertices are in model units about the origin, and project scales them to 78 pixels per unit.
    struct V { double x, y, z; };
    QList<V> vs;
    QList<std::pair<int, int>> edges;
    if (pyramid) {
        // The pyramid's square base is at y = 1, listed as corners 0 to 3, with the apex above at
        // index 4.
        vs = {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}, {0, -1.2, 0}};
        edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};
    } else {
        vs = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    }
    // Picked pairs: parallel, meeting, skew, skew again. A negative variant shows them in turn.
    const std::pair<int, int> picks[4] = {{0, 4}, {0, 9}, {0, 10}, {5, 11}};
    // The pairs in picks are indices into the cube's edge list. Edges 0 and 4 are parallel, edges
    // 0 and 9 meet at vertex 1, and edges 0 and 10 and edges 5 and 11 are skew.
    const char *names[4] = {"平行", "相交", "异面", "异面"};
    // A negative variant shows the first three pairs by thirds of t. Any other variant shows one
    // fixed pair, variant modulo 4.
    auto pickAt = [=](double t) { return s.variant < 0 ? std::min(2, int(t * 3)) : s.variant % 4; };
    const P centre = s.box.center() + P(0, -14);
    auto project = [=](const V &v, double t) {
        // The solid turns once about the vertical axis from a start of 25°, and is viewed from a
        // fixed tilt of −22°.
        const double yaw = rad(25 + 360 * t), tilt = rad(-22);
        const double x = v.x * std::cos(yaw) + v.z * std::sin(yaw), z = -v.x * std::sin(yaw) + v.z * std::cos(yaw);
        const double y = v.y * std::cos(tilt) - z * std::sin(tilt), zz = v.y * std::sin(tilt) + z * std::cos(tilt);
        // The screen point is scaled by 78 pixels per unit around the centre. The depth comes back
        // with it to sort edges front from back.
        return std::make_pair(centre + P(x, y) * 78, zz);
    };
    f.moving = [=](double t) {
        Drawing d;
        QList<P> pts;
        QList<double> depth;
        for (const V &v : vs) {
            const auto [p, z] = project(v, t);
            pts.append(p);
            depth.append(z);
        }
        for (int e = 0; e < edges.size(); ++e) {
            const auto [i, j] = edges[e];
            // An edge whose mean depth is over 0.25 counts as hidden and is drawn as a grey dash.
            const bool back = (depth[i] + depth[j]) / 2 > 0.25;
            const int pick = pickAt(t);
            // The picked edges are skipped here, which only happens for the cube, and drawn again
            // below.
            const bool picked = !pyramid && (e == picks[pick].first || e == picks[pick].second);
            if (picked)
                continue;
            if (back)
                d << dashed(pts[i], pts[j], 1.5, Grey, 6, 5);
            else
                d << line(pts[i], pts[j], 2.5, Ink);
        }
        if (!pyramid) {
            int k = 0;
            const int pick = pickAt(t);
            for (int e : {picks[pick].first, picks[pick].second}) {
                const auto [i, j] = edges[e];
                const P a = pts[i], b = pts[j];
                // Each picked edge is extended 35% beyond both ends, so it reads as a line, not a
                // segment. The first is drawn in the first accent and the second in the second.
                d << line(lerp(a, b, -0.35), lerp(a, b, 1.35), 4, k++ ? s.a2 : s.a1);
            }
        } else {
            // The pyramid has no picked edges. Its base is tinted so the square under the apex
            // stands out.
            d << polygon({pts[0], pts[1], pts[2], pts[3]}, s.a1, 50);
        }
        return d;
    };
    f.readout = [=](double t) {
        return pyramid ? QStringLiteral("四棱锥") : QStringLiteral("两条直线：") + QString::fromUtf8(names[pickAt(t)]);
    };
    return f;
}

// Regular polygons with more and more corners, turning into a circle.
Figure polygons(const Style &s)
{
    Figure f;
    f.frames = 96;
    const P c = s.box.center() + P(0, -14);
    // The corner count is 3 + int(6t), from 3 up to 8, and 0 once t reaches 1, which stands for
    // the circle. For example, t = 0.5 gives 6.
    auto corners = [](double t) { return t >= 1 ? 0 : 3 + int(t * 6); };
    f.moving = [=](double t) {
        Drawing d;
        const int n = corners(t);
        // The polygon turns from −90° by 60° over the animation, and the circle uses 72 corners.
        const QList<P> pts = swf::regularPolygon(c, 100, n ? n : 72, -90 + 60 * t);
        const Rgb colour = mix(s.a1, s.a2, t);
        if (s.variant % 2 && n) {
            // Odd variants add the circumcircle, a spoke to each corner, and a wedge of the
            // central angle 360/n. The wedge is skipped for the circle, where n is 0.
            d << path(swf::regularPolygon(c, 100, 72, 0), 1.5, Grey, true) << sector(c, 30, 90 - 60 * t - 360.0 / n, 90 - 60 * t, s.a3, 150);
            for (const P &p : pts)
                d << line(c, p, 1.5, Grey);
        }
        d << polygon(pts, colour, 90) << path(pts, 3, colour, true);
        if (n)
            for (const P &p : pts)
                mark(d, p, Ink, 9);
        mark(d, c, Ink, 7);
        return d;
    };
    f.readout = [=](double t) {
        const int n = corners(t);
        if (s.variant % 2)
            return n ? QStringLiteral("正%1边形  中心角 %2").arg(n).arg(degrees(360.0 / n)) : QStringLiteral("圆");
        return n ? QStringLiteral("正%1边形").arg(n) : QStringLiteral("圆");
    };
    return f;
}

// The number line: a point showing signs, or hops that add and subtract.
Figure numberLine(const Style &s)
{
    Figure f;
    f.frames = 96;
    const double y = s.box.center().y() + 30, unit = 40, zeroX = s.box.center().x();
    // The right half of the axis is tinted with the first accent and the left half with the
    // second, the same colours the moving dot takes by sign.
    f.still << rect(QRectF(zeroX, y - 4, unit * 6.4, 8), s.a1, 60) << rect(QRectF(zeroX - unit * 6.4, y - 4, unit * 6.4, 8), s.a2, 60);
    f.still << line(P(zeroX - unit * 6.6, y), P(zeroX + unit * 6.6, y), 3, Ink)
            << arrowHead(P(zeroX, y), P(zeroX + unit * 6.9, y), Ink, 14);
    for (int k = -6; k <= 6; ++k) {
        f.still << line(P(zeroX + k * unit, y - 8), P(zeroX + k * unit, y + 8), 2, Ink);
        // Negative tick labels get a typographic minus sign in UTF-8 bytes, not a hyphen.
        f.labels.append({k < 0 ? QByteArray("−") + QByteArray::number(-k) : QByteArray::number(k), P(zeroX + k * unit, y + 24)});
    }
    const bool hops = s.variant % 2;
    // Odd variants hop 3 then −5, ending at −2. Even ones slide 4 then −7, ending at −3.
    const double first = hops ? 3 : 4, second = hops ? -5 : -7;
    // The first move happens from t 0 to 0.4 and the second from 0.5 to 0.9, with a pause between
    // them.
    auto value = [=](double t) { return first * phase(t, 0, 0.4) + second * phase(t, 0.5, 0.9); };
    f.moving = [=](double t) {
        Drawing d;
        if (hops) {
            const double h1 = phase(t, 0, 0.4), h2 = phase(t, 0.5, 0.9);
            if (h1 > 0)
                d << arcStroke(P(zeroX + first * unit / 2, y), std::abs(first) * unit / 2, 180, 180 - 180 * h1, 3, s.a1);
            if (h2 > 0)
                d << arcStroke(P(zeroX + (first + second / 2) * unit, y), std::abs(second) * unit / 2, 0, 180 * h2, 3, s.a2);
        }
        mark(d, P(zeroX + value(t) * unit, y), value(t) >= 0 ? s.a1 : s.a2, 16);
        return d;
    };
    f.readout = [=](double t) {
        const int v = int(std::lround(value(t)));
        if (hops)
            return t < 0.45 ? QStringLiteral("3") : t < 0.95 ? QStringLiteral("3 + (−5)") : QStringLiteral("3 + (−5) = −2");
        // The other mode names the sign of the rounded value, for example "+4" on the way out and
        // "−3" at the end.
        return v > 0 ? QStringLiteral("+%1 正数").arg(v) : v < 0 ? QStringLiteral("−%1 负数").arg(-v) : QStringLiteral("0");
    };
    return f;
}

// A balance that swings and settles level: both sides of an equation weigh the same.
Figure balance(const Style &s)
{
    Figure f;
    f.frames = 96;
    const P pivot(s.box.center().x(), s.box.bottom() - 150);
    const double arm = 190;
    // The even variant shows 3x + 2 = 8 and the odd one 2x + 1 = 7. The boxes and discs in the
    // pans below match these counts.
    const bool three = s.variant % 2 == 0;  // 3x + 2 = 8 instead of 2x + 1 = 7
    f.still << polygon({pivot, pivot + P(40, 80), pivot + P(-40, 80)}, Ink) << rect(QRectF(pivot.x() - 90, pivot.y() + 80, 180, 10), Ink);
    // A damped cosine that starts at 16° and swings three half periods. At t = 1/3 it is about
    // −16·e^(−1.07) ≈ −5.5°. At t = 1 it is exactly 0, so the hold shows the beam level.
    auto tilt = [](double t) { return 16 * std::cos(3 * Pi * t) * std::exp(-3.2 * t) * (t < 1 ? 1 : 0); };
    Part beam;
    beam.drawing << rect(QRectF(-arm - 8, -5, 2 * arm + 16, 10), mix(Ink, White, 0.2));
    mark(beam.drawing, P(0, 0), s.a3, 12);
    beam.at = [=](double t) { return at(pivot, tilt(t)); };
    // Each pan is a part that hangs from one end of the beam. Its position lambda copies the
    // pivot, arm and side, so the returned part doesn't depend on this call's lifetime.
    auto pan = [&](bool left) {
        Part p;
        p.drawing << line(P(0, 0), P(-44, 70), 1.5, Grey) << line(P(0, 0), P(44, 70), 1.5, Grey)
                  << polygon({P(-56, 70), P(56, 70), P(42, 82), P(-42, 82)}, Grey);
        if (left) {
            const int boxes = three ? 3 : 2, weights = three ? 2 : 1;
            for (int k = 0; k < boxes; ++k)
                p.drawing << rect(QRectF(-50 + 26 * k, 44, 24, 26), s.a1);
            for (int k = 0; k < weights; ++k)
                p.drawing << disc(P(32, 60 - 20 * k), 9, s.a2);
        } else {
            const int weights = three ? 8 : 7;
            for (int k = 0; k < weights; ++k)
                p.drawing << disc(P(-36 + (k % 4) * 24 + (k >= 4 ? 12 : 0), k >= 4 ? 42 : 61), 10, s.a2);
        }
        // A pan hangs at the beam's end, found at 180° or 0° minus the tilt. It follows the beam
        // without turning itself, so the pan stays upright.
        p.at = [=](double t) { return at(polar(pivot, arm, (left ? 180 : 0) - tilt(t))); };
        return p;
    };
    f.parts = {beam, pan(true), pan(false)};
    const QString equation = three ? QStringLiteral("3x + 2 = 8") : QStringLiteral("2x + 1 = 7");
    const QString answer = three ? QStringLiteral("x = 2") : QStringLiteral("x = 3");
    f.readout = [=](double t) { return t < 0.98 ? equation : equation + QStringLiteral("   ") + answer; };
    return f;
}

// Two travellers on one road: the faster one starts behind and catches up.
Figure chase(const Style &s)
{
    Figure f;
    f.frames = 100;
    const double roadY = s.box.center().y() + 10, x0 = s.box.left() + 50, lengthPx = 460;
    f.still << polygon(roundedRect(QRectF(s.box.left() + 20, roadY - 34, s.box.width() - 40, 68), 12), Light);
    f.still << dashed(P(s.box.left() + 34, roadY), P(s.box.right() - 34, roadY), 3, White, 18, 12);
    f.still << line(P(x0, roadY - 46), P(x0, roadY + 40), 2, Ink) << polygon({P(x0, roadY - 46), P(x0 + 24, roadY - 39), P(x0, roadY - 32)}, Red);
    auto car = [&](Rgb colour) {
        Part p;
        p.drawing << polygon(roundedRect(QRectF(-30, -16, 60, 22), 6), colour)
                  << polygon({P(-16, -16), P(-8, -28), P(14, -28), P(22, -16)}, mix(colour, White, 0.35))
                  << disc(P(-17, 8), 7, Ink) << disc(P(17, 8), 7, Ink);
        return p;
    };
    // The slow car starts 110, 140 or 170 pixels ahead, and the chase is shown to last 1.5, 2 or
    // 2.5 hours, both by the variant modulo 3.
    const double lead = 110 + 30 * (s.variant % 3);
    const double hoursTotal = 1.5 + 0.5 * (s.variant % 3);
    Part slow = car(s.variant % 2 ? s.a1 : s.a3), fast = car(s.a2);
    // The slow car covers lengthPx − lead in the same time the fast one covers lengthPx, so both
    // reach x0 + 30 + lengthPx together at t = 1.
    slow.at = [=](double t) { return at(P(x0 + 30 + lead + (lengthPx - lead) * t, roadY - 12)); };
    fast.at = [=](double t) { return at(P(x0 + 30 + lengthPx * t, roadY + 22)); };
    f.parts = {slow, fast};
    f.readout = [=](double t) {
        // The clock shows hours with one decimal. With 2 hours in all, t = 0.5 shows "t = 1.0 h".
        const QString time = QStringLiteral("t = %1 h").arg(hoursTotal * t, 0, 'f', 1);
        return t < 1 ? time : time + QStringLiteral("  追上了！");
    };
    return f;
}

// A ship sailing on a bearing past an island, with a compass rose.
Figure voyage(const Style &s)
{
    Figure f;
    f.frames = 100;
    for (int row = 0; row < 4; ++row) {
        QList<P> wave;
        const double y = s.box.top() + 50 + row * 60;
        // Each wave row is a sine of amplitude 5 sampled every 8 pixels, shifted by 40 per row so
        // the rows don't line up.
        for (double x = s.box.left() + 20; x <= s.box.right() - 20; x += 8)
            wave.append(P(x, y + 5 * std::sin((x + row * 40) / 22)));
        f.still << path(wave, 2, mix(Blue, White, 0.65));
    }
    f.still << polygon({P(s.box.right() - 230, s.box.top() + 70), P(s.box.right() - 190, s.box.top() + 40), P(s.box.right() - 150, s.box.top() + 62),
                        P(s.box.right() - 160, s.box.top() + 96), P(s.box.right() - 214, s.box.top() + 100)}, Green);
    const P rose(s.box.right() - 60, s.box.top() + 60);
    f.still << polygon({rose + P(0, -40), rose + P(8, 0), rose + P(-8, 0)}, Red) << polygon({rose + P(0, 40), rose + P(8, 0), rose + P(-8, 0)}, Grey)
            << polygon({rose + P(-30, 0), rose + P(0, 6), rose + P(0, -6)}, Grey) << polygon({rose + P(30, 0), rose + P(0, 6), rose + P(0, -6)}, Grey);
    f.labels = {{"N", rose + P(0, -54)}};
    const P from(s.box.left() + 70, s.box.bottom() - 50), to(s.box.right() - 250, s.box.top() + 130);
    f.moving = [=](double t) {
        Drawing d;
        d << dashed(from, lerp(from, to, ease(t)), 2.5, s.a2);
        return d;
    };
    Part ship;
    ship.drawing << polygon({P(-34, 0), P(34, 0), P(24, 14), P(-26, 14)}, s.a1) << rect(QRectF(-2, -44, 4, 44), Ink)
                 << polygon({P(2, -42), P(30, -6), P(2, -6)}, White) << polygon({P(-2, -36), P(-24, -6), P(-2, -6)}, mix(White, s.a3, 0.3));
    ship.at = [=](double t) { return at(lerp(from, to, ease(t)) + P(0, -8), 4 * std::sin(8 * Pi * t)); };
    f.parts = {ship};
    // The math angle of the course is turned into the angle east of north. A course 40° above east
    // reads 50°.
    const double bearing = 90 - angleOf(from, to);
    f.readout = [=](double) { return QStringLiteral("北偏东 ") + degrees(bearing); };
    return f;
}

// A bar chart whose bars grow one after the other.
Figure barChart(const Style &s)
{
    Figure f;
    const P origin(s.box.left() + 120, s.box.bottom() - 50);
    const double values[5] = {0.45, 0.8, 0.6, 0.95, 0.35};
    f.still << line(origin, origin + P(400, 0), 2.5, Ink) << line(origin, origin + P(0, -200), 2.5, Ink);
    for (int k = 1; k <= 4; ++k)
        f.still << line(origin + P(0, -45 * k), origin + P(400, -45 * k), 1, Light);
    const Rgb colours[5] = {s.a1, s.a2, s.a3, s.a1, s.a2};
    for (int k = 0; k < 5; ++k) {
        Part bar;
        // The bar is drawn upward from its own origin, so scaling y grows it from the axis. The
        // variant rotates which height goes to which bar.
        bar.drawing << rect(QRectF(-24, -190 * values[(k + s.variant) % 5], 48, 190 * values[(k + s.variant) % 5]), colours[k]);
        bar.at = [=](double t) {
            Placement pl = at(origin + P(50 + 75 * k, -1));
            // A scale of exactly 0 is avoided. Bar k starts at 0.12k and takes 0.45, so the fifth
            // starts at 0.48 and ends at 0.93.
            pl.scaleY = std::max(0.001, phase(t, 0.12 * k, 0.12 * k + 0.45));
            return pl;
        };
        f.parts.append(bar);
        f.labels.append({QByteArray(1, char('A' + k)), origin + P(50 + 75 * k, 18)});
    }
    f.readout = [](double) { return QStringLiteral("条形统计图"); };
    return f;
}

// A pie chart whose slices sweep round.
Figure pieChart(const Style &s)
{
    Figure f;
    const P c = s.box.center() + P(-80, -14);
    const double shares[4] = {0.4, 0.25, 0.2, 0.15};
    const Rgb colours[4] = {s.a1, s.a2, s.a3, Gold};
    f.moving = [=](double t) {
        Drawing d;
        // The slices start at the top (90°) and run clockwise by subtracting the sweep. At t = 0.5
        // the eased total is 180°: the first slice takes its full 144° and the second 36° of its
        // 90°.
        double start = 90, total = 360 * ease(t);
        for (int k = 0; k < 4 && total > 0; ++k) {
            const double sweep = std::min(total, 360 * shares[k]);
            d << sector(c, 110, start - sweep, start, colours[k], 255);
            start -= sweep;
            total -= sweep;
        }
        // The white circle edge gives the pie a clean rim over the slices' many-sided outlines.
        d << path(swf::regularPolygon(c, 110, 72, 0), 2, White, true);
        return d;
    };
    for (int k = 0; k < 4; ++k) {
        f.still << rect(QRectF(c.x() + 170, c.y() - 70 + 40 * k, 22, 22), colours[k]);
        // Each legend line shows its share as a whole percentage next to a colour square.
        f.labels.append({QByteArray::number(int(shares[k] * 100)) + "%", P(c.x() + 230, c.y() - 58 + 40 * k)});
    }
    f.readout = [](double) { return QStringLiteral("扇形统计图"); };
    return f;
}

// The unit circle: a turning radius, its sine and cosine, and the sine curve traced alongside.
Figure sineCosine(const Style &s)
{
    Figure f;
    f.frames = 120;
    f.hold = 0;
    const double r = 95;
    const P o(s.box.left() + 130, s.box.center().y() - 12);
    // The graph maps 0–360° onto 300 pixels starting at gx, with the same radius as the circle for
    // its height.
    const double gx = s.box.left() + 260, gw = 300;
    f.still << path(swf::regularPolygon(o, r, 72, 0), 2, Grey, true) << line(o - P(r + 20, 0), o + P(r + 20, 0), 1.5, Ink)
            << line(o - P(0, r + 20), o + P(0, r + 20), 1.5, Ink) << line(P(gx, o.y()), P(gx + gw + 10, o.y()), 1.5, Ink);
    auto angle = [](double t) { return 360 * t; };
    f.moving = [=](double t) {
        Drawing d;
        const double a = angle(t);
        const P p = polar(o, r, a), foot(p.x(), o.y());
        // The cosine leg runs along the axis to the foot, the sine leg goes up from the foot to
        // the point, and the radius joins them.
        d << sector(o, 26, 0, a, s.a3, 120) << line(o, foot, 4, s.a1) << line(foot, p, 4, s.a2) << line(o, p, 3, Ink);
        QList<P> curve;
        // The curve is sampled every 4° up to the angle, with at least two points, so it grows as
        // the radius turns.
        for (int i = 0; i <= std::max(1, int(a / 4)); ++i) {
            const double b = std::min(a, i * 4.0);
            curve.append(P(gx + gw * b / 360, o.y() - r * std::sin(rad(b))));
        }
        // A dashed line links the point on the circle to the end of the traced curve.
        d << path(curve, 3, s.a2) << dashed(p, curve.last(), 1.2, Grey, 5, 5);
        mark(d, p, s.a2, 10);
        mark(d, curve.last(), s.a2, 10);
        return d;
    };
    f.readout = [=](double t) {
        const double a = angle(t);
        // Both "%1" markers take the angle, because arg fills every marker with the lowest number.
        // The sine and cosine follow with two decimals.
        return QStringLiteral("sin %1 = %2    cos %1 = %3").arg(degrees(a)).arg(std::sin(rad(a)), 0, 'f', 2).arg(std::cos(rad(a)), 0, 'f', 2);
    };
    return f;
}

// Ruler and compasses: the perpendicular bisector of a segment, or the bisector of an angle.
Figure construction(const Style &s)
{
    Figure f;
    f.frames = 100;
    if (s.variant % 2 == 0) {
        const double cy = s.box.center().y() + 2;
        const P a(s.box.center().x() - 110, cy), b(s.box.center().x() + 110, cy);
        // Circles of radius 150 about A and B, which are 220 apart, meet √(150² − 110²) = √10400 ≈
        // 102 pixels above and below the midpoint.
        const double r = 150, h = std::sqrt(r * r - 110 * 110);
        f.still << line(a, b, 3.5, Ink);
        mark(f.still, a, Ink);
        mark(f.still, b, Ink);
        f.labels = {{"A", a + P(-18, 14)}, {"B", b + P(18, 14)}};
        // span is the direction from A to the upper crossing, about atan(102/110) ≈ 43°. Both arcs
        // run 14° beyond each crossing.
        const double span = angleOf(a, P(s.box.center().x(), cy - h));
        f.moving = [=](double t) {
            Drawing d;
            const double g1 = phase(t, 0, 0.3), g2 = phase(t, 0.33, 0.63), g3 = phase(t, 0.68, 0.95);
            if (g1 > 0)
                d << arcStroke(a, r, -span - 14, -span - 14 + (2 * span + 28) * g1, 2, s.a1);
            if (g2 > 0)
                d << arcStroke(b, r, 180 + span + 14, 180 + span + 14 - (2 * span + 28) * g2, 2, s.a2);
            const P top(s.box.center().x(), cy - h), bottom(s.box.center().x(), cy + h);
            if (g3 > 0) {
                mark(d, top, s.a3, 9);
                mark(d, bottom, s.a3, 9);
                // Once both arcs are done, MN is drawn from the middle outward and ends 12% beyond
                // each crossing (0.5 ± 0.62).
                d << line(lerp(top, bottom, 0.5 - 0.62 * g3), lerp(top, bottom, 0.5 + 0.62 * g3), 3, s.a3);
            }
            if (g3 >= 1)
                mark(d, P(s.box.center().x(), cy), s.a3, 11);
            return d;
        };
        f.readout = [](double t) { return t < 0.96 ? QString() : QStringLiteral("MN 垂直平分 AB"); };
        return f;
    }
    const P o(s.box.left() + 150, s.box.bottom() - 50);
    const double theta = 70, r1 = 150;
    f.still << line(o, polar(o, 360, 0), 3, Ink) << line(o, polar(o, 300, theta), 3, Ink);
    mark(f.still, o, Ink);
    f.labels = {{"O", o + P(-16, 14)}};
    const P m = polar(o, r1, 0), n = polar(o, r1, theta);
    // The circles of radius r1 about M and N meet at P, and OMPN is a rhombus. So P lies on the
    // bisector at 2·r1·cos(θ/2) ≈ 245.7 pixels for θ = 70.
    const P p = polar(o, 2 * r1 * std::cos(rad(theta / 2)), theta / 2);
    f.moving = [=](double t) {
        Drawing d;
        // The steps are: the arc about O marking M and N, then an arc about M, then one about N,
        // then the bisector through P.
        const double g1 = phase(t, 0, 0.3), g2 = phase(t, 0.33, 0.55), g3 = phase(t, 0.58, 0.8), g4 = phase(t, 0.83, 0.98);
        if (g1 > 0)
            d << arcStroke(o, r1, -8, -8 + (theta + 16) * g1, 2, s.a1);
        if (g1 >= 1) {
            mark(d, m, s.a1, 9);
            mark(d, n, s.a1, 9);
        }
        if (g2 > 0)
            d << arcStroke(m, r1, theta / 2 + 90 - 60, theta / 2 + 90 - 60 + 44 * g2, 2, s.a2);
        if (g3 > 0)
            d << arcStroke(n, r1, theta / 2 - 90 + 60, theta / 2 - 90 + 60 - 44 * g3, 2, s.a2);
        if (g4 > 0) {
            d << line(o, polar(o, 380 * g4, theta / 2), 3, s.a3);
            mark(d, p, s.a3, 10);
        }
        return d;
    };
    f.readout = [](double t) { return t < 0.97 ? QString() : QStringLiteral("OP 平分 ∠AOB"); };
    return f;
}

// Comparing two segments by laying one on the other.
Figure segmentCompare(const Style &s)
{
    Figure f;
    const double y1 = s.box.top() + 80, y2 = s.box.top() + 170;
    const P a(s.box.left() + 90, y1), b(s.box.left() + 470, y1);
    f.still << line(a, b, 5, s.a1);
    mark(f.still, a, s.a1);
    mark(f.still, b, s.a1);
    f.labels = {{"A", a + P(0, -24)}, {"B", b + P(0, -24)}};
    // CD is 300, 320 or 340 pixels, always shorter than AB's 380, so the comparison always ends as
    // AB > CD.
    const double cdLength = 300 + 20 * (s.variant % 3);
    const P c0(s.box.left() + 190, y2);
    Part cd;
    cd.drawing << line(P(0, 0), P(cdLength, 0), 5, s.a2);
    mark(cd.drawing, P(0, 0), s.a2);
    mark(cd.drawing, P(cdLength, 0), s.a2);
    // CD slides from its start until its left end lies 26 pixels under A. The two segments can
    // then be compared end to end.
    cd.at = [=](double t) { return at(lerp(c0, a + P(0, 26), phase(t, 0.1, 0.7))); };
    Part cl, dl;
    cl.label = "C";
    cl.at = [=](double t) { return at(lerp(c0, a + P(0, 26), phase(t, 0.1, 0.7)) + P(0, 24)); };
    dl.label = "D";
    dl.at = [=](double t) { return at(lerp(c0, a + P(0, 26), phase(t, 0.1, 0.7)) + P(cdLength, 24)); };
    f.parts = {cd, cl, dl};
    f.readout = [](double t) { return t < 0.75 ? QString() : QStringLiteral("AB > CD"); };
    return f;
}

// ---------------------------------------------------------------------------------------------
// Lessons

struct LessonPlace {
    // This is the lesson-list window whose slots hold the lesson. It stays empty if no slot does.
    QString window;
    catalogue::Chapter chapter;
    QString groupCaption;
};

// Where a lesson lies in the catalogue: its window and the chapter entry that lists it.
LessonPlace placeOf(const QString &moviePath)
{
    LessonPlace place;
    // The second-to-last backslash section of the path is the chapter folder, which the chapter
    // name must contain after its fixed prefix.
    const QString folder = moviePath.section(u'\\', -2, -2);  // the chapter number, "03"
    // Every window and slot is searched. A later match overwrites an earlier one, so the last
    // window listing the path wins.
    for (const QString &window : catalogue::lessonWindows())
        for (int slot = 1; slot <= catalogue::SlotsPerWindow; ++slot)
            if (catalogue::lesson(window, slot).moviePath == moviePath)
                place.window = window;
    // The chapter is the lesson-list entry of that window whose name starts with the prefix and
    // the folder. Sub-chapters such as "shuxue032" match folder "03" too, and the last match is
    // kept.
    for (const catalogue::Chapter &c : catalogue::chapters())
        if (c.target == catalogue::Target::LessonList && c.window == place.window
            && c.name.startsWith(QStringLiteral("shuxue") + folder))
            place.chapter = c;
    // Only the caption of the chapter's group is kept, trimmed, for the header line.
    for (const catalogue::Group &g : catalogue::groups())
        if (g.name == place.chapter.group)
            place.groupCaption = g.caption.trimmed();
    return place;
}

Rgb chapterColour(const QString &chapterName)
{
    // Chapters not named here, including an empty name, get the blue theme.
    if (chapterName == u"shuxue01")
        return Red;
    if (chapterName == u"shuxue02")
        return Orange;
    if (chapterName == u"shuxue04")
        return Green;
    if (chapterName == u"shuxue032")
        return Teal;
    if (chapterName == u"shuxue033")
        return Indigo;
    if (chapterName == u"shuxue034")
        return Purple;
    return Blue;
}

// The figure that suits a lesson, from its number and the words of its title.
Figure figureFor(const QString &number, const QString &title, Style s)
{
    // The lesson number's characters 1–2 give the chapter and 3–4 the lesson. "70329" gives
    // chapter 3, lesson 29.
    const int chapter = number.mid(1, 2).toInt(), lesson = number.mid(3, 2).toInt();
    s.variant = lesson;
    auto has = [&](const char *word) { return title.contains(QString::fromUtf8(word)); };
    // A trailing example number picks among related figures.
    int example = 0;
    // The loop walks back over trailing digits and reparses the longer tail each time, so a title
    // ending in "12" gives 12. A title with no trailing digit leaves example at 0.
    for (int i = title.size() - 1; i >= 0 && title[i].isDigit(); --i)
        example = title.mid(i).toInt();

    if (chapter == 1) {
        // Chapter 1 always uses the number line, with hops only for lesson 2.
        s.variant = lesson == 2;
        return numberLine(s);
    }
    if (chapter == 2)
        return lesson == 2 || lesson == 3 ? chase(s) : balance(s);
    if (chapter == 4) {
        switch (lesson) {
        case 1:
            return voyage(s);
        case 2:
            return barChart(s);
        case 3:
            return pieChart(s);
        default:
            return chase(s);
        }
    }
    // From here the title's words decide, and the first match wins. A title with two matching
    // words gets the figure of whichever test comes first.
    if (has("比例"))
        return proportional(s);
    if (has("尺规")) {
        s.variant = 0;
        return construction(s);
    }
    if (has("高"))
        return triangleHeight(s);
    if (has("正弦"))
        return sineCosine(s);
    if (has("平分线"))
        return bisectorFigure(s);
    if (has("线段的比较"))
        return segmentCompare(s);
    if (has("画法")) {
        s.variant = 1;
        return construction(s);
    }
    if (has("度量"))
        return angleFigure(s, 40 + 25 * (lesson % 5), true);
    if (has("空间")) {
        // A title with an example number shows that pair (example − 1). Without one, the variant
        // is −1, which makes solid show the pairs in turn.
        s.variant = example ? example - 1 : -1;
        return solid(s, false);
    }
    if (has("图像体"))
        return solid(s, true);
    if (has("平移"))
        return twoLines(s, true);
    if (has("两直线"))
        return twoLines(s, false);
    if (has("三线八角") || has("同位角") || has("内错角"))
        return transversal(s);
    if (has("三等分"))
        return trisect(s);
    if (has("图像变换")) {
        s.variant = example;
        return transformFigure(s);
    }
    if (has("仰角"))
        return elevation(s);
    if (has("倾斜角"))
        return inclination(s);
    if (has("摆线")) {
        s.variant = example;
        return cycloid(s);
    }
    if (has("定比分点"))
        return segmentPoint(s, 0.4, {});
    if (has("点与线段"))
        return segmentPoint(s, 0.5, QStringLiteral("中点："));
    if (has("黄金分割"))
        return segmentPoint(s, (std::sqrt(5.0) - 1) / 2, QStringLiteral("黄金分割："));
    if (has("两角和"))
        return twoAngles(s, false);
    if (has("角的比较"))
        return twoAngles(s, true);
    // This test compares the whole title, not a part of it.
    if (title == QStringLiteral("三角"))
        return triangleAngles(s);
    if (has("图像引言"))
        return polygons(s);
    if (has("射线例题"))
        return turningRay(s);
    if (has("角的例题")) {
        // The example number cycles through four figures. Example 1 opens an angle of 60°, and
        // example 5 comes back to the same figure with 100°.
        switch (example % 4) {
        case 1:
            return angleFigure(s, 50 + 10 * example, false);
        case 2:
            return bisectorFigure(s);
        case 3:
            return twoAngles(s, false);
        default:
            return angleFigure(s, 120, true);
        }
    }
    if (has("射线") || has("直线、") || title == QStringLiteral("直线"))
        return raysFigure(s);
    if (has("例题")) {
        // Numbered examples cycle through nine figures, with multiples of 9 falling to the
        // triangle's angles.
        switch (example % 9) {
        case 1:
            return triangleHeight(s);
        case 2:
            return transversal(s);
        case 3:
            return twoLines(s, false);
        case 4:
            return segmentPoint(s, 0.25, {});
        case 5:
            return bisectorFigure(s);
        case 6:
            s.variant = 0;
            return construction(s);
        case 7:
            return transformFigure(s);
        case 8:
            return polygons(s);
        default:
            return triangleAngles(s);
        }
    }
    if (has("概念") || has("认识") || has("直线与角"))
        return turningRay(s);
    // The fallback angle is 30 + (37·lesson mod 120) degrees. Lesson 4 gives 148 mod 120 = 28, so
    // 58°.
    return angleFigure(s, 30 + (lesson * 37) % 120, false);
}

// The shadowed seven-segment number of a lesson.
void drawNumber(Movie &movie, const QString &number, P origin, double height, Rgb colour, Rgb shadow, int depth)
{
    Drawing d;
    // The shadow copy is drawn first, 5% of the height down and right at alpha 110, and the number
    // in full colour on top. Both go into one shape.
    d << digits(number, origin + P(height * 0.05, height * 0.05), height, shadow, 110) << digits(number, origin, height, colour);
    movie.place(movie.defineDrawing(d), depth);
}

} // namespace

QByteArray lessonMovie(const QString &moviePath, const QString &title)
{
    // The file name is the last backslash section. The lesson number is its part before the first
    // dot.
    const QString file = moviePath.section(u'\\', -1);
    const QString number = file.left(file.indexOf(u'.'));
    QString name = title.trimmed();
    // A leading arrow in the catalogue's title is dropped, with the spaces after it.
    if (name.startsWith(QStringLiteral("→")))
        name = name.mid(1).trimmed();
    const LessonPlace place = placeOf(moviePath);
    const Rgb theme = chapterColour(place.chapter.name);

    constexpr int W = 720, H = 540;
    Movie movie(Version, W, H, 20);
    movie.setBackground(Paper);

    // Header band: the lesson number, large, and where the lesson belongs.
    Drawing band;
    // The header is a theme-coloured band 150 pixels high with a pale strip under it. Two lighter
    // discs on the right are added by the next line.
    band << rect(QRectF(0, 0, W, 150), theme) << rect(QRectF(0, 150, W, 6), mix(theme, White, 0.45));
    band << disc(P(W - 70, 40), 120, mix(theme, White, 0.12)) << disc(P(W - 10, 120), 70, mix(theme, White, 0.2));
    movie.place(movie.defineDrawing(band), 1);
    drawNumber(movie, number, P(44, 22), 106, White, mix(theme, Ink, 0.55), 2);
    // The two text lines start 34 pixels right of the number's actual width, so short and long
    // numbers both leave the same space.
    const double numberRight = 44 + digitsWidth(number, 106);
    const QString where = place.groupCaption + QStringLiteral("  ·  ") + place.chapter.title;
    movie.place(movie.defineText(numberRight + 34, 40, W - numberRight - 60, 30, utf8(where), {}, 18, White), 3);
    movie.place(movie.defineText(numberRight + 34, 74, W - numberRight - 60, 30, utf8(QStringLiteral("课件 ") + number), {}, 18,
                                 mix(White, theme, 0.25)),
                4);

    // The title and the figure panel.
    movie.place(movie.defineText(30, 168, W - 60, 46, utf8(name), {}, 32, Ink, Movie::Align::Centre, true), 5);
    // The panel spans (40, 222) to (680, 522). The figure's box inside it leaves a 20-pixel margin
    // on the left and right and about 10 at the top and bottom.
    Drawing panel;
    panel << polygon(roundedRect(QRectF(40, 222, W - 80, 300), 16), mix(theme, White, 0.9));
    panel << path(roundedRect(QRectF(40, 222, W - 80, 300), 16), 2, mix(theme, White, 0.6), true);
    movie.place(movie.defineDrawing(panel), 6);

    // Accents that stand out against the chapter's colour: odd lessons pink, even ones gold.
    auto same = [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    // The second accent is pink for lesson numbers ending in an odd digit and gold otherwise. The
    // third accent starts as orange.
    Style style{QRectF(60, 232, W - 120, 282), theme, number.right(1).toInt() % 2 ? Pink : Gold, Orange};
    // Pink on a red theme is changed to purple, and an orange theme gets a blue third accent, so
    // the accents never match the chapter colour.
    if (same(theme, Red) && same(style.a2, Pink))
        style.a2 = Purple;
    if (same(theme, Orange))
        style.a3 = Blue;
    // The figure takes depths from 10 upward, above the header and panel at 1 to 6.
    animate(movie, figureFor(number, name, style), 10, style.box);
    return movie.bytes(true);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Intro

// A clip that turns and drifts forever: a translucent figure for the intro's background.
int floatingFigure(Movie &movie, const QList<P> &outline, Rgb colour, int frames, double turn, P drift)
{
    // The shape is translucent, alpha 70 inside and 200 on the edge, so the floaters stay behind
    // the title.
    Drawing d;
    d << polygon(outline, colour, 70) << path(outline, 2, colour, true, 200);
    const int shape = movie.defineDrawing(d);
    swf::Timeline clip;
    for (int i = 0; i < frames; ++i) {
        // u never reaches 1: the last frame is one step short of the full drift and turn. The
        // sprite's loop back to frame 0 then continues with no repeated pose. With 240 frames and
        // a 360° turn, each frame adds 1.5° and the last shows 358.5°.
        const double u = double(i) / frames;
        // The drift swings by ±drift along a sine while the turn grows linearly.
        const Placement pl = at(drift * std::sin(2 * Pi * u), turn * u);
        if (i == 0)
            clip.place(shape, 1, pl);
        else
            clip.move(1, pl);
        clip.showFrame();
    }
    return movie.defineSprite(clip);
}

} // namespace

QByteArray introMovie()
{
    constexpr int W = 669, H = 407;
    const Rgb night{22, 34, 66};
    Movie movie(Version, W, H, 24);
    movie.setBackground(night);

    Drawing sky;
    sky << rect(QRectF(0, 0, W, H), night);
    // Nine discs centred below the bottom edge shrink from radius 560 to 96 and grow slightly
    // bluer, which lights the lower middle.
    for (int k = 0; k < 9; ++k)
        sky << disc(P(W / 2.0, H + 40), 560 - 58 * k, mix(night, Indigo, 0.05 + 0.04 * k));
    movie.place(movie.defineDrawing(sky), 1);

    // Drifting figures behind the title, clear of the enter button in the lower right corner.
    struct Floater { QList<P> outline; Rgb colour; int frames; double turn; P drift; P at; };
    // Each floater's frame count sets its period. A turn of 0 leaves the circle only drifting.
    const QList<Floater> floaters = {
        {swf::regularPolygon({}, 58, 3), Gold, 240, 360, P(16, 10), P(90, 92)},
        {swf::regularPolygon({}, 46, 4, 45), Teal, 192, -360, P(-12, 14), P(580, 84)},
        {swf::regularPolygon({}, 34, 48), Pink, 168, 0, P(12, -14), P(612, 222)},
        {swf::regularPolygon({}, 52, 6), Blue, 288, 360, P(10, 16), P(70, 330)},
        {swf::regularPolygon({}, 30, 5), Orange, 144, -360, P(-18, 8), P(360, 52)},
        {swf::regularPolygon({}, 24, 3, 90), Green, 120, 360, P(14, 14), P(470, 360)},
    };
    int depth = 10;
    for (const Floater &f : floaters) {
        const int clip = floatingFigure(movie, f.outline, f.colour, f.frames, f.turn, f.drift);
        movie.place(clip, depth++, at(f.at));
    }

    // The title: 初中数学 in brush-less strokes, then Zandari, each glyph fading in and settling.
    const QList<Glyph> hanzi = {glyphChu(), glyphZhong(), glyphShu(), glyphXue()};
    // Four glyphs of 74 pixels with gaps of 22 take 4·74 + 3·22 = 362 pixels. titleX centres them:
    // (669 − 362)/2 = 153.5.
    const double size = 74, gap = 22, titleY = 96;
    const double titleX = (W - (4 * size + 3 * gap)) / 2;
    QList<int> glyphIds;
    QList<P> glyphAt;
    for (int i = 0; i < hanzi.size(); ++i) {
        Drawing d;
        // The dark wide strokes sit centred on the glyph's origin, and the white ones 2 pixels up
        // and left, so each glyph casts a shadow.
        d.strokes << glyphStrokes(hanzi[i], P(-size / 2, -size / 2), size, 12, mix(night, Ink, 0.4));
        Drawing front;
        front.strokes << glyphStrokes(hanzi[i], P(-size / 2 - 2, -size / 2 - 2), size, 9, White);
        d.strokes << front.strokes;
        glyphIds.append(movie.defineDrawing(d));
        // glyphAt is the glyph's centre, since its strokes were drawn around its own origin.
        glyphAt.append(P(titleX + i * (size + gap) + size / 2, titleY + size / 2));
    }
    const QString latin = QStringLiteral("Zandari");
    const double lsize = 62, lgap = 8;
    double lwidth = 0;
    // The Latin cells are 60 grid units wide, or 16 for an "i", scaled to 62 pixels per 100 units
    // plus an 8-pixel gap. Six wide letters and one "i" give about 289 pixels.
    for (const QChar c : latin)
        lwidth += (c == u'i' ? 16 : 60) * lsize / 100 + lgap;
    // Adding lgap back cancels the trailing gap counted in lwidth, so the word is centred on its
    // ink.
    double lx = (W - lwidth + lgap) / 2;
    for (const QChar c : latin) {
        Drawing d;
        d.strokes << glyphStrokes(glyphLatin(c), P(0, -lsize / 2), lsize, 7.5, Gold);
        glyphIds.append(movie.defineDrawing(d));
        glyphAt.append(P(lx, 238));
        lx += (c == u'i' ? 16 : 60) * lsize / 100 + lgap;
    }
    // The underline: a segment that grows, with a point running along it.
    // (A filled bar, not a stroke: strokes widen when their shape is stretched.)
    Drawing rule;
    // The bar is one pixel wide. Its x scale in pixels sets its length directly.
    rule << rect(QRectF(0, -1.5, 1, 3), mix(Gold, White, 0.4));
    const int ruleId = movie.defineDrawing(rule);
    Drawing runner;
    runner << dot(P(0, 0), 16, Gold, 90) << dot(P(0, 0), 9, White);
    const int runnerId = movie.defineDrawing(runner);
    const int subtitle = movie.defineText(0, 300, W, 30, utf8(QStringLiteral("初中数学多媒体课件 · 演示版")), {}, 18,
                                          mix(White, night, 0.25), Movie::Align::Centre);

    const int glyphDepth = 40;
    const int count = int(glyphIds.size());
    // Glyph i starts at frame 3i and takes 12 frames. With 11 glyphs, the last arrives at frame 42
    // and the intro lasts 47 frames.
    const int intro = 14 + 3 * count;  // frames until everything has arrived
    const double ruleLeft = 150, ruleRight = W - 150, ruleY = 282;
    for (int frame = 0; frame < intro; ++frame) {
        for (int i = 0; i < count; ++i) {
            // u is each glyph's own progress. It is 0 before the glyph's start, so glyphs not yet
            // started are placed invisible.
            const double u = clamp01((frame - 3 * i) / 12.0);
            // A glyph drops from 26 pixels above while fading in and shrinking from 1.35 to 1.
            Placement pl = at(glyphAt[i] + P(0, (1 - ease(u)) * -26), 0, ease(u));
            pl.scale = 1.35 - 0.35 * ease(u);
            // Once a glyph has arrived it is no longer moved, so later frames carry no placement
            // for it.
            if (frame == 0)
                movie.place(glyphIds[i], glyphDepth + i, pl);
            else if (frame <= 3 * i + 12)
                movie.move(glyphDepth + i, pl);
        }
        // The underline grows over the last 60% of the intro.
        const double r = phase(double(frame) / (intro - 1), 0.4, 1);
        // The left edge moves left as the length grows, so the bar spreads out from the middle of
        // its 369-pixel span.
        Placement rl = at(P((ruleLeft + ruleRight) / 2 - (ruleRight - ruleLeft) / 2 * r, ruleY));
        rl.scaleX = std::max(0.001, (ruleRight - ruleLeft) * r);
        if (frame == 0)
            movie.place(ruleId, 30, rl);
        else
            movie.move(30, rl);
        // The subtitle appears only on the intro's last frame, once everything else is in place.
        if (frame == intro - 1)
            movie.place(subtitle, 31);
        movie.showFrame();
    }
    // Then the point runs to and fro on the underline, for ever.
    movie.frameLabel("loop");
    // The runner's 96-frame back-and-forth follows the frame label, so only this part repeats.
    const int loopFrames = 96;
    for (int frame = 0; frame < loopFrames; ++frame) {
        // u follows a cosine from 0 to 1 and back. The runner slows at both ends and is at the
        // left end on frames 0 and 96.
        const double u = 0.5 - 0.5 * std::cos(2 * Pi * frame / loopFrames);
        const Placement pl = at(P(ruleLeft + (ruleRight - ruleLeft) * u, ruleY));
        if (frame == 0)
            movie.place(runnerId, 32, pl);
        else
            movie.move(32, pl);
        // The last loop frame jumps back to the label and plays, so the intro never restarts.
        if (frame == loopFrames - 1)
            movie.doAction(swf::Actions().gotoLabel("loop").play());
        movie.showFrame();
    }
    return movie.bytes(true);
}

namespace {

// Keeps track of what a timeline shows, so that a frame can be described as "this object here"
// and only the differences are written.
class Scene {
public:
    // Works on any timeline. The instructions movie passes its own main timeline.
    explicit Scene(swf::Timeline &timeline) : m_timeline(timeline) {}

    void show(int depth, int character, const Placement &pl = {})
    {
        // A depth not yet shown is placed. A different character there is replaced. The same
        // character at a new placement is moved, and an unchanged one writes nothing.
        const auto found = m_shown.find(depth);
        if (found == m_shown.end())
            m_timeline.place(character, depth, pl);
        else if (found->character != character)
            m_timeline.replace(depth, character, pl);
        else if (!same(found->at, pl))
            m_timeline.move(depth, pl);
        // The record is updated in every case, so the next call compares against the latest state.
        m_shown[depth] = {character, pl};
    }
    void hide(int depth)
    {
        // Hiding a depth that isn't shown writes nothing, so callers can hide every frame without
        // checking.
        if (m_shown.remove(depth))
            m_timeline.remove(depth);
    }
    void frame() { m_timeline.showFrame(); }

private:
    static bool same(const Placement &a, const Placement &b)
    {
        // Exact equality of every field is intended. Positions recomputed from the same numbers
        // compare equal and write no move.
        return a.x == b.x && a.y == b.y && a.rotation == b.rotation && a.scale == b.scale && a.scaleX == b.scaleX
            && a.scaleY == b.scaleY && a.alpha == b.alpha;
    }
    struct Shown {
        int character = 0;
        Placement at;
    };
    swf::Timeline &m_timeline;
    // Maps each depth to what the timeline shows there now.
    QHash<int, Shown> m_shown;
};

QList<P> pointerOutline()
{
    // The outline of an arrow pointer, with its tip at the origin so a placement puts the tip on
    // the target point.
    return {P(0, 0), P(0, 24), P(6, 18), P(11, 28), P(15, 26), P(10, 16), P(18, 16)};
}

int pointerShape(Movie &movie)
{
    Drawing d;
    // A shadow copy is offset 2 pixels down and right, under the white arrow and its dark edge.
    QList<P> shadow;
    for (const P &p : pointerOutline())
        shadow.append(p + P(2, 2));
    d << polygon(shadow, Ink, 80) << polygon(pointerOutline(), White) << path(pointerOutline(), 1.5, Ink, true);
    return movie.defineDrawing(d);
}

// A grey bar standing for a line of text in the pictures of windows.
Region textBar(double x, double y, double w, Rgb colour = Light) { return polygon(roundedRect(QRectF(x, y, w, 8), 4), colour); }

} // namespace

QByteArray instructionsMovie()
{
    constexpr int W = 720, H = 540;
    Movie movie(Version, W, H, 20);
    movie.setBackground(Paper);
    // Every frame below describes the whole picture through scene. Only the changes from the frame
    // before reach the movie.
    Scene scene(movie);

    // Title band with the four step markers.
    Drawing band;
    // A blue title band 72 pixels high with a paler 5-pixel strip under it.
    band << rect(QRectF(0, 0, W, 72), Blue) << rect(QRectF(0, 72, W, 5), mix(Blue, White, 0.5));
    const int bandId = movie.defineDrawing(band);
    const int titleId = movie.defineText(28, 16, 300, 42, utf8(QStringLiteral("使用说明")), {}, 30, White, Movie::Align::Left, true);
    QList<int> stepOff, stepOn;
    // Each of the four steps has an "off" marker (pale disc, white digit) and an "on" marker (gold
    // disc, dark digit). The current step's marker is shown as on.
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::number(k + 1);
        Drawing off, on;
        off << disc(P(0, 0), 21, mix(Blue, White, 0.3)) << digits(n, P(-7, -13), 26, White);
        on << disc(P(0, 0), 24, Gold) << digits(n, P(-7, -13), 26, Ink);
        stepOff.append(movie.defineDrawing(off));
        stepOn.append(movie.defineDrawing(on));
    }

    // The picture of the program: frame, menu bar with six grades and the software menu.
    const QRectF screen(28, 100, 420, 330);
    // The program window is a shadow, a white body, a title bar with rounded top corners, and a
    // light menu strip below it.
    Drawing frame;
    frame << polygon(roundedRect(screen.adjusted(3, 4, 3, 4), 10), Ink, 40) << polygon(roundedRect(screen, 10), White)
          << rect(QRectF(screen.left(), screen.top() + 10, screen.width(), 18), mix(Blue, Ink, 0.3))
          << polygon(roundedRect(QRectF(screen.left(), screen.top(), screen.width(), 24), 10), mix(Blue, Ink, 0.3))
          << rect(QRectF(screen.left(), screen.top() + 24, screen.width(), 26), mix(Light, White, 0.5));
    // Three window buttons on the right of the title bar, the rightmost red.
    for (int k = 0; k < 3; ++k)
        frame << disc(P(screen.right() - 16 - 16 * k, screen.top() + 12), 5, k ? mix(Light, White, 0.3) : Red);
    // Six grey bars stand for the grade menus, and an orange one at the right for the software
    // menu.
    for (int k = 0; k < 6; ++k)
        frame << textBar(screen.left() + 14 + 52 * k, screen.top() + 33, 38, Grey);
    frame << textBar(screen.right() - 56, screen.top() + 33, 38, Orange);
    // The main window's picture: soft hills.
    frame << polygon({P(screen.left(), screen.bottom() - 60), P(screen.left() + 140, screen.bottom() - 120), P(screen.left() + 260, screen.bottom() - 70),
                      P(screen.right() - 90, screen.bottom() - 130), P(screen.right(), screen.bottom() - 80), P(screen.right(), screen.bottom() - 10),
                      P(screen.left(), screen.bottom() - 10)},
                     mix(Green, White, 0.75));
    frame << disc(P(screen.right() - 70, screen.top() + 110), 26, mix(Gold, White, 0.4));
    const int frameId = movie.defineDrawing(frame);

    const double menuY = screen.top() + 37;
    // Menu item k's centre is 19 pixels into its 38-pixel bar at left + 14 + 52k, which gives left
    // + 33 + 52k.
    auto tabCentre = [&](int k) { return P(screen.left() + 33 + 52 * k, menuY); };
    const P softwareTab(screen.right() - 37, menuY);
    Drawing tabLit;
    tabLit << polygon(roundedRect(QRectF(-24, -11, 48, 22), 5), Gold) << textBar(-19, -4, 38, Ink);
    const int tabLitId = movie.defineDrawing(tabLit);

    // A drop-down is 170 pixels wide with 28 pixels per item plus 12 of padding. Its bars vary in
    // width (90 + 17·((5k) mod 3)) so the lines look like text.
    auto dropDown = [&](int items, bool icons) {
        Drawing d;
        d << polygon(roundedRect(QRectF(2, 2, 170, 12 + 28 * items), 4), Ink, 50) << rect(QRectF(0, 0, 170, 12 + 28 * items), White)
          << path({P(0, 0), P(170, 0), P(170, 12 + 28 * items), P(0, 12 + 28 * items)}, 1, Grey, true);
        const Rgb iconColours[4] = {Blue, Green, Orange, Purple};
        for (int k = 0; k < items; ++k) {
            if (icons)
                d << polygon(roundedRect(QRectF(12, 12 + 28 * k, 14, 14), 3), iconColours[k % 4]);
            d << textBar(icons ? 34 : 14, 15 + 28 * k, 90 + 17 * ((k * 5) % 3), Grey);
        }
        return movie.defineDrawing(d);
    };
    // The chapter menu has five plain items and the software menu four items with coloured icons.
    const int chaptersMenu = dropDown(5, false), softwareMenu = dropDown(4, true);
    Drawing itemLit;
    itemLit << rect(QRectF(0, 0, 166, 26), mix(Blue, White, 0.2)) << textBar(12, 9, 110, White);
    const int itemLitId = movie.defineDrawing(itemLit);

    // A lesson-list window and the player window.
    const QRectF listRect(screen.left() + 60, screen.top() + 70, 300, 230);
    // The lesson list is a pale window with a teal title bar and eight lines, each a red triangle
    // and a text bar.
    Drawing list;
    list << polygon(roundedRect(listRect.adjusted(3, 4, 3, 4), 6), Ink, 50) << polygon(roundedRect(listRect, 6), mix(Gold, White, 0.82))
         << rect(QRectF(listRect.left(), listRect.top(), listRect.width(), 22), Teal);
    list << textBar(listRect.left() + 10, listRect.top() + 7, 90, White);
    for (int k = 0; k < 8; ++k) {
        const double y = listRect.top() + 38 + 23 * k;
        list << polygon({P(listRect.left() + 16, y), P(listRect.left() + 26, y + 4), P(listRect.left() + 16, y + 8)}, Red)
             << textBar(listRect.left() + 34, y, 90 + 23 * ((k * 7) % 4), Grey);
    }
    const int listId = movie.defineDrawing(list);
    // Lesson line k's centre, 23 pixels per line. The highlight and the pointer's target use it.
    auto lessonLine = [&](int k) { return P(listRect.left() + 90, listRect.top() + 42 + 23 * k); };
    Drawing lineLit;
    lineLit << rect(QRectF(-80, -9, 270, 20), mix(Blue, White, 0.25)) << textBar(-56, -4, 150, White);
    const int lineLitId = movie.defineDrawing(lineLit);

    // The player fills the program window under its menu strip, leaving an 8-pixel margin at the
    // sides and bottom.
    const QRectF playerRect(screen.left() + 8, screen.top() + 56, screen.width() - 16, screen.height() - 64);
    Drawing player;
    player << rect(playerRect, mix(Ink, Blue, 0.2)) << rect(QRectF(playerRect.left(), playerRect.top(), playerRect.width(), 20), Ink)
           << textBar(playerRect.left() + 10, playerRect.top() + 6, 70, Grey);
    player << line(P(playerRect.right() - 18, playerRect.top() + 5), P(playerRect.right() - 8, playerRect.top() + 15), 2, White)
           << line(P(playerRect.right() - 8, playerRect.top() + 5), P(playerRect.right() - 18, playerRect.top() + 15), 2, White);
    player << digits(QStringLiteral("70329"), P(playerRect.left() + 20, playerRect.top() + 34), 44, White);
    const int playerId = movie.defineDrawing(player);
    // The close button's centre matches the cross drawn in the player's top bar.
    const P closeButton(playerRect.right() - 13, playerRect.top() + 10);
    // Inside the player: an angle that opens and closes, as a clip of its own.
    swf::Timeline angleClip;
    {
        Drawing base;
        base << line(P(0, 0), P(150, 0), 4, White);
        Drawing arm;
        arm << line(P(0, 0), P(150, 0), 4, Gold) << dot(P(150, 0), 10, Gold);
        const int baseId = movie.defineDrawing(base), armId = movie.defineDrawing(arm);
        angleClip.place(baseId, 1);
        // The arm swings between 20° and 100° along a cosine over 40 frames, so the clip loops
        // smoothly.
        for (int i = 0; i < 40; ++i) {
            const double a = 20 + 80 * (0.5 - 0.5 * std::cos(2 * Pi * i / 40));
            if (i == 0)
                angleClip.place(armId, 2, at(P(0, 0), -a));
            else
                angleClip.move(2, at(P(0, 0), -a));
            angleClip.showFrame();
        }
    }
    const int angleClipId = movie.defineSprite(angleClip);

    const int pointerId = pointerShape(movie);
    Drawing ring;
    ring << path(swf::regularPolygon(P(0, 0), 14, 32, 0), 3, Orange, true);
    const int ringId = movie.defineDrawing(ring);

    struct Step { QString heading, body; };
    const QList<Step> steps = {
        {QStringLiteral("选择年级"), QStringLiteral("在菜单栏中点击年级和册次，例如“七年级上册”，就会列出这一册的各章。")},
        {QStringLiteral("打开章节"), QStringLiteral("点击章节名称，打开这一章的课程列表窗口。有些章节会打开课件目录。")},
        {QStringLiteral("播放课件"), QStringLiteral("在课程列表中点击课程标题，课件就在播放窗口中播放。")},
        {QStringLiteral("更多功能"), QStringLiteral("关闭窗口即可返回。“软件”菜单里有使用说明、休闲游戏、课件定制和网站。")},
    };
    // A picture for each step under its text: the menu, a list, play, and more.
    QList<int> iconIds;
    {
        // All four step icons share one centre under the step's text, and each has a pale disc
        // behind it.
        const P c(583, 360);
        Drawing menu, listIcon, play, more;
        for (Drawing *d : {&menu, &listIcon, &play, &more})
            *d << disc(c, 58, mix(Blue, White, 0.85)) << path(swf::regularPolygon(c, 58, 72, 0), 3, mix(Blue, White, 0.5), true);
        menu << polygon(roundedRect(QRectF(c.x() - 32, c.y() - 30, 64, 14), 4), Gold);
        for (int k = 0; k < 3; ++k)
            menu << textBar(c.x() - 26, c.y() - 6 + 14 * k, 44 - 6 * k, Blue);
        for (int k = 0; k < 4; ++k)
            listIcon << polygon({P(c.x() - 30, c.y() - 28 + 17 * k), P(c.x() - 20, c.y() - 24 + 17 * k), P(c.x() - 30, c.y() - 20 + 17 * k)}, Red)
                     << textBar(c.x() - 14, c.y() - 28 + 17 * k, 44 - 8 * (k % 2), Grey);
        play << polygon({c + P(-16, -26), c + P(28, 0), c + P(-16, 26)}, Blue);
        for (int k = -1; k <= 1; ++k)
            more << disc(c + P(24 * k, 0), 9, k ? Orange : Green);
        for (const Drawing &d : {menu, listIcon, play, more})
            iconIds.append(movie.defineDrawing(d));
    }
    QList<int> headingIds, bodyIds;
    for (const Step &s : steps) {
        headingIds.append(movie.defineText(470, 130, 230, 40, utf8(s.heading), {}, 26, Blue, Movie::Align::Left, true));
        bodyIds.append(movie.defineText(470, 180, 226, 220, utf8(s.body), {}, 19, Ink));
    }
    Drawing track;
    track << polygon(roundedRect(QRectF(28, 470, W - 56, 10), 5), Light);
    const int trackId = movie.defineDrawing(track);
    Drawing fill;
    fill << polygon(roundedRect(QRectF(0, 0, 1, 10), 0), Gold);
    const int fillId = movie.defineDrawing(fill);

    // Depths.
    enum { DBand = 1, DTitle, DStep0, DFrame = 10, DTabLit, DList, DLineLit, DPlayer, DAngle, DMenu, DItemLit, DHeading = 30, DBody,
           // Depths are grouped so that menus sit over the list and player, the text to the right
           // sits apart, and the click ring and pointer lie on top.
           DIcon, DTrack, DFill, DRing = 50, DPointer };

    // Each of the four steps gets 84 frames, 336 in all.
    const int perStep = 84, total = perStep * 4;
    const P rest(330, 360);
    // The third item of the chapter menu, which the pointer clicks in step two.
    const P item3(screen.left() + 14 + 83, menuY + 22 + 12 + 28 * 2);
    const P targets[4] = {tabCentre(0), item3, lessonLine(3), softwareTab};
    // Moves from one point to another between frames start and end of a step, eased, and stays at
    // the ends outside that range.
    auto glide = [](P from, P to, int f, int start, int end) { return lerp(from, to, phase(double(f), start, end)); };

    for (int frameNo = 0; frameNo < total; ++frameNo) {
        const int step = frameNo / perStep, f = frameNo % perStep;
        scene.show(DBand, bandId);
        scene.show(DTitle, titleId);
        for (int k = 0; k < 4; ++k)
            scene.show(DStep0 + k, k == step ? stepOn[k] : stepOff[k], at(P(W - 200 + 50 * k, 36)));
        scene.show(DFrame, frameId);
        scene.show(DHeading, headingIds[step]);
        scene.show(DBody, bodyIds[step]);
        Placement iconAt;
        // The step's icon fades in over its first 8 frames.
        iconAt.alpha = std::min(1.0, f / 8.0);
        scene.show(DIcon, iconIds[step], iconAt);
        scene.show(DTrack, trackId);
        Placement bar = at(P(28, 470));
        // The fill grows with every frame. On the last frame it spans the whole 664-pixel track.
        bar.scaleX = std::max(0.001, (W - 56) * double(frameNo + 1) / total);
        scene.show(DFill, fillId, bar);

        // Where the pointer is, and when it clicks.
        P pointer;
        // A click normally comes at frame 40 of a step, after the pointer has arrived at frame 34.
        int clickAt = 40;
        switch (step) {
        case 0:
            pointer = glide(rest, targets[0], f, 4, 34);
            break;
        case 1:
            pointer = glide(targets[0], targets[1], f, 4, 34);
            break;
        case 2:
            pointer = glide(targets[1], targets[2], f, 4, 34);
            break;
        default:
            // The last step has two moves. The pointer goes to the close button and clicks at
            // frame 24, then glides to the software tab from 32 to 52 and clicks at 56.
            pointer = f < 30 ? glide(targets[2], closeButton, f, 2, 22) : glide(closeButton, targets[3], f, 32, 52);
            clickAt = f < 30 ? 24 : 56;
            break;
        }
        const bool clicked = f >= clickAt;

        // What the program shows at this moment.
        const bool chapterMenuOpen = (step == 0 && clicked) || (step == 1 && !clicked);
        // The list opens with the chapter click and stays through step three. In step four it
        // stays until the close button is clicked at frame 24.
        const bool listOpen = (step == 1 && clicked) || step == 2 || (step == 3 && f < 24);
        const bool playerOpen = (step == 2 && clicked) || (step == 3 && f < 24);
        const bool softwareOpen = step == 3 && f >= 56;
        // Only one menu shows at a time. The chapter menu stays open from the first click until
        // the second, and the software menu opens after the last click.
        if (chapterMenuOpen) {
            scene.show(DTabLit, tabLitId, at(tabCentre(0)));
            scene.show(DMenu, chaptersMenu, at(P(screen.left() + 14, menuY + 14)));
        } else if (softwareOpen) {
            scene.show(DTabLit, tabLitId, at(softwareTab));
            scene.show(DMenu, softwareMenu, at(P(screen.right() - 172, menuY + 14)));
        } else {
            scene.hide(DTabLit);
            scene.hide(DMenu);
        }
        // The chapter item is lit from frame 30 of step two until the click that opens the list.
        if (step == 1 && f >= 30 && !clicked)
            scene.show(DItemLit, itemLitId, at(P(screen.left() + 16, menuY + 20 + 28 * 2)));
        else
            scene.hide(DItemLit);
        if (listOpen)
            scene.show(DList, listId);
        else
            scene.hide(DList);
        // The lesson line is lit from frame 30 of step three until the click that starts the
        // player.
        if (step == 2 && f >= 30 && !clicked)
            scene.show(DLineLit, lineLitId, at(lessonLine(3)));
        else
            scene.hide(DLineLit);
        if (playerOpen) {
            scene.show(DPlayer, playerId);
            scene.show(DAngle, angleClipId, at(P(playerRect.left() + 120, playerRect.bottom() - 40)));
        } else {
            scene.hide(DPlayer);
            scene.hide(DAngle);
        }
        const int sinceClick = f - clickAt;
        // The click ring shows for 8 frames after a click. In step four, frames 30 and 31 already
        // use the later click time, so the second clause finishes the ring started at frame 24.
        if ((sinceClick >= 0 && sinceClick < 8) || (step == 3 && f - 24 >= 0 && f - 24 < 8)) {
            const int s = sinceClick >= 0 && sinceClick < 8 ? sinceClick : f - 24;
            Placement rp = at(pointer, 0, 1 - s / 8.0);
            // The ring grows from half size to 2.25 times as it fades out.
            rp.scale = 0.5 + s * 0.25;
            scene.show(DRing, ringId, rp);
        } else {
            scene.hide(DRing);
        }
        // The pointer is shown last each frame, at the top depth, over menus and ring.
        scene.show(DPointer, pointerId, at(pointer));
        scene.frame();
    }
    return movie.bytes(true);
}

// ---------------------------------------------------------------------------------------------
// Game

QByteArray gameMovie()
{
    constexpr int W = 640, H = 480;
    Movie movie(Version, W, H, 24);
    const Rgb sky{236, 244, 252};
    movie.setBackground(sky);

    Drawing back;
    back << rect(QRectF(0, 0, W, H), sky);
    for (int k = 0; k < 6; ++k)
        back << disc(P(60 + 110 * k, 470 + 30 * (k % 2)), 90, mix(sky, Blue, 0.08 + 0.03 * (k % 3)));
    back << polygon(roundedRect(QRectF(W - 176, 16, 156, 58), 14), White) << path(roundedRect(QRectF(W - 176, 16, 156, 58), 14), 2, Light, true);
    // A five-point star: ten points alternating between radius r and 0.45r, 36° apart, starting at
    // the top.
    auto star = [](P centre, double r) {
        QList<P> pts;
        for (int i = 0; i < 10; ++i)
            pts.append(polar(centre, i % 2 ? r * 0.45 : r, 90 + 36 * i));
        return pts;
    };
    back << polygon(star(P(W - 146, 45), 21), Gold);  // the score's star
    movie.place(movie.defineDrawing(back), 1);
    movie.place(movie.defineText(24, 14, 400, 44, utf8(QStringLiteral("图形点点乐")), {}, 30, Blue, Movie::Align::Left, true), 2);
    movie.place(movie.defineText(26, 56, 420, 28, utf8(QStringLiteral("移动鼠标，点一点下面的图形！")), {}, 17, Ink), 3);
    // The score field is named "score" and starts at "0". The buttons' actions add to it through
    // that name.
    movie.place(movie.defineText(W - 120, 22, 90, 46, "0", "score", 34, Ink, Movie::Align::Right, true), 4);
    // The message field is named "msg" and starts empty. Each button writes its shape's name
    // there.
    movie.place(movie.defineText(20, 432, W - 40, 34, {}, "msg", 22, Ink, Movie::Align::Centre, true), 5);

    struct Piece { QList<P> outline; Rgb colour; QString name; };
    const QList<Piece> pieces = {
        {swf::regularPolygon({}, 64, 3), Red, QStringLiteral("三角形")},
        {swf::regularPolygon({}, 62, 4, 45), Orange, QStringLiteral("正方形")},
        {swf::regularPolygon({}, 60, 5), Gold, QStringLiteral("五边形")},
        {swf::regularPolygon({}, 58, 6, 0), Green, QStringLiteral("六边形")},
        {swf::regularPolygon({}, 56, 72, 0), Blue, QStringLiteral("圆")},
        {star(P(0, 0), 66), Purple, QStringLiteral("五角星")},
    };
    for (int k = 0; k < pieces.size(); ++k) {
        const Piece &piece = pieces[k];
        // The three looks share the outline and a shadow offset (4, 6). They differ in fill and
        // edge: plain, lighter with a wide gold edge, and darker.
        auto look = [&](Rgb fillColour, Rgb edge, double edgeWidth) {
            Drawing d;
            QList<P> shadow;
            for (const P &p : piece.outline)
                shadow.append(p + P(4, 6));
            d << polygon(shadow, Ink, 40) << polygon(piece.outline, fillColour) << path(piece.outline, edgeWidth, edge, true);
            return movie.defineDrawing(d);
        };
        const int up = look(piece.colour, White, 4);
        const int over = look(mix(piece.colour, White, 0.3), Gold, 6);
        const int down = look(mix(piece.colour, Ink, 0.3), White, 4);
        Drawing hit;
        // The hit area is a disc of radius 66 that covers any of the shapes, so clicks on the
        // points of the star or triangle still count.
        hit << disc(P(0, 0), 66, Ink);
        const int hitId = movie.defineDrawing(hit);
        Placement big;
        big.scale = 1.12;
        Placement small;
        small.scale = 0.94;
        swf::Actions scored;
        // The stack is pushed with the name "score" twice. The second is read as the variable, 1
        // is added to it, and the result is stored under the first name.
        scored.pushString("score").pushString("score").getVariable().pushInt(1).add().setVariable();
        scored.set("msg", utf8(piece.name + QStringLiteral("！ +1")));
        const int button = movie.defineButton({{up, swf::ButtonUp, 1}, {over, swf::ButtonOver, 1, big}, {down, swf::ButtonDown, 1, small},
                                               {hitId, swf::ButtonHit, 2}},
                                              {{swf::OnRelease, scored}});
        // The buttons form three columns at x 130, 320 and 510 and two rows at y 190 and 340.
        movie.place(button, 10 + k, at(P(130 + 190 * (k % 3), 190 + 150 * (k / 3))));
    }

    // A little star that follows the pointer, turning as it goes.
    Drawing follower;
    follower << polygon(star(P(0, 0), 14), Gold) << path(star(P(0, 0), 14), 1.5, Orange, true);
    const int followerShape = movie.defineDrawing(follower);
    swf::Timeline spin;
    for (int i = 0; i < 36; ++i) {
        // The star is offset (20, 22) inside its sprite, so it sits below and to the right of the
        // pointer and doesn't cover it. It turns 10° per frame, a full turn in 36 frames.
        const Placement pl = at(P(20, 22), 10 * i);
        if (i == 0)
            spin.place(followerShape, 1, pl);
        else
            spin.move(1, pl);
        spin.showFrame();
    }
    // The instance name "follower" is what the start action drags.
    movie.place(movie.defineSprite(spin), 40, at(P(W / 2.0, H / 2.0)), "follower");

    swf::Actions start;
    // Resets both fields, starts dragging the star, and stops, so the one-frame movie keeps
    // running only through its buttons.
    start.set("score", 0).set("msg", QByteArray()).startDrag("follower", true).stop();
    movie.doAction(start);
    movie.showFrame();
    return movie.bytes(true);
}

// ---------------------------------------------------------------------------------------------
// Table of contents

QByteArray tableOfContents()
{
    QStringList lines;
    // The header line is followed by a blank line. Every group's block also ends with one.
    lines << QStringLiteral("初中数学Zandari 课件目录（演示版）") << QString();
    for (const catalogue::Group &g : catalogue::groups()) {
        lines << QStringLiteral("【%1】").arg(g.caption.trimmed());
        for (const catalogue::Chapter &c : catalogue::chapters()) {
            if (c.group != g.name)
                continue;
            // Top-level chapter names end in a two-digit number. Sub-chapter names carry one more
            // character, so the number is read one place earlier. "shuxue04" gives "04" and
            // "shuxue032" gives "03".
            const QString number = c.name.mid(c.name.size() - (c.parent.isEmpty() ? 2 : 3), 2);
            const QString indent = c.parent.isEmpty() ? QStringLiteral("  ") : QStringLiteral("      ");
            QString head = indent + (c.parent.isEmpty() ? QStringLiteral("第%1章  ").arg(number) : QString()) + c.title;
            // Chapters that open a table of contents are marked as having no lessons in this
            // version, and no lessons are listed under them.
            if (c.target == catalogue::Target::TableOfContents)
                head += QStringLiteral("    （本版未收录课件）");
            lines << head;
            if (c.target != catalogue::Target::LessonList)
                continue;
            for (int slot = 1; slot <= catalogue::SlotsPerWindow; ++slot) {
                const catalogue::Lesson lesson = catalogue::lesson(c.window, slot);
                // Placeholder slots and lessons from another chapter's folder are skipped. A
                // window shared by several chapters then lists each lesson only under its own
                // number.
                if (lesson.isPlaceholder() || lesson.moviePath.section(u'\\', -2, -2) != number)
                    continue;
                const QString file = lesson.moviePath.section(u'\\', -1);
                QString title = lesson.title.trimmed();
                if (title.startsWith(QStringLiteral("→")))
                    title = title.mid(1).trimmed();
                // Each lesson line shows its number (the file name before the dot) and its title
                // without a leading arrow.
                lines << indent + QStringLiteral("    ") + file.left(file.indexOf(u'.')) + QStringLiteral("  ") + title;
            }
        }
        lines << QString();
    }
    QStringEncoder gbk("GBK");
    // The lines are joined with CRLF and encoded as GBK, so the text opens as Chinese in a GBK
    // reader.
    QByteArray out = gbk(lines.join(QStringLiteral("\r\n")));
    return out;
}

// ---------------------------------------------------------------------------------------------
// The drive

namespace {

// Creates the folders of a path below the root, reusing a folder whose name matches a
// component in any letter case.
QString makeFolders(const QString &root, const QStringList &components, QString *error)
{
    // An exact match is taken first, then any name equal to the component ignoring case, and only
    // then is a new folder made. With "program files" on disk, "Program Files" reuses it.
    QString dir = root;
    for (const QString &part : components) {
        QString found;
        const QStringList entries = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (entries.contains(part))
            found = part;
        for (const QString &e : entries)
            if (found.isEmpty() && e.compare(part, Qt::CaseInsensitive) == 0)
                found = e;
        if (found.isEmpty()) {
            found = part;
            if (!QDir(dir).mkdir(part)) {
                if (error)
                    *error = QStringLiteral("cannot create folder %1/%2").arg(dir, part);
                return {};
            }
        }
        dir += u'/' + found;
    }
    return dir;
}

bool writeFile(const QString &root, const QString &windowsPath, const QByteArray &bytes, QString *error)
{
    // The Windows path is split into its components below C:. An empty list means the path isn't
    // on drive C, and nothing is written.
    QStringList parts = player::driveCComponents(windowsPath);
    if (parts.isEmpty()) {
        if (error)
            *error = QStringLiteral("not a path on drive C: %1").arg(windowsPath);
        return false;
    }
    // The last component is the file's name. The others become folders under the root.
    const QString name = parts.takeLast();
    const QString dir = makeFolders(root, parts, error);
    if (dir.isEmpty())
        return false;
    // An existing file of the same name in another letter case is replaced, not doubled.
    for (const QString &e : QDir(dir).entryList(QDir::Files))
        if (e != name && e.compare(name, Qt::CaseInsensitive) == 0)
            QFile::remove(dir + u'/' + e);
    // The file is truncated and written in one go. A short write counts as failure, just like a
    // failed open.
    QFile file(dir + u'/' + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool writeDemoDrive(const QString &driveRoot, QString *error)
{
    // The root itself is made first, with any missing parents.
    if (!QDir().mkpath(driveRoot)) {
        if (error)
            *error = QStringLiteral("cannot create folder %1").arg(driveRoot);
        return false;
    }
    // Lessons first: their path spells "Program Files" the way the table of contents does.
    for (const QString &window : catalogue::lessonWindows())
        for (int slot = 1; slot <= catalogue::SlotsPerWindow; ++slot) {
            // Placeholder slots are skipped. A failed lesson stops the whole drive with the error
            // already set.
            const catalogue::Lesson lesson = catalogue::lesson(window, slot);
            if (!lesson.isPlaceholder() && !writeFile(driveRoot, lesson.moviePath, lessonMovie(lesson.moviePath, lesson.title), error))
                return false;
        }
    const QString command = catalogue::tableOfContentsCommand();
    // The contents file is the command's argument, everything after its first space.
    const QString contents = command.mid(command.indexOf(u' ') + 1);
    // The four fixed files are written in order, and the first failure stops the rest through
    // short-circuiting.
    return writeFile(driveRoot, contents, tableOfContents(), error)
        && writeFile(driveRoot, catalogue::introMovie(), introMovie(), error)
        && writeFile(driveRoot, catalogue::instructionsMovie(), instructionsMovie(), error)
        && writeFile(driveRoot, catalogue::gameMovie(), gameMovie(), error);
}

} // namespace demo
