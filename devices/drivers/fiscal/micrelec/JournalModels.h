#pragma once

#include "MicrelecJournal.h"

// A printer of the journal line that differs from it in its data only; the
// models below change a few operations as well.
class TMicrelecJournalModelDM : public TMicrelecJournalDM
{
    Q_OBJECT
public:
    explicit TMicrelecJournalModelDM(qint32 code, QObject *parent = nullptr);
};

// POSI Fiscal II/C (code 117): the display through the printer, departments
// whose VAT category the device counts from 0, its own text line "P/" and
// sale lines with the department number.
class TPosiFiscalDM : public TMicrelecJournalModelDM
{
    Q_OBJECT
public:
    explicit TPosiFiscalDM(QObject *parent = nullptr);
    bool OpenDevice() override;
    bool ReadDepartments() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool PrintLine(const QString &text, quint8 style, int alignment) override;
    // A coupon has no fiscal command on this printer: false, nothing sent.
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;

protected:
    TPosiFiscalDM(qint32 code, QObject *parent);
};

// POSI Fiscal III (code 144): its clock cannot be set from the host.
class TPosiFiscal3DM final : public TPosiFiscalDM
{
    Q_OBJECT
public:
    explicit TPosiFiscal3DM(QObject *parent = nullptr);
    bool SetDateTime(const QDateTime &dateTime) override;
};

// The printers that show the customer display on their own display and are
// fiscal printers whatever their port did: Samsung 350, NCR 7197 and 7167.
class TJournalDisplayPrinterDM : public TMicrelecJournalModelDM
{
    Q_OBJECT
public:
    explicit TJournalDisplayPrinterDM(qint32 code, QObject *parent = nullptr);
    bool OpenDevice() override;
};

class TSamsungFiscal350DM final : public TJournalDisplayPrinterDM
{
    Q_OBJECT
public:
    explicit TSamsungFiscal350DM(QObject *parent = nullptr) : TJournalDisplayPrinterDM(125, parent) { }
};

class TNCR7197FiscalDM final : public TJournalDisplayPrinterDM
{
    Q_OBJECT
public:
    explicit TNCR7197FiscalDM(QObject *parent = nullptr) : TJournalDisplayPrinterDM(129, parent) { }
};

class TNCR7167FiscalDM final : public TJournalDisplayPrinterDM
{
    Q_OBJECT
public:
    explicit TNCR7167FiscalDM(QObject *parent = nullptr) : TJournalDisplayPrinterDM(130, parent) { }
};

// Epson TM-T81F (code 142).
class TTEpsonFiscalT81FDM final : public TMicrelecJournalModelDM
{
    Q_OBJECT
public:
    explicit TTEpsonFiscalT81FDM(QObject *parent = nullptr) : TMicrelecJournalModelDM(142, parent) { }
};

// EasyFiscal (code 146): the cutter only outside a fiscal document, the X
// report of the current clerk.
class TEasyFiscalDM final : public TMicrelecJournalModelDM
{
    Q_OBJECT
public:
    explicit TEasyFiscalDM(QObject *parent = nullptr) : TMicrelecJournalModelDM(146, parent) { }
    bool CutPaper() override;
    bool PrintXReport() override;
};
