#include "player/flashcontrol.h"

#include "app/errors.h"
#include "player/contentpath.h"
#include "player/engine.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedLayout>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace player {

namespace {

// A page that stays on the host page: every navigation away from it is refused, and links to
// web sites go to the user's browser instead.
class HostPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && url == Engine::hostPageUrl())
            return true;
        Engine::openLink(url);
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        if (level == ErrorMessageLevel || qEnvironmentVariableIsSet("ZANDARI_ENGINE_LOG"))
            qDebug().noquote() << "engine:" << message << source << line;
    }
};

} // namespace

FlashControl::FlashControl(const QByteArray &persistedState, QWidget *parent) : QWidget(parent)
{
    QString error;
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

    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("movieView"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new HostPage(engine.profile(), m_view);
    m_page->setBackgroundColor(Qt::white);
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest &request) { Engine::openLink(request.requestedUrl()); });
    connect(m_page, &QWebEnginePage::loadFinished, this, &FlashControl::pageLoaded);
    m_view->setPage(m_page);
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

    qApp->installEventFilter(this);
    m_view->setUrl(Engine::hostPageUrl());
}

FlashControl::~FlashControl()
{
    qApp->removeEventFilter(this);
}

bool FlashControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // The engine's view takes the focus through widgets of its own.
        auto *widget = qobject_cast<QWidget *>(watched);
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

QString FlashControl::messageText() const
{
    return m_showing == Showing::Message ? m_message->text() : QString();
}

void FlashControl::setMovie(const QString &windowsPath)
{
    m_movie = windowsPath;
    Q_EMIT movieSet(windowsPath);
    const QUrl url = Engine::movieUrl(windowsPath);
    const Resolved resolved = resolveWindowsPath(windowsPath);
    if (url.isEmpty() || resolved.status != Resolved::Found) {
        showMessage(windowsPath, resolved.filePath, MovieCheck::NotFound);
        return;
    }
    const MovieCheck check = checkMovieFile(resolved.filePath);
    if (check.problem != MovieCheck::Ok) {
        showMessage(windowsPath, resolved.filePath, check.problem);
        return;
    }
    m_pendingUrl = url.toString(QUrl::FullyEncoded);
    m_showing = Showing::Movie;
    m_stack->setCurrentWidget(m_view);
    if (m_pageReady)
        startMovie();
}

void FlashControl::play()
{
    if (m_pageReady && m_showing == Showing::Movie)
        m_page->runJavaScript(QStringLiteral("zandari.play();"));
}

void FlashControl::pageLoaded(bool ok)
{
    m_pageReady = ok;
    if (ok && !m_pendingUrl.isEmpty())
        startMovie();
}

void FlashControl::startMovie()
{
    const QString options = QString::fromUtf8(QJsonDocument(engineOptions(m_pendingUrl)).toJson(QJsonDocument::Compact));
    const QString urlJson = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("u"), m_pendingUrl}})
                                                  .toJson(QJsonDocument::Compact));
    m_page->runJavaScript(QStringLiteral("zandari.load(%1.u, %2);").arg(urlJson, options));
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
        o[QStringLiteral("scale")] = scales.value(m_settings.scale.toLower(), QStringLiteral("showAll"));
    }
    o[QStringLiteral("salign")] = m_settings.salign;
    o[QStringLiteral("menu")] = m_settings.menu;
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
    m_showing = Showing::Message;
    QString text = QStringLiteral("无法播放课件：%1。\n\n课件路径：%2").arg(problemText(problem), windowsPath);
    if (!lookedFor.isEmpty())
        text += QStringLiteral("\n查找的文件：%1").arg(QDir::toNativeSeparators(lookedFor));
    else
        text += QStringLiteral("\n这个路径不在课件盘（C:）上。");
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
    if (m_pageReady)
        m_page->runJavaScript(QStringLiteral("zandari.load && zandari.player && (zandari.player.remove(), zandari.player = null);"));
}

} // namespace player
