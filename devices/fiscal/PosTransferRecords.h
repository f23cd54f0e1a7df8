#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// The records a driver fills when it reads tables and reports from the device,
// and the ones it hands back and forth with the holder and the sales window.

// The driver's item record: the answer to an on-line register's item request,
// and the PLU the job language reads or programs.
struct TOnlineItemRec
{
    quint8 Found = 0;
    QString Code;        // at most 15 characters
    QString Description; // at most 39 characters
    qint32 ItemId = 0;
    qint32 PriceId = 0;
    qint32 ItemTypeId = 0;
    double Price = 0.0;
    qint32 BarcodeKind = 0;
    double Quantity = 0.0;
    double Value = 0.0;
    double AnswerPrice = 0.0;
    QString VatCode;       // at most 3 characters
    QString DeviceVatCode; // at most 3 characters
    double VatRate = 0.0;
    qint32 Department = 0;
    qint32 PluNumber = 0;
    qint32 PluFlags = 0;
    double SoldQuantity = 0.0;
    double SoldAmount = 0.0;
    double SoldQuantity2 = 0.0;
    double SoldAmount2 = 0.0;
    double Weight = 0.0; // the weight last read from the POS scale
    qint32 Points = 0;
};

// One block of department or category figures.
struct TFiscDepFigures
{
    double Quantity = 0.0; // 3 decimals
    double Amount1 = 0.0;  // 2 decimals
    double Amount2 = 0.0;  // 2 decimals
    double Amount3 = 0.0;
    qint32 Count = 0;
};

// The department and category record of the driver.
struct TFiscDepRec
{
    qint32 Number = 0; // the department or category to read, set by the caller
    QString Name;      // at most 19 characters
    double Unused = 0.0;
    TFiscDepFigures Figures1;
    TFiscDepFigures Figures2;
    double FurtherAmount = 0.0;
    qint32 VatIndex = 0;
    qint32 Attribute = 0;
    // The department's two status codes, for registers that keep them.
    qint32 Code1 = 0;
    qint32 Code2 = 0;
};

// Hourly sales.
struct TFiscHourRec
{
    qint32 Hour = 0; // 1 to 24, set by the caller
    qint32 Count = 0;
    double Amount = 0.0;
};

// The figures of the last Z report; the drivers settle the per-VAT figures.
struct TFiscZInfoRec
{
    qint32 ZNumber = 0;
    QDateTime ZDateTime;
    qint32 Counter1 = 0;
    qint32 Counter2 = 0;
    QList<double> VatFigures;
};

// The totals of one Z report as the device keeps them in its fiscal memory.
struct TFiscZTotalsRec
{
    qint32 ZNumber = 0;
    QDateTime ZDateTime;
    qint32 ReceiptCount = 0;
    double VatA = 0.0;
    double VatB = 0.0;
    double VatC = 0.0;
    double VatD = 0.0;
    double TaxableABCD = 0.0;
    double TaxableE = 0.0;
    qint32 FiscalMemoryDisconnections = 0;
    qint32 PrinterDisconnections = 0;
};

// One Z report's identification as the device keeps it.
struct TZRecord
{
    qint32 ZNumber = 0;
    QDateTime ZDateTime;
    QString Text1; // at most 40 characters
    QString Text2; // at most 40 characters
};
using TZData = QList<TZRecord>;

// One entry of data a driver asks the sales window for (kind 1: today's
// payments by payment kind).
struct TRequestItem
{
    QString Name; // at most 40 characters
    double Value = 0.0;
};
using TRequestData = QList<TRequestItem>;
