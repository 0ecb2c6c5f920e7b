// Fuzzes the check of a movie's header and length (movies come from lessons: untrusted). Besides
// the sanitizers, its verdict is compared with one worked out here independently:
// - empty input is Empty, anything without FWS/CWS/ZWS is NotFlash, the version is header byte 3;
// - FWS: Ok exactly when the file holds at least the declared length;
// - CWS: Ok exactly when the zlib stream after the header ends and inflates to the declared
//   length minus the header (bytes after the stream do not matter);
// - ZWS: Ok exactly when the LZMA header and the compressed length it declares are present.

#include "player/swfcheck.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using player::MovieCheck;

[[noreturn]] void fail(const char *what, const MovieCheck &got, MovieCheck::Problem expected)
{
    std::fprintf(stderr, "fuzz_swfcheck: %s (problem %d, expected %d, version %d)\n", what,
                 int(got.problem), int(expected), got.version);
    std::abort();
}

quint32 le32(const uint8_t *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Whether the zlib stream at the start of `in` ends and inflates to exactly `expected` bytes.
// Inflates into a buffer one byte longer than expected, in one call when it fits.
bool inflatesTo(const uint8_t *in, size_t size, quint64 expected)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        std::abort();
    z.next_in = const_cast<Bytef *>(in);
    z.avail_in = uInt(size);
    std::vector<Bytef> out(1 << 16);
    quint64 total = 0;
    int rc = Z_OK;
    // A stream of n bytes cannot inflate to more than about 1032 n bytes: no need to go further.
    const quint64 cap = std::min<quint64>(expected + 1, quint64(size) * 1032 + 1024);
    while (total <= cap) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        total += out.size() - z.avail_out;
        if (rc != Z_OK)
            break;
        if (z.avail_in == 0 && z.avail_out != 0)
            break;  // all input taken and no more output: the stream is cut off
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && total == expected;
}

MovieCheck::Problem expectedProblem(const uint8_t *data, size_t size)
{
    if (size == 0)
        return MovieCheck::Empty;
    if (size < 3 || data[1] != 'W' || data[2] != 'S' || (data[0] != 'F' && data[0] != 'C' && data[0] != 'Z'))
        return MovieCheck::NotFlash;
    if (size < 8 || data[3] == 0)
        return MovieCheck::Damaged;
    const quint32 declared = le32(data + 4);
    if (declared < 17)
        return MovieCheck::Damaged;
    switch (data[0]) {
    case 'F':
        return size >= declared ? MovieCheck::Ok : MovieCheck::Damaged;
    case 'C':
        return inflatesTo(data + 8, size - 8, declared - 8) ? MovieCheck::Ok : MovieCheck::Damaged;
    default:
        return size >= 17 && quint64(size) >= 17 + quint64(le32(data + 8)) ? MovieCheck::Ok : MovieCheck::Damaged;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const MovieCheck check = player::checkMovieBytes(QByteArrayView(data, qsizetype(size)));
    const MovieCheck::Problem expected = expectedProblem(data, size);
    if (check.problem != expected)
        fail("verdict differs", check, expected);
    if (size >= 8 && expected != MovieCheck::NotFlash && check.version != data[3])
        fail("version is not header byte 3", check, expected);
    if (check.problem == MovieCheck::Ok && check.version == 0)
        fail("a movie of version 0 passed", check, expected);
    return 0;
}
