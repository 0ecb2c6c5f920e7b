// The player window "flash": a child window of the main window whose movie control covers its
// whole client area. Every movie but the intro plays here, through playMovie().
#pragma once

#include "app/registry.h"

namespace player {

class FlashControl;
class FullScreen;

class PlayerForm : public app::Form {
public:
    static constexpr const char *Id = "flash";
    PlayerForm() : app::Form(QString::fromLatin1(Id)) {}

    bool isChild() const override { return true; }
    // The client area's own scale: 4.1785712 units across and 0.38625 down for the restored
    // client area of 11010 × 7230 twips.
    double unitsPerTwipX() const override;
    double unitsPerTwipY() const override;

    // Makes the movie control cover the client area.
    void fill();

    // Full screen (F11, Esc): null while the window is not loaded.
    FullScreen *fullScreen();

    // Keeps the screen awake while the window shows a movie and is not minimised (nor the main
    // window), and lets it sleep otherwise.
    void updateScreenAwake();

protected:
    QWidget *build() override;
    void releaseShared() override;
    void configureChild(QMdiSubWindow *frame) override;
    bool startsMaximised() const override { return true; }
};

// Plays the movie at an absolute Windows path in the player window: reaches the window
// (loading it if needed), sets its control's Movie, then shows the window.
void playMovie(const QString &windowsPath);

} // namespace player
