#pragma once

#include "PosFiscalPrinter.h"

#include "devices/fiscal/T_PointOfSalesDM.h"
#include "devices/peripherals/T_CustomerDisplayDM.h"
#include "devices/station/models/TerminalKeyboard.h"

#include <QString>

#include <array>
#include <memory>

// How the IBM POS layer and the 4694 / 4610 drivers work.
//
// PosLibrary (IbmPosLibrary.h) is the IBM POS library as the object layer calls it: its nine calls and
// nothing more. The library reports devices and command outcomes by PostPosMessage (window handle, message
// 0x4201-0x4216, wParam, lParam), which queues the notification for the TPosSystem of that handle on the
// user-interface thread. TPosSystem creates one device object per reported device (TPosDisplay,
// TPosKeyboard, TPosMSR, TPosScanner, TPosCashDrawer, TPosFiscalPrinter or, with PrinterModel 1,
// TPos4610GB5FiscalPrinter), opens and enables it, and routes later notifications by handle. The card
// reader's record walk is bounded by the bytes read: a record whose header or data runs past them is
// dropped. Greek text goes out in code page 869 through the table of core/text/codepages.h (id 6).
//
// TPosFiscalPrinter encodes one command per operation, writes it after the status-bit check and 0xF9 0x00,
// and waits for its completion on TickClock() while processing events (30,000 ms; a time-out gives -2 and a
// reset); Busy refuses a second command meanwhile. Its status reply (188 bytes, 4610: 189) becomes the
// 189-byte record with its numbers turned little-endian.
//
// TIBMPos4694DM (code 108) and TIBMSureMark4610DM (code 116) derive from the driver interface and use only
// these objects. Card and barcode text are typed only into the sales window through
// RetailKeyHooks().TypeKeys (the card's first track as "%" + track + ";"), terminal keys are posted as key
// events to RetailKeyHooks().FrontWindow; the trace holds only the card number's last four digits. The
// driver is a TTerminalKeyboardOwner: the parameter dialog routes the terminal keyboard and shows
// BuildDeviceReport(). TIBMPos4694DisplayDM puts the terminal's displays in the first display slot.
// Registered by RegisterIbmPosDrivers (IbmPosRegistration.h). Tests: ibm/tests/ibmpos_* against a fake
// library (ibmpos_fakelibrary.h) that reports devices, completes or fails commands and returns replies and
// card records.
//
// Does not do: there is no IBM POS library on Linux, so the default PosLibraryLoader() finds none and
// TPosSystem::Start answers -337; opening a 108 or 116 device fails with that code until a library binding
// is installed there.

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
