#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QList>

// A PlatoPos printer on the master side of a pty: it answers the status query
// (ESC "+" TAB) with its status bytes, the state query (ESC "+" LF) with State,
// the reading commands "LA" and "LO" with their replies, and acknowledges every
// other command frame (ESC B0 .. ESC B3) with ACK, or with a NAK once when
// NakNext is set. Silent drops every query and command unanswered.
class TPlatoPosDevice
{
public:
    TPlatoPosDevice();

    TPacedPty Line;
    // The bodies of the command frames read, without ESC B0 and ESC B3.
    QList<QByteArray> Commands;
    quint8 StatusBits = 0;
    quint8 StatusCode = 0;
    // The data of the state reply (after ESC "r" and the length).
    QByteArray State;
    QByteArray FirmwareReply;
    QByteArray FiscalReply;
    bool NakNext = false;
    // The status code that follows the NAK.
    quint8 NakStatus = 0;
    bool Silent = false;
    qint32 StatusQueries = 0;

    // ESC "r", the 16-bit length and the data.
    static QByteArray Reply(const QByteArray &data);

private:
    void take(const QByteArray &chunk);

    QByteArray m_input;
};
