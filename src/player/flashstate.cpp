// Persisted-state stream of the movie control.
//
// Layout (all numbers little-endian):
//   "gUfU"                          signature
//   u32 0x00000300                  version
//   u32 0x0040'wwww, u32 0x0040'hhhh extent in HIMETRIC in the low halves
//   19 values, each a u16 variant type followed by its data:
//     8  (string)   u32 byte count including the 2-byte terminator, UTF-16LE text, u16 0
//     11 (boolean)  u16, -1 for on and 0 for off (SeamlessTabbing writes 1 for on)
//     13 (object)   16 bytes
//
// The decoder checks every byte it consumes against the end of the input before reading it, so
// a corrupt or hostile stream can neither make it read out of bounds nor allocate more than the
// input's own size.

#include "player/flashstate.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace player {

namespace {

constexpr char Signature[4] = {'g', 'U', 'f', 'U'};
constexpr quint32 Version = 0x300;
constexpr quint16 ExtentTag = 0x0040;

constexpr quint16 VtString = 8;
constexpr quint16 VtBool = 11;
constexpr quint16 VtObject = 13;

constexpr quint16 BoolOn = 0xFFFF;  // VARIANT_BOOL true
constexpr quint16 BoolOff = 0;
constexpr quint16 SeamlessOn = 1;   // the control stores SeamlessTabbing as 1, not -1

constexpr qsizetype ObjectSize = 16;

enum class Kind { String, Bool, SeamlessBool, Object };

struct Field {
    const char *name;
    Kind kind;
    QString FlashSettings::*text = nullptr;
    bool FlashSettings::*flag = nullptr;
};

// The 19 values in stream order.
const Field Fields[] = {
    {"FlashVars", Kind::String, &FlashSettings::flashVars},
    {"Movie", Kind::String, &FlashSettings::movie},
    {"Src", Kind::String, &FlashSettings::src},
    {"WMode", Kind::String, &FlashSettings::wmode},
    {"Play", Kind::Bool, nullptr, &FlashSettings::play},
    {"Loop", Kind::Bool, nullptr, &FlashSettings::loop},
    {"Quality", Kind::String, &FlashSettings::quality},
    {"SAlign", Kind::String, &FlashSettings::salign},
    {"Menu", Kind::Bool, nullptr, &FlashSettings::menu},
    {"Base", Kind::String, &FlashSettings::base},
    {"AllowScriptAccess", Kind::String, &FlashSettings::allowScriptAccess},
    {"Scale", Kind::String, &FlashSettings::scale},
    {"DeviceFont", Kind::Bool, nullptr, &FlashSettings::deviceFont},
    {"EmbedMovie", Kind::Bool, nullptr, &FlashSettings::embedMovie},
    {"BGColor", Kind::String, &FlashSettings::bgColor},
    {"SWRemote", Kind::String, &FlashSettings::swRemote},
    {"MovieData", Kind::String, &FlashSettings::movieData},
    {"object", Kind::Object},
    {"SeamlessTabbing", Kind::SeamlessBool, nullptr, &FlashSettings::seamlessTabbing},
};

quint16 variantType(Kind kind)
{
    switch (kind) {
    case Kind::String: return VtString;
    case Kind::Bool:
    case Kind::SeamlessBool: return VtBool;
    case Kind::Object: return VtObject;
    }
    return 0;
}

void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Bounds-checked little-endian reader over the input. Every read first checks that the bytes
// are there; nothing is read past the end.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.data())), m_size(bytes.size()) {}

    qsizetype pos() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }
    bool has(qsizetype n) const { return n >= 0 && n <= remaining(); }

    bool u16(quint16 *v)
    {
        if (!has(2))
            return false;
        *v = qFromLittleEndian<quint16>(m_data + m_pos);
        m_pos += 2;
        return true;
    }

    bool u32(quint32 *v)
    {
        if (!has(4))
            return false;
        *v = qFromLittleEndian<quint32>(m_data + m_pos);
        m_pos += 4;
        return true;
    }

    // Returns a pointer to the next n bytes and steps over them, or nullptr if fewer remain.
    const uchar *take(qsizetype n)
    {
        if (!has(n))
            return nullptr;
        const uchar *p = m_data + m_pos;
        m_pos += n;
        return p;
    }

private:
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace

quint16 twipsToHimetric(int twips)
{
    // 1 inch = 1440 twips = 2540 HIMETRIC, so HIMETRIC = twips * 127 / 72, rounded half up.
    // Values outside the 16-bit range the stream can hold are clamped.
    if (twips <= 0)
        return 0;
    const qint64 himetric = (qint64(twips) * 127 + 36) / 72;
    return quint16(qMin<qint64>(himetric, std::numeric_limits<quint16>::max()));
}

QByteArray encodeFlashState(const FlashSettings &settings)
{
    QByteArray out;
    out.reserve(200);
    out.append(Signature, sizeof Signature);
    putU32(out, Version);
    putU32(out, quint32(ExtentTag) << 16 | settings.extentWidth);
    putU32(out, quint32(ExtentTag) << 16 | settings.extentHeight);

    for (const Field &field : Fields) {
        putU16(out, variantType(field.kind));
        switch (field.kind) {
        case Kind::String: {
            const QString &text = settings.*field.text;
            // The byte count is 32 bits wide; any real setting is a few hundred bytes at most.
            Q_ASSERT(text.size() < (std::numeric_limits<quint32>::max() - 2) / 2);
            putU32(out, quint32(text.size() * 2 + 2));
            for (QChar c : text)
                putU16(out, c.unicode());
            putU16(out, 0);
            break;
        }
        case Kind::Bool:
            putU16(out, settings.*field.flag ? BoolOn : BoolOff);
            break;
        case Kind::SeamlessBool:
            putU16(out, settings.*field.flag ? SeamlessOn : BoolOff);
            break;
        case Kind::Object: {
            // Always exactly 16 bytes: a shorter value is padded with zeros, a longer one cut.
            Q_ASSERT(settings.object.size() == ObjectSize);
            QByteArray object = settings.object.left(ObjectSize);
            object.resize(ObjectSize, '\0');
            out.append(object);
            break;
        }
        }
    }
    return out;
}

std::optional<FlashSettings> decodeFlashState(QByteArrayView bytes, QString *error)
{
    Reader in(bytes);
    const auto fail = [&](qsizetype at, const QString &what) -> std::optional<FlashSettings> {
        if (error)
            *error = QStringLiteral("offset %1: %2").arg(at).arg(what);
        return std::nullopt;
    };

    FlashSettings settings;

    const uchar *signature = in.take(sizeof Signature);
    if (!signature)
        return fail(0, QStringLiteral("stream too short for the signature"));
    if (std::memcmp(signature, Signature, sizeof Signature) != 0)
        return fail(0, QStringLiteral("bad signature"));

    quint32 word = 0;
    if (!in.u32(&word))
        return fail(in.pos(), QStringLiteral("stream ends in the version word"));
    if (word != Version)
        return fail(in.pos() - 4, QStringLiteral("unsupported version 0x%1").arg(word, 0, 16));

    quint16 *extents[2] = {&settings.extentWidth, &settings.extentHeight};
    for (quint16 *extent : extents) {
        if (!in.u32(&word))
            return fail(in.pos(), QStringLiteral("stream ends in the extent"));
        if (word >> 16 != ExtentTag)
            return fail(in.pos() - 4, QStringLiteral("bad extent word 0x%1").arg(word, 8, 16, QChar(u'0')));
        *extent = quint16(word & 0xFFFF);
    }

    for (const Field &field : Fields) {
        const QLatin1StringView name(field.name);
        const qsizetype at = in.pos();
        quint16 type = 0;
        if (!in.u16(&type))
            return fail(at, QStringLiteral("stream ends before %1").arg(name));
        if (type != variantType(field.kind))
            return fail(at, QStringLiteral("%1 has variant type %2, expected %3")
                                .arg(name).arg(type).arg(variantType(field.kind)));

        switch (field.kind) {
        case Kind::String: {
            quint32 count = 0;
            if (!in.u32(&count))
                return fail(in.pos(), QStringLiteral("stream ends in the length of %1").arg(name));
            if (count < 2 || count % 2 != 0)
                return fail(in.pos() - 4, QStringLiteral("%1 has bad byte count %2").arg(name).arg(count));
            // Checked against what is left before anything is allocated for the text.
            if (!in.has(qsizetype(count)))
                return fail(in.pos() - 4, QStringLiteral("%1 byte count %2 exceeds the %3 bytes left")
                                              .arg(name).arg(count).arg(in.remaining()));
            const uchar *text = in.take(qsizetype(count));
            const qsizetype chars = qsizetype(count / 2) - 1;
            if (qFromLittleEndian<quint16>(text + chars * 2) != 0)
                return fail(in.pos() - 2, QStringLiteral("%1 is not terminated").arg(name));
            QString value(chars, Qt::Uninitialized);
            QChar *dst = value.data();
            for (qsizetype i = 0; i < chars; ++i)
                dst[i] = QChar(qFromLittleEndian<quint16>(text + i * 2));
            settings.*field.text = value;
            break;
        }
        case Kind::Bool:
        case Kind::SeamlessBool: {
            quint16 value = 0;
            if (!in.u16(&value))
                return fail(in.pos(), QStringLiteral("stream ends in %1").arg(name));
            // Any VARIANT_BOOL spelling is taken; 1 only where the control itself writes it.
            const bool ok = value == BoolOff || value == BoolOn
                            || (field.kind == Kind::SeamlessBool && value == SeamlessOn);
            if (!ok)
                return fail(in.pos() - 2, QStringLiteral("%1 has bad boolean 0x%2").arg(name).arg(value, 0, 16));
            settings.*field.flag = value != BoolOff;
            break;
        }
        case Kind::Object: {
            const uchar *object = in.take(ObjectSize);
            if (!object)
                return fail(in.pos(), QStringLiteral("stream ends in the object value"));
            settings.object = QByteArray(reinterpret_cast<const char *>(object), ObjectSize);
            break;
        }
        }
    }

    if (in.remaining() != 0)
        return fail(in.pos(), QStringLiteral("%1 trailing bytes").arg(in.remaining()));
    if (error)
        error->clear();
    return settings;
}

} // namespace player
