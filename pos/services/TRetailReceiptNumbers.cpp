#include "TRetailReceiptStore.h"

#include "RetailConnection.h"

#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/T_Retail.h>

#include <documents/model/DocumentModel.h>
#include <documents/model/DocumentNumbering.h>

#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbstatementcache.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>

#include <QCoreApplication>
#include <QThread>

// The numbering of the documents the till numbers itself (no fiscal device): the
// series a receipt takes its number from, the number held for the open receipt,
// and the moves of the series' number when a receipt is stored or given up.

namespace {

// A short transaction of its own beside the window's: a series row another
// station has locked is an error at once, tried once more by the caller.
const QStringList OwnTransactionParams
    = { QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait") };

// The transaction reads what other transactions committed since it started:
// read committed, not a snapshot.
bool SeesCommittedRows(const fb::Transaction &transaction)
{
    bool readCommitted = false;
    for (const QString &raw : transaction.params()) {
        const QString line = raw.trimmed().toLower();
        if (line == QLatin1String("concurrency") || line == QLatin1String("consistency"))
            return false;
        readCommitted = readCommitted || line == QLatin1String("read_committed");
    }
    return readCommitted;
}

// Gives number back to its numbering series when it is still the series' last;
// true when it went back.
bool GiveBackNumber(fb::StatementCache &statements, qint32 numberingSeries, qint64 number)
{
    fb::Query &back = statements.statement(
        QStringLiteral("UPDATE DOCSERIES SET DS_NUMBER = DS_NUMBER - 1 WHERE DS_ID = :ID AND DS_NUMBER = :NO"));
    back.setParam(QStringLiteral("ID"), numberingSeries);
    back.setParam(QStringLiteral("NO"), number);
    back.execute();
    return back.rowsAffected() == 1;
}

} // namespace

TSeriesNumbers TRetailReceiptStore::SeriesNumbers() const
{
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    // A receipt asked its number as it opens is not dated yet: it takes the working date.
    const QDate date = receipt.ReceiptDate > 0 ? TRetailBaseRequests::FromDayNumber(receipt.ReceiptDate).date()
                                               : GetWorkingDate().date();
    return {receipt.TransSeries, SiteNumber, date};
}

TRetailReceiptStore::TNumbering TRetailReceiptStore::NumberingOf(qint32 seriesId) const
{
    // The series whose counter numbers the document, as the document window numbers it.
    const TDocNumberProposal proposal = GetNextDocNumber(*m_statements, seriesId);
    if (proposal.CounterSeries >= 0)
        return { true, proposal.CounterSeries, true, proposal.SeriesCode };
    return { proposal.Found, seriesId, false, proposal.SeriesCode };
}

QString TRetailReceiptStore::HoldName(qint32 numberingSeries) const
{
    return QStringLiteral("POS_HELDNO_%1_%2").arg(StationName.left(15)).arg(numberingSeries);
}

qint64 TRetailReceiptStore::HeldIn(fb::StatementCache &statements, qint32 numberingSeries) const
{
    fb::Query &held = statements.statement(QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = :NAME"));
    held.setParam(QStringLiteral("NAME"), HoldName(numberingSeries));
    held.execute();
    const qint64 number = held.next() && !held.isNull(0) ? held.asInt64(0) : 0;
    held.close();
    return number;
}

void TRetailReceiptStore::WriteHold(fb::StatementCache &statements, qint32 numberingSeries, qint64 number) const
{
    fb::Query &hold = statements.statement(QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) "
                                                          "VALUES (:NAME, :NO) MATCHING (PRM_NAME)"));
    hold.setParam(QStringLiteral("NAME"), HoldName(numberingSeries));
    hold.setParam(QStringLiteral("NO"), number);
    hold.execute();
}

void TRetailReceiptStore::DropHold(fb::StatementCache &statements, qint32 numberingSeries) const
{
    fb::Query &drop = statements.statement(QStringLiteral("DELETE FROM APPINFO WHERE PRM_NAME = :NAME"));
    drop.setParam(QStringLiteral("NAME"), HoldName(numberingSeries));
    drop.execute();
}

qint64 TRetailReceiptStore::HeldNumber(qint32 seriesId) const
{
    const TNumbering numbering = NumberingOf(seriesId);
    return numbering.Found && numbering.Automatic ? HeldIn(*m_statements, numbering.SeriesId) : 0;
}

qint64 TRetailReceiptStore::HoldNumber(qint32 numberingSeries)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        fb::Transaction own(m_transaction.connection());
        own.setParams(OwnTransactionParams);
        try {
            fb::TransactionGuard guard(own);
            fb::StatementCache statements(&own);
            qint64 number = HeldIn(statements, numberingSeries);
            // A held number the series has meanwhile stored on another document (a
            // device's receipt, another series sharing the counter) is not this one's.
            if (number <= 0 || SeriesHoldsNumber(statements, SeriesNumbers(), FormatDocNumber(number))) {
                number = TakeSeriesNumber(statements, numberingSeries, SeriesNumbers());
                WriteHold(statements, numberingSeries, number);
            }
            guard.commit();
            return number;
        } catch (const fb::DatabaseError &error) {
            if (error.sqlCode() != -913 || attempt > 0)
                return 0;
            QThread::msleep(LockRetryMs);
        } catch (const std::exception &) {
            return 0;
        }
    }
    return 0;
}

void TRetailReceiptStore::ReleaseHeldNumber()
{
    m_takenNumber = 0;
    try {
        const TNumbering numbering = NumberingOf(m_engine.Receipt.Header().TransSeries);
        if (!numbering.Found || !numbering.Automatic)
            return;
        fb::Transaction own(m_transaction.connection());
        own.setParams(OwnTransactionParams);
        fb::TransactionGuard guard(own);
        fb::StatementCache statements(&own);
        const qint64 held = HeldIn(statements, numbering.SeriesId);
        if (held <= 0)
            return;
        if (GiveBackNumber(statements, numbering.SeriesId, held))
            DropHold(statements, numbering.SeriesId);
        guard.commit();
    } catch (const std::exception &) {
        // The hold stays: the station's next receipt takes the number.
    }
}

bool TRetailReceiptStore::WithLockRetry(const std::function<bool()> &step)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return step();
        } catch (const fb::DatabaseError &error) {
            if (error.sqlCode() != -913 || attempt > 0) {
                m_seriesError = TranslateIBError(error.message(), error.sqlCode());
                m_seriesLost = IsConnectionLost(error);
                return false;
            }
            QThread::msleep(LockRetryMs);
        } catch (const std::exception &error) {
            m_seriesError = QString::fromUtf8(error.what());
            return false;
        }
    }
    return false;
}

bool TRetailReceiptStore::AdvanceSeriesNumber(int step)
{
    const qint32 seriesId = m_engine.Receipt.Header().TransSeries;
    return WithLockRetry([this, step, seriesId] {
        if (step < 0) {
            if (m_takenNumber <= 0)
                return false;
            const bool givenBack = GiveBackNumber(*m_statements, m_takenSeries, m_takenNumber);
            if (!givenBack && m_takenAutomatic)
                WriteHold(*m_statements, m_takenSeries, m_takenNumber);
            m_takenNumber = 0;
            return givenBack;
        }
        const TNumbering numbering = NumberingOf(seriesId);
        if (!numbering.Found) {
            m_seriesError = QCoreApplication::translate("TRetailReceiptStore", "Η σειρά %1 δεν βρέθηκε").arg(seriesId);
            return false;
        }
        // Stores into the series meet here: what another station stores into it
        // meanwhile is seen before the number is chosen.
        LockSeriesNumbers(*m_statements, seriesId);
        m_takenSeries = numbering.SeriesId;
        m_takenAutomatic = numbering.Automatic;
        const TSeriesNumbers stored = SeriesNumbers();
        const qint64 held = numbering.Automatic ? HeldIn(*m_statements, numbering.SeriesId) : 0;
        // The number the receipt showed, unless the series holds it on another
        // document by now: the hold goes with the stored receipt either way.
        if (held > 0)
            DropHold(*m_statements, numbering.SeriesId);
        if (held > 0 && !SeriesHoldsNumber(*m_statements, stored, FormatDocNumber(held)))
            m_takenNumber = held;
        else if (numbering.Automatic)
            m_takenNumber = TakeSeriesNumber(*m_statements, numbering.SeriesId, stored);
        else
            m_takenNumber = TakeSeriesNumber(*m_statements, numbering.SeriesId);
        ShowSeries(seriesId, numbering, m_takenNumber);
        return true;
    });
}

qint32 TRetailReceiptStore::ReadSeriesNumber(int step, qint32 parentAnswer)
{
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    const TNumbering numbering = NumberingOf(receipt.TransSeries);
    if (!numbering.Found)
        return parentAnswer;
    const bool numbered = m_engine.Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice && TakesNumber(receipt)
        && numbering.Automatic;
    ShowSeries(receipt.TransSeries, numbering, numbered ? NumberToShow(numbering.SeriesId, step) : 0);
    return parentAnswer;
}

qint64 TRetailReceiptStore::NumberToShow(qint32 numberingSeries, int step)
{
    qint64 number = 0;
    if (step == 0) {
        number = m_takenNumber;
    } else {
        // The open receipt's hold is read on the window's transaction when that one
        // sees it committed; only an ask that finds none opens a transaction of its
        // own, to take the number.
        if (SeesCommittedRows(m_transaction)) {
            number = HeldIn(*m_statements, numberingSeries);
            if (number > 0 && SeriesHoldsNumber(*m_statements, SeriesNumbers(), FormatDocNumber(number)))
                number = 0;
        }
        if (number <= 0)
            number = HoldNumber(numberingSeries);
    }
    if (number <= 0) {
        // The series' next number, shown when it could not be held (a lock that
        // outlasted its retry); the receipt takes its number when it is stored.
        fb::Query &counter
            = m_statements->statement(QStringLiteral("SELECT DS_NUMBER FROM DOCSERIES WHERE DS_ID = :DS_ID"));
        counter.setParam(QStringLiteral("DS_ID"), numberingSeries);
        counter.execute();
        const qint64 last = counter.next() && !counter.isNull(0) ? counter.asInt64(0) : 0;
        counter.close();
        number = step > 0 ? FirstFreeNumber(*m_statements, SeriesNumbers(), last) : last;
    }
    return number;
}

void TRetailReceiptStore::ReadReceiptSeries()
{
    const qint32 seriesId = m_engine.Receipt.Header().TransSeries;
    try {
        SeriesCode = NumberingOf(seriesId).Code;
        CurrentSeriesId = seriesId;
    } catch (const std::exception &) {
        // The code is read again with the receipt's next number.
    }
}

TRetailReceiptStore::TGivenNumberHolder TRetailReceiptStore::GivenNumberHolder()
{
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    TGivenNumberHolder holder;
    holder.Number = receipt.ReceiptNo.text();
    if (!TakesNumber(receipt) || holder.Number.isEmpty())
        return holder;
    fb::Query &series
        = m_statements->statement(QStringLiteral("SELECT DS_CODE, DS_DOCUNIQUE FROM DOCSERIES WHERE DS_ID = :DS_ID"));
    series.setParam(QStringLiteral("DS_ID"), receipt.TransSeries);
    series.execute();
    if (!series.next()) {
        series.close();
        return holder;
    }
    holder.Code = series.asString(0).trimmed();
    // A series whose uniqueness check is off stores what the device numbers (a
    // device that starts its count again).
    const bool unique = series.isNull(1) || series.asString(1).trimmed() != QLatin1String("F");
    series.close();
    if (unique)
        holder.Stored = SeriesNumberHolder(*m_statements, SeriesNumbers(), holder.Number);
    return holder;
}

QString TRetailReceiptStore::GivenNumberRefusal()
{
    const TGivenNumberHolder holder = GivenNumberHolder();
    if (!holder.Stored)
        return {};
    return QCoreApplication::translate("TRetailReceiptStore",
        "Ο αριθμός %1%2 υπάρχει ήδη σε άλλο παραστατικό της σειράς: η απόδειξη δεν καταχωρήθηκε.")
        .arg(holder.Code, holder.Number);
}

QString TRetailReceiptStore::TakenGivenNumber(const QString &counter)
{
    const TGivenNumberHolder holder = GivenNumberHolder();
    if (!holder.Stored)
        return {};
    return QCoreApplication::translate("TRetailReceiptStore",
               "%1 δίνει στην απόδειξη τον αριθμό %2, που η σειρά %3 τον έχει ήδη στο παραστατικό %3%2 της %4.")
               .arg(counter, holder.Number, holder.Code, holder.Stored->toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        + QStringLiteral("\r\n")
        + QCoreApplication::translate("TRetailReceiptStore",
              "Η απόδειξη δεν ανοίγει. Ο σταθμός χρειάζεται για τις αποδείξεις της μηχανής, στον τύπο συναλλαγής "
              "«%1», σειρά που δεν έχει τους αριθμούς του μετρητή της, ή μετρητή που να έχει περάσει τους αριθμούς "
              "της σειράς %2.")
              .arg(m_engine.Receipt.Header().TransName.text().trimmed(), holder.Code);
}

bool TRetailReceiptStore::ClaimGivenNumber()
{
    return WithLockRetry([this] {
        LockSeriesNumbers(*m_statements, m_engine.Receipt.Header().TransSeries);
        m_refusal = GivenNumberRefusal();
        m_seriesError = m_refusal;
        return m_refusal.isEmpty();
    });
}

void TRetailReceiptStore::ShowSeries(qint32 seriesId, const TNumbering &numbering, qint64 number)
{
    CurrentSeriesId = seriesId;
    SeriesCode = numbering.Code;
    const TRetailReceipt &receipt = m_engine.Receipt;
    if (receipt.FiscalMode() != ReceiptFiscalMode::NoDevice)
        return;
    if (receipt.Header().Fiscal == 0)
        m_engine.Closing.NumberReceipt(QString());
    else if (numbering.Automatic)
        m_engine.Closing.NumberReceipt(FormatDocNumber(number));
}
