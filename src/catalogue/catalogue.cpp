// The course catalogue as constant tables. Every text is stored exactly as the program shows
// or hands it on: leading and trailing blanks, full-width and ASCII punctuation and letter case
// included. Every movie path is one whole constant; nothing is put together at run time.
#include "catalogue/catalogue.h"

#include <QStringList>

#include <iterator>

namespace catalogue {

namespace {

// Window mivo01 holds chapters 01, 02 and 04 and the first ten lessons of chapter 03;
// mivo02 … mivo04 hold chapter 03 lessons 11-30, 31-50 and 51-68 (the last two slots of
// mivo04 are placeholders without a movie).
const Lesson *mivo01Lessons()
{
    // Array index is slot minus one. Slots 1-2 hold chapter 01, slots 3-6 chapter 02, slots 7-10
    // chapter 04 and slots 11-20 chapter 03 lessons 1-10. The chapter table sends shuxue01,
    // shuxue02, shuxue031 and shuxue04 to this same window. As a function-local static, the array
    // is built on the first call and the returned pointer stays valid for the whole run.
    static const Lesson lessons[] = {
        {QStringLiteral("→ 认识有理数"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\01\\70101.swf")},
        {QStringLiteral("→ 有理数加减法"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\01\\70102.swf")},
        {QStringLiteral("→ 含有字母系数的一元一次方程"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\02\\70201.swf")},
        {QStringLiteral("→ 行程"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\02\\70202.swf")},
        {QStringLiteral("→ 追击问题"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\02\\70203.swf")},
        {QStringLiteral("→ 一元一次方程的应用"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\02\\70204.swf")},
        {QStringLiteral("→ 航海调查"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\04\\70401.swf")},
        {QStringLiteral("→ 命题1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\04\\70402.swf")},
        {QStringLiteral("→ 命题2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\04\\70403.swf")},
        {QStringLiteral("→ 能追上小明吗"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\04\\70404.swf")},
        {QStringLiteral("→ 比例线段（一）"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70301.swf")},
        {QStringLiteral("→ 比例线段（二）"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70302.swf")},
        {QStringLiteral("→ 尺规作图（5个基本作图）"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70303.swf")},
        {QStringLiteral("→ 画出三角形的高"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70304.swf")},
        {QStringLiteral("→ 角A的正弦与余弦"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70305.swf")},
        {QStringLiteral("→ 角的概念"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70306.swf")},
        {QStringLiteral("→ 角的平分线和性质"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70307.swf")},
        {QStringLiteral("→ 角的认识"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70308.swf")},
        {QStringLiteral("→ 两直线的位置关系"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70309.swf")},
        {QStringLiteral("→ 两直线位置关系的判定"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70310.swf")},
    };
    // This breaks the build if an entry is added or removed. lesson() indexes with slot minus one
    // up to SlotsPerWindow and never sees the array's length.
    static_assert(std::size(lessons) == SlotsPerWindow);
    return lessons;
}

const Lesson *mivo02Lessons()
{
    // The file names run from 70311 to 70330 in slot order, so slot 5 is 70315.swf; every path is
    // still spelled out in full.
    static const Lesson lessons[] = {
        {QStringLiteral("→ 三等分已知线段"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70311.swf")},
        {QStringLiteral("→ 图像变换1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70312.swf")},
        {QStringLiteral("→ 图像变换2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70313.swf")},
        {QStringLiteral("→ 仰角与俯角"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70314.swf")},
        {QStringLiteral("→ 直线、射线和线段"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70315.swf")},
        {QStringLiteral("→ 直线、线段、射线和角的认识"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70316.swf")},
        {QStringLiteral("→ 直线的倾斜角"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70317.swf")},
        {QStringLiteral("→ 两直线平移它们所成角不变"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70318.swf")},
        {QStringLiteral("→ 两直线所成的角"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70319.swf")},
        {QStringLiteral("→ 三线八角"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70320.swf")},
        {QStringLiteral("→ 三角"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70321.swf")},
        {QStringLiteral("→ 摆线1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70322.swf")},
        {QStringLiteral("→ 摆线2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70323.swf")},
        {QStringLiteral("→ 点与线段"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70324.swf")},
        {QStringLiteral("→ 定比分点"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70325.swf")},
        {QStringLiteral("→ 角1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70326.swf")},
        {QStringLiteral("→ 角2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70327.swf")},
        {QStringLiteral("→ 角的比较"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70328.swf")},
        {QStringLiteral("→ 角的度量"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70329.swf")},
        {QStringLiteral("→ 角的画法"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70330.swf")},
    };
    static_assert(std::size(lessons) == SlotsPerWindow);
    return lessons;
}

const Lesson *mivo03Lessons()
{
    // Slot 2's title ends in a blank. lesson and lessonForMovie hand it back unchanged, so any
    // code matching titles must include that blank.
    static const Lesson lessons[] = {
        {QStringLiteral("→ 角的例题1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70331.swf")},
        {QStringLiteral("→ 角的例题2 "), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70332.swf")},
        {QStringLiteral("→ 角的例题3"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70333.swf")},
        {QStringLiteral("→ 角的例题4"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70334.swf")},
        {QStringLiteral("→ 空间两直线的位置关系"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70335.swf")},
        {QStringLiteral("→ 空间直线1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70336.swf")},
        {QStringLiteral("→ 空间直线2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70337.swf")},
        {QStringLiteral("→ 空间直线3"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70338.swf")},
        {QStringLiteral("→ 空间直线4"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70339.swf")},
        {QStringLiteral("→ 例题1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70340.swf")},
        {QStringLiteral("→ 例题2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70341.swf")},
        {QStringLiteral("→ 例题3"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70342.swf")},
        {QStringLiteral("→ 例题4"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70343.swf")},
        {QStringLiteral("→ 例题5"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70344.swf")},
        {QStringLiteral("→ 例题6"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70345.swf")},
        {QStringLiteral("→ 例题7"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70346.swf")},
        {QStringLiteral("→ 例题8"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70347.swf")},
        {QStringLiteral("→ 例题9"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70348.swf")},
        {QStringLiteral("→ 两角和"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70349.swf")},
        {QStringLiteral("→ 射线例题"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70350.swf")},
    };
    static_assert(std::size(lessons) == SlotsPerWindow);
    return lessons;
}

const Lesson *mivo04Lessons()
{
    // Slot 14's title ends in a blank. Slots 19 and 20 carry only the arrow label and a null path,
    // so isPlaceholder is true for them, and lessonForMovie can never return them because it
    // rejects an empty path first.
    static const Lesson lessons[] = {
        {QStringLiteral("→ 射线例题1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70351.swf")},
        {QStringLiteral("→ 射线例题2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70352.swf")},
        {QStringLiteral("→ 射线例题3"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70353.swf")},
        {QStringLiteral("→ 射线与线段"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70354.swf")},
        {QStringLiteral("→ 同位角、内错角"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70355.swf")},
        {QStringLiteral("→ 同位角例题1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70356.swf")},
        {QStringLiteral("→ 图像体"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70357.swf")},
        {QStringLiteral("→ 图像引言1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70358.swf")},
        {QStringLiteral("→ 图像引言2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70359.swf")},
        {QStringLiteral("→ 线段的比较与画法"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70360.swf")},
        {QStringLiteral("→ 相应例题1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70361.swf")},
        {QStringLiteral("→ 直线"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70362.swf")},
        {QStringLiteral("→ 直线与角1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70363.swf")},
        {QStringLiteral("→ 直线与角2 "), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70364.swf")},
        {QStringLiteral("→ 角的度量与表示1"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70365.swf")},
        {QStringLiteral("→ 角的度量与表示2"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70366.swf")},
        {QStringLiteral("→ 线段的比较和画法例9"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70367.swf")},
        {QStringLiteral("→ 黄金分割"), QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\03\\70368.swf")},
        {QStringLiteral("→ "), QString()},
        {QStringLiteral("→ "), QString()},
    };
    // As in the other three tables, this fixes the length at SlotsPerWindow, so the two
    // placeholders cannot be dropped without the build failing.
    static_assert(std::size(lessons) == SlotsPerWindow);
    return lessons;
}

// The match is exact and case-sensitive. Any other name, including a chapter entry name such as
// shuxue031, yields nullptr, which lesson() turns into an empty Lesson.
const Lesson *lessonSet(QStringView window)
{
    if (window == u"mivo01")
        return mivo01Lessons();
    if (window == u"mivo02")
        return mivo02Lessons();
    if (window == u"mivo03")
        return mivo03Lessons();
    if (window == u"mivo04")
        return mivo04Lessons();
    return nullptr;
}

} // namespace

const QList<Group> &groups()
{
    // There are six groups in menu order. Captions are handed on verbatim: the first keeps its
    // four leading blanks and the fourth keeps its own wording.
    static const QList<Group> list = {
        {QStringLiteral("qs"), QStringLiteral("    七年级上册")},
        {QStringLiteral("qx"), QStringLiteral("七年级下册")},
        {QStringLiteral("bs"), QStringLiteral("八年级上册")},
        {QStringLiteral("bx"), QStringLiteral("八年级下载")}, // sic: the menu reads "下载", not "下册"
        {QStringLiteral("js"), QStringLiteral("九年级上册")},
        {QStringLiteral("jx"), QStringLiteral("九年级下册")},
    };
    return list;
}

const QList<Chapter> &chapters()
{
    // group, submenu head, entry name, title, target, lesson-list window
    static const QList<Chapter> list = {
        {QStringLiteral("qs"), {}, QStringLiteral("shuxue01"), QStringLiteral("有理数"), Target::LessonList, QStringLiteral("mivo01")},
        {QStringLiteral("qs"), {}, QStringLiteral("shuxue02"), QStringLiteral("一元一次方程"), Target::LessonList, QStringLiteral("mivo01")},
        {QStringLiteral("qs"), {}, QStringLiteral("shuxue03"), QStringLiteral("图形认识初步"), Target::None, {}},
        {QStringLiteral("qs"), QStringLiteral("shuxue03"), QStringLiteral("shuxue031"), QStringLiteral("图形认识初步(一)"), Target::LessonList, QStringLiteral("mivo01")},
        {QStringLiteral("qs"), QStringLiteral("shuxue03"), QStringLiteral("shuxue032"), QStringLiteral("图形认识初步(二)"), Target::LessonList, QStringLiteral("mivo02")},
        {QStringLiteral("qs"), QStringLiteral("shuxue03"), QStringLiteral("shuxue033"), QStringLiteral("图形认识初步(三)"), Target::LessonList, QStringLiteral("mivo03")},
        {QStringLiteral("qs"), QStringLiteral("shuxue03"), QStringLiteral("shuxue034"), QStringLiteral("图形认识初步(四)"), Target::LessonList, QStringLiteral("mivo04")},
        {QStringLiteral("qs"), {}, QStringLiteral("shuxue04"), QStringLiteral("数据的收集与整理"), Target::LessonList, QStringLiteral("mivo01")},
        {QStringLiteral("qx"), {}, QStringLiteral("shuxue05"), QStringLiteral("相交线与平行线"), Target::TableOfContents, {}},
        {QStringLiteral("qx"), {}, QStringLiteral("shuxue06"), QStringLiteral("平面直角坐标系"), Target::TableOfContents, {}},
        {QStringLiteral("qx"), {}, QStringLiteral("shuxue07"), QStringLiteral("三角形"), Target::TableOfContents, {}},
        {QStringLiteral("bs"), {}, QStringLiteral("shuxue08"), QStringLiteral("二元一次方程组"), Target::TableOfContents, {}},
        {QStringLiteral("bs"), {}, QStringLiteral("shuxue09"), QStringLiteral("不等式与不等式组"), Target::TableOfContents, {}},
        {QStringLiteral("bs"), {}, QStringLiteral("shuxue10"), QStringLiteral("实数"), Target::TableOfContents, {}},
        {QStringLiteral("bx"), {}, QStringLiteral("ruzero11"), QStringLiteral("一次函数"), Target::TableOfContents, {}},
        {QStringLiteral("bx"), {}, QStringLiteral("shuxue12"), QStringLiteral("数据的描述"), Target::TableOfContents, {}},
        {QStringLiteral("bx"), {}, QStringLiteral("shuxue13"), QStringLiteral("全等三角形"), Target::TableOfContents, {}},
        {QStringLiteral("bx"), {}, QStringLiteral("shuxue14"), QStringLiteral("轴对称"), Target::TableOfContents, {}},
        {QStringLiteral("bx"), {}, QStringLiteral("shuxue15"), QStringLiteral("整式"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue16"), QStringLiteral("分数"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue17"), QStringLiteral("反比例函数"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue18"), QStringLiteral("勾股定理"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue19"), QStringLiteral("四边形"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue20"), QStringLiteral("数据的分析"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue21"), QStringLiteral("二次根式"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue22"), QStringLiteral("一元二次方程"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue23"), QStringLiteral("旋转"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue24"), QStringLiteral("圆"), Target::TableOfContents, {}},
        {QStringLiteral("js"), {}, QStringLiteral("shuxue25"), QStringLiteral("概率初步"), Target::TableOfContents, {}},
        {QStringLiteral("jx"), {}, QStringLiteral("shuxue26"), QStringLiteral("二次函数"), Target::TableOfContents, {}},
        {QStringLiteral("jx"), {}, QStringLiteral("shuxue27"), QStringLiteral("相似"), Target::TableOfContents, {}},
        {QStringLiteral("jx"), {}, QStringLiteral("shuxue28"), QStringLiteral("锐角 三角函数"), Target::TableOfContents, {}},
        {QStringLiteral("jx"), {}, QStringLiteral("shuxue29"), QStringLiteral("投影与视图"), Target::TableOfContents, {}},
    };
    return list;
}

std::optional<Chapter> chapter(QStringView entryName)
{
    // This is a linear scan that returns a copy of the first entry whose name matches exactly. A
    // submenu head such as shuxue03 is found too, with Target::None and an empty window.
    for (const Chapter &c : chapters()) {
        if (c.name == entryName)
            return c;
    }
    return std::nullopt;
}

const QStringList &lessonWindows()
{
    // This order is the order in which lessonForMovie searches.
    static const QStringList list = {
        QStringLiteral("mivo01"),
        QStringLiteral("mivo02"),
        QStringLiteral("mivo03"),
        QStringLiteral("mivo04"),
    };
    return list;
}

Lesson lesson(QStringView window, int slot)
{
    // Slot is 1-based. The range is checked before the window lookup, so lesson("mivo01", 21),
    // lesson("mivo01", 0) and lesson("x", 1) all give an empty Lesson, whose isPlaceholder is also
    // true.
    if (slot < 1 || slot > SlotsPerWindow)
        return {};
    const Lesson *set = lessonSet(window);
    if (!set)
        return {};
    // For example, lesson("mivo03", 2) reads index 1, the entry titled with a trailing blank whose
    // path ends in 70332.swf.
    return set[slot - 1];
}

std::optional<Lesson> lessonForMovie(QStringView moviePath)
{
    // An empty path is rejected up front. A null QString equals an empty view, so without this
    // check mivo04's placeholder slots 19 and 20 would match.
    if (moviePath.isEmpty())
        return std::nullopt;
    // The search covers every window and every slot, 4 × 20, and stops at the first match. The
    // comparison is exact, so a path that differs in case or uses forward slashes finds nothing.
    for (const QString &window : lessonWindows()) {
        for (int slot = 1; slot <= SlotsPerWindow; ++slot) {
            // Going through lesson() keeps the slot-to-index rule in one place.
            const Lesson found = lesson(window, slot);
            if (found.moviePath == moviePath)
                return found;
        }
    }
    return std::nullopt;
}

QString introMovie()
{
    // This path is lowercase and lies outside the lesson directory, so lessonForMovie, which
    // compares exactly, never matches it or the other two fixed movies.
    return QStringLiteral("c:\\program files\\ruzero11\\kejian\\ke01.swf");
}

QString instructionsMovie()
{
    return QStringLiteral("c:\\program files\\ruzero11\\kejian\\ke02.swf");
}

QString gameMovie()
{
    return QStringLiteral("c:\\program files\\ruzero11\\kejian\\yx.swf");
}

QString tableOfContentsCommand()
{
    // This is a whole command line rather than a path: a program name, one space, then the file
    // path, returned verbatim.
    return QStringLiteral("notepad.exe C:\\Program Files\\ruzero11\\kejian\\mulu.txt");
}

QString lessonRoot()
{
    // This ends with a backslash and is the common prefix of every non-placeholder moviePath in
    // the four tables, letter case included.
    return QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs\\");
}

} // namespace catalogue
