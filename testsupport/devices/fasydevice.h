#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <deque>

// A FASY FPU on the master side of a pty. A status request (DC1) gets the
// status answer; a framed "0;" gets the answer a command left for it, else the
// status answer; any other framed text is a command, answered with its frame
// from Answers or with ACK. Frames with a bad check get a NAK. Answers carry
// the device's sequence byte, which goes up by one with every answer.
class TFasyDevice
{
public:
    enum class Action {
        Answer, // the default
        Silent, // nothing
        Nak,    // NAK
        Can,    // CAN
        Busy,   // an answer "B01:" (the host asks again with "0;")
        Syn,    // SYN, then the answer; more SYNs come from the test
        Garble, // the answer with a wrong check; the good one is not sent again
    };

    TFasyDevice();

    TPacedPty Line;
    // The status answer's fields, "A01" first.
    QStringList Status{QStringLiteral("A01"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("140226103000"), QStringLiteral("0"), QStringLiteral("1.07"),
                       QStringLiteral("FP123456")};
    // The answer text of a command (sent in place of its ACK).
    QMap<QString, QString> Answers;
    // The answer text the "0;" after a command gets.
    QMap<QString, QString> Follows;
    // What the next commands get, one action each.
    std::deque<Action> Script;
    QStringList Commands;
    // The sequence byte of every frame received.
    QByteArray Sequences;
    int StatusRequests = 0;
    quint8 Sequence = 0x20;

    static QByteArray Frame(const QByteArray &text, quint8 sequence);
    QByteArray AnswerFrame(const QString &text);

private:
    void take(const QByteArray &chunk);
    void handleText(const QByteArray &text);

    QByteArray m_input;
    QString m_follow;
};
