// The movie control's persisted-state stream: exact bytes of the stored settings, round trips,
// and rejection of corrupt streams.

#include "player/flashstate.h"

#include <QTest>

#include <cstring>
#include <limits>
#include <memory>

using player::FlashSettings;

namespace player {
// Readable QCOMPARE failures for whole settings.
char *toString(const FlashSettings &s)
{
    const QString text = QStringLiteral(
        "{%1x%2 vars=%3 movie=%4 src=%5 wmode=%6 play=%7 loop=%8 quality=%9 salign=%10 menu=%11 "
        "base=%12 access=%13 scale=%14 font=%15 embed=%16 bg=%17 remote=%18 data=%19 obj=%20 "
        "tab=%21}")
        .arg(s.extentWidth).arg(s.extentHeight).arg(s.flashVars, s.movie, s.src, s.wmode)
        .arg(s.play).arg(s.loop).arg(s.quality, s.salign).arg(s.menu)
        .arg(s.base, s.allowScriptAccess, s.scale).arg(s.deviceFont).arg(s.embedMovie)
        .arg(s.bgColor, s.swRemote, s.movieData, QString::fromLatin1(s.object.toHex()))
        .arg(s.seamlessTabbing);
    // QTest frees the returned string with delete[], so the text is copied with qstrdup, because
    // the temporary UTF-8 array dies at the end of this statement.
    return qstrdup(text.toUtf8().constData());
}
} // namespace player

namespace {

// The stored settings of a control with the given extent.
FlashSettings stored(quint16 width, quint16 height)
{
    // Only the extent is set; every other field keeps the FlashSettings defaults, which the first
    // test checks against the hand-written stream byte for byte.
    FlashSettings s;
    s.extentWidth = width;
    s.extentHeight = height;
    return s;
}

// 19447 × 12726 himetric is what twipsToHimetric gives for 11025 × 7215 twips, as the rows of
// twipsToHimetric_data show.
FlashSettings playerDefaults() { return stored(19447, 12726); }

// The player control's stream, written out by hand from the layout. Offsets on the left.
const QByteArray PlayerDefaultsStream = QByteArray::fromHex(
    /*   0 */ "67556655"                                   // "gUfU"
    /*   4 */ "00030000"                                   // version 0x300
    /*   8 */ "f74b4000"                                   // width 19447 | 0x0040 << 16
    /*  12 */ "b6314000"                                   // height 12726 | 0x0040 << 16
    /*  16 */ "0800 02000000 0000"                         // FlashVars ""
    /*  24 */ "0800 02000000 0000"                         // Movie ""
    /*  32 */ "0800 02000000 0000"                         // Src ""
    /*  40 */ "0800 0e000000 570069006e0064006f007700 0000" // WMode "Window"
    /*  60 */ "0b00 ffff"                                  // Play on
    /*  64 */ "0b00 ffff"                                  // Loop on
    /*  68 */ "0800 0a000000 4800690067006800 0000"        // Quality "High"
    /*  84 */ "0800 02000000 0000"                         // SAlign ""
    /*  92 */ "0b00 ffff"                                  // Menu on
    /*  96 */ "0800 02000000 0000"                         // Base ""
    /* 104 */ "0800 0e000000 61006c00770061007900 7300 0000" // AllowScriptAccess "always"
    /* 124 */ "0800 10000000 530068006f00770041006c006c00 0000" // Scale "ShowAll"
    /* 146 */ "0b00 0000"                                  // DeviceFont off
    /* 150 */ "0b00 0000"                                  // EmbedMovie off
    /* 154 */ "0800 02000000 0000"                         // BGColor ""
    /* 162 */ "0800 02000000 0000"                         // SWRemote ""
    /* 170 */ "0800 02000000 0000"                         // MovieData ""
    /* 178 */ "0d00 00000000000000000000000000000000"      // object, none
    /* 196 */ "0b00 0100"                                  // SeamlessTabbing on (stored as 1)
);

// replace with a run of equal length overwrites in place without shifting later bytes, so the
// offsets in the table above still hold. The stream is taken by value, so the constant is left
// untouched.
QByteArray patched(QByteArray bytes, qsizetype offset, const char *hex)
{
    const QByteArray with = QByteArray::fromHex(hex);
    bytes.replace(offset, with.size(), with);
    return bytes;
}

} // namespace

class TestFlashState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playerDefaultsEncodeToHandWrittenStream();
    void introExtentHeader();
    // Each _data slot fills a table, and QTest runs the slot of the same name once for each row,
    // fetching the columns with QFETCH.
    void twipsToHimetric_data();
    void twipsToHimetric();
    void encodesValue_data();
    void encodesValue();
    void decodesHandWritten_data();
    void decodesHandWritten();
    void roundTrip_data();
    void roundTrip();
    void rejectsCorrupt_data();
    void rejectsCorrupt();
    void rejectsEveryPrefix_data();
    void rejectsEveryPrefix();
};

void TestFlashState::playerDefaultsEncodeToHandWrittenStream()
{
    // 200 is the last field's offset (196) plus its 4 bytes. A slip in the hex literal changes
    // this size and fails here, before the encoder is blamed.
    QCOMPARE(PlayerDefaultsStream.size(), 200);  // guards the literal itself
    const QByteArray encoded = player::encodeFlashState(playerDefaults());
    // Comparing spaced hex makes a failure print both streams readably, so the first differing
    // byte can be found by eye.
    QCOMPARE(encoded.toHex(' '), PlayerDefaultsStream.toHex(' '));
}

void TestFlashState::introExtentHeader()
{
    // The intro window's control: 375 x 615 twips as stored.
    const QByteArray encoded = player::encodeFlashState(
        stored(player::twipsToHimetric(375), player::twipsToHimetric(615)));
    // The stream's length does not depend on the extent, only the 16-byte header changes.
    QCOMPARE(encoded.size(), 200);
    // 661 is 0x0295, stored low byte first as 95 02 with 0x0040 in the upper half; 1085 is 0x043d.
    QCOMPARE(encoded.left(16).toHex(' '),
             QByteArray::fromHex("67556655 00030000 95024000 3d044000").toHex(' '));  // 661, 1085
    QCOMPARE(encoded.mid(16), PlayerDefaultsStream.mid(16));
}

void TestFlashState::twipsToHimetric_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("himetric");
    // Twips are 1/1440 inch and himetric 1/2540, so 11025 × 2540 / 1440 = 19446.875, which rounds
    // to 19447.
    QTest::newRow("player width") << 11025 << 19447;   // 19446.875
    QTest::newRow("player height") << 7215 << 12726;   // 12725.625
    QTest::newRow("intro width") << 375 << 661;        // 661.46, rounds down
    QTest::newRow("intro height") << 615 << 1085;      // 1084.79, rounds up
    QTest::newRow("one inch") << 1440 << 2540;
    QTest::newRow("half rounds up") << 36 << 64;       // 63.5
    QTest::newRow("zero") << 0 << 0;
    // Results are clamped to the 0..65535 range of the quint16 extent fields.
    QTest::newRow("negative clamps") << -15 << 0;
    QTest::newRow("too wide clamps") << 40000 << 65535;  // 70555 does not fit 16 bits
    // This row checks that the largest int also ends at 65535 rather than a wrapped or negative
    // result.
    QTest::newRow("int max clamps") << std::numeric_limits<int>::max() << 65535;
}

void TestFlashState::twipsToHimetric()
{
    QFETCH(int, twips);
    QFETCH(int, himetric);
    QCOMPARE(int(player::twipsToHimetric(twips)), himetric);
}

void TestFlashState::encodesValue_data()
{
    QTest::addColumn<FlashSettings>("settings");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");

    FlashSettings s = playerDefaults();
    // U+89D2 is a single UTF-16 unit written low byte first as d2 89. The count of 4 covers it
    // plus the two-byte zero terminator, just as an empty string counts 2.
    s.movie = QStringLiteral("角");  // U+89D2
    QTest::newRow("Chinese text as UTF-16LE") << s << 24 << QByteArray("0800 04000000 d289 0000");

    s = playerDefaults();
    // U+1D465 becomes the units D835 DC65, so the count is 6: two units plus the terminator.
    s.flashVars = QString::fromUcs4(U"\U0001D465");  // outside the BMP: a surrogate pair
    QTest::newRow("surrogate pair") << s << 16 << QByteArray("0800 06000000 35d8 65dc 0000");

    s = playerDefaults();
    s.extentWidth = 0xFFFF;
    s.extentHeight = 0;
    // The upper half stays 0x0040 whatever the extent, from 0 up to 0xFFFF.
    QTest::newRow("extent extremes") << s << 8 << QByteArray("ffff4000 00004000");

    s = playerDefaults();
    s.play = false;
    QTest::newRow("Play off") << s << 60 << QByteArray("0b00 0000");

    s = playerDefaults();
    s.deviceFont = true;
    QTest::newRow("DeviceFont on") << s << 146 << QByteArray("0b00 ffff");

    s = playerDefaults();
    s.seamlessTabbing = false;
    // SeamlessTabbing false is 0000, while its true value is stored as 0100, unlike the ffff of
    // the other booleans.
    QTest::newRow("SeamlessTabbing off") << s << 196 << QByteArray("0b00 0000");

    s = playerDefaults();
    s.object = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    // The expected bytes run on into the SeamlessTabbing field, so the object must take exactly
    // its 16 bytes and no more.
    QTest::newRow("object bytes") << s << 178
                                  << QByteArray("0d00 0102030405060708090a0b0c0d0e0f10 0b000100");
}

void TestFlashState::encodesValue()
{
    QFETCH(FlashSettings, settings);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    const QByteArray want = QByteArray::fromHex(expected);
    const QByteArray encoded = player::encodeFlashState(settings);
    // Only the slice at the row's offset is compared. The rest of the stream is covered by the
    // first test.
    QCOMPARE(encoded.mid(offset, want.size()).toHex(' '), want.toHex(' '));
}

void TestFlashState::decodesHandWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FlashSettings>("expected");

    QTest::newRow("player defaults") << PlayerDefaultsStream << playerDefaults();

    // -1, the usual spelling of a true boolean, is also taken for SeamlessTabbing.
    QTest::newRow("SeamlessTabbing as -1") << patched(PlayerDefaultsStream, 198, "ffff")
                                           << playerDefaults();

    FlashSettings s = playerDefaults();
    s.seamlessTabbing = false;
    s.loop = false;
    s.embedMovie = true;
    QTest::newRow("booleans") << patched(patched(patched(PlayerDefaultsStream, 198, "0000"),
                                                 66, "0000"), 152, "ffff")
                              << s;
}

void TestFlashState::decodesHandWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FlashSettings, expected);
    // The error starts out non-empty, so a failed decode that writes no message still shows
    // something in the failure.
    QString error = QStringLiteral("not cleared");
    const std::optional<FlashSettings> decoded = player::decodeFlashState(bytes, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(*decoded, expected);
}

void TestFlashState::roundTrip_data()
{
    QTest::addColumn<FlashSettings>("settings");

    QTest::newRow("player defaults") << playerDefaults();
    // 661 × 1085 is the intro window's extent, from 375 × 615 twips.
    QTest::newRow("intro defaults") << stored(661, 1085);

    FlashSettings s = playerDefaults();
    s.extentWidth = 0;
    s.extentHeight = 0xFFFF;
    // Chinese text and a surrogate pair must come back unchanged through the UTF-16 encoding.
    s.flashVars = QStringLiteral("title=图形认识初步(二)&n=3");
    s.movie = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70329.swf");
    s.src = QStringLiteral("c:\\program files\\ruzero11\\kejian\\ke01.swf");
    s.wmode = QStringLiteral("Transparent");
    s.quality = QStringLiteral("AutoLow");
    s.salign = QStringLiteral("LT");
    s.base = QStringLiteral("c:\\课件\\");
    s.allowScriptAccess = QStringLiteral("sameDomain");
    s.scale = QStringLiteral("NoScale");
    s.bgColor = QStringLiteral("#C0C0FF");
    s.swRemote = QStringLiteral("角的度量");
    s.movieData = QString::fromUcs4(U"\U0001D465 + 1");
    s.object = QByteArray::fromHex("ffeeddccbbaa99887766554433221100");
    QTest::newRow("every string set") << s;

    s = playerDefaults();
    // Every boolean is flipped, including SeamlessTabbing, whose true value is stored as 1.
    s.play = !s.play;
    s.loop = !s.loop;
    s.menu = !s.menu;
    s.deviceFont = !s.deviceFont;
    s.embedMovie = !s.embedMovie;
    s.seamlessTabbing = !s.seamlessTabbing;
    QTest::newRow("booleans flipped") << s;

    s = playerDefaults();
    // These four are the only strings with non-empty defaults in the stream, so clearing them
    // leaves every string empty.
    s.wmode.clear();
    s.quality.clear();
    s.allowScriptAccess.clear();
    s.scale.clear();
    QTest::newRow("every string empty") << s;
}

void TestFlashState::roundTrip()
{
    QFETCH(FlashSettings, settings);
    const QByteArray encoded = player::encodeFlashState(settings);
    QString error;
    const std::optional<FlashSettings> decoded = player::decodeFlashState(encoded, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(*decoded, settings);
}

void TestFlashState::rejectsCorrupt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray &ok = PlayerDefaultsStream;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("signature only") << ok.left(4);
    QTest::newRow("header only") << ok.left(16);
    QTest::newRow("wrong signature") << patched(ok, 0, "67556656");
    // The version must be exactly 0x300 across all four bytes, so a change in either half is
    // rejected.
    QTest::newRow("version 0x301") << patched(ok, 4, "01030000");
    QTest::newRow("version high half") << patched(ok, 4, "00030100");
    // Offset 10 is the width's upper half and offset 14 the height's; anything other than 0x0040
    // there is rejected.
    QTest::newRow("width upper half 0") << patched(ok, 10, "0000");
    QTest::newRow("height upper half 0x41") << patched(ok, 14, "4100");

    // Each field must carry the type tag the stream gives it: 0x08 for strings, 0x0b for booleans
    // and 0x0d for the object. The high byte of the tag counts too.
    QTest::newRow("FlashVars type 9") << patched(ok, 16, "0900");
    QTest::newRow("WMode type 0x108") << patched(ok, 40, "0801");
    QTest::newRow("string where Play belongs") << patched(ok, 60, "0800");
    QTest::newRow("boolean where Quality belongs") << patched(ok, 68, "0b00");
    QTest::newRow("object type 8") << patched(ok, 178, "0800");
    QTest::newRow("SeamlessTabbing type 13") << patched(ok, 196, "0d00");

    // Offset 18 is FlashVars' byte count. 0 is rejected because even an empty string counts its
    // two-byte terminator.
    QTest::newRow("count 0") << patched(ok, 18, "00000000");
    // Odd count 3: an empty FlashVars with one more byte, the rest of the stream shifted to suit.
    QTest::newRow("count odd") << ok.left(18) + QByteArray::fromHex("03000000 0000 ab") + ok.mid(24);
    // A count of 12 covers the six units of "Window" but ends on 'w' instead of the zero unit, so
    // the terminator must lie inside the count.
    QTest::newRow("count short, text runs over the terminator") << patched(ok, 42, "0c000000");
    // Offset 172 is MovieData's count. Its text starts at 176, so 24 bytes reach exactly the end
    // of the stream with no terminator; 26 reaches two bytes past it.
    QTest::newRow("count takes the rest, no terminator") << patched(ok, 172, "18000000");
    QTest::newRow("count past the end") << patched(ok, 172, "1a000000");
    // These counts are negative as signed 32-bit values or wrap when added to an offset; both must
    // be rejected without reading.
    QTest::newRow("count 0x80000000") << patched(ok, 18, "00000080");
    QTest::newRow("count 0xFFFFFFF0") << patched(ok, 18, "f0ffffff");
    // Offset 58 is the zero unit that ends "Window".
    QTest::newRow("terminator replaced") << patched(ok, 58, "2100");
    QTest::newRow("terminator high byte") << patched(ok, 58, "0001");

    // Ordinary booleans accept only 0000 and ffff. SeamlessTabbing also accepts 0100, but not
    // other values such as 2.
    QTest::newRow("Play is 1") << patched(ok, 62, "0100");
    QTest::newRow("Menu is 0x00ff") << patched(ok, 94, "ff00");
    QTest::newRow("DeviceFont is 0x8000") << patched(ok, 148, "0080");
    QTest::newRow("SeamlessTabbing is 2") << patched(ok, 198, "0200");

    // The stream must end right after SeamlessTabbing, so any extra bytes fail it.
    QTest::newRow("trailing byte") << ok + QByteArray(1, '\0');
    QTest::newRow("trailing stream") << ok + ok;
}

void TestFlashState::rejectsCorrupt()
{
    QFETCH(QByteArray, bytes);
    QString error;
    const std::optional<FlashSettings> decoded = player::decodeFlashState(bytes, &error);
    QVERIFY2(!decoded, "corrupt stream was accepted");
    // A rejection must also give a reason through the error string.
    QVERIFY(!error.isEmpty());
}

void TestFlashState::rejectsEveryPrefix_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("player defaults") << PlayerDefaultsStream;
    FlashSettings s = playerDefaults();
    s.movie = QStringLiteral("c:\\课件\\ke01.swf");
    s.scale.clear();
    // A non-empty movie string moves every later offset, so the prefixes cut through different
    // fields than in the defaults.
    QTest::newRow("with a movie") << player::encodeFlashState(s);
}

void TestFlashState::rejectsEveryPrefix()
{
    QFETCH(QByteArray, bytes);
    // The whole stream must decode first, so that each rejected prefix shows the decoder needs
    // every byte.
    QVERIFY(player::decodeFlashState(bytes));
    // Each prefix is copied into a heap block of exactly its size, so that under AddressSanitizer
    // a read one byte past its end is reported.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        // make_unique of zero chars is valid, so the empty prefix is tried as well.
        const auto prefix = std::make_unique<char[]>(size_t(n));
        std::memcpy(prefix.get(), bytes.constData(), size_t(n));
        QVERIFY2(!player::decodeFlashState(QByteArrayView(prefix.get(), n)),
                 qPrintable(QStringLiteral("prefix of %1 bytes accepted").arg(n)));
    }
}

// No application object is created, since these tests only encode and decode bytes.
QTEST_APPLESS_MAIN(TestFlashState)
#include "tst_flashstate.moc"
