// The five images of the windows: two background pictures, the window icon and two pointers.
// Each is loaded once and shared by every window that shows it.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace images {

const QPixmap &mainBackground();        // 800 × 600, centred in the main window's client area
const QPixmap &lessonListBackground();  // 650 × 500, top-left in every lesson-list window
const QIcon &windowIcon();              // the panda: intro, main and player windows
// Pointers made from 32 × 32 icons; an icon used as a pointer has its hot spot at its centre.
const QCursor &birdPointer();
const QCursor &handPointer();

} // namespace images
