#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

// A journal of exchanges with a peer whose answer must not be lost (a mark the tax
// platform gave, a provider's acceptance). Before the request goes out a line records
// the operation, the document key and the caller's free text fields; after it the
// answer is added; once the caller has stored the result the entry is finished.
// Every line is flushed to disk before the call returns, so an entry survives a
// dropped connection, a time-out and the end of the program. The file is an
// append-only log of one JSON object per line; it is removed when no entry is left
// open. Each caller keeps its own file (e.g. in ProgramFolder()).
class TAnswerJournal final
{
public:
    // One exchange that was begun and not finished.
    struct TEntry
    {
        // Unique id of the entry in its file.
        QString Id;
        // What was asked ("send", "cancel", "classification", or a caller's own).
        QString Operation;
        // The document the exchange concerns, as the caller writes it.
        QString DocumentKey;
        // Free text fields of the caller, written before the request.
        QMap<QString, QString> Fields;
        // Whether the answer was recorded, and its bytes.
        bool Answered = false;
        QByteArray Answer;
    };

    explicit TAnswerJournal(QString filePath);

    const QString &FilePath() const { return m_filePath; }

    // Records an exchange about to start; returns its id. Throws std::runtime_error
    // when the line cannot be written (the request must then not go out).
    QString Begin(const QString &operation, const QString &documentKey, const QMap<QString, QString> &fields);
    // Records the answer of a begun exchange. Throws like Begin.
    void RecordAnswer(const QString &id, const QByteArray &answer);
    // The result is stored (or the exchange is given up): the entry is closed, and
    // the file removed when no entry is left open. Throws like Begin.
    void Finish(const QString &id);

    // The entries begun and not finished, in the order they were begun.
    std::vector<TEntry> Pending() const;
    std::vector<TEntry> PendingFor(const QString &documentKey) const;

private:
    void Append(const QByteArray &line);

    QString m_filePath;
};
