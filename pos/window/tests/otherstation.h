#pragma once

#include "pos/window/tests/hostspy.h"
#include <testsupport/retailaccess.h>

#include "pos/engine/TRetailBaseRequests.h"
#include "pos/engine/T_Retail.h"
#include "pos/services/TRetailReceiptStore.h"

#include "core/db/fbconnection.h"
#include "core/db/fbquery.h"
#include "core/db/fbtransaction.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Another workstation of the site, on a connection of its own: a back-office save
// under way that holds a row it changed until it ends, or another till storing a
// till movement of the same operator through the till's own store.

// A save under way at another station: its transaction has changed rows and not
// ended yet, so it holds them locked until Release (stored) or Abandon (undone).
class OtherStation
{
public:
    OtherStation(const QString &path, const QStringList &params)
    {
        m_connection.setDatabaseName(path);
        m_connection.setParams(params);
        m_connection.open();
        m_transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    }
    void Hold(const QString &sql) { fb::ExecuteWrite(m_transaction, sql); }
    void Release() { m_transaction.commit(); }
    void Abandon() { m_transaction.rollback(); }
    fb::Connection &Connection() { return m_connection; }

private:
    fb::Connection m_connection;
    fb::Transaction m_transaction{&m_connection};
};

// Another till of the site with the operator userId logged in, without a window or
// device: its store stores a till movement as the sales window's does.
class OtherTill
{
public:
    OtherTill(const QString &path, const QStringList &params, qint32 userId)
    {
        m_connection.setDatabaseName(path);
        m_connection.setParams(params);
        m_connection.open();
        m_transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait"),
                                 QStringLiteral("lock_timeout=10")});
        m_userId = userId;
        ArrangeStatus(engine.Receipt, [userId](TStatusRec &status) { status.UserId = userId; });
        store.SiteNumber = 1;
        store.StationName = QStringLiteral("OTHERTILL");
        store.ShiftsEnabled = true;
    }
    // Stores the movement of kind (1 opening .. 4 closing) in series to the cash
    // desk's account; why not, empty when stored.
    QString Move(qint32 kind, qint32 series, qint32 cashDesk, double amount)
    {
        TPayLineRec payment;
        ClearRecord(payment);
        payment.Committed = 1;
        payment.Amount = payment.CurrencyAmount = payment.Value = amount;
        payment.Rate = 1.0;
        payment.PayKind = kind;
        engine.Receipt.Clear(TestReceiptKey());
        engine.Session.ChargeToAccount(cashDesk);
        engine.Receipt.TakeCashMovement(series, TRetailBaseRequests::ToDayNumber(QDateTime::currentDateTime()), payment, false, TestReceiptKey());
        if (store.BeginReceiptSave() <= 0)
            return store.StoreRefusal();
        const TReceiptSaveResult saved = store.SaveReceipt();
        return saved.Stored() ? QString() : saved.Error;
    }

    // Stores a sale of the retail series 50 to customer, paid amount in cash (pay
    // mode 1), as a document of no device and no number; why not, empty when stored.
    QString CashSale(qint32 customer, double amount)
    {
        engine.Receipt.Clear(TestReceiptKey());
        const qint32 userId = m_userId;
        ArrangeStatus(engine.Receipt, [userId, amount](TStatusRec &status) {
            status.UserId = userId;
            status.FiscalMode = ReceiptFiscalMode::NoDevice;
            status.EndKind = ReceiptEndKind::Finished;
            status.Receipt.TransSeries = 50;
            status.Receipt.Fiscal = 0;
            status.Receipt.Total = amount;
            status.Receipt.ReceiptDate = TRetailBaseRequests::ToDayNumber(QDateTime::currentDateTime());
        });
        engine.Session.ChargeToAccount(customer);
        TPayLineRec payment;
        ClearRecord(payment);
        payment.Committed = 1;
        payment.Amount = payment.CurrencyAmount = payment.Value = amount;
        payment.Rate = 1.0;
        payment.PmId = 1;
        payment.PayKind = 41;
        engine.Receipt.AddPayment(payment, TestReceiptKey());
        if (store.BeginReceiptSave() <= 0)
            return store.StoreRefusal();
        const TReceiptSaveResult saved = store.SaveReceipt();
        return saved.Stored() ? QString() : saved.Error;
    }

private:
    fb::Connection m_connection;
    fb::Transaction m_transaction{&m_connection};
    qint32 m_userId = 0;

public:
    T_Retail engine;
    TRetailReceiptStore store{m_transaction, engine};
};
