#include "swf/swfwriter.h"

#include <QtEndian>

#include <cmath>

namespace swf {

namespace {
int twips(double px) { return int(std::lround(px * 20.0)); }
} // namespace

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

void BitWriter::sbits(qint32 value, int count)
{
    bits(quint32(value) & (count >= 32 ? 0xffffffffu : ((1u << count) - 1)), count);
}

void BitWriter::align()
{
    if (m_used)
        bits(0, 8 - m_used);
}

void BitWriter::byte(quint8 value)
{
    align();
    m_data.append(char(value));
}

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

void BitWriter::string(const QByteArray &text)
{
    bytes(text);
    byte(0);
}

const QByteArray &BitWriter::data()
{
    align();
    return m_data;
}

int BitWriter::unsignedBits(quint32 value)
{
    int n = 0;
    while (value) {
        ++n;
        value >>= 1;
    }
    return n;
}

int BitWriter::signedBits(qint32 value)
{
    return unsignedBits(quint32(value < 0 ? ~value : value)) + 1;
}

namespace {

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

void writeMatrix(BitWriter &w, const Placement &at)
{
    const double radians = at.rotation * M_PI / 180.0;
    const double a = std::cos(radians) * at.scale, b = std::sin(radians) * at.scale;
    const bool hasScale = std::abs(a - 1.0) > 1e-9;
    const bool hasRotate = std::abs(b) > 1e-9;
    w.bits(hasScale, 1);
    if (hasScale) {
        const qint32 s = qint32(std::lround(a * 65536.0));
        const int n = BitWriter::signedBits(s);
        w.bits(n, 5);
        w.sbits(s, n);
        w.sbits(s, n);
    }
    w.bits(hasRotate, 1);
    if (hasRotate) {
        const qint32 r0 = qint32(std::lround(b * 65536.0)), r1 = qint32(std::lround(-b * 65536.0));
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

} // namespace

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

Actions &Actions::getUrl(const QByteArray &url, const QByteArray &target)
{
    return raw(0x83, url + '\0' + target + '\0');
}

Actions &Actions::pushString(const QByteArray &text)
{
    return raw(0x96, '\0' + text + '\0');
}

QByteArray Actions::bytes() const
{
    return m_data + '\0';
}

Movie::Movie(int version, int widthPx, int heightPx, double frameRate)
    : m_version(version), m_width(widthPx), m_height(heightPx), m_frameRate(frameRate)
{
}

void Movie::tag(int code, const QByteArray &body)
{
    BitWriter w;
    if (body.size() < 0x3f && code != 2 && code != 22 && code != 32) {
        w.u16(quint16(code << 6 | body.size()));
    } else {
        w.u16(quint16(code << 6 | 0x3f));
        w.u32(quint32(body.size()));
    }
    w.bytes(body);
    m_tags.append(w.data());
}

void Movie::setBackground(Rgb colour)
{
    QByteArray rgb;
    rgb.append(char(colour.r)).append(char(colour.g)).append(char(colour.b));
    tag(9, rgb);
}

int Movie::defineShape(const QList<Polygon> &polygons)
{
    const int id = m_nextId++;
    int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool first = true;
    for (const Polygon &p : polygons)
        for (const QPointF &pt : p.points) {
            const int x = twips(pt.x()), y = twips(pt.y());
            if (first) {
                xmin = xmax = x;
                ymin = ymax = y;
                first = false;
            }
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }

    BitWriter w;
    w.u16(quint16(id));
    writeRect(w, xmin, xmax, ymin, ymax);
    // Fill styles: one solid fill per polygon (DefineShape3 colours are RGBA).
    const int count = int(polygons.size());
    w.byte(quint8(std::min(count, 0xff)));
    for (const Polygon &p : polygons) {
        w.byte(0x00);
        w.byte(p.colour.r);
        w.byte(p.colour.g);
        w.byte(p.colour.b);
        w.byte(0xff);
    }
    w.byte(0);  // no line styles
    const int fillBits = std::max(1, BitWriter::unsignedBits(quint32(count)));
    w.bits(fillBits, 4);
    w.bits(0, 4);
    int penX = 0, penY = 0;
    for (int i = 0; i < count; ++i) {
        const Polygon &p = polygons[i];
        if (p.points.size() < 3)
            continue;
        // Style change: move to the first point, fill style 1 on the right of the edges and
        // none on the left (clockwise on screen).
        const int x0 = twips(p.points[0].x()), y0 = twips(p.points[0].y());
        w.bits(0, 1);  // non-edge
        w.bits(0, 1);  // new styles
        w.bits(0, 1);  // line style
        w.bits(1, 1);  // fill style 1
        w.bits(1, 1);  // fill style 0
        w.bits(1, 1);  // move to
        const int moveBits = std::max(BitWriter::signedBits(x0), BitWriter::signedBits(y0));
        w.bits(moveBits, 5);
        w.sbits(x0, moveBits);
        w.sbits(y0, moveBits);
        w.bits(0, fillBits);       // fill style 0: none
        w.bits(i + 1, fillBits);  // fill style 1
        penX = x0;
        penY = y0;
        QList<QPointF> pts = p.points;
        pts.append(p.points[0]);
        for (int k = 1; k < pts.size(); ++k) {
            const int x = twips(pts[k].x()), y = twips(pts[k].y());
            const int dx = x - penX, dy = y - penY;
            penX = x;
            penY = y;
            if (dx == 0 && dy == 0)
                continue;
            const int n = std::max({2, BitWriter::signedBits(dx), BitWriter::signedBits(dy)});
            w.bits(1, 1);  // edge
            w.bits(1, 1);  // straight
            w.bits(n - 2, 4);
            w.bits(1, 1);  // general line
            w.sbits(dx, n);
            w.sbits(dy, n);
        }
    }
    w.bits(0, 6);  // end of shape
    w.align();
    tag(32, w.data());
    return id;
}

int Movie::defineRect(double x, double y, double w, double h, Rgb colour)
{
    return defineShape({Polygon{{QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}, colour}});
}

int Movie::defineText(double x, double y, double w, double h, const QByteArray &text, const QByteArray &variable,
                      int fontHeightPx, Rgb colour, const QByteArray &fontName)
{
    // A device font of its own, then an edit text that uses it.
    const int fontId = m_nextId++;
    {
        // DefineFont2 without glyphs: id, flags, language, name, glyph count 0
        BitWriter d;
        d.u16(quint16(fontId));
        d.byte(0x00);  // flags
        d.byte(0x00);  // language
        d.byte(quint8(fontName.size()));
        d.bytes(fontName);
        d.u16(0);      // glyphs
        d.u16(0);      // code table offset
        tag(48, d.data());
    }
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
    e.bits(0, 1);
    e.bits(1, 1);
    e.bits(0, 1);
    e.bits(0, 1);
    e.bits(0, 1);
    e.bits(0, 1);
    e.u16(quint16(fontId));
    e.u16(quint16(fontHeightPx * 20));
    e.byte(colour.r);
    e.byte(colour.g);
    e.byte(colour.b);
    e.byte(0xff);
    e.string(variable);
    e.string(text);
    tag(37, e.data());
    return id;
}

void Movie::place(int character, int depth, const Placement &at, const QByteArray &name)
{
    BitWriter w;
    w.byte(quint8(0x04 | 0x02 | (name.isEmpty() ? 0 : 0x20)));
    w.u16(quint16(depth));
    w.u16(quint16(character));
    writeMatrix(w, at);
    if (!name.isEmpty())
        w.string(name);
    tag(26, w.data());
}

void Movie::move(int depth, const Placement &at)
{
    BitWriter w;
    w.byte(0x04 | 0x01);
    w.u16(quint16(depth));
    writeMatrix(w, at);
    tag(26, w.data());
}

void Movie::remove(int depth)
{
    BitWriter w;
    w.u16(quint16(depth));
    tag(28, w.data());
}

void Movie::frameLabel(const QByteArray &label)
{
    tag(43, label + '\0');
}

void Movie::doAction(const Actions &actions)
{
    tag(12, actions.bytes());
}

void Movie::showFrame()
{
    tag(1, {});
    ++m_frames;
}

QByteArray Movie::bytes(bool compressed) const
{
    BitWriter body;
    writeRect(body, 0, m_width * 20, 0, m_height * 20);
    const int rate = int(std::lround(m_frameRate * 256.0));
    body.u16(quint16(rate));
    body.u16(quint16(std::max(1, m_frames)));
    body.bytes(m_tags);
    body.u16(0);  // End
    const QByteArray rest = body.data();

    QByteArray out;
    out.append(compressed ? "CWS" : "FWS");
    out.append(char(m_version));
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
