#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The tables a holder hands to its driver. VAT rates, departments and payment
// kinds are numbered from 1: element 0 is never used. Sale types start at 0.

// Element n is the rate (percent) of VAT category n.
using TArrVatData = QList<double>;

struct TDepData
{
    qint32 VatIndex = 0;     // VAT category, 1-based index into TArrVatData; 0 none
    QString Name;            // at most 19 characters
    quint8 DefaultForVat = 0; // the department to use for its VAT category
};
using TArrDepData = QList<TDepData>;

struct TSaleTypeData
{
    qint32 DeviceCode = 0; // the code the device knows the sale type by
    QString Name;          // at most 19 characters
    qint32 SaleTypeId = 0; // matched against TFiscCmdRec::SaleTypeId
};
using TArrSaleTypes = QList<TSaleTypeData>;

struct TPayData
{
    qint32 Number = 0;
    QString Name; // at most 19 characters
};
using TArrPayData = QList<TPayData>;
