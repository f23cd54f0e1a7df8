#pragma once

#include "ErgoSpeedCard.h"

// PROLINE ErgoSpeed 4 (code 164): the ErgoSpeed 3 behaviour with the card
// terminal's additions; a paper end is code 25. The base of the ErgoPlus line.
class TProlineErgoSpeed4DM : public TErgoSpeedCardLineDM
{
    Q_OBJECT
public:
    explicit TProlineErgoSpeed4DM(QObject *parent = nullptr);
    std::span<const TMicrelecStatusText> StatusTexts() const override;

protected:
    TProlineErgoSpeed4DM(qint32 code, QObject *parent);
};

// ICS Citizen II (code 166): the same additions with two EFT-POS checks, a
// card refusal that keeps the command's error code and a paper end of 251.
class TICSCitizenIIFiscalDM final : public TErgoSpeedCardLineDM
{
    Q_OBJECT
public:
    explicit TICSCitizenIIFiscalDM(QObject *parent = nullptr);
    std::span<const TMicrelecStatusText> StatusTexts() const override;
    bool CheckEftTerminal() override;
};

// ErgoPlus, Hydra and Citizen III: ErgoSpeed 4 with a start that writes no
// options and reads no settings record, no clerk name, the file transfer
// polled with "Q//", a card batch closed in two commands, and send rules of
// their own (TMicrelecSendRules) set by each model.
class TErgoPlusLineDM : public TProlineErgoSpeed4DM
{
    Q_OBJECT
public:
    bool StartDevice() override;
    bool SendClerkName(const QString &name) override;
    bool TransferZFiles() override;
    bool TransferFiles() override;
    bool EftBatchClose(qint32 terminal) override;

protected:
    TErgoPlusLineDM(qint32 code, QObject *parent);
};

class TProlineErgoplusFiscalDM final : public TErgoPlusLineDM
{
    Q_OBJECT
public:
    explicit TProlineErgoplusFiscalDM(QObject *parent = nullptr);
};

// Hydra: short waits, the whole command again while the paper is out, an
// empty card code taken as approval, eight sale types.
class TRBSHydraFiscalDM final : public TErgoPlusLineDM
{
    Q_OBJECT
public:
    explicit TRBSHydraFiscalDM(QObject *parent = nullptr);

protected:
    QStringList saleTypeNames() const override;
};

class TICSCitizen3FiscalDM final : public TErgoPlusLineDM
{
    Q_OBJECT
public:
    explicit TICSCitizen3FiscalDM(QObject *parent = nullptr);
};

// The error texts of ErgoSpeed 4 (codes 0 to 166) and of Citizen II (0 to 167).
std::span<const TMicrelecStatusText> ErgoSpeed4StatusTexts();
std::span<const TMicrelecStatusText> CitizenIIStatusTexts();
