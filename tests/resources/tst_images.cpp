// Tests of the built-in window pictures, window icon and pointer images: the encoding of each
// file, read from its bytes, and what Qt makes of it when it loads the file.
#include <QFile>
#include <QImage>
#include <QList>
#include <QRect>
#include <QTest>
#include <QtEndian>

namespace {

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint8 u8(const QByteArray &data, qsizetype pos)
{
    return static_cast<quint8>(data.at(pos));
}

quint16 be16(const QByteArray &data, qsizetype pos)
{
    return qFromBigEndian<quint16>(data.constData() + pos);
}

quint16 le16(const QByteArray &data, qsizetype pos)
{
    return qFromLittleEndian<quint16>(data.constData() + pos);
}

quint32 le32(const QByteArray &data, qsizetype pos)
{
    return qFromLittleEndian<quint32>(data.constData() + pos);
}

// ---------------------------------------------------------------------------------------------
// JPEG

struct JpegSegment {
    quint8 marker = 0;
    QByteArray payload;  // the bytes after the length field
};

// The marker segments from just after SOI up to and including SOS. Returns an empty list and
// sets *error when the header is malformed.
QList<JpegSegment> jpegHeader(const QByteArray &data, QString *error)
{
    QList<JpegSegment> segments;
    qsizetype pos = 2;
    while (true) {
        if (pos + 4 > data.size()) {
            *error = QStringLiteral("header ends at byte %1 before the scan").arg(pos);
            return {};
        }
        if (u8(data, pos) != 0xFF) {
            *error = QStringLiteral("no marker at byte %1").arg(pos);
            return {};
        }
        const quint8 marker = u8(data, pos + 1);
        const quint16 length = be16(data, pos + 2);
        if (length < 2 || pos + 2 + length > data.size()) {
            *error = QStringLiteral("bad length %1 of marker %2").arg(length).arg(marker, 2, 16);
            return {};
        }
        segments.append({marker, data.mid(pos + 4, length - 2)});
        if (marker == 0xDA)
            return segments;
        pos += 2 + length;
    }
}

// Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
bool isStartOfFrame(quint8 marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// ---------------------------------------------------------------------------------------------
// ICO

const quint32 StandardPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The one 32x32 image of an icon file, unpacked from its DIB (rows bottom-up in the file,
// top-down here).
struct IconImage {
    QList<quint32> palette;  // 0xRRGGBB
    int index[32][32] = {};  // [y][x] palette index of the XOR bitmap
    bool masked[32][32] = {};  // [y][x] AND-mask bit
};

IconImage unpackIcon(const QByteArray &data, int bpp)
{
    IconImage icon;
    const qsizetype dib = le32(data, 18);
    const qsizetype headerSize = le32(data, dib);
    const int colours = 1 << bpp;
    qsizetype pos = dib + headerSize;
    for (int i = 0; i < colours; ++i, pos += 4)
        icon.palette.append((u8(data, pos + 2) << 16) | (u8(data, pos + 1) << 8) | u8(data, pos));
    const qsizetype xorStride = ((32 * bpp + 31) / 32) * 4;
    const qsizetype andStride = 4;
    const qsizetype xorStart = pos;
    const qsizetype andStart = xorStart + 32 * xorStride;
    for (int row = 0; row < 32; ++row) {
        const int y = 31 - row;
        for (int x = 0; x < 32; ++x) {
            const quint8 byte = u8(data, xorStart + row * xorStride + x * bpp / 8);
            icon.index[y][x] = bpp == 8 ? byte : (x % 2 == 0 ? byte >> 4 : byte & 0x0F);
            icon.masked[y][x] = u8(data, andStart + row * andStride + x / 8) & (0x80 >> (x % 8));
        }
    }
    return icon;
}

} // namespace

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void jpegPictures_data();
    void jpegPictures();
    void icons_data();
    void icons();
    void handPointerFingertipTopLeftOfCentre();
    void lessonListTitlesStandOnWhite();
};

void TestImages::jpegPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("mainBackground") << QStringLiteral(":/images/mainBackground.jpg") << 800 << 600;
    QTest::newRow("lessonListBackground")
        << QStringLiteral(":/images/lessonListBackground.jpg") << 650 << 500;
}

// Baseline JFIF 1.01, three YCbCr components without chroma subsampling, 8 bits per sample.
void TestImages::jpegPictures()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, height);

    const QByteArray data = readResource(path);
    QVERIFY2(!data.isEmpty(), qPrintable(path + QStringLiteral(" is missing or empty")));
    QCOMPARE(u8(data, 0), quint8(0xFF));
    QCOMPARE(u8(data, 1), quint8(0xD8));

    QString error;
    const QList<JpegSegment> segments = jpegHeader(data, &error);
    QVERIFY2(!segments.isEmpty(), qPrintable(error));

    // JFIF requires APP0 "JFIF\0" straight after SOI.
    const JpegSegment &app0 = segments.first();
    QCOMPARE(app0.marker, quint8(0xE0));
    QVERIFY(app0.payload.size() >= 14);
    QCOMPARE(app0.payload.left(5), QByteArray("JFIF\0", 5));
    QCOMPARE(u8(app0.payload, 5), quint8(1));  // major version
    QCOMPARE(u8(app0.payload, 6), quint8(1));  // minor version

    QList<quint8> frames;
    QByteArray sof;
    for (const JpegSegment &segment : segments) {
        if (isStartOfFrame(segment.marker)) {
            frames.append(segment.marker);
            sof = segment.payload;
        }
        // An Adobe segment with transform 0 would mark the components as RGB.
        if (segment.marker == 0xEE && segment.payload.startsWith("Adobe")) {
            QVERIFY(segment.payload.size() >= 12);
            QCOMPARE(u8(segment.payload, 11), quint8(1));
        }
    }
    QCOMPARE(frames, QList<quint8>{0xC0});  // baseline only: no SOF1/SOF2/...
    QCOMPARE(segments.last().marker, quint8(0xDA));

    QVERIFY(sof.size() >= 6);
    QCOMPARE(u8(sof, 0), quint8(8));  // sample precision
    QCOMPARE(int(be16(sof, 1)), height);
    QCOMPARE(int(be16(sof, 3)), width);
    QCOMPARE(u8(sof, 5), quint8(3));
    QCOMPARE(sof.size(), 6 + 3 * 3);
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(u8(sof, 6 + 3 * c), quint8(c + 1));  // component ids Y=1, Cb=2, Cr=3
        QCOMPARE(u8(sof, 7 + 3 * c), quint8(0x11));  // 1x1 sampling: no chroma subsampling
    }

    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(width, height));
}

void TestImages::icons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("fileSize");

    // 6 (ICONDIR) + 16 (entry) + 40 (header) + palette + XOR bitmap + AND mask.
    QTest::newRow("windowIcon") << QStringLiteral(":/images/windowIcon.ico") << 4 << 766;
    QTest::newRow("birdPointer") << QStringLiteral(":/images/birdPointer.ico") << 8 << 2238;
    QTest::newRow("handPointer") << QStringLiteral(":/images/handPointer.ico") << 4 << 766;
}

// One 32x32 icon image (type 1, not a cursor), a palette DIB with a 1-bit mask and plain
// transparency: a masked pixel is black in the colour bitmap, so it leaves the screen as it is
// instead of inverting it.
void TestImages::icons()
{
    QFETCH(QString, path);
    QFETCH(int, bpp);
    QFETCH(int, fileSize);

    const QByteArray data = readResource(path);
    QCOMPARE(data.size(), fileSize);

    // ICONDIR
    QCOMPARE(le16(data, 0), quint16(0));
    QCOMPARE(le16(data, 2), quint16(1));
    QCOMPARE(le16(data, 4), quint16(1));

    // ICONDIRENTRY
    QCOMPARE(u8(data, 6), quint8(32));
    QCOMPARE(u8(data, 7), quint8(32));
    QCOMPARE(int(u8(data, 8)), bpp == 4 ? 16 : 0);  // colour count, 0 for 256 colours
    QCOMPARE(u8(data, 9), quint8(0));
    QCOMPARE(int(le16(data, 12)), bpp);
    QCOMPARE(qsizetype(le32(data, 14)), data.size() - 22);
    QCOMPARE(le32(data, 18), quint32(22));

    // BITMAPINFOHEADER: height counts the XOR bitmap and the AND mask.
    const qsizetype dib = 22;
    QCOMPARE(le32(data, dib), quint32(40));
    QCOMPARE(qint32(le32(data, dib + 4)), 32);
    QCOMPARE(qint32(le32(data, dib + 8)), 64);
    QCOMPARE(le16(data, dib + 12), quint16(1));
    QCOMPARE(int(le16(data, dib + 14)), bpp);
    QCOMPARE(le32(data, dib + 16), quint32(0));  // BI_RGB
    const quint32 clrUsed = le32(data, dib + 32);
    const int paletteEntries = clrUsed ? int(clrUsed) : 1 << bpp;
    QCOMPARE(paletteEntries, 1 << bpp);
    const int xorSize = 32 * (((32 * bpp + 31) / 32) * 4);
    const int andSize = 32 * 4;
    QCOMPARE(int(data.size()), 22 + 40 + 4 * paletteEntries + xorSize + andSize);

    const IconImage icon = unpackIcon(data, bpp);
    if (bpp == 4) {
        for (int i = 0; i < 16; ++i) {
            QVERIFY2(icon.palette.at(i) == StandardPalette[i],
                     qPrintable(QStringLiteral("palette entry %1 is %2").arg(i).arg(
                         icon.palette.at(i), 6, 16, QLatin1Char('0'))));
            QCOMPARE(u8(data, dib + 40 + 4 * i + 3), quint8(0));
        }
    }

    int opaque = 0;
    int transparent = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (icon.masked[y][x]) {
                ++transparent;
                QVERIFY2(icon.palette.at(icon.index[y][x]) == 0,
                         qPrintable(QStringLiteral("masked pixel (%1,%2) is not black").arg(x).arg(y)));
            } else {
                ++opaque;
            }
        }
    }
    QVERIFY(opaque > 0);
    QVERIFY(transparent > 0);

    // Qt reads the icon as a 32x32 picture whose alpha follows the mask and whose opaque
    // pixels show their palette colour.
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(32, 32));
    QVERIFY(image.hasAlphaChannel());
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb px = image.pixel(x, y);
            const QString where = QStringLiteral("pixel (%1,%2)").arg(x).arg(y);
            if (icon.masked[y][x]) {
                QVERIFY2(qAlpha(px) == 0, qPrintable(where + QStringLiteral(" should be clear")));
            } else {
                QVERIFY2(qAlpha(px) == 255, qPrintable(where + QStringLiteral(" should be opaque")));
                QVERIFY2((px & 0xFFFFFF) == icon.palette.at(icon.index[y][x]),
                         qPrintable(where + QStringLiteral(" has the wrong colour")));
            }
        }
    }
}

// The hand points up with its index finger: the fingertip lies at the top edge, left of the
// centre line, well away from the hot spot an icon gets in the middle.
void TestImages::handPointerFingertipTopLeftOfCentre()
{
    const QImage hand(QStringLiteral(":/images/handPointer.ico"));
    QCOMPARE(hand.size(), QSize(32, 32));
    int top = -1;
    for (int y = 0; y < 32 && top < 0; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(hand.pixel(x, y)) != 0)
                top = y;
    QVERIFY(top >= 0);
    QVERIFY2(top <= 2, qPrintable(QStringLiteral("topmost opaque row is %1").arg(top)));
    for (int x = 0; x < 32; ++x)
        if (qAlpha(hand.pixel(x, top)) != 0)
            QVERIFY2(x < 16, qPrintable(QStringLiteral("fingertip pixel at x = %1").arg(x)));
    QCOMPARE(qAlpha(hand.pixel(16, 16)), 255);  // the hot spot lies on the hand
}

// The lesson titles are drawn in the default text colour over the picture, so every label
// rectangle must fall on the plain white of the board.
void TestImages::lessonListTitlesStandOnWhite()
{
    const QImage picture = QImage(QStringLiteral(":/images/lessonListBackground.jpg"))
                               .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(650, 500));

    // Label geometry in twips (15 twips per pixel at 96 dpi): 3735 x 255, columns at 840 and
    // 5160, rows 546 apart from 720, the tenth at 5640.
    QList<QRect> labels;
    for (int column : {840, 5160}) {
        for (int row = 0; row < 10; ++row) {
            const int top = row < 9 ? 720 + 546 * row : 5640;
            labels.append(QRect(column / 15, top / 15, 3735 / 15, 255 / 15));
        }
    }
    for (const QRect &label : labels) {
        QVERIFY(picture.rect().contains(label));
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
                const QRgb px = picture.pixel(x, y);
                QVERIFY2(qRed(px) >= 245 && qGreen(px) >= 245 && qBlue(px) >= 245,
                         qPrintable(QStringLiteral("pixel (%1,%2) is %3, not white")
                                        .arg(x).arg(y).arg(px & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestImages)
#include "tst_images.moc"
