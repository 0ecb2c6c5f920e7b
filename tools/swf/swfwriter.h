// A small writer of SWF movies: enough tags to draw coloured shapes, animate them over frames,
// run simple frame scripts and show text. Used for test fixtures and the demo course.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

#include <cstdint>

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

// A 2-D placement: translation in pixels, rotation in degrees, uniform scale.
struct Placement {
    double x = 0, y = 0;
    double rotation = 0;
    double scale = 1;
};

// A filled polygon in pixels (closed automatically).
struct Polygon {
    QList<QPointF> points;
    Rgb colour;
};

// Builder for frame scripts (action records of SWF 4 to 6).
class Actions {
public:
    Actions &stop();
    Actions &play();
    Actions &gotoFrame(int zeroBasedFrame);
    Actions &gotoLabel(const QByteArray &label);
    Actions &getUrl(const QByteArray &url, const QByteArray &target);
    Actions &pushString(const QByteArray &text);
    Actions &setVariable();
    Actions &raw(quint8 code, const QByteArray &payload = {});
    QByteArray bytes() const;  // with the closing end action

private:
    QByteArray m_data;
};

class Movie {
public:
    Movie(int version, int widthPx, int heightPx, double frameRate = 12.0);

    void setBackground(Rgb colour);
    // Defines a shape from polygons and returns its character id.
    int defineShape(const QList<Polygon> &polygons);
    int defineRect(double x, double y, double w, double h, Rgb colour);
    // Defines a dynamic text field (device font) showing the given text and returns its id.
    int defineText(double x, double y, double w, double h, const QByteArray &text, const QByteArray &variable,
                   int fontHeightPx, Rgb colour, const QByteArray &fontName = "_sans");
    void place(int character, int depth, const Placement &at = {}, const QByteArray &name = {});
    void move(int depth, const Placement &at);
    void remove(int depth);
    void frameLabel(const QByteArray &label);
    void doAction(const Actions &actions);
    void showFrame();
    void tag(int code, const QByteArray &body);

    int frameCount() const { return m_frames; }
    // The whole file: FWS, or CWS (zlib) when compressed.
    QByteArray bytes(bool compressed = false) const;

private:
    int m_version;
    int m_width, m_height;
    double m_frameRate;
    int m_frames = 0;
    int m_nextId = 1;
    QByteArray m_tags;
};

// A movie of one frame whose whole stage shows one colour.
QByteArray solidMovie(Rgb colour, int version = 6, int widthPx = 320, int heightPx = 240, bool compressed = false);

} // namespace swf
