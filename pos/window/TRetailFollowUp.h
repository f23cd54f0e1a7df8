#pragma once

#include <QString>

// What a waiting document hands to the next receipt: while a receipt holds
// lines that must go on a receipt of the second transaction type, its customer
// (by tax id) and its card are kept, and the next receipt is opened with them.
struct TRetailFollowUp
{
    // A waiting document exists: the next receipt follows it up.
    bool Active = false;
    // The customer look-up may still change the kept tax id while Active.
    bool MayUpdate = false;
    // The tax id of the receipt's customer (20 characters).
    QString TaxId;
    // The receipt's card code (15 characters).
    QString CardCode;

    // A line went to the waiting document of a receipt with cardCode.
    void Start(const QString &cardCode);
    // The customer look-up found a customer of taxId.
    void CustomerFound(const QString &taxId);
    // The next receipt took the waiting document over.
    void Clear();
};
