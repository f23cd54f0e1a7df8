#pragma once

#include <testsupport/devices/pacedpty.h>

#include <QByteArray>
#include <QList>

// A Micro POS register on the master side of a pty: it reads key lines ended
// by CR and answers each with EOT CR, or with "DE", the error number, CR, EOT
// CR when ErrorFor matches the line. Silent leaves every line unanswered.
class TMicroPosDevice
{
public:
    TMicroPosDevice();

    TPacedPty Line;
    // The lines read, CR included.
    QList<QByteArray> Lines;
    QByteArray ErrorFor;
    qint32 ErrorNumber = 0;
    bool Silent = false;

private:
    void take(const QByteArray &chunk);

    QByteArray m_input;
};
