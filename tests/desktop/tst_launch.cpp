// The table-of-contents chapters start the desktop's opener on the table of contents, one
// argument, fire and forget; the web command hands the website address to the browser.
#include "app/branding.h"
#include "app/errors.h"
#include "app/registry.h"
#include "catalogue/catalogue.h"
#include "desktop/launch.h"
#include "support/fixtures.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

using namespace testing;


// Each test triggers menu entries by name and reads what came out. A fake xdg-open placed first on
// PATH appends one line per call to m_log. http addresses go to m_catcher instead of a browser.
class LaunchTest : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase. It holds the file that the
    // table-of-contents entries point at.
    TempDrive *m_drive = nullptr;
    QTemporaryDir m_bin;
    // The fake opener appends to this file. init() removes it before every test, so each test
    // counts its own launches from zero.
    QString m_log;
    // Keeps the PATH the run started with. It is restored at the end and after
    // missingLauncherIsARuntimeError swaps PATH out.
    QByteArray m_path;
    UrlCatcher m_catcher;

    // One line per launch: the argument count, then each argument in brackets.
    QStringList launches()
    {
        QFile f(m_log);
        // A missing log means nothing has launched yet. It reads as an empty list, so the QTRY
        // polls below simply keep waiting.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The echo ends every line with a newline. SkipEmptyParts drops the empty piece after the
        // last one.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        // Stored under a drive-letter path. The tests reach it again as m_drive->root() followed
        // by the same folders with forward slashes.
        m_drive->put(QStringLiteral("C:\\Program Files\\ruzero11\\kejian\\mulu.txt"), "mulu");
        m_log = m_bin.filePath(QStringLiteral("launches.log"));
        QFile opener(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script writes "$#", then each argument as " [arg]", then a newline. For example, one
        // call with a path containing a blank logs "1 [/x/Program Files/a.txt]".
        opener.write(QStringLiteral("#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '%1'\n")
                         .arg(m_log)
                         .toUtf8());
        opener.close();
        // Without the owner execute bit the shell could not run the file as a command.
        QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
        m_path = qgetenv("PATH");
        // Prepended rather than replaced, so the fake xdg-open is found first while the rest of
        // the original PATH still works for the script's own commands.
        qputenv("PATH", m_bin.path().toUtf8() + ':' + m_path);
        // http addresses are passed to m_catcher's "open" slot, which records them in
        // m_catcher.urls.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    }

    void cleanupTestCase()
    {
        // The handler is removed before m_catcher goes away with the test object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        qputenv("PATH", m_path);
        delete m_drive;
    }

    void init()
    {
        QFile::remove(m_log);
        // Every test starts from a freshly opened main window with no earlier windows left over.
        resetWindows();
        openMainWindow();
    }

    void everyTableOfContentsChapterLaunchesTheOpener()
    {
        QStringList entries;
        for (const catalogue::Chapter &chapter : catalogue::chapters())
            if (chapter.target == catalogue::Target::TableOfContents)
                entries << chapter.name;
        // Exactly 25 chapters must target the table of contents.
        QCOMPARE(entries.size(), 25);
        const QString expected = QStringLiteral("1 [%1]").arg(
            QFileInfo(m_drive->root() + QStringLiteral("/Program Files/ruzero11/kejian/mulu.txt")).canonicalFilePath());
        QVERIFY(expected.contains(QStringLiteral("Program Files")));  // the blank stays inside the one argument

        for (const QString &entry : entries)
            trigger(entry);
        // The launches are not waited for, so the log is polled for up to 20 seconds until all 25
        // lines are there.
        QTRY_COMPARE_WITH_TIMEOUT(launches().size(), 25, 20000);
        for (const QString &line : launches())
            QCOMPARE(line, expected);
        // Nothing else happened in the program.
        auto *area = app::ref(QStringLiteral("MDIForm1")).window()->findChild<QMdiArea *>();
        QVERIFY(area->subWindowList().isEmpty());
    }

    void twoClicksTwoLaunches()
    {
        trigger(QStringLiteral("shuxue28"));
        // The same entry twice must give two launches; repeated clicks are not merged.
        trigger(QStringLiteral("shuxue28"));
        QTRY_COMPARE_WITH_TIMEOUT(launches().size(), 2, 10000);
    }

    void missingFileIsStillHandedOver()
    {
        QFile::remove(m_drive->root() + QStringLiteral("/Program Files/ruzero11/kejian/mulu.txt"));
        trigger(QStringLiteral("shuxue05"));
        QTRY_COMPARE_WITH_TIMEOUT(launches().size(), 1, 10000);
        QVERIFY(launches().first().endsWith(QStringLiteral("/Program Files/ruzero11/kejian/mulu.txt]")));
        m_drive->put(QStringLiteral("C:\\Program Files\\ruzero11\\kejian\\mulu.txt"), "mulu");
    }

    void websiteGoesToTheBrowser()
    {
        m_catcher.urls.clear();
        trigger(QStringLiteral("web"));
        trigger(QStringLiteral("web"));
        // Two clicks give two addresses, in order, with nothing deduplicated.
        QCOMPARE(m_catcher.urls, (QList<QUrl>{QUrl(branding::websiteUrl()), QUrl(branding::websiteUrl())}));
        QCOMPARE(branding::websiteUrl(), QStringLiteral("http://") + branding::host() + u'/');
    }

    // Last: a reported error ends the run.
    void missingLauncherIsARuntimeError()
    {
        // PATH now names a folder that does not exist, so no xdg-open can be found.
        qputenv("PATH", QDir(m_bin.path()).filePath(QStringLiteral("empty")).toUtf8());
        QString text;
        ModalWatcher watcher([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                text = box->text();
        });
        // Queued so it runs inside exec(). The reported error ends the event loop, and exec()
        // returns the program's exit status.
        QTimer::singleShot(0, [] { trigger(QStringLiteral("shuxue05")); });
        const int status = QCoreApplication::exec();
        // PATH is restored before any check can return early from this test.
        qputenv("PATH", m_bin.path().toUtf8() + ':' + m_path);
        QVERIFY(watcher.seen());
        QCOMPARE(status, app::RuntimeErrorExitStatus);
        QVERIFY2(text.contains(QStringLiteral("'53'")), qPrintable(text));
        // No launch reached the log.
        QVERIFY(launches().isEmpty());
    }
};

ZANDARI_GUI_TEST_MAIN(LaunchTest)
#include "tst_launch.moc"
