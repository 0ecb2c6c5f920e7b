// The demo course: written into an empty folder, it is a complete drive C: — every content path
// of the catalogue resolves to a sound movie of its own, and the table of contents is GBK text
// naming every chapter.
#include "catalogue/catalogue.h"
#include "demo/demodrive.h"
#include "player/contentpath.h"
#include "player/swfcheck.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using player::MovieCheck;
using player::Resolved;

namespace {

// One non-placeholder lesson: the form it is listed in, its slot, and the catalogue entry.
struct Lesson {
    QString window;
    int slot;
    catalogue::Lesson entry;
};

// Placeholder slots are skipped, so the result holds 78 lessons, which lessonMoviesDiffer checks.
QList<Lesson> allLessons()
{
    QList<Lesson> out;
    for (const QString &window : catalogue::lessonWindows())
        for (int slot = 1; slot <= catalogue::SlotsPerWindow; ++slot) {
            const catalogue::Lesson l = catalogue::lesson(window, slot);
            if (!l.isPlaceholder())
                out.append({window, slot, l});
        }
    return out;
}

QString tableOfContentsPath()
{
    const QString command = catalogue::tableOfContentsCommand();
    // Drops the program and the first blank, leaving "C:\Program Files\ruzero11\kejian\mulu.txt".
    // The blank inside the path is kept because only the first blank counts.
    return command.mid(command.indexOf(u' ') + 1);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so the checks that follow fail on it instead of
    // crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tags of a movie, walked one by one.
struct Walk {
    QString error;  // empty when the tag stream is sound
    // Stage size in pixels: the header's twips divided by 20.
    int width = 0, height = 0;
    int declaredFrames = 0;
    // Count of ShowFrame tags (code 1) in the main tag stream; frames inside clips are checked
    // separately.
    int shownFrames = 0;
    // Every tag code seen, including tags inside movie clips.
    QSet<int> codes;
    QByteArray body;  // everything after the 8-byte header, uncompressed
};

Walk walkTags(const QByteArray &file)
{
    Walk w;
    // Bytes 4-7 hold the total file length in little-endian order. Callers pass only bytes that
    // checkMovieBytes has already accepted.
    const quint32 length = qFromLittleEndian<quint32>(file.constData() + 4);
    if (file.startsWith("CWS")) {
        QByteArray zlib(4, '\0');
        // qUncompress expects a 4-byte big-endian prefix with the unpacked size. The body is the
        // file length minus the 8 header bytes, so a length of 1000 gives a prefix of 992.
        qToBigEndian<quint32>(length - 8, zlib.data());
        w.body = qUncompress(zlib + file.mid(8));
    } else {
        w.body = file.mid(8);
    }
    const QByteArray &b = w.body;
    // An empty body means the file had nothing after the header or could not be uncompressed.
    if (b.isEmpty())
        return {QStringLiteral("no body")};
    // The stage rectangle: 5 bits of field size, then four signed fields.
    const int nbits = quint8(b[0]) >> 3;
    auto field = [&](int index) {
        qint64 v = 0;
        for (int i = 0; i < nbits; ++i) {
            // Field index starts at bit 5 + index × nbits, read most significant bit first. With
            // nbits 15, field 0 covers bits 5 to 19.
            const int bit = 5 + index * nbits + i;
            v = (v << 1) | ((quint8(b[bit / 8]) >> (7 - bit % 8)) & 1);
        }
        // Sign extension: when the top bit of the field is set, the value is negative.
        if (v & (qint64(1) << (nbits - 1)))
            v -= qint64(1) << nbits;
        return v;
    };
    // The fields are xmin, xmax, ymin, ymax in twips. A 669-pixel-wide stage spans 13380 twips.
    w.width = int((field(1) - field(0)) / 20);
    w.height = int((field(3) - field(2)) / 20);
    // Rounds the rectangle's bits up to whole bytes: with nbits 15, 65 bits take 9 bytes. Next
    // come the frame rate (2 bytes) and then the frame count, hence pos + 2 and then pos += 4.
    int pos = (5 + 4 * nbits + 7) / 8;
    w.declaredFrames = qFromLittleEndian<quint16>(b.constData() + pos + 2);
    pos += 4;
    // Walks the tags from `from` to `end`, which must close with an End tag; counts the frames.
    // Movie clips (DefineSprite) hold a tag stream of their own and are walked too.
    std::function<QString(int, int, int *)> walk = [&](int from, int end, int *frames) -> QString {
        int at = from;
        while (true) {
            if (at + 2 > end)
                return QStringLiteral("the tags run past the end at %1").arg(at);
            const quint16 header = qFromLittleEndian<quint16>(b.constData() + at);
            at += 2;
            // The upper 10 bits are the tag code and the lower 6 bits the length. A length of 0x3f
            // means a 32-bit length follows. Header 0x0040 is a ShowFrame with no body, and 0x0000
            // is the End tag.
            const int code = header >> 6;
            qint64 size = header & 0x3f;
            if (size == 0x3f) {
                if (at + 4 > end)
                    return QStringLiteral("truncated long tag header");
                size = qFromLittleEndian<quint32>(b.constData() + at);
                at += 4;
            }
            // A tag whose length reaches past its enclosing stream, be it the body or a clip, is
            // an error rather than being read.
            if (at + size > end)
                return QStringLiteral("tag %1 at %2 is longer than its place").arg(code).arg(at);
            w.codes.insert(code);
            if (code == 1)
                ++*frames;
            if (code == 39) {
                int clipFrames = 0;
                // A clip body starts with a 2-byte id and a 2-byte frame count, so its own tags
                // start at at + 4 and end where the clip tag ends.
                const QString inner = size < 4 ? QStringLiteral("short clip") : walk(at + 4, at + int(size), &clipFrames);
                if (!inner.isEmpty())
                    return QStringLiteral("in a clip: ") + inner;
                if (clipFrames != qFromLittleEndian<quint16>(b.constData() + at + 2))
                    return QStringLiteral("a clip declares other frames than it shows");
            }
            at += int(size);
            if (code == 0)
                return at == end ? QString() : QStringLiteral("%1 bytes after an end tag").arg(end - at);
        }
    };
    w.error = walk(pos, int(b.size()), &w.shownFrames);
    return w;
}

} // namespace

class DemoDriveTest : public QObject {
    Q_OBJECT

private:
    // Written once in initTestCase and shared by every test; the folder is removed when the test
    // object is destroyed.
    QTemporaryDir m_drive;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_drive.isValid());
        QString error;
        // writeDemoDrive reports failure through its return value and fills error with the reason.
        QVERIFY2(demo::writeDemoDrive(m_drive.path(), &error), qPrintable(error));
    }

    void contentMovies_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("title");       // lessons: the title text the movie shows
        QTest::addColumn<QSize>("stage");         // empty: any size
        QTest::addColumn<int>("minFrames");
        QTest::addColumn<int>("requiredTag");     // a tag the movie cannot do without

        // SWF tag codes: a text field, a movie clip and a button. Each movie must contain the one
        // its row names.
        constexpr int DefineEditText = 37, DefineSprite = 39, DefineButton2 = 34;
        // The intro stage must be 669 × 407, the size the intro window has at 96 DPI.
        QTest::newRow("intro") << catalogue::introMovie() << QString() << QSize(669, 407) << 24 << DefineSprite;
        QTest::newRow("instructions") << catalogue::instructionsMovie() << QString() << QSize() << 24 << DefineEditText;
        QTest::newRow("game") << catalogue::gameMovie() << QString() << QSize() << 1 << DefineButton2;
        for (const Lesson &l : allLessons()) {
            QString title = l.entry.title.trimmed();
            // Trims the title, then drops everything up to the first blank, which is the arrow: "→
            // X " becomes "X".
            title = title.mid(title.indexOf(u' ') + 1);
            QTest::addRow("%s slot %d", qPrintable(l.window), l.slot)
                << l.entry.moviePath << title << QSize() << 24 << DefineEditText;
        }
    }

    void contentMovies()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, title);
        QFETCH(QSize, stage);
        QFETCH(int, minFrames);
        QFETCH(int, requiredTag);

        // Maps the Windows path onto the drive folder and reports whether the file was found
        // there.
        const Resolved found = player::resolveWindowsPath(windowsPath, m_drive.path());
        QCOMPARE(found.status, Resolved::Found);
        const QByteArray bytes = readFile(found.filePath);
        const MovieCheck check = player::checkMovieBytes(bytes);
        QCOMPARE(check.problem, MovieCheck::Ok);
        QVERIFY2(check.version >= 6, "text is UTF-8 only from version 6 on");

        const Walk walk = walkTags(bytes);
        QVERIFY2(walk.error.isEmpty(), qPrintable(walk.error));
        // The frames the main stream shows must match the count in the header.
        QCOMPARE(walk.shownFrames, walk.declaredFrames);
        QVERIFY2(walk.declaredFrames >= minFrames, qPrintable(QString::number(walk.declaredFrames)));
        QVERIFY(walk.codes.contains(requiredTag));
        if (stage.isValid())
            QCOMPARE(QSize(walk.width, walk.height), stage);
        if (!title.isEmpty())
            QVERIFY2(walk.body.contains(title.toUtf8()), qPrintable(title));
    }

    void lessonMoviesDiffer()
    {
        QSet<QByteArray> seen;
        const QList<Lesson> lessons = allLessons();
        QCOMPARE(lessons.size(), 78);
        for (const Lesson &l : lessons) {
            const Resolved found = player::resolveWindowsPath(l.entry.moviePath, m_drive.path());
            QCOMPARE(found.status, Resolved::Found);
            // Files with identical bytes fall together in the set, so the size check below fails
            // if any two lessons share the same movie.
            seen.insert(readFile(found.filePath));
        }
        QCOMPARE(seen.size(), lessons.size());
    }

    void bothSpellingsShareOneFolder()
    {
        // "c:\program files\…" (movies) and "C:\Program Files\…" (table of contents) name one
        // folder on a Windows drive; the demo drive must not hold two.
        QCOMPARE(QDir(m_drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
        const Resolved intro = player::resolveWindowsPath(catalogue::introMovie(), m_drive.path());
        const Resolved contents = player::resolveWindowsPath(tableOfContentsPath(), m_drive.path());
        QCOMPARE(contents.status, Resolved::Found);
        QCOMPARE(QFileInfo(intro.filePath).dir(), QFileInfo(contents.filePath).dir());
    }

    void existingFoldersAreReused()
    {
        // A drive that already has the folders in other letter case gets no second copy.
        QTemporaryDir drive;
        // Creates the folders in letter case that matches neither catalogue spelling before the
        // demo course is written.
        QVERIFY(QDir(drive.path()).mkpath(QStringLiteral("PROGRAM FILES/RUZERO11/Kejian")));
        QString error;
        QVERIFY2(demo::writeDemoDrive(drive.path(), &error), qPrintable(error));
        // The top level still holds only the pre-existing folder, and it now also contains the
        // lesson-root folder next to the reused one.
        QCOMPARE(QDir(drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("PROGRAM FILES")});
        QCOMPARE(QDir(drive.path() + QStringLiteral("/PROGRAM FILES")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("Microsoft Office"), QStringLiteral("RUZERO11")}));
        for (const QString &path : {catalogue::introMovie(), catalogue::gameMovie(), tableOfContentsPath()})
            QCOMPARE(player::resolveWindowsPath(path, drive.path()).status, Resolved::Found);
        // The intro movie was written into the pre-existing "Kejian" folder, in its letter case.
        QVERIFY(QFileInfo::exists(drive.path() + QStringLiteral("/PROGRAM FILES/RUZERO11/Kejian/ke01.swf")));
    }

    void tableOfContentsIsGbk()
    {
        const Resolved found = player::resolveWindowsPath(tableOfContentsPath(), m_drive.path());
        QCOMPARE(found.status, Resolved::Found);
        const QByteArray bytes = readFile(found.filePath);
        QVERIFY(!bytes.isEmpty());

        QStringDecoder gbk("GBK");
        QVERIFY(gbk.isValid());
        const QString text = gbk(bytes);
        QVERIFY2(!gbk.hasError(), "the table of contents is no valid GBK");
        // A chapter title in UTF-8 bytes must not appear; otherwise the file would have been
        // written as UTF-8 even though it decoded without error.
        QVERIFY2(!bytes.contains(QStringLiteral("有理数").toUtf8()), "written as UTF-8, not GBK");
        QStringEncoder encode("GBK");
        for (const catalogue::Chapter &c : catalogue::chapters()) {
            QVERIFY2(text.contains(c.title), qPrintable(c.title));
            // Each chapter title must also appear as GBK bytes, not only in the decoded text.
            QVERIFY(bytes.contains(QByteArray(encode(c.title))));
        }
        for (const catalogue::Group &g : catalogue::groups())
            QVERIFY2(text.contains(g.caption.trimmed()), qPrintable(g.caption));
    }
};

QTEST_GUILESS_MAIN(DemoDriveTest)
#include "tst_demodrive.moc"
