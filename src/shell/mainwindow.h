// The main window "MDIForm1": a maximised multiple-document frame with the course menu; its
// client area holds the lesson lists and the player window.
#pragma once

#include "app/registry.h"

#include <QMainWindow>
#include <QMdiArea>

namespace shell {

// The client area: the highlight colour with the background picture centred on it, unscaled.
class ClientArea : public QMdiArea {
    Q_OBJECT
public:
    explicit ClientArea(QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

// Closing the main window first closes its child windows, then the window itself.
class MainWindow : public app::Frame<QMainWindow> {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ClientArea *clientArea() const { return m_area; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ClientArea *m_area;
};

class MainForm : public app::Form {
public:
    static constexpr const char *Id = "MDIForm1";
    MainForm() : app::Form(QString::fromLatin1(Id)) {}

protected:
    QWidget *build() override;
    void showTopLevel(QWidget *window) override;
};

} // namespace shell
