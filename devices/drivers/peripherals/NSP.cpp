/*
 * Answers the card-payment operations as a provider that does nothing: booleans come back false,
 * reply texts and result codes are emptied, and no state is kept between calls. The transaction
 * types all end in one of two bodies, TransactionType2 or Payment, which clear the reply and leave
 * the error record as the caller passed it.
 */
#include "NSP.h"

TNSP::~TNSP() = default;

void TNSP::Disconnect() {}

void TNSP::Ping(QString &resultCode)
{
    resultCode.clear();
}

bool TNSP::Payment(const QString &, const QString &, double, const QString &, QString &reply, TPOSErrorRec &)
{
    reply.clear();
    return false;
}

bool TNSP::TransactionType2(const QString &, QString &reply, double, TPOSErrorRec &)
{
    reply.clear();
    return false;
}

// The TNSP:: prefix makes this a non-virtual call: a class that overrides only TransactionType2
// still gets false and an empty reply for type 4, so each type needs its own override.
bool TNSP::TransactionType4(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return TNSP::TransactionType2(signature, reply, amount, error);
}

bool TNSP::TransactionType6(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return TNSP::TransactionType2(signature, reply, amount, error);
}

bool TNSP::TransactionType7(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return TNSP::TransactionType2(signature, reply, amount, error);
}

bool TNSP::TransactionType8(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return TNSP::TransactionType2(signature, reply, amount, error);
}

// Ends in Payment, whose parameters it shares, and again in this class's version whatever a
// derived class overrides.
bool TNSP::TransactionType9(const QString &referenceNumber, const QString &signature, double amount,
                            const QString &input, QString &reply, TPOSErrorRec &error)
{
    return TNSP::Payment(referenceNumber, signature, amount, input, reply, error);
}

bool TNSP::TransactionTypeA(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return TNSP::TransactionType2(signature, reply, amount, error);
}

bool TNSP::TransactionTypeL(const QString &signature, QString &reply, double amount, TPOSErrorRec &error)
{
    return TNSP::TransactionType2(signature, reply, amount, error);
}

void TNSP::CurrentBatchTotals(QString &resultCode)
{
    resultCode.clear();
}

void TNSP::BatchClose(QString &resultCode)
{
    resultCode.clear();
}

void TNSP::SyncRequest(QString &resultCode)
{
    resultCode.clear();
}

void TNSP::GetTransaction(const QString &, QString &resultCode)
{
    resultCode.clear();
}
