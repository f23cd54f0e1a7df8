#pragma once

#include "SerialFiscalDM.h"

// The Proline iPalm fiscal printer (code 158): binary frames of a 16-byte
// header (AA 03, the command, a 32-bit sequence number, the data length and a
// header check), the data and their CRC-16/XMODEM; the printer answers in the
// same layout, an error in a reply 80 0D carrying its text. The answer is
// awaited without letting the application process its messages.
class TiPalmFiscalDM : public TSerialFiscalDM
{
    Q_OBJECT
public:
    explicit TiPalmFiscalDM(QObject *parent = nullptr);
    ~TiPalmFiscalDM() override;

    // CRC-16 with polynomial 1021, initial value 0, most significant bit first.
    static quint16 DataCrc(const QByteArray &data);
    // The sum of the bytes modulo 256.
    static quint8 HeaderCheck(const QByteArray &bytes);
    // The frame of a command with its sequence number and data.
    static QByteArray Frame(quint16 code, quint32 sequence, const QByteArray &data);
    // The fixed sale block that E0 82 carries.
    static QByteArray SaleBlock();

    quint32 NextSequence();
    bool SendCommand(quint16 code, const QByteArray &data = QByteArray());
    bool SendFrame(const QByteArray &frame);
    void CheckErrorReply();
    quint32 ParseReceiveBuffer() override;

    bool StartDevice() override;
    bool IsConnected() override;
    bool ReadDateTime() override;
    bool ReadFiscalNumber() override;
    bool ReadReceiptNumbers() override;
    bool ReadDepartments() override;
    bool ReadVatRates(TArrVatData &rates) override;
    bool PrintXReport() override;
    bool PrintZReport() override;
    bool OpenDrawer() override;
    bool OpenReceipt(const QString &taxNumber, const QString &customerName, const QString &text3) override;
    bool SendLine(FiscalLineKind kind, const TFiscCmdRec &line) override;
    bool PrintTotal(const QString &receiptRef, double total) override;
    bool Payment(const QString &name, qint32 kind, qint32 cardTerminal, const QString &text1, const QString &text2,
                 bool useDefaultNames, double amount) override;
    bool CloseReceiptCash() override;
    bool CancelReceipt() override;

    qint32 FrameNumber = -1;
    QByteArray AnswerData;
};
