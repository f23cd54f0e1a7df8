#pragma once

#include "LetterProtocol.h"

// The fiscal printers of the letter protocol worked like a register at its
// keyboard: a sale, a payment, a report or a clerk change goes as a key
// sequence ("A" and key codes), plain text through the non-fiscal "O"
// commands; the register's own item requests, key events and journal records
// are answered as an on-line host does. The Ditron 258 and the Sarema DI50/EJ
// are this driver with their defaults.
class TLetterPrinterDM : public TLetterProtocolDM
{
    Q_OBJECT
public:
    explicit TLetterPrinterDM(QObject *parent = nullptr);
    ~TLetterPrinterDM() override;

    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 kind) override;
    bool FeedPaper(qint32 lines) override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool EndTextDocument() override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool DisplayText(int line, const QString &text) override;

    // A text line of a non-fiscal document, opened first when none is.
    virtual bool PrintLine(const QString &text, quint8 style);

    // The payment key of a payment kind; 0 for none.
    static quint8 PaymentKey(qint32 kind, bool useDefaultNames);

protected:
    // The text lines of a sale, refund or void with the value signed.
    bool printSaleText(const TFiscCmdRec &line, double value);
    void loadItemRecord(const TFiscCmdRec &line, const QString &name);
};

// Ditron 258 series fiscal printer (code 138).
class TDitron258FiscalDM final : public TLetterPrinterDM
{
    Q_OBJECT
public:
    explicit TDitron258FiscalDM(QObject *parent = nullptr);
};

// Sarema DI50/EJ fiscal printer with electronic journal (code 147): the
// Ditron 258 driver at 38400 baud whose Z report runs in two steps with the
// long wait of a Z.
class TSaremaFiscalEJournalDM final : public TLetterPrinterDM
{
    Q_OBJECT
public:
    explicit TSaremaFiscalEJournalDM(QObject *parent = nullptr);
    bool PrintZReport() override;
};
