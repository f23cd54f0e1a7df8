#pragma once

#include "NSP.h"

#include <devices/peripherals/PeripheralRegistry.h>

#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

// The card terminal's JSON protocol over TCP: one request and one reply per
// exchange, each exchange on a worker thread that owns the socket meanwhile
// while the calling thread processes events.
class TEDPSNSP final : public TNSP
{
public:
    // Connects at once (5 s); a failed connect is kept quiet and every later
    // exchange then reports no reply.
    TEDPSNSP(const QString &host, int replyTimeoutSeconds, int port);
    ~TEDPSNSP() override;

    // Sends a pairing request; when a reply arrives its "tid" is the terminal id.
    bool SendPairingRequest(QString &terminalId);

    void Disconnect() override;
    void Ping(QString &resultCode) override;
    bool Payment(const QString &referenceNumber, const QString &signature, double amount, const QString &input,
                 QString &reply, TPOSErrorRec &error) override;
    bool TransactionType2(const QString &signature, QString &reply, double amount, TPOSErrorRec &error) override;
    bool TransactionType4(const QString &signature, QString &reply, double amount, TPOSErrorRec &error) override;
    bool TransactionType6(const QString &signature, QString &reply, double amount, TPOSErrorRec &error) override;
    bool TransactionType7(const QString &signature, QString &reply, double amount, TPOSErrorRec &error) override;
    bool TransactionType8(const QString &signature, QString &reply, double amount, TPOSErrorRec &error) override;
    bool TransactionType9(const QString &referenceNumber, const QString &signature, double amount,
                          const QString &input, QString &reply, TPOSErrorRec &error) override;
    bool TransactionTypeA(const QString &signature, QString &reply, double amount, TPOSErrorRec &error) override;
    bool TransactionTypeL(const QString &signature, QString &reply, double amount, TPOSErrorRec &error) override;
    void CurrentBatchTotals(QString &resultCode) override;
    void BatchClose(QString &resultCode) override;
    void SyncRequest(QString &resultCode) override;
    void GetTransaction(const QString &referenceNumber, QString &resultCode) override;

    // One transaction request. An empty reference number leaves "ecrRefNo"
    // out; one that is not an integer throws std::invalid_argument before
    // anything is sent. Succeeds on result code "00" and only then returns the reply.
    bool Transaction(const QString &referenceNumber, const QString &transactionType, double amount,
                     const QString &signature, const QString &input, QString &reply, TPOSErrorRec &error);
    // Writes the request, then reads until one complete JSON object has
    // arrived, data that cannot start one, or the reply time-out. False
    // without a connection, with data already waiting, or without a reply.
    bool Exchange(const QString &request, QString &reply);
    // Whether the last exchange wrote its request: a terminal that was not
    // connected, or had data waiting, was sent nothing.
    bool RequestSent() const { return m_sent; }
    // Result code, its name and the raw reply into the record's first, second and fifth texts.
    static void DecodeResult(const QString &reply, TPOSErrorRec &error);
    static QString ResultName(const QString &resultCode);
    // A transaction's result code in the cashier's words, followed by the code
    // and its name in square brackets as the terminal gave them ("999": no answer).
    static QString ResultInWords(const QString &resultCode, const QString &resultName);
    // Asks the terminal whether the transaction of the reference, for amount, was
    // made (a GetTxnRequest) and reads its reply (LookupVerdict).
    TEftLookup LookUpTransaction(const QString &referenceNumber, double amount);
    // What the reply of a look-up says of the transaction asked, by its reference
    // and amount: made ("00") only when the reply names that reference and that
    // amount (in hundredths, as the transaction request sent it); not made when
    // the terminal does not know the reference ("76", naming no other) or names
    // it with a refusal of the card (C1 to C4). A reply about another
    // transaction (a terminal answering of its last one), a reply that names
    // none, or anything else (no reply, not a JSON object) does not say.
    static TEftLookup LookupVerdict(const QString &reply, const QString &referenceNumber, double amount);
    // The request text of a transaction (members in the terminal's order, empty texts left out).
    QString TransactionRequest(const QString &referenceNumber, const QString &transactionType, double amount,
                               const QString &signature, const QString &input) const;

    QString TerminalId;
    QString ProviderCode;
    QString CashRegisterId;
    // The reply time-out in milliseconds (seconds x 1,000 from the constructor).
    int ReplyTimeoutMs = 0;

private:
    void simpleRequest(const QString &messageType, QString &resultCode);
    // The terminal's reply to a GetTxnRequest for the reference; empty without one.
    QString transactionLookup(const QString &referenceNumber);
    void writeDebugLog(const QString &logName, const QString &text) const;
    void writeExchangeFile(const QString &request, const QString &reply) const;

    std::unique_ptr<QTcpSocket> m_client;
    bool m_sent = false;
};

// Whether the provider and card-terminal logs are on ("/DEBUG" or "/PROVIDER");
// the composition root gives the program's switch, off by default.
void SetEftProviderLogSwitch(std::function<bool()> providerLogOn);
bool EftProviderLogOn();
