#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QList>
#include <QMap>

// An IBM SureOne printer on the master side of a pty: it answers the status
// (ESC "+" "A") and error (ESC "+" "E") queries with Status and Error, a query
// frame "U" with the reply kept for its fields (e.g. "L\n36865"), and
// acknowledges every other frame (ESC B0 .. B1) with ACK, or NAK once when
// NakNext is set. Silent leaves everything unanswered.
class TSureOneDevice
{
public:
    TSureOneDevice();

    TPacedPty Line;
    // The frames read, without ESC B0 and the closing B1.
    QList<QByteArray> Commands;
    QByteArray Status;
    QByteArray Error;
    QMap<QByteArray, QByteArray> Queries;
    bool NakNext = false;
    bool Silent = false;

private:
    void take(const QByteArray &chunk);

    QByteArray m_input;
};
