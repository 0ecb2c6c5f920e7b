// Memory and CPU of a process and all its descendants, read from /proc.
#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <unistd.h>

namespace bench {

inline QList<qint64> processTree(qint64 root)
{
    QMap<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    QList<qint64> all{root};
    for (int i = 0; i < all.size(); ++i)
        all += children.value(all[i]);
    return all;
}

// A "Key:  N kB" field of a /proc file of the process, in kB (0 if it cannot be read).
inline qint64 procFieldKb(qint64 pid, const char *file, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Proportional set size of one process in kB.
inline qint64 pssKb(qint64 pid) { return procFieldKb(pid, "smaps_rollup", "Pss:"); }
// Resident set size of one process in kB.
inline qint64 rssKb(qint64 pid) { return procFieldKb(pid, "status", "VmRSS:"); }

// Proportional set size in kB, summed over the tree.
inline qint64 treePssKb(qint64 root)
{
    qint64 total = 0;
    for (qint64 pid : processTree(root))
        total += pssKb(pid);
    return total;
}

// Resident set size in kB, summed over the tree (shared pages counted in every process).
inline qint64 treeRssKb(qint64 root)
{
    qint64 total = 0;
    for (qint64 pid : processTree(root))
        total += rssKb(pid);
    return total;
}

// User plus system CPU time of one process in seconds (0 if it cannot be read).
inline double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() <= 12)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// User plus system CPU time in seconds, summed over the tree.
inline double treeCpuSeconds(qint64 root)
{
    double total = 0;
    for (qint64 pid : processTree(root))
        total += cpuSeconds(pid);
    return total;
}

} // namespace bench
