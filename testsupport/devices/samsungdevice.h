#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <deque>

// A SAM4S register or fiscal printer on the master side of a pty: it
// acknowledges an ENQ, acknowledges a good frame and (unless it works on-line)
// answers it with a frame whose first field is the error code and whose
// further fields are those given for the command's letter; a frame with a bad
// check gets a NAK, and a NAK from the host gets the answer again. What the
// next frames get can be scripted.
class TSamsungDevice
{
public:
    enum class Action {
        Answer,  // ACK and the answer (the default)
        Silent,  // no ACK, no answer
        AckOnly, // ACK and no answer
        Garble,  // ACK and the answer with a wrong check; the good one after the host's NAK
        Noise,   // ACK, bytes without STX or control bytes, then the answer
    };
    struct Step
    {
        Action action = Action::Answer;
        int error = 0; // the answer's first field
    };

    TSamsungDevice();

    TPacedPty Line;
    quint8 Separator = 0x1C;
    // No answer frames (an on-line register).
    bool Online = false;
    // ENQs to leave unanswered.
    int MuteEnqs = 0;
    std::deque<Step> Script;
    // The answer fields after the error code, by command letter.
    QMap<QChar, QStringList> Answers;
    // Every command text received with a good check, code page 1253 read back.
    QStringList Commands;
    // Control bytes received from the host.
    QByteArray Controls;
    int EnqCount = 0;

    static QByteArray CheckOf(const QByteArray &text);
    static QByteArray Frame(const QByteArray &text);

private:
    void take(const QByteArray &chunk);
    void handleFrame(const QByteArray &text);

    QByteArray m_input;
    QByteArray m_lastAnswer;
};
