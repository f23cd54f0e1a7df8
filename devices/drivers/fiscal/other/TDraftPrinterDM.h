#pragma once

#include "devices/fiscal/T_PointOfSalesDM.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// How the draft printer and the Posiflex 7000 work.
//
// TDraftPrinterDM (code 104, "** Draft Printer **") and TPosiflex7000DM (code 112, "POSIFLEX 7000") let a
// station without fiscal hardware print training receipts and the X summary ("ΔΕΛΤΙΟ-Χ") on an ordinary
// printer. Params2 is "printer;code page;emulation": the printer is picked by name, case ignored, among
// QPrinterInfo's and made the current printer before every job (none matching: the current printer stays);
// the system's list is asked again only after a failed job or after half a minute, since asking the spooler
// costs more than a job; code page 0 prints DOS Greek capitals (id 1), 1 Windows Greek capitals keeping
// accents (id 3), any other the text as it is; emulation 0 EPSON, 1 IBM, any other no style codes. The
// Posiflex always prints Windows capitals, has its own print-mode codes (1B 74 FF, 1B 21 n), a drawer kick
// (1B 70 31 41 41) and a cut (1D 56 00). Every operation is one raw job through PrintRawData
// (core/text/rawprinting.h); a failed job fails the operation with the spooler's reason in LastError. Every
// receipt carries "ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ"; the driver keeps ReceiptTotal and PaidTotal itself for the change
// ("ΡΕΣΤΑ"), and a subtotal discount comes off ReceiptTotal, so the change and the cash close charge the
// discounted total. Tests: other/tests/ print into a recording RawPrintSink (SetRawPrintSink). Bench
// (draft_printer_bench): a 100-line receipt (111 jobs) into a sink that spools each job to a file against
// the same jobs handed to the sink directly, both timed in each iteration: 1.07x (target 1.5x).

// A station without fiscal hardware: every receipt operation is rendered as
// text lines and sent as one raw job to an ordinary printer picked by name.
// Nothing is fiscal; every receipt is marked "ΠΑΡΑΝΟΜΗ ΑΠΟΔΕΙΞΗ" and the
// driver keeps its own running totals for the change.
// Params2 is "printer;code-page option;emulation option".
class TDraftPrinterDM : public T_PointOfSalesDM
{
    Q_OBJECT
public:
    explicit TDraftPrinterDM(QObject *parent = nullptr);

    // The text wrapped in the printer's style codes.
    virtual QByteArray ApplyLineStyle(const QByteArray &text, quint8 style) const;
    // The fitted text in the code-page option's alphabet, styled, ended by CR LF.
    QByteArray FormatLineBytes(const QString &text, quint8 style, int alignment);

    // Makes the first printer of the system's list whose name equals the
    // given one (case ignored) the current printer; none leaves it. The
    // system's list is asked again after PrinterListKeepMs or after a job
    // failed, not for every job: asking the spooler costs more than a job.
    void SelectPrinter(const QString &printerName);
    static constexpr qint64 PrinterListKeepMs = 30000;
    // Selects the configured printer and sends the bytes as one job.
    bool PrintText(const QByteArray &text);

    bool OpenDevice() override;
    bool StartDevice() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool ReadDepartments() override;
    bool FeedPaper(qint32 lines) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool PrintHeaderLines() override;
    bool PrintFooterLines() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &title) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool PrintXReport() override;

    qint32 EmulationOption = 0; // 0 EPSON, 1 IBM, other none
    qint32 CodePageOption = 0;  // 0 DOS Greek capitals, 1 Windows Greek capitals, other as it is
    double ReceiptTotal = 0.0;
    double PaidTotal = 0.0;

protected:
    // The names of the system's printers.
    virtual QStringList AvailablePrinters() const;
    // The fiscal number's three letters ("DDD").
    virtual QString FiscalPrefix() const;

private:
    bool failWith(const QString &text);
    // The system's name picked for m_pickedFor (empty: none matched), and
    // when the list was asked; invalid until the first look-up.
    QString m_pickedFor;
    QString m_pickedPrinter;
    QElapsedTimer m_pickedAge;
    QByteArray totalLines(double amount);
    QByteArray itemLines(const TFiscCmdRec &line, double value);
    QByteArray markLines();
    QByteArray textListLines(const TPosText &lines, int limit);
    int decimals() const;
    QString vatRateOf(const TFiscCmdRec &line) const;
};

// The Posiflex 7000 receipt printer: the draft printer with its own style
// codes, Windows Greek capitals always, a drawer kick and a paper cut.
class TPosiflex7000DM final : public TDraftPrinterDM
{
    Q_OBJECT
public:
    explicit TPosiflex7000DM(QObject *parent = nullptr);

    QByteArray ApplyLineStyle(const QByteArray &text, quint8 style) const override;
    bool OpenDevice() override;
    bool OpenDrawer() override;
    bool CutPaper() override;

protected:
    QString FiscalPrefix() const override;
};
