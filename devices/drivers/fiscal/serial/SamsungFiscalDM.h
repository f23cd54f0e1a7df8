#pragma once

#include "SerialFiscalDM.h"

#include <span>

// One SAM4S model: the device-type code, the class name the device layer
// knows it by, its settings and the few behaviours in which it differs from
// the ER-420M fiscal printer.
struct TSamsungModel
{
    qint32 Code;
    const char *ClassName;
    const char16_t *ModelName;
    quint8 Mode;            // 0 batch, 1 on-line register, 2 fiscal printer
    bool AltSeparator;      // fields end with 0F instead of 1C
    qint32 DepartmentCount;
    qint32 PrintWidth;
    const char16_t *FiscalPrefix; // before the fiscal number at protocol level 0
    qint32 ReportWaitTicks;       // the answer wait of the X and Z reports
    bool ForceProtocolLevel;      // level 1 whatever the firmware says
    bool CapitalDescriptions;     // descriptions in capitals, 12 characters
    bool ShortHeader;             // header lines of 16 characters, missing ones left out
    bool SequenceTolerantReports; // device error 5 during a report is no error
};

// The SAM4S models the device layer offers, the ER-420M fiscal printer first.
std::span<const TSamsungModel> SamsungModels();
// The model of a device-type code; nullptr when it is no SAM4S code.
const TSamsungModel *FindSamsungModel(qint32 code);

// The SAM4S ER-series cash registers and fiscal printers: every command is
// announced by ENQ, sent as one frame (STX, text, two check digits, ETX) and
// acknowledged; a fiscal printer (and a batch register) then sends one framed
// answer whose first field is its error code. Fields end with FieldSeparator.
class TSamsungER420FiscalDM : public TSerialFiscalDM
{
    Q_OBJECT
public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 ENQ = 0x05;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 NAK = 0x15;
    static constexpr quint8 GraveCommand = 0x60;

    // The ER-420M fiscal printer (code 127), or the model of the table entry.
    explicit TSamsungER420FiscalDM(QObject *parent = nullptr);
    explicit TSamsungER420FiscalDM(const TSamsungModel &model, QObject *parent = nullptr);
    ~TSamsungER420FiscalDM() override;

    virtual QString FormatAmount(double value);
    virtual QString FormatQuantity(double value);
    // A sale, refund or void line ("S", "R", "V").
    virtual bool SendItemLine(QChar kind, const TFiscCmdRec &line);

    // The link.
    // The byte sum of the text wrapped at 256, modulo 100, as two digits.
    static QByteArray CheckDigits(const QByteArray &text);
    static bool CheckFrame(const QByteArray &data);
    // The frame of a command text: STX, text, check digits, ETX.
    static QByteArray Frame(const QByteArray &text);
    // Device codes of the Greek capitals without a Latin look-alike to the letters.
    static QString DeviceToWindowsText(const QString &text);
    // The error text of a code with its " [hh]" suffix.
    static QString ErrorTextOf(qint32 code);
    // Field n (from 1) of the last answer; empty when it has fewer.
    QString AnswerField(int n) const;
    bool SendCommand(const QString &text);
    bool SendOK(const QByteArray &bytes);
    bool ECR_Response();
    void SetErrorText();
    void ProcessEcrFrame();
    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;

    // The operations.
    bool IsConnected() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool ReadDateAndNumbers() override;
    bool ReadFirmwareVersion() override;
    bool ReadDepartments() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool FetchHeaderLines() override;
    bool FetchCommentLines() override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool PrintXReportNo(qint32 kind) override;
    bool PrintZReportNo(qint32 kind) override;
    bool PrintClerkReport(qint32 clerk) override;
    bool PrintFiscalMemoryByDate(const QDateTime &from, const QDateTime &to) override;
    bool PrintFiscalMemoryByZ(qint32 from, qint32 to) override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool ProgramFooterLines() override;
    bool SendCommentLines() override;
    bool ProgramHeader() override;
    bool ProgramDepartments() override;
    bool ProgramPlu() override;
    bool ProgramVatRates(const TArrVatData &rates) override;
    bool CutPaper() override;
    bool PrintTextLine(const QString &text, quint8 style) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;

    const TSamsungModel &Model;
    quint8 FieldSeparator = 0x1C;
    qint32 ProtocolLevel = 0;
    quint8 ExactQuantity = 0;
    qint32 AckWaitTicks = 54;
    qint32 ResponseWaitTicks = 216;
    quint8 WaitingResponse = 0;
    quint8 IgnoreSequenceError = 0;
    quint8 ParseActive = 0;
    // The last command's answer frame arrived (a command acknowledged but not
    // answered leaves what the read operations fill as it was).
    bool Answered = false;

private:
    // "letter" FS, then each field followed by FS.
    QString command(QChar letter, std::initializer_list<QString> fields = {}) const;
    // A report: CommandBusy (and for the ER-230 EJ IgnoreSequenceError) set
    // for its length, the answer wait of the model's reports.
    bool report(const QString &text);
    bool sendDiscount(double value, const QString &kind);
    QString footerCommand();
    qint32 answerNumber(int n, bool *ok) const;
};
