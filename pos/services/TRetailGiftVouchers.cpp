#include "TRetailGiftVouchers.h"

#include "RetailConnection.h"

#include <pos/engine/TRetailHost.h>

#include <core/data/dataseterror.h>
#include <core/db/fbconnection.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

// A short transaction of its own beside the window's, committed at once so that
// every other till sees the change; a voucher another till is changing right now
// is a lock conflict at once, not a wait.
const QStringList HoldTransactionParams
    = { QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait") };

// A guard waits a moment for the back office's look at its row (Guarded), never longer.
const QStringList GuardTransactionParams = { QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                             QStringLiteral("wait"), QStringLiteral("lock_timeout=5") };

// Locks the voucher's guard row for transaction; false when there is no such row.
bool LockGuardRow(fb::Transaction &transaction, qint32 id)
{
    fb::Query lock(&transaction, QStringLiteral("UPDATE APPINFO SET PRM_DATE = PRM_DATE WHERE PRM_NAME = :NAME"));
    lock.setParam(QStringLiteral("NAME"), TRetailGiftVouchers::GuardName(id));
    lock.execute();
    return lock.rowsAffected() == 1;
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

// The till a hold names for people; a hold kept before tills gave their name names its station.
QString TillOf(const TVoucherHold &hold)
{
    return hold.Till.isEmpty() ? hold.Holder.section(u'#', 0, 0) : hold.Till;
}

double Cents(double amount)
{
    return double(qRound64(amount * 100.0)) / 100.0;
}

} // namespace

TRetailGiftVouchers::TRetailGiftVouchers(fb::Transaction &transaction)
    : m_transaction(transaction)
{
}

// The guards end with the till (their rows stay: no running till guards them now).
TRetailGiftVouchers::~TRetailGiftVouchers() = default;

QString TRetailGiftVouchers::HoldName(qint32 id)
{
    return QStringLiteral("POS_GVHOLD_%1").arg(id);
}

QString TRetailGiftVouchers::GuardName(qint32 id)
{
    return QStringLiteral("POS_GVGUARD_%1").arg(id);
}

bool TRetailGiftVouchers::Guarded(fb::Connection &connection, qint32 id)
{
    fb::Transaction look(&connection);
    look.setParams(HoldTransactionParams);
    try {
        fb::TransactionGuard guard(look);
        LockGuardRow(look, id);
    } catch (const fb::DatabaseError &error) {
        return IsLockConflict(error);
    }
    return false;
}

TRetailGiftVouchers::THoldState TRetailGiftVouchers::Guard(qint32 id, const QString &holder)
{
    const auto stands = [&](fb::Transaction &transaction) {
        const TVoucherHold hold = ReadHold(transaction, id);
        const QVariant status = fb::SelectValue(
            transaction, QStringLiteral("SELECT GVB_STATUS FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = :ID"),
            { { QStringLiteral("ID"), id } });
        return hold.Found && hold.Holder == holder && status.isValid() && status.toInt() == Held;
    };
    const auto unknown = [this](const fb::DatabaseError &error) {
        m_connectionLost = m_connectionLost || IsConnectionLost(error);
        return THoldState::Unknown;
    };
    if (const auto kept = m_guards.find(id); kept != m_guards.end()) {
        // Taken before: it stands while its transaction does (its connection may have gone).
        try {
            if (LockGuardRow(*kept->second, id) && stands(*kept->second))
                return THoldState::Stands;
        } catch (const std::exception &) {
        }
        m_guards.erase(kept);
    }
    try {
        // The row is there, committed, for the back office to look at; then locked.
        {
            fb::Transaction own(m_transaction.connection());
            own.setParams(HoldTransactionParams);
            fb::TransactionGuard guard(own);
            fb::Query row(&own, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_DATE) "
                                               "VALUES (:NAME, :HOLDER, CURRENT_TIMESTAMP) MATCHING (PRM_NAME)"));
            row.setParam(QStringLiteral("NAME"), GuardName(id));
            row.setParam(QStringLiteral("HOLDER"), holder);
            row.execute();
            guard.commit();
        }
        auto guard = std::make_unique<fb::Transaction>(m_transaction.connection());
        guard->setParams(GuardTransactionParams);
        guard->setDefaultAction(fb::Transaction::EndAction::Rollback);
        guard->start();
        // Locked first, then the hold read: a release committed before the lock is seen.
        if (!LockGuardRow(*guard, id) || !stands(*guard))
            return THoldState::Gone;
        m_guards[id] = std::move(guard);
        return THoldState::Stands;
    } catch (const fb::DatabaseError &error) {
        return unknown(error);
    } catch (const std::exception &) {
        return THoldState::Unknown;
    }
}

void TRetailGiftVouchers::EndGuard(qint32 id)
{
    const auto kept = m_guards.find(id);
    if (kept == m_guards.end())
        return;
    try {
        fb::Query drop(kept->second.get(), QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME"));
        drop.setParam(QStringLiteral("NAME"), GuardName(id));
        drop.execute();
        kept->second->commit();
    } catch (const std::exception &) {
        // The row stays, locked by no one once the transaction goes.
    }
    m_guards.erase(kept);
}

TVoucherHold TRetailGiftVouchers::ReadHold(fb::Transaction &transaction, qint32 id)
{
    TVoucherHold hold;
    fb::Query row(&transaction,
                  QStringLiteral("SELECT PRM_VALUE, PRM_INT, PRM_DESC, PRM_DATE FROM APPINFO WHERE PRM_NAME = :NAME"));
    row.setParam(QStringLiteral("NAME"), HoldName(id));
    row.execute();
    if (row.next()) {
        hold.Found = true;
        hold.Holder = row.isNull(0) ? QString() : row.asString(0);
        hold.Status = !row.isNull(1) && row.asInt64(1) == PartUsed ? PartUsed : Free;
        hold.Till = row.isNull(2) ? QString() : row.asString(2).trimmed();
        hold.Since = row.isNull(3) ? QDateTime() : row.asDateTime(3);
        if (hold.Till.isEmpty())
            hold.Till = TillOf(hold);
    }
    row.close();
    return hold;
}

bool TRetailGiftVouchers::DropHold(fb::Transaction &transaction, qint32 id, const QString &holder)
{
    fb::Query drop(&transaction, holder.isEmpty()
                                     ? QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME")
                                     : QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME AND PRM_VALUE = :HOLDER"));
    drop.setParam(QStringLiteral("NAME"), HoldName(id));
    if (!holder.isEmpty())
        drop.setParam(QStringLiteral("HOLDER"), holder);
    drop.execute();
    return drop.rowsAffected() > 0;
}

TGiftVoucherCheck TRetailGiftVouchers::Hold(const QString &code, double amount, const QString &holder,
                                            const QString &till)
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
            check.Holder = ReadHold(own, id).Till;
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
            check.Holder = ReadHold(own, id).Till;
            return check;
        }
        fb::Query hold(&own, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_VALUE, PRM_INT, PRM_DESC, "
                                            "PRM_DATE) VALUES (:NAME, :HOLDER, :STATUS, :TILL, CURRENT_TIMESTAMP) "
                                            "MATCHING (PRM_NAME)"));
        hold.setParam(QStringLiteral("NAME"), HoldName(id));
        hold.setParam(QStringLiteral("HOLDER"), holder);
        hold.setParam(QStringLiteral("STATUS"), status);
        hold.setParam(QStringLiteral("TILL"), till.left(39));
        hold.execute();
        guard.commit();
        check.Result = Outcome::Held;
        check.Id = id;
    } catch (const fb::DatabaseError &error) {
        // A till changing the voucher this moment holds it, or is using it: its
        // hold is not committed yet, so no till is named (Holder empty).
        check.Result = IsLockConflict(error) ? Outcome::InUse : Outcome::Invalid;
    } catch (const std::exception &) {
        check.Result = Outcome::Invalid;
    }
    // Guarded for as long as this till keeps it; a hold that went before its guard
    // was taken (released at once) is not this till's.
    if (check.Result == Outcome::Held && Guard(check.Id, holder) == THoldState::Gone) {
        check.Result = Outcome::InUse;
        check.Id = 0;
    }
    return check;
}

bool TRetailGiftVouchers::Holds(qint32 id, const QString &holder)
{
    return Guard(id, holder) != THoldState::Gone;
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
    EndGuard(id);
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
        for (const qint32 id : std::as_const(held))
            EndGuard(id);
    } catch (const std::exception &) {
        // The holds stay until the next start.
    }
    // The holds kept are guarded again, as long as they stand.
    for (const qint32 id : kept)
        Guard(id, holder);
}

void TRetailGiftVouchers::GiveBack(fb::Transaction &transaction, qint32 id, const QString &holder)
{
    const TVoucherHold hold = ReadHold(transaction, id);
    if (!hold.Found || hold.Holder != holder)
        return;
    ChangeStatus(transaction, id, Held, hold.Status);
    DropHold(transaction, id);
}

bool TRetailGiftVouchers::TakeFrom(qint32 id, int from, double amount)
{
    fb::Query read(&m_transaction, QStringLiteral("SELECT B.GVB_BALANCE, G.GV_VALUE FROM GIFT_VOUCHER_BARCODE B "
                                                  "JOIN GIFT_VOUCHER G ON G.GV_ID = B.GV_ID WHERE B.GVB_ID = :ID"));
    read.setParam(QStringLiteral("ID"), id);
    read.execute();
    if (!read.next())
        return false;
    const QVariant balance = read.isNull(0) ? QVariant() : QVariant(read.asDouble(0));
    const double value = read.isNull(1) ? 0.0 : read.asDouble(1);
    read.close();
    const double worth = balance.toDouble() > 0.0 ? balance.toDouble() : value;
    const double rest = std::max(Cents(worth - amount), 0.0);
    const int status = rest > 0.0 ? PartUsed : Used;
    // The status and the balance as read: a till or a window that changed either
    // meanwhile leaves this voucher to the caller's refusal.
    fb::Query take(&m_transaction, QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = :NEW, GVB_BALANCE = :REST "
                                                  "WHERE GVB_ID = :ID AND GVB_STATUS = :OLD "
                                                  "AND GVB_BALANCE IS NOT DISTINCT FROM :BALANCE"));
    take.setParam(QStringLiteral("NEW"), status);
    take.setParam(QStringLiteral("REST"), rest);
    take.setParam(QStringLiteral("ID"), id);
    take.setParam(QStringLiteral("OLD"), from);
    take.setParam(QStringLiteral("BALANCE"), balance);
    take.execute();
    if (take.rowsAffected() != 1)
        return false;
    m_used.push_back({id, from, status, balance});
    return true;
}

QStringList TRetailGiftVouchers::Use(const QList<std::pair<qint32, double>> &payments, const QString &holder)
{
    m_used.clear();
    m_paid.clear();
    QStringList refusals;
    for (const auto &[id, amount] : payments) {
        m_paid.push_back(id);
        bool used = false;
        try {
            const TVoucherHold hold = ReadHold(m_transaction, id);
            if (hold.Found && hold.Holder == holder) {
                used = TakeFrom(id, Held, amount);
                if (used)
                    m_used.back().Status = hold.Status;
                DropHold(m_transaction, id);
            }
            if (!used && !(hold.Found && hold.Holder != holder)) {
                // Not held by this till (its hold given back meanwhile): used when still free.
                const QVariant status = fb::SelectValue(
                    m_transaction, QStringLiteral("SELECT GVB_STATUS FROM GIFT_VOUCHER_BARCODE WHERE GVB_ID = :ID"),
                    { { QStringLiteral("ID"), id } });
                const int was = status.isValid() ? status.toInt() : -1;
                used = (was == Free || was == PartUsed) && TakeFrom(id, was, amount);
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

void TRetailGiftVouchers::Settle()
{
    for (const qint32 id : std::exchange(m_paid, {}))
        EndGuard(id);
}

void TRetailGiftVouchers::Unuse()
{
    for (const TUsed &used : m_used) {
        fb::Query back(&m_transaction, QStringLiteral("UPDATE GIFT_VOUCHER_BARCODE SET GVB_STATUS = :OLD, "
                                                      "GVB_BALANCE = :BALANCE WHERE GVB_ID = :ID AND GVB_STATUS = :NOW"));
        back.setParam(QStringLiteral("OLD"), used.Status);
        back.setParam(QStringLiteral("BALANCE"), used.Balance);
        back.setParam(QStringLiteral("ID"), used.Id);
        back.setParam(QStringLiteral("NOW"), used.NowStatus);
        back.execute();
    }
    m_used.clear();
}
