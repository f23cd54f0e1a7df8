#pragma once

#include "LetterProtocol.h"

// The Sarema electronic-journal cash registers on the letter protocol, worked
// through key sequences: a sale line pre-loads the on-line item record and
// makes the register ask for item 1, which the driver answers from it. The
// link sends no ACK after a frame, may send an ENQ first (settings byte 12),
// and lets the application process its events while it waits. The Grillo
// (TSaremaGrilloEJDM) is this driver with other defaults and the differences
// in Variant.
class TSaremaEJournalDM : public TLetterProtocolDM
{
    Q_OBJECT
public:
    // What the Grillo does otherwise.
    struct TVariant
    {
        // The Z report stops when its first step fails and ignores the
        // return to mode 1 (else: both steps, a pause, the return decides).
        bool ShortZReport = false;
        // The text of DisplayText goes between two 0x00 bytes.
        bool FramedDisplayText = false;
    };

    explicit TSaremaEJournalDM(QObject *parent = nullptr);
    ~TSaremaEJournalDM() override;

    bool OpenDevice() override;
    bool ReadDateAndNumbers() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool FeedPaper(qint32 lines) override;
    bool DisplayText(int line, const QString &text) override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTextLine(const QString &text, quint8 style) override;

    TVariant Variant;
};

// Sarema Grillo electronic-journal cash register (code 36).
class TSaremaGrilloEJDM final : public TSaremaEJournalDM
{
    Q_OBJECT
public:
    explicit TSaremaGrilloEJDM(QObject *parent = nullptr);
};
