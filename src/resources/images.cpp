/*
 * Loads each of the program's pictures from the Qt resource system on first use into a
 * function-local static, so every later call returns the same shared object.
 */
#include "resources/images.h"

#include <QImage>

namespace images {

namespace {
QPixmap load(const char *path)
{
    QPixmap pixmap(QString::fromLatin1(path));
    // A ratio of 1 makes one image pixel one logical pixel, so the stated sizes hold whatever the
    // screen scale.
    pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}

QCursor pointer(const char *path)
{
    // (16, 16) is the centre of the 32 × 32 icon.
    return QCursor(load(path), 16, 16);
}
} // namespace

const QPixmap &mainBackground()
{
    static const QPixmap pixmap = load(":/images/mainBackground.jpg");
    return pixmap;
}

const QPixmap &lessonListBackground()
{
    static const QPixmap pixmap = load(":/images/lessonListBackground.jpg");
    return pixmap;
}

const QIcon &windowIcon()
{
    static const QIcon icon(load(":/images/windowIcon.ico"));
    return icon;
}

const QCursor &birdPointer()
{
    static const QCursor cursor = pointer(":/images/birdPointer.ico");
    return cursor;
}

const QCursor &handPointer()
{
    static const QCursor cursor = pointer(":/images/handPointer.ico");
    return cursor;
}

} // namespace images
