/*
 * Lists a folder for the courseware browser. It keeps movie files (".swf") and those sub-folders
 * that hold a movie within a few levels, and skips names that begin with a dot and folders reached
 * through links. The search below each sub-folder is limited by depth and by a budget of entries
 * shared across the whole listing. When the budget runs out, the remaining folders are shown
 * unchecked. Folders sort before movies, and each kind sorts by name.
 */
#include "files/folder.h"

#include "files/nativename.h"

#include <algorithm>

namespace files {

namespace {

// A run of digits, its leading zeros dropped.
QString digitRun(const QString &s, qsizetype &i)
{
    // This advances `i` past every digit. "007" and "7" both give "7", and "000" gives an empty
    // run.
    QString run;
    while (i < s.size() && s[i].isDigit()) {
        const int value = s[i].digitValue();
        if (!(run.isEmpty() && value == 0))
            run += QChar(u'0' + value);
        ++i;
    }
    return run;
}

// How deep and how wide the look for movies inside a sub-folder goes.
constexpr int SearchDepth = 4;
constexpr int SearchBudget = 2000;

// Each folder costs its entry count plus one from the shared budget. Movies directly in a folder
// are found before any sub-folder is searched.
bool holdsMovies(const QByteArray &folder, int depth, int &budget)
{
    bool ok = false;
    const QList<Entry> entries = listFolder(folder, &ok);
    budget -= int(entries.size()) + 1;
    for (const Entry &entry : entries)
        if (!entry.name.startsWith(u'.') && isMovieName(entry.name) && status(folder + '/' + entry.native).isFile)
            return true;
    if (depth <= 0)
        return false;
    for (const Entry &entry : entries) {
        if (budget <= 0)
            return true;  // too big to look through: shown, its own list will tell
        if (entry.name.startsWith(u'.'))
            continue;
        const QByteArray path = folder + '/' + entry.native;
        const Status info = status(path);
        if (info.isFolder && !info.isLink && holdsMovies(path, depth - 1, budget))
            return true;
    }
    return false;
}

} // namespace

int naturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // For "Lesson 9" against "Lesson 10", the runs are "9" and "10", and the shorter run is
        // smaller, so the result is -1.
        if (a[i].isDigit() && b[j].isDigit()) {
            const QString x = digitRun(a, i), y = digitRun(b, j);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y))
                return c < 0 ? -1 : 1;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    // Strings that differ only in case or leading zeros, such as "a2" and "A02", are ordered by
    // exact comparison, so only identical strings compare equal.
    const int exact = a.compare(b);
    return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

bool isMovieName(const QString &name)
{
    // A name that is only ".swf" is not a movie.
    return name.size() > 4 && name.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive);
}

QString movieTitle(const QString &fileName)
{
    return isMovieName(fileName) ? fileName.chopped(4) : fileName;
}

FolderListing listCourseware(const QByteArray &folder)
{
    FolderListing listing;
    const QList<Entry> entries = listFolder(folder, &listing.readable);
    int budget = SearchBudget;
    for (const Entry &entry : entries) {
        if (entry.name.startsWith(u'.'))
            continue;
        // Listing the root gives "/name" rather than "//name".
        const QByteArray path = (folder == "/" ? QByteArray() : folder) + '/' + entry.native;
        const Status info = status(path);
        if (info.isFile && isMovieName(entry.name))
            listing.items.append({FolderItem::Movie, entry.name, path});
        else if (info.isFolder && !info.isLink && holdsMovies(path, SearchDepth - 1, budget))
            listing.items.append({FolderItem::Folder, entry.name, path});
    }
    // Folders come before movies; within a kind, naturalLess decides the order.
    std::sort(listing.items.begin(), listing.items.end(), [](const FolderItem &x, const FolderItem &y) {
        if (x.kind != y.kind)
            return x.kind == FolderItem::Folder;
        return naturalLess(x.name, y.name);
    });
    return listing;
}

} // namespace files
