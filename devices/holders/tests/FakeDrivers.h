/*
 * Provides drivers for tests that need no hardware. The terminal driver takes its behaviour from a
 * TFakeTerminal and records there what was done to it; the fiscal driver only carries a name, a
 * mode and a dialog kind. The maker functions wrap them for the factories. All drivers of one
 * maker share the same TFakeTerminal by reference, so it must outlive them and its counters add up
 * over all of them.
 */
#pragma once

#include <devices/fiscal/T_PointOfSalesDM.h>
#include <devices/holders/DriverFactories.h>
#include <devices/holders/T_DeviceDM.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

// What the fake terminal drivers a test registers do, and what happened to them.
struct TFakeTerminal
{
    QString ModelName = QStringLiteral("Fake Terminal");
    quint8 Kind = 0;
    QByteArray DefaultParams;
    bool ThrowOnCreate = false;
    // Opening fails with this state and error text.
    bool OpenFails = false;
    quint8 FailState = 2;
    QString FailText = QStringLiteral("Η θύρα δεν ανοίγει");
    bool Answers = true;
    int Created = 0;
    int Opened = 0;
    int Stopped = 0;
    QByteArray OpenedWith;
};

class FakeTerminalDriver final : public T_DeviceDM
{
public:
    explicit FakeTerminalDriver(TFakeTerminal &fake) : m_fake(fake)
    {
        // Thrown before the count, so Created holds only drivers that were really built.
        if (fake.ThrowOnCreate)
            throw std::runtime_error("driver construction failed");
        ++fake.Created;
        // Name, kind and defaults are copied here, so a later change in the test reaches only
        // drivers created afterwards. OpenFails and Answers are read at each call.
        ModelName = fake.ModelName;
        Kind = fake.Kind;
        DefaultParams = fake.DefaultParams;
    }

    bool InitDevice() override
    {
        // Failed attempts count too.
        ++m_fake.Opened;
        // Recorded before the defaults are filled in, so a test can see that the driver was opened
        // without settings.
        m_fake.OpenedWith = CurrentParams;
        if (m_fake.OpenFails) {
            State = m_fake.FailState;
            LastError = {true, -1, m_fake.FailText};
            return false;
        }
        // A driver opened without settings works with its defaults.
        if (CurrentParams.isEmpty())
            CurrentParams = DefaultParams;
        State = 1;
        return true;
    }
    bool ConnectDevice() override { return m_fake.Answers; }
    bool StopDevice() override
    {
        ++m_fake.Stopped;
        State = 0;
        return true;
    }

private:
    TFakeTerminal &m_fake;
};

inline TTerminalDriverMaker FakeTerminalMaker(TFakeTerminal &fake)
{
    return [&fake] { return std::make_unique<FakeTerminalDriver>(fake); };
}

// A fiscal driver that only tells who it is.
class FakePosDriver final : public T_PointOfSalesDM
{
public:
    FakePosDriver(const QString &name, quint8 mode, quint8 paramFormKind)
    {
        ModelName = name;
        m_settings.Mode = mode;
        ParamFormKind = paramFormKind;
    }
};

inline TFiscalDriverMaker FakePosMaker(const QString &name, quint8 mode, quint8 paramFormKind = 0)
{
    // Captures copies, as the maker is called long after its arguments are gone.
    return [=] { return std::make_unique<FakePosDriver>(name, mode, paramFormKind); };
}
