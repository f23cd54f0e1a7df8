#pragma once

#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// How the Sarema XT and XS drivers work.
//
// TSaremaOnLineDM (code 17) on the serial base drives the Sarema XT-232 and the registers that speak its
// protocol. The link (SaremaLink.cpp) is half-duplex and led by the register: it sends a one-byte status
// frame (0x22 in a receipt, ':' idle) whenever it waits; SynchroWrite waits for one, claims the line with
// ESC and counts it claimed only when nothing arrives for a tick, then WriteFrame sends the payload in
// chunks of at most 32,767 bytes (bit 15 of the length on all but the last), each through SendOK (3 writes,
// 108 ticks for ACK/NAK) and ECR_Response (the answer its key selects; a '!' error frame always ends it).
// DumpFile and WriteRecord read and write numbered records; ConvertDeviceText maps Greek capitals to the
// register's Latin look-alikes and back. Every exchange runs under the serial base's TExchangeScope over
// LinkBusy and Busy, which puts back both and the port handler it took off, so that exchanges started from
// inside a frame handler (the answer to an item request, the price inquiry's keys) leave the outer exchange
// as they found it; SendItem also puts back OnLookupItem. An error a nested exchange flags stays in
// LastError for the caller. The register's own frames (SaremaEvents.cpp) are answered with ESC before and
// ACK after DispatchEvent and reported through OnLookupItem, OnLookupDepartment, OnSaleLine, OnPayment with
// ReportedPayment, OnCloseReceipt, OnSubtotal (the '=' key) and OnModeChanged; communication incidents go to
// OnTrace with 99 and count in CommCounters (NAKs 0, errors 2, time-outs 4). Sale lines are typed as PLU
// 99999 with ItemRec loaded from the line, and the register's request for it is answered from that record.
// Choices of ours where the register's protocol left room: the receive split takes one frame per call (a
// second frame in the buffer waits for the next call instead of being dropped); a CAN marks only the next
// frame as a possible repeat, so two equal events later on both count; a chunk that fails stops the rest of
// a long payload. Kept as the protocol has it: a record longer than the caller's buffer leaves the buffer
// zero-filled and counts as read.
//
// The models are one table (SaremaModels(): codes 3, 17-20, 24, 25, 121, 126 with name, mode and width) over
// three classes: the on-line driver, TDPSS1000OnLineDM (its receipt-end line layout) and TSaremaBatchDM,
// which loads PLUs of up to four digits one by one (FillPluRecord) and reads department and PLU sales back
// into DEPMDS, reporting PLU lines first and then what departments sold besides; its ReadSales always
// answers 1, the failure flag that keeps the device layer's window open with its log. TSaremaXTDisplayDM is
// the register's 10-character display in display place 0 (writes of kind -1 go to the register; no idle
// scrolling). The batch read shows no busy cursor: the library stays widget-free.
//
// TSaremaXSDM (153) and TSaremaFirstFiscalDM (162) turn every operation into a text command for the maker's
// control, reached through our own TEcrControl (open, close, command with answer text) made by
// EcrControlFactory(). The program has no such control, so StartDevice fails with a plain "not available"
// error; the tests use a fake control. Texts that go between quotes in a command (item descriptions, footer
// lines) have every quote turned into a blank, so item data cannot add command fields; a department missing
// from the control's table file and a receipt number that is not a number fail the read with an error text
// instead of reading past the file or throwing. The table file is "<program folder>/$ecrfile$", deleted
// after each read.
//
// RegisterSaremaDrivers registers all eleven codes from the composition root. The tests talk to
// TSaremaXTDevice (testsupport/devices/saremaxtdevice.h), an XT register on a pty with status frames, the
// ESC claim, ACK/NAK, records, key echoes, item requests, receipts and Z report lines, under a clock that
// moves a tick (and the register's wait) only while nothing is on its way (sarema/tests/SaremaFixture.h).
// While an exchange waits, the driver sleeps until the next event (at most 2 ms) instead of spinning.
// Measured (bench/sarema_bench.cpp, a 100-line receipt with payment and close at 9600 baud against the
// register pacing both directions): the bytes at the line's rate plus the one-tick silence after each ESC
// claim come to 0.99 of the driver's time at low load (target 0.9); on a machine loaded far beyond its cores
// (load average 21-23) 0.85, the process being stalled.

// The driver of the Sarema XT-232 register in on-line mode and of the
// registers that speak its protocol. The link (SaremaLink.cpp) is
// half-duplex and led by the register: it sends a status frame whenever it
// waits, and the host speaks only right after one, once it has claimed the
// line with ESC. Frames are STX, a 16-bit length (bit 15 on every chunk of a
// long payload but the last), the payload and a check byte. The operations
// (TSaremaOnLineDM.cpp) read and write the register's records and type key
// sequences; what the register reports on its own is handled in
// SaremaEvents.cpp.
struct TSaremaModel;

class TSaremaOnLineDM : public T_AsynchPointOfSalesDM
{
    Q_OBJECT
    // The model table sets the model's settings and sizes.
    friend std::unique_ptr<TSaremaOnLineDM> MakeSaremaDriver(const TSaremaModel &model);

public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 NAK = 0x15;
    static constexpr quint8 CAN = 0x18;
    static constexpr quint8 ESC = 0x1B;
    static constexpr char StatusInReceipt = 0x22;
    static constexpr char StatusIdle = ':';
    // The longest chunk of one frame.
    static constexpr qsizetype MaxChunk = 0x7FFF;

    explicit TSaremaOnLineDM(QObject *parent = nullptr);
    ~TSaremaOnLineDM() override;

    // The link.
    static quint8 CheckByte(const QByteArray &bytes, qsizetype count);
    static bool IsFrameValid(const QByteArray &frame);
    // The frames of a payload, one per chunk of at most MaxChunk bytes.
    static QList<QByteArray> BuildFrames(const QByteArray &payload);
    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;
    // One payload out and its answer; key selects the answer awaited (empty:
    // the payload's first byte).
    bool WriteFrame(const QByteArray &payload, const QByteArray &key = {});
    // Waits for a status frame, claims the line and writes the command; an
    // empty command only waits. detach takes the port's handler off.
    bool SynchroWrite(const QByteArray &command, bool detach, const QByteArray &key = {});
    // Record number of the letter into buffer, zero-filled to size.
    bool DumpFile(qint32 number, char letter, qsizetype size, QByteArray &buffer);
    bool WriteRecord(qint32 number, char letter, const QByteArray &data);
    bool SendOK(const QByteArray &frame);
    bool ECR_Response(const QByteArray &key);
    // Mode 0 from the register's character set, 1 to it; others give "".
    static QString ConvertDeviceText(const QString &text, int mode);
    // A text as the register's 15 record bytes: converted, blank-padded.
    static QByteArray RecordText(const QString &text);
    // A record's 15 text bytes as the program's text.
    static QString TextOfRecord(const QByteArray &bytes);

    // The register's own frames.
    void DispatchEvent(const QByteArray &frame);
    // Date and receipt number of the second receipt-end line.
    virtual void SplitReceiptEndLine(const QByteArray &frame, QString &date, QString &number) const;
    // "d m y h n s" read as up to six numbers; two-digit years below 50 are
    // 20xx. An invalid date-time when it cannot be encoded.
    static QDateTime ParseDeviceDateTime(const QString &text);

    // The operations.
    bool OpenDevice() override;
    bool IsConnected() override;
    bool ReadFiscalNumber() override;
    bool ReadDeviceTotals() override;
    bool ReadPluTable() override;
    bool FetchPluSales() override;
    bool ReadDepartments() override;
    bool FetchDepartmentSales() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool FetchHeaderLines() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 n) override;
    bool PrintZReportNo(qint32 n) override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool ProgramDepartments() override;
    bool ProgramPlu() override;
    bool SetMode(qint32 mode) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1,
        const QString &text2, bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool DisplayText(int line, const QString &text) override;

    bool ReadFiscalRecord();
    bool RunReport(char mode, qint32 n);
    // Types prefix, the quantity and "99999P" with ItemRec loaded from the line.
    bool SendItem(const QByteArray &prefix, const TFiscCmdRec &line);

    // Counters by meaning (CommCounters 0, 2 and 4).
    qint32 &NakCount() { return CommCounters[0]; }
    qint32 &ErrorCount() { return CommCounters[2]; }
    qint32 &TimeoutCount() { return CommCounters[4]; }

    qint32 RecordFormat = 0; // 0 the usual item record, 1 registers whose fiscal number begins "ΗΖ"
    QByteArray FiscalRecord;
    quint8 LinkBusy = 0;
    quint8 LastEvent = 0;
    QByteArray PreviousFrame;
    quint8 TransactionSeen = 0;
    quint8 PriceInquiry = 0;
    quint8 PriceInquiryPending = 0;
    double ReceiptSalesTotal = 0.0;
    double ReceiptPaidTotal = 0.0;
    QString ReceiptEndTime;
    // Bytes written to and taken from the port.
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;

protected:
    // Sends a control byte with its trace line.
    void writeControl(quint8 byte, const QString &caption, const QString &text);
    bool writeBytes(const QByteArray &bytes);
    // One turn of an exchange's poll: events, the bytes waiting, one parse.
    quint32 pollOnce();
    void readAvailable();
    // Lets the application process the events waiting.
    void pumpMessages();
    // Waits for the next event (at most a moment) and processes it.
    void waitForEvents();
    // The number of a record command: low byte, high byte.
    static QByteArray recordNumber(qint32 number);
    bool succeeded(bool result) const { return result && LastError.Failed == 0; }

private:
    void doAnswer(const QByteArray &payload);
    void transaction(const QByteArray &payload);
    void receiptEnd(const QByteArray &frame);
    void keyEcho(const QByteArray &payload);
    void errorFrame(const QByteArray &payload);
    void endPriceInquiry();
    void scanZReportFrame(const QByteArray &frame);
    bool writePlu(qint32 number, const QByteArray &record);

    QTimer m_wake; // bounds each wait for an event during an exchange
    quint8 m_parsing = 0;
    quint8 m_lastControlHandled = 0;
    bool m_capturingZ = false;
    QString m_zTime;
};
