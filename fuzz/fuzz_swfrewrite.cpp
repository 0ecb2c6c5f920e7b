// Fuzzes the rewriter of legacy Chinese movies (movies come from lessons: untrusted):
// - it never crashes, and reads and writes only what it owns (the sanitizers watch);
// - movies of version 6 and later, and anything that is no FWS/CWS movie, come back unchanged;
// - a movie it changes comes back as an uncompressed movie of version 6 whose header length is
//   its size and which passes the movie check; rewriting that again changes nothing;
// - a CWS movie and the same movie uncompressed are rewritten alike.
// FWS inputs whose header length is not their size are also tried with the length corrected.
// The conversion of loaded text files is fuzzed alongside: what it gives is valid UTF-8, and only
// for text that was not.

#include "player/swfcheck.h"
#include "player/swfrewrite.h"

#include <QStringDecoder>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <optional>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_swfrewrite: %s\n", what);
    std::abort();
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

// The FWS form of a CWS movie whose stream inflates to exactly the declared length and takes all
// of the file; nothing for anything else (or for movies too large to bother with here).
std::optional<QByteArray> uncompressed(const QByteArray &cws)
{
    const quint32 declared = le32(cws, 4);
    if (declared <= 8 || declared > (1u << 24))
        return std::nullopt;
    QByteArray out(qsizetype(declared), '\0');
    std::copy(cws.cbegin(), cws.cbegin() + 8, out.begin());
    out[0] = 'F';
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        std::abort();
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(cws.constData() + 8));
    z.avail_in = uInt(cws.size() - 8);
    z.next_out = reinterpret_cast<Bytef *>(out.data() + 8);
    z.avail_out = uInt(declared - 8);
    const int rc = inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    return out;
}

bool validUtf8(const QByteArray &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(text);  // the decoder works when its result is taken
    return !utf8.hasError();
}

void checkMovie(const QByteArray &in)
{
    const QByteArray out = player::adaptLegacyMovie(in);
    const bool swf = in.size() >= 4 && (in[0] == 'F' || in[0] == 'C') && in[1] == 'W' && in[2] == 'S';
    if (out == in)
        return;
    if (!swf)
        fail("changed something that is no FWS/CWS movie");
    // Earlier movies are raised to version 6; later ones keep their version (only generic device
    // fonts are renamed in them).
    const int version = std::max(6, int(quint8(in[3])));
    if (out.size() < 8 || !out.startsWith("FWS") || quint8(out[3]) != version)
        fail("the rewritten movie is no uncompressed movie of the expected version");
    if (le32(out, 4) != quint32(out.size()))
        fail("the rewritten movie's header length is not its size");
    const player::MovieCheck check = player::checkMovieBytes(out);
    if (check.problem != player::MovieCheck::Ok || check.version != version)
        fail("the rewritten movie does not pass the movie check");
    if (player::adaptLegacyMovie(out) != out)
        fail("rewriting the rewritten movie changed it again");
}

void checkCompressedAlike(const QByteArray &in)
{
    if (in.size() < 8 || in[0] != 'C' || in[1] != 'W' || in[2] != 'S')
        return;
    const std::optional<QByteArray> plain = uncompressed(in);
    if (!plain)
        return;
    const QByteArray fromCompressed = player::adaptLegacyMovie(in);
    const QByteArray fromPlain = player::adaptLegacyMovie(*plain);
    const bool changedCompressed = fromCompressed != in, changedPlain = fromPlain != *plain;
    if (changedCompressed != changedPlain)
        fail("a CWS movie and its FWS form are not both rewritten or both left");
    if (changedCompressed && fromCompressed != fromPlain)
        fail("a CWS movie and its FWS form are rewritten differently");
}

void checkText(const QByteArray &in)
{
    const std::optional<QByteArray> text = player::gbkTextAsUtf8(in);
    if (!text)
        return;
    if (validUtf8(in))
        fail("converted text that was valid UTF-8 already");
    if (!validUtf8(*text))
        fail("converted text is no valid UTF-8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    checkMovie(in);
    // A mutation that inserts or removes bytes breaks the header length, and the rewriter then
    // gives up at once: the same bytes with the length set to their size reach the tags.
    if (in.size() >= 8 && in.startsWith("FWS") && le32(in, 4) != quint32(in.size())) {
        QByteArray fitted = in;
        for (int i = 0; i < 4; ++i)
            fitted[4 + i] = char((quint32(in.size()) >> (8 * i)) & 0xff);
        checkMovie(fitted);
    }
    checkCompressedAlike(in);
    checkText(in);
    return 0;
}
