/*
 * Keeps a journal of exchanges as one JSON object per line, only ever adding to the end. Begin
 * writes the request and hands out an id, RecordAnswer and Finish add lines under that id, and
 * Pending rebuilds the open exchanges by replaying the lines in order. An exchange whose end was
 * never written is therefore found again after a restart. Once nothing is open, Finish removes the
 * file.
 */
#include "AnswerJournal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

#include <unistd.h>

namespace {

// The three kinds of line: an exchange begun, its answer, its end.
constexpr QLatin1StringView JournalBegin("begin");
// These words are stored in the journal, so changing one would make lines already written
// unrecognisable to Pending.
constexpr QLatin1StringView JournalAnswer("answer");
constexpr QLatin1StringView JournalFinish("finish");

QByteArray JournalLine(const QJsonObject &object)
{
    // Compact output has no line breaks, and those inside strings are escaped, so one object is
    // always one line for readLine.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

[[noreturn]] void JournalWriteFailed(const QString &path, const QString &reason)
{
    throw std::runtime_error(QStringLiteral("Answer journal %1: %2").arg(path, reason).toStdString());
}

} // namespace

TAnswerJournal::TAnswerJournal(QString filePath) : m_filePath(std::move(filePath)) {}

void TAnswerJournal::Append(const QByteArray &line)
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        JournalWriteFailed(m_filePath, file.errorString());
    // A short write counts as a failure. flush must come before fsync, because fsync only reaches
    // data that has left Qt's own buffer.
    if (file.write(line) != line.size() || !file.flush())
        JournalWriteFailed(m_filePath, file.errorString());
    if (::fsync(file.handle()) != 0)
        JournalWriteFailed(m_filePath, QStringLiteral("fsync failed"));
}

QString TAnswerJournal::Begin(const QString &operation, const QString &documentKey,
                              const QMap<QString, QString> &fields)
{
    // A fresh id for each exchange keeps several with the same document key apart.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QJsonObject fieldObject;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        fieldObject.insert(it.key(), it.value());
    Append(JournalLine({{QStringLiteral("event"), JournalBegin},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("operation"), operation},
                        {QStringLiteral("key"), documentKey},
                        {QStringLiteral("fields"), fieldObject}}));
    return id;
}

void TAnswerJournal::RecordAnswer(const QString &id, const QByteArray &answer)
{
    // The answer can be any bytes, which a JSON string cannot hold, so it is stored as base64.
    Append(JournalLine({{QStringLiteral("event"), JournalAnswer},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("answer"), QString::fromLatin1(answer.toBase64())}}));
}

void TAnswerJournal::Finish(const QString &id)
{
    // The end must be written first, since Pending reads it back from the file to decide whether
    // anything is still open.
    Append(JournalLine({{QStringLiteral("event"), JournalFinish}, {QStringLiteral("id"), id}}));
    if (Pending().empty())
        QFile::remove(m_filePath);
}

std::vector<TAnswerJournal::TEntry> TAnswerJournal::Pending() const
{
    std::vector<TEntry> entries;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Searches afresh each time, because adding or erasing an entry invalidates earlier iterators.
    const auto find = [&entries](const QString &id) {
        return std::find_if(entries.begin(), entries.end(), [&id](const TEntry &e) { return e.Id == id; });
    };
    while (!file.atEnd()) {
        // A line cut short by the end of the program is not JSON and is skipped.
        const QJsonObject object = QJsonDocument::fromJson(file.readLine()).object();
        const QString event = object.value(u"event").toString();
        const QString id = object.value(u"id").toString();
        if (id.isEmpty())
            continue;
        // For the lines begin A, begin B, answer A, finish B, only A is left, marked as answered.
        // Lines whose id has no open entry are ignored.
        if (event == JournalBegin) {
            TEntry entry;
            entry.Id = id;
            entry.Operation = object.value(u"operation").toString();
            entry.DocumentKey = object.value(u"key").toString();
            const QJsonObject fields = object.value(u"fields").toObject();
            for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
                entry.Fields.insert(it.key(), it.value().toString());
            entries.push_back(std::move(entry));
        } else if (auto it = find(id); it != entries.end()) {
            if (event == JournalAnswer) {
                it->Answered = true;
                it->Answer = QByteArray::fromBase64(object.value(u"answer").toString().toLatin1());
            } else if (event == JournalFinish) {
                entries.erase(it);
            }
        }
    }
    return entries;
}

std::vector<TAnswerJournal::TEntry> TAnswerJournal::PendingFor(const QString &documentKey) const
{
    std::vector<TEntry> entries = Pending();
    std::erase_if(entries, [&documentKey](const TEntry &e) { return e.DocumentKey != documentKey; });
    return entries;
}
