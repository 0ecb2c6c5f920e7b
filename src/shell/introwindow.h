// The intro window "denglu": a borderless frame, centred on the screen, in which the intro movie
// plays over the whole window, with the button "进入" that leads into the main window.
#pragma once

#include "app/registry.h"

namespace shell {

class IntroForm : public app::Form {
public:
    static constexpr const char *Id = "denglu";
    IntroForm() : app::Form(QString::fromLatin1(Id)) {}

protected:
    QWidget *build() override;
    void releaseShared() override;
    void loadSteps() override;
    void showTopLevel(QWidget *window) override;

private:
    void enter();
};

} // namespace shell
