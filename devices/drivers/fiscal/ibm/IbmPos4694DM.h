#pragma once

#include "PosFiscalPrinter.h"

#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/station/models/TerminalKeyboard.h"

#include <QString>

#include <array>
#include <memory>

class TIBMPos4694DM;

// The terminal keyboard as the parameter dialog sees it: its key and input
// handlers are the driver's until the dialog puts its own in place.
class TIbmTerminalKeyboard final : public TTerminalKeyboard
{
public:
    int KeyboardNumber() const override { return Keyboard ? Keyboard->Subtype : 0; }
    TPosKeyboard *Keyboard = nullptr;
};

// The IBM 4694 terminal used as a fiscal printer (code 108): receipts on its
// SureMark printer through the IBM POS object layer, its displays behind the
// customer-display interface, card swipes and barcodes typed into the sales
// window, terminal keys posted to it as key events.
class TIBMPos4694DM : public T_PointOfSalesDM, public TTerminalKeyboardOwner
{
    Q_OBJECT
public:
    static constexpr qint64 DeviceSearchMs = 10000;

    explicit TIBMPos4694DM(QObject *parent = nullptr);
    ~TIBMPos4694DM() override;

    bool OpenDevice() override;
    bool StartDevice() override;
    bool IsConnected() override;
    bool CloseDevice() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool ReadFirmwareVersion() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool ProgramHeader() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CutPaper() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool DisplayText(int line, const QString &text) override;

    TTerminalKeyboard *PosKeyboard() override;
    QString BuildDeviceReport() override;

    virtual QString FormatFiscalNumber(const QString &text) const;
    virtual QString FormatItemText(const TFiscCmdRec &line) const;
    virtual void PrinterStatusChanged(quint8 handle, qint32 status, qint32 lParam);

    void onPOSSysOnLine(qint32 position, qint32 port, qint32 deviceNumber, qint32 deviceType, qint32 subtype);
    void onPosMSRDataAvail(const QString &text);
    void BarcodeRead(const QString &text);
    void KeyPressed(quint8 handle, quint8 key, qint32 flags);
    bool AdjustSubtotal(qint32 kind, const QString &text, double amount);
    bool ReadPrinterStatus(TPosFiscalPrinter::TStatusRecord &record);
    bool CheckResult(qint32 code);
    QString DeviceReportLine(const QString &name, const TPosDevice *device) const;

    // The card's first track in the key sender's notation, in which "+5" and
    // "+6" are the shifted digits "%" and "^"; empty without a CR.
    static QString CardKeySequence(const QString &text);
    // The sequence as the characters the keys give.
    static QString TypedText(const QString &sequence);
    // The error table's text of a printer result.
    static QString ResultText(qint32 code);
    // Hundredths, half away from zero.
    static qint64 Hundredths(double value);

    QString DeviceListing;
    std::array<TPosDisplay *, 10> PosDisplays{};
    TPosKeyboard *PosKeyboardDevice = nullptr;
    TPosMSR *CardReader = nullptr;
    TPosScanner *BarcodeScanner = nullptr;
    std::unique_ptr<TPosSystem> PosSystem;
    quint8 VatRatesSent = 0;
    qint32 TillNumber = 1;
    qint32 PrintOptions = 0;
    qint32 PrinterModel = 0;
    TPosCashDrawer *CashDrawer = nullptr;
    TPosFiscalPrinter *Printer = nullptr;
    // bit 7 of the status record's byte 17 at the last read
    quint8 ReceiptPhaseOpen = 0;

protected:
    // The 4610's comment lines follow the close.
    virtual bool closeAndComment();

private:
    void forgetDevices();
    void keepDevices();
    void typeText(const QString &text);
    TIbmTerminalKeyboard m_terminalKeyboard;
};

// The SureMark 4610 (code 116): wider description lines, the printer's own
// drawer command and coupon lines.
class TIBMSureMark4610DM final : public TIBMPos4694DM
{
    Q_OBJECT
public:
    explicit TIBMSureMark4610DM(QObject *parent = nullptr);

    bool ReadFirmwareVersion() override;
    bool OpenDrawer() override;
    bool PrintCouponText(const QString &text) override;
    bool FinishCoupon() override;
    QString FormatFiscalNumber(const QString &text) const override;
    QString FormatItemText(const TFiscCmdRec &line) const override;
    void PrinterStatusChanged(quint8 handle, qint32 status, qint32 lParam) override;

protected:
    bool closeAndComment() override;
};

// The terminal's displays behind the customer-display interface.
class TIBMPos4694DisplayDM final : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    explicit TIBMPos4694DisplayDM(TIBMPos4694DM *owner, QObject *parent = nullptr);
    bool WriteLine(int line, QString &text, int mode) override;

private:
    TIBMPos4694DM *m_owner;
};
