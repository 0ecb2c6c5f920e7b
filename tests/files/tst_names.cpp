// File names and folders of courseware from outside the course: names stored in GBK, natural
// order, what a folder lists, the command line's file arguments, drops, and the hand-over from a
// second start to the running program.
#include "app/startup.h"
#include "files/folder.h"
#include "files/handoff.h"
#include "files/nativename.h"
#include "files/opener.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

namespace {
// "第2课" in GBK.
const QByteArray Gbk2 = QByteArray::fromHex("b5da32bfce");

// Writes raw bytes to a path given as raw bytes, so GBK file names reach the file system
// unconverted.
bool write(const QByteArray &path, const QByteArray &bytes = "FWS") { return testing::writeNative(path, bytes); }
// Creates a folder from a path given as raw bytes, like write().
bool makeFolder(const QByteArray &path) { return testing::makeFolderNative(path); }
} // namespace

class NamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows pair the raw bytes of a name with the text the program must show for it.
    void decodeName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("lesson01.swf") << QStringLiteral("lesson01.swf");
        QTest::newRow("utf-8 chinese") << QStringLiteral("第2课.swf").toUtf8() << QStringLiteral("第2课.swf");
        QTest::newRow("gbk chinese") << Gbk2 + ".swf" << QStringLiteral("第2课.swf");
        QTest::newRow("gbk folder") << QByteArray::fromHex("b5dad2bbd5c2") << QStringLiteral("第一章");
        // Bytes that are neither: shown with replacement characters, never lost as a whole.
        QTest::newRow("neither") << QByteArray("a\xff\xfe" "b") << QStringLiteral("a\uFFFD\uFFFDb");
        // GBK's unassigned codes decode into the private-use area: not taken as GBK.
        QTest::newRow("gbk unassigned") << QByteArray("\xa1\x40") << QString::fromUtf8("\xa1\x40");
    }

    void decodeName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        // The same bytes must decode to the expected text whichever encoding they came in.
        QCOMPARE(files::decodeName(bytes), shown);
    }

    void decodePathDecodesEachComponent()
    {
        // One path mixes a GBK folder name with a UTF-8 file name. Each component is decoded by
        // itself, so each shows correctly.
        QCOMPARE(files::decodePath("/home/t/" + QByteArray::fromHex("b5dad2bbd5c2") + "/" + QStringLiteral("第3课.swf").toUtf8()),
                 QStringLiteral("/home/t/第一章/第3课.swf"));
    }

    void naturalOrder_data()
    {
        QTest::addColumn<QStringList>("shuffled");
        QTest::addColumn<QStringList>("ordered");
        // Numbers compare by value: 2 comes before 10 even though '1' sorts before '2' as text.
        QTest::newRow("numbers by value") << QStringList{"第10课", "第2课", "第1课"} << QStringList{"第1课", "第2课", "第10课"};
        // "02" has the value 2, so it lands between 1 and 10.
        QTest::newRow("leading zeros") << QStringList{"10.swf", "02.swf", "1.swf"} << QStringList{"1.swf", "02.swf", "10.swf"};
        // Full-width digits count as numbers too: 9 before 10.
        QTest::newRow("full-width digits") << QStringList{"第１０课", "第９课"} << QStringList{"第９课", "第１０课"};
        QTest::newRow("letter case ignored") << QStringList{"b.swf", "A.swf", "c.swf"} << QStringList{"A.swf", "b.swf", "c.swf"};
        // Each run of digits compares in turn. 6-12 comes first because 6 < 7, then 7-9 before
        // 7-10 because 9 < 10.
        QTest::newRow("several runs") << QStringList{"7-10", "7-9", "6-12"} << QStringList{"6-12", "7-9", "7-10"};
        // A name that is a prefix of another sorts before it.
        QTest::newRow("prefix first") << QStringList{"课件2", "课件"} << QStringList{"课件", "课件2"};
        // Both numbers exceed what a 64-bit integer holds. The 20-digit one must still come before
        // the 21-digit one.
        QTest::newRow("huge numbers") << QStringList{"99999999999999999999", "100000000000000000000"}
                                      << QStringList{"99999999999999999999", "100000000000000000000"};
    }

    void naturalOrder()
    {
        QFETCH(QStringList, shuffled);
        QFETCH(QStringList, ordered);
        // naturalLess serves as the std::sort comparator, so it must be a strict weak order.
        std::sort(shuffled.begin(), shuffled.end(), files::naturalLess);
        QCOMPARE(shuffled, ordered);
        // A strict order: equal names tie, different names never do.
        for (const QString &name : ordered)
            QCOMPARE(files::naturalCompare(name, name), 0);
        // "02" and "2" have equal value but still compare unequal. Different names never tie, so
        // sorting gives one fixed result.
        QVERIFY(files::naturalCompare(QStringLiteral("02"), QStringLiteral("2")) != 0);
    }

    void folderListsMoviesAndFoldersWithMovies()
    {
        QTemporaryDir dir;
        // The temporary folder's path in native bytes. The names below are appended as raw bytes.
        const QByteArray root = QFile::encodeName(dir.path());
        // Removal goes by bytes, so names that are not valid in the local encoding are removed as
        // well.
        const auto cleanUp = qScopeGuard([&] { testing::removeTreeNative(root); });
        QVERIFY(write(root + "/" + Gbk2 + ".swf"));
        // An upper-case extension still counts as a movie (it appears at 707).
        QVERIFY(write(root + "/" + QStringLiteral("第10课.SWF").toUtf8()));
        QVERIFY(write(root + "/第1课.swf"));
        // The text file and the dot-file movie must both be left out of the listing.
        QVERIFY(write(root + "/notes.txt"));
        QVERIFY(write(root + "/.hidden.swf"));
        QVERIFY(makeFolder(root + "/" + QByteArray::fromHex("b5dad2bbd5c2")));  // 第一章, holds a movie deep down
        QVERIFY(makeFolder(root + "/" + QByteArray::fromHex("b5dad2bbd5c2") + "/a"));
        QVERIFY(write(root + "/" + QByteArray::fromHex("b5dad2bbd5c2") + "/a/x.swf"));
        // A folder with no movie anywhere inside is left out. A folder whose only movie lies two
        // levels down is listed.
        QVERIFY(makeFolder(root + "/images"));  // no movie in it
        QVERIFY(write(root + "/images/photo.jpg"));
        QVERIFY(makeFolder(root + "/第二章"));
        QVERIFY(write(root + "/第二章/y.swf"));
        // A link to a listed folder. The expected list has no "link" entry, so it does not appear.
        QVERIFY(QFile::link(dir.path() + QStringLiteral("/第二章"), dir.path() + QStringLiteral("/link")));

        const files::FolderListing listing = files::listCourseware(root);
        QVERIFY(listing.readable);
        QStringList seen;
        for (const files::FolderItem &item : listing.items)
            seen << (item.kind == files::FolderItem::Folder ? QStringLiteral("D ") : QStringLiteral("M ")) + item.name;
        // Folders come first, then movies, each group in natural order, with GBK names shown
        // decoded.
        QCOMPARE(seen, (QStringList{"D 第一章", "D 第二章", "M 第1课.swf", "M 第2课.swf", "M 第10课.SWF"}));
        // Each entry keeps its own bytes to be opened by.
        QCOMPARE(listing.items[3].native, root + "/" + Gbk2 + ".swf");
        QCOMPARE(listing.items[0].native, root + "/" + QByteArray::fromHex("b5dad2bbd5c2"));
    }

    void folderThatCannotBeRead()
    {
        QTemporaryDir dir;
        // A folder that cannot be opened reports readable false. An empty folder reports readable
        // true, so the two cases stay apart.
        const files::FolderListing missing = files::listCourseware(QFile::encodeName(dir.path()) + "/gone");
        QVERIFY(!missing.readable);
        QVERIFY(missing.items.isEmpty());
        const files::FolderListing empty = files::listCourseware(QFile::encodeName(dir.path()));
        QVERIFY(empty.readable);
        QVERIFY(empty.items.isEmpty());
    }

    void fileArguments_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QList<QByteArray>>("paths");
        using L = QList<QByteArray>;
        QTest::newRow("none") << L{} << L{};
        QTest::newRow("one file") << L{"a.swf"} << L{"a.swf"};
        QTest::newRow("gbk bytes kept") << L{Gbk2 + ".swf", "dir"} << L{Gbk2 + ".swf", "dir"};
        // Arguments starting with '-' are options, not files.
        QTest::newRow("options are no files") << L{"--demo-if-none", "-h", "a.swf"} << L{"a.swf"};
        // --collection takes the next argument as its value, so that value is not a file either.
        QTest::newRow("option values are no files") << L{"--collection", "/media/c", "a.swf"} << L{"a.swf"};
        QTest::newRow("joined option value") << L{"--collection=/media/c", "a.swf"} << L{"a.swf"};
        // The toolkit options -platform and -style also take the following argument.
        QTest::newRow("toolkit option values") << L{"-platform", "offscreen", "-style", "fusion", "x"} << L{"x"};
        // After "--" every argument is a file, even one that looks like an option.
        QTest::newRow("after --") << L{"--", "-odd.swf", "--collection"} << L{"-odd.swf", "--collection"};
    }

    void fileArguments()
    {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QList<QByteArray>, paths);
        // argv[0] is the program name, which fileArguments skips.
        QList<QByteArray> storage{"zandari"};
        storage += arguments;
        // The char pointers point into storage, which must stay alive and unchanged until the call
        // returns.
        std::vector<char *> argv;
        for (QByteArray &a : storage)
            argv.push_back(a.data());
        QCOMPARE(app::fileArguments(int(argv.size()), argv.data()), paths);
    }

    void droppedPaths_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::newRow("utf-8") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/t/第2课.swf"))}
                               << QList<QByteArray>{QStringLiteral("/home/t/第2课.swf").toUtf8()};
        // Percent-escaped GBK bytes come back as the same raw bytes, not re-encoded as UTF-8.
        QTest::newRow("gbk bytes") << QList<QUrl>{QUrl::fromEncoded("file:///home/t/%B5%DA2%BF%CE.swf")}
                                   << QList<QByteArray>{"/home/t/" + Gbk2 + ".swf"};
        QTest::newRow("space") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a b/c.swf"))}
                               << QList<QByteArray>{"/a b/c.swf"};
        // Only local-file addresses become paths; anything else is dropped.
        QTest::newRow("web addresses are no files") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/x.swf"))}
                                                    << QList<QByteArray>{};
    }

    void droppedPaths()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QList<QByteArray>, paths);
        QMimeData data;
        data.setUrls(urls);
        QCOMPARE(files::droppedPaths(&data), paths);
    }

    void handoffReachesTheRunningProgram()
    {
        QTemporaryDir dir;
        const QByteArray socket = QFile::encodeName(dir.path()) + "/zandari.socket";
        QList<QList<QByteArray>> received;
        // The callback receives each batch of paths the server takes in.
        files::HandoffServer server([&received](const QList<QByteArray> &paths) { received << paths; });
        QVERIFY(server.listen(socket));
        // A second server for the same user stands back while the first one answers.
        files::HandoffServer second([](const QList<QByteArray> &) {});
        // While the first server answers on the socket, a second one must fail to listen there.
        QVERIFY(!second.listen(socket));

        const QList<QByteArray> sent{"/home/t/" + Gbk2 + ".swf", "/home/t/folder"};
        // handOff runs on another thread with a 10-second limit. This thread keeps running its
        // event loop inside the QTRY polling, so the server here can accept and answer.
        auto handed = std::async(std::launch::async, [&] { return files::handOff(sent, socket, 10000); });
        QTRY_VERIFY_WITH_TIMEOUT(handed.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
        QVERIFY(handed.get());
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);
        QCOMPARE(received.first(), sent);

        // Relative paths are made absolute from the sender's own working folder.
        auto relative = std::async(std::launch::async, [&] { return files::handOff({"a.swf"}, socket, 10000); });
        QTRY_VERIFY_WITH_TIMEOUT(relative.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
        QVERIFY(relative.get());
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 5000);
        // The relative name arrives already made absolute by the sender, starting with '/'.
        QCOMPARE(received.last(), QList<QByteArray>{files::absolutePath("a.swf")});
        QVERIFY(received.last().first().startsWith('/'));
    }

    void handoffWithoutARunningProgram()
    {
        QTemporaryDir dir;
        const QByteArray socket = QFile::encodeName(dir.path()) + "/zandari.socket";
        // No socket file at all: handOff gives up within its 2-second limit and reports failure.
        QVERIFY(!files::handOff({"/x.swf"}, socket, 2000));
        // A socket left behind by a program that ended (nobody answers there) is taken over.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFile::exists(QFile::decodeName(socket)));
        // handOff fails on the dead socket. A new server must still be able to listen there (817)
        // and take the next hand-over.
        QVERIFY(!files::handOff({"/x.swf"}, socket, 2000));
        QList<QByteArray> received;
        files::HandoffServer next([&received](const QList<QByteArray> &paths) { received = paths; });
        QVERIFY(next.listen(socket));
        auto handed = std::async(std::launch::async, [&] { return files::handOff({"/y.swf"}, socket, 10000); });
        QTRY_VERIFY_WITH_TIMEOUT(handed.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
        QVERIFY(handed.get());
        QTRY_COMPARE_WITH_TIMEOUT(received, QList<QByteArray>{"/y.swf"}, 5000);
    }

    // Two users on one machine never reach each other's program: not through the user's own
    // folder, and not where the socket can be reached (each end checks who the other is).
    void anotherUserCannotHandOver()
    {
        // Switching to another user id needs root, so the test is skipped otherwise.
        if (::geteuid() != 0)
            QSKIP("needs root, to act as another user");
        // Both the user id and the group id the children switch to.
        constexpr uid_t Nobody = 65534;
        // Runs `work` as another user in a child process; its exit status says what it saw,
        // while this process's event loop keeps serving.
        const auto asNobody = [](const std::function<int()> &work) {
            const pid_t child = ::fork();
            // In the child, supplementary groups and the group id are dropped before the user id.
            // Once setuid succeeds, setgid would no longer be allowed. Exit status 3 means the
            // switch failed.
            if (child == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                    ::_exit(3);
                ::_exit(work());
            }
            int status = -1;
            QElapsedTimer waited;
            waited.start();
            // Polls with WNOHANG and short qWait pauses instead of blocking, so this process's
            // servers keep answering the child. It gives up after 20 seconds.
            while (::waitpid(child, &status, WNOHANG) == 0 && waited.elapsed() < 20000)
                QTest::qWait(20);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        };

        QTemporaryDir dir;
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QByteArray privateFolder = QFile::encodeName(dir.path()) + "/mine";
        QVERIFY(::mkdir(privateFolder.constData(), 0700) == 0);
        QList<QByteArray> received;
        files::HandoffServer server([&received](const QList<QByteArray> &paths) { received << paths; });
        QVERIFY(server.listen(privateFolder + "/zandari.socket"));
        // The other user cannot reach a socket inside a folder only the owner may enter, so
        // handOff reports failure (0).
        QCOMPARE(asNobody([&] { return files::handOff({"/x.swf"}, privateFolder + "/zandari.socket", 3000) ? 1 : 0; }), 0);

        // Even where the socket can be reached, the program takes nothing from another user.
        const QByteArray open = QFile::encodeName(dir.path()) + "/open";
        QVERIFY(::mkdir(open.constData(), 0777) == 0);
        ::chmod(open.constData(), 0777);
        files::HandoffServer exposed([&received](const QList<QByteArray> &paths) { received << paths; });
        QVERIFY(exposed.listen(open + "/zandari.socket"));
        ::chmod((open + "/zandari.socket").constData(), 0777);
        QCOMPARE(asNobody([&] { return files::handOff({"/x.swf"}, open + "/zandari.socket", 3000) ? 1 : 0; }), 0);
        // A sender that does not care whom it talks to gets no answer either.
        const QByteArray socketPath = open + "/zandari.socket";
        // A bare client that never checks who the server is. It returns 2 if connect fails, 4 on a
        // short write, and 1 if any reply came. Only 0 (connected, wrote, no answer) passes.
        QCOMPARE(asNobody([&] {
                     const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                     sockaddr_un address {};
                     address.sun_family = AF_UNIX;
                     std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
                     if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                         return 2;
                     const char message[] = "zandari-open 1\n\0\0\0\6/x.swf\0\0\0\0";
                     if (::write(fd, message, sizeof message - 1) != ssize_t(sizeof message - 1))
                         return 4;
                     char reply[8];
                     return ::read(fd, reply, sizeof reply) > 0 ? 1 : 0;
                 }),
                 0);
        // Runs the event loop for 200 ms, so a late delivery from the children would show in
        // received.
        QTest::qWait(200);
        QVERIFY(received.isEmpty());

        // And a start hands nothing to a program another user runs there.
        const QByteArray theirs = open + "/theirs.socket";
        // A listener running as the other user. It exits with status 5 only if it read any bytes
        // from a connection.
        const pid_t listener = ::fork();
        if (listener == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, theirs.constData(), size_t(theirs.size()));
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
                ::_exit(4);
            ::chmod(theirs.constData(), 0777);
            const int peer = ::accept(fd, nullptr, nullptr);
            char buffer[256];
            const ssize_t n = peer >= 0 ? ::read(peer, buffer, sizeof buffer) : -1;
            if (n > 0)
                (void)!::write(peer, "ok\n", 3);
            ::_exit(n > 0 ? 5 : 0);
        }
        // The hand-over must not start before the other user's socket exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QFile::decodeName(theirs)), 10000);
        QVERIFY(!files::handOff({"/secret/lesson.swf"}, theirs, 3000));
        ::kill(listener, SIGTERM);
        int status = 0;
        ::waitpid(listener, &status, 0);
        // It never read a path.
        QVERIFY(!(WIFEXITED(status) && WEXITSTATUS(status) == 5));
    }

    void handoffFolderIsTheUsersOwn()
    {
        QTemporaryDir dir;
        const QByteArray runtime = QFile::encodeName(dir.path());
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        // XDG_RUNTIME_DIR is put back however the test ends.
        const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", saved); });
        ::chmod(runtime.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime);
        // A runtime folder only the user may use holds the socket directly.
        QCOMPARE(files::handoffSocketPath(), runtime + "/zandari.socket");
        // A runtime folder others may write to is not used: the user's own folder in the
        // temporary folder is, made private.
        ::chmod(runtime.constData(), 0777);
        const QByteArray fallback = files::handoffSocketPath();
        QVERIFY(!fallback.startsWith(runtime));
        // The fallback folder is named "zandari-" plus the effective user id, so each user gets a
        // separate one.
        QVERIFY(fallback.endsWith("/zandari-" + QByteArray::number(uint(::geteuid())) + "/zandari.socket"));
        struct stat info {};
        QCOMPARE(::stat(files::parentOf(fallback).constData(), &info), 0);
        // The fallback folder grants no access to group or others, and it belongs to the user.
        QCOMPARE(info.st_mode & 077, 0u);
        QCOMPARE(info.st_uid, ::geteuid());
    }
};

QTEST_MAIN(NamesTest)
#include "tst_names.moc"
