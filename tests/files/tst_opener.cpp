// Courseware from outside the course, end to end through the real engine and windows: a file
// plays in the player window under its own name, a folder lists its movies and sub-folders in
// the lesson lists' style, a movie reads what lies in the folder it was opened from and nothing
// outside it, and bad input gets its message where the movie would have played.
#include "app/branding.h"
#include "app/registry.h"
#include "files/folder.h"
#include "files/listwindow.h"
#include "files/nativename.h"
#include "files/opener.h"
#include "lessons/lessonlist.h"
#include "player/contentpath.h"
#include "player/engine.h"
#include "player/flashcontrol.h"
#include "player/flashstate.h"
#include "player/playerwindow.h"
#include <QWebEngineView>
#include "support/fixtures.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace testing;
using player::FlashControl;

namespace {
const QColor White(255, 255, 255), Green(20, 200, 20), Blue(20, 20, 220), Yellow(230, 200, 20), Red(220, 20, 20);
// "第2课" and "第一章" in GBK bytes.
const QByteArray Gbk2 = QByteArray::fromHex("b5da32bfce");
const QByteArray GbkChapter = QByteArray::fromHex("b5dad2bbd5c2");

QByteArray rgb(const QColor &c, int version = 6)
{
    return swf::solidMovie({quint8(c.red()), quint8(c.green()), quint8(c.blue())}, version);
}

// A white movie whose first frame loads `url` into level 1 and stops.
QByteArray probe(const QByteArray &url)
{
    swf::Movie movie(6, 320, 240);
    movie.setBackground({255, 255, 255});
    movie.doAction(swf::Actions().getUrl(url, "_level1").stop());
    movie.showFrame();
    return movie.bytes();
}

QMdiArea *area()
{
    return app::Registry::instance().childArea();
}

QMdiSubWindow *listWindow(const QString &caption)
{
    for (QMdiSubWindow *frame : area()->subWindowList())
        if (frame->objectName() == QStringLiteral("folderWindow") && frame->windowTitle() == caption)
            return frame;
    return nullptr;
}

QStringList labelTexts(QWidget *window)
{
    QStringList texts;
    for (int i = 1;; ++i) {
        auto *label = window->findChild<QLabel *>(QStringLiteral("Label%1").arg(i));
        if (!label)
            return texts;
        texts << (label->accessibleName().isEmpty() ? label->text() : label->accessibleName());
    }
}
} // namespace

class OpenerTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;
    QTemporaryDir m_dir;
    QByteArray m_opened;   // the folder the user opened
    QByteArray m_outside;  // a folder beside it

    QString shown(const QByteArray &native) const { return files::decodePath(native); }

    FlashControl *player() { return movieControl(QStringLiteral("flash")); }

    // Opens the prober of the opened folder (it loads `url`) and waits for its first frame.
    void playProbe(const QByteArray &url)
    {
        QVERIFY(writeNative(m_opened + "/prober.swf", probe(url)));
        QSignalSpy frames(player(), &FlashControl::firstFrameShown);
        files::openPaths({m_opened + "/prober.swf"});
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_drive->put(QStringLiteral("c:\\movies\\oncollection.swf"), rgb(Yellow));
        const QByteArray root = QFile::encodeName(m_dir.path());
        m_opened = root + "/" + GbkChapter;  // the opened folder's own name is in GBK too
        m_outside = root + "/outside";
        QVERIFY(makeFolderNative(m_opened));
        QVERIFY(makeFolderNative(m_outside));
        QVERIFY(makeFolderNative(m_opened + "/Sub"));
        QVERIFY(writeNative(m_opened + "/Sub/Inside.swf", rgb(Green)));
        QVERIFY(writeNative(m_opened + "/" + Gbk2 + ".swf", rgb(Blue)));
        QVERIFY(writeNative(m_opened + "/第10课.swf", rgb(Green)));
        QVERIFY(writeNative(m_opened + "/notes.swf", "This is no movie."));
        QVERIFY(writeNative(m_opened + "/prober.swf", probe("nothing.swf")));
        QVERIFY(writeNative(m_outside + "/secret.swf", rgb(Red)));
        QVERIFY(makeFolderNative(root + "/empty"));
    }

    void cleanupTestCase()
    {
        shutdownWindows();
        removeTreeNative(QFile::encodeName(m_dir.path()));
        delete m_drive;
    }

    void init()
    {
        resetWindows();
        player::setNoCollection(false);
    }

    void fileOpensInThePlayerWindowUnderItsName()
    {
        QSignalSpy frames(player(), &FlashControl::firstFrameShown);
        files::openPaths({m_opened + "/" + Gbk2 + ".swf"});
        QVERIFY(app::ref(QStringLiteral("MDIForm1")).window()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 20000);
        QVERIFY(waitForColour(player(), Blue));
        QCOMPARE(app::ref(QStringLiteral("flash")).window()->windowTitle(), QStringLiteral("第2课"));
        QCOMPARE(player()->movie(), shown(m_opened) + QStringLiteral("/第2课.swf"));
        QCOMPARE(player()->accessibleName(), QStringLiteral("第2课.swf"));

        // A lesson of the course brings the window's own caption back.
        m_drive->put(QStringLiteral("c:\\movies\\lesson.swf"), rgb(Green));
        player::playMovie(QStringLiteral("c:\\movies\\lesson.swf"));
        QVERIFY(waitForColour(player(), Green));
        QCOMPARE(app::ref(QStringLiteral("flash")).window()->windowTitle(), branding::zandariCaption());
    }

    void startingFromTheIntroGoesToTheMainWindow()
    {
        app::ref(QStringLiteral("denglu")).show();
        QVERIFY(app::ref(QStringLiteral("denglu")).isLoaded());
        files::openPaths({m_opened + "/第10课.swf"});
        QVERIFY(!app::Registry::instance().existing(QStringLiteral("denglu"))->isLoaded());
        QVERIFY(app::ref(QStringLiteral("MDIForm1")).window()->isVisible());
        QVERIFY(waitForColour(player(), Green));
    }

    void folderListsItsMoviesAndSubFolders()
    {
        files::openPaths({m_opened});
        QMdiSubWindow *list = listWindow(QStringLiteral("第一章"));
        QVERIFY(list);
        QCOMPARE(labelTexts(list), (QStringList{QStringLiteral("→ Sub（文件夹）"), QStringLiteral("→ notes"),
                                               QStringLiteral("→ prober"), QStringLiteral("→ 第2课"),
                                               QStringLiteral("→ 第10课")}));
        // Opening it again brings the same window forward.
        files::openPaths({m_opened});
        int lists = 0;
        for (QMdiSubWindow *frame : area()->subWindowList())
            lists += frame->objectName() == QStringLiteral("folderWindow");
        QCOMPARE(lists, 1);

        // A click on a movie plays it; a click on a folder opens its own list.
        auto *second = list->findChild<QLabel *>(QStringLiteral("Label4"));
        QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
        QVERIFY(waitForColour(player(), Blue));
        QCOMPARE(app::ref(QStringLiteral("flash")).window()->windowTitle(), QStringLiteral("第2课"));
        auto *folder = list->findChild<QLabel *>(QStringLiteral("Label1"));
        QTest::mouseClick(folder, Qt::LeftButton, {}, folder->rect().center());
        QMdiSubWindow *sub = listWindow(QStringLiteral("Sub"));
        QVERIFY(sub);
        QCOMPARE(labelTexts(sub), QStringList{QStringLiteral("→ Inside")});
    }

    void longFolderScrolls()
    {
        const QByteArray many = QFile::encodeName(m_dir.path()) + "/many";
        QVERIFY(makeFolderNative(many));
        for (int i = 1; i <= 45; ++i)
            QVERIFY(writeNative(many + "/第" + QByteArray::number(i) + "课.swf", rgb(Green)));
        files::openPaths({many});
        QMdiSubWindow *list = listWindow(QStringLiteral("many"));
        QVERIFY(list);
        const QStringList texts = labelTexts(list);
        QCOMPARE(texts.size(), 45);
        QCOMPARE(texts.first(), QStringLiteral("→ 第1课"));
        QCOMPARE(texts[9], QStringLiteral("→ 第10课"));
        QCOMPARE(texts.last(), QStringLiteral("→ 第45课"));
        // The window keeps the lesson lists' size; the list scrolls inside it, and the last entry
        // lies within what the scrolling reaches.
        auto *interior = list->findChild<QWidget *>(QStringLiteral("folderList"));
        auto *last = list->findChild<QLabel *>(QStringLiteral("Label45"));
        QVERIFY(interior->height() > list->widget()->height());
        QVERIFY(last->geometry().bottom() < interior->height());
        QVERIFY(last->x() > interior->width() / 2);  // second column
        removeTreeNative(many);
    }

    // Files dropped anywhere on the main window open as from the command line, the movie
    // playing in it included.
    void dropsOnTheMainWindowOpen()
    {
        QWidget *main = openMainWindow();
        const auto drop = [](QWidget *target, const QList<QUrl> &urls) {
            QMimeData data;
            data.setUrls(urls);
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(target, &dropped);
            return dropped.isAccepted();
        };
        // A file manager's address of a name in GBK bytes keeps those bytes.
        const QUrl gbkFile = QUrl::fromEncoded("file://" + m_opened.toPercentEncoding("/") + "/%B5%DA2%BF%CE.swf");
        QVERIFY(drop(area()->viewport(), {gbkFile}));
        QVERIFY(waitForColour(player(), Blue));
        QCOMPARE(app::ref(QStringLiteral("flash")).window()->windowTitle(), QStringLiteral("第2课"));
        // Onto the movie itself: a folder.
        QVERIFY(drop(player()->view()->focusProxy() ? player()->view()->focusProxy() : player()->view(),
                     {QUrl::fromLocalFile(m_dir.path() + QStringLiteral("/empty"))}));
        QVERIFY(listWindow(QStringLiteral("empty")));
        // What carries no local file is left to whoever else takes it.
        QVERIFY(!drop(main->findChild<QMenuBar *>(), {QUrl(QStringLiteral("https://example.org/x.swf"))}));
    }

    void badInputGetsItsMessage_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not a movie") << QByteArray("/" + GbkChapter + "/notes.swf") << QStringLiteral("这不是Flash动画文件");
        QTest::newRow("missing") << QByteArray("/" + GbkChapter + "/gone.swf") << QStringLiteral("找不到这个文件");
        QTest::newRow("missing folder") << QByteArray("/nowhere/x.swf") << QStringLiteral("找不到这个文件");
    }

    void badInputGetsItsMessage()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, problem);
        const QByteArray full = path.startsWith("/" + GbkChapter) ? QFile::encodeName(m_dir.path()) + path : path;
        files::openPaths({full});
        QCOMPARE(player()->showing(), FlashControl::Showing::Message);
        QVERIFY2(player()->messageText().contains(problem), qPrintable(player()->messageText()));
        QVERIFY2(player()->messageText().contains(shown(full)), qPrintable(player()->messageText()));
        // The program goes on: a good file plays next.
        files::openPaths({m_opened + "/第10课.swf"});
        QVERIFY(waitForColour(player(), Green));
    }

    void folderWithoutMoviesSaysSo()
    {
        const QByteArray empty = QFile::encodeName(m_dir.path()) + "/empty";
        files::openPaths({empty});
        QMdiSubWindow *list = listWindow(QStringLiteral("empty"));
        QVERIFY(list);
        auto *message = list->findChild<QLabel *>(QStringLiteral("folderMessage"));
        QVERIFY(message);
        QVERIFY(message->text().contains(QStringLiteral("没有课件")));
        QVERIFY(message->text().contains(m_dir.path() + QStringLiteral("/empty")));
    }

    void severalFilesPlayTheFirstAndListThemAll()
    {
        files::openPaths({m_opened + "/第10课.swf", m_opened + "/" + Gbk2 + ".swf"});
        QVERIFY(waitForColour(player(), Green));
        QMdiSubWindow *list = listWindow(QStringLiteral("打开的课件"));
        QVERIFY(list);
        QCOMPARE(labelTexts(list), (QStringList{QStringLiteral("→ 第10课"), QStringLiteral("→ 第2课")}));
    }

    // What a movie opened from a folder may read: by relative paths inside that folder, letter
    // case ignored and names in GBK found by their Chinese; the collection's files by their C:\
    // paths; nothing else.
    void looseMovieReads_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<QColor>("colour");  // invalid: nothing may show
        QTest::newRow("sub-folder") << QByteArray("Sub/Inside.swf") << Green;
        QTest::newRow("letter case ignored") << QByteArray("SUB/inside.SWF") << Green;
        QTest::newRow("gbk name by its chinese") << QStringLiteral("第2课.swf").toUtf8() << Blue;
        QTest::newRow("collection by c: path") << QByteArray("C:\\Movies\\OnCollection.swf") << Yellow;
        QTest::newRow("collection by c: slashes") << QByteArray("c:/movies/oncollection.swf") << Yellow;
        QTest::newRow("beside the folder") << QByteArray("../outside/secret.swf") << QColor();
        QTest::newRow("encoded climb") << QByteArray("%2e%2e/outside/secret.swf") << QColor();
        QTest::newRow("c: climbing out") << QByteArray("c:\\..\\..\\outside\\secret.swf") << QColor();
        QTest::newRow("absolute path") << QFile::encodeName(m_dir.path()) + "/outside/secret.swf" << QColor();
        QTest::newRow("unknown folder token") << QByteArray("zandari://local/f/00000000/outside/secret.swf") << QColor();
    }

    void looseMovieReads()
    {
        QFETCH(QByteArray, url);
        QFETCH(QColor, colour);
        player::addLooseRoot(m_outside);  // opened before too: still out of reach
        playProbe(url);
        if (colour.isValid()) {
            QVERIFY(waitForColour(player(), colour, 15000));
        } else {
            QVERIFY(!waitForColour(player(), Red, 3000));
            QVERIFY(sameColour(pixelAt(player()), White));
        }
    }

    void withoutACollectionDriveCIsEmpty()
    {
        player::setNoCollection(true);
        playProbe("C:\\Movies\\OnCollection.swf");
        QVERIFY(!waitForColour(player(), Yellow, 3000));
        QVERIFY(sameColour(pixelAt(player()), White));
    }
};

ZANDARI_GUI_TEST_MAIN(OpenerTest)
#include "tst_opener.moc"
