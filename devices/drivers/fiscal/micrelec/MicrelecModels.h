#pragma once

#include "TMicrelecDM.h"

#include <memory>
#include <span>

// One device type of the Micrelec protocol: the code of the station set-up,
// the driver class, the model's data and the maker of its driver. The table
// is the one place that says which class serves a code.
struct TMicrelecModel
{
    qint32 Code;
    const char *ClassName;
    const char *ModelName;
    quint8 Mode;               // 1 on-line cash register, 2 fiscal printer
    qint32 PrintWidth;
    qint32 DepartmentCount;
    qint32 PaymentKindCount;   // payment types read one record at a time
    qint32 PaymentNameCount;   // payment names read through ReadPaymentNames
    qint32 Capabilities;
    quint8 BaudIndex;          // byte 2 of the default settings
    bool StatusFirst;          // status poll before each command by default
    qint32 PaymentCodeStyle;
    std::unique_ptr<TMicrelecDM> (*Make)();
};

// Every model of the family, in code order; the parameter form of each is
// kind 3, the Micrelec page of the station set-up.
std::span<const TMicrelecModel> MicrelecModels();
// The model of a code; nullptr for a code of no Micrelec model.
const TMicrelecModel *FindMicrelecModel(qint32 code);
// Puts the model's data into a driver: model name, mode, widths, counts,
// default settings.
void ApplyMicrelecModel(TMicrelecDM &driver, qint32 code);

// Puts a display of the device itself in the driver's first display place,
// bound to the driver; a driver that has one keeps it.
void AttachRegisterDisplay(TMicrelecDM &driver, std::unique_ptr<T_CustomerDisplayDM> display);

// Models that switch the device to a mode first at start.
class TMicrelecModeFirstDM : public TMicrelecDM
{
    Q_OBJECT
public:
    TMicrelecModeFirstDM(qint32 code, const QString &modeCommand, QObject *parent = nullptr);
    bool StartDevice() override;

private:
    QString m_modeCommand;
};

// Epson 950 and 210 on-line: the register's own display.
class TEpson950DM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TEpson950DM(QObject *parent = nullptr);
    bool OpenDevice() override;
};

class TEpson210DM final : public TEpson950DM
{
    Q_OBJECT
public:
    explicit TEpson210DM(QObject *parent = nullptr);
};

// Epson 950 and 210 fiscal: the display, the invoice note and the coupon.
class TEpsonFiscal950DM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TEpsonFiscal950DM(QObject *parent = nullptr);
    bool OpenDevice() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool PrintCouponText(const QString &text) override;
};

class TEpsonFiscal210DM final : public TEpsonFiscal950DM
{
    Q_OBJECT
public:
    explicit TEpsonFiscal210DM(QObject *parent = nullptr);
};

class TEpson220DM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TEpson220DM(QObject *parent = nullptr);
};

// Numbered X reports ("8/2/0/" for 99) and the clerk report with the clerk
// twice: Epson 220, Toshiba and Delmac fiscal.
class TEpsonFiscal220DM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TEpsonFiscal220DM(QObject *parent = nullptr);
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 kind) override;
    bool PrintClerkReport(qint32 clerk) override;
};

class TDM60CRDM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TDM60CRDM(QObject *parent = nullptr);
};

class TDM60FiscalDM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TDM60FiscalDM(QObject *parent = nullptr);
};

// Models that differ from the base in their data only.
class TMicrelecPlainDM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TMicrelecPlainDM(qint32 code, QObject *parent = nullptr);
};

class TRegina200DM final : public TMicrelecPlainDM
{
    Q_OBJECT
public:
    explicit TRegina200DM(QObject *parent = nullptr) : TMicrelecPlainDM(10, parent) {}
};

class TReginaFiscalDM final : public TMicrelecPlainDM
{
    Q_OBJECT
public:
    explicit TReginaFiscalDM(QObject *parent = nullptr) : TMicrelecPlainDM(132, parent) {}
};

class TOttima200DM final : public TMicrelecPlainDM
{
    Q_OBJECT
public:
    explicit TOttima200DM(QObject *parent = nullptr) : TMicrelecPlainDM(11, parent) {}
};

class TOttima200FiscalDM final : public TMicrelecPlainDM
{
    Q_OBJECT
public:
    explicit TOttima200FiscalDM(QObject *parent = nullptr) : TMicrelecPlainDM(133, parent) {}
};

class THitec458GDM final : public TMicrelecPlainDM
{
    Q_OBJECT
public:
    explicit THitec458GDM(QObject *parent = nullptr) : TMicrelecPlainDM(38, parent) {}
};

class TArcadia6010DM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TArcadia6010DM(QObject *parent = nullptr);
};

class TArcadia6010FiscalDM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TArcadia6010FiscalDM(QObject *parent = nullptr);
};

class TArcadia6010PlusDM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TArcadia6010PlusDM(QObject *parent = nullptr);
};

// X "x/1/1/1/" and Z "x/7/1/1/".
class TArcadia6010PlusFiscalDM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TArcadia6010PlusFiscalDM(QObject *parent = nullptr);
    bool PrintXReport() override;
    bool PrintZReport() override;
};

class TProlineCosmosDM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TProlineCosmosDM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
};

class TProlineCosmosFDM final : public TProlineCosmosDM
{
    Q_OBJECT
public:
    explicit TProlineCosmosFDM(QObject *parent = nullptr);
    bool StartDevice() override;
};

class TTECST52OnlineDM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit TTECST52OnlineDM(QObject *parent = nullptr);
    bool OpenDevice() override;
};

// Every text field in capitals with their accents (code page id 3).
class TTECST52FiscalDM final : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TTECST52FiscalDM(QObject *parent = nullptr);
    bool OpenDevice() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintClerkReport(qint32 clerk) override;
    bool CutPaper() override;
    QString EscapeField(const QString &text) override;
};

class TProline10DM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TProline10DM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool FetchPaymentName(TPosPayment &payment) override;
    bool ProgramPaymentName(const TPosPayment &payment) override;
    void DecodeStatus() override;
};

class TProline10FiscalDM final : public TProline10DM
{
    Q_OBJECT
public:
    explicit TProline10FiscalDM(QObject *parent = nullptr);
};

// X "x/1/0/0" and Z "x/7/0/0": Toshiba, DL-80 and Delmac on-line.
class TMicrelecZeroReportsDM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TMicrelecZeroReportsDM(qint32 code, QObject *parent = nullptr);
    bool PrintXReport() override;
    bool PrintZReport() override;
};

class TToshibaDM final : public TMicrelecZeroReportsDM
{
    Q_OBJECT
public:
    explicit TToshibaDM(QObject *parent = nullptr) : TMicrelecZeroReportsDM(31, parent) {}
};

class TDelmacDR570DM final : public TMicrelecZeroReportsDM
{
    Q_OBJECT
public:
    explicit TDelmacDR570DM(QObject *parent = nullptr) : TMicrelecZeroReportsDM(34, parent) {}
};

class TDL80OnLineDM : public TMicrelecZeroReportsDM
{
    Q_OBJECT
public:
    explicit TDL80OnLineDM(QObject *parent = nullptr) : TMicrelecZeroReportsDM(32, parent) {}
};

// The fiscal Z "x/7/0/0" and "x/2/0/0" with CommandInProgress set; the
// numbered X and the clerk report of Toshiba and Delmac.
class TMicrelecZeroFiscalDM : public TMicrelecZeroReportsDM
{
    Q_OBJECT
public:
    explicit TMicrelecZeroFiscalDM(qint32 code, QObject *parent = nullptr);
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 kind) override;
    bool PrintClerkReport(qint32 clerk) override;
};

class TToshibaFiscalDM final : public TMicrelecZeroFiscalDM
{
    Q_OBJECT
public:
    explicit TToshibaFiscalDM(QObject *parent = nullptr) : TMicrelecZeroFiscalDM(136, parent) {}
    bool CutPaper() override;
    qint32 PaymentCode(qint32 kind, bool useDefaultNames) const override;
    QString DefaultPaymentName(qint32 code) const override;
};

class TDelmacDR570FiscalDM final : public TMicrelecZeroFiscalDM
{
    Q_OBJECT
public:
    explicit TDelmacDR570FiscalDM(QObject *parent = nullptr) : TMicrelecZeroFiscalDM(141, parent) {}
    qint32 PaymentCode(qint32 kind, bool useDefaultNames) const override;
    QString DefaultPaymentName(qint32 code) const override;
    bool SendCommentLines() override;
};

class TDL80FiscalDM final : public TDL80OnLineDM
{
    Q_OBJECT
public:
    explicit TDL80FiscalDM(QObject *parent = nullptr);
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 kind) override;
    bool ProgramFooterLines() override;
};

class THitec458GFiscalDM final : public TMicrelecModeFirstDM
{
    Q_OBJECT
public:
    explicit THitec458GFiscalDM(QObject *parent = nullptr);
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool SendCommentLines() override;
};

class TKosmoLineDM final : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TKosmoLineDM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
};

class TMercatoIIDM final : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TMercatoIIDM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool ReadDateTime() override;
    bool ReadFirmwareVersion() override;
    bool ReadPaymentNames() override;
    bool PrintZReport() override;
};
