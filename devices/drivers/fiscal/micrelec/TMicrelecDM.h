#pragma once

#include "devices/serial/T_AsynchPointOfSalesDM.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

// How the Micrelec link and base driver work.
//
// TMicrelecDM on the serial base is the link (MicrelecLink.cpp: frames with two check digits,
// ENQ/ACK/NAK/CAN, answers of three status fields, the split of the receive buffer, the frames an on-line
// register sends on its own) and the base driver (TMicrelecDM.cpp, the register's events in
// MicrelecEcrEvents.cpp). Every operation builds one command text and sends it with PosWrite, which goes out
// as code page 1253 bytes, reads the port itself with the base's receive path detached and Busy set (so the
// process timer keeps off), and puts back the handler, CommandInProgress and Busy however it ends. A device
// that keeps answering "busy" is asked again every 9 ticks until MicrelecLinkSettings().BusyLimitTicks
// (3240) has passed, then the command fails with MicrelecBusyText(); WaitTicks and Retries live in the same
// process-wide settings. The protocol numbers nothing, so the link decides by order which command an answer
// belongs to, alike in every mode: a frame that arrives before the command frame has gone out answers
// nothing and is only acknowledged; a frame in place of the ACK after it means the device has the command,
// whose ACK was lost, and is taken as its answer (the command is not sent again); a frame equal to the last
// answer taken that comes in place of or ahead of an ACK may be the device sending that answer again after
// missing our ACK of it, so it waits RepeatSettleTicks (2) for the ACK or a different frame before it
// counts. Once the device has acknowledged the command it has ended the exchange before, so the first frame
// after that ACK is the answer at once, even when it equals the last one (every sale line of a receipt
// answers alike); only when the device has already sent its last answer again in the same exchange does an
// equal frame there wait the settle time as well. A lost ACK whose answer equals the answer before therefore
// costs two ticks; a device that drops the frame and repeats its last answer instead, or that acknowledges a
// new command and then, with no such sign before, sends its last answer again, cannot be told apart from the
// command's own answer. On an on-line register (mode 1) a frame with a repeat marker and an event letter in
// place of or ahead of an ACK is the register's own (isRegisterEvent): reported, acknowledged, and the ACK
// still awaited; its item-query replies await no answer, so only an error frame in place of their ACK counts
// (it fails them), any other is acknowledged and the ACK still awaited. What a
// protocol cannot tell apart is listed in devices/drivers/fiscal/README.md. Texts of the driver, the register
// display, the department name and the collection document all pass EscapeField. The models are thin
// subclasses (MicrelecModels.h, the Nova line in ProlineNova.h); one table, MicrelecModels() (code, class,
// model name, mode, width, counts, baud, status poll, payment-code style, maker), makes and describes all 60
// of them, and RegisterMicrelecDrivers registers them by code from the composition root (the table is what
// the per-model parameter form will list; every model's parameter-form kind is 3). The Epson 950/210 and TEC
// ST-52 models put a display of the register itself (MicrelecDisplays.h) in their first display place;
// TZReportForm is the wait window of a Z report. The link's counters map to CommCounters: NAKs and refused
// frames 0, CANs 1, errors 2, time-outs 4; a Z report made on the register is reported through
// OnCancelReceipt. The tests talk to TMicrelecDevice (testsupport/devices/micrelecdevice.h), a device
// simulated on a pty that can be scripted to stay silent, NAK, CAN, garble, stay busy, answer an error, lose
// its ACK or send an earlier answer again, under a clock that only runs while nothing is on its way
// (TQuietLineClock, testsupport/devices/quietlineclock.h). Measured (bench/micrelec_bench.cpp, a 100-line
// receipt against the simulated device pacing both directions, 8-core VM at load average 8-11): the bytes at
// the line's rate plus the one-tick pause after each sale line come to 0.99 of the driver's time at 9600
// baud and 0.98 at 115200; without the pauses 0.99 and 0.96. Every sale line's answer equals the one before
// and counts at once, the device having acknowledged the line (it cost two ticks each while every equal
// answer waited).
//
// Norma EJ-NET (156) and InfoCarica Net (163) (NormaInfoCarica.h) are the Nova fiscal driver with a few
// operations of their own, so they derive from TProlineNovaFiscalDM and share its code rather than repeat
// it. Both start with the fiscal number and firmware reads only (no "n/0/") and send no EFT-POS check.
// InfoCarica reads its clock up to eight times (readDateTimeRetried, shared with Mercato II) and sends the
// Nova Z report with "0/0" after each of its three commands; there is no option that leaves out its second
// command, so all three always go. The Norma EJ prints no plain text lines (PrintLine sends nothing and
// succeeds, so a non-fiscal printout is dropped), programs no footer, cuts no paper, sends the one command
// "x/7/1/1/" as its Z report, pauses 15 ticks after "+/" and 16 after a payment, and maps payment kinds with
// the base's codes and names. A Norma payment answers what the status query after it answers, also when the
// device refused the payment command itself (that only leaves out the pause).

// The waits of the Micrelec link, shared by every driver of the family.
// WaitTicks is the wait for an acknowledgement once the device communicates
// (the answer wait is WaitTicks + 72), Retries the attempts of one frame.
// BusyLimitTicks bounds how long a device that keeps answering "busy" is
// asked again; the command then fails with MicrelecBusyText().
struct TMicrelecLinkSettings
{
    qint32 WaitTicks = 108;
    qint32 Retries = 3;
    qint32 BusyLimitTicks = 3240;
    // How long a frame equal to the last answer waits for the ACK or a
    // different frame, where it may be that answer sent again by a device
    // that missed the host's ACK: in place of the ACK of a command, or after
    // it once the device has sent the answer again in the same exchange.
    qint32 RepeatSettleTicks = 2;
};

TMicrelecLinkSettings &MicrelecLinkSettings();

// What a driver's own send loop does differently from the link's: waits
// and attempts of its own in place of the process-wide ones, more attempts
// once one has timed out, a NAK that does not end an attempt, and a paper
// end (status 25) that repeats the frame or the whole command. The whole-
// command repeat ends with the paper-end error once BusyLimitTicks has passed.
struct TMicrelecSendRules
{
    qint32 AckWaitTicks = 0; // 0: MicrelecLinkSettings().WaitTicks
    qint32 Attempts = 0;     // 0: MicrelecLinkSettings().Retries
    qint32 AttemptsAfterTimeout = 0; // above 0: the attempt limit once an attempt timed out
    bool NakEndsAttempt = true;
    bool PaperEndRepeatsFrame = false;
    bool PaperEndRepeatsCommand = false;
    static constexpr quint8 PaperEndStatus = 25;
};

// The error text of a command given up because the device stayed busy.
QString MicrelecBusyText();

// One status code of a device and its error text.
struct TMicrelecStatusText
{
    int Code;
    const char16_t *Text;
};

// The text of a code in a table of status texts; empty when it has none.
QString MicrelecStatusText(std::span<const TMicrelecStatusText> texts, int code);

// The driver of the Micrelec protocol family: framed commands with two check
// digits, ENQ/ACK/NAK/CAN, answers of three status fields, and the frames an
// on-line cash register sends on its own. Every operation builds one command
// text and sends it with PosWrite. The models of the family derive from it.
class TMicrelecDM : public T_AsynchPointOfSalesDM
{
    Q_OBJECT
    // The model table sets the model's settings and sizes.
    friend void ApplyMicrelecModel(TMicrelecDM &driver, qint32 code);
    // The models with a display of their own attach it in place 0.
    friend void AttachRegisterDisplay(TMicrelecDM &driver, std::unique_ptr<T_CustomerDisplayDM> display);

public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 ENQ = 0x05;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 NAK = 0x15;
    static constexpr quint8 CAN = 0x18;
    // The answer wait while LongAnswerWait is set.
    static constexpr qint32 LongAnswerTicks = 3240;

    explicit TMicrelecDM(QObject *parent = nullptr);
    ~TMicrelecDM() override;

    // The link.
    virtual bool PrintLine(const QString &text, quint8 style, int alignment);
    virtual void ParseAnswer();
    virtual void DecodeStatus();
    virtual QString FormatAmount(double value);
    virtual qint32 ParseNumber(const QString &text);
    virtual QString EscapeField(const QString &text);
    virtual QString CheckDigits(const QByteArray &text, qsizetype count);
    virtual bool PosWrite(const QString &command);

    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;
    bool RecreatePort() override;

    bool SendOK(const QByteArray &frame);
    bool ECR_Response();
    bool CheckFrame(const QByteArray &data);
    // Field n (from 1) of AnswerText; the last field there is when it has fewer.
    QString AnswerField(int n) const;
    void Delay(double ticks);
    static QString SqueezeBlanks(const QString &text, int width);
    // The text up to and including its last c; empty without c.
    static QString UpToLastChar(QChar c, const QString &text);
    // The 1-based position of the first ETX at or after a 1-based position; 0 none.
    qsizetype FindEtx(qsizetype position) const;
    void ProcessEcrFrame(const QByteArray &data);

    // The receipt and the device.
    bool OpenDevice() override;
    bool StartDevice() override;
    bool IsConnected() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool QueryStatus() override;
    bool ReadFirmwareVersion() override;
    bool ReadDepartments() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintClerkReport(qint32 clerk) override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool DisplayText(int line, const QString &text) override;
    bool SetDisplayScrollMessage(const QString &message, const QString &text2) override;
    bool SetClerk(qint32 clerk) override;
    bool SendClerkName(const QString &name) override;
    bool ProgramFooterLines() override;
    bool SendCommentLines() override;
    bool ProgramDepartments() override;
    bool ProgramVatRates(const TArrVatData &rates) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool CutPaper() override;
    bool PrintTextLine(const QString &text, quint8 style) override;

    // The device's payment code of a payment kind, and the name a payment
    // without one gets; the models change both.
    virtual qint32 PaymentCode(qint32 kind, bool useDefaultNames) const;
    virtual QString DefaultPaymentName(qint32 code) const;

    // The events of an on-line cash register.
    void AnswerItemQuery();
    void ECR_Sale();
    void ECR_Discount();
    void ECR_Closure();
    void ECR_Payment();

    // Protocol counters by meaning (CommCounters 0, 1, 2 and 4).
    qint32 &NakCount() { return CommCounters[0]; }
    qint32 &CancelCount() { return CommCounters[1]; }
    qint32 &ErrorCount() { return CommCounters[2]; }
    qint32 &TimeoutCount() { return CommCounters[4]; }

    quint8 SendEnqFirst = 0;
    quint8 PollStatusFirst = 0;
    quint8 ReadFilesAtClose = 0;
    quint8 LongAnswerWait = 0;
    quint8 EnqWaitBySlowCommand = 0;
    quint8 SlowCommand = 0;
    quint8 AwaitingAnswer = 0;
    qint32 BusyCode = 26;
    quint8 StatusCode = 0;
    quint8 StatusByte2 = 0;
    quint8 StatusByte3 = 0;
    // Flags of the status bytes.
    quint8 FiscalMemoryOffline = 0;
    quint8 PrinterOffline = 0;
    quint8 PrinterTimeout = 0;
    quint8 PaperEnd = 0;
    quint8 FatalError = 0;
    quint8 BusyFlag = 0;
    quint8 FiscalMemoryFull = 0;
    quint8 PaymentPhaseFlag = 0;
    quint8 ReceiptOpenFlag = 0;
    QString AnswerText;
    quint8 CommandInProgress = 0;
    quint8 Parsing = 0;
    QString LastEcrFrame;
    // How an on-line register's payment codes map to payment kinds: 0 the
    // Micrelec ranges, 1 numbered from 1.
    qint32 PaymentCodeStyle = 0;
    qint32 ClerkCount = 20;
    // Bytes written to and taken from the port, every exchange counted.
    qint64 BytesWritten = 0;
    qint64 BytesRead = 0;
    TMicrelecSendRules SendRules;

protected:
    // A status code of 0 becomes the code of the first flag set: paper end
    // 251, printer time-out 250, fatal error 255, printer offline 254, fiscal
    // memory offline 253, fiscal memory full 252.
    void deriveStatusCode();
    // A display command, sent with an acknowledgement wait of 6 ticks.
    bool sendDisplayCommand(const QString &command);
    // One command field: the text or number followed by '/'.
    static QString field(const QString &text) { return text + u'/'; }
    static QString field(qint32 value) { return QString::number(value) + u'/'; }
    // Sends the command and fails on a link failure or an error answer.
    bool sendChecked(const QString &command);
    // The byte of the configuration string counted from 1; 0 past its end.
    quint8 settingsByte(int n) const;
    bool sendItemLine(FiscalLineKind kind, const TFiscCmdRec &line);
    // A receipt line of any kind; discounts, markups and coupons keep textWidth
    // characters of their text and a coupon goes with the model's adjustment code.
    bool sendLineOfModel(FiscalLineKind kind, const TFiscCmdRec &line, int textWidth, int couponCode);
    bool sendAdjustment(const TFiscCmdRec &line, double value, const QString &label, int kind, int textWidth);
    // "%-20.20s%14.*f": a description and an amount of a text printout.
    QString amountLine(const QString &description, double amount) const;
    // The footer parts: for each of lines 1..count, the style digit, '/', the
    // line cut to width and escaped, '/'; "//" for a missing line.
    QString footerParts(int count, int width);
    // The same parts of another text list (the header).
    QString lineParts(const TPosText &lines, int count, int width);
    // The comment parts: for each of lines 1..count, the part up to the next
    // CR LF cut to width (a blank when empty) and '/'.
    QString commentParts(int count, int width);
    // The comment parts one by one; "/" alone once no CR LF is left; an empty
    // part stays empty unless blankForEmpty.
    QStringList commentFields(int count, int width, bool blankForEmpty);
    // The text lines of a sale, refund or void in a text printout: the title
    // of a refund or void, the quantity, the amount with the VAT rate and the
    // second text, each while the one before was printed.
    bool printItemLines(FiscalLineKind kind, const TFiscCmdRec &line, double rate);
    // After a payment: when no receipt is open any more, the receipt time and numbers.
    void refreshAfterPayment();
    bool writeBytes(const QByteArray &bytes);
    void writeControl(quint8 byte);
    // Moves every byte waiting at the port into ReceiveBuffer.
    void readAvailable();
    void installReceiveHandler();
    int currencyDecimals() const;
    // DeviceDateTime from the answer of "t/"; false when it cannot be read.
    bool readDateTimeAnswer();
    // "t/" until its answer reads as a date-time, at most attempts times (a
    // failed command counts); a pause of 6 ticks after an unreadable answer.
    bool readDateTimeRetried(int attempts);
    // " text 1" and " text 2" (each when not empty), at most 30 characters.
    static QString paymentTexts(const QString &text1, const QString &text2);
    // A mode command first ("n/1/", "n/2/"), failing on an error, then the
    // driver's own start.
    bool startAfterMode(const QString &command);
    // A report command, then the status query.
    bool reportThenStatus(const QString &command);
    // The commands one after the other with CommandInProgress set, then the
    // status query.
    bool reportInProgress(std::initializer_list<QString> commands);
    // The Nova-style reads and Z report shared by several models: the
    // firmware from "a/", one payment name from "y/", and the Z report that
    // always ends with the status query and "x/10/"; extraFields follow each
    // of its three commands on the models that take more.
    bool readNovaFirmwareVersion();
    bool readNovaPaymentName(bool trimmed);
    bool novaZReport(const QString &extraFields = QString());

private:
    // The wait for an acknowledgement once the device communicates.
    qint32 ackWaitTicks() const;
    bool exchange(const QString &command, const QByteArray &frame, bool &succeeded);
    // SendOK of a command frame and, unless it came in place of the ACK, ECR_Response; the answer parsed.
    bool ask(const QByteArray &frame);
    // ParseAnswer of the frame received, kept as the last answer unless the device said it is busy.
    void takeAnswer();
    void acknowledgeFrame();
    // Acknowledges the frame received; true when it is the last answer
    // again (the device missed our ACK of it).
    bool acknowledgeReceived();
    // An on-line register's answers to its item queries (commands beginning
    // with '0' or '1'): the register acknowledges them and sends no answer.
    bool answerless(QChar first) const;
    // On an on-line register, a frame with a repeat marker and an event
    // letter where an answer's first fields would be: the register's own.
    bool isRegisterEvent(const QByteArray &frame) const;
    // The last answer taken (its text and check digits); empty after a busy answer.
    QByteArray m_lastAnswer;
    // SendOK took the command's answer, which came without its ACK.
    bool m_answeredInPlaceOfAck = false;
    // Since the last answer was taken the device has sent it again (in place
    // of or ahead of an ACK): it missed our ACK of it, and ECR_Response
    // doubts a frame equal to it.
    bool m_repeatShown = false;
};
