#pragma once

#include "MicrelecJournal.h"

#include <span>

// PROLINE ErgoSpeed (code 119): the journal driver with the department number
// in the department field of a sale line, its own coupon line, comment lines
// "Y/" and text lines "P/text/style/0/". The base of the ErgoSpeed 3 line.
class TProlineErgoSpeedDM : public TMicrelecJournalDM
{
    Q_OBJECT
public:
    explicit TProlineErgoSpeedDM(QObject *parent = nullptr);

    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SendClerkName(const QString &name) override;
    bool SendCommentLines() override;
    bool PrintTextLine(const QString &text, quint8 style) override;

protected:
    TProlineErgoSpeedDM(qint32 code, QObject *parent);
};

// The ErgoSpeed 3 behaviour, one implementation for every printer that
// carries it (ErgoSpeed 3 and Citizen Fiscal here; Citizen II and ErgoSpeed 4
// derive from it as well): the device options written at every start
// (WriteDeviceOptions), a start that first runs a Z report when fiscal files
// wait (status 61 after "9/"), receipt numbers from "#/", the invoice "I/"
// with its document text (SetDocumentText), the Z report that starts with
// "A/" (StartZ) and takes the fiscal files one by one under their own names
// (TransferZFiles), the transfer after each receipt when settings byte 14 is
// 0 (TransferFiles), and the status decode of the line.
//
// A descendant changes it through its virtual operations:
// - TransferZFiles and TransferFiles: a printer that polls with another
//   command ("Q//") overrides both and calls runFileTransfer with it;
// - StatusTexts: the error table, which the ES3 decode (DecodeStatus) uses;
//   a printer with another flag decode overrides DecodeStatus as well;
// - StartDevice calls startErgoSpeed3 (firmware, fiscal number, "9/" with
//   "%/" on 23 and the Z on 61, the options); a printer that reads more at its
//   start overrides StartDevice and calls startErgoSpeed3 first;
// - Payment sends through sendJournalPayment, whose terminal fields a
//   printer with a card terminal fills; SetClerk sends nothing here.
class TErgoSpeed3LineDM : public TProlineErgoSpeedDM
{
    Q_OBJECT
public:
    // The same conversion as ParseJournalDateTime; the Z records use it.
    virtual QDateTime ParseDeviceDateTime(const QString &text);
    // The fiscal files of a Z report, then the Z ("x/2/") when the last file
    // was stored.
    virtual bool TransferZFiles();
    // The fiscal files after a receipt, without the Z.
    virtual bool TransferFiles();
    // The error texts of the status codes.
    virtual std::span<const TMicrelecStatusText> StatusTexts() const;

    bool OpenDevice() override;
    bool StartDevice() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool PrintZReport() override;
    bool SetClerk(qint32 clerk) override;
    bool SendCommentLines() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool OpenInvoice(const TFiscAccRec &account) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                 const QString &text2, bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    void DecodeStatus() override;

    // ":/1/0/0/0/" read, then ":/0/" with its field 1 and the two flags.
    bool WriteDeviceOptions();
    // "A/" (twice when its answer text is "81"), the 15 s pause, the status.
    bool StartZ();
    // The document text of an invoice into the device options.
    void SetDocumentText(const QString &text);

    // Settings byte 15 is 1: invoice copies printed with the Z.
    quint8 InvoiceCopiesAtZ = 0;
    // Settings byte 16 is 1: amounts without VAT.
    quint8 AmountsWithoutVat = 0;

protected:
    TErgoSpeed3LineDM(qint32 code, QObject *parent);
    void fillZRecord(TZRecord &record) override;
    // Firmware, fiscal number, "9/" ("%/" on 23, a Z report on 61) and the options.
    bool startErgoSpeed3();
    // The transfer loop: polls with query until the last file ends; a window
    // shows the name of each file; with printZ the Z follows the last file.
    bool runFileTransfer(const QString &query, TZReportForm *window, bool printZ);
    // The command, then the status query with the command's error kept; the
    // command's result.
    bool sendThenStatus(const QString &command);
};

// PROLINE ErgoSpeed 3 (code 152).
class TProlineErgoSpeed3DM : public TErgoSpeed3LineDM
{
    Q_OBJECT
public:
    explicit TProlineErgoSpeed3DM(QObject *parent = nullptr);

protected:
    TProlineErgoSpeed3DM(qint32 code, QObject *parent);
};

// ICS Citizen Fiscal (code 160): the ErgoSpeed 3 under its own name.
class TCitizenFiscalDM final : public TProlineErgoSpeed3DM
{
    Q_OBJECT
public:
    explicit TCitizenFiscalDM(QObject *parent = nullptr);
};

// The ErgoSpeed 3 error texts of codes 0 to 140.
std::span<const TMicrelecStatusText> ErgoSpeed3StatusTexts();
