// The main window's menu: the exact tree, captions and accelerators, and what the commands do.
#include "app/branding.h"
#include "app/registry.h"
#include "catalogue/catalogue.h"
#include "player/flashcontrol.h"
#include "shell/extras.h"
#include "support/fixtures.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QTextBrowser>
#include <QTextDocumentFragment>

using namespace testing;

namespace {
// Returns the first QMenuBar found under the window registered as "MDIForm1", or null if it has
// none.
QMenuBar *menuBar()
{
    return app::ref(QStringLiteral("MDIForm1")).window()->findChild<QMenuBar *>();
}

// findChild searches recursively, so this reaches entries nested inside submenus as well as those
// on the bar; it returns null for an unknown name.
QAction *entry(const QString &name)
{
    return app::ref(QStringLiteral("MDIForm1")).window()->findChild<QAction *>(name);
}

// Keeps order but drops separators, so comparisons check which entries appear and in what order,
// whatever the grouping: for example, [qs, separator, qx] gives {"qs", "qx"}.
QStringList names(const QList<QAction *> &actions)
{
    QStringList list;
    for (QAction *a : actions)
        if (!a->isSeparator())
            list << a->objectName();
    return list;
}

} // namespace


// Qt Test runs initTestCase once, then init before each test function, feeding each function with
// a _data companion once per row.
class MenuTest : public QObject {
    Q_OBJECT

private:
    // Owned here: created in initTestCase and deleted in cleanupTestCase, and while it lives the
    // two fixture movies can be found on drive C:.
    TempDrive *m_drive = nullptr;
    // Collects the http addresses that commands open, so the web entry can be checked without
    // launching a browser.
    UrlCatcher m_catcher;

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        // The two movies use solid colours {20,20,220} and {220,200,20}, which differ by far more
        // than sameColour's default tolerance of 24 per channel, so a sampled pixel tells which
        // one is playing.
        m_drive->putMovie(catalogue::instructionsMovie(), {20, 20, 220});
        m_drive->putMovie(catalogue::gameMovie(), {220, 200, 20});
        // Routes http openings to m_catcher's open slot; cleanupTestCase unsets this before the
        // test object and its catcher go.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        delete m_drive;
    }

    void init()
    {
        // Each test function starts from a fresh registry with the main window shown and active.
        resetWindows();
        openMainWindow();
    }

    // Checks the top-level bar: its eight entries in order, their exact captions, and that each is
    // visible, enabled and unchecked.
    void menuBarHoldsEightEntries()
    {
        const QList<QAction *> bar = menuBar()->actions();
        QCOMPARE(names(bar), (QStringList{"qs", "qx", "bs", "bx", "js", "jx", "save", "xitong"}));
        // Captions are compared exactly, leading spaces included.
        const QStringList captions{QStringLiteral("    七年级上册"), QStringLiteral("七年级下册"),
                                   QStringLiteral("八年级上册"),     QStringLiteral("八年级下载"),
                                   QStringLiteral("九年级上册"),     QStringLiteral("九年级下册"),
                                   QStringLiteral("     另存当前课件"), QStringLiteral(" 软件系统")};
        // captions is indexed by position on the bar, so this needs the bar to hold no separators:
        // names() skips them, and one extra action would push bar.size() past the eight captions.
        for (int i = 0; i < bar.size(); ++i) {
            QCOMPARE(bar[i]->text(), captions[i]);
            QVERIFY(bar[i]->isVisible() && bar[i]->isEnabled() && !bar[i]->isChecked());
        }
        QVERIFY(!bar[6]->menu());      // save is a command
        QVERIFY(bar[7]->menu());       // xitong opens the software menu
    }

    // Each row names a menu head (a bar entry, or shuxue03, a submenu nested inside qs) and the
    // exact object names of its entries, in order.
    void gradeMenusHoldTheChapters_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("qs") << "qs" << QStringList{"shuxue01", "shuxue02", "shuxue03", "shuxue04"};
        QTest::newRow("shuxue03") << "shuxue03"
                                  << QStringList{"shuxue031", "shuxue032", "shuxue033", "shuxue034"};
        QTest::newRow("qx") << "qx" << QStringList{"shuxue05", "shuxue06", "shuxue07"};
        QTest::newRow("bs") << "bs" << QStringList{"shuxue08", "shuxue09", "shuxue10"};
        QTest::newRow("bx") << "bx" << QStringList{"ruzero11", "shuxue12", "shuxue13", "shuxue14", "shuxue15"};
        QTest::newRow("js") << "js"
                            << QStringList{"shuxue16", "shuxue17", "shuxue18", "shuxue19", "shuxue20",
                                           "shuxue21", "shuxue22", "shuxue23", "shuxue24", "shuxue25"};
        QTest::newRow("jx") << "jx" << QStringList{"shuxue26", "shuxue27", "shuxue28", "shuxue29"};
        QTest::newRow("xitong") << "xitong"
                                << QStringList{"web",      "crswf",   "crmoive", "fla",
                                               "fengjie",  "shuoming", "dingzhi", "wangluo"};
    }

    // The head must carry a submenu listing exactly these entries; each entry that
    // catalogue::chapter knows must also show that chapter's title as its caption.
    void gradeMenusHoldTheChapters()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        QAction *head = entry(menu);
        QVERIFY(head && head->menu());
        QCOMPARE(names(head->menu()->actions()), entries);
        for (const QString &name : entries) {
            // Names for which the catalogue gives nothing keep their captions unchecked here.
            if (const auto chapter = catalogue::chapter(name))
                QCOMPARE(entry(name)->text(), chapter->title);
        }
    }

    // Each row gives an entry's object name, exact caption and expected shortcut; Shift+F2 is left
    // out of the F1, F3 to F8 run and is checked as free below.
    void softwareMenuCaptionsAndAccelerators_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        // The web caption is built from branding::host(), so the expected text changes with the
        // branding.
        const QString host = branding::host();
        QTest::newRow("web") << "web" << QStringLiteral("访问Zandari网站(") + host + ")"
                             << QKeySequence(Qt::SHIFT | Qt::Key_F1);
        QTest::newRow("crswf") << "crswf" << QStringLiteral("在PPT中插入flash课件方法")
                               << QKeySequence(Qt::SHIFT | Qt::Key_F3);
        QTest::newRow("crmoive") << "crmoive" << QStringLiteral("在PPT中插入视频课件方法")
                                 << QKeySequence(Qt::SHIFT | Qt::Key_F4);
        QTest::newRow("fla") << "fla" << QStringLiteral("得到flash课件源程序方法")
                             << QKeySequence(Qt::SHIFT | Qt::Key_F5);
        QTest::newRow("fengjie") << "fengjie" << QStringLiteral("将flash课件分解片断方法")
                                 << QKeySequence(Qt::SHIFT | Qt::Key_F6);
        QTest::newRow("shuoming") << "shuoming" << QStringLiteral("Zandari软件说明")
                                  << QKeySequence(Qt::SHIFT | Qt::Key_F7);
        QTest::newRow("dingzhi") << "dingzhi" << QStringLiteral("在\u0022Zandari\u0022处定制课件") << QKeySequence();
        QTest::newRow("wangluo") << "wangluo" << QStringLiteral("休闲游戏") << QKeySequence(Qt::SHIFT | Qt::Key_F8);
    }

    void softwareMenuCaptionsAndAccelerators()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QCOMPARE(entry(name)->text(), caption);
        QCOMPARE(entry(name)->shortcut(), shortcut);
    }

    void noAccessKeysAndShiftF2Free()
    {
        const QList<QAction *> all = app::ref(QStringLiteral("MDIForm1")).window()->findChildren<QAction *>();
        // 49 = 8 bar entries + 33 chapter-menu entries (4+4+3+3+5+10+4 from the rows above) + 8
        // software entries; >= allows further actions.
        QVERIFY(all.size() >= 8 + 33 + 8);
        for (QAction *a : all) {
            // mnemonic() returns the Alt+letter an & in the text would create, so an empty result
            // means the caption has no access key; the object name is printed on failure.
            QVERIFY2(QKeySequence::mnemonic(a->text()).isEmpty(), qPrintable(a->objectName()));
            QVERIFY(a->shortcut() != QKeySequence(Qt::SHIFT | Qt::Key_F2));
        }
    }

    void dingzhiShowsItsModalMessage()
    {
        // returned stays false until trigger() comes back, so if the watcher finds it still false,
        // the box was shown while the command was blocked waiting on it.
        bool returned = false;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            QVERIFY(!returned);  // the command waits for the box
            QVERIFY(box->isModal());
            QCOMPARE(QApplication::activeModalWidget(), box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Zandari-提醒！"));
            QCOMPARE(box->text(),
                     QStringLiteral("    Zandari有四年制作课件的历史,有专业的制作团队,有合理的制作价格,制作课件质量高!"
                                    "如需要单独定制作课件,请在Zandari网站中与相应负责人联系!及查看制作课件的一些规则!")
                         + branding::host());
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        });
        // The watcher's timer fires inside the box's nested event loop, inspects the box, then
        // accepts it, which lets trigger() return.
        trigger(QStringLiteral("dingzhi"));
        returned = true;
        // Fails if no modal appeared within the watcher's default ten seconds.
        QVERIFY(watcher.seen());
    }

    // Both shuoming and wangluo play in the "flash" window; the second command must swap the movie
    // in the same sub-window and control rather than open another.
    void movieCommandsReuseOnePlayer()
    {
        trigger(QStringLiteral("shuoming"));
        auto *frame = qobject_cast<QMdiSubWindow *>(app::ref(QStringLiteral("flash")).window());
        player::FlashControl *control = movieControl(QStringLiteral("flash"));
        QCOMPARE(control->movie(), catalogue::instructionsMovie());
        // A centre pixel matching the fixture colour shows that the movie actually renders, not
        // just that its path was set.
        QVERIFY(waitForColour(control, QColor(20, 20, 220)));
        trigger(QStringLiteral("wangluo"));
        QCOMPARE(app::ref(QStringLiteral("flash")).window(), frame);
        QCOMPARE(movieControl(QStringLiteral("flash")), control);
        QCOMPARE(control->movie(), catalogue::gameMovie());
        QVERIFY(waitForColour(control, QColor(220, 200, 20)));
        // Exactly one sub-window in the MDI area confirms no second player was opened.
        QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);

        // After the player window was closed, a fresh one opens with the movie.
        frame->close();
        trigger(QStringLiteral("shuoming"));
        auto *fresh = qobject_cast<QMdiSubWindow *>(app::ref(QStringLiteral("flash")).window());
        // A freshly created player sub-window opens maximized.
        QVERIFY(fresh->windowState() & Qt::WindowMaximized);
        QCOMPARE(movieControl(QStringLiteral("flash"))->movie(), catalogue::instructionsMovie());
    }

    // Sends real Shift+F-key presses instead of triggering actions, so the shortcuts themselves
    // are tested.
    void acceleratorsRunTheirCommands()
    {
        QWidget *main = app::ref(QStringLiteral("MDIForm1")).window();
        QTest::keyClick(main, Qt::Key_F7, Qt::ShiftModifier);
        QVERIFY(app::ref(QStringLiteral("flash")).isLoaded());
        QCOMPARE(movieControl(QStringLiteral("flash"))->movie(), catalogue::instructionsMovie());
        // With the player (and its movie) in front, the keys still reach the menu.
        QApplication::setActiveWindow(main);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main, Qt::Key_F8,
                        Qt::ShiftModifier);
        QCOMPARE(movieControl(QStringLiteral("flash"))->movie(), catalogue::gameMovie());

        // Cleared so only what Shift+F1 opens is compared: exactly one address, equal to
        // branding::websiteUrl().
        m_catcher.urls.clear();
        QTest::keyClick(main, Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl(branding::websiteUrl())});

        // Pairs each key with the help topic whose title its modal box must show.
        const std::pair<Qt::Key, shell::HelpTopic> helps[] = {{Qt::Key_F3, shell::HelpTopic::FlashInPresentation},
                                                              {Qt::Key_F4, shell::HelpTopic::VideoInPresentation},
                                                              {Qt::Key_F5, shell::HelpTopic::LessonSource},
                                                              {Qt::Key_F6, shell::HelpTopic::SplitLesson}};
        for (const auto &[key, topic] : helps) {
            // Each round reactivates the main window and uses its own watcher, so seen() and title
            // refer only to that key.
            QApplication::setActiveWindow(main);
            QString title;
            ModalWatcher watcher([&](QWidget *modal) { title = modal->windowTitle(); });
            QTest::keyClick(main, key, Qt::ShiftModifier);
            QVERIFY(watcher.seen());
            QCOMPARE(title, shell::helpTitle(topic));
        }
    }

    // The topic travels as an int and is converted back with shell::HelpTopic(topic) in the test.
    void helpEntriesOpenTheirTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("topic");
        QTest::newRow("crswf") << "crswf" << int(shell::HelpTopic::FlashInPresentation);
        QTest::newRow("crmoive") << "crmoive" << int(shell::HelpTopic::VideoInPresentation);
        QTest::newRow("fla") << "fla" << int(shell::HelpTopic::LessonSource);
        QTest::newRow("fengjie") << "fengjie" << int(shell::HelpTopic::SplitLesson);
    }

    // The help box's title must equal the menu caption, and its QTextBrowser must be read-only and
    // show helpText rendered from HTML to plain text.
    void helpEntriesOpenTheirTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, topic);
        QString title, text;
        bool readOnly = false;
        ModalWatcher watcher([&](QWidget *modal) {
            title = modal->windowTitle();
            auto *browser = modal->findChild<QTextBrowser *>();
            QVERIFY(browser);
            text = browser->toPlainText();
            readOnly = browser->isReadOnly();
        });
        trigger(name);
        QVERIFY(watcher.seen());
        QCOMPARE(title, entry(name)->text());
        QVERIFY(readOnly);
        // Over 100 characters rules out an empty or near-empty help text passing only because both
        // sides match.
        QVERIFY(text.size() > 100);
        QCOMPARE(text, QTextDocumentFragment::fromHtml(shell::helpText(shell::HelpTopic(topic))).toPlainText());
    }
};

// Prepares the engine before the QApplication, runs the tests, then destroys the windows.
ZANDARI_GUI_TEST_MAIN(MenuTest)
#include "tst_menu.moc"
