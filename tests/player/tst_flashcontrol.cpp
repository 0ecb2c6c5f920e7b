// The movie control: a good movie plays and covers the control; a movie that cannot be played
// gives a clear message naming its Windows path and the file looked for, and the control goes on
// to play the next good movie.
#include "player/contentpath.h"
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/flashstate.h"
#include "player/swfcheck.h"
#include "support/fixtures.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QBuffer>

using namespace testing;
using player::FlashControl;
using player::MovieCheck;

namespace {
const QString Good = QStringLiteral("c:\\movies\\good.swf");
const QColor GoodColour(30, 160, 60);

// An 8 by 8 red picture saved as PNG, stored under a .swf name so the check must judge the bytes
// rather than the extension and report NotFlash.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// All tests share one control in a 400 by 300 host and one temporary drive, both made once, so
// each test first sets the movie it needs rather than relying on what an earlier test left
// showing.
class FlashControlTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;
    QWidget *m_host = nullptr;
    FlashControl *m_control = nullptr;

private Q_SLOTS:
    // Fills the drive once with one good movie and a set of bad ones, each made to hit a different
    // problem the check reports.
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_drive->putMovie(Good, {30, 160, 60});
        const QByteArray valid = swf::solidMovie({10, 10, 200});
        const QByteArray compressed = swf::solidMovie({10, 10, 200}, 6, 320, 240, true);
        m_drive->put(QStringLiteral("c:\\bad\\empty.swf"), {});
        // Seven bytes short of a valid plain movie, so the whole file is no longer there and the
        // check calls it Damaged.
        m_drive->put(QStringLiteral("c:\\bad\\truncated.swf"), valid.left(valid.size() - 7));
        m_drive->put(QStringLiteral("c:\\bad\\garbage.swf"), QByteArray("\x13\x37 this is no movie at all", 26));
        QByteArray badZlib = compressed;
        // The first twelve bytes are kept and everything after them is replaced by a
        // position-dependent pattern, so the compressed stream cannot be inflated while its
        // opening bytes stay as written.
        for (int i = 12; i < badZlib.size(); ++i)
            badZlib[i] = char(0xA5 ^ i);
        m_drive->put(QStringLiteral("c:\\bad\\badzlib.swf"), badZlib);
        // Its header is sound; only inflating the whole movie finds it cut short.
        const QByteArray red = swf::solidMovie({220, 20, 20}, 6, 320, 240, true);
        // Losing the last four bytes leaves the header intact, so only the full inflation finds
        // the stream incomplete; movieFoundDamagedLateIsDropped relies on this late discovery.
        m_drive->put(QStringLiteral("c:\\bad\\cut.swf"), red.left(red.size() - 4));
        m_drive->put(QStringLiteral("c:\\bad\\picture.swf"), pngBytes());
        // A directory under a movie's name, so the path exists on the drive but is not a file and
        // the check reports NotAFile.
        QDir().mkpath(m_drive->root() + QStringLiteral("/bad/folder.swf"));

        m_host = new QWidget;
        m_host->resize(400, 300);
        player::FlashSettings design;
        // The control starts from the encoded state of default settings, as a control placed at
        // design time would.
        m_control = new FlashControl(player::encodeFlashState(design), m_host);
        m_control->setGeometry(m_host->rect());
        m_host->show();
    }

    void cleanupTestCase()
    {
        // The host is deleted first because the control is its child and goes with it; the drive
        // is removed after the control.
        delete m_host;
        delete m_drive;
    }

    void goodMoviePlays()
    {
        m_control->setMovie(Good);
        QCOMPARE(m_control->movie(), Good);
        QCOMPARE(m_control->showing(), FlashControl::Showing::Movie);
        // Sampling near two corners as well as the centre shows the movie covers the whole
        // control, not just a patch of it.
        QVERIFY(waitForColour(m_control, GoodColour));
        QVERIFY(sameColour(pixelAt(m_control, 0.02, 0.02), GoodColour));
        QVERIFY(sameColour(pixelAt(m_control, 0.98, 0.98), GoodColour));
        QCOMPARE(m_control->accessibleName(), QStringLiteral("good.swf"));
    }

    void badMovieShowsAMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("lookedFor");  // relative to the drive, empty: not on the drive

        using player::problemText;
        // Each row gives the path asked for, the problem text expected, and the file the message
        // should name. For example, "c:\\BAD\\BadZlib.swf" should name bad/badzlib.swf, so the
        // drive is matched regardless of letter case.
        QTest::newRow("missing") << "C:\\Program Files\\nothing\\here.swf" << problemText(MovieCheck::NotFound)
                                 << "Program Files/nothing/here.swf";
        QTest::newRow("empty") << "c:\\bad\\empty.swf" << problemText(MovieCheck::Empty) << "bad/empty.swf";
        QTest::newRow("truncated") << "c:\\bad\\truncated.swf" << problemText(MovieCheck::Damaged)
                                   << "bad/truncated.swf";
        QTest::newRow("garbage") << "c:\\bad\\garbage.swf" << problemText(MovieCheck::NotFlash) << "bad/garbage.swf";
        QTest::newRow("bad zlib") << "c:\\BAD\\BadZlib.swf" << problemText(MovieCheck::Damaged) << "bad/badzlib.swf";
        QTest::newRow("png renamed") << "c:\\bad\\picture.swf" << problemText(MovieCheck::NotFlash)
                                     << "bad/picture.swf";
        QTest::newRow("folder") << "c:\\bad\\folder.swf" << problemText(MovieCheck::NotAFile) << "bad/folder.swf";
        // A path on another drive, or one that climbs above the drive root, resolves to no file at
        // all, so the message names no looked-for path and the row leaves that column empty.
        QTest::newRow("other drive") << "d:\\x.swf" << problemText(MovieCheck::NotFound) << "";
        QTest::newRow("escape attempt") << "c:\\..\\..\\etc\\passwd" << problemText(MovieCheck::NotFound) << "";
    }

    void badMovieShowsAMessage()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QFETCH(QString, lookedFor);

        // The control keeps the failed path as its movie, shows the message label over its whole
        // area, and gives screen readers the same text. Because the control is shared, the test
        // ends by playing Good again so the next row starts from a playing movie.
        m_control->setMovie(path);
        QCOMPARE(m_control->movie(), path);
        QCOMPARE(m_control->showing(), FlashControl::Showing::Message);
        const QString text = m_control->messageText();
        QVERIFY2(text.contains(path), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        if (!lookedFor.isEmpty())
            QVERIFY2(text.contains(QDir::toNativeSeparators(m_drive->root() + u'/' + lookedFor)), qPrintable(text));
        auto *label = m_control->findChild<QLabel *>(QStringLiteral("movieMessage"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->geometry(), m_control->rect());
        QCOMPARE(m_control->accessibleName(), text);

        // The control goes on: the next good movie plays.
        m_control->setMovie(Good);
        QCOMPARE(m_control->showing(), FlashControl::Showing::Movie);
        QVERIFY(waitForColour(m_control, GoodColour));
        QCOMPARE(m_control->accessibleName(), QStringLiteral("good.swf"));
    }

    // A compressed movie with a sound header is sent to the page before the whole file is checked;
    // when the check finds it cut short, the page drops it: nothing of it plays behind the message.
    void movieFoundDamagedLateIsDropped()
    {
        // Starts from a movie that is playing, so the damaged one has something to replace and
        // anything of it that leaked through would be visible.
        m_control->setMovie(Good);
        QVERIFY(waitForColour(m_control, GoodColour));

        const QString cut = QStringLiteral("c:\\bad\\cut.swf");
        m_control->setMovie(cut);
        QCOMPARE(m_control->showing(), FlashControl::Showing::Message);
        QVERIFY(m_control->messageText().contains(player::problemText(MovieCheck::Damaged)));

        QString page;
        // Each pass schedules the state to be recorded once the page's pending work settles, then
        // reads whatever was recorded so far. The first pass sees an empty string, and polling
        // continues until the recorded state arrives.
        QVERIFY(QTest::qWaitFor([&] {
            m_control->page()->runJavaScript(
                QStringLiteral("zandari.pending.then(function () {"
                               "  window.zState = 'token ' + zandari.token + ', movie [' + zandari.movie + ']';"
                               "});"
                               "window.zState || ''"),
                [&](const QVariant &v) { page = v.toString(); });
            return !page.isEmpty();
        }, 20000));
        // A token of -1 and an empty movie mean the page dropped the damaged movie instead of
        // loading it behind the message.
        QCOMPARE(page, QStringLiteral("token -1, movie []"));
        QCOMPARE(m_control->showing(), FlashControl::Showing::Message);
    }

    // Screen readers hear what the control shows: a lesson by its title as the list shows it,
    // without the arrow; any other movie by its file name.
    void accessibleNameTellsTheMovie_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("lesson") << "C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70329.swf"
                                << "角的度量";
        // The lesson's title in the list ends in blanks; the expected name has none, so the
        // accessible name is trimmed.
        QTest::newRow("lesson with trailing blanks")
            << "C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70332.swf" << "角的例题2";
        QTest::newRow("instructions") << "c:\\program files\\ruzero11\\kejian\\ke02.swf" << "ke02.swf";
        QTest::newRow("other movie") << Good << "good.swf";
    }

    void accessibleNameTellsTheMovie()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        // Good is already on the drive; every other path gets a playable movie so the control
        // shows a movie rather than a message.
        if (path != Good)
            m_drive->putMovie(path, {30, 160, 60});
        m_control->setMovie(path);
        QCOMPARE(m_control->showing(), FlashControl::Showing::Movie);
        QCOMPARE(m_control->accessibleName(), name);
    }

    // The whole check, and the header check that reads only the file's first bytes (it passes
    // a compressed movie whose stream is cut or broken: only inflating finds that).
    void movieCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("problem");
        QTest::addColumn<int>("headerProblem");
        const QByteArray movie = swf::solidMovie({1, 2, 3});
        const QByteArray compressed = swf::solidMovie({1, 2, 3}, 6, 320, 240, true);
        QByteArray longer = movie;
        // In the SWF header the file length is a little-endian field starting at byte 4, so
        // raising that byte declares a larger file than the bytes present.
        longer[4] = char(quint8(longer[4]) + 1);  // declares one byte more than there is
        QByteArray shortCompressed = compressed;
        // The declared length now disagrees with the inflated size, which only a full inflation
        // can see; the header-only check still passes it.
        shortCompressed[4] = char(quint8(shortCompressed[4]) + 1);
        QTest::newRow("plain") << movie << int(MovieCheck::Ok) << int(MovieCheck::Ok);
        QTest::newRow("compressed") << compressed << int(MovieCheck::Ok) << int(MovieCheck::Ok);
        QTest::newRow("empty") << QByteArray() << int(MovieCheck::Empty) << int(MovieCheck::Empty);
        // Two bytes cannot hold the three-byte signature, so this is NotFlash rather than Damaged.
        QTest::newRow("two bytes") << QByteArray("FW") << int(MovieCheck::NotFlash) << int(MovieCheck::NotFlash);
        // Only the eight header bytes remain: the header is readable but declares more than is
        // present, which even the header check sees.
        QTest::newRow("header only") << movie.left(8) << int(MovieCheck::Damaged) << int(MovieCheck::Damaged);
        QTest::newRow("length beyond end") << longer << int(MovieCheck::Damaged) << int(MovieCheck::Damaged);
        QTest::newRow("compressed cut") << compressed.left(compressed.size() - 4) << int(MovieCheck::Damaged)
                                        << int(MovieCheck::Ok);
        QTest::newRow("compressed length off") << shortCompressed << int(MovieCheck::Damaged)
                                               << int(MovieCheck::Ok);
        // The signature is a valid plain one but the version byte is zero, which both depths
        // reject as Damaged.
        QTest::newRow("version zero") << QByteArray("FWS\0\x40\0\0\0", 8) + QByteArray(56, '\0')
                                      << int(MovieCheck::Damaged) << int(MovieCheck::Damaged);
        QTest::newRow("text file") << QByteArray("hello world\n") << int(MovieCheck::NotFlash)
                                   << int(MovieCheck::NotFlash);
        QByteArray lzma("ZWS\x0d\0\x10\0\0\x40\0\0\0\x5d\0\0\x10\0", 17);  // 64 compressed bytes declared
        QTest::newRow("lzma whole") << lzma + QByteArray(64, '\0') << int(MovieCheck::Ok) << int(MovieCheck::Ok);
        // Unlike the zlib case, an LZMA movie one byte short of its declared compressed size is
        // caught by the header check as well.
        QTest::newRow("lzma cut") << lzma + QByteArray(63, '\0') << int(MovieCheck::Damaged)
                                  << int(MovieCheck::Damaged);
    }

    void movieCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, problem);
        QFETCH(int, headerProblem);
        using player::CheckDepth;
        QCOMPARE(int(player::checkMovieBytes(bytes).problem), problem);
        QCOMPARE(int(player::checkMovieBytes(bytes, CheckDepth::Header).problem), headerProblem);
        // The same from a file.
        const QString path = QStringLiteral("c:\\checks\\%1.swf").arg(QString::fromLatin1(QTest::currentDataTag()));
        m_drive->put(path, bytes);
        // The Windows path is resolved the same way the control resolves it, so the file checks
        // test the very file the control would open.
        const QString file = player::resolveWindowsPath(path).filePath;
        QCOMPARE(int(player::checkMovieFile(file).problem), problem);
        QCOMPARE(int(player::checkMovieFile(file, CheckDepth::Header).problem), headerProblem);
    }
};

ZANDARI_GUI_TEST_MAIN(FlashControlTest)
#include "tst_flashcontrol.moc"
