/*
 * Configures the ErgoSpeed 4, Citizen II and ErgoPlus-line printers mostly through values that
 * inherited code reads: the paper end code, the card rules, the send rules and the status text
 * table. Constructors run from base to derived, so a model adjusts what its line has already set.
 * The ErgoPlus line also replaces the start and both file transfers, and its batch close adds a
 * second command to the inherited one.
 */
#include "ErgoSpeed4.h"

#include "ZReportForm.h"

namespace ErgoSpeed4Rules {

// The send rules of the ErgoPlus line: 3 attempts, 370 once one timed out.
TMicrelecSendRules ergoPlusRules(qint32 ackWait, bool nakEndsAttempt, bool paperEndRepeats)
{
    // Fields not assigned here keep the defaults of TMicrelecSendRules; a model that needs another
    // value sets it afterwards, as Hydra does with PaperEndRepeatsCommand.
    TMicrelecSendRules rules;
    rules.AckWaitTicks = ackWait;
    rules.Attempts = 3;
    rules.AttemptsAfterTimeout = 370;
    rules.NakEndsAttempt = nakEndsAttempt;
    rules.PaperEndRepeatsFrame = paperEndRepeats;
    return rules;
}

} // namespace ErgoSpeed4Rules

// ErgoSpeed 4.

TProlineErgoSpeed4DM::TProlineErgoSpeed4DM(QObject *parent)
    : TProlineErgoSpeed4DM(164, parent)
{
}

TProlineErgoSpeed4DM::TProlineErgoSpeed4DM(qint32 code, QObject *parent)
    : TErgoSpeedCardLineDM(code, parent)
{
    // Replaces the inherited 251. DecodeStatus stores it in StatusCode when the paper bit is set
    // and the code is still 0; the ErgoPlus models inherit it.
    PaperEndCode = 25;
}

std::span<const TMicrelecStatusText> TProlineErgoSpeed4DM::StatusTexts() const
{
    return ErgoSpeed4StatusTexts();
}

// Citizen II.

TICSCitizenIIFiscalDM::TICSCitizenIIFiscalDM(QObject *parent)
    : TErgoSpeedCardLineDM(166, parent)
{
    // An empty code in the terminal's answer refuses the payment, and a refusal replaces only
    // LastError.Text. PaperEndCode stays at the inherited 251.
    CardRules.EmptyCodeRefuses = true;
    CardRules.CodeAndPrefix = false;
}

std::span<const TMicrelecStatusText> TICSCitizenIIFiscalDM::StatusTexts() const
{
    return CitizenIIStatusTexts();
}

bool TICSCitizenIIFiscalDM::CheckEftTerminal()
{
    // Both checks are sent in this order; the result returned is that of the second.
    TErgoSpeedCardLineDM::CheckEftTerminal();
    return PosWrite(QStringLiteral("E/2/2////////"));
}

// The ErgoPlus line.

TErgoPlusLineDM::TErgoPlusLineDM(qint32 code, QObject *parent)
    : TProlineErgoSpeed4DM(code, parent)
{
    // Card payments of kind 3, instead of 4, now go out without "1/"; kind 4 gets it.
    CardRules.KindWithoutTransactionType = 3;
    CardRules.EmptyCodeRefuses = true;
    CardRules.CodeAndPrefix = false;
}

bool TErgoPlusLineDM::StartDevice()
{
    if (!ReadFirmwareVersion() || !ReadFiscalNumber())
        return false;
    bool started = true;
    PosWrite(QStringLiteral("9/"));
    // StatusCode as left by "9/" decides what follows; only a failed "%/" turns the result of the
    // start to false.
    if (StatusCode == 23)
        started = PosWrite(QStringLiteral("%/"));
    // The code is read again here, so a 61 counts whether "9/" or "%/" left it.
    if (StatusCode == 61)
        PrintZReport();
    return started;
}

bool TErgoPlusLineDM::SendClerkName(const QString &name)
{
    // Nothing to write back: this line's start never sends "s/", so it fills no settings record in
    // which a name could be replaced.
    Q_UNUSED(name);
    return true;
}

bool TErgoPlusLineDM::TransferZFiles()
{
    // The pointer owns the window for the whole transfer; the loop only borrows it.
    std::unique_ptr<TZReportForm> window = showZReportForm(nullptr);
    QueryStatus();
    return runFileTransfer(QStringLiteral("Q//"), window.get(), true);
}

bool TErgoPlusLineDM::TransferFiles()
{
    return runFileTransfer(QStringLiteral("Q//"), nullptr, false);
}

bool TErgoPlusLineDM::EftBatchClose(qint32 terminal)
{
    if (terminal <= 0)
        return true;
    // For terminal 2 the commands begin "E/5/2" and then "E/6/2"; the result is that of the
    // second.
    closeCardBatch(terminal);
    return PosWrite(QStringLiteral("E/6/") + QString::number(terminal) + QStringLiteral("/////////////////"));
}

TProlineErgoplusFiscalDM::TProlineErgoplusFiscalDM(QObject *parent)
    : TErgoPlusLineDM(167, parent)
{
    SendRules = ErgoSpeed4Rules::ergoPlusRules(108, false, true);
}

TRBSHydraFiscalDM::TRBSHydraFiscalDM(QObject *parent)
    : TErgoPlusLineDM(168, parent)
{
    // Waits 18 ticks for an acknowledgement where the other two models wait 108.
    SendRules = ErgoSpeed4Rules::ergoPlusRules(18, false, true);
    SendRules.PaperEndRepeatsCommand = true;
    // Takes back the value the ErgoPlus constructor set just before; the line's other two card
    // rules stay.
    CardRules.EmptyCodeRefuses = false;
}

QStringList TRBSHydraFiscalDM::saleTypeNames() const
{
    // The position is the device code FetchSaleTypes assigns, "Product" 0 to "Other Tax" 7, so
    // reordering changes what is sent.
    return { QStringLiteral("Product"), QStringLiteral("Merchandise"), QStringLiteral("Services"),
        QStringLiteral("Fixed Asset"), QStringLiteral("Other Income"), QStringLiteral("Third Party"),
        QStringLiteral("Fee"), QStringLiteral("Other Tax") };
}

TICSCitizen3FiscalDM::TICSCitizen3FiscalDM(QObject *parent)
    : TErgoPlusLineDM(169, parent)
{
    // Unlike the other two models, a NAK ends the attempt and a paper end does not repeat the
    // frame.
    SendRules = ErgoSpeed4Rules::ergoPlusRules(108, true, false);
}
