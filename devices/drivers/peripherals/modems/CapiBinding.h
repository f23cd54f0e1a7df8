#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

// The CAPI 2.0 entry points the ISDN caller id uses. Every call answers the
// CAPI error code (0 success). The program's binding loads the system's CAPI
// library at run time; tests put a fake in its place.
class TCapiBinding
{
public:
    virtual ~TCapiBinding();

    // Whether the library and its entry points are there.
    virtual bool Loaded() const = 0;
    virtual quint32 Installed() = 0;
    virtual quint32 Register(quint32 messageBufferSize, quint32 maxLogicalConnections, quint32 maxB3Blocks,
                             quint32 maxB3Size, quint32 &applicationId) = 0;
    virtual quint32 Release(quint32 applicationId) = 0;
    // Waits until a message is waiting, at most timeoutMs (the waiting thread
    // calls it in a loop so that it can end).
    virtual quint32 WaitForSignal(quint32 applicationId, int timeoutMs) = 0;
    // The next message, whole (its length is its first word).
    virtual quint32 GetMessage(quint32 applicationId, QByteArray &message) = 0;
    virtual quint32 PutMessage(quint32 applicationId, const QByteArray &message) = 0;
    // The 64-byte profile of a controller (0: the number of controllers first).
    virtual quint32 GetProfile(quint32 controller, QByteArray &profile) = 0;
    virtual quint32 GetVersion(std::array<quint32, 4> &version) = 0;
    virtual quint32 GetManufacturer(QByteArray &manufacturer) = 0; // 64 bytes
    virtual quint32 GetSerialNumber(QByteArray &serialNumber) = 0; // 8 bytes
};

// The system's CAPI library ("libcapi20.so.3", opened with dlopen); without it
// Loaded() is false and every call answers an error.
std::unique_ptr<TCapiBinding> CapiLoadLibrary();

// The number of controllers: the first word of controller 0's profile when
// CAPI is installed, else 0.
int CapiControllerCount(TCapiBinding &capi);
// Registers with a message buffer of 3072 bytes, 2 logical connections, 7 B3
// data blocks of 2048 bytes; the application id, 0 on failure.
quint32 CapiRegister(TCapiBinding &capi);
void CapiRelease(TCapiBinding &capi, quint32 applicationId);
// The four version numbers joined by ".".
QString CapiGetVersion(TCapiBinding &capi);
QString CapiGetManufacturer(TCapiBinding &capi);
QString CapiGetSerialNumber(TCapiBinding &capi);
