// Chinese movies of Flash 5 as the engine shows them. Each movie is made twice from the same
// description: by a Flash 5 tool on a Chinese Windows (version 5, GBK strings) and by a Flash 6 tool
// (version 6, UTF-8). Played in the movie control, the two must give the same pixels, with the
// Chinese characters really drawn. A third copy of the version 5 movie carries one string that is
// no GBK text, so the engine hands it over as it is: it must look different, which shows that the
// comparison would catch movies that reach the engine unconverted.

#include "app/registry.h"
#include "player/flashcontrol.h"
#include "player/flashstate.h"
#include "player/playerwindow.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QStringEncoder>

using namespace testing;
using player::FlashControl;

namespace {

constexpr int StageWidth = 320, StageHeight = 120;
const QRect TextArea(10, 10, 300, 50);
const QColor Green(30, 170, 60);

QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

enum class Kind { DeviceText, ScriptSetsText, GotoLabel, Branches, LoadedText, StaticGlyphs, EmbeddedEditText, TightParagraph };

// A paragraph of three lines in a box as tight as Flash 5 made it for 宋体 (SimSun), whose lines
// are one em high: three lines of 20 px and the 2 px gutters above and below.
constexpr int ParagraphPx = 20, ParagraphLines = 3;
const QRect ParagraphBox(10, 10, 300, ParagraphLines * ParagraphPx + 4);

// How a copy of a movie is made.
enum class Copy {
    Flash5,          // version 5, GBK
    Flash6,          // version 6, UTF-8
    Flash5AsIs,      // version 5, GBK, plus a Latin-1 string: handed to the engine unconverted
    HalfConverted,   // version 6, UTF-8 frame label but the goto still in GBK
    StaleBranches,   // version 6, UTF-8 strings but branch offsets counted for the GBK bytes
};

struct Author {
    Copy copy;
    int version() const { return copy == Copy::Flash5 || copy == Copy::Flash5AsIs ? 5 : 6; }
    QByteArray text(const QString &s) const { return version() >= 6 ? s.toUtf8() : gbk(s); }
};

QByteArray s16(int v)
{
    QByteArray b;
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    return b;
}

// If x = "角的度量" the script jumps over strings to the green frame, else to the red one. The
// branches jump over Chinese strings, whose byte lengths change in the conversion. `sizes` is the
// author whose byte counts the branch offsets use.
swf::Actions branchingScript(const Author &a, const Author &sizes)
{
    auto notEqual = [](const Author &t) {
        return swf::Actions().pushString("y").pushString(t.text(QStringLiteral("不相等"))).setVariable().gotoFrame(2).stop();
    };
    auto never = [](const Author &t) {
        return swf::Actions().pushString("y").pushString(t.text(QStringLiteral("永远不会执行"))).setVariable().gotoFrame(2).stop();
    };
    swf::Actions s;
    s.pushString("x").pushString(a.text(QStringLiteral("角的度量"))).setVariable();
    s.pushString("x").getVariable().pushString(a.text(QStringLiteral("角的度量"))).raw(0x13);  // string equals
    s.skipIf(notEqual(sizes).size()).append(notEqual(a));
    s.pushString("z").pushString(a.text(QStringLiteral("相等"))).setVariable();
    s.raw(0x99, s16(never(sizes).size())).append(never(a));
    return s.gotoFrame(1).stop();
}

// A glyph in the 1024-unit em square: a filled square standing on the baseline.
QByteArray squareGlyph()
{
    swf::BitWriter w;
    w.bits(1, 4);  // fill bits
    w.bits(0, 4);  // line bits
    w.bits(0, 1), w.bits(0, 1), w.bits(0, 1), w.bits(0, 1), w.bits(1, 1), w.bits(1, 1);  // fill style 0, move
    w.bits(12, 5);
    w.sbits(100, 12);
    w.sbits(-800, 12);
    w.bits(1, 1);  // fill style 0 = 1
    for (const auto &[dx, dy] : {std::pair{800, 0}, {0, 800}, {-800, 0}, {0, -800}}) {
        w.bits(1, 1), w.bits(1, 1);  // straight edge
        w.bits(12 - 2, 4);
        w.bits(1, 1);  // general line
        w.sbits(dx, 12);
        w.sbits(dy, 12);
    }
    w.bits(0, 6);
    return w.data();
}

QByteArray u16(int v) { return s16(v); }

// The character 角 as a code of the font's code table: GBK for Flash 5, Unicode for Flash 6.
quint16 fontCode(const Author &a)
{
    if (a.version() >= 6)
        return 0x89d2;
    const QByteArray b = gbk(QStringLiteral("角"));
    return quint16(quint8(b[0]) << 8 | quint8(b[1]));
}

QByteArray buildMovie(Kind kind, const QString &font, Copy copy)
{
    const Author a{copy};
    swf::Movie m(a.version(), StageWidth, StageHeight);
    m.setBackground({255, 255, 255});
    if (copy == Copy::Flash5AsIs)
        m.doAction(swf::Actions().pushString("caf\xe9").raw(0x17));  // push, pop: changes nothing
    auto textField = [&](const QString &text, const QByteArray &variable) {
        const int id = m.defineText(TextArea.x(), TextArea.y(), TextArea.width(), TextArea.height(), a.text(text),
                                    variable, 28, {0, 0, 0}, a.text(font));
        m.place(id, 10);
    };
    switch (kind) {
    case Kind::DeviceText:
        textField(QStringLiteral("角的度量"), {});
        m.showFrame();
        break;
    case Kind::ScriptSetsText:
        textField(QString(), a.text(QStringLiteral("标题")));
        m.doAction(swf::Actions().pushString(a.text(QStringLiteral("标题"))).pushString(a.text(QStringLiteral("量角器"))).setVariable().stop());
        m.showFrame();
        break;
    case Kind::TightParagraph: {
        const int id = m.defineText(ParagraphBox.x(), ParagraphBox.y(), ParagraphBox.width(), ParagraphBox.height(),
                                    a.text(QStringLiteral("角的度量\r角的度量\r角的度量")), {}, ParagraphPx, {0, 0, 0}, a.text(font));
        m.place(id, 10);
        m.showFrame();
        break;
    }
    case Kind::LoadedText:
        textField(QString(), "title");
        m.doAction(swf::Actions().pushString("lesson.txt").pushString("_level0").raw(0x9a, QByteArray(1, char(0x80))).stop());
        m.showFrame();
        break;
    case Kind::StaticGlyphs: {
        // DefineFont + DefineFontInfo (name and code in the code page), DefineText drawing glyph 0
        // three times: static text refers to glyphs by index.
        const QByteArray glyph = squareGlyph();
        m.tag(10, u16(1) + u16(2) + glyph);
        const QByteArray name = a.text(QStringLiteral("黑体"));
        m.tag(13, u16(1) + QByteArray(1, char(name.size())) + name + QByteArray(1, char(0x01)) + u16(fontCode(a)));
        swf::BitWriter t;
        t.u16(2);
        t.bits(14, 5), t.sbits(0, 14), t.sbits(6000, 14), t.sbits(0, 14), t.sbits(1200, 14);  // bounds
        t.align();
        t.bits(0, 1), t.bits(0, 1), t.bits(12, 5), t.sbits(200, 12), t.sbits(1000, 12);  // matrix: a move
        t.align();
        t.byte(1);                          // glyph bits
        t.byte(12);                         // advance bits
        t.byte(0x8f);                       // font, colour, x, y
        t.u16(1);
        t.byte(0), t.byte(0), t.byte(0);    // black
        t.u16(0);
        t.u16(0);
        t.u16(40 * 20);                     // 40 px
        t.byte(3);
        for (int i = 0; i < 3; ++i)
            t.bits(0, 1), t.sbits(1000, 12);
        t.align();
        t.byte(0);
        m.tag(11, t.data());
        m.place(2, 10);
        m.showFrame();
        break;
    }
    case Kind::EmbeddedEditText: {
        // A text field drawn with the movie's own glyphs (DefineFont2 with a code table): the
        // engine finds the glyph of each character through the code table.
        const QByteArray glyph = squareGlyph();
        const QByteArray name = a.text(QStringLiteral("黑体"));
        QByteArray f = u16(1) + QByteArray(1, char(0x80 | 0x04)) + QByteArray(1, '\0');
        f += QByteArray(1, char(name.size())) + name;
        f += u16(1) + u16(4) + u16(4 + glyph.size()) + glyph + u16(fontCode(a));
        f += u16(800) + u16(200) + u16(0) + u16(1024) + QByteArray(1, '\0') + u16(0);
        m.tag(48, f);
        swf::BitWriter e;
        e.u16(2);
        e.bits(14, 5), e.sbits(TextArea.left() * 20, 14), e.sbits(TextArea.right() * 20, 14),
            e.sbits(TextArea.top() * 20, 14), e.sbits(TextArea.bottom() * 20, 14);
        e.align();
        e.byte(0x80 | 0x08 | 0x04 | 0x01);  // text, read only, colour, font
        e.byte(0x10 | 0x01);                // no select, outlines
        e.u16(1);
        e.u16(40 * 20);
        e.u32(0xff000000);                  // black, opaque (r, g, b, a)
        e.string({});
        e.string(a.text(QStringLiteral("角角角")));
        m.tag(37, e.data());
        m.place(2, 10);
        m.showFrame();
        break;
    }
    case Kind::GotoLabel: {
        const int red = m.defineRect(0, 0, StageWidth, StageHeight, {200, 30, 30});
        const int blue = m.defineRect(0, 0, StageWidth, StageHeight, {30, 30, 200});
        const int green = m.defineRect(0, 0, StageWidth, StageHeight, {30, 170, 60});
        m.place(red, 1);
        const QByteArray jumpTo = copy == Copy::HalfConverted ? gbk(QStringLiteral("第三页")) : a.text(QStringLiteral("第三页"));
        m.doAction(swf::Actions().gotoLabel(jumpTo).stop());
        m.showFrame();
        m.replace(1, blue);
        m.showFrame();
        m.frameLabel(a.text(QStringLiteral("第三页")));
        m.replace(1, green);
        m.doAction(swf::Actions().stop());
        m.showFrame();
        break;
    }
    case Kind::Branches: {
        const int green = m.defineRect(0, 0, StageWidth, StageHeight, {30, 170, 60});
        const int red = m.defineRect(0, 0, StageWidth, StageHeight, {200, 30, 30});
        m.doAction(swf::Actions().stop());
        m.doAction(branchingScript(a, copy == Copy::StaleBranches ? Author{Copy::Flash5} : a));
        m.showFrame();
        m.place(green, 1);
        m.doAction(swf::Actions().stop());
        m.showFrame();
        m.replace(1, red);
        m.doAction(swf::Actions().stop());
        m.showFrame();
        break;
    }
    }
    return m.bytes();
}

int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110)
                ++n;
    return n;
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!sameColour(a.pixelColor(x, y), b.pixelColor(x, y), 40))
                ++n;
    return n;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class LegacyTextTest : public QObject {
    Q_OBJECT

private:
    TempDrive *m_drive = nullptr;
    QWidget *m_host = nullptr;
    FlashControl *m_control = nullptr;
    int m_count = 0;

    // Shows a movie (and the text file it loads) and returns the picture once it stands still.
    QImage show(const QByteArray &movie, const QByteArray &lessonText = {})
    {
        const QString dir = QStringLiteral("c:\\legacy\\%1").arg(++m_count);
        m_drive->put(dir + QStringLiteral("\\lesson.txt"), lessonText);
        m_drive->put(dir + QStringLiteral("\\movie.swf"), movie);
        QSignalSpy shown(m_control, &FlashControl::firstFrameShown);
        m_control->setMovie(dir + QStringLiteral("\\movie.swf"));
        if (!shown.wait(30000))
            return {};
        QImage last;
        int still = 0;
        QElapsedTimer timer;
        timer.start();
        while (still < 5 && timer.elapsed() < 15000) {
            QTest::qWait(120);
            const QImage now = m_control->grab().toImage().convertToFormat(QImage::Format_RGB32);
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return last;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_drive = new TempDrive;
        m_host = new QWidget;
        m_host->resize(StageWidth, StageHeight);
        m_control = new FlashControl(player::encodeFlashState(player::FlashSettings()), m_host);
        m_control->setGeometry(m_host->rect());
        m_host->show();
    }

    void cleanupTestCase()
    {
        delete m_host;
        delete m_drive;
    }

    // Text in device fonts, set by the field, by a script, or by a text file the movie loads.
    void chineseTextLooksLikeFlash6_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("font");
        QTest::newRow("宋体") << Kind::DeviceText << QStringLiteral("宋体");
        QTest::newRow("黑体") << Kind::DeviceText << QStringLiteral("黑体");
        QTest::newRow("_sans") << Kind::DeviceText << QStringLiteral("_sans");
        QTest::newRow("_serif") << Kind::DeviceText << QStringLiteral("_serif");
        QTest::newRow("_typewriter") << Kind::DeviceText << QStringLiteral("_typewriter");
        QTest::newRow("script sets a Chinese variable") << Kind::ScriptSetsText << QStringLiteral("宋体");
        QTest::newRow("loaded GBK text file") << Kind::LoadedText << QStringLiteral("宋体");
    }

    void chineseTextLooksLikeFlash6()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, font);
        const QString lesson = QStringLiteral("title=角的度量&done=1");
        const QImage legacy = show(buildMovie(kind, font, Copy::Flash5), gbk(lesson));
        const QImage modern = show(buildMovie(kind, font, Copy::Flash6), lesson.toUtf8());
        const QImage asIs = show(buildMovie(kind, font, Copy::Flash5AsIs), gbk(lesson));
        QVERIFY(!legacy.isNull() && !modern.isNull() && !asIs.isNull());
        if (kind == Kind::DeviceText && font == QStringLiteral("宋体"))
            legacy.save(QStringLiteral("/tmp/legacy-text.png"));
        if (qEnvironmentVariableIsSet("ZANDARI_TEST_DUMP")) {
            const QString tag = QString::number(m_count);
            legacy.save(QStringLiteral("/tmp/legacytext-%1-flash5.png").arg(tag));
            modern.save(QStringLiteral("/tmp/legacytext-%1-flash6.png").arg(tag));
            asIs.save(QStringLiteral("/tmp/legacytext-%1-unconverted.png").arg(tag));
        }

        QVERIFY2(differingPixels(legacy, modern) == 0,
                 qPrintable(QStringLiteral("%1 pixels differ").arg(differingPixels(legacy, modern))));
        QVERIFY2(differingPixels(legacy, asIs) > 50, "the unconverted movie looks the same: the check proves nothing");
        // The engine's own font, which it uses for the generic families, has no Chinese characters.
        QVERIFY2(darkPixels(legacy, TextArea) > 150,
                 qPrintable(QStringLiteral("%1 dark pixels").arg(darkPixels(legacy, TextArea))));
    }

    // The Windows families the courseware names are drawn in faces of their style: the Song
    // names alike, the Hei names alike, and Song, Hei and Kai unlike each other. _serif and
    // _sans are drawn as Song and Hei.
    void familiesKeepTheirStyle_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("alike");
        QTest::newRow("SimSun is 宋体") << QStringLiteral("SimSun") << QStringLiteral("宋体") << true;
        QTest::newRow("新宋体 is 宋体") << QStringLiteral("新宋体") << QStringLiteral("宋体") << true;
        QTest::newRow("_serif is 宋体") << QStringLiteral("_serif") << QStringLiteral("宋体") << true;
        QTest::newRow("微软雅黑 is 黑体") << QStringLiteral("微软雅黑") << QStringLiteral("黑体") << true;
        QTest::newRow("_sans is 黑体") << QStringLiteral("_sans") << QStringLiteral("黑体") << true;
        QTest::newRow("楷体_GB2312 is 楷体") << QStringLiteral("楷体_GB2312") << QStringLiteral("楷体") << true;
        QTest::newRow("宋体 is no Hei face") << QStringLiteral("宋体") << QStringLiteral("黑体") << false;
        QTest::newRow("楷体 is no Song face") << QStringLiteral("楷体") << QStringLiteral("宋体") << false;
        QTest::newRow("楷体 is no Hei face") << QStringLiteral("楷体") << QStringLiteral("黑体") << false;
    }

    void familiesKeepTheirStyle()
    {
        QFETCH(QString, font);
        QFETCH(QString, other);
        QFETCH(bool, alike);
        const QImage one = show(buildMovie(Kind::DeviceText, font, Copy::Flash6));
        const QImage two = show(buildMovie(Kind::DeviceText, other, Copy::Flash6));
        QVERIFY(!one.isNull() && !two.isNull());
        QVERIFY2(darkPixels(one, TextArea) > 150, qPrintable(QString::number(darkPixels(one, TextArea))));
        const int differing = differingPixels(one, two);
        if (alike)
            QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
        else
            QVERIFY2(differing > 100, qPrintable(QStringLiteral("only %1 pixels differ").arg(differing)));
    }

    // Text boxes were sized for the Windows fonts: the last line of a paragraph in a box just
    // high enough must show as fully as the first.
    void tightParagraphKeepsItsLastLine_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("version");
        QTest::newRow("宋体, version 5") << QStringLiteral("宋体") << 5;
        QTest::newRow("宋体, version 6") << QStringLiteral("宋体") << 6;
        QTest::newRow("楷体") << QStringLiteral("楷体") << 6;
        QTest::newRow("黑体") << QStringLiteral("黑体") << 6;
    }

    void tightParagraphKeepsItsLastLine()
    {
        QFETCH(QString, font);
        QFETCH(int, version);
        const QImage shown = show(buildMovie(Kind::TightParagraph, font, version == 5 ? Copy::Flash5 : Copy::Flash6));
        QVERIFY(!shown.isNull());
        if (qEnvironmentVariableIsSet("ZANDARI_TEST_DUMP"))
            shown.save(QStringLiteral("/tmp/legacytext-paragraph-%1-%2.png").arg(font).arg(version));
        // The lines as Flash placed them.
        const QRect first(ParagraphBox.x(), ParagraphBox.y() + 2, ParagraphBox.width(), ParagraphPx);
        const QRect last = first.translated(0, (ParagraphLines - 1) * ParagraphPx);
        const int top = darkPixels(shown, first), bottom = darkPixels(shown, last);
        QVERIFY2(top > 100, qPrintable(QString::number(top)));
        QVERIFY2(bottom * 10 >= top * 9, qPrintable(QStringLiteral("first line %1 dark pixels, last %2").arg(top).arg(bottom)));
    }

    // Text drawn with the movie's own glyphs. Static text refers to glyphs by index and must look
    // the same converted or not; a text field finds its glyphs through the font's code table, whose
    // codes are converted with the text.
    void embeddedGlyphs_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("unconvertedDrawsIt");
        QTest::newRow("static text") << Kind::StaticGlyphs << true;
        QTest::newRow("text field with embedded outlines") << Kind::EmbeddedEditText << false;
    }

    void embeddedGlyphs()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, unconvertedDrawsIt);
        const QImage legacy = show(buildMovie(kind, {}, Copy::Flash5));
        const QImage modern = show(buildMovie(kind, {}, Copy::Flash6));
        const QImage asIs = show(buildMovie(kind, {}, Copy::Flash5AsIs));
        QVERIFY(!legacy.isNull() && !modern.isNull() && !asIs.isNull());
        if (qEnvironmentVariableIsSet("ZANDARI_TEST_DUMP")) {
            legacy.save(QStringLiteral("/tmp/legacyglyphs-%1-flash5.png").arg(m_count));
            asIs.save(QStringLiteral("/tmp/legacyglyphs-%1-unconverted.png").arg(m_count));
        }
        QVERIFY2(darkPixels(legacy, TextArea) > 600, qPrintable(QString::number(darkPixels(legacy, TextArea))));
        QCOMPARE(differingPixels(legacy, modern), 0);
        if (unconvertedDrawsIt)
            QCOMPARE(differingPixels(legacy, asIs), 0);
        else
            QVERIFY2(darkPixels(asIs, TextArea) < 50, qPrintable(QString::number(darkPixels(asIs, TextArea))));
    }

    // A Flash 5 lesson in the player window of the main window, as a teacher opens it: drawn
    // exactly like its Flash 6 twin, characters and all.
    void lessonInThePlayerWindow()
    {
        resetWindows();
        openMainWindow();
        auto play = [this](Copy copy) {
            const QString path = QStringLiteral("c:\\legacy\\lesson%1.swf").arg(++m_count);
            m_drive->put(path, buildMovie(Kind::TightParagraph, QStringLiteral("宋体"), copy));
            player::playMovie(path);
            FlashControl *control = movieControl(QStringLiteral("flash"));
            if (!control)
                return QImage();
            QSignalSpy shown(control, &FlashControl::firstFrameShown);
            if (!shown.wait(30000))
                return QImage();
            QTest::qWait(600);
            return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage legacy = play(Copy::Flash5);
        const QImage modern = play(Copy::Flash6);
        QVERIFY(!legacy.isNull() && !modern.isNull());
        if (qEnvironmentVariableIsSet("ZANDARI_TEST_DUMP"))
            app::ref(QStringLiteral("MDIForm1")).window()->grab().save(QStringLiteral("/tmp/legacytext-player-window.png"));
        QVERIFY2(darkPixels(legacy, legacy.rect()) > 1000, qPrintable(QString::number(darkPixels(legacy, legacy.rect()))));
        QCOMPARE(differingPixels(legacy, modern), 0);
        resetWindows();
    }

    // Scripts: a goto to a Chinese frame label, and branches that jump over Chinese strings. The
    // colour shows where the script went; a copy with the fault shows the other colour.
    void scriptsStillRun_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("faulty");  // a Copy with the fault the check must notice
        QTest::newRow("goto a Chinese label") << Kind::GotoLabel << int(Copy::HalfConverted);
        QTest::newRow("branches over Chinese strings") << Kind::Branches << int(Copy::StaleBranches);
    }

    void scriptsStillRun()
    {
        QFETCH(Kind, kind);
        QFETCH(int, faulty);
        const QImage legacy = show(buildMovie(kind, {}, Copy::Flash5));
        const QImage modern = show(buildMovie(kind, {}, Copy::Flash6));
        const QImage broken = show(buildMovie(kind, {}, Copy(faulty)));
        QVERIFY(!legacy.isNull() && !modern.isNull() && !broken.isNull());
        auto centre = [](const QImage &image) { return image.pixelColor(image.width() / 2, image.height() / 2); };
        QVERIFY2(sameColour(centre(legacy), Green), qPrintable(centre(legacy).name()));
        QCOMPARE(differingPixels(legacy, modern), 0);
        QVERIFY2(!sameColour(centre(broken), Green), qPrintable(centre(broken).name()));
    }
};

ZANDARI_GUI_TEST_MAIN(LegacyTextTest)
#include "tst_legacytext.moc"
