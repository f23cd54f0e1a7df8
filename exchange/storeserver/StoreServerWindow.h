#pragma once

#include <QString>

// The operator's answer to a device that is not listed yet.
struct TStoreDeviceApproval
{
    bool Approved = false;
    QString DeviceName;
    int DeviceType = 0;
};

// The store-server settings window as the store server sees it. The server calls
// it only on the main thread, one question at a time; no request waits for it.
// The window attaches itself to the running server (RunningStoreServer()):
// as log window when it is created, as approval window when it is shown, and
// detaches on destruction.
class T_StoreServerWindow
{
public:
    virtual ~T_StoreServerWindow() = default;

    // Asks the operator whether the device that asked from the address may be
    // added; the answer belongs to this device id alone.
    virtual TStoreDeviceApproval ApproveDevice(const QString &deviceId, const QString &address) = 0;
    // A device was added: the terminal list is read again.
    virtual void DeviceAdded() = 0;
    // Appends one log line; an empty line is added only when the log already
    // holds text.
    virtual void AppendLogLine(const QString &line) = 0;
};
