#include "shell/mainwindow.h"

#include "app/branding.h"
#include "app/twips.h"
#include "files/opener.h"
#include "resources/images.h"
#include "shell/menu.h"

#include <QMenuBar>
#include <QPainter>

namespace shell {

namespace {
// Stored layout, in twips.
constexpr int RestoredClientWidth = 8880, RestoredClientHeight = 4560;
} // namespace

ClientArea::ClientArea(QWidget *parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("clientArea"));
    setBackground(palette().brush(QPalette::Highlight));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A lesson list brought forward over the maximised player keeps its fixed frame: maximised,
    // it would lose its title bar, and with it its only close box.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
}

void ClientArea::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    viewport()->update();
}

void ClientArea::paintEvent(QPaintEvent *event)
{
    QMdiArea::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const QSize size = m_picture.deviceIndependentSize().toSize();
    // Centred, unscaled: cut equally on both sides where the area is smaller.
    painter.drawPixmap(QRect(QPoint(area.x() + (area.width() - size.width()) / 2,
                                    area.y() + (area.height() - size.height()) / 2),
                             size),
                       m_picture);
}

MainWindow::MainWindow(QWidget *parent) : app::Frame<QMainWindow>(parent), m_area(new ClientArea(this))
{
    setCentralWidget(m_area);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_area->closeAllSubWindows();
    app::Frame<QMainWindow>::closeEvent(event);
}

QWidget *MainForm::build()
{
    auto *window = new MainWindow();
    window->setWindowTitle(branding::mainCaption());
    window->setWindowIcon(images::windowIcon());
    window->clientArea()->setPicture(images::mainBackground());
    window->clientArea()->viewport()->setCursor(images::birdPointer());
    buildMenu(window->menuBar());
    window->resize(app::twipsToPixels(RestoredClientWidth),
                   app::twipsToPixels(RestoredClientHeight) + window->menuBar()->sizeHint().height());
    app::Registry::instance().setChildArea(window->clientArea());
    // Files and folders dropped anywhere on the window open as from the command line.
    files::acceptDropsOn(window);
    return window;
}

void MainForm::showTopLevel(QWidget *window)
{
    window->showMaximized();
}

} // namespace shell
