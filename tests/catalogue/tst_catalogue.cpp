// Tests of the course catalogue: chapter table, lesson sets and content paths.
#include "catalogue/catalogue.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QTest>

using namespace catalogue;

// Target is used as a QTest column type in chapterLookup_data, and addColumn and QFETCH need it
// registered as a metatype.
Q_DECLARE_METATYPE(catalogue::Target)

namespace {

// Written out here rather than taken from lessonRoot(), so a wrong root in the catalogue shows.
const QString Root = QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\");
// Rightwards arrow U+2192 and one ASCII blank: the start of every lesson title.
const QString Arrow = QStringLiteral("\u2192 ");

// The slot contents that slotRule predicts; the default {0, 0} means a placeholder slot.
struct ChapterLesson {
    int chapter = 0;  // 0: placeholder slot, no lesson
    int lesson = 0;
};

// Which chapter and lesson a slot holds: mivo01 slots 1-2 chapter 01, 3-6 chapter 02,
// 7-10 chapter 04, 11-20 chapter 03 lessons 1-10; mivo02/03/04 slot n chapter 03 lesson
// 10+n / 30+n / 50+n, the last up to n = 18.
ChapterLesson slotRule(int window, int slot)
{
    // Worked cases: window 1 slot 8 gives {4, 2}, window 2 slot 5 gives {3, 15}, window 4 slot 19
    // gives {} (a placeholder). Window numbers outside 1 to 4 also give {}.
    switch (window) {
    case 1:
        if (slot <= 2)
            return {1, slot};
        if (slot <= 6)
            return {2, slot - 2};
        if (slot <= 10)
            return {4, slot - 6};
        return {3, slot - 10};
    case 2:
        return {3, 10 + slot};
    case 3:
        return {3, 30 + slot};
    case 4:
        if (slot <= 18)
            return {3, 50 + slot};
        return {};
    }
    return {};
}

QString twoDigits(int n)
{
    // Pads to at least two digits: 3 gives "03", 12 stays "12", and 100 stays "100" because the
    // width is only a minimum.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Example: {3, 15} gives Root + "03\70315.swf", that is, the chapter folder, then 7, the chapter
// again, and the lesson. A placeholder gives an empty path.
QString pathFor(ChapterLesson cl)
{
    if (cl.chapter == 0)
        return {};
    const QString cc = twoDigits(cl.chapter);
    return Root + cc + u'\\' + u'7' + cc + twoDigits(cl.lesson) + QStringLiteral(".swf");
}

QString windowName(int window)
{
    // 2 gives "mivo02", the form name that catalogue::lesson expects.
    return QStringLiteral("mivo") + twoDigits(window);
}

struct SlotRef {
    QString window;
    int slot;
};

// Lists windows 1 to 4 in order and, within each window, slots 1 to SlotsPerWindow. Every
// full-table check in this file walks this list.
QList<SlotRef> allSlots()
{
    QList<SlotRef> result;
    for (int w = 1; w <= 4; ++w) {
        for (int s = 1; s <= SlotsPerWindow; ++s)
            result.append({windowName(w), s});
    }
    return result;
}

QString describe(const SlotRef &ref)
{
    // Gives text such as "mivo03/2". It is used in failure messages and in the exact lists
    // compared at the end of lessonTitles.
    return ref.window + u'/' + QString::number(ref.slot);
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void moviePathFollowsSlotRule_data();
    void moviePathFollowsSlotRule();
    void moviePathsDistinctAndGapless();

    void lessonTitles();
    void specialTitles_data();
    void specialTitles();
    void unknownLesson_data();
    void unknownLesson();

    void chapterOrderAndTargets();
    void chapterLookup_data();
    void chapterLookup();
    void unknownChapter_data();
    void unknownChapter();
    void groupsInMenuOrder_data();
    void groupsInMenuOrder();

    void contentPaths_data();
    void contentPaths();
    void tableOfContentsCommand();

    void everyTextRoundTripsThroughGbk();
};

void TestCatalogue::moviePathFollowsSlotRule_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("path");

    for (int w = 1; w <= 4; ++w) {
        for (int s = 1; s <= SlotsPerWindow; ++s) {
            const QString name = windowName(w);
            // Rows are named like "mivo01/05", so a failure names its slot. The expected path
            // comes from the local rule, not from the catalogue.
            QTest::addRow("%s/%02d", qPrintable(name), s) << name << s << pathFor(slotRule(w, s));
        }
    }
}

void TestCatalogue::moviePathFollowsSlotRule()
{
    QFETCH(QString, window);
    QFETCH(int, slot);
    QFETCH(QString, path);

    const Lesson l = lesson(window, slot);
    QCOMPARE(l.moviePath, path);
    // A slot is a placeholder exactly when the rule gives it no path, so mivo04 slots 19 and 20
    // must be placeholders and no other slot may be.
    QCOMPARE(l.isPlaceholder(), path.isEmpty());
}

// Checked from the stored strings alone: every path has the documented shape and the lesson
// numbers of each chapter run from 01 without gaps, each used once.
void TestCatalogue::moviePathsDistinctAndGapless()
{
    // escape() makes Root's backslashes and blanks literal. Group 1 is the chapter, the
    // backreference \1 forces the same chapter again after the 7, and group 2 is the lesson:
    // "03\70315.swf" gives chapter 3, lesson 15.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(Root)
                                            + QStringLiteral(R"((\d\d)\\7\1(\d\d)\.swf)")));
    QVERIFY(shape.isValid());

    QSet<QString> seen;
    QMap<int, QList<int>> lessonsByChapter;
    for (const SlotRef &ref : allSlots()) {
        const QString path = lesson(ref.window, ref.slot).moviePath;
        if (path.isEmpty())
            continue;
        QVERIFY2(!seen.contains(path), qPrintable(describe(ref) + u' ' + path));
        seen.insert(path);
        // Checking lessonRoot() here and the hard-coded Root in the pattern ties the two together.
        QVERIFY(path.startsWith(lessonRoot()));
        const QRegularExpressionMatch m = shape.match(path);
        QVERIFY2(m.hasMatch(), qPrintable(describe(ref) + u' ' + path));
        lessonsByChapter[m.captured(1).toInt()].append(m.captured(2).toInt());
    }
    // 78 is 80 slots minus the two placeholder slots of mivo04.
    QCOMPARE(seen.size(), 78);

    // 2 + 4 + 68 + 4 = 78. Chapter 3 gets 10 lessons from mivo01, 20 from mivo02, 20 from mivo03
    // and 18 from mivo04.
    const QMap<int, int> lessonCount = {{1, 2}, {2, 4}, {3, 68}, {4, 4}};
    // Equal key lists mean no chapter outside 01 to 04 appears in any path.
    QCOMPARE(lessonsByChapter.keys(), lessonCount.keys());
    for (auto it = lessonCount.cbegin(); it != lessonCount.cend(); ++it) {
        QList<int> numbers = lessonsByChapter.value(it.key());
        // Sorting makes the check independent of slot order; only a gap or a duplicate lesson
        // number makes it fail.
        std::sort(numbers.begin(), numbers.end());
        QList<int> expected;
        for (int n = 1; n <= it.value(); ++n)
            expected.append(n);
        QCOMPARE(numbers, expected);
    }
}

void TestCatalogue::lessonTitles()
{
    // Slots that break a rule on purpose are collected and then compared to exact lists, so any
    // new exception fails the test, and so does a missing one.
    QList<SlotRef> trailingBlank;
    QList<SlotRef> placeholders;
    for (const SlotRef &ref : allSlots()) {
        const Lesson l = lesson(ref.window, ref.slot);
        const QString where = describe(ref) + QStringLiteral(" \"") + l.title + u'"';
        QVERIFY2(l.title.startsWith(Arrow), qPrintable(where));
        // Lesson titles write part numbers with full-width parentheses.
        QVERIFY2(!l.title.contains(u'(') && !l.title.contains(u')'), qPrintable(where));

        // The text after the arrow and its blank; for a placeholder it is empty.
        QStringView body = QStringView(l.title).mid(Arrow.size());
        // At most one trailing blank is allowed. It is recorded and chopped so the blank check
        // below does not count it.
        if (body.endsWith(u' ')) {
            trailingBlank.append(ref);
            body.chop(1);
        }
        // No other blank of any kind: no doubled, leading or full-width blanks.
        for (QChar c : body)
            QVERIFY2(!c.isSpace(), qPrintable(where));

        if (l.isPlaceholder()) {
            placeholders.append(ref);
            QCOMPARE(l.title, Arrow);
        }
    }

    auto refs = [](const QList<SlotRef> &list) {
        QStringList out;
        for (const SlotRef &ref : list)
            out.append(describe(ref));
        return out;
    };
    QCOMPARE(refs(trailingBlank), QStringList({QStringLiteral("mivo03/2"), QStringLiteral("mivo04/14")}));
    QCOMPARE(refs(placeholders), QStringList({QStringLiteral("mivo04/19"), QStringLiteral("mivo04/20")}));
}

void TestCatalogue::specialTitles_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("title");

    // The trailing blank is part of the stored title and must be returned unchanged.
    QTest::newRow("trailing blank, mivo03") << QStringLiteral("mivo03") << 2 << QStringLiteral("→ 角的例题2 ");
    QTest::newRow("trailing blank, mivo04") << QStringLiteral("mivo04") << 14 << QStringLiteral("→ 直线与角2 ");
    QTest::newRow("placeholder 19") << QStringLiteral("mivo04") << 19 << QStringLiteral("\u2192 ");
    QTest::newRow("placeholder 20") << QStringLiteral("mivo04") << 20 << QStringLiteral("\u2192 ");
    QTest::newRow("full-width parentheses")
        << QStringLiteral("mivo01") << 13 << QStringLiteral("→ 尺规作图\uFF085个基本作图\uFF09");
    QTest::newRow("first") << QStringLiteral("mivo01") << 1 << QStringLiteral("→ 认识有理数");
    QTest::newRow("angle measure") << QStringLiteral("mivo02") << 19 << QStringLiteral("→ 角的度量");
    QTest::newRow("last with movie") << QStringLiteral("mivo04") << 18 << QStringLiteral("→ 黄金分割");
}

void TestCatalogue::specialTitles()
{
    QFETCH(QString, window);
    QFETCH(int, slot);
    QFETCH(QString, title);

    QCOMPARE(lesson(window, slot).title, title);
}

void TestCatalogue::unknownLesson_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("slot");

    // Slot numbers outside 1 to 20, window names that differ in digits, padding or letter case,
    // and a form that is not a lesson list must all give an empty title and an empty path. Lookups
    // therefore match exact, case-sensitive names.
    QTest::newRow("slot 0") << QStringLiteral("mivo01") << 0;
    QTest::newRow("slot 21") << QStringLiteral("mivo04") << 21;
    QTest::newRow("negative slot") << QStringLiteral("mivo02") << -1;
    QTest::newRow("mivo05") << QStringLiteral("mivo05") << 1;
    QTest::newRow("mivo00") << QStringLiteral("mivo00") << 1;
    QTest::newRow("no leading zero") << QStringLiteral("mivo1") << 1;
    QTest::newRow("upper case") << QStringLiteral("MIVO01") << 1;
    QTest::newRow("empty name") << QString() << 1;
    QTest::newRow("player window") << QStringLiteral("flash") << 1;
}

void TestCatalogue::unknownLesson()
{
    QFETCH(QString, window);
    QFETCH(int, slot);

    const Lesson l = lesson(window, slot);
    QVERIFY(l.title.isEmpty());
    QVERIFY(l.moviePath.isEmpty());
}

void TestCatalogue::chapterOrderAndTargets()
{
    // Menu order: chapters 01 … 29, entry 11 named ruzero11, the four parts of 03 right after
    // their head; group by chapter number.
    struct Expected {
        QString name, group, parent;
    };
    // Maps chapter numbers to groups: 1-4 qs, 5-7 qx, 8-10 bs, 11-15 bx, 16-25 js, 26-29 jx.
    auto groupOf = [](int n) {
        if (n <= 4)
            return QStringLiteral("qs");
        if (n <= 7)
            return QStringLiteral("qx");
        if (n <= 10)
            return QStringLiteral("bs");
        if (n <= 15)
            return QStringLiteral("bx");
        if (n <= 25)
            return QStringLiteral("js");
        return QStringLiteral("jx");
    };
    QList<Expected> expected;
    for (int n = 1; n <= 29; ++n) {
        // Builds 29 chapter entries plus 4 parts of chapter 03, each part named shuxue031 to
        // shuxue034 with shuxue03 as its parent, 33 in all.
        const QString name = n == 11 ? QStringLiteral("ruzero11") : QStringLiteral("shuxue") + twoDigits(n);
        expected.append({name, groupOf(n), QString()});
        if (n == 3) {
            for (int part = 1; part <= 4; ++part)
                expected.append({name + QString::number(part), groupOf(n), name});
        }
    }

    const QList<Chapter> &all = chapters();
    QCOMPARE(all.size(), 33);
    QCOMPARE(all.size(), expected.size());

    QStringList groupNames;
    for (const Group &g : groups())
        groupNames.append(g.name);

    int commands = 0, lessonLists = 0, contents = 0;
    for (int i = 0; i < all.size(); ++i) {
        const Chapter &c = all.at(i);
        QCOMPARE(c.name, expected.at(i).name);
        QCOMPARE(c.group, expected.at(i).group);
        QCOMPARE(c.parent, expected.at(i).parent);
        QVERIFY(groupNames.contains(c.group));
        // Titles may contain inner blanks (shuxue28 has one) but no leading or trailing blank.
        QVERIFY2(!c.title.isEmpty() && c.title.trimmed() == c.title, qPrintable(c.name));

        const std::optional<Chapter> looked = chapter(c.name);
        QVERIFY(looked.has_value());
        QCOMPARE(looked->title, c.title);

        // Both name prefixes are six letters long, so characters 6-7 hold the number: "shuxue05"
        // gives 5, "ruzero11" gives 11, and the part "shuxue031" gives 3.
        const int number = c.name.mid(6, 2).toInt();
        // Only the chapter 03 head opens nothing. Chapters 01, 02 and 04 and the four parts of 03
        // open a lesson list (7 entries). Chapters 05 to 29 open the table of contents (25
        // entries). That makes 32 commands.
        switch (c.target) {
        case Target::None:
            QCOMPARE(c.name, QStringLiteral("shuxue03"));
            QVERIFY(c.window.isEmpty());
            break;
        case Target::LessonList:
            ++commands;
            ++lessonLists;
            QCOMPARE(c.group, QStringLiteral("qs"));
            QVERIFY2(lessonWindows().contains(c.window), qPrintable(c.name));
            break;
        case Target::TableOfContents:
            ++commands;
            ++contents;
            QVERIFY2(number >= 5 && number <= 29, qPrintable(c.name));
            QVERIFY(c.window.isEmpty());
            break;
        }
    }
    QCOMPARE(commands, 32);
    QCOMPARE(lessonLists, 7);
    QCOMPARE(contents, 25);
}

void TestCatalogue::chapterLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");

    // An empty window name, used for chapters that open no lesson list.
    const QString none;
    QTest::newRow("shuxue01") << QStringLiteral("shuxue01") << Target::LessonList << QStringLiteral("mivo01") << QStringLiteral("有理数");
    QTest::newRow("shuxue02") << QStringLiteral("shuxue02") << Target::LessonList << QStringLiteral("mivo01") << QStringLiteral("一元一次方程");
    QTest::newRow("shuxue03") << QStringLiteral("shuxue03") << Target::None << none << QStringLiteral("图形认识初步");
    // Chapter part numbers use ASCII parentheses.
    QTest::newRow("shuxue031") << QStringLiteral("shuxue031") << Target::LessonList << QStringLiteral("mivo01") << QStringLiteral("图形认识初步(一)");
    QTest::newRow("shuxue032") << QStringLiteral("shuxue032") << Target::LessonList << QStringLiteral("mivo02") << QStringLiteral("图形认识初步(二)");
    QTest::newRow("shuxue033") << QStringLiteral("shuxue033") << Target::LessonList << QStringLiteral("mivo03") << QStringLiteral("图形认识初步(三)");
    QTest::newRow("shuxue034") << QStringLiteral("shuxue034") << Target::LessonList << QStringLiteral("mivo04") << QStringLiteral("图形认识初步(四)");
    QTest::newRow("shuxue04") << QStringLiteral("shuxue04") << Target::LessonList << QStringLiteral("mivo01") << QStringLiteral("数据的收集与整理");
    QTest::newRow("shuxue05") << QStringLiteral("shuxue05") << Target::TableOfContents << none << QStringLiteral("相交线与平行线");
    QTest::newRow("ruzero11") << QStringLiteral("ruzero11") << Target::TableOfContents << none << QStringLiteral("一次函数");
    // The stored title keeps its inner blank.
    QTest::newRow("shuxue28") << QStringLiteral("shuxue28") << Target::TableOfContents << none << QStringLiteral("锐角 三角函数");
    QTest::newRow("shuxue29") << QStringLiteral("shuxue29") << Target::TableOfContents << none << QStringLiteral("投影与视图");
}

void TestCatalogue::chapterLookup()
{
    QFETCH(QString, name);
    QFETCH(Target, target);
    QFETCH(QString, window);
    QFETCH(QString, title);

    const std::optional<Chapter> c = chapter(name);
    QVERIFY(c.has_value());
    QCOMPARE(c->name, name);
    QCOMPARE(c->target, target);
    QCOMPARE(c->window, window);
    QCOMPARE(c->title, title);
}

void TestCatalogue::unknownChapter_data()
{
    QTest::addColumn<QString>("name");

    // Chapter 11's entry is named ruzero11 only, so shuxue11 must not be found. Group names, other
    // menu names, window names, the wrong case and the empty string must not be found either.
    QTest::newRow("shuxue11 (the entry is ruzero11)") << QStringLiteral("shuxue11");
    QTest::newRow("shuxue30") << QStringLiteral("shuxue30");
    QTest::newRow("shuxue035") << QStringLiteral("shuxue035");
    QTest::newRow("shuxue3") << QStringLiteral("shuxue3");
    QTest::newRow("upper case") << QStringLiteral("SHUXUE01");
    QTest::newRow("group") << QStringLiteral("qs");
    QTest::newRow("software menu") << QStringLiteral("xitong");
    QTest::newRow("window") << QStringLiteral("mivo01");
    QTest::newRow("empty") << QString();
}

void TestCatalogue::unknownChapter()
{
    QFETCH(QString, name);
    QVERIFY(!chapter(name).has_value());
}

void TestCatalogue::groupsInMenuOrder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");

    // The caption keeps its four leading blanks as stored; the demo drive test trims them before
    // searching.
    QTest::newRow("qs, four leading blanks") << 0 << QStringLiteral("qs") << QStringLiteral("    七年级上册");
    QTest::newRow("qx") << 1 << QStringLiteral("qx") << QStringLiteral("七年级下册");
    QTest::newRow("bs") << 2 << QStringLiteral("bs") << QStringLiteral("八年级上册");
    QTest::newRow("bx, caption as written") << 3 << QStringLiteral("bx") << QStringLiteral("八年级下载");
    QTest::newRow("js") << 4 << QStringLiteral("js") << QStringLiteral("九年级上册");
    QTest::newRow("jx") << 5 << QStringLiteral("jx") << QStringLiteral("九年级下册");
}

void TestCatalogue::groupsInMenuOrder()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);

    // Exactly six groups, and their index order is the menu order.
    QCOMPARE(groups().size(), 6);
    QCOMPARE(groups().at(index).name, name);
    QCOMPARE(groups().at(index).caption, caption);
}

void TestCatalogue::contentPaths_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // The content paths are stored in lower case, while the table-of-contents command below uses
    // capitals; both strings must stay exactly as stored.
    QTest::newRow("intro") << introMovie() << QStringLiteral(R"(c:\program files\ruzero11\kejian\ke01.swf)");
    QTest::newRow("instructions") << instructionsMovie() << QStringLiteral(R"(c:\program files\ruzero11\kejian\ke02.swf)");
    QTest::newRow("game") << gameMovie() << QStringLiteral(R"(c:\program files\ruzero11\kejian\yx.swf)");
    QTest::newRow("table of contents")
        << catalogue::tableOfContentsCommand() << QStringLiteral(R"(notepad.exe C:\Program Files\ruzero11\kejian\mulu.txt)");
    QTest::newRow("lesson root") << lessonRoot() << Root;
    QTest::newRow("lesson window names")
        << lessonWindows().join(u',') << QStringLiteral("mivo01,mivo02,mivo03,mivo04");
}

void TestCatalogue::contentPaths()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestCatalogue::tableOfContentsCommand()
{
    const QString command = catalogue::tableOfContentsCommand();
    const QString program = QStringLiteral("notepad.exe ");
    // 53 is the 12-character program prefix (including its blank) plus the 41-character file path
    // checked below.
    QCOMPARE(command.size(), 53);
    QVERIFY(command.startsWith(program));

    const QString file = command.mid(program.size());
    QCOMPARE(file.size(), 41);
    // The content folder is spelled two ways: capitalised here, lower case in the movie paths.
    const QString folder = file.left(file.lastIndexOf(u'\\') + 1);
    // The intro movie lies in that same folder when case is ignored, but it is spelled differently
    // when case counts.
    QVERIFY(introMovie().startsWith(folder, Qt::CaseInsensitive));
    QVERIFY(!introMovie().startsWith(folder, Qt::CaseSensitive));
}

void TestCatalogue::everyTextRoundTripsThroughGbk()
{
    QStringList texts;
    for (const Group &g : groups())
        texts << g.name << g.caption;
    for (const Chapter &c : chapters())
        texts << c.name << c.title << c.window;
    for (const SlotRef &ref : allSlots()) {
        const Lesson l = lesson(ref.window, ref.slot);
        texts << l.title << l.moviePath;
    }
    texts << introMovie() << instructionsMovie() << gameMovie() << catalogue::tableOfContentsCommand()
          << lessonRoot();
    // 6 × 2 + 33 × 3 + 80 × 2 + 5 = 276 texts. The 80 is four windows of 20 slots, placeholders
    // included.
    QCOMPARE(texts.size(), 6 * 2 + 33 * 3 + 80 * 2 + 5);

    // The encoder must report a character GBK lacks, or the loop below proves nothing.
    {
        QStringEncoder encoder("GBK");
        QVERIFY(encoder.isValid());
        const QByteArray bytes = encoder.encode(QStringLiteral("\u0E01"));  // Thai letter, not in GBK
        Q_UNUSED(bytes);  // encode() converts only when its result is taken
        QVERIFY(encoder.hasError());
    }

    for (const QString &text : texts) {
        // A new encoder and decoder for each text keeps an error from one text from carrying over
        // into the next and blaming it wrongly.
        QStringEncoder encoder("GBK");
        QStringDecoder decoder("GBK");
        QVERIFY(encoder.isValid());
        QVERIFY(decoder.isValid());
        const QByteArray bytes = encoder.encode(text);
        QVERIFY2(!encoder.hasError(), qPrintable(text));
        const QString back = decoder.decode(bytes);
        QVERIFY2(!decoder.hasError(), qPrintable(text));
        // Encoding without error is not enough; decoding must also give back the very same text.
        QCOMPARE(back, text);
    }
}

// The catalogue is plain data, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestCatalogue)

#include "tst_catalogue.moc"
