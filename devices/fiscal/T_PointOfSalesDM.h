#pragma once

#include "EftRecords.h"
#include "FiscRecords.h"
#include "PosCapabilities.h"
#include "PosTables.h"
#include "PosText.h"
#include "PosTransferRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QWidget;
class TDataSet;
class T_CashDrawerDM;
class T_CashScaleDM;
class T_CashTerminalDM;
class T_CustomerDisplayDM;
class T_KeyboardDM;
class T_ModemDM;
class T_MonitorDM;
class T_ScanerDM;
struct TEftTransaction;
enum class TEftLookup;

// The key that hands a driver its settings (T_PointOfSalesDM::Configure): the
// fiscal device holder makes one, once, before Connect; the test support makes
// the tests' own. Anyone else has none to pass: the compiler refuses the call.
class TPosDriverSettingsKey final
{
    friend class T_FiscalDeviceDM;
    friend class TPosDriverTestAccess;
    TPosDriverSettingsKey() = default;

public:
    TPosDriverSettingsKey(const TPosDriverSettingsKey &) = delete;
    TPosDriverSettingsKey &operator=(const TPosDriverSettingsKey &) = delete;
};

// The events a driver raises to its holder, handed over once before Connect
// (SetEvents); a driver runs the ones set.
struct TPosDriverEvents
{
    std::function<void(const QString &code)> OnLookupItem;
    std::function<void(qint32 department)> OnLookupDepartment;
    std::function<void(qint32 kind, double quantity, double price, double value)> OnSaleLine;
    std::function<void(const QString &receiptNo, const QDateTime &dateTime, double total, double paid)>
        OnCloseReceipt;
    std::function<void(const QString &text, const QDateTime &dateTime)> OnCancelReceipt;
    std::function<void(qint32 code, const QString &text, double quantity, double value)> OnTrace;
    std::function<void()> OnSubtotal;
    std::function<void()> OnPayment;
    std::function<void()> OnErrorShown;
    std::function<void(double amount)> OnSubtotalAdjustment;
    std::function<bool(const QString &fileName)> OnEJournalBegin;
    std::function<bool(const QString &line, const QString &fileName)> OnEJournalLine;
    std::function<bool(const QString &text, qint32 zNumber, const QString &fileName, qint32, qint32)>
        OnEJournalStore;
    std::function<bool(qint32 state)> OnEJournalState;
    // The journal transfer of a Z was given up (the argument says why).
    std::function<bool(qint32 reason)> OnZAbort;
    std::function<void(quint8 mode)> OnModeChanged;
    std::function<bool()> OnConfirmStart;
};

// The one interface behind which every fiscal printer, on-line cash register
// and batch cash register is driven. Drivers override the virtual operations
// their device supports; callers use the public operations below them, which
// run the virtual ones. Operations answer true for success and leave the
// reason of a failure in LastError; the driver never shows a message itself.
class T_PointOfSalesDM : public QObject,
                         public TPosReceiptPrinter,
                         public TPosCardTerminal,
                         public TPosDisplayAndDrawer,
                         public TPosReportsAndJournal,
                         public TPosScale,
                         public TPosDeviceTables,
                         public TPosTableTransfers,
                         public TPosDriverRecords,
                         protected TPosDriverStatus,
                         protected TPosDriverEvents
{
    Q_OBJECT
public:
    explicit T_PointOfSalesDM(QObject *parent = nullptr);
    ~T_PointOfSalesDM() override;

    // Attaches the peripherals named by the configuration string and the
    // settings texts when a device has been opened. Filled at start-up by the
    // code that creates the peripheral drivers by model code.
    using PeripheralAttacher = std::function<void(T_PointOfSalesDM &driver)>;
    static void SetPeripheralAttacher(PeripheralAttacher attacher);

    // Lifecycle, run by the device holder.
    bool Connect(const QByteArray &settings, const QString &settings2, const QString &displayKind,
                 const QString &eft1Settings, const QString &advertiserSettings, const QString &cashMachineSettings,
                 const QString &eft2Settings);
    bool Start();
    bool CheckConnection();
    bool Disconnect();

    // Device link and status.
    virtual bool OpenDevice();
    virtual bool StartDevice();
    bool IsConnected() override;
    virtual bool CloseDevice();
    virtual bool ReadDateTime();
    virtual bool ReadFiscalNumber();
    virtual bool ReadReceiptNumbers();
    virtual bool QueryStatus();
    virtual bool ReadDateAndNumbers();
    virtual bool ReadFirmwareVersion();
    virtual bool ReadSoftwareVersion();
    // Table reads; the number comes from the transfer record.
    virtual bool FetchHourTotals();
    virtual bool ReadPluTable();
    virtual bool FetchPluSales();
    bool ReadDepartments() override;
    virtual bool ReadPaymentNames();
    virtual bool FetchSaleTypes();
    virtual bool FetchDepartmentSales();
    virtual bool FetchCategory();
    virtual bool FetchCategorySales();
    bool ReadVatRates(TArrVatData &rates) override;
    virtual bool FetchHeaderLines();
    virtual bool FetchCommentLines();
    // Z records; n 0 is the last Z.
    bool ReadZRecord(qint32 n, TZRecord &record) override;
    bool ReadZRecordRange(qint32 from, qint32 to, TZData &records) override;
    bool ReadZTotalsRecord(qint32 n, TFiscZTotalsRec &totals) override;
    // Reports and device commands.
    virtual bool PrintXReport();
    virtual bool PrintZReport();
    bool CheckEftTerminal() override;
    virtual bool EftBatchClose(qint32 terminal);
    virtual bool PrintXReportNo(qint32 kind);
    virtual bool PrintZReportNo(qint32 kind);
    virtual bool PrintClerkReport(qint32 clerk);
    bool PrintFiscalMemoryByDate(const QDateTime &from, const QDateTime &to) override;
    bool PrintFiscalMemoryByZ(qint32 from, qint32 to) override;
    virtual bool OpenDrawer();
    virtual bool FeedPaper(qint32 lines);
    virtual bool SetClerk(qint32 clerk);
    virtual bool SendClerkName(const QString &name);
    virtual bool SendStatusByte();
    // Programming.
    virtual bool ProgramFooterLines();
    virtual bool SendCommentLines();
    bool ProgramDepartments() override;
    virtual bool ProgramPlu();
    virtual bool ProgramHeader();
    virtual bool SetDateTime(const QDateTime &dateTime);
    bool ProgramVatRates(const TArrVatData &rates) override;
    virtual bool SetMode(qint32 mode);
    virtual bool FetchPaymentName(TPosPayment &payment);
    virtual bool ProgramPaymentName(const TPosPayment &payment);
    virtual bool EmitBarcode(const QString &data, const QString &height, const QString &textPosition,
                             const QString &option, const QString &type);
    virtual bool EmitQrCode(const QString &text, const QString &size);
    virtual bool PrepareCoupon(const QString &text);
    virtual bool PrintCouponText(const QString &text);
    virtual bool FinishCoupon();
    virtual bool ProgramHeaderBlock();
    // The receipt.
    virtual bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3);
    virtual bool OpenInvoice(const TFiscAccRec &account);
    // Prints one receipt line of the kind as it is. The base refuses every kind
    // but a coupon, which it sends as a discount.
    virtual bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line);
    virtual bool PrintTotal(const QString &receiptRef, double total);
    virtual bool EndTextDocument();
    virtual bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                         const QString &text2, bool useDefaultNames, double amount);
    virtual bool OpenCollection(const QString &documentNo, const QString &seriesAndNumber, double amount);
    virtual bool EndCollection();
    virtual bool EndReceipt();
    virtual bool CutPaper();
    virtual bool CloseReceiptCash();
    virtual bool CancelReceipt();
    virtual bool Subtotal(double amount);
    virtual bool SubtotalDiscount(const QString &text, double amount);
    virtual bool PrintTextLine(const QString &text, quint8 style);
    virtual bool PrintHeaderLines();
    virtual bool PrintFooterLines();
    // Batch-register transfers.
    virtual bool BuildPluFile();
    virtual qint32 SendPluFile(const PosTransferLog &log);
    virtual bool FillPluRecord(TDataSet &itemPrices);
    virtual bool PrepareSalesRead();
    virtual qint32 ReadSales(const PosTransferLog &log);
    virtual bool EndSalesTransfer();
    virtual bool GetZRecord(qint32 n, TZRecord &record);
    virtual bool GetZRecordRange(qint32 from, qint32 to, TZData &records);
    bool ReadZTotals(qint32 n, TFiscZTotalsRec &totals) override;
    // The device total TotalNumber into TotalCount and TotalAmount.
    virtual bool ReadDeviceTotals();
    // The totals of clerk DepRec.Number into DepRec's name and first figures;
    // ReadClerks reads the same by default.
    virtual bool ReadClerkTotals();
    virtual bool ReadClerks();
    // The device's own display and text fitting.
    virtual bool SetDisplayScrollMessage(const QString &message, const QString &text2);
    virtual bool DisplayText(int line, const QString &text);
    // The text trimmed and fitted to PrintWidth (half for styles 3 and 4):
    // alignment 0 left, 1 right, 2 centred; any other leaves it trimmed.
    virtual QString FormatTextLine(const QString &text, quint8 style, int alignment);

    // Receipt operations for the callers.
    bool BeginReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool BeginInvoice(const TFiscAccRec &account) override;
    // Normalises a copy of the line (VAT letter, department, quantity, price)
    // and sends it with SendLine; a coupon goes to SendLine as it is.
    bool BuildAndSendLine(FiscalLineKind kind, TFiscCmdRec line) override;
    bool VoidReceipt() override;
    bool PrintReceiptTotal(const QString &receiptRef, double total) override;
    bool AddPayment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                    const QString &text2, bool useDefaultNames, double amount) override;
    bool ShowSubtotal(double paid, double subtotal) override;
    bool DiscountTotal(const QString &text, double amount) override;
    bool FinishReceipt() override;
    bool FinishReceiptInCash() override;
    bool CloseNonFiscal() override;
    bool CutReceipt() override;
    bool PrintComment(const QString &text, quint8 style) override;
    bool RegisterCollection(const QString &documentNo, const QString &seriesAndNumber,
                            double amount) override;
    bool CloseCollection() override;
    // Prepares a coupon slip, asks for its insertion and prints it: 6 when
    // printed, 7 when the device failed, else the user's answer.
    int PrintCoupon(const QString &text, const QString &title) override;
    bool PrintBarcode(const QString &data, const QString &height, const QString &textPosition,
                      const QString &option, const QString &type) override;
    bool PrintQrCode(const QString &text, const QString &size) override;

    // Reports and device commands for the callers.
    bool RunXReport() override;
    bool RunZReport() override;
    bool RunXReportNo(qint32 n) override;
    bool RunZReportNo(qint32 n) override;
    bool RunClerkReport(qint32 clerk) override;
    bool CloseEftBatch(qint32 terminal) override;
    bool OpenCashDrawer() override;
    bool AdvancePaper(qint32 lines) override;
    bool SelectClerk(qint32 clerk) override;
    bool SetClerkName(const QString &name) override;
    bool SetFooterText(const QString &text) override;
    bool SetCommentText(const QString &text) override;
    bool SetDeviceMode(qint32 mode) override;
    bool RefreshCounters() override;
    bool RefreshState() override;
    bool CheckStatus() override;

    // Table transfers; the caller sets the number in the transfer record first
    // (SetItemRecord, SetDepartmentRecord, SetPaymentRecord, SetHourRecord).
    bool ReadDepartment() override;
    bool ReadDepartmentSales() override;
    bool ReadCategory() override;
    bool ReadCategorySales() override;
    bool ReadPlu() override;
    bool ReadPluSales() override;
    bool ReadHourTotals() override;
    bool ReadPaymentName() override;
    bool ReadSaleTypes() override;
    bool LoadVatRates(TArrVatData &rates) override;
    bool GetPaymentName(TPosPayment &payment) override;
    bool PutPaymentName(const TPosPayment &payment) override;
    bool WriteDepartment() override;
    bool WritePlu() override;
    bool BeginItemTransfer() override;
    qint32 SendItemTransfer(const PosTransferLog &log) override;
    bool AddTransferItem(TDataSet &itemPrices) override;
    bool BeginSalesTransfer() override;
    qint32 ReceiveSales(const PosTransferLog &log) override;

    // Look-ups in the driver's tables.
    double GetVatRate(QChar letter) const override;
    QChar ConvertVatLetter(QChar letter, QChar templateLetter) const override;
    QChar GetVatLetterOfRate(QChar templateLetter, double rate) const override;
    QChar GetDepartmentVatLetter(qint32 department, QChar templateLetter) const override;
    qint32 FindVatDepartment(QChar letter) const override;
    QString GetSaleTypeCode(qint32 saleTypeId) const override;
    qint32 GetNextZNumber() const override;
    QString GetNextReceiptNo(bool refresh) override;
    QString GetLastReceiptNo(bool refresh) override;
    bool HasLastReceiptTime() const override;
    QDateTime GetLastReceiptTime() const override;
    QDateTime GetDeviceDateTime() const override;
    bool IsReceiptOpen() const override;
    quint8 GetPrintMode() const override;
    void SetPrintMode(quint8 mode) override;
    void SetPrintModeFlags(qint32 flags) override;
    // PrintWidth underscores.
    QString GetUnderline() const;

    // Customer displays.
    bool ShowTillState() override;
    bool SetCustomerDisplaysState(quint8 state) override;
    bool WriteDisplayLine(int line, const QString &text, int flag) override;
    bool ShowOnCustomerDisplays(const QString &text1, const QString &text2, int flag) override;
    bool RestoreCustomerDisplays() override;
    bool ShowIdleMessage(const QString &message, const QString &text) override;
    bool ShowAmountOnDisplays(const QString &label, double amount) override;
    bool ShowSaleLineOnDisplays(const QString &description, double value, double price,
                                double quantity) override;

    // Peripheral attachment from the configuration string (Params) and the
    // settings texts. Each replaces the module of its place as the configured
    // model asks; connect opens the module created. A model whose driver the
    // peripheral registry does not hold attaches nothing and is traced.
    void AttachDisplay(int place, bool connect, const QByteArray &text);
    void AttachScale(bool connect, const QByteArray &descriptor);
    void AttachKeyboard(bool connect, const QByteArray &descriptor);
    void AttachScanner(bool connect, const QByteArray &descriptor);
    void AttachDrawer(bool connect, const QByteArray &descriptor);
    void AttachCashMachine(bool connect, const QString &settings);
    void AttachModem(bool connect, const QByteArray &descriptor);
    void AttachMonitor(bool connect, const QByteArray &descriptor);
    void ShowAdvertiser(bool connect, const QString &settings);
    // An empty text or one whose third field is anything but "0" leaves the
    // card terminal available.
    void AttachEftTerminal1(bool connect, const QString &settings);
    void AttachEftTerminal2(bool connect, const QString &settings);

    // Operations on the attached peripherals.
    // The weight of the item in ItemRec from the scale; LastError's text is the
    // scale's message. False without a scale, LastError untouched.
    bool ReadScaleWeight() override;
    bool ReadWeight(double &weight, QString &message, double unitPrice, const QString &itemText) override;
    bool GetEftDevInfo(TEFTDevInfo &info) override;
    // A card sale on terminal 1 or 2 through the card-terminal dialog; true only
    // when approved.
    bool EftPayment(qint32 terminal, const TEFTInput &input, TEFTReplyRec &reply) override;
    bool EftType9Transaction(qint32 terminal, const TEFTInput &input, TEFTReplyRec &reply) override;
    // Asks card terminal 1 or 2 whether the transaction of the reference (the
    // one the payment was sent with), for amount, was made; Unknown without an
    // answer about that transaction.
    TEftLookup EftTransactionTaken(qint32 terminal, const QString &reference, double amount) override;
    bool IsEftAvailable(qint32 terminal) const override;
    void SendToMonitor(qint32 eventCode, const TFiscCmdRec &line, const TFiscSaleRec &sale,
                       const TFiscPayRec &payment) override;
    bool ShowLineOnScreenDisplay(qint32 line, qint32 kind, const QString &description, const QString &code,
                                 const QString &header, double total, double value, double price,
                                 double quantity) override;

    // Text trace, kept while DebugMode is set and written to "FISC%4.4d.DBG".
    void TraceLine(const QString &caption, const QString &text, int direction);
    void TraceText(const QString &text) override;
    void FlushTrace() override;
    static QString EscapeForTrace(const QByteArray &bytes);

    // The settings; Configure is the holder's hand-over before Connect.
    const TPosDriverSettings &Settings() const override { return m_settings; }
    void Configure(const TPosDriverSettings &settings, const TPosDriverSettingsKey &) { m_settings = settings; }

    // The holder's tables, handed over before Connect.
    const TArrVatData &GetVatRates() const override { return VatRates; }
    void SetVatRates(TArrVatData rates) override { VatRates = std::move(rates); }
    const TArrSaleTypes &GetSaleTypes() const override { return SaleTypes; }
    void SetSaleTypes(TArrSaleTypes saleTypes) override { SaleTypes = std::move(saleTypes); }
    const TArrDepData &GetDepartments() const override { return Departments; }
    void SetDepartments(TArrDepData departments) override { Departments = std::move(departments); }

    // The holder's events, handed over before Connect. ReplaceErrorShown points
    // the error event elsewhere for a while and answers the one it replaced.
    const TPosDriverEvents &Events() const { return *this; }
    void SetEvents(TPosDriverEvents events) { static_cast<TPosDriverEvents &>(*this) = std::move(events); }
    std::function<void()> ReplaceErrorShown(std::function<void()> handler)
    {
        return std::exchange(OnErrorShown, std::move(handler));
    }
    // The sales window's answer to the driver's data requests; none leaves them unanswered.
    const std::function<void(qint32 kind, TRequestData &data)> &RequestDataHandler() const { return OnRequestData; }
    void SetRequestDataHandler(std::function<void(qint32 kind, TRequestData &data)> handler)
    {
        OnRequestData = std::move(handler);
    }

    // The transfer records: set before the operation that takes them (a table
    // transfer, a weighing, the answer of an item look-up), read after it.
    const TOnlineItemRec &GetItemRecord() const override { return ItemRec; }
    void SetItemRecord(TOnlineItemRec item) override { ItemRec = std::move(item); }
    const TFiscDepRec &GetDepartmentRecord() const override { return DepRec; }
    void SetDepartmentRecord(TFiscDepRec department) override { DepRec = std::move(department); }
    const TPayData &GetPaymentRecord() const override { return PayRec; }
    void SetPaymentRecord(TPayData payment) override { PayRec = std::move(payment); }
    const TFiscHourRec &GetHourRecord() const override { return HourRec; }
    void SetHourRecord(TFiscHourRec hour) override { HourRec = std::move(hour); }
    const TReportedPayment &GetReportedPayment() const override { return ReportedPayment; }
    void SetReportedPayment(TReportedPayment payment) override { ReportedPayment = std::move(payment); }

    // The clerk the next clerk operation is for; the device is not told.
    qint32 GetClerkNumber() const override { return Clerk; }
    void SetClerkNumber(qint32 clerk) override { Clerk = clerk; }
    // A holder that closed the receipt itself clears the driver's flag.
    void MarkReceiptClosed() override { ReceiptOpen = 0; }

    // The driver's state as its operations and the device's answers leave it.
    const TPosDriverStatus &Status() const override { return *this; }
    // The sales window's reads, until it reads the record.
    const TPointOfSalesError &GetLastError() const { return LastError; }
    const QString &GetModelName() const { return ModelName; }
    qint32 GetPrintWidth() const { return PrintWidth; }
    qint32 GetCapabilities() const { return Capabilities; }

    // The attached peripherals (null where none is attached); their own
    // operations drive them. A place outside the displays has none.
    static constexpr int DisplayPlaces = 5;
    T_CustomerDisplayDM *GetDisplay(int place) const
    {
        return place >= 0 && place < int(Displays.size()) ? Displays[std::size_t(place)].get() : nullptr;
    }
    QWidget *GetAdvertiser() const { return Advertiser.get(); }
    T_CashScaleDM *GetScale() const { return Scale.get(); }
    T_CashDrawerDM *GetDrawer() const { return Drawer.get(); }
    T_KeyboardDM *GetKeyboard() const { return Keyboard.get(); }
    T_ScanerDM *GetScanner() const { return Scanner.get(); }
    T_ModemDM *GetModem() const { return Modem.get(); }
    T_MonitorDM *GetMonitor() const { return Monitor.get(); }
    T_CashTerminalDM *GetCashMachine() const { return CashMachine.get(); }
    // The receipt texts. The holder hands over the header and the footer
    // before Connect; SetFooterText and SetCommentText also send them.
    const TPosText &GetHeaderLines() const { return HeaderLines; }
    void SetHeaderLines(const QString &text) override { HeaderLines.SetText(text); }
    const TPosText &GetFooterLines() const { return FooterLines; }
    void SetFooterLines(const QString &text) override { FooterLines.SetText(text); }
    const TPosText &GetCommentLines() const { return CommentLines; }

protected:
    // 0 the device's own display, 1 on-screen, 2 and 3 external, 4 the maker's screen display.
    std::array<std::unique_ptr<T_CustomerDisplayDM>, DisplayPlaces> Displays;
    std::unique_ptr<QWidget> Advertiser;
    std::unique_ptr<T_CashScaleDM> Scale;
    std::unique_ptr<T_CashDrawerDM> Drawer;
    std::unique_ptr<T_KeyboardDM> Keyboard;
    std::unique_ptr<T_ScanerDM> Scanner;
    std::unique_ptr<T_ModemDM> Modem;
    std::unique_ptr<T_MonitorDM> Monitor;
    std::unique_ptr<T_CashTerminalDM> CashMachine;
    TPosText HeaderLines{this};
    TPosText FooterLines{this};
    TPosText CommentLines{this};

    TPosDriverSettings m_settings;
    // The holder's tables: VAT rates by category, sale types, departments.
    TArrVatData VatRates;
    TArrSaleTypes SaleTypes;
    TArrDepData Departments;
    // The transfer records: the item, department, payment kind and hour an operation reads or writes.
    TOnlineItemRec ItemRec;
    TFiscDepRec DepRec;
    TPayData PayRec;
    TFiscHourRec HourRec;
    // The payment an on-line register reported with its payment event.
    TReportedPayment ReportedPayment;
    qint32 Clerk = 1;
    std::function<void(qint32 kind, TRequestData &data)> OnRequestData;

private:
    bool runEftTransaction(qint32 terminal, qint32 mode, const TEFTInput &input, TEFTReplyRec &reply);
    // The connection settings of card terminal 1 or 2, as the dialog and the look-up take them.
    TEftTransaction eftTerminal(qint32 terminal) const;

    // The displays that take part in the display operations: attached and in
    // a state other than closed (0) and port error (2).
    template<typename Fn>
    void forEachTakingPartDisplay(Fn &&fn);
    bool displaysFollowState() const { return m_settings.Mode == 1 || m_settings.Mode == 2; }
};
