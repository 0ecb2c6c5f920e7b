// "另存当前课件": a copy of the movie shown in the player window, written safely.
#include "app/registry.h"
#include "player/playerwindow.h"
#include "shell/extras.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

using namespace testing;

namespace {
// A Windows path on drive C:; TempDrive::put stores it under the temporary folder, and its last
// component is what the save command proposes.
const QString Movie = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\01\\70101.swf");
} // namespace

// Each test plays a movie (or none), then runs the save command with the file dialog replaced by a
// lambda that answers with a chosen target.
class SaveTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;
    // The fixture's bytes, kept so a saved copy can be compared byte for byte.
    QByteArray m_bytes;
    // Holds every save target and is removed with the test object.
    QTemporaryDir m_out;
    // The file name the command last proposed to the dialog.
    QString m_proposed;

    // Runs the save command, answering the file question with `target`; returns the text of the
    // box it showed, if any.
    QString save(const QString &target, bool *asked = nullptr)
    {
        bool wasAsked = false;
        // Replaces the file dialog: the lambda records that it was asked and the proposed name,
        // then answers with target, where an empty target acts as a cancel.
        shell::setSaveFileAsker([&](QWidget *, const QString &proposed) {
            wasAsked = true;
            m_proposed = proposed;
            return target;
        });
        QString text;
        // A three-second watcher: text stays empty if no QMessageBox appears, and other modal
        // widgets are accepted without recording anything.
        ModalWatcher watcher([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                text = box->text();
        }, 3000);
        // Any box is accepted inside its nested event loop, so text is filled in by the time
        // trigger() returns.
        trigger(QStringLiteral("save"));
        if (asked)
            *asked = wasAsked;
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_bytes = swf::solidMovie({10, 200, 10}, 6, 400, 300, true);
        m_drive->put(Movie, m_bytes);
    }
    void cleanupTestCase()
    {
        shell::setSaveFileAsker({});
        delete m_drive;
    }

    void init()
    {
        resetWindows();
        openMainWindow();
    }

    void copiesTheMovieByteForByte()
    {
        player::playMovie(Movie);
        const QString target = m_out.filePath(QStringLiteral("copy.swf"));
        // An empty result means the save went through with no message box.
        QCOMPARE(save(target), QString());
        QCOMPARE(m_proposed, QStringLiteral("70101.swf"));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), m_bytes);
        // Saving again over it replaces it (the dialog has asked the user by then).
        QCOMPARE(save(target), QString());
        // After the second save the folder holds only copy.swf, so no temporary or backup file was
        // left beside it.
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), QStringList{QStringLiteral("copy.swf")});
    }

    void cancelledDialogWritesNothing()
    {
        player::playMovie(Movie);
        bool asked = false;
        // A cancelled dialog still counts as asked, shows no box and writes nothing.
        QCOMPARE(save(QString(), &asked), QString());
        QVERIFY(asked);
        QDir out(m_out.path());
        QVERIFY(!out.entryList(QDir::Files).contains(QStringLiteral("70101.swf")));
    }

    void unwritableTargetLeavesNoFileAndSaysSo()
    {
        player::playMovie(Movie);
        // A folder that cannot hold files: its "parent" is a plain file.
        QFile plain(m_out.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The target's parent is a plain file, so no folder can be created there and the write has
        // to fail.
        const QString target = m_out.filePath(QStringLiteral("plain/unwritable.swf"));
        const QString text = save(target);
        QVERIFY2(text.contains(QStringLiteral("没有保存")), qPrintable(text));
        // The message must name the target in native separators.
        QVERIFY(text.contains(QDir::toNativeSeparators(target)));
        QVERIFY(!QFile::exists(target));
        // No temporary file left behind either.
        for (const QString &name : QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.contains(QStringLiteral("unwritable")), qPrintable(name));
    }

    void vanishedSourceSaysSo()
    {
        const QString gone = QStringLiteral("c:\\gone\\lesson.swf");
        m_drive->put(gone, m_bytes);
        player::playMovie(gone);
        QFile::remove(m_drive->root() + QStringLiteral("/gone/lesson.swf"));
        // Starts as true so that the check below proves save() set it to false.
        bool asked = true;
        const QString text = save(m_out.filePath(QStringLiteral("gone.swf")), &asked);
        QVERIFY2(text.contains(gone), qPrintable(text));
        // The missing source is reported before the file question is ever asked.
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(m_out.filePath(QStringLiteral("gone.swf"))));
    }

    // With no movie loaded, and again after the player is unloaded, the command shows the
    // information box without asking for a file.
    void noMovieShowsTheInformationBox()
    {
        bool asked = true;
        QVERIFY(save(m_out.filePath(QStringLiteral("none.swf")), &asked).contains(QStringLiteral("没有正在播放的课件")));
        QVERIFY(!asked);
        // A closed player window is no movie either.
        player::playMovie(Movie);
        app::ref(QStringLiteral("flash")).unload();
        QVERIFY(save(m_out.filePath(QStringLiteral("none.swf")), &asked).contains(QStringLiteral("没有正在播放的课件")));
        QVERIFY(!QFile::exists(m_out.filePath(QStringLiteral("none.swf"))));
    }
};

ZANDARI_GUI_TEST_MAIN(SaveTest)
#include "tst_save.moc"
