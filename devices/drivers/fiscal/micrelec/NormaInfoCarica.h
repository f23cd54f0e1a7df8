#pragma once

#include "ProlineNova.h"

// Two fiscal printers of the Nova dialect. They keep the Nova fiscal
// driver's operations except the ones below.

// InfoCarica Net: a start without the mode command, a clock read with
// retries, Z-report commands with two more fields and no EFT-POS check.
class TInfoCaricaNetFiscalDM final : public TProlineNovaFiscalDM
{
    Q_OBJECT
public:
    explicit TInfoCaricaNetFiscalDM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool ReadDateTime() override;
    bool PrintZReport() override;
    bool CheckEftTerminal() override;
};

// Norma EJ-NET: a one-command Z report, the base's payment codes and names,
// its own discount text and coupon field; it prints no plain text lines (they
// are dropped and reported as done), programs no footer and cuts no paper.
class TNormaEJFiscalDM final : public TProlineNovaFiscalDM
{
    Q_OBJECT
public:
    explicit TNormaEJFiscalDM(QObject *parent = nullptr);
    bool StartDevice() override;
    bool PrintZReport() override;
    bool CheckEftTerminal() override;
    bool ReadPaymentNames() override;
    bool ProgramFooterLines() override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
        const QString &text2, bool useDefaultNames, double amount) override;
    bool SendClerkName(const QString &name) override;
    bool OpenCollection(const QString &documentNo, const QString &seriesAndNumber, double amount) override;
    bool EndCollection() override;
    bool PrintLine(const QString &text, quint8 style, int alignment) override;
    bool CutPaper() override;
    bool CancelReceipt() override;
    void DecodeStatus() override;
};
