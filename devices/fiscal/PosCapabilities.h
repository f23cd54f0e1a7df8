#pragma once

#include "FiscRecords.h"
#include "PosDriverRecords.h"
#include "PosTables.h"
#include "PosTransferRecords.h"

#include <QDateTime>
#include <QString>

class TDataSet;
struct TEFTDevInfo;
struct TEFTInput;
struct TEFTReplyRec;
enum class TEftLookup;

// The faces of a fiscal device by capability. Every driver has all of them
// (T_PointOfSalesDM implements them over its virtual operations); a caller
// holds the face of what it uses. Operations answer true for success and
// leave the reason of a failure in the driver's LastError. No face owns the
// driver: it is never deleted through one. devices/README.md lists who holds
// which.

// Printing a receipt, an invoice or a collection, and the device's receipt
// numbers and state around it.
class TPosReceiptPrinter
{
public:
    virtual bool IsConnected() = 0;
    virtual bool BeginReceipt(const QString &taxNumber, const QString &customerName,
                              const QString &text3) = 0;
    virtual bool BeginInvoice(const TFiscAccRec &account) = 0;
    virtual bool BuildAndSendLine(FiscalLineKind kind, TFiscCmdRec line) = 0;
    virtual bool VoidReceipt() = 0;
    virtual bool PrintReceiptTotal(const QString &receiptRef, double total) = 0;
    virtual bool AddPayment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                            const QString &text2, bool useDefaultNames, double amount) = 0;
    virtual bool ShowSubtotal(double paid, double subtotal) = 0;
    virtual bool DiscountTotal(const QString &text, double amount) = 0;
    virtual bool FinishReceipt() = 0;
    virtual bool FinishReceiptInCash() = 0;
    virtual bool CloseNonFiscal() = 0;
    virtual bool CutReceipt() = 0;
    virtual bool PrintComment(const QString &text, quint8 style) = 0;
    virtual bool RegisterCollection(const QString &documentNo, const QString &seriesAndNumber,
                                    double amount) = 0;
    virtual bool CloseCollection() = 0;
    // 6 when printed, 7 when the device failed, else the user's answer.
    virtual int PrintCoupon(const QString &text, const QString &title) = 0;
    virtual bool PrintBarcode(const QString &data, const QString &height, const QString &textPosition,
                              const QString &option, const QString &type) = 0;
    virtual bool PrintQrCode(const QString &text, const QString &size) = 0;
    virtual bool AdvancePaper(qint32 lines) = 0;
    virtual bool SelectClerk(qint32 clerk) = 0;
    virtual bool SetClerkName(const QString &name) = 0;
    virtual bool SetFooterText(const QString &text) = 0;
    virtual bool SetCommentText(const QString &text) = 0;
    virtual bool RefreshCounters() = 0;
    virtual bool RefreshState() = 0;
    virtual bool CheckStatus() = 0;
    virtual QString GetNextReceiptNo(bool refresh) = 0;
    virtual QString GetLastReceiptNo(bool refresh) = 0;
    virtual bool HasLastReceiptTime() const = 0;
    virtual QDateTime GetLastReceiptTime() const = 0;
    // The device's clock as last read.
    virtual QDateTime GetDeviceDateTime() const = 0;
    // A receipt or a document is open on the device.
    virtual bool IsReceiptOpen() const = 0;
    // A holder that closed the receipt itself clears the driver's flag.
    virtual void MarkReceiptClosed() = 0;
    // 0 lines go to the fiscal receipt; 1 or 2 the document is printed as plain text lines.
    virtual quint8 GetPrintMode() const = 0;
    virtual void SetPrintMode(quint8 mode) = 0;
    // Bit 0 keeps a line's ExtraText, bit 1 prints the department's name as its description.
    virtual void SetPrintModeFlags(qint32 flags) = 0;
    // The device's own mode (the key position of a register).
    virtual bool SetDeviceMode(qint32 mode) = 0;

protected:
    ~TPosReceiptPrinter() = default;
};

// The attached card terminals 1 and 2.
class TPosCardTerminal
{
public:
    // A card sale through the card-terminal dialog; true only when approved.
    virtual bool EftPayment(qint32 terminal, const TEFTInput &input, TEFTReplyRec &reply) = 0;
    virtual bool EftType9Transaction(qint32 terminal, const TEFTInput &input, TEFTReplyRec &reply) = 0;
    // Whether the transaction of the reference, for amount, was made; Unknown
    // without an answer about that transaction.
    virtual TEftLookup EftTransactionTaken(qint32 terminal, const QString &reference, double amount) = 0;
    virtual bool GetEftDevInfo(TEFTDevInfo &info) = 0;
    virtual bool CloseEftBatch(qint32 terminal) = 0;
    virtual bool CheckEftTerminal() = 0;
    // Card terminal 1 or 2 may be used.
    virtual bool IsEftAvailable(qint32 terminal) const = 0;

protected:
    ~TPosCardTerminal() = default;
};

// The customer displays, the on-screen display, the receipt monitor and the
// cash drawer.
class TPosDisplayAndDrawer
{
public:
    virtual bool ShowTillState() = 0;
    virtual bool SetCustomerDisplaysState(quint8 state) = 0;
    virtual bool WriteDisplayLine(int line, const QString &text, int flag) = 0;
    virtual bool ShowOnCustomerDisplays(const QString &text1, const QString &text2, int flag) = 0;
    virtual bool RestoreCustomerDisplays() = 0;
    virtual bool ShowIdleMessage(const QString &message, const QString &text) = 0;
    virtual bool ShowAmountOnDisplays(const QString &label, double amount) = 0;
    virtual bool ShowSaleLineOnDisplays(const QString &description, double value, double price,
                                        double quantity) = 0;
    virtual bool ShowLineOnScreenDisplay(qint32 line, qint32 kind, const QString &description,
                                         const QString &code, const QString &header, double total,
                                         double value, double price, double quantity) = 0;
    virtual void SendToMonitor(qint32 eventCode, const TFiscCmdRec &line, const TFiscSaleRec &sale,
                               const TFiscPayRec &payment) = 0;
    virtual bool OpenCashDrawer() = 0;

protected:
    ~TPosDisplayAndDrawer() = default;
};

// The X, Z and clerk reports, the fiscal memory and the Z records.
class TPosReportsAndJournal
{
public:
    virtual bool RunXReport() = 0;
    virtual bool RunZReport() = 0;
    virtual bool RunXReportNo(qint32 n) = 0;
    virtual bool RunZReportNo(qint32 n) = 0;
    virtual bool RunClerkReport(qint32 clerk) = 0;
    // The clerk the next clerk operation is for; the device is not told.
    virtual qint32 GetClerkNumber() const = 0;
    virtual void SetClerkNumber(qint32 clerk) = 0;
    virtual bool PrintFiscalMemoryByDate(const QDateTime &from, const QDateTime &to) = 0;
    virtual bool PrintFiscalMemoryByZ(qint32 from, qint32 to) = 0;
    // n 0 is the last Z.
    virtual bool ReadZRecord(qint32 n, TZRecord &record) = 0;
    virtual bool ReadZRecordRange(qint32 from, qint32 to, TZData &records) = 0;
    virtual bool ReadZTotalsRecord(qint32 n, TFiscZTotalsRec &totals) = 0;
    virtual qint32 GetNextZNumber() const = 0;

protected:
    ~TPosReportsAndJournal() = default;
};

// The POS scale attached to the device.
class TPosScale
{
public:
    // The weight of the item in the driver's item record.
    virtual bool ReadScaleWeight() = 0;
    // A weight as the scale gives it; false without a scale.
    virtual bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) = 0;

protected:
    ~TPosScale() = default;
};

// The tables a holder hands its driver before Connect (VAT rates by category,
// sale types, departments) and the receipt texts, with the look-ups in them.
class TPosDeviceTables
{
public:
    virtual const TArrVatData &GetVatRates() const = 0;
    virtual void SetVatRates(TArrVatData rates) = 0;
    virtual const TArrSaleTypes &GetSaleTypes() const = 0;
    virtual void SetSaleTypes(TArrSaleTypes saleTypes) = 0;
    virtual const TArrDepData &GetDepartments() const = 0;
    virtual void SetDepartments(TArrDepData departments) = 0;
    virtual void SetHeaderLines(const QString &text) = 0;
    virtual void SetFooterLines(const QString &text) = 0;
    virtual double GetVatRate(QChar letter) const = 0;
    virtual QChar ConvertVatLetter(QChar letter, QChar templateLetter) const = 0;
    virtual QChar GetVatLetterOfRate(QChar templateLetter, double rate) const = 0;
    virtual QChar GetDepartmentVatLetter(qint32 department, QChar templateLetter) const = 0;
    virtual qint32 FindVatDepartment(QChar letter) const = 0;
    virtual QString GetSaleTypeCode(qint32 saleTypeId) const = 0;

protected:
    ~TPosDeviceTables() = default;
};

// The device's own tables read and written a row at a time, its VAT rates and
// departments as a whole, the Z totals, and the batch registers' item and
// sales transfers. The transfer record of a row is set before the operation
// that takes it and read after it (fiscal/PosTransferSelect.h sets the number
// alone).
class TPosTableTransfers
{
public:
    virtual const TOnlineItemRec &GetItemRecord() const = 0;
    virtual void SetItemRecord(TOnlineItemRec item) = 0;
    virtual const TFiscDepRec &GetDepartmentRecord() const = 0;
    virtual void SetDepartmentRecord(TFiscDepRec department) = 0;
    virtual const TPayData &GetPaymentRecord() const = 0;
    virtual void SetPaymentRecord(TPayData payment) = 0;
    virtual const TFiscHourRec &GetHourRecord() const = 0;
    virtual void SetHourRecord(TFiscHourRec hour) = 0;
    virtual const TReportedPayment &GetReportedPayment() const = 0;
    virtual void SetReportedPayment(TReportedPayment payment) = 0;
    virtual bool ReadDepartment() = 0;
    virtual bool ReadDepartmentSales() = 0;
    virtual bool ReadCategory() = 0;
    virtual bool ReadCategorySales() = 0;
    virtual bool ReadPlu() = 0;
    virtual bool ReadPluSales() = 0;
    virtual bool ReadHourTotals() = 0;
    virtual bool ReadPaymentName() = 0;
    virtual bool ReadSaleTypes() = 0;
    virtual bool LoadVatRates(TArrVatData &rates) = 0;
    virtual bool GetPaymentName(TPosPayment &payment) = 0;
    virtual bool PutPaymentName(const TPosPayment &payment) = 0;
    virtual bool WriteDepartment() = 0;
    virtual bool WritePlu() = 0;
    // The whole tables, as the station's programming reads and writes them.
    virtual bool ReadVatRates(TArrVatData &rates) = 0;
    virtual bool ProgramVatRates(const TArrVatData &rates) = 0;
    virtual bool ReadDepartments() = 0;
    virtual bool ProgramDepartments() = 0;
    // The Z totals of Z number n.
    virtual bool ReadZTotals(qint32 n, TFiscZTotalsRec &totals) = 0;
    virtual bool BeginItemTransfer() = 0;
    virtual qint32 SendItemTransfer(const PosTransferLog &log) = 0;
    virtual bool AddTransferItem(TDataSet &itemPrices) = 0;
    virtual bool BeginSalesTransfer() = 0;
    virtual qint32 ReceiveSales(const PosTransferLog &log) = 0;

protected:
    ~TPosTableTransfers() = default;
};

// The driver's records and its trace: its state, its settings, the text trace
// kept while DebugMode is set.
class TPosDriverRecords
{
public:
    virtual const TPosDriverStatus &Status() const = 0;
    virtual const TPosDriverSettings &Settings() const = 0;
    virtual void TraceText(const QString &text) = 0;
    virtual void FlushTrace() = 0;

protected:
    ~TPosDriverRecords() = default;
};
