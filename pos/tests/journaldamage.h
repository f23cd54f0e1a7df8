#pragma once

// What the damage tests of the recovery journal share: the journal's commits
// as they lie in the file, and a till's folder taken and put back.

#include "pos/engine/RetailRecords.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

namespace journaldamage {

// A commit of the journal: where it is and what kind of record opens it.
struct Commit
{
    qint64 from = 0;
    qint64 to = 0;
    QString kind;
};

inline qint32 JournalIntAt(const QByteArray &bytes, qint64 at)
{
    qint32 value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

inline std::vector<Commit> Commits(const QByteArray &journal)
{
    std::vector<Commit> commits;
    qint64 from = 0;
    QString kind;
    for (qint64 at = 0; at + 8 <= journal.size();) {
        const qint32 type = JournalIntAt(journal, at);
        const qint32 size = JournalIntAt(journal, at + 4);
        if (kind.isEmpty()) {
            const qint32 place = type == 1 ? JournalIntAt(journal, at + 8 + 384) : type == 2 ? JournalIntAt(journal, at + 8 + 629) : 0;
            const bool asked = type == 2 && JournalIntAt(journal, at + 8 + qint64(offsetof(TPayLineRec, AskedAt))) != 0;
            kind = type == 0 ? QStringLiteral("state")
                : type == 1  ? (place == at ? QStringLiteral("new line") : QStringLiteral("line again"))
                : asked      ? QStringLiteral("payment asked")
                             : (place == at ? QStringLiteral("new payment") : QStringLiteral("payment again"));
        }
        at += 8 + (type == 3 ? qint64(size) * 21 : size);
        if (type == 0) {
            commits.push_back({from, at, kind});
            from = at;
            kind.clear();
        }
    }
    return commits;
}

// The files of a till's folder.
using Folder = std::map<QString, QByteArray>;

inline Folder Snapshot(const QString &dir)
{
    Folder files;
    for (const QString &name : QDir(dir).entryList(QDir::Files)) {
        QFile file(QDir(dir).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files[name] = file.readAll();
    }
    return files;
}

inline void Restore(const Folder &files, const QString &dir)
{
    for (const auto &[name, bytes] : files) {
        QFile file(QDir(dir).filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

} // namespace journaldamage
