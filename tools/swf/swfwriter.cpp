/*
 * Serialises Flash (SWF) movies. BitWriter packs the format's bit fields, most significant bit
 * first, and its little-endian integers; the helpers in the anonymous namespaces build rectangles,
 * matrices, colour transforms, filter lists and shape edges on top of it. Actions collects
 * bytecode for frames and buttons, and Timeline turns placements, removals, labels, sounds and
 * frame ends into tagged records. Movie defines characters (shapes, text fields, fonts, sprites,
 * buttons, bitmaps, sounds) with ids from one running counter, and bytes() wraps all collected
 * tags in the file header, optionally zlib-compressed. Placements refer to the ids that the define
 * calls return, so a character is defined before it is placed. Embedded fonts keep their glyph
 * metrics in the movie, and static text is later laid out and bounded with them.
 */
#include "swf/swfwriter.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace swf {

namespace {
// Pixels to twips, the format's unit of 1/20 pixel, rounded to the nearest: 1.26 px gives 25.2, so
// 25 twips.
int twips(double px) { return int(std::lround(px * 20.0)); }
} // namespace

// Appends the low `count` bits of `value`, most significant first; each time eight bits are
// gathered they become one byte. For example, bits(5, 3) adds 1, 0, 1. Bits above `count` are
// ignored, so the count must be wide enough for the value.
void BitWriter::bits(quint32 value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        m_acc = (m_acc << 1) | ((value >> i) & 1u);
        if (++m_used == 8) {
            m_data.append(char(m_acc & 0xff));
            m_acc = 0;
            m_used = 0;
        }
    }
}

// Two's complement field of `count` bits: the value is masked to its low bits, so sbits(-3, 4)
// writes 1101. The count must cover signedBits(value) or the sign is lost. The 32 case avoids
// shifting by the full width.
void BitWriter::sbits(qint32 value, int count)
{
    bits(quint32(value) & (count >= 32 ? 0xffffffffu : ((1u << count) - 1)), count);
}

// Pads a partly filled byte with zero bits so the next field starts on a byte boundary; when
// already aligned it writes nothing.
void BitWriter::align()
{
    if (m_used)
        bits(0, 8 - m_used);
}

// Byte fields are written only after padding any pending bit field, so bit records and byte fields
// can be mixed in one writer.
void BitWriter::byte(quint8 value)
{
    align();
    m_data.append(char(value));
}

// Little-endian, as are all multi-byte integers of the format: 0x1234 is written 34 12.
void BitWriter::u16(quint16 value)
{
    byte(value & 0xff);
    byte(value >> 8);
}

void BitWriter::u32(quint32 value)
{
    u16(value & 0xffff);
    u16(value >> 16);
}

void BitWriter::bytes(const QByteArray &data)
{
    align();
    m_data.append(data);
}

// The bytes, then a NUL terminator, which is the format's string form; a NUL inside the text would
// end the string early for a reader.
void BitWriter::string(const QByteArray &text)
{
    bytes(text);
    byte(0);
}

// Flushes any partial byte first, so reading the data ends the current bit field; that is why this
// method is not const.
const QByteArray &BitWriter::data()
{
    align();
    return m_data;
}

// Bits an unsigned field needs: the position of the highest set bit. 0 needs 0 bits and 16 needs
// 5.
int BitWriter::unsignedBits(quint32 value)
{
    int n = 0;
    while (value) {
        ++n;
        value >>= 1;
    }
    return n;
}

// Bits a two's complement field needs: the magnitude bits of the value, or of its complement when
// negative, plus one sign bit. 3 needs 3 (011), -3 needs 3 (101), and 0 and -1 need 1.
int BitWriter::signedBits(qint32 value)
{
    return unsignedBits(quint32(value < 0 ? ~value : value)) + 1;
}

namespace {

// RECT record: a 5-bit field width, then the four signed coordinates in twips, all written with
// the width of the widest (at least 1), then padding. A stage 640 px wide reaches 12800 twips,
// which needs 15 bits.
void writeRect(BitWriter &w, int xmin, int xmax, int ymin, int ymax)
{
    int n = 1;
    for (int v : {xmin, xmax, ymin, ymax})
        n = std::max(n, BitWriter::signedBits(v));
    w.bits(n, 5);
    for (int v : {xmin, xmax, ymin, ymax})
        w.sbits(v, n);
    w.align();
}

// 16.16 fixed point: 1.0 is 65536 and 0.5 is 32768.
qint32 fixed16(double v) { return qint32(std::lround(v * 65536.0)); }

// MATRIX record. The scale pair is written only when it differs from 1.0, the rotate-skew pair
// only when it is not zero, and the translation always; its width is 0 when both offsets are 0.
// Each pair shares one 5-bit width, and the record ends byte-aligned. Placement x and y are pixels
// and become twips here. At 90 degrees the cosine rounds the scale terms to 0, so they are still
// written, while the skew terms carry the stretch.
void writeMatrix(BitWriter &w, const Placement &at)
{
    // Rotation after the stretch: [cos·sx  −sin·sy; sin·sx  cos·sy].
    const double radians = at.rotation * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const double sx = at.scale * at.scaleX, sy = at.scale * at.scaleY;
    const qint32 a = fixed16(c * sx), d = fixed16(c * sy);
    const qint32 r0 = fixed16(s * sx), r1 = fixed16(-s * sy);
    const bool hasScale = a != 65536 || d != 65536;
    const bool hasRotate = r0 != 0 || r1 != 0;
    w.bits(hasScale, 1);
    if (hasScale) {
        const int n = std::max(BitWriter::signedBits(a), BitWriter::signedBits(d));
        w.bits(n, 5);
        w.sbits(a, n);
        w.sbits(d, n);
    }
    w.bits(hasRotate, 1);
    if (hasRotate) {
        const int n = std::max(BitWriter::signedBits(r0), BitWriter::signedBits(r1));
        w.bits(n, 5);
        w.sbits(r0, n);
        w.sbits(r1, n);
    }
    const int tx = twips(at.x), ty = twips(at.y);
    const int n = (tx == 0 && ty == 0) ? 0 : std::max(BitWriter::signedBits(tx), BitWriter::signedBits(ty));
    w.bits(n, 5);
    if (n) {
        w.sbits(tx, n);
        w.sbits(ty, n);
    }
    w.align();
}

// CXFORMWITHALPHA: multiplies red, green and blue by 1 and alpha by the given opacity.
void writeAlphaTransform(BitWriter &w, double alpha)
{
    // In 8.8 fixed point 256 is 1.0. Opacity 0.5 becomes 128, and values outside 0..1 are clamped
    // first. signedBits(256) is 10, so the shared 4-bit width field holds 10 here.
    const qint32 one = 256, a = qint32(std::lround(std::clamp(alpha, 0.0, 1.0) * 256.0));
    const int n = std::max(BitWriter::signedBits(one), BitWriter::signedBits(a));
    w.bits(0, 1);  // no add terms
    w.bits(1, 1);  // multiply terms
    w.bits(n, 4);
    w.sbits(one, n);
    w.sbits(one, n);
    w.sbits(one, n);
    w.sbits(a, n);
    w.align();
}

// CXFORMWITHALPHA of a full colour transform: of the multiply and the add terms, only those that
// are not the identity's.
void writeColourTransform(BitWriter &w, const ColourTransform &c)
{
    // Multipliers are 8.8 fixed, clamped to 15 signed bits (-16384..16383) so the widest value
    // still fits the 4-bit width field; 0.5 becomes 128.
    auto fixed8 = [](double v) { return qint32(std::clamp(std::lround(v * 256.0), -16384L, 16383L)); };
    const qint32 mul[] = {fixed8(c.redMul), fixed8(c.greenMul), fixed8(c.blueMul), fixed8(c.alphaMul)};
    // Add terms are whole colour steps, clamped to ±255.
    const qint32 add[] = {std::clamp(c.redAdd, -255, 255), std::clamp(c.greenAdd, -255, 255),
                          std::clamp(c.blueAdd, -255, 255), std::clamp(c.alphaAdd, -255, 255)};
    const bool hasMul = std::any_of(std::begin(mul), std::end(mul), [](qint32 v) { return v != 256; });
    const bool hasAdd = std::any_of(std::begin(add), std::end(add), [](qint32 v) { return v != 0; });
    // One width serves every written term: the widest of the groups that are present. With neither
    // group present, n stays 0 and only the flags and the width go out.
    int n = 0;
    for (qint32 v : mul)
        if (hasMul)
            n = std::max(n, BitWriter::signedBits(v));
    for (qint32 v : add)
        if (hasAdd)
            n = std::max(n, BitWriter::signedBits(v));
    // The flags come in the order add, then multiply, while the values are written with the
    // multiply terms first.
    w.bits(hasAdd, 1);
    w.bits(hasMul, 1);
    w.bits(quint32(n), 4);
    if (hasMul)
        for (qint32 v : mul)
            w.sbits(v, n);
    if (hasAdd)
        for (qint32 v : add)
            w.sbits(v, n);
    w.align();
}

// The colour transform of a placement: the full one when it has one (its alpha multiplier times
// the placement's opacity), else the opacity alone.
void writePlacementColour(BitWriter &w, const Placement &at)
{
    // With both present, the opacity scales the transform's alpha multiplier: alphaMul 0.8 and
    // opacity 0.5 give 0.4. With neither present nothing is written, which matches the flag
    // writePlacement leaves clear.
    if (at.colour) {
        ColourTransform c = *at.colour;
        if (at.alpha)
            c.alphaMul *= std::clamp(*at.alpha, 0.0, 1.0);
        writeColourTransform(w, c);
    } else if (at.alpha) {
        writeAlphaTransform(w, *at.alpha);
    }
}

// FILTERLIST: blur, angle and distance as 16.16 fixed, strength as 8.8.
void writeFilters(BitWriter &w, const QList<Filter> &filters)
{
    // The count is one byte, so only the first 255 filters are written.
    const qsizetype count = std::min<qsizetype>(filters.size(), 255);
    w.byte(quint8(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Filter &f = filters[i];
        // Passes fill a 5-bit field, hence 1..31.
        const int passes = std::clamp(f.passes, 1, 31);
        // Filter ids: 0 for drop shadow and 1 for blur; any other kind is written as 2, a glow.
        w.byte(f.kind == Filter::DropShadow ? 0 : f.kind == Filter::Blur ? 1 : 2);
        // Blur has no colour; shadow and glow carry RGBA.
        if (f.kind != Filter::Blur) {
            w.byte(f.colour.r);
            w.byte(f.colour.g);
            w.byte(f.colour.b);
            w.byte(f.alpha);
        }
        // Blur radii are clamped to 0..255 pixels before the 16.16 conversion.
        w.u32(quint32(fixed16(std::clamp(f.blurX, 0.0, 255.0))));
        w.u32(quint32(fixed16(std::clamp(f.blurY, 0.0, 255.0))));
        if (f.kind == Filter::DropShadow) {
            // The angle is reduced to -180..180 degrees and stored in radians: 45 degrees becomes
            // 0.785, which is 51472 in 16.16.
            w.u32(quint32(fixed16(std::remainder(f.angleDeg, 360.0) * M_PI / 180.0)));
            w.u32(quint32(fixed16(std::clamp(f.distance, -32767.0, 32767.0))));
        }
        if (f.kind == Filter::Blur) {
            // Blur's passes sit in the top five bits of the byte, and the low three are reserved:
            // 3 passes give 0x18.
            w.byte(quint8(passes << 3));
        } else {
            // Strength is 8.8 fixed, clamped below 128 so it fits a signed 16-bit value: 2.0
            // becomes 512.
            w.u16(quint16(qint16(std::lround(std::clamp(f.strength, 0.0, 127.99) * 256.0))));
            w.byte(quint8(0x20 | passes));  // not inner, no knockout, drawn over the source
        }
    }
}

// The body of a PlaceObject2, or of a PlaceObject3 when there are filters to write; returns the tag
// code. `flags` says which of character (0x02), move (0x01), name (0x20) and clip depth (0x40) it
// has; the matrix is always written, the colour transform when the placement has one.
int writePlacement(BitWriter &w, quint8 flags, int depth, int character, const Placement &at,
                   const QByteArray &name, int clipDepth, bool withFilters)
{
    // Filters are written only when the caller allows them and the placement has some; only then
    // is the second flag byte of a PlaceObject3 present.
    const bool filters = withFilters && !at.filters.isEmpty();
    // The matrix flag 0x04 is always set. The colour flag 0x08 is set exactly when
    // writePlacementColour will write a transform, which keeps the flags and the data in step.
    flags |= 0x04 | ((at.alpha || at.colour) ? 0x08 : 0);
    w.byte(flags);
    if (filters)
        w.byte(0x01);  // filter list
    // The field order follows the flags: depth, character, matrix, colour transform, name, clip
    // depth, then filters.
    w.u16(quint16(depth));
    if (flags & 0x02)
        w.u16(quint16(character));
    writeMatrix(w, at);
    writePlacementColour(w, at);
    if (flags & 0x20)
        w.string(name);
    if (flags & 0x40)
        w.u16(quint16(clipDepth));
    if (filters)
        writeFilters(w, at.filters);
    // 70 is PlaceObject3 and 26 is PlaceObject2.
    return filters ? 70 : 26;
}

// A straight edge from the pen (in twips) to `to` (in pixels); the pen moves there. An edge of
// no length is left out.
void writeLineTo(BitWriter &w, int &penX, int &penY, const QPointF &to)
{
    // Coordinates are rounded to twips before the delta is taken, and the pen keeps the rounded
    // position, so rounding errors do not build up along a path.
    const int x = twips(to.x()), y = twips(to.y());
    const int dx = x - penX, dy = y - penY;
    if (dx == 0 && dy == 0)
        return;
    penX = x;
    penY = y;
    // The 4-bit width field stores n - 2, so n is at least 2, and both deltas share one width.
    // This writer always uses the general form with both deltas.
    const int n = std::max({2, BitWriter::signedBits(dx), BitWriter::signedBits(dy)});
    w.bits(1, 1);  // edge
    w.bits(1, 1);  // straight
    w.bits(quint32(n - 2), 4);
    w.bits(1, 1);  // general line
    w.sbits(dx, n);
    w.sbits(dy, n);
}

// Style counts below 255 take one byte; 255 and above are written as the escape byte 0xff followed
// by a 16-bit count.
void writeStyleCount(BitWriter &w, int count)
{
    if (count < 0xff) {
        w.byte(quint8(count));
    } else {
        w.byte(0xff);
        w.u16(quint16(count));
    }
}

// One Push entry: the type byte, then its value. Type 0 is a NUL-terminated string, 5 a boolean
// byte and 7 a 32-bit little-endian integer.
QByteArray pushValue(quint8 type, const QByteArray &value)
{
    QByteArray p;
    p.append(char(type));
    p.append(value);
    return p;
}

} // namespace

// Action codes from 0x80 up carry a 16-bit little-endian payload length and then the payload.
// Lower codes are single bytes, and any payload passed with them is dropped.
Actions &Actions::raw(quint8 code, const QByteArray &payload)
{
    m_data.append(char(code));
    if (code >= 0x80) {
        m_data.append(char(payload.size() & 0xff));
        m_data.append(char(payload.size() >> 8));
        m_data.append(payload);
    }
    return *this;
}

Actions &Actions::stop() { return raw(0x07); }
Actions &Actions::play() { return raw(0x06); }
Actions &Actions::setVariable() { return raw(0x1d); }
Actions &Actions::getVariable() { return raw(0x1c); }
Actions &Actions::add() { return raw(0x0a); }
Actions &Actions::subtract() { return raw(0x0b); }
Actions &Actions::multiply() { return raw(0x0c); }
Actions &Actions::lessThan() { return raw(0x48); }
Actions &Actions::logicalNot() { return raw(0x12); }
Actions &Actions::random() { return raw(0x30); }
Actions &Actions::getProperty() { return raw(0x22); }
Actions &Actions::setProperty() { return raw(0x23); }
Actions &Actions::stopDrag() { return raw(0x28); }

// The frame index is 16-bit little-endian and counted from 0.
Actions &Actions::gotoFrame(int zeroBasedFrame)
{
    QByteArray p;
    p.append(char(zeroBasedFrame & 0xff));
    p.append(char(zeroBasedFrame >> 8));
    return raw(0x81, p);
}

Actions &Actions::gotoLabel(const QByteArray &label)
{
    return raw(0x8c, label + '\0');
}

// Both strings are NUL-terminated, the URL first.
Actions &Actions::getUrl(const QByteArray &url, const QByteArray &target)
{
    return raw(0x83, url + '\0' + target + '\0');
}

Actions &Actions::pushString(const QByteArray &text)
{
    return raw(0x96, pushValue(0, text + '\0'));
}

Actions &Actions::pushInt(qint32 value)
{
    char v[4];
    qToLittleEndian(value, v);
    return raw(0x96, pushValue(7, QByteArray(v, 4)));
}

Actions &Actions::pushBool(bool value)
{
    return raw(0x96, pushValue(5, QByteArray(1, char(value ? 1 : 0))));
}

// ActionIf with a signed 16-bit byte offset, counted from the end of this action. It pops a value
// and jumps when that value is true, so the caller counts the bytes of the actions it wants to
// skip.
Actions &Actions::skipIf(int byteCount)
{
    QByteArray p;
    p.append(char(byteCount & 0xff));
    p.append(char((byteCount >> 8) & 0xff));
    return raw(0x9d, p);
}

// The stack pops in reverse order of the pushes: the target string, pushed last, is taken first,
// then the centre lock, then the 0 that says no constraint rectangle follows.
Actions &Actions::startDrag(const QByteArray &target, bool lockCentre)
{
    pushInt(0);  // no constraining rectangle
    pushBool(lockCentre);
    pushString(target);
    return raw(0x27);
}

// Pushes the name, then the value, then sets the variable; like the other builders it returns the
// same object for chaining.
Actions &Actions::set(const QByteArray &name, qint32 value)
{
    return pushString(name).pushInt(value).setVariable();
}

Actions &Actions::set(const QByteArray &name, const QByteArray &value)
{
    return pushString(name).pushString(value).setVariable();
}

Actions &Actions::append(const Actions &more)
{
    m_data.append(more.m_data);
    return *this;
}

// Adds the 0 that ends an action list. append() copies m_data rather than bytes(), so combined
// lists carry only one end byte.
QByteArray Actions::bytes() const
{
    return m_data + '\0';
}

// Record header: a 16-bit word of code << 6 and the length when the body is under 63 bytes;
// otherwise the length field is 0x3f and a 32-bit length follows. A ShowFrame (code 1, empty body)
// is just 0x0040, written 40 00.
void Timeline::tag(int code, const QByteArray &body)
{
    // Shapes, bitmaps and sounds always get the long header, as Flash writes them.
    static const QSet<int> alwaysLong = {2, 22, 32, 6, 20, 21, 35, 36, 14};
    BitWriter w;
    if (body.size() < 0x3f && !alwaysLong.contains(code)) {
        w.u16(quint16(code << 6 | body.size()));
    } else {
        w.u16(quint16(code << 6 | 0x3f));
        w.u32(quint32(body.size()));
    }
    w.bytes(body);
    // Each tag is finished whole and kept in call order, which is the order a player reads them.
    m_tags.append(w.data());
}

// A new character at an empty depth. The name flag is added only for a non-empty name, and filters
// may be written.
void Timeline::place(int character, int depth, const Placement &at, const QByteArray &name)
{
    BitWriter w;
    const int code = writePlacement(w, quint8(0x02 | (name.isEmpty() ? 0 : 0x20)), depth, character, at, name, 0, true);
    tag(code, w.data());
}

// Move and character flags together: the character at `depth` is swapped for another, with the new
// placement.
void Timeline::replace(int depth, int character, const Placement &at)
{
    BitWriter w;
    const int code = writePlacement(w, 0x02 | 0x01, depth, character, at, {}, 0, true);
    tag(code, w.data());
}

// The move flag alone changes only the matrix and colour of what is already at `depth`; the
// character argument 0 is not written.
void Timeline::move(int depth, const Placement &at)
{
    BitWriter w;
    const int code = writePlacement(w, 0x01, depth, 0, at, {}, 0, true);
    tag(code, w.data());
}

// The clip depth flag makes the shape mask the depths above `depth` up to `clipDepth`. Filters are
// never written for a mask.
void Timeline::placeMask(int character, int depth, int clipDepth, const Placement &at)
{
    BitWriter w;
    const int code = writePlacement(w, 0x02 | 0x40, depth, character, at, {}, clipDepth, false);
    tag(code, w.data());
}

// RemoveObject2 (28) holds just the depth.
void Timeline::remove(int depth)
{
    BitWriter w;
    w.u16(quint16(depth));
    tag(28, w.data());
}

// FrameLabel (43) names the frame that the next showFrame ends, for gotoLabel.
void Timeline::frameLabel(const QByteArray &label)
{
    tag(43, label + '\0');
}

void Timeline::doAction(const Actions &actions)
{
    tag(12, actions.bytes());
}

// StartSound (15): a 16-bit id and a SOUNDINFO byte. Loops are clamped to 1..65535, and the count
// is written only when it is above 1.
void Timeline::startSound(int soundId, int loops)
{
    BitWriter w;
    w.u16(quint16(soundId));
    loops = std::clamp(loops, 1, 0xffff);
    w.byte(loops > 1 ? 0x04 : 0x00);  // SOUNDINFO flags: loop count present
    if (loops > 1)
        w.u16(quint16(loops));
    tag(15, w.data());
}

// SoundStreamBlock (19): raw 16-bit little-endian samples. soundStreamHead returns the number of
// samples per frame that its head announces.
void Timeline::soundStreamBlock(const QList<qint16> &samples)
{
    BitWriter w;
    for (qint16 sample : samples)
        w.u16(quint16(sample));
    tag(19, w.data());
}

// ShowFrame (1) ends the current frame; the counted frames become the frame count in the file
// header or sprite.
void Timeline::showFrame()
{
    tag(1, {});
    ++m_frames;
}

Movie::Movie(int version, int widthPx, int heightPx, double frameRate)
    : m_version(version), m_width(widthPx), m_height(heightPx), m_frameRate(frameRate)
{
}

// SetBackgroundColor (9): three bytes, R, G, B.
void Movie::setBackground(Rgb colour)
{
    QByteArray rgb;
    rgb.append(char(colour.r)).append(char(colour.g)).append(char(colour.b));
    tag(9, rgb);
}

// Each polygon becomes a filled region with one contour and no strokes.
int Movie::defineShape(const QList<Polygon> &polygons)
{
    Drawing drawing;
    for (const Polygon &p : polygons)
        drawing.fills.append(Region{{p.points}, p.colour});
    return defineDrawing(drawing);
}

int Movie::defineRect(double x, double y, double w, double h, Rgb colour)
{
    return defineShape({Polygon{{QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}, colour}});
}

// DefineShape3 (32). Ids come from the movie's one counter, which every kind of character shares,
// so each define call returns a new id.
int Movie::defineDrawing(const Drawing &drawing)
{
    const int id = m_nextId++;

    // Bounds: every point, strokes widened by half their width.
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    // With no points at all, the bounds stay 0, 0, 0, 0.
    bool first = true;
    auto include = [&](const QPointF &pt, double margin) {
        const int x0 = twips(pt.x() - margin), x1 = twips(pt.x() + margin);
        const int y0 = twips(pt.y() - margin), y1 = twips(pt.y() + margin);
        if (first) {
            xmin = x0;
            xmax = x1;
            ymin = y0;
            ymax = y1;
            first = false;
        }
        xmin = std::min(xmin, x0);
        xmax = std::max(xmax, x1);
        ymin = std::min(ymin, y0);
        ymax = std::max(ymax, y1);
    };
    // Fill points count as they are; stroke points are widened by half the line width on every
    // side.
    for (const Region &r : drawing.fills)
        for (const QList<QPointF> &contour : r.contours)
            for (const QPointF &pt : contour)
                include(pt, 0);
    for (const Stroke &s : drawing.strokes)
        for (const QPointF &pt : s.points)
            include(pt, s.width / 2);

    BitWriter w;
    w.u16(quint16(id));
    writeRect(w, xmin, xmax, ymin, ymax);
    // One solid fill style per region and one line style per stroke (DefineShape3: RGBA).
    const int fillCount = int(drawing.fills.size()), lineCount = int(drawing.strokes.size());
    writeStyleCount(w, fillCount);
    for (const Region &r : drawing.fills) {
        // 0x00 is a solid fill, with its colour as RGBA.
        w.byte(0x00);
        w.byte(r.colour.r);
        w.byte(r.colour.g);
        w.byte(r.colour.b);
        w.byte(r.alpha);
    }
    writeStyleCount(w, lineCount);
    for (const Stroke &s : drawing.strokes) {
        // Line widths are in twips, at least 1.
        w.u16(quint16(std::max(1, twips(s.width))));
        w.byte(s.colour.r);
        w.byte(s.colour.g);
        w.byte(s.colour.b);
        w.byte(s.alpha);
    }
    // Style index fields are as wide as the largest index: three fills need 2 bits, so indexes
    // 1..3 fit. The minimum width is 1.
    const int fillBits = std::max(1, BitWriter::unsignedBits(quint32(fillCount)));
    const int lineBits = std::max(1, BitWriter::unsignedBits(quint32(lineCount)));
    w.bits(fillBits, 4);
    w.bits(lineBits, 4);

    // Moves use absolute twips and edges use deltas from the pen; startPath and lineTo share penX
    // and penY.
    int penX = 0, penY = 0;
    // A style change that moves the pen to the first point and selects the styles.
    auto startPath = [&](const QPointF &start, int fill, int line) {
        // Each path both selects styles and moves. Fill style 0 is none, fill style 1 is the given
        // fill, and the line style is the given line; in each of these, 0 means none.
        const int x0 = twips(start.x()), y0 = twips(start.y());
        w.bits(0, 1);  // non-edge
        w.bits(0, 1);  // new styles
        w.bits(1, 1);  // line style
        w.bits(1, 1);  // fill style 1
        w.bits(1, 1);  // fill style 0
        w.bits(1, 1);  // move to
        // The move width covers both coordinates; at the origin it is 1.
        const int moveBits = std::max(BitWriter::signedBits(x0), BitWriter::signedBits(y0));
        w.bits(moveBits, 5);
        w.sbits(x0, moveBits);
        w.sbits(y0, moveBits);
        w.bits(0, fillBits);     // fill style 0: none
        w.bits(fill, fillBits);  // fill style 1
        w.bits(line, lineBits);
        penX = x0;
        penY = y0;
    };
    auto lineTo = [&](const QPointF &pt) { writeLineTo(w, penX, penY, pt); };

    // Fills come first, each contour closed back to its first point. Contours of fewer than three
    // points enclose nothing and are skipped. Style indexes are 1-based, hence i + 1.
    for (int i = 0; i < fillCount; ++i) {
        for (const QList<QPointF> &contour : drawing.fills[i].contours) {
            if (contour.size() < 3)
                continue;
            startPath(contour[0], i + 1, 0);
            for (int k = 1; k < contour.size(); ++k)
                lineTo(contour[k]);
            lineTo(contour[0]);
        }
    }
    // Strokes come after the fills. A stroke needs at least two points, and it is closed only when
    // its closed flag is set.
    for (int j = 0; j < lineCount; ++j) {
        const Stroke &s = drawing.strokes[j];
        if (s.points.size() < 2)
            continue;
        startPath(s.points[0], 0, j + 1);
        for (int k = 1; k < s.points.size(); ++k)
            lineTo(s.points[k]);
        if (s.closed)
            lineTo(s.points[0]);
    }
    // Six zero bits form a non-edge record with no flags, which ends the shape.
    w.bits(0, 6);  // end of shape
    w.align();
    tag(32, w.data());
    return id;
}

// DefineShape3 with one gradient fill over a single polygon. The bounds take only the polygon's
// points and are zero when it is empty.
int Movie::defineGradientShape(const QList<QPointF> &polygon, const Gradient &gradient, QRectF box)
{
    const int id = m_nextId++;
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const int x = twips(polygon[i].x()), y = twips(polygon[i].y());
        xmin = i ? std::min(xmin, x) : x;
        xmax = i ? std::max(xmax, x) : x;
        ymin = i ? std::min(ymin, y) : y;
        ymax = i ? std::max(ymax, y) : y;
    }

    BitWriter w;
    w.u16(quint16(id));
    writeRect(w, xmin, xmax, ymin, ymax);
    writeStyleCount(w, 1);
    // 0x10 is a linear gradient and 0x12 a radial one.
    w.byte(gradient.radial ? 0x12 : 0x10);
    // The gradient is drawn in a square from -16384 to 16384 twips around its origin: scaled
    // down to the box and centred on it. A box of no size is taken as one twip.
    Placement fit;
    fit.x = box.center().x();
    fit.y = box.center().y();
    // A box 100 px wide is 2000 twips, so the scale is 2000 / 32768, about 0.061. The translation
    // puts the gradient's centre at the box's centre.
    fit.scaleX = std::max(box.width(), 0.05) * 20.0 / 32768.0;
    fit.scaleY = std::max(box.height(), 0.05) * 20.0 / 32768.0;
    writeMatrix(w, fit);
    // The stop count is a 4-bit field, so at most 15 stops are kept, taken before sorting. The
    // stable sort keeps stops with equal ratios in their given order.
    QList<GradientStop> stops = gradient.stops.first(std::min<qsizetype>(gradient.stops.size(), 15));
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop &a, const GradientStop &b) { return a.ratio < b.ratio; });
    // An empty list gets one stop with GradientStop's defaults, so the record always has a stop.
    if (stops.isEmpty())
        stops.append(GradientStop{});
    w.bits(0, 2);  // beyond the ends: the end colours
    w.bits(0, 2);  // blended in RGB
    w.bits(quint32(stops.size()), 4);
    for (const GradientStop &stop : stops) {
        w.byte(stop.ratio);
        w.byte(stop.colour.r);
        w.byte(stop.colour.g);
        w.byte(stop.colour.b);
        w.byte(stop.alpha);
    }
    writeStyleCount(w, 0);  // no line styles
    w.bits(1, 4);           // fill bits
    w.bits(0, 4);           // line bits

    // Fewer than three points draw no edges, which leaves a shape with its style but no outline.
    if (polygon.size() >= 3) {
        // Move to the first point with fill style 1, then an edge to each further point and back.
        int penX = twips(polygon[0].x()), penY = twips(polygon[0].y());
        const int moveBits = std::max(BitWriter::signedBits(penX), BitWriter::signedBits(penY));
        w.bits(0, 1);
        w.bits(0b00101, 5);  // fill style 1, move to
        w.bits(quint32(moveBits), 5);
        w.sbits(penX, moveBits);
        w.sbits(penY, moveBits);
        // The single fill bit holds the index of fill style 1.
        w.bits(1, 1);
        for (qsizetype k = 1; k < polygon.size(); ++k)
            writeLineTo(w, penX, penY, polygon[k]);
        writeLineTo(w, penX, penY, polygon[0]);
    }
    w.bits(0, 6);  // end of shape
    w.align();
    tag(32, w.data());
    return id;
}

int Movie::defineFont(const QByteArray &fontName, bool bold)
{
    // DefineFont2 without glyphs: the player uses the device font of that name. One per name and
    // weight serves every text field.
    const QByteArray key = fontName + (bold ? "/bold" : "/regular");
    // When the name and weight are already cached, the earlier id is returned and no tag is
    // written.
    if (const auto found = m_fonts.constFind(key); found != m_fonts.constEnd())
        return *found;
    const int fontId = m_nextId++;
    m_fonts.insert(key, fontId);
    BitWriter d;
    d.u16(quint16(fontId));
    d.byte(bold ? 0x01 : 0x00);  // flags
    d.byte(0x00);                // language
    // The name length is one byte.
    d.byte(quint8(fontName.size()));
    d.bytes(fontName);
    d.u16(0);  // glyphs
    d.u16(0);  // code table offset
    tag(48, d.data());
    return fontId;
}

// The left-aligned, regular-weight form.
int Movie::defineText(double x, double y, double w, double h, const QByteArray &text, const QByteArray &variable,
                      int fontHeightPx, Rgb colour, const QByteArray &fontName)
{
    return defineText(x, y, w, h, text, variable, fontHeightPx, colour, Align::Left, false, fontName);
}

// DefineEditText (37) showing `text` and tied to `variable`. Its font is defined or reused first,
// so a new font takes an id lower than the field's.
int Movie::defineText(double x, double y, double w, double h, const QByteArray &text, const QByteArray &variable,
                      int fontHeightPx, Rgb colour, Align align, bool bold, const QByteArray &fontName)
{
    const int fontId = defineFont(fontName, bold);
    // The layout block is written only for alignments other than left; its flag and its data must
    // agree.
    const bool hasLayout = align != Align::Left;
    const int id = m_nextId++;
    BitWriter e;
    e.u16(quint16(id));
    writeRect(e, twips(x), twips(x + w), twips(y), twips(y + h));
    // HasText, WordWrap, Multiline, Password, ReadOnly, HasTextColor, HasMaxLength, HasFont
    e.bits(1, 1);
    e.bits(1, 1);
    e.bits(1, 1);
    e.bits(0, 1);
    e.bits(1, 1);
    e.bits(1, 1);
    e.bits(0, 1);
    e.bits(1, 1);
    // HasFontClass, AutoSize, HasLayout, NoSelect, Border, WasStatic, HTML, UseOutlines
    e.bits(0, 1);
    e.bits(0, 1);
    e.bits(hasLayout, 1);
    e.bits(1, 1);
    e.bits(0, 1);
    e.bits(0, 1);
    e.bits(0, 1);
    e.bits(0, 1);
    e.u16(quint16(fontId));
    // Font height in twips: 12 px becomes 240.
    e.u16(quint16(fontHeightPx * 20));
    e.byte(colour.r);
    e.byte(colour.g);
    e.byte(colour.b);
    // The text colour is opaque.
    e.byte(0xff);
    if (hasLayout) {
        // The Align value is written as the alignment byte, as it stands.
        e.byte(quint8(align));
        e.u16(0);  // left margin
        e.u16(0);  // right margin
        e.u16(0);  // indent
        e.u16(0);  // leading
    }
    // The variable name, then the initial text, both NUL-terminated. The text flag is set above,
    // so the text is written even when it is empty.
    e.string(variable);
    e.string(text);
    tag(37, e.data());
    return id;
}

// DefineSprite (39): a nested timeline's tags, its frame count (at least 1) and its own End tag.
// Its placements refer to ids of this movie.
int Movie::defineSprite(const Timeline &clip)
{
    const int id = m_nextId++;
    BitWriter w;
    w.u16(quint16(id));
    w.u16(quint16(std::max(1, clip.frameCount())));
    w.bytes(clip.tagBytes());
    w.u16(0);  // End
    tag(39, w.data());
    return id;
}

// DefineButton2 (34): records of button layers, followed by scripts keyed by event flags.
int Movie::defineButton(const QList<ButtonLayer> &layers, const QList<ButtonScript> &scripts)
{
    const int id = m_nextId++;
    BitWriter records;
    for (const ButtonLayer &layer : layers) {
        // The states byte keeps only the four state bits: up, over, down and hit test.
        records.byte(quint8(layer.states & 0x0f));
        records.u16(quint16(layer.character));
        records.u16(quint16(layer.depth));
        writeMatrix(records, layer.at);
        // Every layer record written here carries a colour transform. Without a full transform,
        // only the opacity is written, 1.0 when none is set.
        if (layer.at.colour)
            writePlacementColour(records, layer.at);
        else
            writeAlphaTransform(records, layer.at.alpha.value_or(1.0));
    }
    records.byte(0);  // end of layers
    const QByteArray layerBytes = records.data();

    BitWriter w;
    w.u16(quint16(id));
    w.byte(0x00);  // push button, not a menu button
    // The offset from this field to the first script: its own 2 bytes plus the layer records. 0
    // says there are no scripts.
    w.u16(scripts.isEmpty() ? 0 : quint16(2 + layerBytes.size()));
    w.bytes(layerBytes);
    for (int i = 0; i < scripts.size(); ++i) {
        const QByteArray actions = scripts[i].actions.bytes();
        const bool last = i == scripts.size() - 1;
        // Each script's size, 4 header bytes plus its actions, links it to the next script; the
        // last one has 0.
        w.u16(last ? 0 : quint16(4 + actions.size()));
        // The event flags form a 16-bit bit field, written most significant bit first, unlike the
        // little-endian u16 fields.
        w.bits(scripts[i].events, 16);
        w.bytes(actions);
    }
    tag(34, w.data());
    return id;
}

// DefineBitsLossless2 (36).
int Movie::defineBitmap(const QImage &image)
{
    const int id = m_nextId++;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Format 5: one premultiplied pixel in four bytes, alpha first, rows top down.
    QByteArray pixels;
    pixels.reserve(qsizetype(argb.width()) * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            pixels.append(char(qAlpha(row[x])));
            pixels.append(char(qRed(row[x])));
            pixels.append(char(qGreen(row[x])));
            pixels.append(char(qBlue(row[x])));
        }
    }
    BitWriter w;
    w.u16(quint16(id));
    w.byte(5);
    w.u16(quint16(argb.width()));
    w.u16(quint16(argb.height()));
    w.bytes(qCompress(pixels, 9).mid(4));  // without qCompress's own length prefix
    tag(36, w.data());
    return id;
}

// DefineBitsJPEG2 (21): the image is made opaque RGB32, saved as JPEG with its quality clamped to
// 0..100, and follows the id as it is.
int Movie::defineJpeg(const QImage &image, int quality)
{
    const int id = m_nextId++;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", std::clamp(quality, 0, 100));
    BitWriter w;
    w.u16(quint16(id));
    w.bytes(jpeg);
    tag(21, w.data());
    return id;
}

// A rectangle of w by h pixels filled with the bitmap, so a bitmap can be placed like any shape.
int Movie::defineBitmapShape(int bitmapId, int bitmapWidthPx, int bitmapHeightPx, double w, double h)
{
    const int id = m_nextId++;
    const int right = twips(w), bottom = twips(h);
    BitWriter s;
    s.u16(quint16(id));
    writeRect(s, 0, right, 0, bottom);
    writeStyleCount(s, 1);
    s.byte(0x41);  // clipped bitmap
    s.u16(quint16(bitmapId));
    // A bitmap's pixel is one twip: scaled by 20 it is one pixel, and more to fill the rectangle.
    Placement fit;
    // A 100 px image in a 200 px box gives scale 40, so each bitmap pixel covers 40 twips, or 2
    // px. A bitmap size of 0 is taken as 1.
    fit.scaleX = 20.0 * w / std::max(1, bitmapWidthPx);
    fit.scaleY = 20.0 * h / std::max(1, bitmapHeightPx);
    writeMatrix(s, fit);
    writeStyleCount(s, 0);  // no line styles
    s.bits(1, 4);           // fill bits
    s.bits(0, 4);           // line bits
    // Move to the origin with fill style 1, then the four sides.
    s.bits(0, 1);
    s.bits(0b00101, 5);  // fill style 1, move to
    // The move field width is 1, holding 0 and 0.
    s.bits(1, 5);
    s.sbits(0, 1);
    s.sbits(0, 1);
    s.bits(1, 1);
    // A straight edge. Horizontal and vertical edges use the short form with one delta and a flag
    // for its direction.
    auto straight = [&s](int dx, int dy) {
        const int n = std::max({2, BitWriter::signedBits(dx), BitWriter::signedBits(dy)});
        s.bits(1, 1);
        s.bits(1, 1);
        s.bits(n - 2, 4);
        s.bits(dx != 0 && dy != 0, 1);  // general line, or a vertical / horizontal one
        if (dx != 0 && dy != 0) {
            s.sbits(dx, n);
            s.sbits(dy, n);
        } else {
            s.bits(dx == 0, 1);  // vertical
            s.sbits(dx != 0 ? dx : dy, n);
        }
    };
    // Clockwise around the rectangle, back to the origin.
    straight(right, 0);
    straight(0, bottom);
    straight(-right, 0);
    straight(0, -bottom);
    s.bits(0, 6);  // end of shape
    s.align();
    tag(32, s.data());
    return id;
}

namespace {

// The two-bit rate code of sound tags: 5.5, 11, 22 or 44 kHz, the nearest.
int soundRateCode(int rate)
{
    // The thresholds lie between the supported rates: 8000 Hz gives code 1 (11 kHz), 22050 gives 2
    // and 48000 gives 3.
    if (rate < 8000)
        return 0;
    if (rate < 16000)
        return 1;
    if (rate < 33000)
        return 2;
    return 3;
}

} // namespace

// DefineSound (14): 16-bit mono samples as they are, the rate rounded to the nearest code, and the
// sample count.
int Movie::defineSound(const QList<qint16> &samples, int rate)
{
    const int id = m_nextId++;
    BitWriter w;
    w.u16(quint16(id));
    w.bits(3, 4);  // uncompressed, little-endian
    w.bits(quint32(soundRateCode(rate)), 2);
    w.bits(1, 1);  // 16-bit
    w.bits(0, 1);  // mono
    // The count is of samples, not bytes.
    w.u32(quint32(samples.size()));
    for (qint16 sample : samples)
        w.u16(quint16(sample));
    tag(14, w.data());
    return id;
}

// SoundStreamHead2 (45), announcing uncompressed 16-bit mono streaming at the rate's code. It
// returns the samples per frame, taken from the format's nominal rate: 22050 Hz at 12 fps gives
// 1837.5, rounded to 1838.
int Movie::soundStreamHead(int rate)
{
    static constexpr int Rates[] = {5512, 11025, 22050, 44100};
    const int code = soundRateCode(rate);
    const int perFrame = int(std::lround(Rates[code] / m_frameRate));
    BitWriter w;
    w.bits(0, 4);
    w.bits(quint32(code), 2);  // playback: the same as the stream
    w.bits(1, 1);
    w.bits(0, 1);
    w.bits(3, 4);  // the stream: uncompressed, 16-bit mono
    w.bits(quint32(code), 2);
    w.bits(1, 1);
    w.bits(0, 1);
    w.u16(quint16(std::clamp(perFrame, 0, 0xffff)));
    tag(45, w.data());
    return perFrame;
}

namespace {

// A glyph outline as a SWF shape (one fill style, no line styles), in em units of 1024. Cubic
// curves become two quadratic ones each.
QByteArray glyphShape(const QPainterPath &path)
{
    // The fill and line index widths come first; glyph shapes carry no style arrays.
    BitWriter w;
    w.bits(1, 4);  // fill bits
    w.bits(0, 4);  // line bits
    int penX = 0, penY = 0;
    int startX = 0, startY = 0;
    bool first = true, open = false;

    // Moves are absolute. Only the first move also selects fill style 1, whose 1-bit index follows
    // the coordinates.
    auto moveTo = [&](QPointF pt) {
        const int x = int(std::lround(pt.x())), y = int(std::lround(pt.y()));
        const int n = std::max(BitWriter::signedBits(x), BitWriter::signedBits(y));
        w.bits(0, 1);
        w.bits(first ? 0b00101 : 0b00001, 5);  // the first also selects fill style 1
        w.bits(quint32(n), 5);
        w.sbits(x, n);
        w.sbits(y, n);
        if (first)
            w.bits(1, 1);
        first = false;
        penX = startX = x;
        penY = startY = y;
    };
    // Zero-length edges are dropped; any other edge is a general straight edge with a shared width
    // of at least 2.
    auto lineTo = [&](int x, int y) {
        const int dx = x - penX, dy = y - penY;
        if (dx == 0 && dy == 0)
            return;
        const int n = std::max({2, BitWriter::signedBits(dx), BitWriter::signedBits(dy)});
        w.bits(1, 1);
        w.bits(1, 1);
        w.bits(quint32(n - 2), 4);
        w.bits(1, 1);  // general line
        w.sbits(dx, n);
        w.sbits(dy, n);
        penX = x;
        penY = y;
    };
    // A curve whose control point coincides with one of its ends is written as a straight edge to
    // the anchor.
    auto quadTo = [&](QPointF control, QPointF anchor) {
        const int cx = int(std::lround(control.x())), cy = int(std::lround(control.y()));
        const int ax = int(std::lround(anchor.x())), ay = int(std::lround(anchor.y()));
        const int cdx = cx - penX, cdy = cy - penY, adx = ax - cx, ady = ay - cy;
        if ((cdx == 0 && cdy == 0) || (adx == 0 && ady == 0)) {
            lineTo(ax, ay);
            return;
        }
        const int n = std::max({2, BitWriter::signedBits(cdx), BitWriter::signedBits(cdy), BitWriter::signedBits(adx),
                                BitWriter::signedBits(ady)});
        w.bits(1, 1);
        w.bits(0, 1);  // curved
        w.bits(quint32(n - 2), 4);
        w.sbits(cdx, n);
        w.sbits(cdy, n);
        w.sbits(adx, n);
        w.sbits(ady, n);
        penX = ax;
        penY = ay;
    };
    // Closes the current contour back to its start, if one is open.
    auto close = [&] {
        if (open)
            lineTo(startX, startY);
        open = false;
    };

    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A new move closes the previous contour first.
        if (e.isMoveTo()) {
            close();
            moveTo(e);
            open = true;
            last = e;
        } else if (e.isLineTo()) {
            lineTo(int(std::lround(e.x)), int(std::lround(e.y)));
            last = e;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF p0 = last, c1 = e, c2 = path.elementAt(i + 1), p3 = path.elementAt(i + 2);
            i += 2;
            // Split in halves; each half's quadratic control point lies where the cubic's
            // tangents at its ends would roughly meet.
            const QPointF a = (p0 + c1) / 2, b = (c1 + c2) / 2, c = (c2 + p3) / 2;
            const QPointF d = (a + b) / 2, e2 = (b + c) / 2, mid = (d + e2) / 2;
            // For the first half, the cubic's tangents from p0 through a and from mid through d
            // give the points (3a - p0)/2 and (3d - mid)/2, and their average is this control
            // point. The second half uses e2, c and p3 in the same way.
            quadTo((3.0 * (a + d) - p0 - mid) / 4.0, mid);
            quadTo((3.0 * (e2 + c) - mid - p3) / 4.0, p3);
            last = p3;
        }
    }
    // The last contour is closed after the loop.
    close();
    w.bits(0, 6);  // end of shape
    w.align();
    return w.data();
}

} // namespace

// DefineFont2 (48) with outlines for the given characters, taken from a system font at 1024 pixels
// per em, so outline units equal em units.
int Movie::defineEmbeddedFont(const QByteArray &name, const QString &characters, const QString &systemFamily)
{
    const int id = m_nextId++;
    constexpr int Em = 1024;

    QRawFont raw;
    // Fonts are read only under a QGuiApplication. Otherwise `raw` stays invalid, every character
    // is skipped and the tag has no glyphs.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font;
        if (!systemFamily.isEmpty())
            font.setFamily(systemFamily);
        font.setHintingPreference(QFont::PreferNoHinting);
        // With no family named, a font that supports the Simplified Chinese writing system is
        // requested.
        raw = QRawFont::fromFont(font, systemFamily.isEmpty() ? QFontDatabase::SimplifiedChinese : QFontDatabase::Any);
        raw.setPixelSize(Em);
    }

    // Version 5 and earlier: codes of the GBK code page (two bytes, lead byte high).
    const bool unicode = m_version >= 6;
    QStringEncoder gbk("GBK");
    QStringDecoder gbkBack("GBK");
    struct Entry {
        char16_t character;
        quint16 code;
        quint32 glyph;
    };
    QList<Entry> entries;
    QSet<char16_t> seen;
    for (const QChar c : characters) {
        // Each character is taken at most once. Surrogate halves and characters the font lacks are
        // left out.
        if (c.isSurrogate() || seen.contains(c.unicode()) || !raw.isValid() || !raw.supportsCharacter(c))
            continue;
        quint16 code = c.unicode();
        // Before version 6, a non-ASCII character is kept only if it encodes to exactly two GBK
        // bytes that decode back to it. Bytes B0 A1 would give the code 0xB0A1.
        if (!unicode && code >= 0x80) {
            if (!gbk.isValid())
                continue;
            // The codecs are reset so that no state from the previous character carries over.
            gbk.resetState();
            gbkBack.resetState();
            const QByteArray bytes = gbk.encode(QString(c));
            if (gbk.hasError() || bytes.size() != 2 || QString(gbkBack.decode(bytes)) != QString(c))
                continue;
            code = quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
        }
        const QList<quint32> indexes = raw.glyphIndexesForString(QString(c));
        // A character that maps to anything other than one glyph is left out.
        if (indexes.size() != 1)
            continue;
        seen.insert(c.unicode());
        entries.append({c.unicode(), code, indexes[0]});
    }
    // The code table is sorted, and glyphs are numbered in its order.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.code < b.code; });

    EmbeddedFont embedded;
    QList<QByteArray> shapes;
    QList<quint32> glyphIndexes;
    for (const Entry &e : entries)
        glyphIndexes.append(e.glyph);
    // Advances are measured at the 1024 pixel size, so they are in em units.
    const QList<QPointF> advances = raw.isValid() ? raw.advancesForGlyphIndexes(glyphIndexes) : QList<QPointF>();
    for (int i = 0; i < entries.size(); ++i) {
        const QPainterPath outline = raw.pathForGlyph(entries[i].glyph);
        shapes.append(glyphShape(outline));
        // The glyph index is the position in the sorted table, and static text records refer to
        // glyphs by it.
        embedded.glyphs.insert(entries[i].character,
                               Glyph{i, int(std::lround(advances.value(i).x())), outline.boundingRect()});
    }
    embedded.ascent = raw.isValid() ? int(std::lround(raw.ascent())) : 0;
    const int descent = raw.isValid() ? int(std::lround(raw.descent())) : 0;
    const int leading = raw.isValid() ? int(std::lround(raw.leading())) : 0;

    // Offsets from the start of the offset table: to each glyph, then to the code table.
    const int count = int(shapes.size());
    qsizetype shapeBytes = 0;
    for (const QByteArray &shape : shapes)
        shapeBytes += shape.size();
    // Offsets are 16-bit unless the offset table (one entry per glyph plus one for the code table)
    // together with all the shapes exceeds 0xffff bytes.
    const bool wideOffsets = (count + 1) * 2 + shapeBytes > 0xffff;
    const int offsetSize = wideOffsets ? 4 : 2;

    BitWriter w;
    w.u16(quint16(id));
    // Layout, wide offsets when needed, wide codes.
    w.byte(quint8(0x80 | (wideOffsets ? 0x08 : 0) | 0x04));
    w.byte(unicode ? 4 : 0);  // language: Simplified Chinese (version 6 on), else none
    w.byte(quint8(std::min<qsizetype>(name.size(), 255)));
    w.bytes(name.left(255));
    w.u16(quint16(count));
    // The first shape starts right after the table. With two glyphs of 30 and 40 bytes and narrow
    // offsets, the offsets are 6 and 36, and the code table starts at 76.
    quint32 offset = quint32((count + 1) * offsetSize);
    auto writeOffset = [&](quint32 value) {
        if (wideOffsets)
            w.u32(value);
        else
            w.u16(quint16(value));
    };
    for (const QByteArray &shape : shapes) {
        writeOffset(offset);
        offset += quint32(shape.size());
    }
    writeOffset(offset);  // the code table
    for (const QByteArray &shape : shapes)
        w.bytes(shape);
    // Codes are always 16-bit, as the wide-codes flag says, and follow the same sorted order as
    // the shapes.
    for (const Entry &e : entries)
        w.u16(e.code);
    // Layout block: ascent, descent and leading, then one advance and one bounding box per glyph,
    // all in em units.
    w.u16(quint16(std::clamp(embedded.ascent, 0, 0xffff)));
    w.u16(quint16(std::clamp(descent, 0, 0xffff)));
    w.u16(quint16(qint16(std::clamp(leading, -0x8000, 0x7fff))));
    for (const Entry &e : entries)
        w.u16(quint16(qint16(std::clamp(embedded.glyphs.value(e.character).advance, -0x8000, 0x7fff))));
    for (const Entry &e : entries) {
        const QRectF b = embedded.glyphs.value(e.character).bounds;
        writeRect(w, int(std::floor(b.left())), int(std::ceil(b.right())), int(std::floor(b.top())),
                  int(std::ceil(b.bottom())));
    }
    w.u16(0);  // no kerning pairs
    tag(48, w.data());
    // The metrics are kept under the font's id for staticTextBounds and defineStaticText.
    m_embeddedFonts.insert(id, embedded);
    return id;
}

// An unknown id yields a font with no glyphs, and so an empty rectangle.
QRectF Movie::staticTextBounds(int fontId, const QString &text, double x, double y, int sizePx) const
{
    const EmbeddedFont font = m_embeddedFonts.value(fontId);
    // Font units are 1024 per em. At 20 px the scale is 0.0195, and an ascent of 900 puts the
    // baseline 17.6 px below y.
    const double scale = double(sizePx) / 1024.0;
    const double baseline = y + font.ascent * scale;
    QRectF bounds;
    double pen = x;
    for (const QChar c : text) {
        const auto found = font.glyphs.constFind(c.unicode());
        // Characters without a glyph are skipped and do not move the pen.
        if (found == font.glyphs.constEnd())
            continue;
        const QRectF &g = found->bounds;
        // Glyphs with empty bounds add no area, only their advance.
        if (!g.isEmpty())
            bounds |= QRectF(pen + g.left() * scale, baseline + g.top() * scale, g.width() * scale, g.height() * scale);
        pen += found->advance * scale;
    }
    return bounds;
}

// DefineText (11) using a font from defineEmbeddedFont, positioned by its matrix. Characters the
// font lacks are dropped.
int Movie::defineStaticText(int fontId, const QString &text, double x, double y, int sizePx, Rgb colour)
{
    const int id = m_nextId++;
    const EmbeddedFont font = m_embeddedFonts.value(fontId);
    const int height = sizePx * 20;  // twips to the em

    // The glyphs and their advances in twips; the line starts at the text's origin, which the text
    // matrix puts at (x, baseline).
    struct Placed {
        int index;
        int advance;
    };
    QList<Placed> placed;
    for (const QChar c : text) {
        const auto found = font.glyphs.constFind(c.unicode());
        // Advance in twips: 512 units at 20 px, whose em is 400 twips, give 512 * 400 / 1024 = 200
        // twips.
        if (found != font.glyphs.constEnd())
            placed.append({found->index, int(std::lround(double(found->advance) * height / 1024.0))});
    }
    // Glyph indexes and advances each use one field width for the whole text, both at least 1.
    int glyphBits = 1, advanceBits = 1;
    for (const Placed &p : placed) {
        glyphBits = std::max(glyphBits, BitWriter::unsignedBits(quint32(p.index)));
        advanceBits = std::max(advanceBits, BitWriter::signedBits(p.advance));
    }

    const double baseline = y + font.ascent * sizePx / 1024.0;
    QRectF bounds = staticTextBounds(fontId, text, x, y, sizePx);
    // An empty text gets a zero-sized box at its origin.
    if (bounds.isEmpty())
        bounds = QRectF(x, y, 0, 0);

    BitWriter w;
    w.u16(quint16(id));
    writeRect(w, int(std::floor(bounds.left() * 20)), int(std::ceil(bounds.right() * 20)),
              int(std::floor(bounds.top() * 20)), int(std::ceil(bounds.bottom() * 20)));
    Placement origin;
    origin.x = x;
    origin.y = baseline;
    writeMatrix(w, origin);
    w.byte(quint8(glyphBits));
    w.byte(quint8(advanceBits));
    // Records of at most 255 glyphs; each says where it starts.
    int pen = 0;
    // A record's glyph count is one byte, hence records of at most 255 glyphs. Each later record
    // sets only its x offset, the advances summed so far, and keeps the font, colour and height of
    // the first.
    for (qsizetype start = 0; start < placed.size(); start += 255) {
        const qsizetype end = std::min(placed.size(), start + 255);
        const bool firstRecord = start == 0;
        w.byte(quint8(0x80 | (firstRecord ? 0x08 | 0x04 | 0x02 : 0) | 0x01));  // font, colour, y, x
        if (firstRecord) {
            w.u16(quint16(fontId));
            w.byte(colour.r);
            w.byte(colour.g);
            w.byte(colour.b);
        }
        // The x offset is relative to the text's origin and clamped to 16 bits.
        w.u16(quint16(qint16(std::clamp(pen, -0x8000, 0x7fff))));
        if (firstRecord) {
            w.u16(0);  // y offset: on the baseline
            w.u16(quint16(height));
        }
        w.byte(quint8(end - start));
        for (qsizetype i = start; i < end; ++i) {
            w.bits(quint32(placed[i].index), glyphBits);
            w.sbits(placed[i].advance, advanceBits);
            pen += placed[i].advance;
        }
        // Glyph entries are bit fields, so each record ends byte-aligned.
        w.align();
    }
    w.byte(0);  // end of records
    tag(11, w.data());
    return id;
}

// The file: signature, version and total length, then the frame rectangle, frame rate and frame
// count, then the tags and an End tag.
QByteArray Movie::bytes(bool compressed) const
{
    BitWriter body;
    writeRect(body, 0, m_width * 20, 0, m_height * 20);
    // The frame rate is 8.8 fixed point: 12 fps is 3072.
    const int rate = int(std::lround(m_frameRate * 256.0));
    body.u16(quint16(rate));
    // At least one frame is declared, even if showFrame was never called.
    body.u16(quint16(std::max(1, m_frames)));
    body.bytes(m_tags);
    body.u16(0);  // End
    const QByteArray rest = body.data();

    QByteArray out;
    out.append(compressed ? "CWS" : "FWS");
    out.append(char(m_version));
    // The length counts the 8 header bytes and the uncompressed rest, even when the rest is then
    // compressed. With CWS, only the part after these 8 bytes is zlib data.
    const quint32 length = quint32(8 + rest.size());
    char len[4];
    qToLittleEndian(length, len);
    out.append(len, 4);
    if (compressed) {
        // qCompress prefixes the zlib stream with a 4-byte length of its own.
        out.append(qCompress(rest, 9).mid(4));
    } else {
        out.append(rest);
    }
    return out;
}

// `corners` points evenly spaced on the circle, starting at `startDeg`. With y pointing down,
// growing angles turn clockwise: 4 corners from 0 with radius 10 give offsets (10,0), (0,10),
// (-10,0), (0,-10). Zero or fewer corners give an empty list.
QList<QPointF> regularPolygon(QPointF centre, double radius, int corners, double startDeg)
{
    QList<QPointF> points;
    for (int i = 0; i < corners; ++i) {
        const double a = (startDeg + 360.0 * i / corners) * M_PI / 180.0;
        points.append(centre + QPointF(std::cos(a), std::sin(a)) * radius);
    }
    return points;
}

// segments + 1 points from fromDeg to toDeg inclusive, with at least one segment, so both ends are
// always present.
QList<QPointF> arc(QPointF centre, double radius, double fromDeg, double toDeg, int segments)
{
    QList<QPointF> points;
    segments = std::max(1, segments);
    for (int i = 0; i <= segments; ++i) {
        const double a = (fromDeg + (toDeg - fromDeg) * i / segments) * M_PI / 180.0;
        points.append(centre + QPointF(std::cos(a), std::sin(a)) * radius);
    }
    return points;
}

// One frame of a single colour: the background, plus a rectangle of the same colour covering the
// stage at depth 1.
QByteArray solidMovie(Rgb colour, int version, int widthPx, int heightPx, bool compressed)
{
    Movie movie(version, widthPx, heightPx);
    movie.setBackground(colour);
    const int rect = movie.defineRect(0, 0, widthPx, heightPx, colour);
    movie.place(rect, 1);
    movie.showFrame();
    return movie.bytes(compressed);
}

} // namespace swf
