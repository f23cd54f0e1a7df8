#pragma once

#include "PosCapabilities.h"

#include <utility>

// The row a table operation is for, set in the driver's transfer record before
// the read or write: the number (or hour) changes, the rest of the record stays
// as the driver left it.

inline void SelectPluNumber(TPosTableTransfers &driver, qint32 number)
{
    TOnlineItemRec item = driver.GetItemRecord();
    item.PluNumber = number;
    driver.SetItemRecord(std::move(item));
}

inline void SelectDepartmentNumber(TPosTableTransfers &driver, qint32 number)
{
    TFiscDepRec department = driver.GetDepartmentRecord();
    department.Number = number;
    driver.SetDepartmentRecord(std::move(department));
}

inline void SelectPaymentNumber(TPosTableTransfers &driver, qint32 number)
{
    TPayData payment = driver.GetPaymentRecord();
    payment.Number = number;
    driver.SetPaymentRecord(std::move(payment));
}

inline void SelectHour(TPosTableTransfers &driver, qint32 hour)
{
    TFiscHourRec record = driver.GetHourRecord();
    record.Hour = hour;
    driver.SetHourRecord(std::move(record));
}
