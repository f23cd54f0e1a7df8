#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <utility>

class T_DeviceDM;
class T_PointOfSalesDM;

// Whether a model code has a driver in this program.
enum class TDriverAvailability {
    Unknown,      // no model has this code
    NotAvailable, // a known model whose driver is not part of this program (yet)
    Available,    // its driver is registered
};

// One row of a model table: the code stored in the device's row and the driver
// class that serves it.
struct TDriverModel
{
    qint32 Code;
    const char *ClassName;
};

// Every fiscal model code: cash registers 1 to 44 (no 29), the no-device driver
// 100, fiscal printers 101 to 169 (no 114) and the test device 254.
std::span<const TDriverModel> FiscalDriverModels();
// Every terminal model code: 1001, 1011, 1101, 1110, 1401, 1701.
std::span<const TDriverModel> TerminalDriverModels();

// The drivers of one model table by code. The table is fixed; the drivers are
// registered by the code that builds them (the composition root at start-up,
// tests with fakes). Creating a driver must touch no device.
template <typename Driver>
class TModelDriverFactory final
{
public:
    using Maker = std::function<std::unique_ptr<Driver>()>;

    explicit TModelDriverFactory(std::span<const TDriverModel> models) : m_models(models) {}

    // Registers (or replaces) the driver of a code; false, and nothing
    // registered, for a code outside the model table or without a maker.
    bool Register(qint32 code, Maker maker)
    {
        if (!model(code) || !maker)
            return false;
        m_makers[code] = std::move(maker);
        return true;
    }
    void Unregister(qint32 code) { m_makers.erase(code); }

    TDriverAvailability Availability(qint32 code) const
    {
        if (!model(code))
            return TDriverAvailability::Unknown;
        return m_makers.count(code) != 0 ? TDriverAvailability::Available : TDriverAvailability::NotAvailable;
    }
    // The driver class of a known code; empty for an unknown one.
    QString ClassName(qint32 code) const
    {
        const TDriverModel *m = model(code);
        return m ? QString::fromLatin1(m->ClassName) : QString();
    }
    std::span<const TDriverModel> Models() const { return m_models; }

    // A new driver of the code, or nullptr when it has none; an exception of
    // the driver's construction goes on to the caller.
    std::unique_ptr<Driver> Create(qint32 code) const
    {
        const auto it = m_makers.find(code);
        return it == m_makers.end() ? nullptr : it->second();
    }

private:
    const TDriverModel *model(qint32 code) const
    {
        for (const TDriverModel &m : m_models) {
            if (m.Code == code)
                return &m;
        }
        return nullptr;
    }

    std::span<const TDriverModel> m_models;
    std::map<qint32, Maker> m_makers;
};

using TFiscalDriverFactory = TModelDriverFactory<T_PointOfSalesDM>;
using TTerminalDriverFactory = TModelDriverFactory<T_DeviceDM>;
using TFiscalDriverMaker = TFiscalDriverFactory::Maker;
using TTerminalDriverMaker = TTerminalDriverFactory::Maker;

// The program's factories (a test may keep one with TScopedHook and register fakes).
TFiscalDriverFactory &FiscalDriverFactory();
TTerminalDriverFactory &TerminalDriverFactory();

// Registers drivers by model code; false when a code is outside its table
// (the other codes are registered all the same).
bool registerFiscalDrivers(std::initializer_list<std::pair<qint32, TFiscalDriverMaker>> drivers);
bool registerTerminalDrivers(std::initializer_list<std::pair<qint32, TTerminalDriverMaker>> drivers);

// Why no driver exists for a code, for the holder's last error: a known model
// whose driver is not available, or an unknown code. Empty for an available one.
QString MissingDriverText(TDriverAvailability availability, qint32 code, const QString &className);
// The short form for the device status list.
QString DriverNotAvailableStatus();
