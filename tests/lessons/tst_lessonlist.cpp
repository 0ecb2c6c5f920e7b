// The lesson-list windows driven through the real main window: chapter commands open and retitle
// them, lesson clicks play the lesson in the player window.
#include "app/registry.h"
#include "app/twips.h"
#include "catalogue/catalogue.h"
#include "lessons/lessonlist.h"
#include "player/flashcontrol.h"
#include "support/fixtures.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>

using namespace testing;
using player::FlashControl;

using lessons::LessonLabel;

namespace {
// Looks up the registered window by id and returns its frame as an MDI sub-window; qobject_cast
// yields null when that window is not a QMdiSubWindow, so the callers' dereferences assume a
// loaded MDI child.
QMdiSubWindow *frameOf(const QString &id)
{
    return qobject_cast<QMdiSubWindow *>(app::ref(id).window());
}

// Lesson labels are found by object name "Label1" to "Label20" inside the window's client; a slot
// with no such child gives null.
LessonLabel *labelOf(const QString &window, int slot)
{
    return app::ref(window).client()->findChild<lessons::LessonLabel *>(QStringLiteral("Label%1").arg(slot));
}


// Numbers every slot across all lesson windows in order, 20 per window, so the same window and
// slot always map to the same number; for example, the second window in catalogue::lessonWindows()
// at slot 19 gives 1 * 20 + 19 = 39.
int lessonNumber(const QString &window, int slot)
{
    return catalogue::lessonWindows().indexOf(window) * 20 + slot;
}
} // namespace

class LessonListTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;

private Q_SLOTS:
    // Every real lesson gets a fixture movie whose colour is keyed by lessonNumber, so later tests
    // can tell which lesson is playing by asking for fixtureColour of the same number.
    void initTestCase()
    {
        m_drive = new TempDrive;
        for (const QString &window : catalogue::lessonWindows())
            for (int slot = 1; slot <= 20; ++slot) {
                const catalogue::Lesson lesson = catalogue::lesson(window, slot);
                // Placeholder slots get no movie at all, which placeholdersDoNothing relies on:
                // clicking them must not load the player.
                if (!lesson.isPlaceholder())
                    m_drive->putMovie(lesson.moviePath, fixtureColour(lessonNumber(window, slot)));
            }
    }
    void cleanupTestCase() { delete m_drive; }

    // Each test starts from reset windows with the main window open, so checks such as "the player
    // is not loaded yet" hold at the start of every test.
    void init()
    {
        resetWindows();
        openMainWindow();
    }

    // Four chapter commands share the window mivo01: only the caption changes, while the frame,
    // its label texts and the single sub-window stay the same.
    void oneWindowServesFourChapters()
    {
        trigger(QStringLiteral("shuxue01"));
        QMdiSubWindow *first = frameOf(QStringLiteral("mivo01"));
        QCOMPARE(first->windowTitle(), QStringLiteral("有理数"));
        // The label texts after the first command are the reference that every later command must
        // leave untouched.
        const QStringList titles = [] {
            QStringList list;
            for (int slot = 1; slot <= 20; ++slot)
                list << labelOf(QStringLiteral("mivo01"), slot)->text();
            return list;
        }();
        // Each further command must reuse the same frame rather than build a new one, retitle it,
        // and make it the active sub-window.
        for (const auto &[entry, title] : {std::pair{"shuxue02", "一元一次方程"},
                                           std::pair{"shuxue031", "图形认识初步(一)"},
                                           std::pair{"shuxue04", "数据的收集与整理"}}) {
            trigger(QString::fromLatin1(entry));
            QCOMPARE(frameOf(QStringLiteral("mivo01")), first);
            QCOMPARE(first->windowTitle(), QString::fromUtf8(title));
            QCOMPARE(first->mdiArea()->activeSubWindow(), first);
        }
        for (int slot = 1; slot <= 20; ++slot)
            QCOMPARE(labelOf(QStringLiteral("mivo01"), slot)->text(), titles[slot - 1]);
        QCOMPARE(first->mdiArea()->subWindowList().size(), 1);
    }

    // One row for each catalogue chapter that targets a lesson list; the chapter's name serves
    // both as the row name and as the command to trigger.
    void chapterCommandsOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        for (const catalogue::Chapter &chapter : catalogue::chapters())
            if (chapter.target == catalogue::Target::LessonList)
                QTest::newRow(qPrintable(chapter.name)) << chapter.name << chapter.window;
    }

    void chapterCommandsOpenTheirWindows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        trigger(entry);
        QMdiSubWindow *frame = frameOf(window);
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), catalogue::chapter(entry)->title);
        // The window opens in its normal state; a maximised or minimised list would not show its
        // fixed layout.
        QVERIFY(!(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
        // Fixed frame with a close button only.
        QVERIFY(frame->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(frame->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes are what make the frame non-resizable.
        QCOMPARE(frame->minimumSize(), frame->maximumSize());
        // The client area's size is given in twips and converted with the same helper the app
        // uses, so the check follows its pixel rounding.
        QCOMPARE(frame->widget()->size(), QSize(app::twipsToPixels(9780), app::twipsToPixels(7500)));
        for (int slot = 1; slot <= 20; ++slot)
            QCOMPARE(labelOf(window, slot)->text(), catalogue::lesson(window, slot).title);
    }

    // Closing the frame unloads the window, and the frame is deleted later, so the QPointer is
    // polled until it goes null.
    void closedWindowIsBuiltAfreshUnderTheNewTitle()
    {
        trigger(QStringLiteral("shuxue01"));
        QPointer<QMdiSubWindow> old = frameOf(QStringLiteral("mivo01"));
        old->close();
        QVERIFY(!app::ref(QStringLiteral("mivo01")).isLoaded());
        QTRY_VERIFY(old.isNull());

        // Built from the stored layout: "Form1" until a command retitles it.
        app::ref(QStringLiteral("mivo01")).show();
        QCOMPARE(frameOf(QStringLiteral("mivo01"))->windowTitle(), QStringLiteral("Form1"));
        frameOf(QStringLiteral("mivo01"))->close();

        // Triggering the fourth chapter rebuilds the window and retitles it; its first label shows
        // the same text as under the first chapter, because all four chapters share these labels.
        trigger(QStringLiteral("shuxue04"));
        QCOMPARE(frameOf(QStringLiteral("mivo01"))->windowTitle(), QStringLiteral("数据的收集与整理"));
        QCOMPARE(labelOf(QStringLiteral("mivo01"), 1)->text(), QStringLiteral("→ 认识有理数"));
    }

    // Slots 1–10 form the left column at 840 twips and slots 11–20 the right column at 5160,
    // sharing one row table; for example, slot 13 gives left 5160 and top tops[(13 - 1) % 10] =
    // tops[2] = 1812.
    void labelsFollowTheLayout_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        const int tops[] = {720, 1266, 1812, 2358, 2904, 3450, 3996, 4542, 5088, 5640};
        for (int slot = 1; slot <= 20; ++slot)
            QTest::addRow("Label%d", slot) << slot << (slot <= 10 ? 840 : 5160) << tops[(slot - 1) % 10];
    }

    void labelsFollowTheLayout()
    {
        QFETCH(int, slot);
        QFETCH(int, left);
        QFETCH(int, top);
        trigger(QStringLiteral("shuxue032"));
        LessonLabel *label = labelOf(QStringLiteral("mivo02"), slot);
        // Every label is 3735 by 255 twips at the position given by its data row.
        QCOMPARE(label->geometry(), app::twipsRect(left, top, 3735, 255));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        QVERIFY(!label->autoFillBackground());
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pointSize(), 9);
        QCOMPARE(label->font().families().value(0), QStringLiteral("宋体"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Everything fits on one line inside the label.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    }

    void lessonClickPlaysTheLessonInThePlayer()
    {
        trigger(QStringLiteral("shuxue032"));
        // The player must not exist before the first click, so the click is what loads it.
        QVERIFY(!app::ref(QStringLiteral("flash")).isLoaded());
        LessonLabel *label = labelOf(QStringLiteral("mivo02"), 19);
        QCOMPARE(label->text(), QStringLiteral("→ 角的度量"));
        // A click far right in the label, where no text is drawn, still counts.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() - 3, label->height() / 2));

        QVERIFY(app::ref(QStringLiteral("flash")).isLoaded());
        auto *player = frameOf(QStringLiteral("flash"));
        // The player opens maximised and active.
        QVERIFY(player->windowState() & Qt::WindowMaximized);
        QCOMPARE(player->mdiArea()->activeSubWindow(), player);
        FlashControl *movie = movieControl(QStringLiteral("flash"));
        // The control reports the movie by the lesson's Windows path, not by the file it resolved
        // to.
        QCOMPARE(movie->movie(),
                 QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70329.swf"));
        QVERIFY(waitForColour(movie, toQColor(fixtureColour(lessonNumber(QStringLiteral("mivo02"), 19)))));

        // A second lesson replaces the movie in the same window and control.
        QPointer<FlashControl> sameControl = movie;
        app::ref(QStringLiteral("mivo02")).show();
        // Brought back over the maximised player, the list keeps its own frame and close box
        // (maximised, it would lose its title bar and with it the only way to close it).
        QVERIFY(!(frameOf(QStringLiteral("mivo02"))->windowState() & Qt::WindowMaximized));
        QCOMPARE(player->mdiArea()->activeSubWindow(), frameOf(QStringLiteral("mivo02")));
        // Clicking slot 3 must re-maximise the player, keep the same control, and leave exactly
        // two sub-windows: the list and the player.
        QTest::mouseClick(labelOf(QStringLiteral("mivo02"), 3), Qt::LeftButton);
        QVERIFY(player->windowState() & Qt::WindowMaximized);
        QVERIFY(sameControl);
        QCOMPARE(movieControl(QStringLiteral("flash")), movie);
        QCOMPARE(movie->movie(), catalogue::lesson(QStringLiteral("mivo02"), 3).moviePath);
        QVERIFY(waitForColour(movie, toQColor(fixtureColour(lessonNumber(QStringLiteral("mivo02"), 3)))));
        QCOMPARE(player->mdiArea()->subWindowList().size(), 2);
    }

    // The first click happens before the spy exists, so the player is already loaded and the spy
    // counts only later sets. Clicking the same lesson again still emits movieSet once.
    void clicksSetTheMovieEveryTimeAndDoubleClicksOnce()
    {
        trigger(QStringLiteral("shuxue033"));
        QTest::mouseClick(labelOf(QStringLiteral("mivo03"), 2), Qt::LeftButton);
        QSignalSpy sets(movieControl(QStringLiteral("flash")), &FlashControl::movieSet);
        app::ref(QStringLiteral("mivo03")).show();
        QTest::mouseClick(labelOf(QStringLiteral("mivo03"), 2), Qt::LeftButton);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.last().first().toString(), catalogue::lesson(QStringLiteral("mivo03"), 2).moviePath);
        app::ref(QStringLiteral("mivo03")).show();
        // Through the window system, which turns the second press into a double click.
        LessonLabel *fifth = labelOf(QStringLiteral("mivo03"), 5);
        // The double click is sent to the top-level window at the label's point mapped into it, so
        // the window system delivers it to the label.
        QTest::mouseDClick(fifth->window()->windowHandle(), Qt::LeftButton, {},
                           fifth->mapTo(fifth->window(), QPoint(10, 5)));
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets.last().first().toString(), catalogue::lesson(QStringLiteral("mivo03"), 5).moviePath);
        // A press outside the label followed by a release inside is no click.
        LessonLabel *label = labelOf(QStringLiteral("mivo03"), 6);
        // A release with no press on the label must not emit movieSet.
        QTest::mouseRelease(label, Qt::LeftButton);
        QCOMPARE(sets.size(), 2);
    }

    // Placeholder slots show only the arrow. Clicking them must leave the player either never
    // registered or not loaded.
    void placeholdersDoNothing()
    {
        trigger(QStringLiteral("shuxue034"));
        for (int slot : {19, 20}) {
            LessonLabel *label = labelOf(QStringLiteral("mivo04"), slot);
            QCOMPARE(label->text(), QStringLiteral("→ "));
            QTest::mouseClick(label, Qt::LeftButton);
        }
        QVERIFY(!app::Registry::instance().existing(QStringLiteral("flash"))
                || !app::ref(QStringLiteral("flash")).isLoaded());
    }
};

ZANDARI_GUI_TEST_MAIN(LessonListTest)
#include "tst_lessonlist.moc"
