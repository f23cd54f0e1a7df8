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

inline TPosDriverEdit<TPosDriverSettings> EditSettings(T_PointOfSalesDM &driver)
{
    return {driver.Settings(), [&driver](TPosDriverSettings &&settings) { driver.Configure(settings); }};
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

// A test's plant of the receipt-open flag as a device's answer leaves it.
inline void PlantReceiptOpen(T_PointOfSalesDM &driver, quint8 open)
{
    struct Inside : T_PointOfSalesDM
    {
        static quint8 T_PointOfSalesDM::*Flag() { return &Inside::ReceiptOpen; }
    };
    driver.*Inside::Flag() = open;
}
