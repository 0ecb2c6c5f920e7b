// The window registry: one instance per window class for the whole run, created on first
// reference; the on-screen window is built from its stored layout on first real use, destroyed
// when closed and built afresh on its next use. The program ends when no window is loaded.
#pragma once

#include <QCloseEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>


namespace app {

class Registry;

// A window that tells its form when it has been closed (by the user, the windowing system or
// the program), so that the form returns to the not-loaded state at once.
template <class Base>
class Frame : public Base {
public:
    using Base::Base;
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        Base::closeEvent(event);
        if (event->isAccepted() && closed)
            closed();
    }
};

// The single instance of one window class.
class Form {
public:
    explicit Form(QString id);
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    const QString &id() const { return m_id; }
    bool isLoaded() const { return m_window != nullptr; }

    // The on-screen window (top-level widget, or the sub-window of a child); loads if needed.
    QWidget *window();
    // The window's interior, which holds its controls; loads if needed.
    QWidget *client();
    // Reaches a control by name, loading the window if needed. A missing control is a
    // run-time error.
    QWidget *control(const QString &name);
    template <class T>
    T *control(const QString &name)
    {
        T *typed = qobject_cast<T *>(control(name));
        if (!typed)
            throwMissing(name);
        return typed;
    }

    // Modeless show: loads if needed, makes visible, activates and brings to the front.
    void show();
    void setCaption(const QString &caption);
    // Interior size in the interior's own unit.
    float scaleWidth();
    float scaleHeight();
    // Closes the window; the next use loads it afresh.
    void unload();
    // Places a control over the whole interior, in four placements: top 0, left 0, height
    // ScaleHeight, width ScaleWidth.
    void coverInterior(QWidget *control);

    // A child window lives in the main window's client area.
    virtual bool isChild() const { return false; }

    // Interior unit: units per twip across and down (1 for twips).
    virtual double unitsPerTwipX() const { return 1.0; }
    virtual double unitsPerTwipY() const { return 1.0; }
    // Converts between interior units and pixels.
    int unitsToPixelsX(double units) const;
    int unitsToPixelsY(double units) const;

protected:
    // Builds the window and its controls from the stored layout. A top-level form returns its
    // window (a Frame<…>, with deleteOnClose); a child form returns its interior widget, and
    // configureChild() sets up the sub-window that frames it.
    virtual QWidget *build() = 0;
    virtual void configureChild(QMdiSubWindow *) {}
    // A child window whose stored state is maximised fills the client area when shown.
    virtual bool startsMaximised() const { return false; }
    virtual void showTopLevel(QWidget *window) { window->show(); }
    // Steps run each time the window is loaded, before it first becomes visible.
    virtual void loadSteps() {}
    // Lets go, at once, of what outlives the window (such as the movie engine's page), so
    // that the next window can take it over; the widgets themselves go a moment later.
    virtual void releaseShared() {}

private:
    void load();
    void closed();
    [[noreturn]] void throwMissing(const QString &name) const;

    QString m_id;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_client;
};

class Registry {
public:
    using Factory = std::function<std::unique_ptr<Form>()>;

    static Registry &instance();

    void define(const QString &id, Factory factory);
    // The one instance of a window class, created on first reference. Referencing an unknown
    // identifier is a run-time error.
    Form &ref(const QString &id);
    // The instance if it has been referenced already, else null.
    Form *existing(const QString &id) const;

    // Where child windows live: set by the main window while it is loaded.
    void setChildArea(QMdiArea *area) { m_childArea = area; }
    QMdiArea *childArea() const { return m_childArea; }
    // The identifier of the main window, loaded on demand before a child window.
    void setMainWindowId(const QString &id) { m_mainId = id; }
    const QString &mainWindowId() const { return m_mainId; }

    bool anyLoaded() const;
    // Called when no window is loaded any more; by default quits the event loop.
    void setAllClosedHandler(std::function<void()> handler) { m_allClosed = std::move(handler); }

    // Closes every window, destroys them and forgets every instance (at the end of the run,
    // before the application object goes, and between test cases).
    void reset();

private:
    friend class Form;
    void windowClosed();

    std::map<QString, Factory> m_factories;
    std::map<QString, std::unique_ptr<Form>> m_forms;
    QPointer<QMdiArea> m_childArea;
    QString m_mainId;
    std::function<void()> m_allClosed;
};

inline Form &ref(const QString &id) { return Registry::instance().ref(id); }

} // namespace app
