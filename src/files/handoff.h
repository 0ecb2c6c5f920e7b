// One running program per user: a start with files while the program runs hands them over
// through a local socket that only this user can reach, and ends.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class QLocalServer;

namespace files {

// Where the running program listens: in $XDG_RUNTIME_DIR when it is the user's own folder, else
// in a folder of the user's own in the temporary folder (made if missing). Empty when no such
// folder can be had (one that someone else owns, or that others can write to, is not used).
QByteArray handoffSocketPath();

// A second start: hands the paths (made absolute from the working folder) to the program
// listening at socketPath, if one of this user's runs there, and waits for it to take them.
// True when it did.
bool handOff(const QList<QByteArray> &paths, const QByteArray &socketPath = handoffSocketPath(),
             int timeoutMs = 10000);

// The running program's end: paths handed over by later starts go to `open`, from the event
// loop, after the sender has been let go.
class HandoffServer : public QObject {
public:
    using Opener = std::function<void(const QList<QByteArray> &)>;
    HandoffServer(Opener open, QObject *parent = nullptr);
    // Listens at socketPath unless another program of this user listens there already.
    bool listen(const QByteArray &socketPath = handoffSocketPath());
    bool isListening() const;

private:
    void accept();
    QLocalServer *m_server;
    Opener m_open;
};

} // namespace files
