// Content paths: Windows paths on drive C: resolve inside the drive folder, matching names
// case-insensitively, and nothing outside that folder can be reached.
#include "files/nativename.h"
#include "player/contentpath.h"
#include "player/engine.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using player::Resolved;

// Runs resolveWindowsPath against a drive folder nested inside a temporary folder, with a secret
// file beside the drive and symbolic links pointing both in and out of it.
class ContentPathTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_outside;  // a folder beside the drive, holding a "secret"
    // The drive folder is m_outside/drive_c, so secret.swf sits exactly one level above the drive.
    QString m_root;

    // Creates any missing parent folders, then writes a one-byte file at the given path relative
    // to the drive.
    void touch(const QString &relative)
    {
        const QString path = m_root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_outside.isValid());
        m_root = m_outside.path() + QStringLiteral("/drive_c");
        QVERIFY(QDir().mkpath(m_root));
        QFile secret(m_outside.path() + QStringLiteral("/secret.swf"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();

        // These two trees differ only in the case of their first folder. The "lesson root" row
        // spells "Program Files" yet must be found under the lower-case folder, so a component
        // that matches several folders cannot settle on the first or exact match alone.
        touch(QStringLiteral("Program Files/ruzero11/kejian/ke01.swf"));
        touch(QStringLiteral("program files/Microsoft Office/Office/Startup/sx11/qs/03/70329.swf"));
        // Two files differing only in case, for the rows where an exact-case name must win over a
        // case-insensitive one.
        touch(QStringLiteral("both/Movie.swf"));
        touch(QStringLiteral("both/movie.swf"));
        // A file literally named "%2e%2e", showing that percent escapes are not decoded into "..".
        touch(QStringLiteral("odd/%2e%2e"));
        // Links to outside (a file, a folder and a missing target) must be Refused; the link to a
        // file inside resolves to its target's canonical path.
        QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/secret.swf"), m_root + QStringLiteral("/out.swf")));
        QVERIFY(QFile::link(m_outside.path(), m_root + QStringLiteral("/outdir")));
        QVERIFY(QFile::link(m_root + QStringLiteral("/both/Movie.swf"), m_root + QStringLiteral("/in.swf")));
        QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/none"), m_root + QStringLiteral("/dangling.swf")));
    }

    // Removing the temporary folder with the native helper also removes the drive, the links and
    // the GBK-named entries.
    void cleanupTestCase() { testing::removeTreeNative(QFile::encodeName(m_outside.path())); }

    void resolves_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");  // relative to the drive; empty: no path

        const int found = Resolved::Found, missing = Resolved::NotFound, refused = Resolved::Refused;
        QTest::newRow("exact") << "C:\\Program Files\\ruzero11\\kejian\\ke01.swf" << found
                               << "Program Files/ruzero11/kejian/ke01.swf";
        QTest::newRow("lower case") << "c:\\program files\\ruzero11\\kejian\\ke01.swf" << found
                                    << "Program Files/ruzero11/kejian/ke01.swf";
        QTest::newRow("upper case") << "C:\\PROGRAM FILES\\RUZERO11\\KEJIAN\\KE01.SWF" << found
                                    << "Program Files/ruzero11/kejian/ke01.swf";
        QTest::newRow("lesson root") << "C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70329.swf"
                                     << found << "program files/Microsoft Office/Office/Startup/sx11/qs/03/70329.swf";
        QTest::newRow("exact match wins") << "c:\\both\\movie.swf" << found << "both/movie.swf";
        QTest::newRow("exact match wins 2") << "c:\\both\\Movie.swf" << found << "both/Movie.swf";
        QTest::newRow("forward slashes") << "c:/program files/ruzero11/kejian/ke01.swf" << found
                                         << "Program Files/ruzero11/kejian/ke01.swf";
        QTest::newRow("doubled separators") << "c:\\\\program files\\\\ruzero11\\.\\kejian\\ke01.swf" << found
                                            << "Program Files/ruzero11/kejian/ke01.swf";
        QTest::newRow("link inside") << "c:\\in.swf" << found << "both/Movie.swf";
        QTest::newRow("encoded dots are a name") << "c:\\odd\\%2e%2e" << found << "odd/%2e%2e";

        // A NotFound result still carries a path: components that matched take their on-disk
        // spelling and the rest stay as given, so the lower-case "program files\…\nope.swf"
        // becomes "Program Files/ruzero11/kejian/nope.swf".
        QTest::newRow("missing file") << "c:\\program files\\ruzero11\\kejian\\nope.swf" << missing
                                      << "Program Files/ruzero11/kejian/nope.swf";
        QTest::newRow("missing folder") << "c:\\nowhere\\x\\y.swf" << missing << "nowhere/x/y.swf";
        QTest::newRow("encoded dots missing") << "c:\\%2e%2e\\secret.swf" << missing << "%2e%2e/secret.swf";

        // Refused rows leave the expected path empty because the test then checks only the status.
        QTest::newRow("dot-dot") << "c:\\..\\secret.swf" << refused << "";
        QTest::newRow("dot-dot inside") << "c:\\both\\..\\..\\secret.swf" << refused << "";
        QTest::newRow("dot-dot slash") << "c:/both/../../secret.swf" << refused << "";
        QTest::newRow("dot-dot mixed") << "c:\\both/..\\../secret.swf" << refused << "";
        QTest::newRow("second drive inside") << "c:\\d:\\secret.swf" << refused << "";
        QTest::newRow("stream name") << "c:\\both\\movie.swf:alt" << refused << "";
        QTest::newRow("control character") << QStringLiteral("c:\\both\\movie.swf") + QChar(0) << refused << "";
        QTest::newRow("other drive") << "d:\\program files\\x.swf" << refused << "";
        QTest::newRow("relative") << "program files\\x.swf" << refused << "";
        QTest::newRow("unc") << "\\\\server\\share\\x.swf" << refused << "";
        QTest::newRow("unix absolute") << "/etc/passwd" << refused << "";
        QTest::newRow("drive only") << "c:" << refused << "";
        QTest::newRow("link out") << "c:\\out.swf" << refused << "";
        QTest::newRow("folder link out") << "c:\\outdir\\secret.swf" << refused << "";
        QTest::newRow("dangling link") << "c:\\dangling.swf" << refused << "";
    }

    void resolves()
    {
        QFETCH(QString, windowsPath);
        QFETCH(int, status);
        QFETCH(QString, expected);
        const Resolved result = player::resolveWindowsPath(windowsPath, m_root);
        QCOMPARE(int(result.status), status);
        // A Found result must be canonical, so links are followed, and it must lie under the
        // canonical drive folder.
        if (status == Resolved::Found) {
            QCOMPARE(result.filePath, QFileInfo(m_root + u'/' + expected).canonicalFilePath());
            // The trailing '/' keeps a sibling folder whose name begins with "drive_c" from
            // passing the prefix check.
            QVERIFY(result.filePath.startsWith(QFileInfo(m_root).canonicalFilePath() + u'/'));
        } else if (status == Resolved::NotFound) {
            // For NotFound the result is the plain joined path, not canonicalised, since nothing
            // exists to canonicalise.
            QCOMPARE(result.filePath, m_root + u'/' + expected);
        }
    }

    // Folders unpacked from Windows archives keep their names' GBK bytes: a movie names such a
    // file by its Chinese, and it is found and opened by its own bytes.
    void gbkNamesResolveByTheirChinese_data()
    {
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");  // the end of the path found, as the user reads it
        QTest::newRow("chinese path") << QStringLiteral("c:\\第一章\\第2课.swf") << int(Resolved::Found)
                                      << QStringLiteral("/第一章/第2课.swf");
        QTest::newRow("letter case of the rest") << QStringLiteral("C:\\第一章\\第2课.SWF") << int(Resolved::Found)
                                                 << QStringLiteral("/第一章/第2课.swf");
        QTest::newRow("utf-8 name beside it") << QStringLiteral("c:\\第一章\\第3课.swf") << int(Resolved::Found)
                                              << QStringLiteral("/第一章/第3课.swf");
        QTest::newRow("another lesson") << QStringLiteral("c:\\第一章\\第4课.swf") << int(Resolved::NotFound)
                                        << QString();
    }

    void gbkNamesResolveByTheirChinese()
    {
        QFETCH(QString, windowsPath);
        QFETCH(int, status);
        QFETCH(QString, shown);
        const QByteArray root = QFile::encodeName(m_root);
        const QByteArray chapter = root + '/' + QByteArray::fromHex("b5dad2bbd5c2");  // 第一章
        // All rows share the drive folder, so the chapter folder and its two files are created
        // only on the first row.
        if (!files::status(chapter).exists) {
            QVERIFY(testing::makeFolderNative(chapter));
            // One file is named in raw bytes and one in UTF-8 beside it; the "another lesson" row
            // matches neither.
            QVERIFY(testing::writeNative(chapter + '/' + QByteArray::fromHex("b5da32bfce") + ".swf", "gbk"));
            QVERIFY(testing::writeNative(chapter + "/" + QStringLiteral("第3课.swf").toUtf8(), "utf-8"));
        }
        const Resolved result = player::resolveWindowsPath(windowsPath, m_root);
        QCOMPARE(int(result.status), status);
        if (status != Resolved::Found)
            return;
        // native holds the bytes that open the file on disk, while filePath shows the name as the
        // user reads it.
        QVERIFY(files::status(result.native).isFile);
        QVERIFY2(result.filePath.endsWith(shown), qPrintable(result.filePath));
    }

    // Movies the user opened from outside the collection: named by their paths as the user
    // reads them, found inside the folders the user opened, the widest one that holds them.
    void loosePaths()
    {
        const QByteArray top = QFile::encodeName(m_outside.path()) + "/opened";
        QVERIFY(testing::makeFolderNative(top));
        QVERIFY(testing::makeFolderNative(top + "/Sub"));
        QVERIFY(testing::writeNative(top + "/Sub/" + QByteArray::fromHex("b5da32bfce") + ".swf", "x"));
        const QString shown = files::decodePath(top);

        // With no loose root added yet, a path outside the drive is NotFound rather than Refused.
        QCOMPARE(int(player::resolveMoviePath(shown + QStringLiteral("/Sub/第2课.swf")).status), int(Resolved::NotFound));
        // Sub is added before its parent; a path that names the same folder in another spelling
        // gets back the same token, and different folders get different tokens.
        const player::LooseRoot sub = player::addLooseRoot(top + "/Sub");
        const player::LooseRoot opened = player::addLooseRoot(top);
        QCOMPARE(player::addLooseRoot(top + "/./Sub").token, sub.token);  // the same folder keeps its token
        QVERIFY(sub.token != opened.token);
        // The lookup picks the widest root that holds the path, the parent, even though Sub was
        // added first.
        QCOMPARE(player::looseRootFor(shown + QStringLiteral("/Sub/第2课.swf"))->token, opened.token);
        // A sibling whose name only begins with the root's name does not count as inside it.
        QVERIFY(!player::looseRootFor(shown + QStringLiteral("x/a.swf")));  // a folder whose name starts alike

        // Inside a loose root, case is ignored per component ("sub", ".SWF"), and native holds the
        // on-disk bytes.
        const Resolved found = player::resolveMoviePath(shown + QStringLiteral("/sub/第2课.SWF"));
        QCOMPARE(int(found.status), int(Resolved::Found));
        QCOMPARE(found.native, top + "/Sub/" + QByteArray::fromHex("b5da32bfce") + ".swf");
        // Climbing out of a loose root is Refused, not NotFound.
        QCOMPARE(int(player::resolveMoviePath(shown + QStringLiteral("/../secret.swf")).status), int(Resolved::Refused));
        // A movie's URL path is "/f/" followed by the token of its widest root and the path
        // relative to that root.
        QCOMPARE(player::Engine::movieUrl(shown + QStringLiteral("/Sub/第2课.swf")).path(),
                 QStringLiteral("/f/%1/Sub/第2课.swf").arg(opened.token));
        // Forgetting the roots clears them all, so the same path is NotFound again.
        player::forgetLooseRoots();
        QCOMPARE(int(player::resolveMoviePath(shown + QStringLiteral("/Sub/第2课.swf")).status), int(Resolved::NotFound));
    }

    void withoutACollectionNothingIsOnDriveC()
    {
        player::setNoCollection(true);
        // The scope guard turns the collection back on even when a QCOMPARE returns early.
        const auto restore = qScopeGuard([] { player::setNoCollection(false); });
        QCOMPARE(player::driveCRoot(), QString());
        // With no collection, the drive root is empty, and resolving against it gives NotFound,
        // not Refused.
        QCOMPARE(int(player::resolveWindowsPath(QStringLiteral("c:\\both\\movie.swf"), player::driveCRoot()).status),
                 int(Resolved::NotFound));
        QCOMPARE(int(player::resolveComponents({QStringLiteral("both")}, QString()).status), int(Resolved::NotFound));
    }

    // The drive folder comes first from ZANDARI_DRIVE_C, then from XDG_DATA_HOME plus
    // "/zandari/drive_c", and otherwise from ~/.local/share/zandari/drive_c; both variables are
    // saved first and put back at the end.
    void driveFolderComesFromTheEnvironment()
    {
        const QByteArray saved = qgetenv("ZANDARI_DRIVE_C");
        const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
        qputenv("ZANDARI_DRIVE_C", m_root.toUtf8());
        QCOMPARE(player::driveCRoot(), m_root);
        qunsetenv("ZANDARI_DRIVE_C");
        qputenv("XDG_DATA_HOME", "/srv/data");
        QCOMPARE(player::driveCRoot(), QStringLiteral("/srv/data/zandari/drive_c"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(player::driveCRoot(), QDir::homePath() + QStringLiteral("/.local/share/zandari/drive_c"));
        qputenv("ZANDARI_DRIVE_C", saved);
        if (savedXdg.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedXdg);
    }
};

QTEST_GUILESS_MAIN(ContentPathTest)
#include "tst_contentpath.moc"
