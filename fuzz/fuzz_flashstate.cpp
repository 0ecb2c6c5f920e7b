// Fuzzes the decoder of the movie control's persisted-state stream, which comes from files of
// the lessons (untrusted), and the encoder through round trips:
// - decoding never reads outside the input (the sanitizers watch) and fails with a reason;
// - a stream that decodes encodes back to a stream of the same length that decodes to the same
//   settings, and that stream encodes to itself;
// - any settings built from the input (any UTF-16 text, lone surrogates and NULs included) decode
//   from their encoding unchanged.

#include "player/flashstate.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_flashstate: %s\n", what);
    std::abort();
}

QString anyText(FuzzedDataProvider &in)
{
    const std::string bytes = in.ConsumeRandomLengthString(64);
    // The bytes as UTF-16 code units: every unit value can occur, including 0 and surrogates.
    return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
}

// Settings with every field taken from the input.
player::FlashSettings anySettings(FuzzedDataProvider &in)
{
    player::FlashSettings s;
    s.extentWidth = in.ConsumeIntegral<quint16>();
    s.extentHeight = in.ConsumeIntegral<quint16>();
    for (QString *text : {&s.flashVars, &s.movie, &s.src, &s.wmode, &s.quality, &s.salign, &s.base,
                          &s.allowScriptAccess, &s.scale, &s.bgColor, &s.swRemote, &s.movieData})
        *text = anyText(in);
    for (bool *flag : {&s.play, &s.loop, &s.menu, &s.deviceFont, &s.embedMovie, &s.seamlessTabbing})
        *flag = in.ConsumeBool();
    const std::vector<char> object = in.ConsumeBytes<char>(16);
    s.object = QByteArray(object.data(), qsizetype(object.size()));
    s.object.resize(16, '\0');
    return s;
}

void checkDecode(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    QString error = QStringLiteral("unset");
    const std::optional<player::FlashSettings> settings = player::decodeFlashState(bytes, &error);
    if (!settings) {
        if (error.isEmpty() || error == QStringLiteral("unset"))
            fail("decoding failed without a reason");
        // Without an error string the decoder must give the same answer.
        if (player::decodeFlashState(bytes))
            fail("decoding without an error string succeeded where it had failed");
        return;
    }
    if (!error.isEmpty())
        fail("decoding succeeded but left a reason");
    if (settings->object.size() != 16)
        fail("decoded object value is not 16 bytes");

    // The layout has no slack: the same settings always take the same number of bytes.
    const QByteArray again = player::encodeFlashState(*settings);
    if (again.size() != bytes.size())
        fail("re-encoded stream differs in length from the decoded one");
    const std::optional<player::FlashSettings> second = player::decodeFlashState(again, &error);
    if (!second)
        fail("re-encoded stream does not decode");
    if (!(*second == *settings))
        fail("re-encoded stream decodes to other settings");
    if (player::encodeFlashState(*second) != again)
        fail("encoding is not stable over a round trip");
}

void checkEncode(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const player::FlashSettings settings = anySettings(in);
    const QByteArray bytes = player::encodeFlashState(settings);
    QString error;
    const std::optional<player::FlashSettings> decoded = player::decodeFlashState(bytes, &error);
    if (!decoded) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        fail("encoded settings do not decode");
    }
    if (!(*decoded == settings))
        fail("encoded settings decode to other settings");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkDecode(data, size);
    checkEncode(data, size);
    return 0;
}
