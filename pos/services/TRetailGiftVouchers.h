#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct TGiftVoucherCheck;

namespace fb {
class Connection;
class Transaction;
}

// A voucher's hold as its APPINFO row keeps it.
struct TVoucherHold
{
    bool Found = false;
    QString Holder;  // the till's key (TRetailReceiptStore::VoucherHolder)
    QString Till;    // the till as the cashier and the back office name it: "2 (TILL1)"
    QDateTime Since; // when it was held
    int Status = 0;  // the status the voucher had when it was held
};

// The gift vouchers (GIFT_VOUCHER_BARCODE) the till's payments take. A voucher
// goes free (status 0, or 2 with a balance left) -> held for a receipt of one
// till (status 3, with an APPINFO row "POS_GVHOLD_<GVB_ID>" naming the till, its
// name for people, the status it had and when) -> used when the receipt is
// stored, in the store's own transaction: what it paid comes off what it was
// worth, and a rest stays its balance (status 2) for a later receipt, else it is
// used up (1). A held voucher goes back to the status it had when its payment
// line or its receipt is dropped, or when the back office releases it. Holding
// is one conditional change of the status, committed at once on a transaction of
// its own: a second till's check finds the voucher held and is refused. For as long
// as a hold is its own, the running till guards it: a transaction of its own keeps
// the voucher's guard row ("POS_GVGUARD_<GVB_ID>") locked, so the back office may
// release only a hold no running till guards (Guarded); the lock goes with the till
// or its connection, and a till that takes its guard again finds out whether its
// hold still stands.
class TRetailGiftVouchers
{
public:
    static constexpr int Free = 0;
    static constexpr int Used = 1;
    static constexpr int PartUsed = 2;
    static constexpr int Held = 3;
    // The characters of a code a payment keeps (its card number, in the journal and in
    // PAYMENT): a longer code could never pay.
    static constexpr int CodeLength = 19;

    // transaction: the sales window's (read committed); holds and releases run on
    // short transactions of their own over its connection.
    explicit TRetailGiftVouchers(fb::Transaction &transaction);
    ~TRetailGiftVouchers();
    TRetailGiftVouchers(const TRetailGiftVouchers &) = delete;
    TRetailGiftVouchers &operator=(const TRetailGiftVouchers &) = delete;

    // The voucher of code, in the first campaign valid today, held for a payment
    // of amount by holder (till: its name for people) when it is free and worth at
    // least the amount: its balance where one is kept (above 0), else its campaign's
    // value.
    TGiftVoucherCheck Hold(const QString &code, double amount, const QString &holder, const QString &till);
    // Whether holder holds the voucher id now (its hold not given back or released),
    // its guard taken, or taken again when it went with the connection; true when it
    // cannot be told now (the store uses the voucher only if it still holds it or
    // finds it free).
    bool Holds(qint32 id, const QString &holder);
    // Whether a call since the last ask found the connection to the server gone.
    bool TakeConnectionLost() { return std::exchange(m_connectionLost, false); }
    // The voucher id goes back to the status it had, when holder holds it.
    void Release(qint32 id, const QString &holder);
    // Every voucher holder holds but those in kept goes back.
    void Keep(const QList<qint32> &kept, const QString &holder);
    // Inside the store's transaction (not committed here): the vouchers of a
    // receipt being stored (each with the amount its payment took) are used, each
    // held by holder or still free; the texts tell of those that another payment
    // took meanwhile (the receipt is stored all the same: its device closed it already).
    QStringList Use(const QList<std::pair<qint32, double>> &payments, const QString &holder);
    // After the store's commit: the guards of the vouchers the last Use was given end.
    void Settle();
    // The vouchers the last Use took go back to the status and balance they had,
    // inside the store's transaction: the receipt they paid was removed again.
    void Unuse();

    // The APPINFO row of a voucher's hold.
    static QString HoldName(qint32 id);
    static TVoucherHold ReadHold(fb::Transaction &transaction, qint32 id);
    // The hold's row goes, inside transaction (only holder's when one is given): the
    // back office releases the voucher as it changes its status. False when no such row was there.
    static bool DropHold(fb::Transaction &transaction, qint32 id, const QString &holder = QString());
    // The APPINFO row a running till keeps locked while it holds the voucher.
    static QString GuardName(qint32 id);
    // Whether a running till guards its hold of the voucher now (its guard row is
    // locked): such a hold is the till's to give back, never the back office's.
    static bool Guarded(fb::Connection &connection, qint32 id);

private:
    // The voucher id goes back to the status it had, inside transaction, when holder holds it.
    static void GiveBack(fb::Transaction &transaction, qint32 id, const QString &holder);
    // The voucher id pays amount, inside the store's transaction, moving from status
    // from; false when it no longer had that status or its balance changed meanwhile.
    bool TakeFrom(qint32 id, int from, double amount);
    // Takes the guard of holder's hold of the voucher id (or checks the one taken):
    // it stands, guarded; it is gone (no guard); or it cannot be told now (the
    // connection went, or another transaction has the guard row this moment).
    enum class THoldState { Stands, Gone, Unknown };
    THoldState Guard(qint32 id, const QString &holder);
    // The guard of the voucher id ends and its row goes.
    void EndGuard(qint32 id);

    struct TUsed
    {
        qint32 Id;
        int Status;         // the status it had before the hold
        int NowStatus;      // the status the use left
        QVariant Balance;   // the balance it had
    };
    fb::Transaction &m_transaction;
    std::vector<TUsed> m_used; // of the last Use
    std::vector<qint32> m_paid; // the vouchers the last Use was given
    // The guards of the holds this till keeps, by voucher: each a transaction that
    // has locked the voucher's guard row.
    std::map<qint32, std::unique_ptr<fb::Transaction>> m_guards;
    bool m_connectionLost = false;
};
