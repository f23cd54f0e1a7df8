#pragma once

#include "TMicrelecDM.h"

// The Proline Nova line and the registers on its firmware, driven as on-line
// cash registers.
class TProlineNovaDM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TProlineNovaDM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool ReadFirmwareVersion() override;
    bool ReadPaymentNames() override;
    bool PrintZReport() override;

protected:
    TProlineNovaDM(qint32 code, QObject *parent);
};

class TElioWebDM final : public TProlineNovaDM
{
    Q_OBJECT
public:
    explicit TElioWebDM(QObject *parent = nullptr) : TProlineNovaDM(40, parent) {}
};

class TICSMirkaDM final : public TProlineNovaDM
{
    Q_OBJECT
public:
    explicit TICSMirkaDM(QObject *parent = nullptr) : TProlineNovaDM(41, parent) {}
};

class TEpiaMcrDM final : public TProlineNovaDM
{
    Q_OBJECT
public:
    explicit TEpiaMcrDM(QObject *parent = nullptr) : TProlineNovaDM(42, parent) {}
};

class TMercatoNetOnLineDM final : public TProlineNovaDM
{
    Q_OBJECT
public:
    explicit TMercatoNetOnLineDM(QObject *parent = nullptr) : TProlineNovaDM(43, parent) {}
};

// The Nova line as fiscal printers: six footer and comment lines, the
// device's own English error texts, card payments through the device's
// terminal and advance collections.
class TProlineNovaFiscalDM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TProlineNovaFiscalDM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool ReadFirmwareVersion() override;
    bool ReadPaymentNames() override;
    bool ProgramFooterLines() override;
    bool SendCommentLines() override;
    bool OpenDrawer() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintClerkReport(qint32 clerk) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool CheckEftTerminal() override;
    bool OpenCollection(const QString &documentNo, const QString &seriesAndNumber, double amount) override;
    bool EndCollection() override;
    bool SendClerkName(const QString &name) override;
    void DecodeStatus() override;

    // Set while the Z report runs: the journal transfer (status 79) is no error then.
    quint8 ZReportRunning = 0;

protected:
    TProlineNovaFiscalDM(qint32 code, QObject *parent);
    // The Nova Z report with ZReportRunning set; extraFields follow each command.
    bool runZReport(const QString &extraFields);
};

class TElioWebFiscalDM final : public TProlineNovaFiscalDM
{
    Q_OBJECT
public:
    explicit TElioWebFiscalDM(QObject *parent = nullptr) : TProlineNovaFiscalDM(154, parent) {}
};

class TICSMirkaFiscalDM final : public TProlineNovaFiscalDM
{
    Q_OBJECT
public:
    explicit TICSMirkaFiscalDM(QObject *parent = nullptr) : TProlineNovaFiscalDM(157, parent) {}
};

class TEpiaMCRFiscalDM final : public TProlineNovaFiscalDM
{
    Q_OBJECT
public:
    explicit TEpiaMCRFiscalDM(QObject *parent = nullptr) : TProlineNovaFiscalDM(159, parent) {}
};

class TMercatoNetFiscalDM final : public TProlineNovaFiscalDM
{
    Q_OBJECT
public:
    explicit TMercatoNetFiscalDM(QObject *parent = nullptr) : TProlineNovaFiscalDM(161, parent) {}
};

class TProlineNovaPlusFiscalDM final : public TProlineNovaFiscalDM
{
    Q_OBJECT
public:
    explicit TProlineNovaPlusFiscalDM(QObject *parent = nullptr) : TProlineNovaFiscalDM(165, parent) {}
};

// The device's text of a Nova status code; empty for the codes it has none for.
QString NovaStatusText(int code);
