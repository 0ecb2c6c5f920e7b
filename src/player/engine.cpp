#include "player/engine.h"

#include "files/nativename.h"
#include "player/contentpath.h"
#include "player/swfrewrite.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QMimeDatabase>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <memory>
#include <utility>

namespace player {

namespace {

const QString Host = QStringLiteral("local");

// Serves /app/host.html (built in), /app/ruffle/… (the emulator's files), /c/… (drive C:) and
// /f/TOKEN/… (a folder the user opened, by its token).
class SchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        if (url.host() != Host || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QStringList parts = pathComponents(url.path(QUrl::FullyDecoded));
        // The host page and its scripts, built in: /app/host.html, /app/classroom.js and the
        // page's modules, /app/page/NAME.js.
        static const QHash<QString, QByteArray> pageFiles = {{QStringLiteral("host.html"), "text/html"},
                                                             {QStringLiteral("classroom.js"), "text/javascript"}};
        static const QRegularExpression moduleName(QStringLiteral("^[a-z]+\\.js$"));
        const bool pageFile = parts.size() == 2 && parts[0] == QStringLiteral("app") && pageFiles.contains(parts[1]);
        const bool module = parts.size() == 3 && parts[0] == QStringLiteral("app") && parts[1] == QStringLiteral("page")
            && moduleName.match(parts[2]).hasMatch();
        if (pageFile || module) {
            auto *file = new QFile(QStringLiteral(":/player/") + parts.mid(1).join(u'/'), job);
            if (file->open(QIODevice::ReadOnly))
                job->reply(module ? QByteArray("text/javascript") : pageFiles.value(parts[1]), file);
            else
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (parts.size() >= 3 && parts[0] == QStringLiteral("app") && parts[1] == QStringLiteral("ruffle")) {
            const QString dir = Engine::engineDir();
            if (dir.isEmpty()) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            serveFound(job, resolveComponents(parts.mid(2), dir));
            return;
        }
        if (parts.size() >= 2 && parts[0] == QStringLiteral("c")) {
            serveFound(job, resolveComponents(parts.mid(1), driveCRoot()));
            return;
        }
        if (parts.size() >= 3 && parts[0] == QStringLiteral("f")) {
            const std::optional<LooseRoot> root = looseRoot(parts[1]);
            if (!root) {
                job->fail(QWebEngineUrlRequestJob::RequestDenied);
                return;
            }
            serveFound(job, resolveComponents(parts.mid(2), root->native));
            return;
        }
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }

private:
    static void serveFound(QWebEngineUrlRequestJob *job, const Resolved &found)
    {
        if (found.status != Resolved::Found) {
            job->fail(found.status == Resolved::Refused ? QWebEngineUrlRequestJob::RequestDenied
                                                        : QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        serveFile(job, found.native, mimeFor(found.filePath));
    }

    static QByteArray mimeFor(const QString &path)
    {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QStringLiteral("swf"))
            return "application/x-shockwave-flash";
        if (suffix == QStringLiteral("wasm"))
            return "application/wasm";
        if (suffix == QStringLiteral("js"))
            return "text/javascript";
        static const QMimeDatabase db;
        return db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
    }

    static void serveFile(QWebEngineUrlRequestJob *job, const QByteArray &path, const QByteArray &mime)
    {
        auto *file = new QFile(job);
        if (!files::status(path).isFile || !files::openForReading(*file, path)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Chinese movies of Flash 5 and earlier, and the text files they load, were written in
        // GBK; the engine reads them as Windows-1252 and UTF-8. They are handed over converted,
        // and movies of every version get their generic device fonts named so that the engine
        // draws them with Chinese characters.
        if (mime == "application/x-shockwave-flash") {
            if (std::optional<QFuture<QByteArray>> prepared = Engine::instance().takePreparedMovie(path))
                replyWhenPrepared(job, mime, *prepared, file);
            else
                replyWithMovie(job, mime, file);
            return;
        } else if (isLegacyText(path, mime) && file->size() <= MaxConvertedText) {
            if (const std::optional<QByteArray> text = gbkTextAsUtf8(file->readAll())) {
                replyWith(job, mime + "; charset=utf-8", *text);
                return;
            }
            file->seek(0);
        }
        job->reply(mime, file);
    }

    // Text files larger than this are served as they are.
    static constexpr qint64 MaxConvertedText = 16 * 1024 * 1024;

    // A text file of drive C:, not one of the engine's own files.
    static bool isLegacyText(const QByteArray &path, const QByteArray &mime)
    {
        const QString engine = Engine::engineDir();
        if (!engine.isEmpty() && path.startsWith(files::encodePath(engine) + '/'))
            return false;
        static const QMimeDatabase db;
        return mime.startsWith("text/") || db.mimeTypeForName(QString::fromLatin1(mime)).inherits(QStringLiteral("text/plain"));
    }

    // Replies with a prepared movie once it is ready; if it could not be read then, it is read
    // now. (A job the page gives up on takes the watcher with it.)
    static void replyWhenPrepared(QWebEngineUrlRequestJob *job, const QByteArray &mime,
                                  const QFuture<QByteArray> &prepared, QFile *file)
    {
        const auto reply = [job, mime, file](const QByteArray &bytes) {
            if (!bytes.isEmpty())
                replyWith(job, mime, bytes);
            else
                replyWithMovie(job, mime, file);
        };
        if (prepared.isFinished()) {
            reply(prepared.result());
            return;
        }
        auto *watcher = new QFutureWatcher<QByteArray>(job);
        QObject::connect(watcher, &QFutureWatcher<QByteArray>::finished, job,
                         [watcher, reply] { reply(watcher->future().result()); });
        watcher->setFuture(prepared);
    }

    // Replies with the movie adapted, or as it is when it is too large for that.
    static void replyWithMovie(QWebEngineUrlRequestJob *job, const QByteArray &mime, QFile *file)
    {
        if (file->size() <= Engine::MaxAdaptedMovie)
            replyWith(job, mime, adaptLegacyMovie(file->readAll()));
        else
            job->reply(mime, file);
    }

    static void replyWith(QWebEngineUrlRequestJob *job, const QByteArray &mime, const QByteArray &bytes)
    {
        auto *buffer = new QBuffer(job);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(mime, buffer);
    }
};

// Lets only the program's own scheme and in-page data through.
class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(Engine::Scheme) && scheme != QStringLiteral("data")
            && scheme != QStringLiteral("blob"))
            info.block(true);
    }
};

} // namespace

EnginePage::EnginePage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    setBackgroundColor(Qt::white);
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_ready = ok;
        Q_EMIT readyChanged(ok);
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) {
                if (status == NormalTerminationStatus)
                    return;
                m_ready = false;
                m_crashed = true;
                Q_EMIT crashed();
            });
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest &request) { Engine::openLink(request.requestedUrl()); });
    setUrl(Engine::hostPageUrl());
}

void EnginePage::reloadHost()
{
    m_loads = 0;
    m_crashed = false;
    m_ready = false;
    setUrl(Engine::hostPageUrl());
}

bool EnginePage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (isMainFrame && url == Engine::hostPageUrl())
        return true;
    Engine::openLink(url);
    return false;
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                          const QString &source)
{
    if (message.startsWith(QStringLiteral("zandari:classroom:"))) {
        Q_EMIT classroomSaid(message.mid(18));
        return;
    }
    if (message.startsWith(QStringLiteral("zandari:"))) {
        const QStringList parts = message.split(u':');
        if (parts.size() == 3)
            Q_EMIT movieEvent(parts[1], parts[2].toInt());
        return;
    }
    if (level == ErrorMessageLevel || qEnvironmentVariableIsSet("ZANDARI_ENGINE_LOG"))
        qDebug().noquote() << "engine:" << message << source << line;
}

EnginePage *Engine::pageOf(QWebEngineView *view)
{
    return view ? static_cast<EnginePage *>(view->page()) : nullptr;
}

QWebEngineView *Engine::acquireView()
{
    if (QWebEngineView *view = m_spare) {
        m_spare = nullptr;
        if (EnginePage *page = pageOf(view); page->isCrashed())
            page->reloadHost();
        return view;
    }
    ++m_pages;
    auto *view = new QWebEngineView();
    view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *page = new EnginePage(m_profile, view);
    connect(page, &QObject::destroyed, this, [this] { --m_pages; });
    view->setPage(page);
    return view;
}

void Engine::noteLoad(EnginePage *page)
{
    page->countLoad();
}

bool Engine::renewIfDue(EnginePage *page)
{
    if (page->loads() < LoadsBeforeRenewal)
        return false;
    page->reloadHost();
    return true;
}

void Engine::releaseView(QWebEngineView *view)
{
    if (!view)
        return;
    EnginePage *page = pageOf(view);
    if (!m_parking)
        m_parking = new QWidget();
    view->hide();
    view->setParent(m_parking);
    if (m_spare || page->isCrashed()) {
        view->deleteLater();
        return;
    }
    // A page that has played many movies starts afresh while nobody waits for it.
    if (!renewIfDue(page) && page->isReady())
        page->runJavaScript(QStringLiteral("zandari.clear();"));
    m_spare = view;
}

void Engine::shutdown()
{
    Engine *engine = running();
    if (!engine)
        return;
    engine->m_spare = nullptr;
    delete engine->m_parking.data();
}

void Engine::registerScheme()
{
    QWebEngineUrlScheme scheme(Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void Engine::prepareEnvironment()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    auto append = [&flags](const QByteArray &flag) { flags += (flags.isEmpty() ? "" : " ") + flag; };
    // With sound in the program's process (below) and the network in it too, the engine starts no
    // helper process outside its sandbox: the second start-up process kept for them (about 15 MB)
    // is not made.
    for (const char *flag : {"--disable-background-networking", "--disable-component-update", "--no-first-run",
                             "--no-pings", "--disable-domain-reliability", "--no-unsandboxed-zygote"}) {
        if (!flags.contains(flag))
            append(flag);
    }
    // A feature joins the engine's one list of them (the user's own lists are kept); a feature
    // the user named already, on or off, is left as the user has it.
    auto addFeature = [&flags, &append](const QByteArray &list, const QByteArray &feature) {
        if (flags.contains(feature))
            return;
        const QByteArray prefix = "--" + list + '=';
        qsizetype at = flags.indexOf(prefix);
        while (at > 0 && flags.at(at - 1) != ' ')
            at = flags.indexOf(prefix, at + 1);
        if (at >= 0)
            flags.insert(at + prefix.size(), feature + ',');
        else
            append(prefix + feature);
    };
    // The emulator is 14 MB of WebAssembly, compiled at every start: compiling and checking each
    // function when it first runs instead of all of them before the first movie brings the intro
    // up sooner and leaves the functions no movie uses out of memory (checking stays as it is
    // when the user passes engine script flags of their own).
    addFeature("enable-features", "WebAssemblyLazyCompilation");
    if (!flags.contains("--js-flags"))
        append("--js-flags=--wasm-lazy-validation");
    // Sound is played from the program's own process rather than from a process of its own:
    // one process fewer, about 10 MB.
    addFeature("disable-features", "AudioServiceOutOfProcess");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);

    // The engine's processes start from this environment. Their threads each got a malloc arena
    // of their own, which keeps what a movie freed (decoded pictures, drawing buffers) for good:
    // a third of the engine's memory after a few real-size lessons. One arena, and blocks from
    // 256 kB up (pictures, drawing buffers) handed back to the system at once, cost no measurable
    // speed. Settings the user made stay.
    for (const auto &[name, value] : {std::pair{"MALLOC_ARENA_MAX", "1"}, std::pair{"MALLOC_MMAP_THRESHOLD_", "262144"},
                                      std::pair{"MALLOC_TRIM_THRESHOLD_", "1048576"}})
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);

    // Set before anything starts fontconfig: Qt and the web engine share its configuration.
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) {
        const QString config = fontConfigFile();
        if (!config.isEmpty())
            qputenv("FONTCONFIG_FILE", QFile::encodeName(config));
    }
}

QString Engine::fontConfigFile()
{
    return dataFile(QStringLiteral("fontconfig/fonts.conf"));
}

QString Engine::dataFile(const QString &relative)
{
    // The application object may not exist yet: the program's own path comes from the system.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString appDir = program.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(program).absolutePath();
    if (appDir.isEmpty())
        return {};
    // The build folder, or an installed tree: bin/ (with share/zandari) or libexec/zandari/.
    for (const QString &base : {appDir, appDir + QStringLiteral("/.."), appDir + QStringLiteral("/../share/zandari"),
                                appDir + QStringLiteral("/../../share/zandari")}) {
        const QFileInfo candidate(base + u'/' + relative);
        if (candidate.exists())
            return QDir::cleanPath(candidate.absoluteFilePath());
    }
    return {};
}

Engine *&Engine::running()
{
    static Engine *engine = nullptr;
    return engine;
}

Engine &Engine::instance()
{
    Engine *&engine = running();
    if (!engine)
        engine = new Engine();
    return *engine;
}

Engine::Engine() : QObject(QCoreApplication::instance())
{
    m_profile = new QWebEngineProfile(this);  // no storage name: in memory only, writes nothing
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->installUrlSchemeHandler(Scheme, new SchemeHandler(this));
    m_profile->setUrlRequestInterceptor(new Interceptor(this));

    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
}

void Engine::prepareMovie(const QByteArray &filePath)
{
    m_prepared.reset();
    const files::Status info = files::status(filePath);
    if (!info.isFile || info.size > MaxAdaptedMovie)
        return;
    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    m_prepared = Prepared{filePath, info.size, info.modifiedNs, promise->future()};
    QThreadPool::globalInstance()->start([promise, filePath] {
        QFile file;
        QByteArray bytes;
        if (files::openForReading(file, filePath))
            bytes = adaptLegacyMovie(file.readAll());
        promise->addResult(bytes);
        promise->finish();
#ifdef __GLIBC__
        // This thread's own heap would keep the buffers of the reading and adapting (several
        // times the movie's size) for good; they go back to the system.
        malloc_trim(0);
#endif
    });
}

void Engine::prepareMovie(const QString &filePath)
{
    prepareMovie(files::encodePath(filePath));
}

std::optional<QFuture<QByteArray>> Engine::takePreparedMovie(const QByteArray &filePath)
{
    if (!m_prepared || m_prepared->path != filePath)
        return std::nullopt;
    Prepared prepared = std::move(*m_prepared);
    m_prepared.reset();
    const files::Status info = files::status(filePath);
    if (!info.isFile || info.size != prepared.size || info.modifiedNs != prepared.modified)
        return std::nullopt;
    return prepared.bytes;
}

QString Engine::engineDir()
{
    const QString script = dataFile(QStringLiteral("ruffle/ruffle.js"));
    return script.isEmpty() ? QString() : QFileInfo(script).absolutePath();
}

bool Engine::available() const
{
    const QString dir = engineDir();
    if (dir.isEmpty())
        return false;
    const QDir engine(dir);
    return !engine.entryList({QStringLiteral("core.ruffle.*.js")}, QDir::Files).isEmpty()
        && !engine.entryList({QStringLiteral("*.wasm")}, QDir::Files).isEmpty();
}

QUrl Engine::hostPageUrl()
{
    QUrl url;
    url.setScheme(Scheme);
    url.setHost(Host);
    url.setPath(QStringLiteral("/app/host.html"));
    return url;
}

QUrl Engine::movieUrl(const QString &windowsPath)
{
    QString path;
    if (isLoosePath(windowsPath)) {
        const std::optional<LooseRoot> root = looseRootFor(windowsPath);
        if (!root)
            return {};
        path = QStringLiteral("/f/%1/").arg(root->token) + looseComponents(windowsPath, *root).join(u'/');
    } else {
        const QStringList components = driveCComponents(windowsPath);
        if (components.isEmpty())
            return {};
        path = QStringLiteral("/c/") + components.join(u'/');
    }
    QUrl url;
    url.setScheme(Scheme);
    url.setHost(Host);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

void Engine::openLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        QDesktopServices::openUrl(url);
}

} // namespace player
