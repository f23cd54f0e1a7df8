#pragma once

#include "SerialFiscalDM.h"

// The Data Process DSA4000 cash register working on-line (code 6): the
// register sends a framed request for every event of its own sales and asks
// for item data when an item is keyed; the driver acknowledges each request,
// answers the item requests, and reports the events through the on-line hooks
// (a Z report made on the register through OnCancelReceipt). It sends no
// commands of its own.
class TDataProcessDSA4000DM : public TSerialFiscalDM
{
    Q_OBJECT
public:
    static constexpr quint8 STX = 0x02;
    static constexpr quint8 ETX = 0x03;
    static constexpr quint8 ACK = 0x06;

    explicit TDataProcessDSA4000DM(QObject *parent = nullptr);
    ~TDataProcessDSA4000DM() override;

    // The byte sum modulo 100 as two digits.
    static QByteArray CheckDigits(const QByteArray &bytes);
    // STX to ETX: the two digits before ETX are those of the bytes after STX before them.
    static bool CheckFrame(const QByteArray &frame);
    // Latin capitals as small letters, Greek letters as the register's A-X.
    static QByteArray ToRegisterText(const QString &text);
    // A register date-time of 12 digits (day, month, four-digit year, hour,
    // minute); the current date-time when it cannot be read.
    static QDateTime RegisterDateTime(const QByteArray &digits);

    quint32 ParseReceiveBuffer() override;
    void HandleReceiveCode(quint32 code, qint32 caller) override;
    void DispatchMessage();
    void AnswerItemRequest();
    bool SendAnswer(const QByteArray &text);
    bool SendOK(const QByteArray &frame);
    void ReportPayment(qint32 kind, const QString &name, double amount);

    qint32 LastSequence = 0;
    qint32 LastLineKind = 0;
    double LastLineQuantity = 0;
    double LastLinePrice = 0;
    double LastLineValue = 0;
    quint8 ParseActive = 0;
    quint8 AnswerBusy = 0;
    // The last request, STX to ETX.
    QByteArray LastRequest;

private:
    // Positions from to to (1-based, inclusive) of the last request.
    QByteArray at(int from, int to) const;
    void reportLine(qint32 kind, double quantity, double price, double value);
    void reportAmount(double amount);
    void codedLine(qint32 kind);
    void closure(int typeAt, int amountAt, int dateAt, int numberAt, bool cash);
    QByteArray m_frame;
};
