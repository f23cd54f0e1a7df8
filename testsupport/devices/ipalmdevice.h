#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QList>

// An iPalm printer on the master side of a pty. The driver waits for its
// answer without letting events through, so a test puts the answer on the
// line before the command goes (Answer); the device reads the commands
// whenever events run and keeps them.
class TIPalmDevice
{
public:
    struct Command
    {
        quint16 Code = 0;
        quint32 Sequence = 0;
        QByteArray Data;
        bool Good = false; // header check and CRC as they should be
    };

    TIPalmDevice();

    TPacedPty Line;
    QList<Command> Commands;

    static quint16 Crc(const QByteArray &data);
    // A frame of the printer: AA 03, code, sequence, zeros, length, 00, header check, data, CRC.
    static QByteArray Frame(quint16 code, quint32 sequence, const QByteArray &data);
    // Puts an answer on the line at once.
    void Answer(quint16 code, quint32 sequence, const QByteArray &data = QByteArray()) { Line.Send(Frame(code, sequence, data)); }

private:
    void take(const QByteArray &chunk);

    QByteArray m_input;
};
