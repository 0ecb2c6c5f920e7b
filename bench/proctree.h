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

// Proportional set size in kB, summed over the tree (or of the one process).
inline qint64 treePssKb(qint64 root, bool wholeTree = true)
{
    qint64 total = 0;
    for (qint64 pid : wholeTree ? processTree(root) : QList<qint64>{root}) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return total;
}

// Resident set size in kB, summed over the tree (shared pages counted in every process).
inline qint64 treeRssKb(qint64 root, bool wholeTree = true)
{
    qint64 total = 0;
    for (qint64 pid : wholeTree ? processTree(root) : QList<qint64>{root}) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                total += line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return total;
}

// User plus system CPU time in seconds, summed over the tree.
inline double treeCpuSeconds(qint64 root)
{
    const double ticks = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    for (qint64 pid : processTree(root)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            total += (fields[11].toDouble() + fields[12].toDouble()) / ticks;
    }
    return total;
}

} // namespace bench
