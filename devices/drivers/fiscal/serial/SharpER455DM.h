#pragma once

#include "SerialFiscalDM.h"

#include <QTimer>

// The two tables of the register that the driver programs and reads.
enum class TSharpTable { Plu, Department };

// The Sharp ER-455 cash register in batch (code 13): its PLUs and departments
// are programmed and read one record at a time. A record travels as text (a
// header describing its fields, then its bytes as hexadecimal digits) in
// frames of STX, a sequence digit, the text, two check digits and CR, which
// the register acknowledges one by one. An exchange is a state machine that
// the serial base's receive path drives: ParseReceiveBuffer turns what the
// register sends into a code and HandleReceiveCode takes the next step, while
// Exchange lets the application process its events until the state ends.
class TSharpER455BatchDM final : public TSerialFiscalDM
{
    Q_OBJECT
public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 EOT = 0x04;
    static constexpr quint8 ENQ = 0x05;
    static constexpr quint8 ACK = 0x06;
    static constexpr quint8 CR = 0x0D;
    static constexpr quint8 NAK = 0x15;

    // What ParseReceiveBuffer found (0 nothing, 1 a frame not complete yet).
    enum ReceiveCode : quint32 {
        BadFrame = 2,     // a frame with a wrong check
        EndOfText = 3,    // EOT
        Acknowledged = 4, // ACK
        Refused = 5,      // NAK
        GoodFrame = 6,    // a frame with a correct check, appended to Answer
        Enquiry = 7,      // ENQ
    };

    static constexpr qint32 WriteMode = 10;
    static constexpr qint32 ReadMode = 20;
    // The results of an exchange.
    static constexpr qint32 ExchangeDone = 0;
    static constexpr qint32 ExchangeFailed = -1;
    static constexpr qint32 ExchangeNoAnswer = -2;
    static constexpr qint32 ExchangeRunning = -3;
    // How long the register may leave any step of an exchange unanswered.
    static constexpr qint64 AnswerWaitMilliseconds = 2000;

    explicit TSharpER455BatchDM(QObject *parent = nullptr);
    ~TSharpER455BatchDM() override;

    // The text padded with blanks and cut to 12 characters, Greek letters as
    // the register's codes, every byte as two hexadecimal digits.
    static QByteArray EncodeText(const QString &text);
    // Hexadecimal digit pairs back to text (FD dropped, A1-B8 and C1-D8 the
    // Greek letters, B9-C0 blanks).
    static QString DecodeText(const QByteArray &digits);
    // (256 - byte sum mod 256) mod 256 as two hexadecimal digits.
    static QByteArray FrameCheck(const QByteArray &digitAndText);
    // The 120-character header that describes the records of a table.
    static QByteArray HeaderText(TSharpTable table);
    // The records as they are written; empty when a field does not fit its
    // digits (PLU 0-999999, department 1-99, VAT category and status 0-99,
    // price 0-99999999 cents).
    static QByteArray PluRecord(qint32 plu, qint32 department, qint32 vat, qint64 priceCents,
                                const QString &description);
    static QByteArray DepartmentRecord(qint32 department, qint32 status, const QString &name);
    // "/10-00/", the header, the start address "00000" and the record.
    static QByteArray WritePayload(TSharpTable table, const QByteArray &record);
    static QByteArray PluReadRequest(qint32 plu);
    static QByteArray DepartmentReadRequest(qint32 department);

    bool StartDevice() override;
    bool ProgramPlu() override;
    bool ReadPluTable() override;
    bool FetchPluSales() override;
    bool ProgramDepartments() override;
    bool ReadDepartments() override;
    bool FetchDepartmentSales() override;
    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;

    // One exchange in WriteMode or ReadMode: the opening, then the steps that
    // HandleReceiveCode takes until the state ends; one of the results above.
    qint32 Exchange(qint32 mode, const QByteArray &payload);
    // The text framed with the next sequence digit, kept as LastFrame and sent.
    void SendFrame(const QByteArray &text);
    // The record operations behind the interface's ones, with the results of
    // Exchange; a record that cannot be written gives -1 without an exchange.
    qint32 WritePluRecord();
    qint32 ReadPluRecord();
    qint32 WriteDepartmentRecord();
    qint32 ReadDepartmentRecord();

    // Settings byte 10 (counted from 0) when the device starts; -1 before.
    qint32 TerminalNumber = -1;
    // 0 idle; 10-12 writing, 20-23 reading; -1 failed, -2 no answer.
    qint32 ExchangeState = 0;
    // What is still to be sent of the current exchange.
    QByteArray Payload;
    // The good frames received during the exchange, STX to CR each.
    QByteArray Answer;
    QByteArray LastFrame;
    qint32 RetryCount = 0;
    // One record in hexadecimal characters.
    qint32 RecordLength = 0;
    qint32 StartAddress = 0;
    // The last sequence digit sent; -1 at the start of an exchange.
    qint32 SequenceCounter = -1;

private:
    // A write of the record in WriteMode; -1 for an empty record.
    qint32 writeRecord(TSharpTable table, const QByteArray &record);
    // A read in ReadMode; on success data holds the answer's record data and
    // textLength the characters of its text field. -1 for an empty request or
    // an answer without header and data frame.
    qint32 readRecord(const QByteArray &request, QByteArray &data, qsizetype &textLength);
    void acknowledged();
    void sendDataBlock();
    // EOT to the register and the exchange failed.
    void giveUp();
    void waitForEvents();
    QTimer m_wake; // bounds each wait for an event during an exchange
    qint64 m_lastHeard = 0; // when the register last took a step (or the opening went out)
};
