#pragma once

#include "Ctr400Control.h"

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <memory>

// How the Datecs CTR400 drivers work.
//
// TCTR400FiscalDM (code 148) and TCTR400OnLineDM (code 37) drive the register through the vendor's control,
// seen through Ctr400Control (other/Ctr400Control.h: the operations the driver calls and the two events
// OnNewReceipt and OnRequestPLU2), made by Ctr400ControlFactory(). No such control exists here, so the
// factory makes none and StartDevice fails with "Σφάλμα στην επικοινωνία με το λογισμικό της μηχανής".
// Amounts go to the control in 1/10,000; a result above 0 sets LastError to the register's text and " [%3d
// %2.2xH]". Params byte 0 is the POS number. When the driver is made and the control's settings file
// (Ctr400OposIniFile()) is missing, it is written with its defaults, its folder 0700 and the file 0600 (it
// holds the activation key). The on-line class answers item requests ("ΑΓΝΩΣΤΟ ΕΙΔΟΣ", "ΚΑΡΤΑ ΟΚ", "ΛΑΘΟΣ
// ΤΙΜΗ" or the item) and books each finished receipt through OnLookupItem, OnLookupDepartment, OnSaleLine,
// OnPayment and OnCloseReceipt. Tests drive a fake control.

// The Datecs CTR400 register through its vendor control: every operation
// prints text lines (plain-text print modes) or calls the control's fiscal
// operation, and turns the control's result code into LastError. Params byte
// 0 is the POS number the control opens. The control keeps its settings in
// the file Ctr400OposIniFile() names, created with defaults (for the owner
// only: it holds the activation key) when missing.
class TCTR400FiscalDM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    explicit TCTR400FiscalDM(QObject *parent = nullptr);
    ~TCTR400FiscalDM() override;

    // The register's text of a result code with " [%3d %2.2xH]".
    static QString ResultText(int code);
    // Sets LastError from a result code (cleared below 1); true for 0.
    bool CheckResult(int code);

    bool OpenDevice() override;
    bool StartDevice() override;
    bool CloseDevice() override;
    bool ReadDateAndNumbers() override;
    bool ReadDateTime() override;
    bool ReadReceiptNumbers() override;
    bool ReadFiscalNumber() override;
    bool ReadFirmwareVersion() override;
    bool ReadSoftwareVersion() override;
    bool ReadDepartments() override;
    bool ReadPaymentNames() override;
    bool ProgramDepartments() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 kind) override;
    bool OpenDrawer() override;
    bool SetClerk(qint32 clerk) override;
    bool CancelReceipt() override;
    bool ProgramFooterLines() override;
    bool SendCommentLines() override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;

    // value x 10,000 rounded.
    static qint64 ControlAmount(double value);
    // Writes the control's default settings file when it is missing.
    static void EnsureOposIni(const QString &file);

    qint32 PosNumber = 1;
    qint32 LastResult = 0;
    std::unique_ptr<Ctr400Control> Control;

protected:
    // A control call checked, then the date and numbers read again.
    bool checkedWithRefresh(int result);
    void readState();
    void readVersions();

private:
    bool noControl();
    bool printLines(const QString &line1, const QString &line2, const QString &line3);
    int decimals() const;
};

// The CTR400 on-line: the register asks for items while selling and reports
// each finished receipt, booked through OnLookupItem, OnSaleLine, OnPayment
// and OnCloseReceipt.
class TCTR400OnLineDM final : public TCTR400FiscalDM
{
    Q_OBJECT
public:
    explicit TCTR400OnLineDM(QObject *parent = nullptr);

    void AnswerPluRequest(const QString &code, double quantity);
    void ReadNewReceipt();

    QString PendingCardCode;
};
