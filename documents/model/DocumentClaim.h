#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace fb {
class Transaction;
}

// A document that comes from a file or a peer is stored once, whichever run of
// its import stores it. What makes it one is its identity (how its sender names
// it), held by the database: a row of DOCCLAIM whose primary key is the identity,
// inserted by the transaction that stores the document before anything of the
// document is written. A second run claiming the same identity meanwhile waits
// for the first's commit and then finds it taken (or takes it when the first was
// rolled back); no read of what is committed can give that, since a run never sees
// what another has not committed yet. A document stored before claims existed, or
// by a road that claims nothing, is found by the identity's own look-up. A claim
// goes with its document: the trigger RECEIPT_DOCCLAIM deletes it with the header.
enum class TClaimKind : int {
    PartyNumber = 1, // a party's document: its party, series, number and year (the retail chain's file)
    OkPurchase = 2,  // an OK Markets purchase document: its date, series, number and supplier
    ZuvReceipt = 3,  // a ZUV day's receipt: its date, cash desk, series and customer
    StagingNote = 4, // an ERP delivery note of the staging tables: its number and date, any series
};

struct TDocumentClaim
{
    TClaimKind Kind = TClaimKind::PartyNumber;
    // The identity's parts joined by "|"; empty: nothing is claimed.
    QString Key;
    // Finds a stored document of the identity (any row: found).
    QString StoredSql;
    QVariantMap StoredParams;
    bool IsSet() const { return !Key.isEmpty(); }
};

// The identities of the imports.
TDocumentClaim PartyNumberClaim(int accId, int dsId, const QString &number, const QDate &date);
TDocumentClaim OkPurchaseClaim(int accId, int dsId, const QString &number, const QDate &date);
TDocumentClaim ZuvReceiptClaim(const QDate &date, int cashDesk, int dsId, int accId);
TDocumentClaim StagingNoteClaim(const QString &number, const QDate &date);

enum class TClaimResult {
    Claimed, // the document is this run's to store
    Stored,  // a document of the identity is stored: skip it
    Taken,   // another run stored it meanwhile (committed while this one waited): skip it
};

// Claims the identity for the document (rcId, rcPos) in the transaction that is to
// store it: Claimed, or why not. Waits while another transaction holds the same
// claim uncommitted (as the transaction waits on locks). A document stored without
// a claim is looked for before and after the claim; when it is found the claim is
// withdrawn again. Other database errors are thrown.
TClaimResult ClaimDocument(fb::Transaction &transaction, const TDocumentClaim &claim, int rcId, int rcPos);
// Whether a stored document of the identity exists (its look-up alone, no claim).
bool ClaimedDocumentStored(fb::Transaction &transaction, const TDocumentClaim &claim);
