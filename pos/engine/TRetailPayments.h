#pragma once

#include "RetailRecords.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// A pay mode of the station, as the station set-up loads it.
struct TPayModeRec
{
    qint32 Id = 0;
    qint32 Code = 0;
    QString Name;
    double Rate = 1.0;      // amount in the pay mode's currency = local amount x rate
    qint32 DeviceNo = 0;    // payment number on the fiscal device; 0 follows the pay kind
    qint32 VoidKind = 0;
    qint32 PayKind = 0;     // 41 cash, 42 card, 43 to 46 the others
    qint32 CarrierGroup = 0; // the code-table entry whose entries are its carriers; 0 none
    qint32 RequestKind = 0; // data asked: 0 none, 1 credit card, 2 customer data, 3 credit coupon
    qint32 Flag = 0;        // bit 0: may be over-tendered and gives change
    bool EnablePos = false; // card payments go through the electronic payment request
    qint32 EftTerminal = 0; // card terminal 1 or 2; 0 none
    bool Preloaded = false;
};

// The station's payment settings: its pay modes (the set-up fills them), how the
// device's payment numbers and the payment key's proposal are chosen, and the
// last card payment's result on its way from the request layer to its payment line.
class TRetailPayments
{
public:
    std::vector<TPayModeRec> PayModes;
    bool ZeroPay = false;           // the device payment number is always the station's own
    bool ProposeRemainder = false;  // a payment key without input proposes the remainder first
    // The result of the last card payment, copied into its payment line.
    TCardPaymentResult LastCardPayment;

    // The pay mode of code; -1 names the first cash mode, -2 the first card mode.
    // Null when there is none.
    const TPayModeRec *FindPayMode(qint32 code) const;
};
