#pragma once

#include "SerialFiscalDM.h"

#include "devices/peripherals/T_CustomerDisplayDM.h"

#include <array>

// The FASY FPU fiscal printer (code 134): framed text commands (EOT, length,
// sequence byte, blank, text, STX, check character, ETX) with ':'-separated
// answers; every command is wrapped in a cycle of status requests (DC1) and
// "0;" exchanges, and the status words of the last status answer give the
// device errors.
class TFasyFPUDM : public TSerialFiscalDM
{
    Q_OBJECT
public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 EOT = 0x04;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 BEL = 0x07;
    static constexpr quint8 DC1 = 0x11;
    static constexpr quint8 NAK = 0x15;
    static constexpr quint8 SYN = 0x16;
    static constexpr quint8 CAN = 0x18;
    static constexpr qint32 WaitTicks = 48;

    explicit TFasyFPUDM(QObject *parent = nullptr);
    ~TFasyFPUDM() override;

    // XOR of the bytes from EOT to STX, low 7 bits, plus 40.
    static quint8 CheckChar(const QByteArray &bytes);
    // The frame of a text with the sequence byte; a one-byte text goes alone.
    static QByteArray Frame(const QByteArray &text, quint8 sequence);
    // Field n (from 1) of a ':'-separated answer; empty when it has fewer.
    static QString AnswerField(const QString &answer, int n);
    // Texts between '$' marks: a '$' would end the field, so it becomes a blank.
    static QString DollarFree(const QString &text);
    // The amount with ',' as the decimal separator, shortest form.
    static QString CommaAmount(double value);

    bool SendCommand(const QString &text);
    bool SendOK(const QByteArray &text);
    void ProcessAnswer(const QString &text);
    // The status words of the last status answer to the error values.
    void CheckDeviceStatus();
    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;

    bool OpenDevice() override;
    bool StartDevice() override;
    bool IsConnected() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadFirmwareVersion() override;
    bool ReadReceiptNumbers() override;
    bool ReadDepartments() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool FeedPaper(qint32 lines) override;
    bool SendCommentLines() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool SubtotalDiscount(const QString &text, double amount) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool EndReceipt() override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;
    bool PrintTextLine(const QString &text, quint8 style) override;

    quint8 SequenceByte = 0;
    QString LastAnswer;
    QString CommandAnswer;
    quint8 StatusFormat = 0;
    std::array<qint32, 4> StatusWord{};
    QDateTime StatusDateTime;
    QString StatusVersion;
    QString StatusSerial;

private:
    bool sendItemLine(const QString &kind, const TFiscCmdRec &line);
    bool sendAdjustment(double amount, int code);
    // The frame taken from the receive buffer, EOT to ETX.
    QByteArray m_frame;
};

// The customer display built into the FASY FPU: 20 characters; a write of
// mode 0 or less also goes to the printer driver's DisplayText.
class TFasyDisplayDM final : public T_CustomerDisplayDM
{
    Q_OBJECT
public:
    explicit TFasyDisplayDM(QObject *parent = nullptr);

    bool WriteLine(int line, QString &text, int mode) override;
};
