/*
 * Builds the MDI windows that list a folder's contents or a set of opened files. showFolder lists
 * the folder, picks the caption and the text for an empty list, and calls showList. showList
 * brings an existing window with the same key to the front, found through a property set on each
 * frame, or else wraps a new interior from buildInterior in a scroll area and a sub-window. The
 * interior lays labels out in two columns. A click runs activate through app::runHandler. A folder
 * entry opens its own list, and a movie's parent folder goes to player::addLooseRoot before the
 * movie plays.
 */
#include "files/listwindow.h"

#include "app/errors.h"
#include "app/registry.h"
#include "app/twips.h"
#include "files/nativename.h"
#include "lessons/lessonlist.h"
#include "player/contentpath.h"
#include "player/playerwindow.h"
#include "resources/images.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace files {

namespace {

// Property holding each window's key, compared in showList to find a window already open for it.
const char *KeyProperty = "zandariListKey";

void activate(const FolderItem &item)
{
    if (item.kind == FolderItem::Folder) {
        showFolder(item.native);
        return;
    }
    player::addLooseRoot(parentOf(item.native));
    player::playMovie(decodePath(item.native));
}

QWidget *buildInterior(const QList<FolderItem> &items, const QString &emptyText)
{
    // Items fill the left column top to bottom, then the right, so each column holds half, rounded
    // up, with at least 10 rows: 7 items give 10 rows, 25 give 13.
    const int rows = std::max<int>(10, int(items.size() + 1) / 2);
    // Height in twips: the lesson list's own height, or more when the last row's label plus 720
    // twips below it needs it, so long lists grow and scroll.
    const int height = std::max(lessons::ListClientHeight, lessons::rowTop(rows) + lessons::LabelHeight + 720);
    auto *client = new lessons::ListClient(true);
    client->setObjectName(QStringLiteral("folderList"));
    client->setFixedSize(app::twipsToPixels(lessons::ListClientWidth), app::twipsToPixels(height));
    // An empty list shows only the message, spread over both columns between rows 4 and 7.
    if (items.isEmpty()) {
        auto *message = new QLabel(emptyText, client);
        message->setObjectName(QStringLiteral("folderMessage"));
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        message->setGeometry(app::twipsRect(lessons::LeftColumn, lessons::rowTop(4),
                                            lessons::RightColumn + lessons::LabelWidth - lessons::LeftColumn,
                                            lessons::rowTop(7) - lessons::rowTop(4)));
        return client;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Copied, so the click lambda holds its own FolderItem instead of a reference into items.
        const FolderItem item = items[i];
        const QString text = entryText(item);
        auto *label = new lessons::LessonLabel(text, client);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Index i goes to row i mod rows + 1, in the left column for the first rows items and the
        // right one after; with 13 rows, i = 13 is row 1 on the right.
        const int row = int(i % rows) + 1;
        label->setGeometry(app::twipsRect(i < rows ? lessons::LeftColumn : lessons::RightColumn, lessons::rowTop(row),
                                          lessons::LabelWidth, lessons::LabelHeight));
        // A name too long for its place ends in "…"; the whole of it is in the tooltip.
        const QString shown = QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, label->width());
        if (shown != text) {
            label->setText(shown);
            label->setToolTip(text);
            label->setAccessibleName(text);
        }
        QObject::connect(label, &lessons::LessonLabel::clicked, label,
                         [item] { app::runHandler([&item] { activate(item); }); });
    }
    return client;
}

} // namespace

QString entryText(const FolderItem &item)
{
    if (item.kind == FolderItem::Folder)
        return QStringLiteral("→ %1（文件夹）").arg(item.name);
    return QStringLiteral("→ %1").arg(movieTitle(item.name));
}

QMdiSubWindow *showList(const QByteArray &key, const QString &caption, const QList<FolderItem> &items,
                        const QString &emptyText)
{
    // Without the main window's MDI area there is nowhere to put the window, so nothing is made.
    QMdiArea *area = app::Registry::instance().childArea();
    if (!area)
        return nullptr;
    // A window already open for this key is restored, raised and made active instead of built
    // again.
    for (QMdiSubWindow *existing : area->subWindowList()) {
        if (existing->property(KeyProperty).toByteArray() == key) {
            existing->showNormal();
            existing->raise();
            area->setActiveSubWindow(existing);
            return existing;
        }
    }
    QWidget *interior = buildInterior(items, emptyText);
    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("folderScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(interior);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // When the interior is taller than the visible area, the scroll area is widened by the scroll
    // bar's width so the bar does not cover the right column.
    const int extra = interior->height() > app::twipsToPixels(lessons::ListClientHeight)
        ? scroll->verticalScrollBar()->sizeHint().width() : 0;
    scroll->setFixedSize(app::twipsToPixels(lessons::ListClientWidth) + extra,
                         app::twipsToPixels(lessons::ListClientHeight));

    auto *frame = new QMdiSubWindow();
    frame->setObjectName(QStringLiteral("folderWindow"));
    // Deleted on close, which also takes it out of subWindowList, so the next call for this key
    // builds a new window.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setProperty(KeyProperty, key);
    frame->setWidget(scroll);
    frame->setWindowTitle(caption);
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    frame->setWindowIcon(images::windowIcon());
    area->addSubWindow(frame);
    // Fixed to its size hint only after the widget is set, so the frame fits the scroll area and
    // cannot be resized.
    frame->setFixedSize(frame->sizeHint());
    frame->show();
    // Placed while the main window was still coming up, it may start off the area's edge.
    if (frame->x() < 0 || frame->y() < 0)
        frame->move(std::max(0, frame->x()), std::max(0, frame->y()));
    frame->raise();
    area->setActiveSubWindow(frame);
    return frame;
}

QMdiSubWindow *showFolder(const QByteArray &folder)
{
    player::addLooseRoot(folder);
    const FolderListing listing = listCourseware(folder);
    const QString shown = decodePath(folder);
    // The root has no last component, so its whole path is the caption; any other folder is named
    // by its decoded last component.
    const QString caption = folder == "/" ? shown : decodeName(lastComponent(folder));
    // readable tells an empty folder apart from one that could not be opened.
    const QString empty = listing.readable
        ? QStringLiteral("这个文件夹里没有课件（SWF动画文件）：\n%1").arg(shown)
        : QStringLiteral("无法读取这个文件夹：\n%1").arg(shown);
    return showList(folder, caption, listing.items, empty);
}

} // namespace files
