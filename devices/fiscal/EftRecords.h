#pragma once

#include <QString>
#include <QtGlobal>

// The records of a card payment through an attached card terminal.

struct TEFTDevInfo
{
    QString DeviceType; // "5" for the JSON card-terminal protocol, else empty
    QString TerminalId;
};

// The request of a card payment.
struct TEFTInput
{
    double Amount = 0.0;
    QString ReceiptRef;
    QString Operator; // the user's id modulo 100, or "0001" when that is 0
    QString ProviderText1;
    qint32 Spare = 0;
    QString ProviderText2;
    QString ProviderText3;
};

// The reply of a card payment; each text is cut to its length.
struct TEFTReplyRec
{
    QString CardDigits;      // at most 6 characters
    QString TransactionText; // at most 100 characters
    QString TerminalIdSlash; // at most 50 characters
    QString Signature;       // at most 150 characters
    QString TerminalId;      // at most 15 characters
    QString TransactionId;   // at most 150 characters
    bool NoReply = false;    // not approved because no answer came: whether it charged is not known
    QString Answer;          // not approved: the terminal's answer in words, as its window showed it
};
