// The rewriter of legacy Chinese movies. Each movie is built twice by the same code: as a Flash 5
// tool on a Chinese Windows wrote it (GBK strings, version 5) and as a Flash 6 tool writes it
// (UTF-8 strings, version 6, 32-bit clip event flags, Unicode font codes). The rewrite of the first
// must be the second, byte for byte: strings, lengths, branch offsets and block sizes included.
// Movies that must not be touched come back byte for byte, and damaged movies never come back
// worse.

#include "player/swfrewrite.h"
#include "swf/swfwriter.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

#include <functional>

using swf::BitWriter;

namespace {

// Encodes with Qt's GBK codec, the way a Chinese Windows tool stored text. The assertion stops the
// test in debug builds if a test string has a character GBK cannot encode, so such a string never
// turns silently into replacement bytes.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text);
    Q_ASSERT(!encoder.hasError());
    return bytes;
}

// How the authoring tool of a version wrote text.
struct Author {
    // The SWF version of the tool being imitated. Version 6 and above writes UTF-8; any lower
    // version writes GBK, so versions 3, 4 and 5 all produce the same bytes.
    int version;
    QByteArray text(const QString &s) const { return version >= 6 ? s.toUtf8() : gbk(s); }
    // Strings in action records and in most tags end with a NUL byte, which this appends after the
    // encoded text.
    QByteArray cstring(const QString &s) const { return text(s) + '\0'; }
    // A font code: Unicode from version 6 on, the code-page code (lead byte high) before.
    quint16 fontCode(const QString &ch) const
    {
        // From version 6 a code is just the UTF-16 unit of the first character, so only characters
        // in the Basic Multilingual Plane fit.
        if (version >= 6)
            return ch.at(0).unicode();
        const QByteArray b = gbk(ch);
        // A two-byte GBK character puts its lead byte in the high half: bytes b0 b1 give b0 << 8 |
        // b1. A single-byte character such as "A" gives 0x41 unchanged.
        return b.size() == 2 ? quint16(quint8(b[0]) << 8 | quint8(b[1])) : quint8(b[0]);
    }
};

// Little-endian, like every SWF integer field: u16(0x1234) gives 34 12. Only the low 16 bits are
// kept, so u16(-40) gives d8 ff, the two's complement used for kerning adjustments.
QByteArray u16(int v)
{
    QByteArray b;
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    return b;
}

// Low half first, so the whole value comes out little-endian.
QByteArray u32(quint32 v) { return u16(int(v & 0xffff)) + u16(int(v >> 16)); }

// A tag as tools write it: the short header below 63 bytes.
QByteArray tagBytes(int code, const QByteArray &body)
{
    // The short header keeps the length in its low six bits, and 0x3f is reserved to mean a 32-bit
    // length follows. A 62-byte body therefore gets a 2-byte header, and 63 bytes or more get 6.
    // For code 12 with 5 bytes the header is 12 << 6 | 5 = 0x0305, written 05 03.
    if (body.size() < 0x3f)
        return u16(code << 6 | int(body.size())) + body;
    return u16(code << 6 | 0x3f) + u32(quint32(body.size())) + body;
}

// An action assembler with labels: branch offsets and block sizes come from the real lengths.
class Script {
public:
    // The author fixes how every string in this script is encoded, so one chain of calls yields
    // either the version 5 or the version 6 bytes.
    explicit Script(const Author &author) : m_author(author) {}

    // Actions below 0x80 are one byte with no length field.
    Script &op(quint8 code) { return add(QByteArray(1, char(code))); }
    // Actions from 0x80 up carry a 16-bit payload length after the code. The length is computed
    // from the encoded payload, so it differs between the GBK and UTF-8 builds.
    Script &rec(quint8 code, const QByteArray &payload)
    {
        return add(QByteArray(1, char(code)) + u16(int(payload.size())) + payload);
    }
    // The zero byte is the push type for a string, followed by the authored C string.
    Script &push(const QString &s) { return rec(0x96, QByteArray(1, '\0') + m_author.cstring(s)); }
    // Writes the typed values exactly as given. Any string inside them must already be encoded by
    // the caller.
    Script &pushRaw(const QByteArray &typedValues) { return rec(0x96, typedValues); }
    // A 16-bit count followed by the strings, each in the author's encoding.
    Script &pool(const QStringList &strings)
    {
        QByteArray p = u16(int(strings.size()));
        for (const QString &s : strings)
            p += m_author.cstring(s);
        return rec(0x88, p);
    }
    Script &gotoLabel(const QString &s) { return rec(0x8c, m_author.cstring(s)); }
    Script &setTarget(const QString &s) { return rec(0x8b, m_author.cstring(s)); }
    Script &getUrl(const QString &url, const QString &target)
    {
        return rec(0x83, m_author.cstring(url) + m_author.cstring(target));
    }
    // The skip count is a number of actions, not bytes, so strings growing during the rewrite
    // leave this record as it is.
    Script &waitForFrame(int frame, int skip) { return rec(0x8a, u16(frame) + QByteArray(1, char(skip))); }
    // Jump and If both get a placeholder offset that bytes() fills in from the label.
    Script &jump(const QString &label) { return branch(0x99, label); }
    Script &ifTrue(const QString &label) { return branch(0x9d, label); }
    // A label names the index of the next item added, so a label placed after the last item
    // resolves to the end of the code.
    Script &label(const QString &name)
    {
        m_labels.insert(name, int(m_items.size()));
        return *this;
    }
    // The code size is the last payload field, and bytes() fills it from the distance between the
    // end of this action and the label `end`.
    Script &defineFunction(const QString &name, const QStringList &params, const QString &end)
    {
        QByteArray p = m_author.cstring(name) + u16(int(params.size()));
        for (const QString &param : params)
            p += m_author.cstring(param);
        return sized(0x9b, p, QByteArray(), {end});
    }
    Script &defineFunction2(const QString &name, const QList<QPair<int, QString>> &params, const QString &end)
    {
        // The byte and word after the parameter count fill the register-count and flag fields of
        // the DefineFunction2 layout. Each parameter is then a register byte followed by its name.
        QByteArray p = m_author.cstring(name) + u16(int(params.size())) + QByteArray(1, char(4)) + u16(0x0002);
        for (const auto &[reg, param] : params)
            p += QByteArray(1, char(reg)) + m_author.cstring(param);
        return sized(0x8e, p, QByteArray(), {end});
    }
    // The with-block size is the only field, filled from the end of this action to `end`.
    Script &with(const QString &end) { return sized(0x94, QByteArray(), QByteArray(), {end}); }
    Script &tryBlock(const QString &catchName, const QString &catchAt, const QString &finallyAt, const QString &end)
    {
        // A flag byte, then three sizes, then the catch variable's name. bytes() chains the sizes:
        // try runs from this action's end to catchAt, catch from catchAt to finallyAt, and finally
        // from finallyAt to end.
        return sized(0x8f, QByteArray(1, char(0x03)), m_author.cstring(catchName), {catchAt, finallyAt, end});
    }

    // The code, ending with ActionEnd unless told otherwise.
    QByteArray bytes(bool end = true) const
    {
        // First pass: the byte offset at which each item starts. The extra final entry is the end
        // of the code, so pos has one more entry than there are items.
        QList<int> pos;
        int at = 0;
        for (const Item &item : m_items) {
            pos.append(at);
            at += int(item.bytes.size());
        }
        pos.append(at);
        // An unknown label falls back to index m_items.size(), which is the end of the code.
        auto where = [&](const QString &label) { return pos[m_labels.value(label, int(m_items.size()))]; };
        QByteArray out;
        for (int i = 0; i < m_items.size(); ++i) {
            QByteArray b = m_items[i].bytes;
            // Each offset counts from the end of the action that holds it. For a sized action each
            // further size counts from where the previous block ended, which is why `from` moves
            // to `to`.
            int from = pos[i + 1];
            for (int k = 0; k < m_items[i].labels.size(); ++k) {
                const int to = where(m_items[i].labels[k]);
                // For example, an ifTrue at offset 0 is 5 bytes long and is followed by an 8-byte
                // push with the label after it: from = 5, to = 13, value 8. A backward jump gives
                // a negative value, stored as two's complement.
                const int value = to - from;
                b[m_items[i].field + 2 * k] = char(value & 0xff);
                b[m_items[i].field + 2 * k + 1] = char((value >> 8) & 0xff);
                from = to;
            }
            out += b;
        }
        // bytes(false) leaves off the ActionEnd byte so a caller can place code after it.
        return end ? out + QByteArray(1, '\0') : out;
    }

private:
    // `field` is the byte offset of the first 16-bit slot to patch, and `labels` holds one target
    // per consecutive slot.
    struct Item {
        QByteArray bytes;
        QStringList labels;
        int field = 0;
        bool branch = false;
    };
    Script &add(const QByteArray &b)
    {
        m_items.append({b, {}, 0, false});
        return *this;
    }
    Script &branch(quint8 code, const QString &label)
    {
        // The length field is 2 and the offset slot starts at byte 3, after the code and the
        // length.
        m_items.append({QByteArray(1, char(code)) + u16(2) + u16(0), {label}, 3, true});
        return *this;
    }
    // An action whose fields hold sizes of the blocks that follow it: `before` + sizes + `after`.
    Script &sized(quint8 code, const QByteArray &before, const QByteArray &after, const QStringList &ends)
    {
        // Zeroed size slots sit between `before` and `after`, and `field` points at the first of
        // them, just past the 3-byte action header and `before`.
        const QByteArray payload = before + QByteArray(2 * ends.size(), '\0') + after;
        m_items.append({QByteArray(1, char(code)) + u16(int(payload.size())) + payload, ends,
                        3 + int(before.size()), false});
        return *this;
    }

    Author m_author;
    QList<Item> m_items;
    QHash<QString, int> m_labels;
};

// ---- Movies ----------------------------------------------------------------------------------

enum class Case {
    // Each value selects one movie that buildCase writes for either version. stringsBecomeUtf8
    // pairs the version 5 build with the version 6 build.
    EditText,
    EditTextAllFields,
    FontWithGlyphs,
    FontAnsiCodes,
    FontInfo,
    FontInfoAnsi,
    FrameLabel,
    PlacedName,
    Assets,
    ScriptStrings,
    Functions,
    Branches,
    WaitForFrame,
    InitAction,
    Button,
    Button2,
    ClipActions,
    Sprite,
    LoadVariables,
    LoadVariablesMethod,
    Version4Timeline,
};

// A MATRIX record. Its bit widths are the smallest that fit: 70000 needs 18 signed bits (up to
// 131071), 30000 needs 17 (up to 65535), and the translation values 1000 and -1500 need 12 (up to
// 2047). With rotation and scale the record is 1+5+36 + 1+5+34 + 5+24 = 111 bits, which
// skipMatrixAt rounds up to 14 bytes.
QByteArray matrixBytes(bool rotateAndScale)
{
    BitWriter w;
    w.bits(rotateAndScale, 1);
    if (rotateAndScale) {
        w.bits(18, 5);
        w.sbits(70000, 18);
        w.sbits(-70000, 18);
    }
    w.bits(rotateAndScale, 1);
    if (rotateAndScale) {
        w.bits(17, 5);
        w.sbits(30000, 17);
        w.sbits(-30000, 17);
    }
    w.bits(12, 5);
    w.sbits(1000, 12);
    w.sbits(-1500, 12);
    return w.data();
}

// Both the add and the multiply terms are present, giving eight 10-bit signed fields (range
// -512..511). That is 2 + 4 + 80 = 86 bits, or 11 bytes when rounded up.
QByteArray colourTransformBytes()
{
    BitWriter w;
    w.bits(1, 1);  // add
    w.bits(1, 1);  // mult
    w.bits(10, 4);
    for (int v : {256, 200, 128, 256, -10, 20, 30, 0})
        w.sbits(v, 10);
    return w.data();
}

// Every glyph in these fonts is these two bytes, so glyph offsets step by 2.
QByteArray emptyGlyph() { return QByteArray("\x10\x00", 2); }

// A sprite: its tags, a frame, the End tag.
QByteArray spriteBody(int id, const QByteArray &innerTags = {}, int frames = 1)
{
    // Sprite id and frame count, the inner tags, one ShowFrame (tag 1) with an empty body, then an
    // End tag written as a zero header.
    return u16(id) + u16(frames) + innerTags + tagBytes(1, {}) + u16(0);
}

QByteArray spriteTag(int id, const QByteArray &innerTags = {}, int frames = 1)
{
    return tagBytes(39, spriteBody(id, innerTags, frames));
}

// Both versions run the same code. Only `a` and explicit version tests choose the string
// encodings, font code forms and clip event flag widths.
QByteArray buildCase(Case c, int version, bool compressed = false)
{
    const Author a{version};
    swf::Movie movie(version, 200, 100);
    movie.setBackground({255, 255, 255});
    // Movie::tag takes a code and a body, so complete records built by tagBytes are split back
    // into those two parts and Movie writes each header itself.
    auto raw = [&](const QByteArray &tags) {
        // tags are complete records: feed them through Movie::tag by splitting them up again
        qsizetype pos = 0;
        while (pos < tags.size()) {
            // The header is parsed as in readTags but without bounds checks, since the only input
            // is records built in this file.
            const quint16 head = quint16(quint8(tags[pos]) | quint8(tags[pos + 1]) << 8);
            qsizetype length = head & 0x3f, header = 2;
            if (length == 0x3f) {
                length = qsizetype(quint8(tags[pos + 2]) | quint8(tags[pos + 3]) << 8 | quint8(tags[pos + 4]) << 16
                                   | quint8(tags[pos + 5]) << 24);
                header = 6;
            }
            movie.tag(head >> 6, tags.mid(pos + header, length));
            pos += header + length;
        }
    };

    switch (c) {
    case Case::EditText: {
        // The initial text, the variable name and the device font name all use the author's
        // encoding.
        const int id = movie.defineText(10, 10, 180, 40, a.text(QStringLiteral("角的度量")),
                                        a.text(QStringLiteral("标题")), 16, {0, 0, 0}, a.text(QStringLiteral("宋体")));
        movie.place(id, 1);
        break;
    }
    // DefineEditText is written by hand here so that every optional field is present around the
    // strings the rewriter must find.
    case Case::EditTextAllFields: {
        BitWriter e;
        // Character id 1, then a bounds rectangle whose values of 0 and 10 fit in 5 signed bits.
        e.u16(1);
        e.bits(5, 5);
        e.sbits(0, 5), e.sbits(10, 5), e.sbits(0, 5), e.sbits(10, 5);
        e.align();
        e.byte(0x80 | 0x04 | 0x02 | 0x01);  // text, colour, maximum length, font
        e.byte(0x20 | 0x02);                // layout, HTML
        e.u16(7);                           // font id
        e.u16(240);                         // height
        e.u32(0xff102030);                  // colour
        e.u16(40);                          // maximum length
        e.bytes(QByteArray("\x01\x02\x00\x03\x00\x04\x00\x05\x00", 9));
        // The variable name is followed by the initial HTML text. Its markup holds a face name, so
        // the text must be converted as a whole.
        e.bytes(a.cstring(QStringLiteral("答案")));
        e.bytes(a.cstring(QStringLiteral("<p align=\"left\"><font face=\"黑体\">量角器</font></p>")));
        movie.tag(37, e.data());
        break;
    }
    case Case::FontWithGlyphs: {
        // DefineFont2: wide codes and layout with kerning; codes in the code page (version 5).
        const QStringList chars = {QStringLiteral("角"), QStringLiteral("A"), QStringLiteral("°")};
        QByteArray b = u16(3) + QByteArray(1, char(0x80 | 0x04)) + QByteArray(1, '\0');
        const QByteArray name = a.text(QStringLiteral("黑体"));
        // The name's length byte counts encoded bytes, so the rewrite has to recompute it when GBK
        // becomes UTF-8.
        b += QByteArray(1, char(name.size())) + name;
        b += u16(3);
        // Three glyph offsets plus the code table offset make 8 bytes, so the glyphs start at 8,
        // 10 and 12 and the code table at 14. Each 2-byte empty glyph moves the next offset by 2.
        const int table = 3 * 2 + 2;
        b += u16(table) + u16(table + 2) + u16(table + 4) + u16(table + 6);  // offsets, code table offset
        b += emptyGlyph() + emptyGlyph() + emptyGlyph();
        // Codes in the author's form: the code page in version 5 and Unicode in version 6. The
        // rewriter has to map each one.
        for (const QString &ch : chars)
            b += u16(a.fontCode(ch));
        b += u16(900) + u16(200) + u16(0);                 // ascent, descent, leading
        b += u16(1024) + u16(600) + u16(500);              // advances
        b += QByteArray(3, '\0');                          // three empty bounds
        b += u16(2);                                       // kerning
        // Kerning records refer to glyphs by code as well, so their codes have to change along
        // with the code table. The adjustments of -40 and 25 stay the same.
        b += u16(a.fontCode(chars[0])) + u16(a.fontCode(chars[1])) + u16(-40);
        b += u16(a.fontCode(chars[2])) + u16(a.fontCode(chars[0])) + u16(25);
        movie.tag(48, b);
        break;
    }
    case Case::FontAnsiCodes: {
        // A Western font: byte codes in Windows-1252 in version 5, 16-bit Unicode in version 6.
        const int flags = version >= 6 ? 0x04 : 0x10;
        QByteArray b = u16(4) + QByteArray(1, char(flags)) + QByteArray(1, '\0');
        b += QByteArray(1, char(6)) + QByteArray("Arial\0", 6);
        // Two glyph offsets plus the code table offset take 6 bytes, so the glyphs sit at 6 and 8
        // and the table at 10.
        b += u16(2) + u16(6) + u16(8) + u16(10) + emptyGlyph() + emptyGlyph();
        if (version >= 6)
            b += u16(0xb0) + u16('A');
        else
            b += QByteArray("\xb0" "A", 2);
        movie.tag(48, b);
        movie.frameLabel(a.text(QStringLiteral("西文")));  // a movie that is converted at all
        break;
    }
    case Case::FontInfo: {
        // A DefineFont with id 5 and two empty glyphs at offsets 4 and 6. The font info tag that
        // follows refers to the same id.
        movie.tag(10, u16(5) + u16(4) + u16(6) + emptyGlyph() + emptyGlyph());
        const QByteArray name = a.text(QStringLiteral("宋体"));
        // The flag byte is the same in both versions. Only the name's bytes and the two codes
        // change form.
        movie.tag(13, u16(5) + QByteArray(1, char(name.size())) + name + QByteArray(1, char(0x01 | 0x02))
                          + u16(a.fontCode(QStringLiteral("量"))) + u16(a.fontCode(QStringLiteral("Z"))));
        break;
    }
    case Case::FontInfoAnsi: {
        movie.tag(10, u16(5) + u16(4) + u16(6) + emptyGlyph() + emptyGlyph());
        const QByteArray name = a.text(QStringLiteral("宋体"));
        // The two versions use different flags and code widths. The version 5 byte 0x80 has to
        // come out as the 16-bit code 0x20ac.
        if (version >= 6)
            movie.tag(13, u16(5) + QByteArray(1, char(name.size())) + name + QByteArray(1, char(0x01)) + u16(0x20ac)
                              + u16('q'));
        else
            movie.tag(13, u16(5) + QByteArray(1, char(name.size())) + name + QByteArray(1, char(0x08))
                              + QByteArray("\x80q", 2));
        break;
    }
    case Case::FrameLabel:
        movie.frameLabel(a.text(QStringLiteral("第一课")));
        movie.showFrame();
        movie.frameLabel(a.text(QStringLiteral("练习")));
        break;
    // The name sits after the bit-packed matrix and colour transform, so finding it means skipping
    // those records bit by bit.
    case Case::PlacedName: {
        const int rect = movie.defineRect(0, 0, 10, 10, {1, 2, 3});
        BitWriter p;
        p.byte(0x40 | 0x20 | 0x10 | 0x08 | 0x04 | 0x02);  // clip depth, name, ratio, colour, matrix, character
        // Depth 3 and the rectangle's character id. After them come the matrix, the colour
        // transform, ratio 9, the name and clip depth 12, in flag order.
        p.u16(3);
        p.u16(quint16(rect));
        p.bytes(matrixBytes(true));
        p.bytes(colourTransformBytes());
        p.u16(9);
        p.string(a.text(QStringLiteral("量角器")));
        p.u16(12);
        movie.tag(26, p.data());
        break;
    }
    case Case::Assets:
        // ExportAssets: a count, then an id and a name for each asset. ImportAssets on the next
        // line has a source URL, a count, an id and a name, and every one of those strings differs
        // between versions.
        movie.tag(56, u16(2) + u16(1) + a.cstring(QStringLiteral("角")) + u16(2) + a.cstring(QStringLiteral("ascii")));
        movie.tag(57, a.cstring(QStringLiteral("课件/库.swf")) + u16(1) + u16(5) + a.cstring(QStringLiteral("量角器")));
        break;
    case Case::ScriptStrings: {
        // Only the one authored string inside the pushRaw record differs between versions. The
        // typed values around it are the same bytes in both, so the rewriter must step over them
        // unchanged.
        Script s(a);
        s.pool({QStringLiteral("答对了"), QStringLiteral("x"), QStringLiteral("再想想")})
            .pushRaw(QByteArray("\x08\x00\x00", 3) + a.cstring(QStringLiteral("角度")) + QByteArray("\x07\x2a\x00\x00\x00", 5)
                     + QByteArray("\x06\x00\x00\x00\x00\x00\x00\xf0\x3f", 9) + QByteArray("\x05\x01\x04\x02\x02\x03", 6)
                     + QByteArray("\x01\x00\x00\x80\x3f\x09\x01\x00", 8))
            .op(0x1d)
            .getUrl(QStringLiteral("第二课.html"), QStringLiteral("_blank"))
            .setTarget(QStringLiteral("/练习"))
            .gotoLabel(QStringLiteral("开始"))
            .setTarget(QString())
            .op(0x07);
        movie.doAction(swf::Actions());  // an empty script stays as it is
        movie.tag(12, s.bytes());
        break;
    }
    // Each block size here spans pushed strings that grow in UTF-8: both function bodies, the
    // three try blocks and the with block. The version 6 build has them measured from the longer
    // code.
    case Case::Functions: {
        Script s(a);
        s.defineFunction(QStringLiteral("检查"), {QStringLiteral("答案"), QStringLiteral("n")}, QStringLiteral("f1"))
            .push(QStringLiteral("答案"))
            .op(0x1c)
            .push(QStringLiteral("对"))
            .op(0x49)
            .ifTrue(QStringLiteral("yes"))
            .push(QStringLiteral("错"))
            .op(0x3e)
            .label(QStringLiteral("yes"))
            .push(QStringLiteral("对了"))
            .op(0x3e)
            .label(QStringLiteral("f1"))
            .defineFunction2(QStringLiteral("计算"), {{1, QStringLiteral("度数")}, {0, QStringLiteral("名字")}},
                             QStringLiteral("f2"))
            .push(QStringLiteral("度"))
            .op(0x3e)
            .label(QStringLiteral("f2"))
            .tryBlock(QStringLiteral("错误"), QStringLiteral("c"), QStringLiteral("fin"), QStringLiteral("done"))
            .push(QStringLiteral("尝试"))
            .op(0x2a)
            .label(QStringLiteral("c"))
            .push(QStringLiteral("捕获"))
            .op(0x26)
            .label(QStringLiteral("fin"))
            .push(QStringLiteral("最后"))
            .op(0x26)
            .label(QStringLiteral("done"))
            .push(QStringLiteral("_root"))
            .with(QStringLiteral("w"))
            .push(QStringLiteral("角度"))
            .push(QStringLiteral("直角"))
            .op(0x1d)
            .label(QStringLiteral("w"))
            .op(0x07);
        movie.doAction(swf::Actions());
        movie.tag(12, s.bytes());
        break;
    }
    // Forward and backward offsets both change, because the strings they jump over grow.
    case Case::Branches: {
        // Forward over a string, backward over strings (a loop), to the very end, to the start.
        Script s(a);
        s.label(QStringLiteral("top"))
            .push(QStringLiteral("i"))
            .op(0x1c)
            .ifTrue(QStringLiteral("skip"))
            .push(QStringLiteral("标题"))
            .push(QStringLiteral("角的度量"))
            .op(0x1d)
            .label(QStringLiteral("skip"))
            .push(QStringLiteral("次数"))
            .op(0x1c)
            .ifTrue(QStringLiteral("end"))
            .push(QStringLiteral("次数"))
            .push(QStringLiteral("一"))
            .op(0x1d)
            .jump(QStringLiteral("top"))
            .jump(QStringLiteral("skip"));
        // bytes(false) plus a zero byte gives the same code as bytes(). The label "end" is the
        // last item index, so ifTrue lands on the ActionEnd byte itself.
        QByteArray code = s.label(QStringLiteral("end")).bytes(false);
        movie.tag(12, code + QByteArray(1, '\0'));
        // A second script jumps forward over a string that is never run, to a stop action.
        Script t(a);
        t.jump(QStringLiteral("tail")).push(QStringLiteral("永远不到")).op(0x1d).label(QStringLiteral("tail")).op(0x07);
        movie.tag(12, t.bytes());
        break;
    }
    case Case::WaitForFrame: {
        Script s(a);
        // The wait skips 2 actions, the push and the stop. The 0x8d record that follows carries a
        // one-byte skip count of 1, which covers the goto. Neither count changes when the strings
        // grow.
        s.waitForFrame(3, 2).push(QStringLiteral("加载中")).op(0x07).rec(0x8d, QByteArray(1, char(1)))
            .gotoLabel(QStringLiteral("等待"));
        movie.tag(12, s.bytes());
        break;
    }
    case Case::InitAction: {
        // Sprite 30 with one frame: a ShowFrame header (1 << 6, empty body) and an End.
        // DoInitAction then starts with that sprite's id, which checkTags steps over.
        movie.tag(39, u16(30) + u16(1) + u16(1 << 6) + u16(0));
        Script s(a);
        s.push(QStringLiteral("初始化")).op(0x26);
        movie.tag(59, u16(30) + s.bytes());
        break;
    }
    case Case::Button: {
        // Sprite 40 is the character that the button records show.
        raw(spriteTag(40));
        Script s(a);
        s.push(QStringLiteral("按钮")).op(0x26).getUrl(QStringLiteral("帮助.html"), QString());
        // DefineButton with id 41: two records for character 40 at depths 1 and 2, each with a
        // matrix, then a zero byte ending the records. The button's actions follow directly and
        // end with their own ActionEnd.
        QByteArray b = u16(41);
        b += QByteArray(1, char(0x0f)) + u16(40) + u16(1) + matrixBytes(false);
        b += QByteArray(1, char(0x08)) + u16(40) + u16(2) + matrixBytes(true);
        b += QByteArray(1, '\0');
        movie.tag(7, b + s.bytes());
        break;
    }
    case Case::Button2: {
        raw(spriteTag(40));
        // DefineButton2 records also carry a colour transform after the matrix.
        QByteArray records = QByteArray(1, char(0x0f)) + u16(40) + u16(1) + matrixBytes(true) + colourTransformBytes();
        records += QByteArray(1, '\0');
        Script first(a), second(a), third(a);
        first.push(QStringLiteral("按下")).op(0x26).ifTrue(QStringLiteral("e")).push(QStringLiteral("跳过")).op(0x26)
            .label(QStringLiteral("e"));
        second.gotoLabel(QStringLiteral("第二页")).op(0x06);
        third.push(QStringLiteral("离开")).op(0x26);
        const QByteArray f = first.bytes(), s2 = second.bytes(), t = third.bytes();
        // Id 42 and a flag byte come first. The action offset 2 + records.size() counts from the
        // offset field itself, so it lands on the first condition; checkTags reads it at t.start +
        // 3.
        QByteArray b = u16(42) + QByteArray(1, '\0') + u16(int(2 + records.size())) + records;
        // Each condition's size counts its own 4-byte header plus its code, so it points to the
        // next condition. The last condition has size 0 and runs to the end of the tag.
        b += u16(int(4 + f.size())) + u16(0x0008) + f;
        b += u16(int(4 + s2.size())) + u16(0x0004) + s2;
        b += u16(0) + u16(0x0010) + t;
        movie.tag(34, b);
        // a button without actions
        movie.tag(34, u16(43) + QByteArray(1, '\0') + u16(0) + records);
        break;
    }
    case Case::ClipActions: {
        raw(spriteTag(50));
        // Event flags are 32 bits from version 6 and 16 bits before. The rewriter must widen each
        // record's flags, the all-events field and the terminating zero.
        auto flags = [&](quint32 v) { return version >= 6 ? u32(v) : u16(int(v)); };
        Script load(a), frame(a);
        load.push(QStringLiteral("状态")).push(QStringLiteral("已加载")).op(0x1d);
        frame.push(QStringLiteral("x")).op(0x1c).ifTrue(QStringLiteral("e")).push(QStringLiteral("移动")).op(0x26)
            .label(QStringLiteral("e"));
        const QByteArray l = load.bytes(), f = frame.bytes();
        BitWriter p;
        p.byte(0x80 | 0x20 | 0x02);
        p.u16(2);
        p.u16(50);
        p.string(a.text(QStringLiteral("小球")));
        // After a reserved word come the all-events flags, which are the OR of the two records'
        // flags (0x0001 | 0x0002 = 0x0003). Each record is then its flags, a 32-bit code size and
        // the code, and a zero flags field ends the list.
        p.bytes(u16(0) + flags(0x0003) + flags(0x0001) + u32(quint32(l.size())) + l + flags(0x0002)
                + u32(quint32(f.size())) + f + flags(0));
        movie.tag(26, p.data());
        break;
    }
    case Case::Sprite: {
        // The sprite's inner tags hold a frame label, a script and a named placement of sprite 60.
        // Converting them means walking the tags inside sprite 61.
        Script s(a);
        s.push(QStringLiteral("内部")).op(0x26).gotoLabel(QStringLiteral("里面"));
        BitWriter place;
        place.byte(0x20 | 0x02);
        place.u16(1);
        place.u16(60);
        place.string(a.text(QStringLiteral("内层")));
        const QByteArray inner = tagBytes(43, a.cstring(QStringLiteral("里面"))) + tagBytes(12, s.bytes())
                               + tagBytes(26, place.data());
        raw(spriteTag(60));
        raw(spriteTag(61, inner, 2));
        break;
    }
    case Case::LoadVariables: {
        // ASCII only, but the text it loads is read as UTF-8 only from version 6 on.
        Script s(a);
        // All ASCII, yet raisedWhenItHelps expects version 6. The ASCII getURL2 rows in
        // `untouched`, which use other flag bytes, stay at version 5.
        s.push(QStringLiteral("data.txt")).push(QString()).rec(0x9a, QByteArray(1, char(0x80 | 0x40))).op(0x07);
        movie.tag(12, s.bytes());
        break;
    }
    case Case::LoadVariablesMethod: {
        Script s(a);
        // The method name appears only as a constant pool string, in lower case, and is still
        // expected to raise the movie.
        s.pool({QStringLiteral("data.txt"), QStringLiteral("loadvariables")}).op(0x07);
        movie.tag(12, s.bytes());
        break;
    }
    case Case::Version4Timeline: {
        // Version 4 scripts with nothing but strings, variables and timeline control.
        Script s(a);
        // A version 4 movie with GBK strings is raised and converted like version 5. The version 4
        // arithmetic row in `untouched` stays as it is.
        s.push(QStringLiteral("标题")).push(QStringLiteral("第三课")).op(0x1d).gotoLabel(QStringLiteral("开始"))
            .op(0x07);
        movie.tag(12, s.bytes());
        break;
    }
    }
    // Ends the last frame. bytes(compressed) decides whether readMovie later sees the 'F' or the
    // 'C' signature.
    movie.showFrame();
    return movie.bytes(compressed);
}

// ---- Reading movies back -----------------------------------------------------------------------

struct Parsed {
    QString problem;  // empty: fine
    int version = 0;
    QByteArray body;  // after the 8-byte header
};

Parsed readMovie(const QByteArray &swf)
{
    Parsed p;
    // The first byte is checked only for 'C' below. Bytes 1 and 2 must read "WS".
    if (swf.size() < 8 || swf.mid(1, 2) != "WS") {
        p.problem = QStringLiteral("no signature");
        return p;
    }
    p.version = quint8(swf[3]);
    // The declared length covers the whole movie including the 8-byte header, and for a compressed
    // movie it is the size after decompression.
    const quint32 length = quint32(quint8(swf[4]) | quint8(swf[5]) << 8 | quint8(swf[6]) << 16 | quint8(swf[7]) << 24);
    if (swf[0] == 'C') {
        // qUncompress expects the expected size as four big-endian bytes before the zlib stream. A
        // declared length of 300 gives n = 292, prefixed as 00 00 01 24.
        const quint32 n = length - 8;  // qUncompress wants the length first, big-endian
        QByteArray prefixed;
        prefixed.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        p.body = qUncompress(prefixed + swf.mid(8));
    } else {
        p.body = swf.mid(8);
    }
    // This one check covers both forms. A failed decompression leaves an empty body, which never
    // matches a declared length.
    if (quint32(p.body.size() + 8) != length)
        p.problem = QStringLiteral("header says %1 bytes, movie has %2").arg(length).arg(p.body.size() + 8);
    return p;
}

// Where the tags start in a movie's body: after the stage rectangle, frame rate and count.
qsizetype tagsStart(const QByteArray &body)
{
    // The RECT starts with a 5-bit field count. Four fields of that many bits follow, then
    // everything is rounded up to bytes and 2 bytes each of frame rate and frame count are added.
    // A count of 15 gives 5 + 60 = 65 bits, so 9 bytes plus 4, and the tags start at 13.
    const int rectBits = body.isEmpty() ? 0 : quint8(body[0]) >> 3;
    return (5 + 4 * rectBits + 7) / 8 + 4;
}

struct TagRecord {
    // The tag code, where its body starts after the 2- or 6-byte header, and one past its last
    // byte.
    int code = 0;
    qsizetype start = 0;  // body
    qsizetype end = 0;
};

// The tags in [begin, end); a problem if their lengths do not add up.
QList<TagRecord> readTags(const QByteArray &d, qsizetype begin, qsizetype end, QString *problem)
{
    QList<TagRecord> tags;
    qsizetype pos = begin;
    while (pos < end) {
        // Each guard turns a short read into a reported problem and returns the tags read so far.
        if (end - pos < 2) {
            *problem = QStringLiteral("cut tag header");
            return tags;
        }
        const quint16 head = quint16(quint8(d[pos]) | quint8(d[pos + 1]) << 8);
        qsizetype length = head & 0x3f, header = 2;
        if (length == 0x3f) {
            if (end - pos < 6) {
                *problem = QStringLiteral("cut long tag header");
                return tags;
            }
            length = qsizetype(quint32(quint8(d[pos + 2]) | quint8(d[pos + 3]) << 8 | quint8(d[pos + 4]) << 16
                                       | quint32(quint8(d[pos + 5])) << 24));
            header = 6;
        }
        // The length is checked against what remains of the enclosing span, the movie body or a
        // sprite, so no tag can reach past its parent.
        if (length > end - pos - header) {
            *problem = QStringLiteral("tag %1 runs past its parent").arg(head >> 6);
            return tags;
        }
        tags.append({head >> 6, pos + header, pos + header + length});
        pos += header + length;
        // The End tag stops the walk, and anything after it inside the span is not read.
        if ((head >> 6) == 0)
            break;
    }
    // A span that runs out before an End tag, or that holds no tags at all, is reported.
    if (tags.isEmpty() || tags.last().code != 0)
        *problem = QStringLiteral("no End tag");
    return tags;
}

struct ActionInfo {
    quint8 code = 0;
    qsizetype start = 0, end = 0;
    QByteArray payload;
};

// The actions of a block; a problem if lengths, branches or block sizes do not land on actions.
QList<ActionInfo> readActions(const QByteArray &d, qsizetype begin, qsizetype end, QString *problem)
{
    QList<ActionInfo> list;
    qsizetype pos = begin;
    while (pos < end) {
        ActionInfo a;
        a.code = quint8(d[pos]);
        a.start = pos;
        // The length field exists only for codes 0x80 and up. The guard makes sure its two bytes
        // are inside the block.
        if (a.code >= 0x80) {
            if (end - pos < 3) {
                *problem = QStringLiteral("cut action");
                return list;
            }
            const int length = quint8(d[pos + 1]) | quint8(d[pos + 2]) << 8;
            if (length > end - pos - 3) {
                *problem = QStringLiteral("action 0x%1 runs past its block").arg(a.code, 0, 16);
                return list;
            }
            a.payload = d.mid(pos + 3, length);
            a.end = pos + 3 + length;
        } else {
            a.end = pos + 1;
        }
        list.append(a);
        pos = a.end;
        // ActionEnd closes the block. Bytes after it are not read as actions.
        if (a.code == 0)
            break;
    }
    if (list.isEmpty() || list.last().code != 0)
        *problem = QStringLiteral("actions without ActionEnd");
    // A target is acceptable if it is the start of a read action or exactly the position just past
    // the last one read.
    auto boundary = [&](qsizetype p) {
        if (p == pos)
            return true;
        return std::any_of(list.cbegin(), list.cend(), [p](const ActionInfo &a) { return a.start == p; });
    };
    // Reads a 16-bit field of the payload, or -1 when the payload is too short to hold it.
    auto field = [](const QByteArray &payload, qsizetype at) {
        return at + 2 <= payload.size() ? int(quint8(payload[at]) | quint8(payload[at + 1]) << 8) : -1;
    };
    for (const ActionInfo &a : list) {
        QList<qsizetype> targets;
        // Jump and If offsets are signed and relative to the action's end: 0xfff0 read as qint16
        // steps 16 bytes back.
        if (a.code == 0x99 || a.code == 0x9d)
            targets.append(a.end + qint16(field(a.payload, 0)));
        if (a.code == 0x94)
            targets.append(a.end + field(a.payload, 0));
        // The body size is the last two payload bytes, and the body starts right after the action.
        if (a.code == 0x9b || a.code == 0x8e)
            targets.append(a.end + field(a.payload, a.payload.size() - 2));
        if (a.code == 0x8f) {
            // The sizes sit after the flag byte at offsets 1, 3 and 5, and the blocks follow one
            // another. An action ending at 20 with sizes 10, 6 and 4 gives targets 30, 36 and 40.
            const qsizetype t = a.end + field(a.payload, 1), c = t + field(a.payload, 3);
            targets << t << c << c + field(a.payload, 5);
        }
        // Every target has to be a boundary. When several miss, the last one found is reported.
        for (qsizetype t : targets)
            if (!boundary(t))
                *problem = QStringLiteral("action 0x%1 at %2 points into the middle of an action").arg(a.code, 0, 16)
                               .arg(a.start - begin);
    }
    return list;
}

// Declared ahead of its definition because checkMovie calls it, and it calls itself for sprites.
QString checkTags(const QByteArray &d, qsizetype begin, qsizetype end, int version, int depth);

// Skips bit fields: `count` fields of `width` bits after `prefixBits`, to the next byte.
class Bits {
public:
    // Reads bits most significant first, starting at byte `pos`. Bits past the end of the data
    // read as zero rather than being fetched.
    Bits(const QByteArray &d, qsizetype pos) : m_d(d), m_bit(pos * 8) {}
    quint32 take(int n)
    {
        quint32 v = 0;
        for (int i = 0; i < n; ++i, ++m_bit) {
            const qsizetype byte = m_bit / 8;
            const int b = byte < m_d.size() ? (quint8(m_d[byte]) >> (7 - m_bit % 8)) & 1 : 0;
            v = v << 1 | quint32(b);
        }
        return v;
    }
    // The current bit position rounded up to a whole byte: 111 bits taken from byte 0 give 14.
    qsizetype end() const { return (m_bit + 7) / 8; }

private:
    const QByteArray &m_d;
    qsizetype m_bit;
};

// Scale and rotate each come only if their flag bit is set, as a 5-bit width and two values. The
// translation always comes, with its own width.
qsizetype skipMatrixAt(const QByteArray &d, qsizetype pos)
{
    Bits b(d, pos);
    for (int part = 0; part < 2; ++part)
        if (b.take(1)) {
            const int n = int(b.take(5));
            b.take(n), b.take(n);
        }
    const int n = int(b.take(5));
    b.take(n), b.take(n);
    return b.end();
}

qsizetype skipColourTransformAt(const QByteArray &d, qsizetype pos)
{
    Bits b(d, pos);
    // Each present term set adds four fields of the shared width: 8 when both are set, 4 when one
    // is, 0 when neither is.
    const int fields = (b.take(1) ? 4 : 0) + (b.take(1) ? 4 : 0);
    const int n = int(b.take(4));
    for (int i = 0; i < fields; ++i)
        b.take(n);
    return b.end();
}

// The clip actions of a PlaceObject2: event flags of the movie's width, each record's size exact.
QString checkClipActions(const QByteArray &d, const TagRecord &t, int version)
{
    // Without the clip actions flag in the PlaceObject2 flags byte there is nothing here to check.
    const quint8 flags = quint8(d[t.start]);
    if (!(flags & 0x80))
        return {};
    // Skips the flags byte and the 2-byte depth, then each optional field in flag order: character
    // id, matrix, colour transform, ratio, the NUL-ended name, clip depth.
    qsizetype pos = t.start + 3;
    if (flags & 0x02)
        pos += 2;
    if (flags & 0x04)
        pos = skipMatrixAt(d, pos);
    if (flags & 0x08)
        pos = skipColourTransformAt(d, pos);
    if (flags & 0x10)
        pos += 2;
    if (flags & 0x20)
        pos = d.indexOf('\0', pos) + 1;
    if (flags & 0x40)
        pos += 2;
    // A reserved word and the all-events flags come before the records. The flags are 4 bytes from
    // version 6 and 2 before, so a version 5 movie skips 4 bytes here.
    const int width = version >= 6 ? 4 : 2;
    pos += 2 + width;
    for (;;) {
        if (t.end - pos < width)
            return QStringLiteral("cut clip action flags");
        quint32 events = 0;
        // Assembles the little-endian flags by starting from their highest byte.
        for (int i = width - 1; i >= 0; --i)
            events = events << 8 | quint8(d[pos + i]);
        pos += width;
        // Zero flags end the list, and the list has to end exactly at the tag's end.
        if (events == 0)
            return pos == t.end ? QString() : QStringLiteral("bytes after the clip actions");
        if (t.end - pos < 4)
            return QStringLiteral("cut clip action size");
        // The size counts only the action bytes after the 4-byte size field.
        const qsizetype size = qsizetype(quint8(d[pos]) | quint8(d[pos + 1]) << 8 | quint8(d[pos + 2]) << 16);
        pos += 4;
        if (size > t.end - pos)
            return QStringLiteral("clip action runs past its tag");
        QString problem;
        // Each record's code must be a complete block in its own right: ending in ActionEnd, with
        // every branch and block size landing on an action.
        readActions(d, pos, pos + size, &problem);
        if (!problem.isEmpty())
            return problem;
        pos += size;
    }
}

// The action list itself is thrown away; only the problem matters to callers.
QString checkActions(const QByteArray &d, qsizetype begin, qsizetype end)
{
    QString problem;
    readActions(d, begin, end, &problem);
    return problem;
}

// Walks a whole movie: every tag, action block, button and clip action record must add up.
QString checkMovie(const QByteArray &swf)
{
    const Parsed p = readMovie(swf);
    if (!p.problem.isEmpty())
        return p.problem;
    // Starts at depth 0 from the first tag after the header fields.
    return checkTags(p.body, tagsStart(p.body), p.body.size(), p.version, 0);
}

QString checkTags(const QByteArray &d, qsizetype begin, qsizetype end, int version, int depth)
{
    QString problem;
    // If the tags themselves do not add up, the loop stops before checking any of them and that
    // problem is returned.
    const QList<TagRecord> tags = readTags(d, begin, end, &problem);
    for (const TagRecord &t : tags) {
        if (!problem.isEmpty())
            break;
        switch (t.code) {
        case 12:
            problem = checkActions(d, t.start, t.end);
            break;
        case 59:
            // DoInitAction's code starts after its 2-byte sprite id.
            problem = checkActions(d, t.start + 2, t.end);
            break;
        case 26:
            problem = checkClipActions(d, t, version);
            break;
        case 39:
            // Sprites are walked only three levels deep, and anything nested further is not
            // checked.
            if (depth < 3)
                problem = checkTags(d, t.start + 4, t.end, version, depth + 1);
            break;
        case 34: {
            // Button id (2 bytes) and a flag byte come first. The action offset at t.start + 3
            // counts from its own position.
            const int offset = quint8(d[t.start + 3]) | quint8(d[t.start + 4]) << 8;
            if (offset == 0)
                break;
            qsizetype pos = t.start + 3 + offset;
            for (;;) {
                if (t.end - pos < 4)
                    return QStringLiteral("cut button condition");
                const int size = quint8(d[pos]) | quint8(d[pos + 1]) << 8;
                // A size of 0 marks the last condition, which runs to the end of the tag.
                const qsizetype next = size ? pos + size : t.end;
                if (next > t.end)
                    return QStringLiteral("button condition runs past its tag");
                problem = checkActions(d, pos + 4, next);
                // Stops at the first problem or after the last condition.
                if (!problem.isEmpty() || size == 0)
                    break;
                pos = next;
            }
            break;
        }
        default:
            break;
        }
    }
    return problem;
}

// A movie with one text field "角的度量" in a device font of the given family.
QByteArray deviceTextMovie(int version, const QByteArray &family, bool compressed = false)
{
    // The text is the same in every build. Only the family name's bytes differ, and they are
    // passed through unencoded.
    const Author a{version};
    swf::Movie movie(version, 200, 100);
    movie.place(movie.defineText(10, 10, 180, 40, a.text(QStringLiteral("角的度量")), {}, 16, {0, 0, 0}, family), 1);
    movie.showFrame();
    return movie.bytes(compressed);
}

// A movie with one DefineFont2 (48) or DefineFont3 (75) tag written here: id 1, the name as
// given (its terminator may be counted in), `glyphs` glyphs, and what follows the glyph count.
QByteArray fontTagMovie(int version, int code, const QByteArray &name, int glyphs, const QByteArray &after = {})
{
    swf::Movie movie(version, 200, 100);
    // Id 1, two zero bytes before the name's length byte, the name, and the glyph count. `after`
    // supplies the rest of the tag unchanged.
    movie.tag(code, u16(1) + QByteArray(2, '\0') + char(name.size()) + name + u16(glyphs) + after);
    movie.showFrame();
    return movie.bytes();
}

} // namespace

// Registers Case so it can be used as a QTest data column.
Q_DECLARE_METATYPE(Case)

class SwfRewriteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stringsBecomeUtf8_data()
    {
        QTest::addColumn<Case>("kind");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("edit text: font, variable, text") << Case::EditText << false;
        QTest::newRow("edit text with every field") << Case::EditTextAllFields << false;
        QTest::newRow("embedded font: name, codes, kerning") << Case::FontWithGlyphs << false;
        QTest::newRow("embedded Western font: byte codes") << Case::FontAnsiCodes << false;
        QTest::newRow("font info: name, codes") << Case::FontInfo << false;
        QTest::newRow("font info of a Western font") << Case::FontInfoAnsi << false;
        QTest::newRow("frame labels") << Case::FrameLabel << false;
        QTest::newRow("placed object name after matrix and colour") << Case::PlacedName << false;
        QTest::newRow("exported and imported names") << Case::Assets << false;
        QTest::newRow("constant pool, push, get url, set target, goto label") << Case::ScriptStrings << false;
        QTest::newRow("functions, try, with: names and sizes") << Case::Functions << false;
        QTest::newRow("branches forward, backward, to the end") << Case::Branches << false;
        QTest::newRow("wait for frame skips actions, not bytes") << Case::WaitForFrame << false;
        QTest::newRow("init action") << Case::InitAction << false;
        QTest::newRow("button actions") << Case::Button << false;
        QTest::newRow("button condition actions and their sizes") << Case::Button2 << false;
        QTest::newRow("clip actions: sizes and wider event flags") << Case::ClipActions << false;
        QTest::newRow("sprite: label, script and name inside") << Case::Sprite << false;
        // The compressed rows are compared with the uncompressed version 6 build, so the rewriter
        // must decompress and write the result out uncompressed.
        QTest::newRow("compressed movie") << Case::Functions << true;
        QTest::newRow("compressed clip actions") << Case::ClipActions << true;
    }

    void stringsBecomeUtf8()
    {
        QFETCH(Case, kind);
        QFETCH(bool, compressed);
        const QByteArray legacy = buildCase(kind, 5, compressed);
        const QByteArray expected = buildCase(kind, 6);
        // Guards against a case where both versions build the same bytes and the comparison would
        // prove nothing.
        QVERIFY(legacy != expected);
        const QByteArray out = player::adaptLegacyMovie(legacy);
        // Comparing hex text shows the first differing byte when the test fails.
        QCOMPARE(out.toHex(' '), expected.toHex(' '));
        QCOMPARE(checkMovie(out), QString());
        // An uncompressed signature and version 6 in the header.
        QCOMPARE(out.left(4), QByteArray("FWS\x06", 4));
    }

    // Movies that are raised without a string to convert, or only when it is safe.
    void raisedWhenItHelps_data()
    {
        QTest::addColumn<Case>("kind");
        QTest::addColumn<int>("version");
        QTest::newRow("loadVariables in version 5") << Case::LoadVariables << 5;
        QTest::newRow("loadVariables method in version 5") << Case::LoadVariablesMethod << 5;
        QTest::newRow("version 4, timeline control only") << Case::Version4Timeline << 4;
        QTest::newRow("version 3 edit text") << Case::EditText << 3;
    }

    void raisedWhenItHelps()
    {
        QFETCH(Case, kind);
        QFETCH(int, version);
        // A movie raised without any string to convert must still equal the version 6 build, byte
        // for byte.
        const QByteArray out = player::adaptLegacyMovie(buildCase(kind, version));
        QByteArray expected = buildCase(kind, 6);
        QCOMPARE(out.toHex(' '), expected.toHex(' '));
    }

    void untouched_data()
    {
        QTest::addColumn<QByteArray>("movie");
        // Changes only the version byte, so GBK bytes sit in a movie that claims version 6 or
        // later. They must be left alone.
        auto withVersion = [](QByteArray m, int v) {
            m[3] = char(v);
            return m;
        };
        const QByteArray edit5 = buildCase(Case::EditText, 5);
        const QByteArray script5 = buildCase(Case::Functions, 5);

        QTest::newRow("version 6 with GBK bytes") << withVersion(edit5, 6);
        QTest::newRow("version 7") << withVersion(script5, 7);
        QTest::newRow("version 8 compressed") << withVersion(buildCase(Case::Functions, 5, true), 8);
        QTest::newRow("version 6 written by a version 6 tool") << buildCase(Case::ClipActions, 6);
        // Nothing in this movie needs converting, so it stays version 5.
        QTest::newRow("ASCII only") << swf::solidMovie({1, 2, 3}, 5);
        {
            swf::Movie m(5, 100, 100);
            m.frameLabel("start");
            m.doAction(swf::Actions().pushString("title").pushString("Lesson 1").setVariable().stop());
            m.showFrame();
            QTest::newRow("ASCII script and labels") << m.bytes();
        }
        {
            // GetURL2 that opens a page or loads a movie, not variables
            const Author a{5};
            Script s(a);
            s.push(QStringLiteral("page.html")).push(QStringLiteral("_blank")).rec(0x9a, QByteArray(1, char(0x01)))
                .push(QStringLiteral("clip.swf")).push(QStringLiteral("holder")).rec(0x9a, QByteArray(1, char(0x40)));
            swf::Movie m(5, 100, 100);
            m.tag(12, s.bytes());
            m.showFrame();
            QTest::newRow("ASCII getURL2 without variables") << m.bytes();
        }
        {
            swf::Movie m(5, 100, 100);
            // Bytes that are Latin-1 text, which the row expects the rewriter to leave alone.
            m.doAction(swf::Actions().pushString("title").pushString("caf\xe9 cr\xe8me").setVariable());
            m.showFrame();
            QTest::newRow("Latin-1 text is no GBK") << m.bytes();
        }
        {
            // Version 4 arithmetic: "" + 1 is 1 there and NaN later; the movie stays version 4.
            const Author a{4};
            Script s(a);
            s.push(QStringLiteral("答案")).op(0x1c).push(QStringLiteral("1")).op(0x0a).op(0x26);
            swf::Movie m(4, 100, 100);
            m.tag(12, s.bytes());
            m.showFrame();
            QTest::newRow("version 4 arithmetic") << m.bytes();
        }

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << edit5.left(8);
        QTest::newRow("not a movie") << QByteArray("GIF89a\x01\x00\x01\x00", 10);
        // The header still declares the full length, so the cut body no longer matches it.
        QTest::newRow("truncated") << edit5.left(edit5.size() - 5);
        QTest::newRow("compressed, truncated") << buildCase(Case::EditText, 5, true).chopped(6);
        {
            QByteArray m = edit5;
            // Raises the low byte of the declared length by one. Lowering it by two afterwards
            // leaves it one less than the real length.
            m[4] = char(quint8(m[4]) + 1);
            QTest::newRow("declared length too long") << m;
            m[4] = char(quint8(m[4]) - 2);
            QTest::newRow("declared length too short") << m;
        }
        {
            QByteArray m = QByteArray("FWS\x05", 4) + u32(40) + QByteArray::fromHex("deadbeef00ff00ff00ff13371337ffffffffffffffffffff1234567890abcdef0102");
            // Cut to exactly the 40 bytes the header declares, so the length matches but the bytes
            // after the header are no valid stage and tags.
            m = m.left(40);
            QTest::newRow("garbage after the header") << m;
        }
        {
            QByteArray m = buildCase(Case::EditText, 5, true);
            // Flips bits in every third byte from 14 on, which damages the zlib stream.
            for (int i = 14; i < m.size(); i += 3)
                m[i] = char(m[i] ^ 0x5a);
            QTest::newRow("bad zlib stream") << m;
        }
        QTest::newRow("compressed with junk after the stream") << buildCase(Case::EditText, 5, true) + "junk";
        QTest::newRow("compressed, absurd length") << [&] {
            QByteArray m = buildCase(Case::EditText, 5, true);
            // Setting the top byte of the declared length to 0x7f claims over two thousand million
            // bytes after decompression.
            m[7] = char(0x7f);
            return m;
        }();

        // Scripts that cannot be rewritten safely.
        const Author a{5};
        auto scriptMovie = [&](const QByteArray &code) {
            swf::Movie m(5, 100, 100);
            m.tag(12, code);
            m.showFrame();
            return m.bytes();
        };
        // A push of a GBK string without ActionEnd, reused in the rows below to give the block a
        // string worth converting.
        const QByteArray push = Script(a).push(QStringLiteral("角的度量")).bytes(false);
        QTest::newRow("branch into the middle of an action")
            << scriptMovie(QByteArray("\x99\x02\x00\x02\x00", 5) + push + QByteArray(1, '\0'));
        QTest::newRow("branch before the block")
            << scriptMovie(push + QByteArray("\x99\x02\x00\x00\xff", 5) + QByteArray(1, '\0'));
        QTest::newRow("branch past the block")
            << scriptMovie(push + QByteArray("\x99\x02\x00\x10\x00", 5) + QByteArray(1, '\0'));
        QTest::newRow("function body past the block")
            << scriptMovie(QByteArray("\x9b\x05\x00\x00\x00\x00\x40\x00", 8) + push + QByteArray(1, '\0'));
        QTest::newRow("unknown push type")
            << scriptMovie(QByteArray("\x96\x02\x00\x0b\x00", 5) + push + QByteArray(1, '\0'));
        QTest::newRow("string without terminator")
            << scriptMovie(push + QByteArray("\x8c\x02\x00", 3) + gbk(QStringLiteral("角")) + QByteArray(1, '\0'));
        // The push claims a 64-byte payload, far more than the tag holds.
        QTest::newRow("action length past the tag") << scriptMovie(push + QByteArray("\x96\x40\x00\x00", 4));
        {
            // A branch over a long string: the offset would leave the range of 16 bits.
            Script s(a);
            // 16000 characters at three UTF-8 bytes each make 48000 bytes, more than the 32767 a
            // signed branch offset can span.
            s.ifTrue(QStringLiteral("e")).push(QString(16000, QChar(0x89d2))).label(QStringLiteral("e")).op(0x07);
            QTest::newRow("branch offset overflows") << scriptMovie(s.bytes());
        }
        {
            Script s(a);
            // 30000 characters at three UTF-8 bytes each make 90000 bytes, more than a 16-bit
            // action length can hold.
            s.push(QString(30000, QChar(0x89d2)));
            QTest::newRow("action length overflows") << scriptMovie(s.bytes());
        }
        {
            // The label ends up inside four levels of sprites: three from spriteTag and one from
            // the outer tag 39.
            QByteArray nested = tagBytes(43, gbk(QStringLiteral("深")) + '\0');
            for (int i = 0; i < 3; ++i)
                nested = spriteTag(100 + i, nested);
            swf::Movie m(5, 100, 100);
            m.tag(39, spriteBody(99, nested));
            m.showFrame();
            QTest::newRow("sprites nested too deep") << m.bytes();
        }
        {
            swf::Movie m(5, 100, 100);
            // A flags byte asking for clip actions, depth 1, a reserved word and 16-bit all-events
            // flags, then a record of 16-bit flags whose size of 50 exceeds the push that follows.
            m.tag(26, QByteArray("\x80\x01\x00", 3) + u16(0) + u16(1) + u16(1) + u32(50) + push);
            m.showFrame();
            QTest::newRow("clip action size past the tag") << m.bytes();
        }
        {
            swf::Movie m(5, 100, 100);
            // A button action offset of 90 points past the end of this short tag.
            m.tag(34, u16(1) + QByteArray(1, '\0') + u16(90) + push);
            m.showFrame();
            QTest::newRow("button action offset past the tag") << m.bytes();
        }
    }

    void untouched()
    {
        QFETCH(QByteArray, movie);
        const QByteArray out = player::adaptLegacyMovie(movie);
        // Left untouched means the very same bytes come back.
        QVERIFY(out == movie);
    }

    // Device fonts of the generic families get names that the program's font configuration maps
    // to Chinese faces, in movies of every version; nothing else in the movie changes.
    void genericDeviceFontsNamed_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("version 6, _sans") << deviceTextMovie(6, "_sans") << deviceTextMovie(6, "Zandari Sans");
        QTest::newRow("version 7, _serif") << deviceTextMovie(7, "_serif") << deviceTextMovie(7, "Zandari Serif");
        QTest::newRow("version 8 compressed, _typewriter")
            << deviceTextMovie(8, "_typewriter", true) << deviceTextMovie(8, "Zandari Typewriter");
        // A legacy GBK movie is converted to version 6 and gets the family name in the same pass.
        QTest::newRow("version 5 GBK text, _sans: converted and named")
            << deviceTextMovie(5, "_sans") << deviceTextMovie(6, "Zandari Sans");
        QTest::newRow("version 5 compressed, _serif")
            << deviceTextMovie(5, "_serif", true) << deviceTextMovie(6, "Zandari Serif");
        // When the name's length counts a terminator, the new name is written in the same form,
        // with the terminator counted.
        QTest::newRow("name counted with its terminator")
            << fontTagMovie(6, 48, QByteArray("_sans\0", 6), 0, u16(0))
            << fontTagMovie(6, 48, QByteArray("Zandari Sans\0", 13), 0, u16(0));
        QTest::newRow("DefineFont3") << fontTagMovie(8, 75, "_serif", 0) << fontTagMovie(8, 75, "Zandari Serif", 0);
    }

    void genericDeviceFontsNamed()
    {
        QFETCH(QByteArray, movie);
        QFETCH(QByteArray, expected);
        QVERIFY(movie != expected);
        const QByteArray out = player::adaptLegacyMovie(movie);
        QCOMPARE(out.toHex(' '), expected.toHex(' '));
        QCOMPARE(checkMovie(out), QString());
    }

    void otherFontsKeepTheirNames_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::newRow("named family") << deviceTextMovie(6, QStringLiteral("宋体").toUtf8());
        QTest::newRow("Western family") << deviceTextMovie(6, "Arial");
        // Matching is exact and case-sensitive: a longer name or another capitalisation is left
        // alone.
        QTest::newRow("a longer name") << deviceTextMovie(6, "_sans2");
        QTest::newRow("other case") << deviceTextMovie(6, "_Sans");
        // Text in an embedded font is drawn with the movie's own glyphs, whatever its name.
        QTest::newRow("embedded font named _sans") << fontTagMovie(6, 48, "_sans", 1, u16(4) + u16(6) + QByteArray(2, '\0') + u16('A'));
        QTest::newRow("font tag cut off in its name") << [] {
            swf::Movie movie(6, 200, 100);
            // The length byte claims 10 bytes, but the tag ends after the five bytes of "_sans".
            movie.tag(48, u16(1) + QByteArray(2, '\0') + char(10) + QByteArray("_sans"));
            movie.showFrame();
            return movie.bytes();
        }();
        QTest::newRow("compressed, nothing to name") << deviceTextMovie(6, "Arial", true);
    }

    void otherFontsKeepTheirNames()
    {
        QFETCH(QByteArray, movie);
        QVERIFY(player::adaptLegacyMovie(movie) == movie);
    }

    // Each branch and each block size of the rewritten code refers to the same action as before,
    // counted in actions: the bytes in between have grown.
    void branchesLandOnTheSameAction_data()
    {
        QTest::addColumn<Case>("kind");
        QTest::newRow("branches") << Case::Branches;
        QTest::newRow("functions, try, with") << Case::Functions;
    }

    void branchesLandOnTheSameAction()
    {
        QFETCH(Case, kind);
        // Maps each branch and function to a pair of action indexes: its own and its target's. A
        // target that is not on an action gets -1.
        auto targets = [](const QByteArray &swf) {
            const Parsed p = readMovie(swf);
            QString problem;
            const QList<TagRecord> tags = readTags(p.body, tagsStart(p.body), p.body.size(), &problem);
            QList<QPair<int, int>> result;  // (action index, target index)
            for (const TagRecord &t : tags) {
                if (t.code != 12)
                    continue;
                const QList<ActionInfo> actions = readActions(p.body, t.start, t.end, &problem);
                auto indexOf = [&](qsizetype pos) {
                    for (int i = 0; i < actions.size(); ++i)
                        if (actions[i].start == pos)
                            return i;
                    // The position just past the last action counts as index actions.size().
                    return pos == actions.last().end ? int(actions.size()) : -1;
                };
                for (int i = 0; i < actions.size(); ++i) {
                    const ActionInfo &a = actions[i];
                    // The last two payload bytes, which hold the body size of a function action.
                    const int f = a.payload.size() >= 2 ? quint8(a.payload[a.payload.size() - 2])
                                                              | quint8(a.payload[a.payload.size() - 1]) << 8
                                                        : 0;
                    if (a.code == 0x99 || a.code == 0x9d)
                        result.append({i, indexOf(a.end + qint16(quint8(a.payload[0]) | quint8(a.payload[1]) << 8))});
                    else if (a.code == 0x9b || a.code == 0x8e)
                        result.append({i, indexOf(a.end + f)});
                }
            }
            return result;
        };
        const QByteArray legacy = buildCase(kind, 5);
        const QList<QPair<int, int>> before = targets(legacy);
        const QList<QPair<int, int>> after = targets(player::adaptLegacyMovie(legacy));
        QVERIFY(!before.isEmpty());
        // The same pairs mean every branch and body still ends on the same action, even though the
        // byte offsets grew.
        QCOMPARE(after, before);
        for (const auto &[action, target] : after)
            QVERIFY(target >= 0);
    }

    void textFilesAsUtf8_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");  // empty: handed on as it is
        // An empty `expected` means gbkTextAsUtf8 must return no value and leave the text for the
        // caller as it is.
        const QString lesson = QStringLiteral("title=角的度量&answer=90°&next=第二课\r\n");
        QTest::newRow("GBK") << gbk(lesson) << lesson;
        QTest::newRow("GBK with a euro sign (code page 936)") << QByteArray("price=\x80 5") << QStringLiteral("price=€ 5");
        QTest::newRow("UTF-8") << lesson.toUtf8() << QString();
        QTest::newRow("UTF-8 with BOM") << "\xef\xbb\xbf" + lesson.toUtf8() << QString();
        QTest::newRow("ASCII") << QByteArray("a=1&b=2") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        // A lone trailing lead byte means the text is not taken as GBK.
        QTest::newRow("GBK cut in a character") << gbk(lesson) + QByteArray("\xbd") << QString();
        QTest::newRow("Latin-1") << QByteArray("name=caf\xe9 au lait") << QString();
        QTest::newRow("binary") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452fffe00ff") << QString();
        QTest::newRow("user-defined GBK area") << QByteArray("x=\xaa\xa1") << QString();
    }

    void textFilesAsUtf8()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        const std::optional<QByteArray> out = player::gbkTextAsUtf8(text);
        if (expected.isEmpty()) {
            QVERIFY(!out);
        } else {
            QVERIFY(out);
            QCOMPARE(QString::fromUtf8(*out), expected);
        }
    }

    // Damaged copies of a rich movie never crash the rewriter and never come back broken: either
    // unchanged, or a movie whose every length adds up.
    void damagedMoviesComeBackIntactOrUnchanged()
    {
        swf::Movie shell(5, 200, 100);
        shell.setBackground({255, 255, 255});
        shell.showFrame();
        // chopped(4) removes the final ShowFrame and End headers, 2 bytes each, and keeps the
        // header, stage and background for reuse.
        const QByteArray head = shell.bytes().chopped(4);  // without ShowFrame and End
        QByteArray movie;
        for (Case c : {Case::Functions, Case::Button2, Case::ClipActions, Case::Sprite, Case::FontWithGlyphs,
                       Case::EditTextAllFields, Case::PlacedName, Case::Button}) {
            const QByteArray one = buildCase(c, 5);  // same header and background
            // Each case's tags between the shared head and its own final ShowFrame and End,
            // appended into one rich body.
            movie += one.mid(head.size(), one.size() - head.size() - 4);
        }
        auto finish = [&](QByteArray tags) {
            // Adds the ShowFrame and End back and writes the new total size into the length field,
            // least significant byte first.
            QByteArray m = head + tags + tagBytes(1, {}) + u16(0);
            const quint32 n = quint32(m.size());
            for (int i = 0; i < 4; ++i)
                m[4 + i] = char(n >> (8 * i));
            return m;
        };
        const QByteArray whole = finish(movie);
        const QByteArray converted = player::adaptLegacyMovie(whole);
        // The combined movie has GBK strings, so an undamaged copy must be converted and must pass
        // checkMovie.
        QVERIFY(converted != whole);
        QCOMPARE(checkMovie(converted), QString());

        int changed = 0;
        // Unchanged output passes. Changed output must pass checkMovie and start with "FWS" and
        // version 6. `changed` counts how often the rewriter produced changed output.
        auto check = [&](const QByteArray &damaged, const char *what, int n) {
            const QByteArray out = player::adaptLegacyMovie(damaged);
            if (out == damaged)
                return true;
            ++changed;
            const QString problem = checkMovie(out);
            if (!problem.isEmpty() || out.left(4) != QByteArray("FWS\x06", 4)) {
                qWarning("%s %d: %s", what, n, qPrintable(problem));
                return false;
            }
            return true;
        };
        // Cut short anywhere, with the header's length made to match.
        for (qsizetype cut = 8; cut < whole.size(); ++cut) {
            QByteArray m = whole.left(cut);
            const quint32 n = quint32(m.size());
            for (int i = 0; i < 4; ++i)
                m[4 + i] = char(n >> (8 * i));
            QVERIFY(check(m, "cut at", int(cut)));
        }
        // Random bytes changed after the header.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 4000; ++round) {
            QByteArray m = whole;
            const int edits = 1 + random.bounded(4);
            // One to four random bytes anywhere after the header.
            for (int e = 0; e < edits; ++e)
                m[8 + random.bounded(int(m.size()) - 8)] = char(random.bounded(256));
            QVERIFY(check(m, "round", round));
        }
        // Without any changed outputs the check would only have seen untouched movies.
        QVERIFY(changed > 0);  // damage in the shapes and glyphs leaves movies that still convert
    }
};

QTEST_GUILESS_MAIN(SwfRewriteTest)
#include "tst_swfrewrite.moc"
