#pragma once

#include <testsupport/devices/pacedline.h>
#include <testsupport/devices/ptydevice.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <initializer_list>
#include <functional>

// A Micrelec device on the master side of a pty: it acknowledges an ENQ,
// acknowledges a good frame and answers it with s1/s2/s3 and the answer
// fields of the command, refuses a frame with a bad check with NAK, and sends
// an answer again when the host refuses it. What it does with the next
// frames can be scripted; it can also send frames of its own as an on-line
// register does.
class TMicrelecDevice
{
public:
    enum class Action {
        Answer,   // ACK and the answer (the default)
        Nak,      // NAK instead of the ACK
        Can,      // CAN instead of the ACK
        Garble,   // ACK and an answer with a wrong check; the answer again after the host's NAK
        AckOnly,  // ACK and no answer
        Status,   // ACK and an answer with the status code of the step
        AnswerNoAck, // the answer with the status code of the step, its ACK lost on the line
        RepeatEarlier, // ACK, the previous answer again (as if the host's ACK of it was lost), then the answer
        RepeatBeforeAck, // the previous answer again in place of the ACK, then the ACK and the answer
        EarlierInstead, // the frame is lost: the previous answer again in its place, the command not run
        OwnBeforeAck, // OwnFrame in place of the ACK, then the ACK and the answer once the host acknowledged it
        OwnAheadOfAck, // OwnFrame, the ACK and the answer in one go
    };
    struct Step
    {
        Action action = Action::Answer;
        int status = 0;
    };
    // One answer of the device: status code, status bytes (-1: Status2 and
    // Status3) and the answer fields (the text after the status fields).
    struct Reply
    {
        int status = 0;
        int status2 = -1;
        int status3 = -1;
        QString fields;
    };

    TMicrelecDevice();

    PtyDevice Pty;
    // The next ENQ gets the previous answer again before its ACK, as from a
    // device that missed the host's ACK of that answer.
    bool RepeatAtEnq = false;
    // Received units (ENQ or frame) to ignore before any of them is answered.
    int MuteUnits = 0;
    // Every ENQ and every frame gets a NAK, nothing is run.
    bool NakAll = false;
    // The text of the frame an on-line register sends on its own across a
    // command (OwnBeforeAck, OwnAheadOfAck).
    QString OwnFrame;
    // What the next frames get, one step each; then answers.
    std::deque<Step> Script;
    // The answer fields of a command (the text after s1/s2/s3), by command.
    QMap<QString, QString> Answers;
    std::function<QString(const QString &command)> AnswerOf;
    // The status bytes of the answers (s2 and s3).
    int Status2 = 0;
    int Status3 = 0;
    // Answers queued by command text, each taken once, ahead of Answers and
    // of the journal dialect; a status code in the Script goes ahead of the
    // queued one.
    QMap<QString, std::deque<Reply>> Queued;

    // The electronic-journal dialect, on when Journal is set: "R/n/" answers
    // the Z record n and "r/4/nnnn/" the totals of Z n (an unknown number
    // answers code 21), "s/" the settings record that "S/" replaces,
    // ":/1/0/0/0/" the options that ":/0/" replaces.
    bool Journal = false;
    QMap<int, QString> ZRecords;
    QMap<int, QString> ZTotals;
    QString SettingsRecord;
    QString Options;
    // The answers of a journal transfer queued for "Q/": a phase 0 answer per
    // line, then phase 3 with the closing text (the journal line).
    void QueueJournalLines(const QStringList &lines, const QString &closing);
    // The named files of an ErgoSpeed 3 transfer queued for the query: per file
    // phase 0 with its name, phase 1 per line, phase 2 at its end (3 after the last).
    struct File
    {
        QString Name;
        QStringList Lines;
    };
    void QueueJournalFiles(const QList<File> &files, const QString &query = QStringLiteral("Q/"));
    // The answers to queue for "Q/", one per phase: phase 0 "0//name/",
    // 1 "1/line/", 2 and 3 "2//" and "3//", any other "n//".
    void QueuePhases(std::initializer_list<int> phases, const QString &query = QStringLiteral("Q/"));
    // Every command received and run (its text, code page 1253 read back), in order.
    QStringList Commands;
    // Control bytes received from the host.
    QByteArray Controls;
    int EnqCount = 0;
    // Paced at this rate (10 bits a byte) when above 0: a frame is taken once
    // its bytes have come in and the answer is handed over once its bytes
    // have gone out.
    qint32 BaudRate = 0;
    qint64 SentCount = 0;
    qint64 ReceivedCount() const { return Pty.Received().size(); }

    // A frame of the device: STX, the text, its check digits, ETX.
    static QByteArray Frame(const QByteArray &text);
    static QByteArray CheckOf(const QByteArray &text);
    void SendFrame(const QString &text);
    // What the printer's card terminal reports to the outcome query "5/99/ //0///":
    // its code ("0" approved) and its message.
    void SetEftOutcome(const QString &code, const QString &message);
    void Send(const QByteArray &bytes);

private:
    void parse();
    void handleFrame(const QByteArray &text);
    void reply(const QByteArray &bytes);
    QString answerText(const QString &command, int status, const Reply *reply);
    // The answer fields of the journal dialect; false when it has none for the command.
    bool journalFields(const QString &command, int &status, QString &fields);

    QByteArray m_input;
    QByteArray m_lastAnswer;
    QByteArray m_earlierAnswer; // the last answer sent, acknowledged or not
    QByteArray m_heldAnswer;    // an answer that goes once the host acknowledges the one before
    bool m_heldAck = false;     // the ACK of the command goes ahead of the held answer
    TPacedLine m_line;
};
