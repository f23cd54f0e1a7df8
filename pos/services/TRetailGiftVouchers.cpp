#include "TRetailGiftVouchers.h"

#include <pos/engine/TRetailHost.h>

#include <core/data/dataseterror.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

namespace {

// A short transaction of its own beside the window's, committed at once so that
// every other till sees the change; a voucher another till is changing right now
// is a lock conflict at once, not a wait.
const QStringList HoldTransactionParams
    = { QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait") };

// The hold of a voucher as its APPINFO row keeps it.
struct THoldRow
{
    bool Found = false;
    QString Holder;
    int Status = TRetailGiftVouchers::Free; // the status the voucher had when it was held
};

THoldRow ReadHold(fb::Transaction &transaction, qint32 id)
{
    THoldRow hold;
    fb::Query row(&transaction, QStringLiteral("SELECT PRM_VALUE, PRM_INT FROM APPINFO WHERE PRM_NAME = :NAME"));
    row.setParam(QStringLiteral("NAME"), TRetailGiftVouchers::HoldName(id));
    row.execute();
    if (row.next()) {
        hold.Found = true;
        hold.Holder = row.isNull(0) ? QString() : row.asString(0);
        hold.Status = !row.isNull(1) && row.asInt64(1) == TRetailGiftVouchers::PartUsed ? TRetailGiftVouchers::PartUsed
                                                                                       : TRetailGiftVouchers::Free;
    }
    row.close();
    return hold;
}

void DropHold(fb::Transaction &transaction, qint32 id)
{
    fb::Query drop(&transaction, QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME"));
    drop.setParam(QStringLiteral("NAME"), TRetailGiftVouchers::HoldName(id));
    drop.execute();
}

// Moves the voucher from one status to another; false when it no longer had the first.
bool ChangeStatus(fb::Transaction &transaction, qint32 id, int from, int to)
{
    fb::Query change(&transaction, QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = :NEW "
                                                  "WHERE GVB_ID = :ID AND GVB_STATUS = :OLD"));
    change.setParam(QStringLiteral("NEW"), to);
    change.setParam(QStringLiteral("ID"), id);
    change.setParam(QStringLiteral("OLD"), from);
    change.execute();
    return change.rowsAffected() == 1;
}

// The station part of a holder's name ("<station>#<journal>").
QString StationOf(const QString &holder)
{
    return holder.section(u'#', 0, 0);
}

} // namespace

TRetailGiftVouchers::TRetailGiftVouchers(fb::Transaction &transaction)
    : m_transaction(transaction)
{
}

QString TRetailGiftVouchers::HoldName(qint32 id)
{
    return QStringLiteral("POS_GVHOLD_%1").arg(id);
}

TGiftVoucherCheck TRetailGiftVouchers::Hold(const QString &code, double amount, const QString &holder)
{
    using Outcome = TGiftVoucherCheck::Outcome;
    TGiftVoucherCheck check;
    fb::Transaction own(m_transaction.connection());
    own.setParams(HoldTransactionParams);
    try {
        fb::TransactionGuard guard(own);
        // Only the first campaign valid today is searched.
        fb::Query campaign(&own, QStringLiteral("SELECT GV.GV_ID, GV.GV_VALUE FROM GIFT_VOUCHER GV "
                                                "WHERE CURRENT_DATE BETWEEN GV.GV_DATE1 AND GV.GV_DATE2"));
        campaign.execute();
        if (!campaign.next() || campaign.asInt64(0) <= 0)
            return check;
        const qint64 campaignId = campaign.asInt64(0);
        const double value = campaign.isNull(1) ? 0.0 : campaign.asDouble(1);
        campaign.close();
        fb::Query voucher(&own, QStringLiteral("SELECT GVB.GVB_ID, GVB.GVB_STATUS, GVB.GVB_BALANCE "
                                               "FROM GIFT_VOUCHER_BARCODE GVB "
                                               "WHERE GVB.GV_ID=:GVID AND GVB.GVB_BARCODE=:BARCODE"));
        voucher.setParam(QStringLiteral("GVID"), campaignId);
        voucher.setParam(QStringLiteral("BARCODE"), code);
        voucher.execute();
        if (!voucher.next())
            return check;
        const qint32 id = qint32(voucher.asInt64(0));
        const int status = int(voucher.asInt64(1));
        const double balance = voucher.isNull(2) ? 0.0 : voucher.asDouble(2);
        voucher.close();
        if (status == Held) {
            check.Result = Outcome::InUse;
            check.Holder = StationOf(ReadHold(own, id).Holder);
            return check;
        }
        if (status != Free && status != PartUsed)
            return check;
        check.Worth = balance > 0.0 ? balance : value;
        if (amount - check.Worth > 0.0001) {
            check.Result = Outcome::AboveWorth;
            return check;
        }
        // Another till that held it since it was read finds its status changed.
        if (!ChangeStatus(own, id, status, Held)) {
            check.Result = Outcome::InUse;
            check.Holder = StationOf(ReadHold(own, id).Holder);
            return check;
        }
        fb::Query hold(&own, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_INT, PRM_DATE) "
                                            "VALUES (:NAME, :HOLDER, :STATUS, CURRENT_TIMESTAMP) MATCHING (PRM_NAME)"));
        hold.setParam(QStringLiteral("NAME"), HoldName(id));
        hold.setParam(QStringLiteral("HOLDER"), holder);
        hold.setParam(QStringLiteral("STATUS"), status);
        hold.execute();
        guard.commit();
        check.Result = Outcome::Held;
        check.Id = id;
    } catch (const fb::DatabaseError &error) {
        // A till changing the voucher this moment holds it, or is using it.
        check.Result = IsLockConflict(error) ? Outcome::InUse : Outcome::Invalid;
    } catch (const std::exception &) {
        check.Result = Outcome::Invalid;
    }
    return check;
}

void TRetailGiftVouchers::Release(qint32 id, const QString &holder)
{
    try {
        fb::Transaction own(m_transaction.connection());
        own.setParams(HoldTransactionParams);
        fb::TransactionGuard guard(own);
        GiveBack(own, id, holder);
        guard.commit();
    } catch (const std::exception &) {
        // The hold stays: this till's next start gives it back.
    }
}

void TRetailGiftVouchers::Keep(const QList<qint32> &kept, const QString &holder)
{
    try {
        fb::Transaction own(m_transaction.connection());
        own.setParams(HoldTransactionParams);
        fb::TransactionGuard guard(own);
        QList<qint32> held;
        {
            fb::Query holds(&own, QStringLiteral("SELECT PRM_NAME FROM APPINFO "
                                                 "WHERE PRM_NAME STARTING WITH 'POS_GVHOLD_' AND PRM_VALUE = :HOLDER"));
            holds.setParam(QStringLiteral("HOLDER"), holder);
            holds.execute();
            while (holds.next()) {
                bool number = false;
                const qint32 id = holds.asString(0).mid(11).toInt(&number);
                if (number && !kept.contains(id))
                    held << id;
            }
        }
        for (const qint32 id : std::as_const(held))
            GiveBack(own, id, holder);
        guard.commit();
    } catch (const std::exception &) {
        // The holds stay until the next start.
    }
}

void TRetailGiftVouchers::GiveBack(fb::Transaction &transaction, qint32 id, const QString &holder)
{
    const THoldRow hold = ReadHold(transaction, id);
    if (!hold.Found || hold.Holder != holder)
        return;
    ChangeStatus(transaction, id, Held, hold.Status);
    DropHold(transaction, id);
}

QStringList TRetailGiftVouchers::Use(const QList<qint32> &ids, const QString &holder)
{
    m_used.clear();
    QStringList refusals;
    for (const qint32 id : ids) {
        bool used = false;
        try {
            const THoldRow hold = ReadHold(m_transaction, id);
            if (hold.Found && hold.Holder == holder && ChangeStatus(m_transaction, id, Held, Used)) {
                DropHold(m_transaction, id);
                m_used.emplace_back(id, hold.Status);
                used = true;
            } else {
                if (hold.Found && hold.Holder == holder)
                    DropHold(m_transaction, id);
                // Not held by this till (its hold given back meanwhile): used when still free.
                const QVariant status = fb::SelectValue(
                    m_transaction, QStringLiteral("SELECT GVB_STATUS FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = :ID"),
                    { { QStringLiteral("ID"), id } });
                const int was = status.isValid() ? status.toInt() : -1;
                if ((was == Free || was == PartUsed) && ChangeStatus(m_transaction, id, was, Used)) {
                    m_used.emplace_back(id, was);
                    used = true;
                }
            }
        } catch (const std::exception &) {
            used = false;
        }
        if (!used)
            refusals << QCoreApplication::translate("TRetailGiftVouchers",
                                                    "Το δωροκουπόνι έχει ήδη χρησιμοποιηθεί σε άλλο ταμείο");
    }
    return refusals;
}

void TRetailGiftVouchers::Unuse()
{
    for (const auto &[id, status] : m_used)
        ChangeStatus(m_transaction, id, Used, status);
    m_used.clear();
}
