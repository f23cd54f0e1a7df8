#pragma once

#include "TMicrelecDM.h"

#include <QDateTime>
#include <QTimer>

#include <memory>
#include <utility>

class QWidget;
class TZReportForm;

// Why a journal transfer was given up (the argument of OnZAbort).
enum MicrelecZAbortReason : qint32 {
    ZAbortPhase = 1, // the device reported a phase out of order
    ZAbortLineRefused = 2, // the holder could not take a journal line
};

// The device clock as the two numbers of OnEJournalStore: the date as
// yyyymmdd and the time as hhmmss; 0 and 0 for no date.
std::pair<qint32, qint32> MicrelecJournalClock(const QDateTime &dateTime);

// The driver of the fiscal printers with an electronic journal that speak the
// Micrelec protocol: the link of TMicrelecDM unchanged, its own command set
// (departments "D/", clerk totals "k/", header "H/", footer "Y/", sale lines
// "3/S//", payments "5/", stored Z records "R/" and totals "r/4/"), its own
// status decode, and the Z report that streams the day's journal to the
// holder's journal hooks before the Z is printed. The device layer creates
// its descendants, one per model.
class TMicrelecJournalDM : public TMicrelecDM
{
    Q_OBJECT
public:
    explicit TMicrelecJournalDM(QObject *parent = nullptr);
    ~TMicrelecJournalDM() override;

    // 12 digits DDMMYYHHNNSS (year 2000 + YY) to a date-time; an invalid
    // date-time, after a transient message, when the text is no such date.
    virtual QDateTime ParseJournalDateTime(const QString &text);

    bool StartDevice() override;
    bool ReadFiscalNumber() override;
    bool ReadDateAndNumbers() override;
    bool ReadFirmwareVersion() override;
    bool ReadDepartments() override;
    bool FetchDepartmentSales() override;
    bool ReadClerkTotals() override;
    bool FetchHeaderLines() override;
    bool ReadZRecord(qint32 n, TZRecord &record) override;
    bool ReadZRecordRange(qint32 from, qint32 to, TZData &records) override;
    bool ReadZTotalsRecord(qint32 n, TFiscZTotalsRec &totals) override;
    bool PrintZReport() override;
    bool PrintFiscalMemoryByDate(const QDateTime &from, const QDateTime &to) override;
    bool PrintFiscalMemoryByZ(qint32 from, qint32 to) override;
    bool OpenDrawer() override;
    bool CutPaper() override;
    bool FeedPaper(qint32 lines) override;
    bool ProgramFooterLines() override;
    bool SendCommentLines() override;
    bool ProgramDepartments() override;
    bool ProgramHeader() override;
    bool SetDateTime(const QDateTime &dateTime) override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool EndTextDocument() override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
                 const QString &text2, bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    // Sent only while no command runs and StopScrollTimer is off; true when skipped.
    bool DisplayText(int line, const QString &text) override;
    void DecodeStatus() override;

    // Runs for 30 s after a Z report; display texts are skipped meanwhile.
    QTimer StopScrollTimer;
    // Consecutive answers of status code 41.
    qint32 Status41Count = 0;

protected:
    // A Z record from the answer of "R/": date and time from fields 1 and 2,
    // the text from field 3, the number from field 4.
    virtual void fillZRecord(TZRecord &record);
    // The sale, refund or void of the journal: "3/S//", "3/R//" or "3/V//"
    // with the VAT digit, the rate and the department field.
    bool sendJournalItem(FiscalLineKind kind, const TFiscCmdRec &line);
    // The same with the line's department number in the department field.
    bool sendJournalItemOfDepartment(FiscalLineKind kind, const TFiscCmdRec &line);
    // The item discount "4/1/" or markup "4/3/" of the journal.
    bool sendJournalAdjustment(FiscalLineKind kind, const TFiscCmdRec &line);
    // The payment command of the journal family once the kind and the name
    // are settled: "5/" kind, name, remark, amount; the text line in a text
    // printout. The texts are escaped here, the remark cut to DescriptionWidth.
    bool sendJournalPayment(const QString &name, qint32 kind, const QString &text1, const QString &text2,
                            const QString &terminalFields, double amount);
    // The escaped remark " text 1 text 2" cut to DescriptionWidth.
    QString journalRemark(const QString &text1, const QString &text2);
    // The name of a payment kind when none is given: ΜΕΤΡΗΤΑ, ΚΑΡΤΑ, ΕΠΙΤΑΓΗ.
    static QString journalPaymentName(qint32 kind);
    // The close of a receipt up to its payment: the status, the non-fiscal
    // close when no receipt is open (decided), "9/" and the rest in cash.
    // Returns false when the close is decided (result in closed).
    bool payRestInCash(bool &closed);
    // The wait window of a Z report, shown without waiting.
    std::unique_ptr<TZReportForm> showZReportForm(QWidget *owner);
    // Ends a Z report: the display pause and the wait window freed.
    void endZReport(std::unique_ptr<TZReportForm> &form);
    // Hook calls that answer true without a hook.
    bool journalBegin(const QString &fileName);
    bool journalLine(const QString &line, const QString &fileName);
    bool journalStore(const QString &text, const QString &fileName);
    void journalAbort(qint32 reason);
    // The journal line of a "Q/" answer: AnswerText from its third character
    // without its last three.
    QString transferredLine() const;
};
