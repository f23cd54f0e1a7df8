#pragma once

#include "SerialFiscalDM.h"

// The Epson FP81, FP90 and FPH6000 fiscal printers (code 143): numbered ASCII
// commands (a four-digit code and fixed-width fields) in frames of STX, a
// two-digit sequence, "E", the command, two check digits and ETX, each
// answered by one frame read by character positions. After a Z report the
// printer's electronic journal goes to the device holder through the journal
// hooks; the signatures of past Z reports are read from the journal.
class TEpsonFiscalFP81FDM : public TSerialFiscalDM
{
    Q_OBJECT
public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;

    explicit TEpsonFiscalFP81FDM(QObject *parent = nullptr);
    ~TEpsonFiscalFP81FDM() override;

    // The sum of the bytes modulo 100, as two digits.
    static QByteArray CheckDigits(const QByteArray &bytes);
    static bool CheckFrame(const QByteArray &data);
    // STX, the sequence as two digits, "E", the command, check digits, ETX.
    static QByteArray Frame(const QByteArray &command, qint32 sequence);
    // The error text of a printer code with its " [h]" suffix (upper-case hexadecimal, two digits at least).
    static QString ErrorTextOf(qint32 code);
    // Characters from to to (1-based, inclusive) of the last answer.
    QByteArray Positions(int from, int to) const;

    bool SendCommand(const QByteArray &command);
    bool SendOK(const QByteArray &frame);
    void SetErrorText();
    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;
    // The journal of the last Z report, one record a line.
    bool ReadZJournal(TZData &records);

    bool IsConnected() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool ReadFirmwareVersion() override;
    bool ReadDepartments() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool ReadZRecordRange(qint32 from, qint32 to, TZData &records) override;
    bool ReadZTotals(qint32 n, TFiscZTotalsRec &totals) override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 kind) override;
    bool PrintZReportNo(qint32 kind) override;
    bool PrintFiscalMemoryByDate(const QDateTime &from, const QDateTime &to) override;
    bool PrintFiscalMemoryByZ(qint32 from, qint32 to) override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool CutPaper() override;
    bool SetClerk(qint32 clerk) override;
    bool ProgramFooterLines() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;

    QByteArray OperatorCode = "01";
    qint32 FrameSequence = 0;
    qint32 AnswerWaitTicks = 54;
    quint8 JournalBusy = 0;
    quint8 CloseMode = 0;
    quint8 ParseActive = 0;
    QByteArray BalanceText;
    QByteArray LastAnswer;
    // Characters 15 and 20-24 of the last answer to "1074"; [4] is character 23.
    QByteArray ReceiptPhase;

private:
    // The line's description, quantity, price, department and "1", fixed width.
    QByteArray itemText(const TFiscCmdRec &line) const;
    // A text in the printer's capitals, padded and cut to the print width.
    QByteArray paddedText(const QString &text) const;
    bool sendItem(const QByteArray &code, const TFiscCmdRec &line);
    QByteArray withOperator(const char *code) const { return QByteArray(code) + OperatorCode; }
    // Characters 10-19 of the last answer as DDMMYYHHNN, or from the given position.
    QDateTime answerDateTime(int from) const;
};
