#pragma once

#include <devices/fiscal/T_PointOfSalesDM.h>

#include <functional>
#include <utility>

// A test's change of a driver's record (its settings, a table, a transfer
// record, its events): a copy edited and handed back through the driver's
// operation at the end of the statement, EditSettings(driver)->Mode = 2;
template <typename Record>
class TPosDriverEdit final
{
public:
    TPosDriverEdit(Record record, std::function<void(Record &&)> handBack)
        : m_record(std::move(record)), m_handBack(std::move(handBack))
    {
    }
    ~TPosDriverEdit() { m_handBack(std::move(m_record)); }
    TPosDriverEdit(const TPosDriverEdit &) = delete;
    TPosDriverEdit &operator=(const TPosDriverEdit &) = delete;

    Record *operator->() { return &m_record; }
    Record &operator*() { return m_record; }
    // A row of a table.
    auto &operator[](qsizetype n) { return m_record[n]; }

private:
    Record m_record;
    std::function<void(Record &&)> m_handBack;
};

// The tests' hand-over of a driver's settings, in place of its holder's.
class TPosDriverTestAccess final
{
public:
    static void Configure(T_PointOfSalesDM &driver, const TPosDriverSettings &settings)
    {
        driver.Configure(settings, TPosDriverSettingsKey());
    }
};

inline TPosDriverEdit<TPosDriverSettings> EditSettings(T_PointOfSalesDM &driver)
{
    return {driver.Settings(),
            [&driver](TPosDriverSettings &&settings) { TPosDriverTestAccess::Configure(driver, settings); }};
}

inline TPosDriverEdit<TPosDriverEvents> EditEvents(T_PointOfSalesDM &driver)
{
    return {driver.Events(), [&driver](TPosDriverEvents &&events) { driver.SetEvents(std::move(events)); }};
}

inline TPosDriverEdit<TArrVatData> EditVatRates(T_PointOfSalesDM &driver)
{
    return {driver.GetVatRates(), [&driver](TArrVatData &&rates) { driver.SetVatRates(std::move(rates)); }};
}

inline TPosDriverEdit<TArrDepData> EditDepartments(T_PointOfSalesDM &driver)
{
    return {driver.GetDepartments(),
            [&driver](TArrDepData &&departments) { driver.SetDepartments(std::move(departments)); }};
}

inline TPosDriverEdit<TArrSaleTypes> EditSaleTypes(T_PointOfSalesDM &driver)
{
    return {driver.GetSaleTypes(), [&driver](TArrSaleTypes &&types) { driver.SetSaleTypes(std::move(types)); }};
}

inline TPosDriverEdit<TOnlineItemRec> EditItemRecord(T_PointOfSalesDM &driver)
{
    return {driver.GetItemRecord(), [&driver](TOnlineItemRec &&item) { driver.SetItemRecord(std::move(item)); }};
}

inline TPosDriverEdit<TFiscDepRec> EditDepartmentRecord(T_PointOfSalesDM &driver)
{
    return {driver.GetDepartmentRecord(),
            [&driver](TFiscDepRec &&department) { driver.SetDepartmentRecord(std::move(department)); }};
}

inline TPosDriverEdit<TPayData> EditPaymentRecord(T_PointOfSalesDM &driver)
{
    return {driver.GetPaymentRecord(),
            [&driver](TPayData &&payment) { driver.SetPaymentRecord(std::move(payment)); }};
}

inline TPosDriverEdit<TReportedPayment> EditReportedPayment(T_PointOfSalesDM &driver)
{
    return {driver.GetReportedPayment(),
            [&driver](TReportedPayment &&payment) { driver.SetReportedPayment(std::move(payment)); }};
}

// A test's plant of the driver's state as a device's answer or an
// attachment leaves it: Planted(driver, &TPosDriverFields::State) = ...;
// The names are the driver's own fields; the class is never made.
struct TPosDriverFields final : T_PointOfSalesDM
{
    using T_PointOfSalesDM::State;
    using T_PointOfSalesDM::LastError;
    using T_PointOfSalesDM::CommCounters;
    using T_PointOfSalesDM::LastContact;
    using T_PointOfSalesDM::OpenedAt;
    using T_PointOfSalesDM::TraceBuffer;
    using T_PointOfSalesDM::NextReceiptNo;
    using T_PointOfSalesDM::LastReceiptNo;
    using T_PointOfSalesDM::LastReceiptTime;
    using T_PointOfSalesDM::DefaultNameUsed;
    using T_PointOfSalesDM::FiscalNumber;
    using T_PointOfSalesDM::DeviceDateTime;
    using T_PointOfSalesDM::LastZNumber;
    using T_PointOfSalesDM::LastZDateTime;
    using T_PointOfSalesDM::EJournalRestart;
    using T_PointOfSalesDM::DocumentOpen;
    using T_PointOfSalesDM::TillOpen;
    using T_PointOfSalesDM::ZInfo;
    using T_PointOfSalesDM::FirmwareVersion;
    using T_PointOfSalesDM::SoftwareVersion;
    using T_PointOfSalesDM::ModelName;
    using T_PointOfSalesDM::DefaultParams;
    using T_PointOfSalesDM::ParamFormKind;
    using T_PointOfSalesDM::PrintWidth;
    using T_PointOfSalesDM::DescriptionWidth;
    using T_PointOfSalesDM::Capabilities;
    using T_PointOfSalesDM::HasPosScale;
    using T_PointOfSalesDM::PluCount;
    using T_PointOfSalesDM::DepartmentCount;
    using T_PointOfSalesDM::PaymentKindCount;
    using T_PointOfSalesDM::CategoryCount;
    using T_PointOfSalesDM::PaymentNameCount;
    using T_PointOfSalesDM::TotalNumber;
    using T_PointOfSalesDM::TotalCount;
    using T_PointOfSalesDM::TotalAmount;
    using T_PointOfSalesDM::Displays;
    using T_PointOfSalesDM::Advertiser;
    using T_PointOfSalesDM::Scale;
    using T_PointOfSalesDM::Drawer;
    using T_PointOfSalesDM::Keyboard;
    using T_PointOfSalesDM::Scanner;
    using T_PointOfSalesDM::Modem;
    using T_PointOfSalesDM::Monitor;
    using T_PointOfSalesDM::CashMachine;
    using T_PointOfSalesDM::Eft1Available;
    using T_PointOfSalesDM::Eft2Available;
    using T_PointOfSalesDM::CallerIdActive;
    using T_PointOfSalesDM::HeaderLines;
    using T_PointOfSalesDM::FooterLines;
    using T_PointOfSalesDM::CommentLines;
    using T_PointOfSalesDM::ReceiptOpen;

    // The driver as the class that declares the field: the driver itself, or
    // its status record, a protected base that only a class derived from the
    // driver reaches.
    template <typename Owner>
    static Owner &Of(T_PointOfSalesDM &driver)
    {
        return driver;
    }
};

template <typename Field, typename Owner>
Field &Planted(T_PointOfSalesDM &driver, Field Owner::*field)
{
    return TPosDriverFields::Of<Owner>(driver).*field;
}

// A test's plant of the receipt-open flag as a device's answer leaves it.
inline void PlantReceiptOpen(T_PointOfSalesDM &driver, quint8 open)
{
    Planted(driver, &TPosDriverFields::ReceiptOpen) = open;
}
