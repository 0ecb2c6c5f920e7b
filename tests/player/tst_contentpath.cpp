// Content paths: Windows paths on drive C: resolve inside the drive folder, matching names
// case-insensitively, and nothing outside that folder can be reached.
#include "player/contentpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using player::Resolved;

class ContentPathTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_outside;  // a folder beside the drive, holding a "secret"
    QString m_root;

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

        touch(QStringLiteral("Program Files/ruzero11/kejian/ke01.swf"));
        touch(QStringLiteral("program files/Microsoft Office/Office/Startup/sx11/qs/03/70329.swf"));
        touch(QStringLiteral("both/Movie.swf"));
        touch(QStringLiteral("both/movie.swf"));
        touch(QStringLiteral("odd/%2e%2e"));
        QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/secret.swf"), m_root + QStringLiteral("/out.swf")));
        QVERIFY(QFile::link(m_outside.path(), m_root + QStringLiteral("/outdir")));
        QVERIFY(QFile::link(m_root + QStringLiteral("/both/Movie.swf"), m_root + QStringLiteral("/in.swf")));
        QVERIFY(QFile::link(m_outside.path() + QStringLiteral("/none"), m_root + QStringLiteral("/dangling.swf")));
    }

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

        QTest::newRow("missing file") << "c:\\program files\\ruzero11\\kejian\\nope.swf" << missing
                                      << "Program Files/ruzero11/kejian/nope.swf";
        QTest::newRow("missing folder") << "c:\\nowhere\\x\\y.swf" << missing << "nowhere/x/y.swf";
        QTest::newRow("encoded dots missing") << "c:\\%2e%2e\\secret.swf" << missing << "%2e%2e/secret.swf";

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
        if (status == Resolved::Found) {
            QCOMPARE(result.filePath, QFileInfo(m_root + u'/' + expected).canonicalFilePath());
            QVERIFY(result.filePath.startsWith(QFileInfo(m_root).canonicalFilePath() + u'/'));
        } else if (status == Resolved::NotFound) {
            QCOMPARE(result.filePath, m_root + u'/' + expected);
        }
    }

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
