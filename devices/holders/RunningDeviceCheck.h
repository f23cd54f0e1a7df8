#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class T_TerminalDeviceDM;

// What the lists of fiscal printers and cash registers ask before a device's
// row is saved or deleted while its holder runs on this computer.

// The row as it is about to be stored.
struct TDeviceRowState
{
    qint32 ModelCode = 0;
    QByteArray Params;
    bool Enabled = false;
    QString PCName;
    QString Description;
};

// The decision: whether the save or delete goes on, and whether the holder
// is to be (re)activated after the save.
struct TDeviceRowDecision
{
    bool Proceed = true;
    bool Restart = false;
};

// Without a holder a save goes on with a restart (the row gets one after the
// save) and a delete goes on. A row that stays this computer's and whose model,
// settings, enabling or computer changed is restarted, after Yes when its
// device is activated; a row that stops being this computer's (or is deleted)
// has an activated or open device deactivated after Yes, and stays as it is on
// No. The holder is deactivated when the answer asks for it.
TDeviceRowDecision CheckRunningDevice(T_TerminalDeviceDM *holder, const TDeviceRowState &row, bool deleting);
