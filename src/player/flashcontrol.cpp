/*
 * Plays movies in an engine view taken from Engine, stacked with a message label that takes its
 * place when a movie cannot play. The constructor decodes the persisted settings and acquires the
 * view and its page. setMovie() checks the file and, if the page is ready, startMovie() sends it a
 * load tagged with a new token; otherwise m_pendingUrl waits for pageLoaded(). engineEvent()
 * ignores any token but the latest, a crash switches to the message until a click or a new movie
 * reloads the host page, and releaseEngine() hands the view back for the next control.
 */
#include "player/flashcontrol.h"

#include "app/errors.h"
#include "catalogue/catalogue.h"
#include "player/contentpath.h"
#include "player/engine.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedLayout>
#include <QUrl>
#include <QWebEngineView>

namespace player {


FlashControl::FlashControl(const QByteArray &persistedState, QWidget *parent) : QWidget(parent)
{
    QString error;
    // On failure the decoder fills error with the offset and the reason, which the exception text
    // quotes.
    const auto settings = decodeFlashState(persistedState, &error);
    if (!settings)
        throw app::RuntimeError(app::ErrCannotCreate,
                                QStringLiteral("无法创建动画播放控件：控件设置无效（%1）").arg(error));
    m_settings = *settings;

    Engine &engine = Engine::instance();
    if (!engine.available())
        throw app::RuntimeError(app::ErrCannotCreate,
                                QStringLiteral("无法创建动画播放控件：找不到Flash播放组件（ruffle）的文件。"));

    setFocusPolicy(Qt::StrongFocus);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // The view may be a warm one from an earlier control, so its page may have loaded the host
    // page already.
    m_view = engine.acquireView();
    m_view->setObjectName(QStringLiteral("movieView"));
    m_page = Engine::pageOf(m_view);
    // A warm page sends no readyChanged again, so its readiness is read here or the first movie
    // would wait for ever.
    m_pageReady = m_page->isReady();
    connect(m_page, &EnginePage::readyChanged, this, &FlashControl::pageLoaded);
    connect(m_page, &EnginePage::movieEvent, this, &FlashControl::engineEvent);
    connect(m_page, &EnginePage::crashed, this, &FlashControl::engineCrashed);
    connect(m_page, &EnginePage::classroomSaid, this, &FlashControl::classroomSaid);
    m_view->installEventFilter(this);
    m_stack->addWidget(m_view);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("movieMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setAutoFillBackground(true);
    m_message->setMargin(24);
    m_message->setFocusPolicy(Qt::ClickFocus);
    m_message->installEventFilter(this);
    m_stack->addWidget(m_message);
    m_stack->setCurrentWidget(m_view);
    setFocusProxy(m_view);

    // The view's focus lands on widgets the engine creates itself, which only an application-wide
    // filter sees; the destructor removes it.
    qApp->installEventFilter(this);
}

FlashControl::~FlashControl()
{
    qApp->removeEventFilter(this);
    // Does nothing if the window already released the engine.
    releaseEngine();
}

void FlashControl::releaseEngine()
{
    if (!m_page)
        return;
    // The page outlives this control: the next control takes it over, warm.
    disconnect(m_page, nullptr, this, nullptr);
    m_page = nullptr;
    m_pageReady = false;
    m_engineLost = false;
    m_pendingUrl.clear();
    // The label is shown before the view leaves the layout, so the stack never points at a widget
    // it no longer holds.
    m_stack->setCurrentWidget(m_message);
    m_message->clear();
    setFocusProxy(nullptr);
    // The view goes on with its page: both are handed back together.
    QWebEngineView *view = m_view;
    m_view = nullptr;
    view->removeEventFilter(this);
    m_stack->removeWidget(view);
    Engine::instance().releaseView(view);
}

bool FlashControl::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the message after the engine stopped brings playback back.
    if (watched == m_message && event->type() == QEvent::MouseButtonRelease && m_engineLost) {
        restartEngine();
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        // The engine's view takes the focus through widgets of its own.
        auto *widget = qobject_cast<QWidget *>(watched);
        // isAncestorOf() also matches the view's own child widgets; focus anywhere else in the
        // application is ignored.
        if (widget && (widget == this || isAncestorOf(widget)))
            Q_EMIT focusGained();
    }
    return QWidget::eventFilter(watched, event);
}

void FlashControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    Q_EMIT focusGained();
}

QString FlashControl::movieName(const QString &windowsPath)
{
    if (const std::optional<catalogue::Lesson> lesson = catalogue::lessonForMovie(windowsPath)) {
        QString title = lesson->title.trimmed();
        // For example, a title "→ Lesson 3" becomes "Lesson 3".
        if (title.startsWith(u'→'))
            title = title.mid(1).trimmed();
        return title;
    }
    // The text after the last backslash or slash: "C:\\a\\b.swf" gives "b.swf"; with neither, both
    // indexes are -1 and the whole path is returned.
    return windowsPath.mid(qMax(windowsPath.lastIndexOf(u'\\'), windowsPath.lastIndexOf(u'/')) + 1);
}

void FlashControl::setShowing(Showing what)
{
    m_showing = what;
    setAccessibleName(what == Showing::Message ? m_message->text() : movieName(m_movie));
}

QString FlashControl::messageText() const
{
    return m_showing == Showing::Message ? m_message->text() : QString();
}

void FlashControl::setMovie(const QString &windowsPath)
{
    m_movie = windowsPath;
    Q_EMIT movieSet(windowsPath);
    const QUrl url = Engine::movieUrl(windowsPath);
    const Resolved resolved = resolveMoviePath(windowsPath);
    if (url.isEmpty() || resolved.status != Resolved::Found) {
        showMessage(windowsPath, resolved.filePath, MovieCheck::NotFound);
        return;
    }
    // The header check is cheap; the whole-file check follows only after the page has been sent
    // the movie.
    const MovieCheck header = checkMovieFile(resolved.native, CheckDepth::Header);
    if (header.problem != MovieCheck::Ok) {
        showMessage(windowsPath, resolved.filePath, header.problem);
        return;
    }
    // Messages above still show after a release, as they need only the label.
    if (!m_page)
        return;  // released: the window is closing
    // The worker starts reading and adapting the file now, so that the page finds it ready when it
    // asks for it.
    Engine::instance().prepareMovie(resolved.native);
    m_pendingUrl = url.toString(QUrl::FullyEncoded);
    // The page is sent the movie before the whole file is checked (a compressed lesson takes
    // 10 ms and more to inflate): the engine builds its instance for it meanwhile. A movie that
    // fails the check is taken back before anything of it is shown.
    const bool started = !m_engineLost && m_pageReady;
    // When not started, m_pendingUrl stays set and pageLoaded() starts the movie once the page is
    // back.
    if (started)
        startMovie();
    const MovieCheck check = checkMovieFile(resolved.native);
    // showMessage() bumps the token and clears the page, so a movie already sent is dropped before
    // its first frame counts.
    if (check.problem != MovieCheck::Ok) {
        showMessage(windowsPath, resolved.filePath, check.problem);
        return;
    }
    setShowing(Showing::Movie);
    m_stack->setCurrentWidget(m_view);
    // Setting a movie after a crash restarts the engine; pageLoaded() then starts the pending URL.
    if (m_engineLost)
        restartEngine();
}

void FlashControl::restartEngine()
{
    if (!m_page)
        return;
    m_engineLost = false;
    m_pageReady = false;
    // Once the page is back, pageLoaded() plays the current movie again.
    setShowing(m_movie.isEmpty() ? Showing::Nothing : Showing::Movie);
    m_stack->setCurrentWidget(m_view);
    m_page->reloadHost();
}

void FlashControl::engineEvent(const QString &what, int token)
{
    // Events of a load replaced by a later startMovie() or showMessage() arrive with an older
    // token and are dropped.
    if (token != m_loadToken)
        return;
    if (what == QStringLiteral("frame")) {
        Q_EMIT firstFrameShown(m_movie);
    } else if (what == QStringLiteral("panic")) {
        const Resolved resolved = resolveMoviePath(m_movie);
        showMessage(m_movie, resolved.filePath, MovieCheck::Damaged);
    }
}

void FlashControl::engineCrashed()
{
    m_engineLost = true;
    m_pageReady = false;
    m_pendingUrl.clear();
    m_message->setText(QStringLiteral("动画播放组件意外停止了。\n\n请单击这里，或再打开一个课件，就可以继续播放。"));
    setShowing(Showing::Message);
    m_stack->setCurrentWidget(m_message);
}

void FlashControl::play()
{
    // Calls made while the page is not ready are dropped, not queued.
    if (m_pageReady && m_showing == Showing::Movie)
        m_page->runJavaScript(QStringLiteral("zandari.play();"));
}

void FlashControl::runClassroom(const QString &script)
{
    if (m_pageReady && m_showing == Showing::Movie)
        m_page->runJavaScript(QStringLiteral("window.zandariClassroom && window.zandariClassroom.%1;").arg(script));
}

void FlashControl::pageLoaded(bool ok)
{
    m_pageReady = ok;
    // A failed load leaves the control waiting for a later readyChanged.
    if (!ok)
        return;
    // After a restart of the engine, the movie shown before comes back.
    if (m_pendingUrl.isEmpty() && m_showing == Showing::Movie && !m_movie.isEmpty()) {
        setMovie(m_movie);
        return;
    }
    if (!m_pendingUrl.isEmpty())
        startMovie();
}

void FlashControl::startMovie()
{
    // A page that has played many movies starts afresh first; this movie follows once it is
    // back (pageLoaded()).
    if (Engine::instance().renewIfDue(m_page)) {
        // m_pendingUrl is kept, so pageLoaded() starts this movie after the reload; until then
        // play() and runClassroom() do nothing.
        m_pageReady = false;
        return;
    }
    // Counts towards Engine::LoadsBeforeRenewal.
    Engine::instance().noteLoad(m_page);
    const QString options = QString::fromUtf8(QJsonDocument(engineOptions(m_pendingUrl)).toJson(QJsonDocument::Compact));
    // Wrapping the URL in a JSON object yields a quoted JavaScript string: for token 5 the script
    // reads zandari.load({"u":"…"}.u, {…}, 5).
    const QString urlJson = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("u"), m_pendingUrl}})
                                                  .toJson(QJsonDocument::Compact));
    // The page reports frame and panic events with this token.
    ++m_loadToken;
    m_page->runJavaScript(QStringLiteral("zandari.load(%1.u, %2, %3);").arg(urlJson, options).arg(m_loadToken));
    m_pendingUrl.clear();
}

QJsonObject FlashControl::engineOptions(const QString &movieUrl) const
{
    QJsonObject o;
    o[QStringLiteral("autoplay")] = m_settings.play ? QStringLiteral("on") : QStringLiteral("off");
    if (!m_settings.quality.isEmpty())
        o[QStringLiteral("quality")] = m_settings.quality.toLower();
    if (!m_settings.scale.isEmpty()) {
        static const QHash<QString, QString> scales = {{QStringLiteral("showall"), QStringLiteral("showAll")},
                                                       {QStringLiteral("noborder"), QStringLiteral("noBorder")},
                                                       {QStringLiteral("exactfit"), QStringLiteral("exactFit")},
                                                       {QStringLiteral("noscale"), QStringLiteral("noScale")}};
        // Unknown spellings fall back to showAll; "NoBorder" lowercases to "noborder" and maps to
        // "noBorder".
        o[QStringLiteral("scale")] = scales.value(m_settings.scale.toLower(), QStringLiteral("showAll"));
    }
    o[QStringLiteral("salign")] = m_settings.salign;
    o[QStringLiteral("menu")] = m_settings.menu;
    // With the menu off, the context menu still opens on right-click only.
    o[QStringLiteral("contextMenu")] = m_settings.menu ? QStringLiteral("on") : QStringLiteral("rightClickOnly");
    if (!m_settings.wmode.isEmpty())
        o[QStringLiteral("wmode")] = m_settings.wmode.toLower();
    if (!m_settings.bgColor.isEmpty())
        o[QStringLiteral("backgroundColor")] = m_settings.bgColor;
    if (!m_settings.flashVars.isEmpty())
        o[QStringLiteral("parameters")] = m_settings.flashVars;
    // Relative addresses inside a movie resolve against its own folder unless Base says otherwise.
    QString base = movieUrl.left(movieUrl.lastIndexOf(u'/') + 1);
    if (!m_settings.base.isEmpty()) {
        // Base is a Windows path mapped like the movie; one that does not map leaves the movie's
        // folder as the base.
        const QUrl baseUrl = Engine::movieUrl(m_settings.base);
        if (!baseUrl.isEmpty())
            base = baseUrl.toString(QUrl::FullyEncoded) + u'/';
    }
    o[QStringLiteral("base")] = base;
    // A movie never scripts the host page, whatever its settings ask for.
    o[QStringLiteral("allowScriptAccess")] = false;
    return o;
}

void FlashControl::showMessage(const QString &windowsPath, const QString &lookedFor, MovieCheck::Problem problem)
{
    m_pendingUrl.clear();
    QString text = QStringLiteral("无法播放课件：%1。\n\n课件路径：%2").arg(problemText(problem), windowsPath);
    // Loose paths are shown as given, the looked-for file only when it differs; an empty
    // looked-for file on a drive path means the path is off drive C:.
    if (isLoosePath(windowsPath)) {
        if (lookedFor != windowsPath && !lookedFor.isEmpty())
            text += QStringLiteral("\n查找的文件：%1").arg(lookedFor);
    } else if (!lookedFor.isEmpty())
        text += QStringLiteral("\n查找的文件：%1").arg(QDir::toNativeSeparators(lookedFor));
    else
        text += QStringLiteral("\n这个路径不在课件盘（C:）上。");
    m_message->setText(text);
    setShowing(Showing::Message);
    m_stack->setCurrentWidget(m_message);
    // Any event still coming from the abandoned load now carries an old token.
    ++m_loadToken;
    if (m_pageReady)
        m_page->runJavaScript(QStringLiteral("zandari.clear();"));
}

} // namespace player
