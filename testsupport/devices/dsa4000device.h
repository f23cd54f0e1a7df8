#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QList>

// A Data Process DSA4000 register working on-line, on the master side of a
// pty: it sends requests (STX, a two-digit sequence, header character "0",
// class "1", a three-digit code, two unused blanks, the data, check digits,
// ETX) and acknowledges every good answer of the host with ACK unless told to
// stay silent. It keeps the host's ACKs and answers.
class TDsa4000Device
{
public:
    TDsa4000Device();

    TPacedPty Line;
    // Answers of the host to leave unacknowledged.
    int MuteAnswers = 0;
    // ACKs received from the host.
    int Acks = 0;
    // Every answer frame received, STX to ETX.
    QList<QByteArray> AnswerFrames;

    static QByteArray CheckOf(const QByteArray &bytes);
    // The request frame of a code with its data from position 11 on.
    static QByteArray Request(int sequence, int code, const QByteArray &data);
    // The data of a request with texts at their 1-based positions (11 on), blanks between.
    static QByteArray Data(std::initializer_list<std::pair<int, QByteArray>> fields);
    void Send(const QByteArray &bytes) { Line.Reply(bytes); }

private:
    void take(const QByteArray &chunk);

    QByteArray m_input;
};
