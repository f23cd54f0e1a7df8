#pragma once

#include "TMicrelecDM.h"

#include <QDateTime>
#include <QTimer>

#include <memory>
#include <utility>

// How the electronic-journal printers work.
//
// TMicrelecJournalDM (MicrelecJournal.h) keeps the link and is the journal command set of the Greek fiscal
// printers with an electronic journal: departments "D/", header "H/", footer "Y/", comments "m/", sale lines
// "3/S//" with the VAT digit, rate and department field, payments "5/", Z records "R/n/", Z totals
// "r/4/nnnn/", its own status decode (code 41 asked again three times as busy, paper end as 25) and error
// table. Its Z report hands the day's journal to the holder's hooks before "x/2/": OnEJournalBegin, one
// OnEJournalLine per "Q/" answer of phase 0, OnEJournalStore at phase 3 with the next Z number and the
// device clock (MicrelecJournalClock: yyyymmdd, hhmmss). A phase out of order ends the transfer with
// OnZAbort(1) (MicrelecZAbortReason); a line the holder could not store ends it with OnZAbort(2) and no Z is
// printed over a journal that was not kept, so the report fails (the ErgoSpeed line's Z too); a "Q/" that
// fails makes the report fail. The other stops (a begin or store refused, a phase out of order) answer
// true, as the device was left without a Z on purpose.
// StopScrollTimer keeps display writes off the printer for 30 s after every Z report; display texts,
// department names and the subtotal-discount text pass EscapeField like the rest of the family.
//
// ErgoSpeed.h: TProlineErgoSpeedDM (119) changes a few lines; TErgoSpeed3LineDM is the one implementation of
// the ErgoSpeed 3 behaviour (device options at every start, a start that first runs a Z when files wait,
// receipt numbers "#/", the invoice "I/" with its document text, StartZ with its 15 s pause that processes
// no events, named files one by one through the virtual TransferZFiles and, after a receipt when settings
// byte 14 is 0, TransferFiles, the ErgoSpeed 3 decode with its 141 English texts in StatusTexts());
// TProlineErgoSpeed3DM (152) and TCitizenFiscalDM (160) are it, and the later printers of the line derive
// from it (its header says how). JournalModels.h: POSI II/C and III (117, 144), Samsung 350 and NCR
// 7197/7167 (125, 129, 130), which show the customer display on the printer's own display through
// TMicrelecJournalDisplayDM (16 characters), Epson TM-T81F (142) and EasyFiscal (146). The interface has no
// clerk-totals read, so the journal's "k/" is not built. The tests talk to the simulator's journal dialect
// (TMicrelecDevice::Journal, Queued answers per command, QueueJournalLines, QueueJournalFiles, QueuePhases)
// through recording journal hooks (micrelec/tests/JournalRecorder.h). Measured (bench/micrelec_bench.cpp,
// BM_JournalZTransfer115200: an ErgoSpeed 3 Z report with one file of 5,000 journal lines, 380 KB on the
// line, 33 s at 115200 baud, the 15 s pause of the Z start left out; 8-core VM at load average 6): 35.5 s,
// ratio 0.93, no time-out and no NAK (at load average 25-37 the process was on a core a third of the time
// and the ratio fell to 0.39-0.49).
//
// The card-terminal printers of the ErgoSpeed 3 line, ErgoSpeed 4 (164) and Citizen II (166) (ErgoSpeed4.h),
// share TErgoSpeedCardLineDM (ErgoSpeedCard.h) on the line's one ErgoSpeed 3 implementation
// (TErgoSpeed3LineDM): after the ErgoSpeed 3 start the settings record "s/" is kept (DeviceSettingsRecord,
// the answer text as it came) and the clerk's name goes into its field 2 through EscapeField ("S/...";
// failures ignored); a card payment on a terminal ends its "5/" command with the terminal and "1/" (not for
// the model's one kind: 4, or 3 on the ErgoPlus line), then asks "?/" and the terminal's outcome "5/99/
// //0///", read by the model's TCardRules (ErgoSpeed 4: a code other than "0" or empty refuses, with that
// code and "eftPOS : " + the terminal's text; the others: the text alone, and an empty code refuses too
// except on Hydra); barcodes and QR codes go as "C/..." (height, position, type and size must be whole
// numbers, else EConvertError for the caller; the data unescaped, the QR count capped while the whole text
// goes); "E/2/1" checks the EFT-POS, "E/5/" closes a card batch; advance collections "6/0/" (both texts
// escaped) and "O/1/"; three sale types (Hydra eight) that keep the ids the set-up gave. The status decode
// has no fiscal-memory-offline flag and gives a paper end code 25 (ErgoSpeed 4 line) or 251 (Citizen II).
// Error tables are the devices' own texts in ErgoSpeedCardTexts.cpp (Citizen II: the ErgoSpeed 3 table with
// its 29 changes, then 141 to 167). ErgoPlus, Hydra and Citizen III (TErgoPlusLineDM, 167 to 169) start
// without options or settings record, send no clerk name, poll the file transfer with "Q//", close a card
// batch with "E/5/" and "E/6/", and carry their own send rules (below): ACK wait 108 ticks (Hydra 18), 3
// attempts, 370 once one timed out; ErgoPlus and Hydra wait a NAK out and repeat a frame answered with a
// paper end; Hydra repeats the whole command while the paper is out, up to BusyLimitTicks, then fails with
// the paper-end error; Citizen III ends an attempt on a NAK.
//
// A driver may carry send rules of its own (TMicrelecSendRules SendRules): its own ACK wait (the answer wait
// is that + 72) and attempts in place of the process-wide MicrelecLinkSettings(), a higher attempt limit
// once an attempt has timed out (a port re-created only when every attempt timed out), a NAK that does not
// end the attempt (counted, then the attempt waits on to its time-out), and a paper end (status 25) that
// repeats the frame as 158 does or the whole command as a busy answer does. The whole-command repeat is
// bounded by BusyLimitTicks like the busy repeat and then fails with the device's own paper-end error. The
// fixture's quiet clock counts the bytes of each driver from the moment it was connected.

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
