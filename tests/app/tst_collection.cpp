// Finding the teacher's collection before the intro window: what counts as a collection, the
// order of the places it may come from, the bounded search of disks and the home folder, and
// the chooser that asks when nothing (or more than one thing) is found.
#include "app/chooser.h"
#include "app/collection.h"
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using app::CollectionChooser;
using app::CollectionFound;

namespace {

const QString IntroMovie = QStringLiteral("Program Files/ruzero11/kejian/ke01.swf");
const QString LessonFolder = QStringLiteral("Program Files/Microsoft Office/Office/Startup/sx11/qs");

// Creates the parent folders first, then writes three bytes, so the result is a non-empty regular
// file wherever the path points.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("FWS");
}

// A folder holding a collection of the given kind ("intro": the intro movie, "lessons": the
// lesson folder), written with the given spelling of its names.
QString makeCollection(const QString &folder, const QString &kind = QStringLiteral("intro"), bool upper = false)
{
    // With upper set, toUpper changes the whole inner path, every component, so the letter-case
    // rows show that matching ignores case at each level and not only in the last name.
    const QString inner = kind == QStringLiteral("intro") ? IntroMovie : LessonFolder;
    const QString path = folder + u'/' + (upper ? inner.toUpper() : inner);
    if (kind == QStringLiteral("intro"))
        touch(path);
    else
        QDir().mkpath(path);
    // The folder is returned unchanged, so a caller can build a collection and keep its path in
    // one expression, as the chooser tests and firstAndLaterStarts do.
    return folder;
}

} // namespace

// Each private slot is a separate test. Settings go to a temporary folder in initTestCase and are
// cleared before every test in init, so a folder remembered by one test never reaches the next.
class CollectionTest : public QObject {
    Q_OBJECT

private:
    // Receives the native-format user settings for the whole run and is removed together with the
    // test object.
    QTemporaryDir m_settings;
    // The demo collection from the build: the expected result when the chooser answers Demo or
    // when the demo stands in for a missing collection.
    QString m_demo;

    // A fresh tree of places: media, run-media, mnt and home roots below a temporary folder.
    struct Places {
        // Owns the whole tree, so every collection a test places below a Places disappears when
        // that Places goes out of scope.
        QTemporaryDir dir;
        QString media, runMedia, mnt, home;
        Places()
        {
            media = dir.filePath(QStringLiteral("media/teacher"));
            runMedia = dir.filePath(QStringLiteral("run/media/teacher"));
            mnt = dir.filePath(QStringLiteral("mnt"));
            home = dir.filePath(QStringLiteral("home/teacher"));
            // The roots exist but are empty, so a test adds only the collections it means the
            // search to see.
            for (const QString &root : {media, runMedia, mnt, home})
                QDir().mkpath(root);
        }
        // Only the roots are set here; every other search setting keeps its default unless a test
        // changes it, as searchStaysWithinItsTime does with budgetMs.
        app::SearchPlaces places() const
        {
            app::SearchPlaces p;
            p.roots = {media, runMedia, mnt, home};
            return p;
        }
    };

    // Reads through the same function the application uses, so the tests see exactly what the next
    // start would find remembered.
    static QString rememberedNow() { return app::rememberedCollection(); }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("zandari-test"));
        QCoreApplication::setApplicationName(QStringLiteral("zandari-test"));
        // This must run before any QSettings object is made, so that every later read and write
        // lands under m_settings rather than the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // The test case fails at once if the build produced no usable demo course, because several
        // later checks compare against m_demo.
        m_demo = app::demoCollection();
        QVERIFY2(!m_demo.isEmpty(), "the build made the demo course");
        QVERIFY(app::isCollection(m_demo));
    }

    // Runs before every test function and every data row, so each starts with no remembered
    // folder.
    void init() { QSettings().clear(); }

    void whatIsACollection_data()
    {
        // A keyword that the if-chain in whatIsACollection turns into files; the empty keyword
        // matches no branch and leaves the folder empty.
        QTest::addColumn<QString>("layout");  // what the folder holds
        QTest::addColumn<bool>("collection");
        QTest::newRow("intro movie") << "intro" << true;
        QTest::newRow("intro movie, other letter case") << "INTRO" << true;
        QTest::newRow("lesson folder") << "lessons" << true;
        QTest::newRow("lesson folder, other letter case") << "LESSONS" << true;
        QTest::newRow("empty folder") << "" << false;
        // Only the ancestors of the intro movie exist, so neither marker is present.
        QTest::newRow("Program Files only") << "programfiles" << false;
        QTest::newRow("intro movie is a folder") << "intro-folder" << false;
        QTest::newRow("lesson folder is a file") << "lessons-file" << false;
        // Program Files is a link to a real collection elsewhere; the expected false means links
        // are not followed when testing a folder.
        QTest::newRow("Program Files links out") << "link-out" << false;
        QTest::newRow("not a folder at all") << "file" << false;
    }

    void whatIsACollection()
    {
        QFETCH(QString, layout);
        QFETCH(bool, collection);
        // outside holds the collection that the link-out row points to; the other rows leave it
        // empty.
        QTemporaryDir dir, outside;
        QString folder = dir.filePath(QStringLiteral("drive_c"));
        QDir().mkpath(folder);
        if (layout == QStringLiteral("intro") || layout == QStringLiteral("INTRO"))
            makeCollection(folder, QStringLiteral("intro"), layout == QStringLiteral("INTRO"));
        else if (layout == QStringLiteral("lessons") || layout == QStringLiteral("LESSONS"))
            makeCollection(folder, QStringLiteral("lessons"), layout == QStringLiteral("LESSONS"));
        else if (layout == QStringLiteral("programfiles"))
            QDir().mkpath(folder + QStringLiteral("/Program Files/ruzero11"));
        else if (layout == QStringLiteral("intro-folder"))
            QDir().mkpath(folder + u'/' + IntroMovie);
        else if (layout == QStringLiteral("lessons-file"))
            touch(folder + u'/' + LessonFolder);
        else if (layout == QStringLiteral("link-out")) {
            makeCollection(outside.path());
            // The link is made where Program Files would be, so the only route to the markers goes
            // through the link.
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("Program Files")), folder + QStringLiteral("/Program Files")));
        } else if (layout == QStringLiteral("file")) {
            // The folder is removed and the same path is then written as a plain file, so
            // isCollection gets a path that exists but is not a directory.
            QDir(folder).removeRecursively();
            touch(folder);
        }
        QCOMPARE(app::isCollection(folder), collection);
    }

    void unreadableFolderIsNoCollection()
    {
        // Root passes permission checks, so the folder would still be readable and the check below
        // would not hold.
        if (::geteuid() == 0)
            QSKIP("every folder is readable to root");
        QTemporaryDir dir;
        makeCollection(dir.path());
        const QString kejian = dir.filePath(QStringLiteral("Program Files/ruzero11"));
        // Clears every permission bit on the ruzero11 folder, so the intro movie exists but cannot
        // be reached through it.
        QVERIFY(QFile::setPermissions(kejian, QFileDevice::Permissions()));
        QVERIFY(!app::isCollection(dir.path()));
        // Gives the owner back read, write and execute so that QTemporaryDir can remove the tree
        // afterwards.
        QFile::setPermissions(kejian, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void pickedFolderFindsItsCollection_data()
    {
        QTest::addColumn<QString>("picked");    // relative to the temporary folder
        // An empty entry stands for the null QString that collectionRootFor returns when no
        // collection encloses the picked folder.
        QTest::addColumn<QString>("expected");  // relative to it; empty: none
        QTest::newRow("the collection itself") << "disk/drive_c" << "disk/drive_c";
        QTest::newRow("Program Files") << "disk/drive_c/Program Files" << "disk/drive_c";
        QTest::newRow("ruzero11") << "disk/drive_c/Program Files/ruzero11" << "disk/drive_c";
        // Picking any folder inside the collection leads back to drive_c, the folder that holds
        // Program Files.
        QTest::newRow("deep inside") << "disk/drive_c/Program Files/ruzero11/kejian" << "disk/drive_c";
        // The collection lies below disk, not at or above it, so picking the folder that contains
        // it finds nothing.
        QTest::newRow("the disk above it") << "disk" << "";
        QTest::newRow("somewhere else") << "elsewhere" << "";
    }

    void pickedFolderFindsItsCollection()
    {
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        makeCollection(dir.filePath(QStringLiteral("disk/drive_c")));
        QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
        QCOMPARE(app::collectionRootFor(dir.filePath(picked)), expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    // The places tried, in order; the first that holds a collection wins.
    void searchOrder_data()
    {
        // Names of the sources given a collection. The name "gone" has no entry in where, so it
        // creates nothing but keeps sources.remembered pointing at an empty folder.
        QTest::addColumn<QStringList>("holding");  // the sources that hold a collection
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("candidates");
        // In tried order. Each row drops the front source with mid, so the first source still
        // holding a collection must be the one reported.
        const QStringList all = {"commandLine", "environment", "remembered", "dataHome", "media", "mnt"};
        QTest::newRow("command line first") << all << int(CollectionFound::CommandLine) << 0;
        QTest::newRow("then the environment") << all.mid(1) << int(CollectionFound::Environment) << 0;
        QTest::newRow("then the remembered folder") << all.mid(2) << int(CollectionFound::Remembered) << 0;
        QTest::newRow("then the data folder") << all.mid(3) << int(CollectionFound::DataHome) << 0;
        // The command-line, environment and data folders are still named in this row but were
        // never created, so findCollection has to pass over them and reach the search.
        QTest::newRow("then one found by the search") << QStringList{"media"} << int(CollectionFound::Search) << 0;
        // Two search hits give no single answer: source is Nothing, and both hits are passed on as
        // candidates for the chooser.
        QTest::newRow("several found: asked") << QStringList{"media", "mnt"} << int(CollectionFound::Nothing) << 2;
        QTest::newRow("nothing anywhere") << QStringList{} << int(CollectionFound::Nothing) << 0;
        // A remembered folder that has lost its collection causes the question even with exactly
        // one search hit; that hit becomes the single candidate and rememberedGone is set.
        QTest::newRow("remembered one gone: asked") << QStringList{"gone", "media"} << int(CollectionFound::Nothing) << 1;
    }

    void searchOrder()
    {
        QFETCH(QStringList, holding);
        QFETCH(int, source);
        QFETCH(int, candidates);
        Places places;
        QTemporaryDir given;
        app::CollectionSources sources;
        sources.places = places.places();
        // Every source names a folder; only those listed hold a collection.
        sources.commandLine = given.filePath(QStringLiteral("commandLine"));
        sources.environment = given.filePath(QStringLiteral("environment"));
        sources.remembered = given.filePath(QStringLiteral("remembered"));
        sources.dataHome = given.filePath(QStringLiteral("dataHome"));
        // The media and mnt folders lie one level and two levels below their roots, within the
        // depth the search covers.
        const QMap<QString, QString> where = {{QStringLiteral("commandLine"), sources.commandLine},
                                              {QStringLiteral("environment"), sources.environment},
                                              {QStringLiteral("remembered"), sources.remembered},
                                              {QStringLiteral("dataHome"), sources.dataHome},
                                              {QStringLiteral("media"), places.media + QStringLiteral("/WINDOWS")},
                                              {QStringLiteral("mnt"), places.mnt + QStringLiteral("/backup/drive_c")}};
        // contains() skips "gone", which would otherwise insert an empty path into where through
        // operator[].
        for (const QString &name : holding)
            if (where.contains(name))
                makeCollection(where[name]);
        // remembered is kept for the "gone" row even though nothing was created there, so the
        // finder sees a remembered folder that holds no collection.
        if (!holding.contains(QStringLiteral("remembered")) && !holding.contains(QStringLiteral("gone")))
            sources.remembered.clear();  // nothing remembered

        const CollectionFound found = app::findCollection(sources);
        QCOMPARE(int(found.source), source);
        QCOMPARE(found.candidates.size(), candidates);
        QCOMPARE(found.rememberedGone, holding.contains(QStringLiteral("gone")));
        if (source != int(CollectionFound::Nothing)) {
            // A search win can only come from media in these rows; in every other case the first
            // listed name is the winning source, for example dataHome in the "then the data
            // folder" row.
            const QString expected = source == int(CollectionFound::Search) ? where[QStringLiteral("media")]
                                                                            : where[holding.first()];
            QCOMPARE(found.folder, expected);
        }
    }

    // Each entry of each place and one folder level below it, no deeper; links are not
    // followed; what lies under a place is found whatever the letter case.
    void searchLooksWhereCollectionsLie()
    {
        Places places;
        QTemporaryDir outside;
        makeCollection(places.media + QStringLiteral("/WINDOWS"));                   // a Windows disk
        // Upper-case lesson folder, one folder level below its root, checks the case-insensitive
        // match during the search.
        makeCollection(places.runMedia + QStringLiteral("/USB/drive_c"), QStringLiteral("lessons"), true);
        // A non-ASCII folder name must come back unchanged in the returned path.
        makeCollection(places.home + QStringLiteral("/旧电脑"));                       // copied to home
        makeCollection(places.home + QStringLiteral("/backup/2019/drive_c"));        // too deep
        makeCollection(outside.filePath(QStringLiteral("elsewhere")));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("elsewhere")), places.mnt + QStringLiteral("/link")));
        QVERIFY(QFile::link(outside.path(), places.home + QStringLiteral("/linked")));

        const QStringList found = app::searchCollections(places.places());
        QCOMPARE(found, (QStringList{places.media + QStringLiteral("/WINDOWS"),
                                     places.runMedia + QStringLiteral("/USB/drive_c"),
                                     places.home + QStringLiteral("/旧电脑")}));
    }

    void searchStaysWithinItsTime()
    {
        Places places;
        // A large home: many folders, each with many folders.
        for (int i = 0; i < 150; ++i)
            for (int j = 0; j < 40; ++j)
                QDir().mkpath(places.home + QStringLiteral("/d%1/e%2").arg(i).arg(j));
        app::SearchPlaces bounded = places.places();
        // The limit below allows 150 ms on top of the 200 ms budget; a search that ignores the
        // budget and walks the whole tree is expected to take longer. On failure, the elapsed
        // milliseconds are printed.
        bounded.budgetMs = 200;
        QElapsedTimer clock;
        clock.start();
        app::searchCollections(bounded);
        QVERIFY2(clock.elapsed() < 200 + 150, qPrintable(QString::number(clock.elapsed())));
    }

    // The chooser itself, driven as the user would: the folder dialog is replaced by a list
    // of answers.
    void chooserAnswers_data()
    {
        // Each entry is used by one click on pickFolder; "" becomes a null QString, which the
        // chooser takes as a cancelled dialog.
        QTest::addColumn<QStringList>("picks");   // folder dialog answers, in turn ("" = cancel)
        QTest::addColumn<QString>("button");      // the button pressed after the picks, if any
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("folder");      // relative to the temporary folder
        QTest::addColumn<bool>("problem");        // a message about a wrong folder shows
        QTest::newRow("good folder") << QStringList{"disk/drive_c"} << "" << int(CollectionChooser::Answer::Folder)
                                     << "disk/drive_c" << false;
        QTest::newRow("Program Files picked") << QStringList{"disk/drive_c/Program Files"} << ""
                                              << int(CollectionChooser::Answer::Folder) << "disk/drive_c" << false;
        // A picked folder with no collection gives no answer: the chooser stays open and shows a
        // problem text.
        QTest::newRow("wrong folder, chooser stays") << QStringList{"empty"} << ""
                                                     << int(CollectionChooser::Answer::None) << "" << true;
        QTest::newRow("wrong then good") << QStringList{"empty", "disk/drive_c"} << ""
                                         << int(CollectionChooser::Answer::Folder) << "disk/drive_c" << false;
        QTest::newRow("cancelled") << QStringList{""} << "" << int(CollectionChooser::Answer::None) << "" << false;
        QTest::newRow("demo") << QStringList{} << "useDemo" << int(CollectionChooser::Answer::Demo) << "" << false;
        QTest::newRow("quit") << QStringList{} << "quit" << int(CollectionChooser::Answer::Quit) << "" << false;
    }

    void chooserAnswers()
    {
        QFETCH(QStringList, picks);
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(QString, folder);
        QFETCH(bool, problem);
        QTemporaryDir dir;
        makeCollection(dir.filePath(QStringLiteral("disk/drive_c")));
        QDir().mkpath(dir.filePath(QStringLiteral("empty")));

        // No candidates and no missing folder, so only the three buttons matter here.
        CollectionChooser chooser({}, {});
        QCOMPARE(chooser.windowTitle(), QStringLiteral("选择课件位置"));
        QStringList buttons;
        // Both lists are sorted before comparing, so the check does not depend on button layout
        // order.
        for (const QPushButton *b : chooser.findChildren<QPushButton *>())
            buttons << b->text();
        QStringList expectedButtons{QStringLiteral("选择文件夹…"), QStringLiteral("使用演示课件"), QStringLiteral("退出")};
        buttons.sort();
        expectedButtons.sort();
        QCOMPARE(buttons, expectedButtons);
        // Shown before any click, so isVisible below tells whether the chooser closed itself on
        // its answer.
        chooser.show();
        for (const QString &pick : picks) {
            // The asker is static and is called during the click in the same loop pass, so
            // capturing the loop variable pick by reference is still valid when it runs.
            CollectionChooser::setFolderAsker(
                [&](QWidget *, const QString &) { return pick.isEmpty() ? QString() : dir.filePath(pick); });
            QTest::mouseClick(chooser.findChild<QPushButton *>(QStringLiteral("pickFolder")), Qt::LeftButton);
        }
        if (!button.isEmpty())
            QTest::mouseClick(chooser.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(int(chooser.answer()), answer);
        QCOMPARE(chooser.folder(), folder.isEmpty() ? QString() : dir.filePath(folder));
        // Every final answer, including Quit and Demo, hides the chooser; only "no answer yet"
        // leaves it open.
        QCOMPARE(chooser.isVisible(), answer == int(CollectionChooser::Answer::None));
        QCOMPARE(!chooser.problem().isEmpty(), problem);
        if (problem) {
            // It says what was looked for.
            QVERIFY(chooser.problem().contains(QStringLiteral("ke01.swf")));
            // The message names the rejected folder in native separators, as the user would see
            // it.
            QVERIFY(chooser.problem().contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("empty")))));
        }
        // Clears the static asker so a later test does not inherit this test's answers.
        CollectionChooser::setFolderAsker({});
    }

    void chooserListsWhatWasFoundAndNamesWhatIsGone()
    {
        QTemporaryDir dir;
        const QString a = makeCollection(dir.filePath(QStringLiteral("a")));
        const QString b = makeCollection(dir.filePath(QStringLiteral("b")));
        // The missing folder is never created; it only has to appear in the explanation text.
        CollectionChooser chooser({a, b}, QStringLiteral("/media/teacher/U盘/drive_c"));
        // Found by object name and read through its text property, so the check works whatever
        // widget class shows the explanation.
        QVERIFY(chooser.findChild<QWidget *>(QStringLiteral("explanation"))->property("text").toString().contains(
            QStringLiteral("/media/teacher/U盘/drive_c")));
        auto *list = chooser.findChild<QListWidget *>(QStringLiteral("candidates"));
        QCOMPARE(list->count(), 2);
        chooser.show();
        const QRect second = list->visualItemRect(list->item(1));
        // Clicks the middle of the second row in viewport coordinates; one click on a listed
        // folder is enough to make it the answer.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(chooser.answer(), CollectionChooser::Answer::Folder);
        QCOMPARE(chooser.folder(), b);
    }

    // The whole decision before the intro window, with the chooser's answers given in turn.
    void firstAndLaterStarts()
    {
        Places places;
        QTemporaryDir given;
        // stick is outside every search root, so only the remembered setting can lead back to it.
        const QString stick = makeCollection(given.filePath(QStringLiteral("stick/drive_c")));
        app::CollectionSources sources;
        sources.places = places.places();
        // Never created, so the data folder source never holds a collection in this test.
        sources.dataHome = given.filePath(QStringLiteral("data/zandari/drive_c"));

        // One entry per chooser call: the candidates and the missing folder it received. Its size
        // counts the questions asked.
        QList<std::pair<QStringList, QString>> asked;
        app::ChooserResult next;
        // Returns whatever next holds when called, so each step sets next before running.
        const app::ChooserRunner chooser = [&](const QStringList &candidates, const QString &gone) {
            asked.append({candidates, gone});
            return next;
        };

        // First start, nothing anywhere: the chooser, with nothing to list; a folder chosen.
        next = {CollectionChooser::Answer::Folder, stick};
        // First start: no source and no search hit, so the chooser is asked with an empty list.
        // The folder it returns is used and saved as the remembered collection.
        QCOMPARE(app::collectionForRun(sources, {}, chooser), std::optional<QString>(stick));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.last().first, QStringList());
        QCOMPARE(rememberedNow(), stick);

        // Next start: straight to it, no question.
        sources.remembered = rememberedNow();
        QCOMPARE(app::collectionForRun(sources, {}, chooser), std::optional<QString>(stick));
        QCOMPARE(asked.size(), 1);

        // --choose-collection asks all the same, listing what it knows.
        next = {CollectionChooser::Answer::Quit, {}};
        // The first option flag, tied here to --choose-collection, asks even though the remembered
        // folder is fine; Quit gives nullopt.
        QCOMPARE(app::collectionForRun(sources, {true, false}, chooser), std::nullopt);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last().first, QStringList{stick});

        // The stick is not plugged in: asked again, naming the folder it had; the demo chosen.
        QVERIFY(QDir(given.filePath(QStringLiteral("stick"))).removeRecursively());
        next = {CollectionChooser::Answer::Demo, {}};
        QCOMPARE(app::collectionForRun(sources, {}, chooser), std::optional<QString>(m_demo));
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.last().second, stick);
        QCOMPARE(rememberedNow(), m_demo);

        // Quit: nothing is remembered anew and the run ends.
        QSettings().clear();
        // Both the stored setting and the snapshot are cleared, so this run starts with nothing
        // remembered.
        sources.remembered.clear();
        next = {CollectionChooser::Answer::Quit, {}};
        QCOMPARE(app::collectionForRun(sources, {}, chooser), std::nullopt);
        QVERIFY(rememberedNow().isEmpty());

        // One collection on a mounted disk: used and remembered without a question.
        const QString disk = makeCollection(places.media + QStringLiteral("/DATA/drive_c"));
        const int before = asked.size();
        QCOMPARE(app::collectionForRun(sources, {}, chooser), std::optional<QString>(disk));
        QCOMPARE(asked.size(), before);
        QCOMPARE(rememberedNow(), disk);

        // Two on disks: the user chooses among them.
        QSettings().clear();
        // sources.remembered is still empty from the Quit step, so the search runs again and now
        // finds two hits.
        makeCollection(places.mnt + QStringLiteral("/win"));
        next = {CollectionChooser::Answer::Folder, disk};
        QCOMPARE(app::collectionForRun(sources, {}, chooser), std::optional<QString>(disk));
        QCOMPARE(asked.last().first.size(), 2);
    }

    // Started from the build (run.sh), the demo course stands in when nothing is found,
    // through the same decision, and is not remembered.
    void demoWhenNothingIsFound()
    {
        Places places;
        app::CollectionSources sources;
        sources.places = places.places();
        int asked = 0;
        const app::ChooserRunner chooser = [&](const QStringList &, const QString &) {
            ++asked;
            return app::ChooserResult{};
        };
        // The second option flag corresponds to starting from the build. With nothing found, the
        // demo is returned without a question and is not saved.
        QCOMPARE(app::collectionForRun(sources, {false, true}, chooser), std::optional<QString>(m_demo));
        QCOMPARE(asked, 0);
        QVERIFY(rememberedNow().isEmpty());
    }
};

QTEST_MAIN(CollectionTest)
#include "tst_collection.moc"
