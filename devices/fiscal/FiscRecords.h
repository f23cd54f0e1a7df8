#pragma once

#include <QString>
#include <QtGlobal>

// The records that cross the driver interface by value: a receipt line, the
// customer of an invoice, the receipt context and payment for the receipt
// monitor, the driver's last error and one line of a driver text list. Texts
// are shared on copy; a callee that changes a received record changes its own
// copy only.

// What a receipt line does on the device.
enum class FiscalLineKind : quint8 {
    Sale,
    Refund,
    Void,     // takes back a line sold earlier in the receipt
    Discount,
    Markup,
    Coupon,
};

// One receipt line: sale, refund, void, discount, markup or coupon.
struct TFiscCmdRec
{
    QString Description;    // printed on the line; the department's name with print-mode bit 1
    QString ExtraText;      // second text under the line; kept only with print-mode bit 0
    QString QuantityText;   // "quantity x price" built by the line builder, empty for quantity 1
    QString AdjustmentText; // text of a discount or markup line
    double Quantity = 0.0;
    double Price = 0.0;
    double Value = 0.0;
    QString VatCode;        // a category letter in any lettering, or a rate as a number
    qint32 Department = 0;  // 1-based index into the driver's departments; 0 picks one by VAT
    quint8 VoidsLastLine = 0;
    qint32 DeviceDepartment = 0; // department sent to the device; below 1 the VAT digit is sent
    qint32 SaleTypeId = 0;
    QString SaleTypeText1;
    QString SaleTypeText2;
};

// The customer of an invoice (OpenInvoice); drivers cut each text to the
// device's width.
struct TFiscAccRec
{
    QString SeriesCode;
    QString TaxNumber;
    QString Name;
    QString Occupation;
    QString TradeName;
    QString Address;
    QString TaxOffice;
    QString Phone;
};

// The receipt context handed to the receipt monitor.
struct TFiscSaleRec
{
    QString DocumentKind;
    QString ReceiptNo;
    QString Cashier;
    QString DateTime; // "dd/mm/yyyy HH:nn:ss" of the event
    QString UserId;
    QString CustomerTaxNumber;
    double ReceiptValue = 0.0;
};

// One payment handed to the receipt monitor.
struct TFiscPayRec
{
    double Amount = 0.0;
    QString Name;
};

// What the driver sends to an attached receipt monitor for every receipt event.
struct TMonitorRec
{
    qint32 EventCode = 0; // 100 opened, 101 total, 102 cancelled, 103 payment, 104 finished, else the line kind
    QString Description;
    QString ExtraText;
    QString AdjustmentText;
    double Quantity = 0.0;
    double Price = 0.0;
    double Value = 0.0;
    QString VatCode;
    qint32 Department = 0;
    qint32 DeviceDepartment = 0;
    QString DocumentKind;
    QString ReceiptNo;
    QString Cashier;
    QString DateTime;
    QString UserId;
    QString CustomerTaxNumber;
    double ReceiptValue = 0.0;
    double PaymentAmount = 0.0;
    QString PaymentName;
};

// The driver's last error.
struct TPointOfSalesError
{
    quint8 Failed = 0;
    qint32 Code = 0; // the device's code, or -1 for an error the driver found itself
    QString Text;
};

// One line of a driver text list.
struct TPosLine
{
    QString Text;
    qint32 Style = 1; // 1 normal; 3 and 4 double width
};

// The payment an on-line register reported last, read by the OnPayment handler.
struct TReportedPayment
{
    double Amount = 0.0;
    qint32 Kind = 0;
    QString Name;
};

// One payment name of the device, read or programmed one at a time.
struct TPosPayment
{
    qint32 Number = 0;
    QString Description;
};

// What a fiscal device holder tells about its driver without opening it.
struct TFD_Info
{
    QString ModelName;
    quint8 Mode = 0; // 0 batch cash register, 1 on-line cash register, 2 fiscal printer
    quint8 ParamFormKind = 0;
};
