#pragma once

#include "T_TerminalDeviceDM.h"

#include <devices/fiscal/FiscRecords.h>
#include <devices/fiscal/PosTables.h>

#include <QDateTime>

#include <memory>
#include <utility>
#include <vector>

class T_CustomerDisplayDM;
class T_PointOfSalesDM;
class TPosDeviceTables;
class TPosDisplayAndDrawer;
class TPosDriverRecords;
class TPosReceiptPrinter;
class TPosTableTransfers;

// The holder of one fiscal device: a fiscal printer, an on-line or batch cash
// register, or the station's own device. It keeps the activation sequence of
// its base with a POS driver in place of a terminal driver: it creates the
// driver of ModelCode from the fiscal driver factory, hands it the tables and
// settings, wires its events to the handlers below, connects (the device and
// its peripherals) and tests it. Descendants load the fields from their row
// before the activation and override the handlers.
class T_FiscalDeviceDM : public T_TerminalDeviceDM
{
    Q_OBJECT
public:
    explicit T_FiscalDeviceDM(QObject *parent = nullptr);
    ~T_FiscalDeviceDM() override;

    bool CreateDriver() override;
    // Hands the tables to the driver; tables with one element or less, zero
    // rates only or no VAT category give the driver the default tables.
    void PrepareDriver() override;
    bool OpenDriver() override;
    void CloseDriver() override;
    void AfterDeactivate() override;
    bool TestDriver() override;
    bool RunDriver() override;
    // The base status, with the driver's state 2, 3 and 6 giving 2, 7 and 8.
    int GetStatus() const override;
    TDeviceListRow StatusListRow() const override;
    QString GetModelName() const override;
    QByteArray GetDefaultParams() const override;

    // Handlers of the driver's events; the journal handlers answer true.
    virtual void LookupItem(const QString &code);
    virtual void LookupDepartment(qint32 department);
    virtual void AddSaleLine(qint32 kind, double quantity, double price, double value);
    virtual void Subtotal();
    virtual void AddSubtotalAdjustment(double amount);
    virtual void AddPayment();
    virtual bool BeginJournalBlock(const QString &fileName);
    virtual bool AddJournalLine(const QString &line, const QString &fileName);
    virtual bool EndJournalBlock(const QString &closingData, qint32 zNumber, const QString &fileName, qint32 value1,
                                 qint32 value2);
    // The driver gave up the journal transfer of a Z (the reason is the
    // driver's); the base answers true.
    virtual bool AbortJournalBlock(qint32 reason);
    virtual bool JournalSpare();
    virtual bool JournalState(qint32 state);
    virtual void CloseReceipt(const QString &receiptNo, const QDateTime &dateTime, double total, double paid);
    virtual void CancelReceipt(const QString &text, const QDateTime &dateTime);
    // The driver's last error in the transient message window.
    virtual void ShowPosError();
    virtual void ShowStatusMessage();
    virtual void WriteTrace(qint32 code, const QString &text, double quantity, double value);

    // Frees an existing driver (without disconnecting it) and creates the one
    // of ModelCode; PosDriver stays empty for a code without driver.
    void CreateDriverByModel();
    // The model name, mode and parameter-form kind of the model's driver, from
    // a driver for the moment when none exists; empty for a code without one.
    TFD_Info GetInfo();

    // The tables from and to their stored forms; false when the blob ended
    // with a piece shorter than a record (the whole records are kept).
    bool DecodeVatRates(const QByteArray &blob);
    QByteArray EncodeVatRates() const;
    bool DecodeDepartments(const QByteArray &blob);
    QByteArray EncodeDepartments() const;
    bool DecodeSaleTypes(const QByteArray &blob);
    QByteArray EncodeSaleTypes() const;

    // The driver's state for the forms; 0, false, nullptr or empty without a driver.
    QDateTime GetDeviceDateTime() const;
    QDateTime GetOpenedAt() const;
    QString GetFirmwareVersion() const;
    QString GetSoftwareVersion() const;
    QString GetFiscalNumber() const;
    quint8 GetReceiptOpen() const;
    quint8 GetDriverMode() const;
    T_CustomerDisplayDM *GetOnScreenDisplay() const;
    qint32 GetCommCounter(int index) const;
    quint8 GetEJournalRestart() const;
    // The driver's next Z number, only while the link test has succeeded.
    qint32 GetNextZNumber() const;
    bool AdvancePaper(qint32 lines);
    bool ShowOnCustomerDisplays(const QString &text1, const QString &text2, int flag);
    bool RunXReport();
    bool RunZReport();
    bool CheckEftTerminal();

    // The driver's faces (devices/README.md): what the holder's heirs and forms
    // use of it; null without a driver.
    TPosReceiptPrinter *DriverPrinter() const;
    TPosDisplayAndDrawer *DriverDisplays() const;
    TPosDeviceTables *DriverTables() const;
    TPosTableTransfers *DriverTransfers() const;
    const TPosDriverRecords *DriverRecords() const;

    std::unique_ptr<T_PointOfSalesDM> PosDriver;
    TArrVatData VatRates;
    TArrDepData Departments;
    TArrPayData Payments; // shown by the set-up form only
    TArrSaleTypes SaleTypes;
    QString KeyMap;
    bool PortTrace = false;
    QString DisplayIdleText;
    qint32 DisplayTimer1 = 5000;
    qint32 DisplayTimer2 = 5000;
    QString HeaderText;
    QString FooterText;
    qint32 PrintModeFlags = 0;

protected:
    // The columns of a device table that hold the settings every fiscal device has.
    struct TSettingsColumns
    {
        QString Table;
        QString Key; // = RowId
        QString Model;
        QString Params;
        QString VatRates;
        QString Departments;
        QString Description;
        QString PCName;
        QString Enabled; // "T" or "F"
    };
    // Writes the settings, and the columns of more, to the row RowId in a
    // transaction of its own; every text is checked to fit the database
    // first. False, with nothing stored, on any error.
    bool StoreSettingsRow(const TSettingsColumns &columns, const std::vector<std::pair<QString, QVariant>> &more) const;
};

// The tables a driver gets when its holder has none: VAT rates 0, 6.5, 13, 23,
// 36, 0 and the departments ΤΜΗΜΑ-1 to ΤΜΗΜΑ-5 of VAT categories 1 to 5
// (element 0 unused in both).
const TArrVatData &DefaultVatRates();
const TArrDepData &DefaultDepartments();
