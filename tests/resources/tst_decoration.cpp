// Which window shows which picture, icon and pointer, and how the background pictures are placed.
#include "app/registry.h"
#include "lessons/lessonlist.h"
#include "player/playerwindow.h"
#include "resources/images.h"
#include "shell/mainwindow.h"
#include "support/fixtures.h"

#include <QMainWindow>
#include <QMdiSubWindow>

using namespace testing;

namespace {
// Renders the icon at 32x32 and converts it to ARGB32, so that two icons can be compared pixel by
// pixel whatever format they were stored in.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Two cursors count as the same only when both the hot spot and every pixel of the pixmap match.
bool sameCursor(const QCursor &a, const QCursor &b)
{
    return a.hotSpot() == b.hotSpot()
        && a.pixmap().toImage().convertToFormat(QImage::Format_ARGB32)
               == b.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Grabs the viewport of the main window's client area, reached through the "MDIForm1" registry
// entry. RGB32 drops alpha, so pixels compare as plain colours against the picture and the
// palette.
QImage viewportImage()
{
    auto *main = qobject_cast<shell::MainWindow *>(app::ref(QStringLiteral("MDIForm1")).window());
    return main->clientArea()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class DecorationTest : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and deleted in cleanupTestCase. It lives across all test functions,
    // so the movie file is there for each of them.
    TempDrive *m_drive = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        // Puts a file at the path that later tests pass to player::playMovie.
        m_drive->putMovie(QStringLiteral("c:\\program files\\ruzero11\\kejian\\ke02.swf"), {0, 0, 0});
        // Stops early if either background resource fails to load, since the placement tests
        // compare screen pixels against these images.
        QVERIFY(!images::mainBackground().isNull());
        QVERIFY(!images::lessonListBackground().isNull());
    }
    void cleanupTestCase() { delete m_drive; }

    void init()
    {
        // Runs before each test function, so each one starts from reset windows rather than from
        // whatever the previous test left open.
        resetWindows();
    }

    void iconsPerWindow()
    {
        // The window icon is the reference picture: the login, main and movie windows must all
        // show exactly these pixels.
        const QImage panda = iconImage(images::windowIcon());
        QCOMPARE(panda.size(), QSize(32, 32));
        app::ref(QStringLiteral("denglu")).show();
        QCOMPARE(iconImage(app::ref(QStringLiteral("denglu")).window()->windowIcon()), panda);
        openMainWindow();
        QCOMPARE(iconImage(app::ref(QStringLiteral("MDIForm1")).window()->windowIcon()), panda);
        player::playMovie(QStringLiteral("c:\\program files\\ruzero11\\kejian\\ke02.swf"));
        QCOMPARE(iconImage(app::ref(QStringLiteral("flash")).window()->windowIcon()), panda);
        lessons::openForChapter(QStringLiteral("mivo03"), QStringLiteral("x"));
        // The chapter window shows no icon: every pixel of its 32x32 rendering must be fully
        // transparent.
        const QImage none = iconImage(app::ref(QStringLiteral("mivo03")).window()->windowIcon());
        for (int y = 0; y < none.height(); ++y)
            for (int x = 0; x < none.width(); ++x)
                QCOMPARE(qAlpha(none.pixel(x, y)), 0);
        // The hand is another picture of the same size.
        QVERIFY(iconImage(QIcon(images::handPointer().pixmap())) != panda);
    }

    void pointersPerWindowAndLabel()
    {
        // Both pointers have their hot spot at the centre of a 32x32 image. Because the hot spots
        // are equal, only the pixmaps can tell the two pointers apart in sameCursor.
        QCOMPARE(images::birdPointer().hotSpot(), QPoint(16, 16));
        QCOMPARE(images::handPointer().hotSpot(), QPoint(16, 16));
        QCOMPARE(images::birdPointer().pixmap().size(), QSize(32, 32));
        QVERIFY(!sameCursor(images::birdPointer(), images::handPointer()));

        app::ref(QStringLiteral("denglu")).show();
        // The login window keeps the standard arrow; the bird pointer appears only from the main
        // window on.
        QCOMPARE(app::ref(QStringLiteral("denglu")).window()->cursor().shape(), Qt::ArrowCursor);

        auto *main = qobject_cast<shell::MainWindow *>(openMainWindow());
        QVERIFY(sameCursor(main->clientArea()->viewport()->cursor(), images::birdPointer()));
        player::playMovie(QStringLiteral("c:\\program files\\ruzero11\\kejian\\ke02.swf"));
        QVERIFY(sameCursor(app::ref(QStringLiteral("flash")).client()->cursor(), images::birdPointer()));

        lessons::openForChapter(QStringLiteral("mivo04"), QStringLiteral("x"));
        QWidget *client = app::ref(QStringLiteral("mivo04")).client();
        QVERIFY(sameCursor(client->cursor(), images::birdPointer()));
        // Chapter windows carry labels named Label1 to Label20, and each must show the hand
        // pointer.
        for (int slot = 1; slot <= 20; ++slot) {
            auto *label = client->findChild<QWidget *>(QStringLiteral("Label%1").arg(slot));
            QVERIFY(sameCursor(label->cursor(), images::handPointer()));
            // The label owns its whole rectangle, also where no text is drawn.
            const QRect r = label->geometry();
            // Hit-testing the corners and the centre with childAt shows that the label covers its
            // whole geometry. The point one pixel above and to the left must fall outside it.
            for (const QPoint &p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()})
                QCOMPARE(client->childAt(p), label);
            QVERIFY(client->childAt(r.topLeft() - QPoint(1, 1)) != label);
        }
        // The strip right of the picture is the window's own surface.
        QCOMPARE(client->childAt(QPoint(651, 250)), nullptr);
    }

    void lessonListPictureAtTheTopLeft()
    {
        openMainWindow();
        lessons::openForChapter(QStringLiteral("mivo01"), QStringLiteral("x"));
        QWidget *client = app::ref(QStringLiteral("mivo01")).client();
        // Hides every child widget, so the grab shows only the client's own painting.
        for (QWidget *label : client->findChildren<QWidget *>())
            label->hide();  // look at the picture alone
        const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = images::lessonListBackground().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(650, 500));
        // The client is two pixels wider than the picture. Columns 650 and 651 must show the
        // Button colour, which shows the picture is drawn unscaled at the top left.
        QCOMPARE(shown.size(), QSize(652, 500));
        for (const QPoint &p : {QPoint(0, 0), QPoint(649, 0), QPoint(0, 499), QPoint(649, 499), QPoint(325, 250),
                                QPoint(600, 40)})
            QCOMPARE(shown.pixel(p), picture.pixel(p));
        const QColor face = client->palette().color(QPalette::Button);
        for (int y : {0, 250, 499})
            for (int x : {650, 651})
                QCOMPARE(QColor(shown.pixel(x, y)), face);
    }

    void mainPictureCentredOverTheHighlightColour()
    {
        QWidget *main = openMainWindow();
        // Puts the window back into its normal state, so the following resize calls change the
        // viewport size.
        main->showNormal();
        const QImage picture = images::mainBackground().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(800, 600));
        const QColor highlight = main->palette().color(QPalette::Highlight);

        // Larger than the picture: highlight colour on every side.
        main->resize(1000, 800);
        QImage shown = viewportImage();
        // Example: a viewport 980 wide gives offX = (980 - 800) / 2 = 90. The picture then spans
        // columns 90 to 889, with highlight at 89 and 890.
        int offX = (shown.width() - 800) / 2, offY = (shown.height() - 600) / 2;
        QVERIFY(offX > 0 && offY > 0);
        QCOMPARE(QColor(shown.pixel(offX - 1, offY + 300)), highlight);
        QCOMPARE(QColor(shown.pixel(offX + 800, offY + 300)), highlight);
        QCOMPARE(QColor(shown.pixel(offX + 400, offY - 1)), highlight);
        QCOMPARE(QColor(shown.pixel(offX + 400, offY + 600)), highlight);
        QCOMPARE(shown.pixel(offX, offY), picture.pixel(0, 0));
        QCOMPARE(shown.pixel(offX + 799, offY + 599), picture.pixel(799, 599));
        // With an odd leftover width, integer division leaves the margins differing by at most one
        // pixel.
        QVERIFY(qAbs((shown.width() - 800) - 2 * offX) <= 1);

        // Lower than the picture: cut equally at top and bottom.
        main->resize(900, 500);
        shown = viewportImage();
        QVERIFY(shown.height() < 600);
        offX = (shown.width() - 800) / 2;
        // Example: a viewport 460 high gives cut = (600 - 460) / 2 = 70. Shown row 0 is picture
        // row 70, and the last shown row is picture row 529.
        const int cut = (600 - shown.height()) / 2;
        QCOMPARE(shown.pixel(offX + 100, 0), picture.pixel(100, cut));
        QCOMPARE(shown.pixel(offX + 700, shown.height() - 1), picture.pixel(700, cut + shown.height() - 1));
        // Highlight still fills the side margins when the window is lower than the picture.
        QCOMPARE(QColor(shown.pixel(offX - 1, 10)), highlight);
    }
};

ZANDARI_GUI_TEST_MAIN(DecorationTest)
#include "tst_decoration.moc"
