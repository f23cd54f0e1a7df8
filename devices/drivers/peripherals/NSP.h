#pragma once

#include <QString>

// The outcome of a card-terminal request: the result code, its name, two texts
// this system's provider leaves empty, and the raw reply.
struct TPOSErrorRec
{
    QString ResultCode;
    QString ResultName;
    QString Text3;
    QString Text4;
    QString Reply;
};

// A card-payment service provider. Every operation does nothing here
// (booleans false, out texts emptied); a terminal protocol overrides them.
class TNSP
{
public:
    virtual ~TNSP();

    virtual void Disconnect();
    virtual void Ping(QString &resultCode);
    virtual bool Payment(const QString &referenceNumber, const QString &signature, double amount,
                         const QString &input, QString &reply, TPOSErrorRec &error);
    virtual bool TransactionType2(const QString &signature, QString &reply, double amount, TPOSErrorRec &error);
    virtual bool TransactionType4(const QString &signature, QString &reply, double amount, TPOSErrorRec &error);
    virtual bool TransactionType6(const QString &signature, QString &reply, double amount, TPOSErrorRec &error);
    virtual bool TransactionType7(const QString &signature, QString &reply, double amount, TPOSErrorRec &error);
    virtual bool TransactionType8(const QString &signature, QString &reply, double amount, TPOSErrorRec &error);
    virtual bool TransactionType9(const QString &referenceNumber, const QString &signature, double amount,
                                  const QString &input, QString &reply, TPOSErrorRec &error);
    virtual bool TransactionTypeA(const QString &signature, QString &reply, double amount, TPOSErrorRec &error);
    virtual bool TransactionTypeL(const QString &signature, QString &reply, double amount, TPOSErrorRec &error);
    virtual void CurrentBatchTotals(QString &resultCode);
    virtual void BatchClose(QString &resultCode);
    virtual void SyncRequest(QString &resultCode);
    virtual void GetTransaction(const QString &referenceNumber, QString &resultCode);
};
