#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct TGiftVoucherCheck;

namespace fb {
class Transaction;
}

// The gift vouchers (GIFT_VOUCHER_BARCODE) the till's payments take. A voucher
// goes free (status 0, or 2 with a balance left) -> held for a receipt of one
// till (status 3, with an APPINFO row "POS_GVHOLD_<GVB_ID>" naming the till and
// the status it had) -> used (1) when the receipt is stored, in the store's own
// transaction; a held voucher goes back to the status it had when its payment
// line or its receipt is dropped. Holding is one conditional change of the
// status, committed at once on a transaction of its own: a second till's
// check finds the voucher held and is refused.
class TRetailGiftVouchers
{
public:
    static constexpr int Free = 0;
    static constexpr int Used = 1;
    static constexpr int PartUsed = 2;
    static constexpr int Held = 3;

    // transaction: the sales window's (read committed); holds and releases run on
    // short transactions of their own over its connection.
    explicit TRetailGiftVouchers(fb::Transaction &transaction);

    // The voucher of code, in the first campaign valid today, held for a payment
    // of amount by holder when it is free and worth at least the amount: its
    // balance where one is kept (above 0), else its campaign's value.
    TGiftVoucherCheck Hold(const QString &code, double amount, const QString &holder);
    // The voucher id goes back to the status it had, when holder holds it.
    void Release(qint32 id, const QString &holder);
    // Every voucher holder holds but those in kept goes back.
    void Keep(const QList<qint32> &kept, const QString &holder);
    // Inside the store's transaction (not committed here): the vouchers of a
    // receipt being stored become used, each held by holder or still free; the
    // texts tell of those that another payment took meanwhile (the receipt is
    // stored all the same: its device closed it already).
    QStringList Use(const QList<qint32> &ids, const QString &holder);
    // The vouchers the last Use took go back to the status they had, inside the
    // store's transaction: the receipt they paid was removed again.
    void Unuse();

    // The APPINFO row of a voucher's hold.
    static QString HoldName(qint32 id);

private:
    // The voucher id goes back to the status it had, inside transaction, when holder holds it.
    static void GiveBack(fb::Transaction &transaction, qint32 id, const QString &holder);

    fb::Transaction &m_transaction;
    std::vector<std::pair<qint32, int>> m_used; // id and the status it had, of the last Use
};
