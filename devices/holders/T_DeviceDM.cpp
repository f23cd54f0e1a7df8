/*
 * Base for terminal drivers: the public calls such as Open and Send forward to virtual operations
 * that answer false until a driver overrides them. A driver without support for an operation
 * therefore reports failure instead of success.
 */
#include "T_DeviceDM.h"

T_DeviceDM::T_DeviceDM(QObject *parent) : QObject(parent)
{
}

T_DeviceDM::~T_DeviceDM() = default;

bool T_DeviceDM::InitDevice()
{
    return false;
}

bool T_DeviceDM::ConnectDevice()
{
    return false;
}

bool T_DeviceDM::StartDevice()
{
    return false;
}

bool T_DeviceDM::StopDevice()
{
    return false;
}

bool T_DeviceDM::SendData(TDataSet &, QPlainTextEdit *)
{
    return false;
}

bool T_DeviceDM::FetchData(QPlainTextEdit *)
{
    return false;
}

bool T_DeviceDM::ReceiveData(qint32)
{
    return false;
}

bool T_DeviceDM::FinishTransfer(qint32, qint32)
{
    return false;
}

// CurrentParams is set before InitDevice runs, because that call receives no arguments and can
// find the settings only there.
bool T_DeviceDM::Open(const QByteArray &params, const QString &)
{
    CurrentParams = params;
    return InitDevice();
}

bool T_DeviceDM::Connect()
{
    return ConnectDevice();
}

bool T_DeviceDM::Start()
{
    return StartDevice();
}

bool T_DeviceDM::Stop()
{
    return StopDevice();
}

bool T_DeviceDM::Send(TDataSet &items, QPlainTextEdit *log)
{
    return SendData(items, log);
}

bool T_DeviceDM::Fetch(QPlainTextEdit *log)
{
    return FetchData(log);
}

bool T_DeviceDM::Receive(qint32 kind)
{
    return ReceiveData(kind);
}
