#pragma once

#include <QDate>
#include <QString>

namespace fb {
class Transaction;
}

// One offer as the entry grid of the offers window saves it.
struct TOfferRow
{
    int AccId = 0;
    QString Barcode;
    QDate Date1;
    QDate Date2;
    double DiscP = 0;
    double DiscV = 0;
    QString Comment;
    QString Active = QStringLiteral("T");
};

// Writes an offer in the caller's transaction: an offer of the same supplier,
// barcode and dates gets the new amounts, comment and state (and today's
// DSC_UPDDATE from the server); any other is inserted, active. True when it was
// inserted.
bool StoreOffer(fb::Transaction &transaction, const TOfferRow &offer);
