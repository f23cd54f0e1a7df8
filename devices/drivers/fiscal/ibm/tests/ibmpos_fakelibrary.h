#pragma once

#include "devices/drivers/fiscal/ibm/IbmPosDevices.h"
#include "devices/drivers/fiscal/ibm/IbmPosLibrary.h"

#include "core/text/ticktimer.h"

#include <testsupport/scopedhook.h>

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMap>

#include <functional>
#include <memory>

// A stand-in for the IBM POS library: devices are reported by the test, IOCTL
// "get" requests answer from Attributes, every printer write completes (or
// fails as Outcome says) through the same notifications the library posts,
// and reads hand out the queued data.
class FakePosLibrary : public PosLibrary
{
public:
    struct TIoctl
    {
        qint32 Handle;
        qint32 Code;
        QList<TPosAttribute> Pairs;
    };

    qint32 PosInitializeVB(const QString &, const QString &, qint32, qint32 *, TPosAttribute *list,
                           qint32 count) override
    {
        for (qint32 i = 0; i < count; ++i)
            if (list[i].Key == 3)
                Window = list[i].Value;
        if (InitResult == 0)
            for (const auto &[type, number] : ReportAtStart)
                AddDevice(type, number);
        return InitResult;
    }
    qint32 PosOpenVB(const QString &openName, const QString &, TPosAttribute *list, qint32) override
    {
        if (FailOpen)
            return -1;
        const qint32 handle = ++LastHandle;
        OpenNames[handle] = openName;
        DeviceOfHandle[handle] = list[2].Value;
        return handle;
    }
    qint32 PosIOCtlVB(qint32 handle, qint32 code, TPosAttribute *list, qint32 count) override
    {
        TIoctl call{handle, code, {}};
        for (qint32 i = 0; i < count; ++i) {
            if (code == 302)
                list[i].Value = Attributes.value(list[i].Key);
            call.Pairs.append(list[i]);
        }
        Ioctls.append(call);
        return IoctlResult.value(code, 0);
    }
    qint32 PosRead(qint32 handle, char *buffer, qint32 count) override
    {
        QByteArray data = ReadQueue[handle].isEmpty() ? QByteArray() : ReadQueue[handle].takeFirst();
        const qint32 n = qint32(qMin<qsizetype>(data.size(), count));
        std::copy_n(data.constData(), n, buffer);
        return n;
    }
    qint32 PosWrite(qint32 handle, const char *bytes, qint32 count) override
    {
        const QByteArray command(bytes, count);
        Writes.append(command);
        if (FailWrite)
            return -1;
        if (command == QByteArray("\xDB\x00", 2)) {
            ReadQueue[handle].append(StatusReply);
            PostPosMessage(Window, 0x4210, quint32(handle), qint32(StatusReply.size()));
        }
        if (Outcome)
            Outcome(handle, command);
        else
            PostPosMessage(Window, 0x4212, quint32(handle), 0);
        return 0;
    }
    qint32 PosErrno() override { return Errno; }
    qint32 PosClose(qint32) override { return 0; }
    qint32 PosVersion() override { return 0; }
    qint32 PosTerm() override { return 0; }

    // The device-added notification of (type, device number).
    void AddDevice(qint32 type, qint32 number, qint32 subtype = 0, qint32 port = 1, qint32 position = 2)
    {
        PostPosMessage(Window, 0x420D, quint32(type | number << 8 | port << 16 | position << 24), subtype);
    }
    // The writes other than the 0xF9 0x00 that precedes every command.
    QList<QByteArray> Commands() const
    {
        QList<QByteArray> out;
        for (const QByteArray &w : Writes)
            if (w != QByteArray("\xF9\x00", 2))
                out.append(w);
        return out;
    }
    QList<qint32> IoctlCodes() const
    {
        QList<qint32> out;
        for (const auto &call : Ioctls)
            out.append(call.Code);
        return out;
    }

    qint32 Window = 0;
    // (device type, device number) reported as soon as the library starts.
    QList<std::pair<qint32, qint32>> ReportAtStart;
    qint32 InitResult = 0;
    qint32 Errno = 7;
    bool FailOpen = false;
    bool FailWrite = false;
    qint32 LastHandle = 0;
    QHash<qint32, QString> OpenNames;
    QHash<qint32, qint32> DeviceOfHandle;
    QHash<qint32, qint32> Attributes;
    QHash<qint32, qint32> IoctlResult;
    QList<TIoctl> Ioctls;
    QList<QByteArray> Writes;
    QHash<qint32, QList<QByteArray>> ReadQueue;
    QByteArray StatusReply = QByteArray(188, '\0');
    // Replaces the completion notification: gets the handle and the command.
    std::function<void(qint32 handle, const QByteArray &command)> Outcome;
};

// A started POS system on a fake library, with a clock that steps 100 ms
// each pause so that the printer's 30,000 ms wait passes at once.
class PosSystemFixture
{
public:
    PosSystemFixture()
    {
        fakeOwned = std::make_unique<FakePosLibrary>();
        fake = fakeOwned.get();
        system = std::make_unique<TPosSystem>();
    }
    ~PosSystemFixture()
    {
        system->Shutdown();
    }
    qint32 Start()
    {
        return system->Start();
    }
    void Pump()
    {
        QCoreApplication::processEvents();
    }

    qint64 now = 0;
    std::unique_ptr<FakePosLibrary> fakeOwned;
    FakePosLibrary *fake = nullptr;
    const TScopedHook<TPosLibraryLoader> loaderHook{PosLibraryLoader(), [this]() -> std::unique_ptr<PosLibrary> {
                                                        return std::move(fakeOwned);
                                                    }};
    const TScopedHook<TTickClock> clockHook{TickClock(),
                                            TTickClock{[this] { return now; }, [this](qint64) { now += 100; }}};
    std::unique_ptr<TPosSystem> system;
};
