/*
 * Form loads its window lazily: window(), client(), control() and show() all call load(), which
 * builds the window through build(). A child form's interior is framed in a QMdiSubWindow inside
 * the registry's child area, with the main window shown first if there is no area yet. A top-level
 * form's window must be a Frame. When a Frame accepts a close, its callback runs Form::closed(),
 * which releases shared resources, clears the pointers and lets the Registry quit once nothing is
 * loaded. The Registry owns one Form per identifier, created by its factory on first reference.
 */
#include "app/registry.h"

#include "app/errors.h"
#include "app/twips.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cmath>

namespace app {

Form::Form(QString id) : m_id(std::move(id)) {}

Form::~Form()
{
    // The QPointer is null if the widget is already gone. Its signals are disconnected before
    // deletion, so nothing connected to it runs while the form is being destroyed.
    if (m_window) {
        m_window->disconnect();
        delete m_window.data();
    }
}

void Form::load()
{
    // An already loaded form returns at once, so every accessor can call load() freely.
    if (m_window)
        return;
    if (isChild()) {
        Registry &registry = Registry::instance();
        // Showing the main window is expected to load it and set the child area; if the area is
        // still missing, the check below raises ErrObjectRequired.
        if (!registry.childArea() && !registry.mainWindowId().isEmpty())
            registry.ref(registry.mainWindowId()).show();
        QMdiArea *area = registry.childArea();
        if (!area)
            throw RuntimeError(ErrObjectRequired, QStringLiteral("没有主窗口，无法打开子窗口 %1").arg(m_id));
        QWidget *interior = build();
        auto *frame = new Frame<QMdiSubWindow>();
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setObjectName(m_id);
        frame->setWidget(interior);
        // Frame calls this only after an accepted close, returning the form to the not-loaded
        // state.
        frame->closed = [this] { closed(); };
        m_window = frame;
        m_client = interior;
        area->addSubWindow(frame);
        configureChild(frame);
        // The frame is sized from its size hint only after configureChild has had its say.
        frame->resize(frame->sizeHint());
        loadSteps();
        // A child window is shown the moment it is loaded.
        if (startsMaximised())
            frame->showMaximized();
        else
            frame->show();
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(frame));
    } else {
        QWidget *window = build();
        window->setObjectName(m_id);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The closed callback can be attached only to the two Frame kinds tested here.
        if (auto *plain = dynamic_cast<Frame<QWidget> *>(window))
            plain->closed = [this] { closed(); };
        else if (auto *main = dynamic_cast<Frame<QMainWindow> *>(window))
            main->closed = [this] { closed(); };
        else
            Q_ASSERT_X(false, "Form::load", "a top-level window must be a Frame");
        m_window = window;
        m_client = window;
        // A top-level window is built and prepared but not shown; show() does that.
        loadSteps();
    }
}

QWidget *Form::window()
{
    load();
    return m_window;
}

QWidget *Form::client()
{
    load();
    return m_client;
}

QWidget *Form::control(const QString &name)
{
    QWidget *interior = client();
    auto *found = interior->findChild<QWidget *>(name);
    if (!found)
        throwMissing(name);
    return found;
}

void Form::throwMissing(const QString &name) const
{
    throw RuntimeError(ErrObjectRequired, QStringLiteral("窗口 %1 中没有控件 %2").arg(m_id, name));
}

void Form::show()
{
    // This is captured before load() because a child loaded just now is already shown by load().
    // Only a hidden frame from an earlier load needs show() here.
    const bool wasLoaded = isLoaded();
    load();
    if (isChild()) {
        auto *frame = qobject_cast<QMdiSubWindow *>(m_window.data());
        if (wasLoaded && frame->isHidden())
            frame->show();
        frame->raise();
        if (QMdiArea *area = frame->mdiArea())
            area->setActiveSubWindow(frame);
        return;
    }
    // The showTopLevel hook runs only for a hidden window; a visible one is just raised and
    // activated.
    if (m_window->isHidden())
        showTopLevel(m_window);
    m_window->raise();
    m_window->activateWindow();
}

void Form::setCaption(const QString &caption)
{
    window()->setWindowTitle(caption);
}

int Form::unitsToPixelsX(double units) const
{
    // Units become twips by dividing by unitsPerTwipX. Example: with 0.5 units per twip, 100 units
    // are 200 twips, which twipsToPixels then converts.
    return twipsToPixels(units / unitsPerTwipX());
}

int Form::unitsToPixelsY(double units) const
{
    return twipsToPixels(units / unitsPerTwipY());
}

float Form::scaleWidth()
{
    // The width is converted from pixels to twips, then scaled into the interior unit, the inverse
    // of unitsToPixelsX.
    return float(pixelsToTwips(client()->width()) * unitsPerTwipX());
}

float Form::scaleHeight()
{
    return float(pixelsToTwips(client()->height()) * unitsPerTwipY());
}

void Form::coverInterior(QWidget *control)
{
    // Each placement is applied with its own setGeometry, in the order top, left, height, width,
    // so every step reaches the control as a separate geometry change.
    QRect place = control->geometry();
    place.moveTop(unitsToPixelsY(0));
    control->setGeometry(place);
    place.moveLeft(unitsToPixelsX(0));
    control->setGeometry(place);
    place.setHeight(unitsToPixelsY(scaleHeight()));
    control->setGeometry(place);
    place.setWidth(unitsToPixelsX(scaleWidth()));
    control->setGeometry(place);
}

void Form::unload()
{
    // close() goes through closeEvent; only an accepted close reaches Form::closed(), so a refused
    // close leaves the form loaded.
    if (m_window)
        m_window->close();
}

void Form::closed()
{
    // Shared resources are released first so the next window can take them over. The pointers are
    // cleared before windowClosed(), because anyLoaded() must already see this form as unloaded.
    releaseShared();
    m_window = nullptr;
    m_client = nullptr;
    Registry::instance().windowClosed();
}

Registry &Registry::instance()
{
    // Lives until the process ends: windows are never destroyed after the application object.
    static Registry *registry = new Registry;
    return *registry;
}

void Registry::define(const QString &id, Factory factory)
{
    // Defining an identifier again replaces its factory; an instance created earlier is kept.
    m_factories[id] = std::move(factory);
}

Form &Registry::ref(const QString &id)
{
    auto found = m_forms.find(id);
    if (found != m_forms.end())
        return *found->second;
    auto factory = m_factories.find(id);
    if (factory == m_factories.end())
        throw RuntimeError(ErrObjectRequired, QStringLiteral("没有名为 %1 的窗口").arg(id));
    // The factory runs once per identifier. The map node keeps the Form at a fixed address, so
    // returned references stay valid until reset().
    auto inserted = m_forms.emplace(id, factory->second());
    return *inserted.first->second;
}

Form *Registry::existing(const QString &id) const
{
    auto found = m_forms.find(id);
    return found == m_forms.end() ? nullptr : found->second.get();
}

bool Registry::anyLoaded() const
{
    for (const auto &[id, form] : m_forms)
        if (form->isLoaded())
            return true;
    return false;
}

void Registry::windowClosed()
{
    // While any form still has a window, closing this one ends nothing.
    if (anyLoaded())
        return;
    if (m_allClosed)
        m_allClosed();
    else
        QCoreApplication::quit();
}

void Registry::reset()
{
    // During reset the all-closed handler is a no-op, so closing every window does not quit the
    // loop; the saved handler is restored afterwards.
    auto saved = std::move(m_allClosed);
    m_allClosed = [] {};
    // Close top-level windows last, so that children go with their main window.
    for (auto &[id, form] : m_forms)
        if (form->isLoaded() && form->isChild())
            form->unload();
    // The second pass closes what remains, the top-level windows; unload() on an unloaded form
    // does nothing.
    for (auto &[id, form] : m_forms)
        form->unload();
    // Destroying the forms deletes any window a refused close left behind.
    m_forms.clear();
    m_allClosed = std::move(saved);
    // Deferred deletions from WA_DeleteOnClose windows are processed now rather than on a later
    // turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace app
