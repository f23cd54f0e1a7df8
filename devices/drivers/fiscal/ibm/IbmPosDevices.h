#pragma once

#include "IbmPosLibrary.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

// One device of the IBM POS system, reached through the POS library; the
// library's notifications about it arrive through HandleMessage. Results:
// 0 success, negative a failure (-1 the call does not fit the state, -315
// not enabled, else the library's error number negated).
class TPosDevice
{
public:
    TPosDevice(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);
    virtual ~TPosDevice() = default;

    virtual void SetNames();
    virtual void HandleMessage(quint32 message, quint32 wParam, qint32 lParam);
    virtual qint32 Write(const QByteArray &bytes);
    // Greek letters to their code page 869 bytes; other characters stay.
    virtual QByteArray ConvertText(const QString &text) const;
    virtual void Shutdown();
    virtual qint32 Open();
    virtual qint32 Enable();
    virtual qint32 Disable();
    virtual qint32 Close();
    // The IOCTL with the first pairs of Attributes.
    qint32 IoControl(qint32 code, qint32 pairs);

    qint32 Window = 0;
    QString OpenName;
    QString ClassName;
    std::array<TPosAttribute, 4> Attributes{};
    quint8 Opened = 0;
    quint8 Enabled = 0;
    quint8 Present = 1;
    qint32 Handle = -1;
    qint32 Position = 0;
    qint32 Port = 0;
    qint32 DeviceNumber = 0;
    qint32 Subtype = 0;

protected:
    // The library's write, without the guards of a derived device.
    qint32 WriteBytes(const QByteArray &bytes);
};

// Base text conversion: each Greek letter of the program's text becomes its
// byte in code page 869, every other character its byte in code page 1253.
QByteArray PosConvertGreek869(const QString &text);

class TPosDisplay : public TPosDevice
{
public:
    TPosDisplay(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);
    void SetNames() override;
    // Displays 36 and 37 take code page 869; the others have Latin
    // look-alikes for the Greek capitals and bytes 0xC0-0xC9 for the rest.
    QByteArray ConvertText(const QString &text) const override;
    qint32 Enable() override;
    // Writes the text at (row, column), both 1-based; nothing outside the display.
    void ShowText(qint32 row, qint32 column, const QString &text);

    qint32 CharacterSet = 0;
    qint32 Rows = 2;
    qint32 Columns = 20;
};

class TPosKeyboard : public TPosDevice
{
public:
    TPosKeyboard(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);
    void SetNames() override;
    void HandleMessage(quint32 message, quint32 wParam, qint32 lParam) override;
    void Shutdown() override;

    std::function<void(quint32 wParam, qint32 lParam)> OnData;
    // (handle byte, key byte, flags word)
    std::function<void(quint8 handle, quint8 key, qint32 flags)> OnKeyMarked;
    std::function<void(quint8 handle, quint8 key, qint32 flags)> OnKey;
};

// The magnetic stripe reader: a read turns the library's card records into
// text, one track a line.
class TPosMSR : public TPosDevice
{
public:
    static constexpr qint32 BufferSize = 304;

    TPosMSR(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);
    void SetNames() override;
    void HandleMessage(quint32 message, quint32 wParam, qint32 lParam) override;
    qint32 Enable() override;
    void Arm();

    // The text of the card records in the bytes read: kind 1 six-bit
    // characters, kinds 2 and 4 digits, a CR LF between records. Empty when a
    // record's status is not 0. A record whose header or data runs past the
    // bytes read is dropped.
    static QString DecodeCardRecords(const QByteArray &data);

    std::function<void(const QString &text)> OnData;
    quint8 ArmMode = 0;

protected:
    QByteArray readData(quint32 wParam, qint32 lParam);
};

class TPosScanner : public TPosMSR
{
public:
    TPosScanner(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);
    void SetNames() override;
    void HandleMessage(quint32 message, quint32 wParam, qint32 lParam) override;
};

class TPosCashDrawer : public TPosDevice
{
public:
    TPosCashDrawer(qint32 position, qint32 port, qint32 deviceNumber, qint32 subtype, qint32 window);
    void SetNames() override;
    void HandleMessage(quint32 message, quint32 wParam, qint32 lParam) override;
    qint32 OpenDrawer();

    std::function<void(quint8 number, bool flag)> OnDrawerEvent;
};

// The IBM POS system: receives the library's notifications for its window
// handle, creates a device object for each device the library reports and
// routes the later notifications to it. Owns the device objects.
class TPosSystem : public QObject
{
    Q_OBJECT
public:
    using TDeviceEvent = std::function<void(qint32 position, qint32 port, qint32 deviceNumber, qint32 deviceType,
                                            qint32 subtype)>;

    explicit TPosSystem(QObject *parent = nullptr);
    ~TPosSystem() override;

    // Loads and initialises the library: 0, or its negative code (-337 when
    // no library is installed).
    qint32 Start();
    // Shuts every device down in device-number order and unloads the library.
    void Shutdown();
    // The object at the device number; nullptr outside 0..255.
    TPosDevice *GetDevice(qint32 deviceNumber) const;
    qint32 WindowHandle() const { return m_window; }

    // A notification of the library (0x4201..0x4216).
    void HandleWindowMessage(quint32 message, quint32 wParam, qint32 lParam);
    void DeviceAdded(quint32 wParam, qint32 lParam);
    void DeviceRemoved(quint32 wParam, qint32 lParam);

    static TPosSystem *FromWindow(qint32 window);

    qint32 PrinterModel = 0;
    TDeviceEvent OnDeviceAdded;
    TDeviceEvent OnDeviceRemoved;

private:
    std::array<std::unique_ptr<TPosDevice>, 256> m_devices;
    qint32 m_window = 0;
};
