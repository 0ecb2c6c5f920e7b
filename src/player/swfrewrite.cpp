#include "player/swfrewrite.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace player {

namespace {

// Nested sprites are not allowed by the format; one level is all a real movie has.
constexpr int MaxSpriteDepth = 3;
// Larger movies are not courseware; they are handed on as they are.
constexpr quint32 MaxMovieSize = 256u * 1024u * 1024u;

quint16 peekU16(const QByteArray &data, qsizetype at)
{
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

quint32 peekU32(const QByteArray &data, qsizetype at)
{
    return quint32(peekU16(data, at)) | quint32(peekU16(data, at + 2)) << 16;
}

void putU16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void putU32(QByteArray &out, quint32 value)
{
    putU16(out, quint16(value & 0xffff));
    putU16(out, quint16(value >> 16));
}

void setU16(QByteArray &out, qsizetype at, quint16 value)
{
    out[at] = char(value & 0xff);
    out[at + 1] = char(value >> 8);
}

// Reads a range of a byte array. Every read is bounds-checked; a read past the end marks the
// reader failed and yields zeros, so callers check ok() at the points that matter.
class Reader {
public:
    Reader(const QByteArray &data, qsizetype begin, qsizetype end) : m_data(data), m_pos(begin), m_end(end) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    const QByteArray &data() const { return m_data; }
    qsizetype pos() const { return m_pos; }
    qsizetype end() const { return m_end; }
    qsizetype remaining() const { return m_ok ? m_end - m_pos : 0; }
    bool atEnd() const { return !m_ok || m_pos >= m_end; }

    bool need(qsizetype n)
    {
        if (!m_ok || n < 0 || m_end - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }
    quint8 u8()
    {
        if (!need(1))
            return 0;
        return quint8(m_data[m_pos++]);
    }
    quint16 u16()
    {
        if (!need(2))
            return 0;
        const quint16 v = peekU16(m_data, m_pos);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        if (!need(4))
            return 0;
        const quint32 v = peekU32(m_data, m_pos);
        m_pos += 4;
        return v;
    }
    QByteArray take(qsizetype n)
    {
        if (!need(n))
            return {};
        const QByteArray v = m_data.mid(m_pos, n);
        m_pos += n;
        return v;
    }
    void skip(qsizetype n)
    {
        if (need(n))
            m_pos += n;
    }
    // A zero-terminated string, without its terminator.
    QByteArray cstring()
    {
        if (!m_ok)
            return {};
        for (qsizetype i = m_pos; i < m_end; ++i) {
            if (m_data[i] == '\0') {
                const QByteArray v = m_data.mid(m_pos, i - m_pos);
                m_pos = i + 1;
                return v;
            }
        }
        m_ok = false;
        return {};
    }
    // The bytes from an earlier position up to here.
    QByteArray since(qsizetype from) const
    {
        if (!m_ok || from > m_pos)
            return {};
        return m_data.mid(from, m_pos - from);
    }
    // The rest of the range.
    QByteArray rest()
    {
        if (!m_ok)
            return {};
        const QByteArray v = m_data.mid(m_pos, m_end - m_pos);
        m_pos = m_end;
        return v;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_ok = true;
};

// Bit fields (most significant bit first) starting at a byte boundary; the structure ends at the
// next byte boundary.
class BitReader {
public:
    explicit BitReader(Reader &reader) : m_reader(reader) {}
    quint32 bits(int count)
    {
        quint32 value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_left == 0) {
                m_byte = m_reader.u8();
                m_left = 8;
                if (!m_reader.ok())
                    return 0;
            }
            --m_left;
            value = (value << 1) | ((m_byte >> m_left) & 1u);
        }
        return value;
    }

private:
    Reader &m_reader;
    quint8 m_byte = 0;
    int m_left = 0;
};

void skipRect(Reader &r)
{
    BitReader b(r);
    const int n = int(b.bits(5));
    for (int i = 0; i < 4; ++i)
        b.bits(n);
}

void skipMatrix(Reader &r)
{
    BitReader b(r);
    if (b.bits(1)) {
        const int n = int(b.bits(5));
        b.bits(n);
        b.bits(n);
    }
    if (b.bits(1)) {
        const int n = int(b.bits(5));
        b.bits(n);
        b.bits(n);
    }
    const int n = int(b.bits(5));
    b.bits(n);
    b.bits(n);
}

void skipColourTransformWithAlpha(Reader &r)
{
    BitReader b(r);
    const bool hasAdd = b.bits(1);
    const bool hasMult = b.bits(1);
    const int n = int(b.bits(4));
    for (int i = 0; i < (hasAdd ? 4 : 0) + (hasMult ? 4 : 0); ++i)
        b.bits(n);
}

struct Failed {};

// Clean GBK only: no errors, no private-use characters (bytes GBK does not assign map there), and
// the text converts back to the same bytes.
std::optional<QString> decodeGbk(QStringDecoder &decoder, QStringEncoder &encoder, const QByteArray &bytes)
{
    decoder.resetState();
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar c : decoded) {
        const char16_t u = c.unicode();
        if (u == 0xfffd || (u >= 0xe000 && u <= 0xf8ff))
            return std::nullopt;
    }
    encoder.resetState();
    if (encoder.encode(decoded) != bytes || encoder.hasError())
        return std::nullopt;
    return decoded;
}

// State of one rewrite: the converters and what was found on the way.
class Rewrite {
public:

    // Whole: every string converted (movies of version 5 and earlier). Fonts only: nothing but
    // the generic device fonts renamed (later movies, whose strings are UTF-8 already).
    enum class Mode { Whole, FontsOnly };
    explicit Rewrite(Mode mode = Mode::Whole) : m_mode(mode) {}
    Mode mode() const { return m_mode; }

    bool usable() const { return m_gbk.isValid() && m_gbkBack.isValid() && m_latin.isValid(); }

    bool renamedFonts() const { return m_renamedFonts; }
    void noteRenamedFont() { m_renamedFonts = true; }

    bool converted() const { return m_converted; }
    bool foreign() const { return m_foreign; }
    bool loadsVariables() const { return m_loadsVariables; }
    bool versionSensitiveScript() const { return m_versionSensitive; }

    void noteLoadsVariables() { m_loadsVariables = true; }
    void noteAction(quint8 code)
    {
        if (!isVersionNeutral(code))
            m_versionSensitive = true;
    }

    // A string of the movie: ASCII stays as it is, GBK text becomes UTF-8. Anything else marks
    // the movie foreign (it is then handed on unchanged) and stays as it is.
    QByteArray text(const QByteArray &bytes)
    {
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; })) {
            if (bytes.compare("loadVariables", Qt::CaseInsensitive) == 0)
                m_loadsVariables = true;
            return bytes;
        }
        const std::optional<QString> decoded = decodeGbk(bytes);
        if (!decoded) {
            m_foreign = true;
            return bytes;
        }
        m_converted = true;
        return decoded->toUtf8();
    }

    // A character code of an embedded font's code table, in the code page the font names (GBK
    // unless it is flagged ANSI or Shift-JIS), as Unicode; codes that do not convert stay.
    quint16 fontCode(quint16 code, bool ansi, bool shiftJis)
    {
        if (code < 0x80)
            return code;
        QByteArray bytes;
        if (code > 0xff)
            bytes.append(char(code >> 8));
        bytes.append(char(code & 0xff));
        QString decoded;
        if (shiftJis) {
            if (!m_shiftJis)
                m_shiftJis.emplace("Shift_JIS");
            if (!m_shiftJis->isValid())
                return code;
            m_shiftJis->resetState();
            decoded = m_shiftJis->decode(bytes);
            if (m_shiftJis->hasError())
                return code;
        } else if (ansi && code <= 0xff) {
            m_latin.resetState();
            decoded = m_latin.decode(bytes);
        } else {
            const std::optional<QString> gbk = decodeGbk(bytes);
            if (!gbk)
                return code;
            decoded = *gbk;
        }
        if (decoded.size() != 1 || decoded[0].isSurrogate() || decoded[0] == QChar::ReplacementCharacter)
            return code;
        return decoded[0].unicode();
    }

private:
    std::optional<QString> decodeGbk(const QByteArray &bytes) { return player::decodeGbk(m_gbk, m_gbkBack, bytes); }

    // Actions that behave the same in versions 4 and 6: timeline control, plain variables and
    // strings, branches on them. Arithmetic, comparisons and conversions are left out.
    static bool isVersionNeutral(quint8 code)
    {
        switch (code) {
        case 0x00: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:  // end, frames, quality, sounds
        case 0x17: case 0x1c: case 0x1d: case 0x20:                                    // pop, get/set variable, set target 2
        case 0x26: case 0x28: case 0x34:                                               // trace, end drag, get time
        case 0x81: case 0x83: case 0x8a: case 0x8b: case 0x8c: case 0x8d:              // goto, get url, wait, set target, goto label
        case 0x96: case 0x99: case 0x9a: case 0x9d:                                    // push, jump, get url 2, if
            return true;
        default:
            return false;
        }
    }

    QStringDecoder m_gbk{"GBK"};
    QStringEncoder m_gbkBack{"GBK"};
    QStringDecoder m_latin{"windows-1252"};
    std::optional<QStringDecoder> m_shiftJis;
    bool m_converted = false;
    bool m_foreign = false;
    bool m_loadsVariables = false;
    bool m_versionSensitive = false;
    Mode m_mode;
    bool m_renamedFonts = false;
};

// ---- Action records --------------------------------------------------------------------------

enum class Fix { None, Branch, FunctionSize, WithSize, TrySizes };

struct ActionRecord {
    qsizetype oldStart = 0;
    qsizetype oldEnd = 0;
    QByteArray bytes;      // the rewritten record: code, length, payload
    Fix fix = Fix::None;
    qsizetype field = 0;   // offset in `bytes` of the first field to fix
};

// Rewrites the payload of one action; sets the fix-up the record needs.
QByteArray rewritePayload(Rewrite &rw, quint8 code, const QByteArray &payload, ActionRecord &rec)
{
    Reader r(payload, 0, payload.size());
    QByteArray out;
    switch (code) {
    case 0x83:  // GetURL: url, target
        out += rw.text(r.cstring()) + '\0';
        out += rw.text(r.cstring()) + '\0';
        break;
    case 0x88: {  // ConstantPool
        const quint16 count = r.u16();
        putU16(out, count);
        for (int i = 0; i < count && r.ok(); ++i)
            out += rw.text(r.cstring()) + '\0';
        break;
    }
    case 0x8b:  // SetTarget
    case 0x8c:  // GotoLabel
        out += rw.text(r.cstring()) + '\0';
        break;
    case 0x96:  // Push
        while (!r.atEnd()) {
            const quint8 type = r.u8();
            out.append(char(type));
            switch (type) {
            case 0: out += rw.text(r.cstring()) + '\0'; break;
            case 1: case 7: out += r.take(4); break;
            case 2: case 3: break;
            case 4: case 5: case 8: out += r.take(1); break;
            case 6: out += r.take(8); break;
            case 9: out += r.take(2); break;
            default: throw Failed{};
            }
        }
        break;
    case 0x9b: {  // DefineFunction: name, parameters, body size
        out += rw.text(r.cstring()) + '\0';
        const quint16 count = r.u16();
        putU16(out, count);
        for (int i = 0; i < count && r.ok(); ++i)
            out += rw.text(r.cstring()) + '\0';
        rec.fix = Fix::FunctionSize;
        rec.field = out.size();
        putU16(out, r.u16());
        break;
    }
    case 0x8e: {  // DefineFunction2: name, count, registers, flags, (register, name)..., body size
        out += rw.text(r.cstring()) + '\0';
        const quint16 count = r.u16();
        putU16(out, count);
        out += r.take(3);
        for (int i = 0; i < count && r.ok(); ++i) {
            out += r.take(1);
            out += rw.text(r.cstring()) + '\0';
        }
        rec.fix = Fix::FunctionSize;
        rec.field = out.size();
        putU16(out, r.u16());
        break;
    }
    case 0x8f: {  // Try: flags, try/catch/finally sizes, catch variable or register
        const quint8 flags = r.u8();
        out.append(char(flags));
        rec.fix = Fix::TrySizes;
        rec.field = out.size();
        out += r.take(6);
        if (flags & 0x04)
            out += r.take(1);
        else
            out += rw.text(r.cstring()) + '\0';
        break;
    }
    case 0x94:  // With: body size
        rec.fix = Fix::WithSize;
        rec.field = 0;
        out += r.take(2);
        break;
    case 0x99:  // Jump
    case 0x9d:  // If
        rec.fix = Fix::Branch;
        rec.field = 0;
        out += r.take(2);
        break;
    case 0x9a:  // GetURL2: the highest bit asks for variables (the format's description has the bits backwards)
        if (!payload.isEmpty() && (quint8(payload[0]) & 0x80))
            rw.noteLoadsVariables();
        break;
    default:
        break;
    }
    if (!r.ok())
        throw Failed{};
    out += r.rest();  // whatever follows the fields the engine reads
    rec.field += 3;
    return out;
}

// Rewrites the action records in [begin, end) of `data`: strings converted, and every branch
// offset and block size recomputed for the new lengths. The records end with ActionEnd; bytes
// after it are kept. An empty block stays empty.
QByteArray rewriteActions(Rewrite &rw, const QByteArray &data, qsizetype begin, qsizetype end)
{
    QList<ActionRecord> records;
    qsizetype pos = begin;
    bool ended = false;
    while (pos < end && !ended) {
        ActionRecord rec;
        rec.oldStart = pos;
        const quint8 code = quint8(data[pos]);
        rw.noteAction(code);
        if (code < 0x80) {
            rec.oldEnd = pos + 1;
            rec.bytes = QByteArray(1, char(code));
        } else {
            if (end - pos < 3)
                throw Failed{};
            const quint16 length = peekU16(data, pos + 1);
            if (end - pos - 3 < length)
                throw Failed{};
            rec.oldEnd = pos + 3 + length;
            const QByteArray payload = rewritePayload(rw, code, data.mid(pos + 3, length), rec);
            if (payload.size() > 0xffff)
                throw Failed{};
            rec.bytes.append(char(code));
            putU16(rec.bytes, quint16(payload.size()));
            rec.bytes += payload;
        }
        records.append(rec);
        pos = rec.oldEnd;
        ended = code == 0;
    }
    if (!ended && begin != end)
        throw Failed{};  // cut off
    const qsizetype last = pos;  // the end of the last record: a valid branch target too

    QList<qsizetype> newStart;
    newStart.reserve(records.size() + 1);
    qsizetype at = 0;
    for (const ActionRecord &rec : records) {
        newStart.append(at);
        at += rec.bytes.size();
    }
    const qsizetype newLast = at;

    // The new position of an old record boundary.
    auto moved = [&](qsizetype old) -> qsizetype {
        if (old == last)
            return newLast;
        const auto it = std::lower_bound(records.cbegin(), records.cend(), old,
                                         [](const ActionRecord &rec, qsizetype p) { return rec.oldStart < p; });
        if (it == records.cend() || it->oldStart != old)
            throw Failed{};  // a branch into the middle of a record, or out of the block
        return newStart[it - records.cbegin()];
    };

    for (qsizetype i = 0; i < records.size(); ++i) {
        ActionRecord &rec = records[i];
        const qsizetype newEnd = newStart[i] + rec.bytes.size();
        switch (rec.fix) {
        case Fix::None:
            break;
        case Fix::Branch: {
            if (rec.bytes.size() < rec.field + 2)
                throw Failed{};
            const qint16 offset = qint16(peekU16(rec.bytes, rec.field));
            const qsizetype target = moved(rec.oldEnd + offset) - newEnd;
            if (target < std::numeric_limits<qint16>::min() || target > std::numeric_limits<qint16>::max())
                throw Failed{};
            setU16(rec.bytes, rec.field, quint16(qint16(target)));
            break;
        }
        case Fix::FunctionSize:
        case Fix::WithSize:
        case Fix::TrySizes: {
            const int count = rec.fix == Fix::TrySizes ? 3 : 1;
            if (rec.bytes.size() < rec.field + 2 * count)
                throw Failed{};
            qsizetype oldFrom = rec.oldEnd, newFrom = newEnd;
            for (int k = 0; k < count; ++k) {
                const qsizetype field = rec.field + 2 * k;
                const quint16 size = peekU16(rec.bytes, field);
                const qsizetype oldTo = oldFrom + size;
                if (oldTo > last)
                    throw Failed{};
                const qsizetype newTo = moved(oldTo);
                if (newTo - newFrom > 0xffff)
                    throw Failed{};
                setU16(rec.bytes, field, quint16(newTo - newFrom));
                oldFrom = oldTo;
                newFrom = newTo;
            }
            break;
        }
        }
    }

    QByteArray out;
    out.reserve(newLast + (end - last));
    for (const ActionRecord &rec : records)
        out += rec.bytes;
    out += data.mid(last, end - last);
    return out;
}

// ---- Tags --------------------------------------------------------------------------------------

enum Tag {
    TagEnd = 0,
    TagDefineButton = 7,
    TagDoAction = 12,
    TagDefineFontInfo = 13,
    TagPlaceObject2 = 26,
    TagDefineButton2 = 34,
    TagDefineEditText = 37,
    TagDefineSprite = 39,
    TagFrameLabel = 43,
    TagDefineFont2 = 48,
    TagExportAssets = 56,
    TagImportAssets = 57,
    TagDoInitAction = 59,
    TagDefineFontInfo2 = 62,
    TagImportAssets2 = 71,
    TagDefineFont3 = 75,
};

void putTag(QByteArray &out, int code, const QByteArray &body, bool longForm)
{
    if (!longForm && body.size() < 0x3f) {
        putU16(out, quint16(code << 6 | body.size()));
    } else {
        putU16(out, quint16(code << 6 | 0x3f));
        putU32(out, quint32(body.size()));
    }
    out += body;
}

QByteArray rewriteTags(Rewrite &rw, const QByteArray &data, qsizetype begin, qsizetype end, int depth);

QByteArray convertedString(Rewrite &rw, Reader &r)
{
    const QByteArray s = r.cstring();
    if (!r.ok())
        throw Failed{};
    return rw.text(s) + '\0';
}

// The engine draws the generic device fonts with a built-in font that has Latin letters only,
// and asks the system for every other family; the program's font configuration maps these
// names to faces with Chinese characters.
QByteArray genericFamily(const QByteArray &name)
{
    if (name == "_sans")
        return QByteArrayLiteral("Zandari Sans");
    if (name == "_serif")
        return QByteArrayLiteral("Zandari Serif");
    if (name == "_typewriter")
        return QByteArrayLiteral("Zandari Typewriter");
    return {};
}

// A font name: a counted string, sometimes with its terminator counted in. A device font's
// generic family is renamed; in whole mode the name is converted.
QByteArray rewriteFontName(Rewrite &rw, Reader &r, bool deviceFont)
{
    const quint8 length = r.u8();
    QByteArray name = r.take(length);
    if (!r.ok())
        throw Failed{};
    int zeros = 0;
    while (name.endsWith('\0')) {
        name.chop(1);
        ++zeros;
    }
    QByteArray renamed = deviceFont ? genericFamily(name) : QByteArray();
    if (!renamed.isEmpty())
        rw.noteRenamedFont();
    else
        renamed = rw.mode() == Rewrite::Mode::Whole ? rw.text(name) : name;
    const QByteArray converted = renamed + QByteArray(zeros, '\0');
    if (converted.size() > 0xff)
        throw Failed{};
    return char(converted.size()) + converted;
}

// Whether the DefineFont2/DefineFont3 body `r` is positioned on (at its name) has no glyphs: a
// device font.
bool deviceFontAhead(const Reader &r)
{
    const qsizetype at = r.pos();
    if (!r.ok() || r.end() - at < 1)
        return false;
    const qsizetype glyphsAt = at + 1 + quint8(r.data()[at]);
    return r.end() - glyphsAt >= 2 && peekU16(r.data(), glyphsAt) == 0;
}

// A code table of `count` codes, UI8 or UI16, converted to Unicode UI16 codes.
QByteArray rewriteCodes(Rewrite &rw, Reader &r, qsizetype count, bool wide, bool ansi, bool shiftJis)
{
    if (count < 0 || count > r.remaining())
        throw Failed{};
    QByteArray out;
    out.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        putU16(out, rw.fontCode(wide ? r.u16() : r.u8(), ansi, shiftJis));
    if (!r.ok())
        throw Failed{};
    return out;
}

QByteArray rewriteDefineEditText(Rewrite &rw, Reader &r)
{
    const qsizetype start = r.pos();
    r.skip(2);  // id
    skipRect(r);
    const quint8 flags1 = r.u8();  // HasText WordWrap Multiline Password ReadOnly HasTextColor HasMaxLength HasFont
    const quint8 flags2 = r.u8();  // HasFontClass AutoSize HasLayout NoSelect Border WasStatic HTML UseOutlines
    if (flags1 & 0x01)
        r.skip(2);  // font id
    QByteArray out = r.since(start);
    if (flags2 & 0x80)
        out += convertedString(rw, r);  // font class
    const qsizetype fields = r.pos();
    if (flags1 & 0x01 || flags2 & 0x80)
        r.skip(2);  // font height
    if (flags1 & 0x04)
        r.skip(4);  // colour
    if (flags1 & 0x02)
        r.skip(2);  // maximum length
    if (flags2 & 0x20)
        r.skip(9);  // layout
    out += r.since(fields);
    out += convertedString(rw, r);  // variable name
    if (flags1 & 0x80)
        out += convertedString(rw, r);  // initial text
    out += r.rest();
    return out;
}

QByteArray rewritePlaceObject2(Rewrite &rw, Reader &r)
{
    const qsizetype start = r.pos();
    const quint8 flags = r.u8();
    r.skip(2);  // depth
    if (flags & 0x02)
        r.skip(2);  // character
    if (flags & 0x04)
        skipMatrix(r);
    if (flags & 0x08)
        skipColourTransformWithAlpha(r);
    if (flags & 0x10)
        r.skip(2);  // ratio
    QByteArray out = r.since(start);
    if (flags & 0x20)
        out += convertedString(rw, r);  // name
    if (flags & 0x40)
        out += r.take(2);  // clip depth
    if (!r.ok())
        throw Failed{};
    if (!(flags & 0x80)) {
        out += r.rest();
        return out;
    }
    // Clip actions. The event flags of version 5 are 16 bits wide, those of version 6 32 bits
    // (the upper half holds events that version 5 does not have, and the key code that comes with
    // one of them).
    out += r.take(2);       // reserved
    putU32(out, r.u16());   // all events
    for (;;) {
        const quint16 events = r.u16();
        if (!r.ok())
            throw Failed{};
        putU32(out, events);
        if (events == 0)
            break;
        const quint32 size = r.u32();
        if (!r.ok() || size > quint32(r.remaining()))
            throw Failed{};
        const QByteArray actions = rewriteActions(rw, r.data(), r.pos(), r.pos() + qsizetype(size));
        putU32(out, quint32(actions.size()));
        out += actions;
        r.skip(qsizetype(size));
    }
    if (!r.atEnd())
        throw Failed{};  // the end marker is followed by something it should not be
    return out;
}

QByteArray rewriteDefineButton(Rewrite &rw, Reader &r)
{
    const qsizetype start = r.pos();
    r.skip(2);  // id
    for (;;) {
        const quint8 flags = r.u8();
        if (!r.ok())
            throw Failed{};
        if (flags == 0)
            break;
        if (flags & 0x30)  // filters and blend modes belong to later versions
            throw Failed{};
        r.skip(4);  // character, depth
        skipMatrix(r);
    }
    if (!r.ok())
        throw Failed{};
    QByteArray out = r.since(start);
    out += rewriteActions(rw, r.data(), r.pos(), r.end());
    return out;
}

QByteArray rewriteDefineButton2(Rewrite &rw, Reader &r)
{
    const qsizetype start = r.pos();
    r.skip(3);  // id, track as menu
    const qsizetype offsetField = r.pos();
    const quint16 offset = r.u16();
    if (!r.ok())
        throw Failed{};
    if (offset == 0) {  // no actions
        QByteArray out = r.since(start);
        return out + r.rest();
    }
    if (offset < 2 || offset > r.end() - offsetField)
        throw Failed{};
    r.skip(offset - 2);  // the button records
    QByteArray out = r.since(start);
    // BUTTONCONDACTION records: size (to the next record, 0 for the last), conditions, actions.
    for (;;) {
        const qsizetype recordStart = r.pos();
        const quint16 size = r.u16();
        const quint16 conditions = r.u16();
        if (!r.ok())
            throw Failed{};
        const qsizetype actionsEnd = size == 0 ? r.end() : recordStart + size;
        if (size != 0 && (size < 4 || actionsEnd > r.end()))
            throw Failed{};
        const QByteArray actions = rewriteActions(rw, r.data(), r.pos(), actionsEnd);
        if (size != 0 && actions.size() + 4 > 0xffff)
            throw Failed{};
        putU16(out, size == 0 ? 0 : quint16(actions.size() + 4));
        putU16(out, conditions);
        out += actions;
        r.skip(actionsEnd - r.pos());
        if (size == 0)
            break;
        if (r.atEnd())
            break;  // a last record that claims a successor: nothing follows
    }
    out += r.rest();
    return out;
}

QByteArray rewriteDefineFont2(Rewrite &rw, Reader &r)
{
    const qsizetype start = r.pos();
    r.skip(2);  // id
    const qsizetype flagsAt = r.pos() - start;
    const quint8 flags = r.u8();  // HasLayout ShiftJIS SmallText ANSI WideOffsets WideCodes Italic Bold
    r.skip(1);                    // language
    if (!r.ok())
        throw Failed{};
    QByteArray out = r.since(start);
    out += rewriteFontName(rw, r, deviceFontAhead(r));
    const qsizetype glyphsAt = r.pos();
    const quint16 glyphs = r.u16();
    if (!r.ok())
        throw Failed{};
    if (glyphs == 0) {  // a device font: a name, and nothing to map
        out += r.since(glyphsAt);
        out += r.rest();
        return out;
    }
    const bool wideOffsets = flags & 0x08;
    const bool wideCodes = flags & 0x04;
    const qsizetype tableStart = r.pos();
    r.skip(qsizetype(glyphs) * (wideOffsets ? 4 : 2));
    const quint32 codeTableOffset = wideOffsets ? r.u32() : r.u16();
    if (!r.ok() || codeTableOffset > quint64(r.end() - tableStart) || tableStart + qsizetype(codeTableOffset) < r.pos())
        throw Failed{};
    r.skip(tableStart + qsizetype(codeTableOffset) - r.pos());  // glyph shapes
    out += r.since(glyphsAt);
    const bool ansi = flags & 0x10, shiftJis = flags & 0x40;
    out += rewriteCodes(rw, r, glyphs, wideCodes, ansi, shiftJis);
    if (flags & 0x80) {  // layout: ascent, descent, leading, advances, bounds, kerning
        const qsizetype layout = r.pos();
        r.skip(6 + 2 * qsizetype(glyphs));
        for (int i = 0; i < glyphs && r.ok(); ++i)
            skipRect(r);
        const quint16 kernings = r.u16();
        out += r.since(layout);
        if (!r.ok() || qsizetype(kernings) * (wideCodes ? 6 : 4) > r.remaining())
            throw Failed{};
        for (int i = 0; i < kernings; ++i) {
            putU16(out, rw.fontCode(wideCodes ? r.u16() : r.u8(), ansi, shiftJis));
            putU16(out, rw.fontCode(wideCodes ? r.u16() : r.u8(), ansi, shiftJis));
            out += r.take(2);
        }
    }
    if (!r.ok())
        throw Failed{};
    out += r.rest();
    // The codes are Unicode now, 16 bits wide.
    out[flagsAt] = char((flags | 0x04) & ~0x50);
    return out;
}

QByteArray rewriteDefineFontInfo(Rewrite &rw, Reader &r, bool second)
{
    const qsizetype start = r.pos();
    r.skip(2);  // font id
    QByteArray out = r.since(start);
    out += rewriteFontName(rw, r, false);
    const quint8 flags = r.u8();  // reserved(2) SmallText ShiftJIS ANSI Italic Bold WideCodes
    if (!r.ok())
        throw Failed{};
    if (second) {  // DefineFontInfo2 (version 6 on): language, Unicode codes; only the name changes
        out.append(char(flags));
        out += r.rest();
        return out;
    }
    const bool wide = flags & 0x01;
    if (wide && r.remaining() % 2)
        throw Failed{};
    const qsizetype count = wide ? r.remaining() / 2 : r.remaining();
    out.append(char((flags | 0x01) & ~0x18));
    out += rewriteCodes(rw, r, count, wide, flags & 0x08, flags & 0x10);
    return out;
}

QByteArray rewriteAssets(Rewrite &rw, Reader &r, int code)
{
    QByteArray out;
    if (code != TagExportAssets)
        out += convertedString(rw, r);  // URL
    if (code == TagImportAssets2)
        out += r.take(2);  // reserved
    const quint16 count = r.u16();
    putU16(out, count);
    for (int i = 0; i < count && r.ok(); ++i) {
        out += r.take(2);  // character id
        out += convertedString(rw, r);
    }
    if (!r.ok())
        throw Failed{};
    out += r.rest();
    return out;
}

// The new body of a tag, or the old one when it carries no text.
// A DefineFont2 or DefineFont3 of a later movie: a device font of a generic family renamed,
// everything else as it is.
QByteArray renameDeviceFont(Rewrite &rw, Reader &r)
{
    const qsizetype start = r.pos();
    r.skip(4);  // id, flags, language
    if (!r.ok())
        throw Failed{};
    QByteArray out = r.since(start);
    out += rewriteFontName(rw, r, deviceFontAhead(r));
    return out + r.rest();
}

QByteArray rewriteTag(Rewrite &rw, int code, const QByteArray &data, qsizetype begin, qsizetype end, int depth)
{
    Reader r(data, begin, end);
    if (rw.mode() == Rewrite::Mode::FontsOnly) {
        if (code == TagDefineFont2 || code == TagDefineFont3)
            return renameDeviceFont(rw, r);
        return data.mid(begin, end - begin);
    }
    switch (code) {
    case TagDoAction:
        return rewriteActions(rw, data, begin, end);
    case TagDoInitAction:
        r.skip(2);
        if (!r.ok())
            throw Failed{};
        return r.since(begin) + rewriteActions(rw, data, r.pos(), end);
    case TagDefineButton:
        return rewriteDefineButton(rw, r);
    case TagDefineButton2:
        return rewriteDefineButton2(rw, r);
    case TagPlaceObject2:
        return rewritePlaceObject2(rw, r);
    case TagDefineEditText:
        return rewriteDefineEditText(rw, r);
    case TagFrameLabel: {
        QByteArray out = convertedString(rw, r);
        return out + r.rest();  // a named-anchor flag may follow
    }
    case TagDefineFont2:
        return rewriteDefineFont2(rw, r);
    case TagDefineFontInfo:
    case TagDefineFontInfo2:
        return rewriteDefineFontInfo(rw, r, code == TagDefineFontInfo2);
    case TagExportAssets:
    case TagImportAssets:
    case TagImportAssets2:
        return rewriteAssets(rw, r, code);
    case TagDefineSprite: {
        if (depth >= MaxSpriteDepth)
            throw Failed{};
        r.skip(4);  // id, frame count
        if (!r.ok())
            throw Failed{};
        return r.since(begin) + rewriteTags(rw, data, r.pos(), end, depth + 1);
    }
    default:
        return data.mid(begin, end - begin);
    }
}

// Rewrites the tags in [begin, end): tags that carry text are rebuilt, the others copied. The tags
// end with the End tag; anything after it is kept.
QByteArray rewriteTags(Rewrite &rw, const QByteArray &data, qsizetype begin, qsizetype end, int depth)
{
    QByteArray out;
    out.reserve(end - begin);
    qsizetype pos = begin;
    while (pos < end) {
        if (end - pos < 2)
            throw Failed{};
        const quint16 head = peekU16(data, pos);
        const int code = head >> 6;
        qsizetype length = head & 0x3f;
        qsizetype header = 2;
        if (length == 0x3f) {
            if (end - pos < 6)
                throw Failed{};
            length = peekU32(data, pos + 2);
            header = 6;
        }
        if (length > end - pos - header)
            throw Failed{};
        const qsizetype bodyBegin = pos + header, bodyEnd = bodyBegin + length;
        const QByteArray body = rewriteTag(rw, code, data, bodyBegin, bodyEnd, depth);
        if (body.size() == length && std::equal(body.cbegin(), body.cend(), data.cbegin() + bodyBegin))
            out += data.mid(pos, header + length);
        else
            putTag(out, code, body, header == 6);
        pos = bodyEnd;
        if (code == TagEnd) {
            out += data.mid(pos, end - pos);
            return out;
        }
    }
    throw Failed{};  // no End tag: cut off
}

// The uncompressed movie of a CWS file (header included), or nothing if its stream is damaged
// or does not give exactly the declared length.
std::optional<QByteArray> inflateMovie(const QByteArray &swf, quint32 declared)
{
    const qsizetype compressed = swf.size() - 8;
    // zlib cannot expand more than about 1032 times: anything more is a false length.
    if (declared <= 8 || declared > MaxMovieSize || quint64(declared - 8) > quint64(compressed) * 1032u + 64u)
        return std::nullopt;
    QByteArray out(qsizetype(declared), Qt::Uninitialized);
    std::copy(swf.cbegin(), swf.cbegin() + 8, out.begin());
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(swf.constData() + 8));
    z.avail_in = uInt(compressed);
    z.next_out = reinterpret_cast<Bytef *>(out.data() + 8);
    z.avail_out = uInt(declared - 8);
    const int status = inflate(&z, Z_FINISH);
    const bool complete = status == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
    inflateEnd(&z);
    if (!complete)
        return std::nullopt;
    return out;
}

// The movie (uncompressed, header included) with its tags rewritten, as an uncompressed movie of
// `version` whose header length is its size; nothing when it does not parse cleanly or grows too
// large.
std::optional<QByteArray> rewriteMovie(Rewrite &rw, const QByteArray &movie, int version)
{
    QByteArray out;
    try {
        Reader r(movie, 8, movie.size());
        skipRect(r);
        r.skip(4);  // frame rate, frame count
        if (!r.ok())
            return std::nullopt;
        out = QByteArray("FWS", 3);
        out.append(char(version));
        putU32(out, 0);  // the length, set below
        out += r.since(8);
        out += rewriteTags(rw, movie, r.pos(), movie.size(), 0);
    } catch (const Failed &) {
        return std::nullopt;
    }
    if (out.size() > qsizetype(MaxMovieSize))
        return std::nullopt;
    const quint32 length = quint32(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((length >> (8 * i)) & 0xff);
    return out;
}

} // namespace

std::optional<QByteArray> gbkTextAsUtf8(const QByteArray &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(text);  // the decoder works when its result is taken
    if (!utf8.hasError())
        return std::nullopt;
    QStringDecoder decoder("GBK");
    QStringEncoder encoder("GBK");
    if (!decoder.isValid() || !encoder.isValid())
        return std::nullopt;
    const std::optional<QString> decoded = decodeGbk(decoder, encoder, text);
    if (!decoded)
        return std::nullopt;
    return decoded->toUtf8();
}

QByteArray adaptLegacyMovie(const QByteArray &swf)
{
    if (swf.size() < 8 || swf[1] != 'W' || swf[2] != 'S' || (swf[0] != 'F' && swf[0] != 'C'))
        return swf;
    const int version = quint8(swf[3]);
    const quint32 declared = peekU32(swf, 4);
    QByteArray movie;
    if (swf[0] == 'C') {
        std::optional<QByteArray> inflated = inflateMovie(swf, declared);
        if (!inflated)
            return swf;
        movie = std::move(*inflated);
    } else {
        if (declared != quint32(swf.size()))
            return swf;
        movie = swf;
    }
    if (version >= 6) {
        // Later movies: only their generic device fonts are renamed, the version stays.
        Rewrite rw(Rewrite::Mode::FontsOnly);
        const std::optional<QByteArray> out = rewriteMovie(rw, movie, version);
        return out && rw.renamedFonts() ? *out : swf;
    }

    Rewrite rw;
    if (!rw.usable())
        return swf;
    const std::optional<QByteArray> out = rewriteMovie(rw, movie, 6);
    if (!out || rw.foreign() || (!rw.converted() && !rw.loadsVariables()))
        return swf;
    if (version <= 4 && rw.versionSensitiveScript())
        return swf;
    return *out;
}

} // namespace player
