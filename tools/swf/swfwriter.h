// A small writer of SWF movies: enough tags to draw coloured shapes and lines, animate them over
// frames, run simple frame and button scripts, nest movie clips, make buttons and show text; and,
// for movies the size of real lessons, bitmaps, sounds and text drawn with embedded glyphs.
// Used for test fixtures, the demo course and the benchmark.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

class QImage;

namespace swf {

struct Rgb {
    quint8 r = 0, g = 0, b = 0;
};

// Writes bit fields most significant bit first, as SWF stores them.
class BitWriter {
public:
    void bits(quint32 value, int count);
    void sbits(qint32 value, int count);
    void align();
    void byte(quint8 value);
    void u16(quint16 value);
    void u32(quint32 value);
    void bytes(const QByteArray &data);
    void string(const QByteArray &text);  // zero-terminated
    const QByteArray &data();

    // Bits needed to hold a signed / unsigned value.
    static int signedBits(qint32 value);
    static int unsignedBits(quint32 value);

private:
    QByteArray m_data;
    quint32 m_acc = 0;
    int m_used = 0;
};

// A colour transform: each channel becomes channel × multiplier + offset, offsets in 0 … 255 units
// (-255 … 255; multipliers are kept to 1/256).
struct ColourTransform {
    double redMul = 1, greenMul = 1, blueMul = 1, alphaMul = 1;
    int redAdd = 0, greenAdd = 0, blueAdd = 0, alphaAdd = 0;
};

// A bitmap filter on a placed object (version 8 on). Blur in pixels, angle in degrees (0 = right,
// 90 = down), distance in pixels; colour and alpha are the shadow's or glow's, unused by a blur.
// Passes 1 … 31 (3 is what Flash calls high quality).
struct Filter {
    enum Kind { DropShadow, Blur, Glow } kind = Blur;
    double blurX = 4, blurY = 4;
    Rgb colour;
    quint8 alpha = 255;
    double angleDeg = 45, distance = 4, strength = 1;
    int passes = 1;
};

// A 2-D placement: translation in pixels, rotation in degrees, uniform scale, a further stretch
// along the character's own axes (applied before the rotation), an optional opacity, an optional
// colour transform and filters.
struct Placement {
    double x = 0, y = 0;
    double rotation = 0;
    double scale = 1;
    double scaleX = 1, scaleY = 1;
    // 0 … 1. Unset: no colour transform is written (a move keeps the one the object has).
    std::optional<double> alpha;
    // Unset: as for alpha. With alpha as well, the alpha multiplier is multiplied by it.
    std::optional<ColourTransform> colour;
    // With any, the placement is written as PlaceObject3 (version 8 on); a move with none keeps
    // the filters the object has.
    QList<Filter> filters;
};

// A colour of a gradient at `ratio` (0 = its start, 255 = its end).
struct GradientStop {
    quint8 ratio = 0;
    Rgb colour;
    quint8 alpha = 255;
};

// A linear gradient runs left to right; a radial one from the centre out. At most 15 stops (later
// ones are dropped), taken in order of ratio.
struct Gradient {
    bool radial = false;
    QList<GradientStop> stops;
};

// A filled polygon in pixels (closed automatically).
struct Polygon {
    QList<QPointF> points;
    Rgb colour;
};

// A filled area of one colour bounded by closed contours (in pixels). Where contours overlap the
// even-odd rule applies: a contour inside another cuts a hole.
struct Region {
    QList<QList<QPointF>> contours;
    Rgb colour;
    quint8 alpha = 255;
};

// A line through points, `width` pixels wide, with round caps and joins.
struct Stroke {
    QList<QPointF> points;
    double width = 1;
    Rgb colour;
    quint8 alpha = 255;
    bool closed = false;
};

// A picture of filled regions (painted in order) with strokes on top.
struct Drawing {
    QList<Region> fills;
    QList<Stroke> strokes;
};

// Builder for scripts (action records of SWF 4 to 6).
class Actions {
public:
    Actions &stop();
    Actions &play();
    Actions &gotoFrame(int zeroBasedFrame);
    Actions &gotoLabel(const QByteArray &label);
    Actions &getUrl(const QByteArray &url, const QByteArray &target);
    Actions &pushString(const QByteArray &text);
    Actions &pushInt(qint32 value);
    Actions &pushBool(bool value);
    Actions &setVariable();  // pops value, name
    Actions &getVariable();  // pops name, pushes its value
    Actions &add();          // numeric: pops b, a, pushes a + b
    Actions &subtract();     // pops b, a, pushes a - b
    Actions &multiply();     // pops b, a, pushes a * b
    Actions &lessThan();     // pops b, a, pushes a < b
    Actions &logicalNot();
    Actions &random();       // pops n, pushes an integer 0 … n - 1
    Actions &getProperty();  // pops property index, target; pushes the value
    Actions &setProperty();  // pops value, property index, target
    // Pops a value; when it is true, skips the next `byteCount` bytes of actions.
    Actions &skipIf(int byteCount);
    // The clip named `target` follows the mouse pointer (its centre locked on the pointer).
    Actions &startDrag(const QByteArray &target, bool lockCentre = true);
    Actions &stopDrag();
    // Convenience: name = value, for a number or a string.
    Actions &set(const QByteArray &name, qint32 value);
    Actions &set(const QByteArray &name, const QByteArray &value);
    Actions &append(const Actions &more);  // the other actions, without their end
    Actions &raw(quint8 code, const QByteArray &payload = {});
    int size() const { return int(m_data.size()); }  // bytes so far, without the end
    QByteArray bytes() const;                         // with the closing end action

private:
    QByteArray m_data;
};

// Movie-clip property indices for getProperty / setProperty.
namespace property {
constexpr int X = 0, Y = 1, XScale = 2, YScale = 3, CurrentFrame = 4, Alpha = 6, Visible = 7, Rotation = 10,
              XMouse = 20, YMouse = 21;
}

// A timeline: the frames of a movie or of a movie clip (sprite).
class Timeline {
public:
    virtual ~Timeline() = default;

    void place(int character, int depth, const Placement &at = {}, const QByteArray &name = {});
    // Puts another character at an occupied depth, keeping nothing of the old one but the depth.
    void replace(int depth, int character, const Placement &at = {});
    void move(int depth, const Placement &at);
    // Places a character as a mask: only its shape counts, and it shows only what lies under it of
    // the objects at depths depth + 1 … clipDepth. Filters are not written (a mask draws nothing).
    void placeMask(int character, int depth, int clipDepth, const Placement &at = {});
    void remove(int depth);
    void frameLabel(const QByteArray &label);
    void doAction(const Actions &actions);
    // Starts an event sound (DefineSound) in this frame, played `loops` times.
    void startSound(int soundId, int loops = 1);
    // The part of the streamed sound that plays during this frame: 16-bit signed mono samples,
    // uncompressed (the stream is declared with Movie::soundStreamHead).
    void soundStreamBlock(const QList<qint16> &samples);
    void showFrame();
    void tag(int code, const QByteArray &body);

    int frameCount() const { return m_frames; }
    QByteArray tagBytes() const { return m_tags; }

protected:
    int m_frames = 0;
    QByteArray m_tags;
};

// The states of a button in which one of its layers shows; Hit is the area that reacts.
enum ButtonState { ButtonUp = 1, ButtonOver = 2, ButtonDown = 4, ButtonHit = 8 };

// The transitions on which a button runs a script.
enum ButtonEvent : quint16 {
    OnRollOver = 0x0100,   // idle → over, not pressed
    OnRollOut = 0x0200,    // over → idle
    OnPress = 0x0400,      // over → down
    OnRelease = 0x0800,    // down → over (released inside)
    OnDragOut = 0x1000,
    OnReleaseOutside = 0x4000,
};

struct ButtonLayer {
    int character = 0;
    int states = ButtonUp | ButtonOver | ButtonDown | ButtonHit;
    int depth = 1;
    Placement at;
};

struct ButtonScript {
    quint16 events = OnRelease;
    Actions actions;
};

class Movie : public Timeline {
public:
    Movie(int version, int widthPx, int heightPx, double frameRate = 12.0);

    void setBackground(Rgb colour);
    // Defines a shape from polygons and returns its character id.
    int defineShape(const QList<Polygon> &polygons);
    int defineRect(double x, double y, double w, double h, Rgb colour);
    // Defines a shape of filled regions and strokes and returns its character id.
    int defineDrawing(const Drawing &drawing);
    // A polygon (pixels, closed automatically) filled with a gradient laid over `box` (pixels): a
    // linear one runs from its left edge to its right, a radial one's outermost circle touches its
    // sides (an ellipse when the box is not square). Outside the box the end colours carry on.
    // Returns the shape's id.
    int defineGradientShape(const QList<QPointF> &polygon, const Gradient &gradient, QRectF box);
    // Defines a dynamic text field (device font) showing the given text and returns its id.
    int defineText(double x, double y, double w, double h, const QByteArray &text, const QByteArray &variable,
                   int fontHeightPx, Rgb colour, const QByteArray &fontName = "_sans");
    enum class Align { Left = 0, Right = 1, Centre = 2 };
    // The same with an alignment (and optionally bold text and no word wrap).
    int defineText(double x, double y, double w, double h, const QByteArray &text, const QByteArray &variable,
                   int fontHeightPx, Rgb colour, Align align, bool bold = false, const QByteArray &fontName = "_sans");
    // Defines a movie clip from a timeline of its own (made with the ids of this movie).
    int defineSprite(const Timeline &clip);
    // Defines a button (DefineButton2) from layers and scripts.
    int defineButton(const QList<ButtonLayer> &layers, const QList<ButtonScript> &scripts = {});

    // A lossless bitmap (DefineBitsLossless2, 32-bit ARGB, zlib-compressed); returns its character id.
    int defineBitmap(const QImage &image);
    // A JPEG bitmap (DefineBitsJPEG2); returns its character id. Transparency is dropped.
    int defineJpeg(const QImage &image, int quality = 80);
    // A w×h pixel rectangle at the origin filled with the bitmap, scaled to the rectangle (clipped
    // bitmap fill); returns a shape id.
    int defineBitmapShape(int bitmapId, int bitmapWidthPx, int bitmapHeightPx, double w, double h);
    // An event sound (DefineSound): 16-bit signed mono samples, uncompressed little-endian, at 5512,
    // 11025, 22050 or 44100 Hz (other rates are taken as the nearest of these); returns its id.
    int defineSound(const QList<qint16> &samples, int rate);
    // Declares the streamed sound of the main timeline (SoundStreamHead2: 16-bit mono,
    // uncompressed); call it before the first showFrame. Returns the number of samples each frame's
    // soundStreamBlock should carry (rate / frame rate, rounded).
    int soundStreamHead(int rate);
    // A font with embedded glyphs (DefineFont2) for the given characters, their outlines, advances
    // and metrics taken from a system font (by default one that has Simplified Chinese); returns
    // its id. Characters the system font lacks, or (version 5 and earlier, whose code tables are in
    // the GBK code page) that GBK lacks, are left out. Needs a QGuiApplication: without one the font
    // has no glyphs.
    int defineEmbeddedFont(const QByteArray &name, const QString &characters,
                           const QString &systemFamily = QString());
    // Static text (DefineText) drawn with the glyphs of an embedded font: one line whose top left
    // corner is at (x, y) pixels (the baseline lies the font's ascent lower), glyphs `sizePx`
    // pixels to the em. Characters not in the font are skipped. Returns its character id.
    int defineStaticText(int fontId, const QString &text, double x, double y, int sizePx, Rgb colour);
    // Where static text of an embedded font would draw, in pixels (the union of its glyphs' boxes).
    QRectF staticTextBounds(int fontId, const QString &text, double x, double y, int sizePx) const;

    // The whole file: FWS, or CWS (zlib) when compressed.
    QByteArray bytes(bool compressed = false) const;

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int defineFont(const QByteArray &fontName, bool bold);

    // What static text needs of an embedded font; lengths in em units (1024 to the em).
    struct Glyph {
        int index = 0;
        int advance = 0;
        QRectF bounds;
    };
    struct EmbeddedFont {
        QHash<char16_t, Glyph> glyphs;
        int ascent = 0;
    };

    int m_version;
    QHash<QByteArray, int> m_fonts;  // device fonts defined so far, by name and weight
    QHash<int, EmbeddedFont> m_embeddedFonts;  // by font id
    int m_width, m_height;
    double m_frameRate;
    int m_nextId = 1;
};

// Points of a regular polygon (or, with many corners, a circle) around a centre; the first
// corner lies at `startDeg` (0 = right, 90 = down: screen coordinates).
QList<QPointF> regularPolygon(QPointF centre, double radius, int corners, double startDeg = -90);
// Points of a circular arc from one angle to another (degrees, screen coordinates).
QList<QPointF> arc(QPointF centre, double radius, double fromDeg, double toDeg, int segments = 32);

// A movie of one frame whose whole stage shows one colour.
QByteArray solidMovie(Rgb colour, int version = 6, int widthPx = 320, int heightPx = 240, bool compressed = false);

} // namespace swf
