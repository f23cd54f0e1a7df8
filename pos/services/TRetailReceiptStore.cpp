#include "TRetailReceiptStore.h"

#include "RetailCashChecks.h"
#include "RetailConnection.h"

#include <pos/engine/RetailConvert.h>
#include <pos/engine/TRetailBaseRequests.h>
#include <pos/engine/TRetailHost.h>
#include <pos/engine/TRetailPayments.h>
#include <pos/engine/T_Retail.h>

#include <documents/model/DocumentCalculator.h>
#include <documents/model/DocumentPosting.h>
#include <documents/model/DocumentRowWriter.h>

#include <core/data/dataseterror.h>
#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbconnection.h>
#include <core/db/fbquery.h>
#include <core/db/fbstatementcache.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QVariant NullIfEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

TCardRec CardOf(const T_Retail &engine)
{
    TCardRec card;
    std::memcpy(static_cast<void *>(&card), engine.Receipt.StatusRecord().Customer, sizeof card);
    return card;
}

QDateTime ReceiptDateTime(const T_Retail &engine)
{
    return TRetailBaseRequests::FromDayNumber(engine.Receipt.Header().ReceiptDate);
}

// The document as the period totals see it.
TPostedHeader PostedHeader(const T_Retail &engine, qint32 rcId, qint32 site, const QVariant &warehouse, qint32 state,
                           qint32 customer)
{
    const TReceiptRec &receipt = engine.Receipt.Header();
    TPostedHeader header;
    header.RcId = rcId;
    header.RcPos = site;
    header.Date = ReceiptDateTime(engine).date();
    header.WhId = warehouse;
    header.Kind = receipt.ReceiptKind;
    header.State = state;
    header.AccId = customer;
    header.Value = receipt.Total;
    for (double net : receipt.NetByVat)
        header.NetTotal += net;
    return header;
}

// The vouchers of the receipt's payment lines, committed ones or the others.
QList<qint32> PaymentVouchers(const T_Retail &engine, bool committed)
{
    QList<qint32> vouchers;
    for (const TPayLineRec &line : engine.Receipt.Payments()) {
        if (line.VoucherId > 0 && (line.Committed == 1) == committed)
            vouchers << line.VoucherId;
    }
    return vouchers;
}

// The vouchers the receipt's committed payments pay with, each with what it pays.
QList<std::pair<qint32, double>> VoucherPayments(const T_Retail &engine)
{
    QList<std::pair<qint32, double>> vouchers;
    for (const TPayLineRec &line : engine.Receipt.Payments()) {
        if (line.VoucherId > 0 && line.Committed == 1)
            vouchers.append({line.VoucherId, line.Amount});
    }
    return vouchers;
}

} // namespace

double StoredLineDiscount(const TSalesRec &line)
{
    // The unrounded net figure of a line is a rounding residue more often than a discount:
    // a discount line gave off its whole value, any other line what its discounts (its line
    // percent among them) took off quantity x price; both in cents, signed like the value.
    const double given =
        IsItemDiscountKind(line.Kind) ? line.Amount : line.Amount - RoundToDigits(2, line.Quantity * line.Price);
    return RoundToDigits(2, given);
}

TRetailReceiptStore::TRetailReceiptStore(fb::Transaction &transaction, T_Retail &engine)
    : m_transaction(transaction)
    , m_engine(engine)
    , m_vouchers(transaction)
    , m_statements(std::make_unique<fb::StatementCache>(&transaction))
{
}

TRetailReceiptStore::~TRetailReceiptStore() = default;

TDocumentRowWriter &TRetailReceiptStore::RowWriter(std::unique_ptr<TDocumentRowWriter> &slot, TDocumentTable table)
{
    if (!slot) {
        slot = std::make_unique<TDocumentRowWriter>(m_transaction, table, dwTill);
        if (table == TDocumentTable::ItemSale)
            slot->ByServer(QStringLiteral("IS_ID"), TServerValue::NextKey);
        else if (table == TDocumentTable::Payment)
            slot->ByServer(QStringLiteral("PT_ID"), TServerValue::NextKey);
    }
    return *slot;
}

bool TRetailReceiptStore::HasCard() const
{
    return !CardOf(m_engine).CardNo.text().isEmpty();
}

qint32 TRetailReceiptStore::BeginReceiptSave()
{
    m_opened = false;
    m_refusal.clear();
    m_failure.clear();
    if (m_engine.Receipt.EndKind() == ReceiptEndKind::Voided)
        return 1;
    const bool noDevice = m_engine.Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice;
    if (noDevice && m_engine.Receipt.Header().Packing)
        m_engine.Closing.MergeLineCorrections();
    // A device's number that the series already holds is refused before the device
    // ends the receipt, which stays open to be voided: the answer is below 1, since
    // the engine takes any answer above 0 for the row opened. The store checks it
    // again under the series' lock, so a check that fails here refuses nothing.
    if (!noDevice && !m_engine.Receipt.IsCashMovement()) {
        try {
            m_refusal = GivenNumberRefusal();
        } catch (const std::exception &) {
        }
        if (!m_refusal.isEmpty())
            return -1;
    }
    if (!Connected()) {
        m_failure = QCoreApplication::translate("TRetailReceiptStore",
                                                "Δεν υπάρχει σύνδεση με τη βάση δεδομένων");
        return 255;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            m_receiptId = qint32(m_statements->generatorValue(QStringLiteral("RECEIPT_SEQ")));
            m_opened = true;
            return 1;
        } catch (const fb::DatabaseError &error) {
            // The server came back after the connection went: the row is opened on a new one.
            if (attempt == 1 && Reconnected(error))
                continue;
            m_failure = TranslateIBError(error.message(), error.sqlCode());
            return 255;
        } catch (const std::exception &error) {
            m_failure = QString::fromUtf8(error.what());
            return 255;
        }
    }
}

bool TRetailReceiptStore::Reconnected(const fb::DatabaseError &error)
{
    return IsConnectionLost(error) && Reconnect && Reconnect();
}

bool TRetailReceiptStore::Connected()
{
    fb::Connection *connection = m_transaction.connection();
    return connection && (connection->isConnected() || (Reconnect && Reconnect()));
}

TReceiptSaveResult TRetailReceiptStore::StoreOnce(bool &conflict, bool &lost)
{
    TReceiptSaveResult result;
    const bool noDevice = m_engine.Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice;
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    const auto rollBack = [this] {
        try {
            m_transaction.rollbackRetaining();
        } catch (const std::exception &) {
        }
        // The number taken for this receipt went back with the rollback, and the
        // vouchers stay held for it.
        m_takenNumber = 0;
    };
    m_seriesLost = false;
    if (m_engine.Receipt.IsCashMovement()) {
        // A till movement keeps its number, the same every time: it takes none of
        // its series and spends none of the device's, whatever the series checks.
    } else if (noDevice && !TakesNumber(receipt)) {
        m_engine.Closing.NumberReceipt(QString());
    } else if (noDevice ? !AdvanceSeriesNumber(+1) : !ClaimGivenNumber()) {
        // Nothing of the numbering stays: the series' lock and counter go back.
        result.Error = m_seriesError;
        lost = m_seriesLost;
        rollBack();
        return result;
    }
    try {
        fb::Query &series = m_statements->statement(
            QStringLiteral("SELECT DK_ID,WH_ID,TR_ID FROM DOCSERIES DS WHERE DS_ID = :DS_ID "));
        series.setParam(QStringLiteral("DS_ID"), receipt.TransSeries);
        series.execute();
        if (series.next()) {
            m_engine.Closing.TakeDocumentKind(qint32(series.asInt64(0)));
            m_warehouseId = series.isNull(1) ? QVariant() : QVariant(qint32(series.asInt64(1)));
            m_trId = series.isNull(2) ? QVariant() : QVariant(qint32(series.asInt64(2)));
        }
        series.close();
        // Without the row of request 57 nothing is stored: the receipt stays in the journal.
        if (!m_opened) {
            result.Error = QCoreApplication::translate("TRetailReceiptStore",
                                                       "Η απόδειξη δεν έχει κλειδί εγγραφής: δεν αποθηκεύτηκε");
        } else if (const QString refused = TakeCashShift(); !refused.isEmpty()) {
            result.Error = refused;
        } else {
            result.CustomerNotice = TakeCustomer();
            FillReceiptHeader();
            InsertLines();
            InsertPayments();
            if (HasCard())
                InsertPresents();
            // A stored receipt has its vouchers used: in the transaction that stores it.
            result.Notice = m_vouchers.Use(VoucherPayments(m_engine), VoucherHolder()).join(u'\n');
            m_transaction.commitRetaining();
            m_vouchers.Settle();
        }
    } catch (const fb::DatabaseError &error) {
        // Two first receipts of one operator's shift insert its row at once: the key.
        conflict = IsLockConflict(error) || IsTotalsKeyConflict(error)
            || ((ShiftsEnabled || m_engine.Receipt.IsCashMovement()) && IsKeyConflictOn(error, {QLatin1String("APPINFO")}));
        lost = IsConnectionLost(error);
        result.Error = TranslateIBError(error.message(), error.sqlCode());
    } catch (const std::exception &error) {
        result.Error = QString::fromUtf8(error.what());
    }
    if (!result.Error.isEmpty()) {
        rollBack();
        result.Notice.clear();
        result.CustomerNotice.clear();
    }
    return result;
}

TReceiptSaveResult TRetailReceiptStore::SaveReceipt()
{
    LastReceiptTotal = 0.0;
    m_failure.clear();
    TReceiptSaveResult result;
    const bool noDevice = m_engine.Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice;
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    if (m_engine.Receipt.EndKind() == ReceiptEndKind::Voided) {
        m_opened = false;
        if (noDevice)
            ReleaseHeldNumber();
        // Nothing is stored: every voucher the receipt held goes back.
        KeepGiftVouchers({});
        return result;
    }
    m_refusal.clear();
    if (!Connected()) {
        result.Error = QCoreApplication::translate("TRetailReceiptStore", "Δεν υπάρχει σύνδεση με τη βάση δεδομένων");
        m_failure = result.Error;
        return result;
    }
    // A lock another station holds on a row the store writes (a total of the same
    // customer or item, the first total row of a period created at the same
    // moment) is waited for and the whole store runs again, as a document's save
    // does; any other refusal, or conflicts that outlast the tries, leaves the
    // receipt in the journal.
    const int attempts = std::max(1, StoreAttempts);
    bool lost = false;
    for (int attempt = 1;; ++attempt) {
        bool conflict = false;
        result = StoreOnce(conflict, lost);
        if (result.Error.isEmpty() || !conflict || attempt >= attempts)
            break;
    }
    // The connection went on the way (its commit may or may not have gone through):
    // it is opened again now, so that the next try, which first asks whether the
    // receipt was stored, runs on a connection that works.
    if (lost && Reconnect)
        Reconnect();
    m_opened = false;
    m_failure = m_refusal.isEmpty() ? result.Error : QString();
    if (!result.Error.isEmpty())
        return result;
    // A payment line the receipt ended with uncommitted gives back its voucher.
    for (const qint32 id : PaymentVouchers(m_engine, false))
        ReleaseGiftVoucher(id);
    LastReceiptTotal = receipt.Total;
    if (noDevice && !m_engine.Receipt.IsCashMovement()) {
        bool printed = false;
        try {
            printed = !PrintDocument || PrintDocument();
        } catch (const std::exception &) {
            printed = false;
        }
        if (printed && TransferRcId > 0) {
            try {
                fb::Query &mark = m_statements->statement(
                    QStringLiteral("UPDATE RECEIPT SET RC_TRANSD= 'T', RC_REFDOC=:REFDOC WHERE RC_ID = :RCID"));
                mark.setParam(QStringLiteral("REFDOC"), TransferRefText);
                mark.setParam(QStringLiteral("RCID"), TransferRcId);
                mark.execute();
                m_transaction.commitRetaining();
            } catch (const std::exception &) {
            }
            TransferRcId = 0;
            TransferRefText.clear();
        }
        if (!printed) {
            RemoveStoredReceipt();
            result.Removed = true;
            return result;
        }
    }
    if (AfterStored) {
        try {
            AfterStored();
        } catch (const std::exception &) {
        }
    }
    return result;
}

QString TRetailReceiptStore::TakeCashShift()
{
    const qint32 userId = m_engine.Receipt.StatusRecord().UserId;
    // With shifts on every receipt of the operator takes the shift's lock, a sale
    // too: the closing reads what the drawer should hold under it, so a sale or a
    // move of the same operator at another till is stored wholly before the
    // closing (and counted in it) or after it, never between its reading and its
    // commit.
    if (ShiftsEnabled)
        LockCashShift(m_transaction, userId);
    if (!m_engine.Receipt.IsCashMovement() || m_engine.Receipt.Payments().empty())
        return QString();
    // A move's shift state is read under the lock: a move of the same operator at
    // another till waits for this one's commit and then finds it (two closings of
    // one shift at once store one).
    if (ShiftsEnabled) {
        if (const QString refused =
                CashStateRefusal(GetCashState(m_transaction, true, userId, m_engine.Receipt.Payments().front().PayKind));
            !refused.isEmpty())
            return refused;
    }
    if (m_engine.Receipt.CountsDrawer())
        m_engine.Closing.TakeDrawerCount(GetCashTotal(m_transaction, userId));
    return QString();
}

QString TRetailReceiptStore::TakeCustomer()
{
    m_customerId = m_engine.Session.CustomerId();
    const qint32 fallback = m_engine.Session.DefaultCustomerId();
    // A till movement's cash desk and the station's own customer stand as they are.
    if (m_engine.Receipt.IsCashMovement() || m_customerId <= 0 || m_customerId == fallback)
        return QString();
    // Held for the store's transaction: a deletion in the back office waits for the
    // commit (and then deletes a customer with a receipt, as it would any other),
    // or, committed first, is found here.
    fb::Query &customer = m_statements->statement(
        QStringLiteral("SELECT ACC_ID FROM ACCOUNT WHERE ACC_ID = :ACC_ID WITH LOCK"));
    customer.setParam(QStringLiteral("ACC_ID"), m_customerId);
    customer.execute();
    const bool found = customer.next();
    customer.close();
    if (found)
        return QString();
    // The device has the receipt already: it is stored under the station's customer,
    // never under one that no longer exists, and the cashier is told.
    const qint32 gone = m_customerId;
    m_customerId = fallback;
    return QCoreApplication::translate("TRetailReceiptStore",
                                       "Ο πελάτης της απόδειξης (κωδικός εγγραφής %1) διαγράφηκε στο μεταξύ: η απόδειξη "
                                       "καταχωρήθηκε στον πελάτη λιανικής του σταθμού.")
        .arg(gone);
}

bool TRetailReceiptStore::TakesNumber(const TReceiptRec &receipt)
{
    return receipt.Fiscal != 0;
}

void TRetailReceiptStore::FillReceiptHeader()
{
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    const TCardRec card = CardOf(m_engine);
    const QDateTime when = ReceiptDateTime(m_engine);
    const bool fiscalType = TakesNumber(receipt);
    const bool noDevice = m_engine.Receipt.FiscalMode() == ReceiptFiscalMode::NoDevice;
    TDocumentRowWriter &insert = RowWriter(m_receiptRows, TDocumentTable::Receipt);
    auto set = [&insert](const char *name, const QVariant &value) { insert.Set(QLatin1String(name), value); };
    set("RC_ID", m_receiptId);
    set("RC_DATE", when.date());
    set("RC_TIME", when.time());
    set("RC_POS", SiteNumber);
    set("CA_POS", SiteNumber);
    set("RC_KIND", receipt.ReceiptKind);
    set("RC_OPERATOR", m_engine.Receipt.StatusRecord().UserId);
    set("RC_CURRENCY", 0);
    set("RC_CDATA", NullIfEmpty(m_engine.Session.TransactionCustomer().left(15)));
    set("RC_VALUE", receipt.Total);
    set("DS_ID", receipt.TransSeries);
    const QString cardNo = card.CardNo.text();
    set("RC_CARDNO", cardNo);
    set("RC_PTDEB", card.Earned[0]);
    set("RC_PTDEB2", card.Earned[1]);
    set("RC_PTCRED", card.Spent[0]);
    set("RC_PTCRED2", card.Spent[1]);
    set("WH_ID", m_warehouseId);
    set("RC_REFDOC", NullIfEmpty(m_engine.ReferenceDocument().left(15)));
    set("RC_BARCODE", DocumentBarcode(m_receiptId, SiteNumber));
    const QString number = fiscalType ? receipt.ReceiptNo.text() : QString();
    set("RC_NO", NullIfEmpty(number));
    set("RC_PRINTED", fiscalType && !noDevice ? QStringLiteral("T") : QStringLiteral("F"));
    set("RC_STATE", fiscalType ? 0 : 1);
    set("RC_CARDCNT", cardNo.isEmpty() ? QVariant()
                                       : QVariant(CardTimeRangePassed() ? QStringLiteral("T") : QStringLiteral("F")));
    set("ACC_ID", m_customerId);
    set("PA_ID", ReceiptPaId);
    set("SD_ID", ReceiptSdId);
    set("RC_VATFLAG", 1);
    set("RC_DISC", receipt.ShowDiscounts ? 0.0 : receipt.SubtotalDiscount);
    set("RC_VEHICLE", NullIfEmpty(m_engine.Session.Vehicle().left(15)));
    set("TR_ID", m_trId.toInt() > 0 ? m_trId : QVariant());
    for (int n = 1; n <= 8; ++n) {
        insert.Set(QStringLiteral("RC_TOTNV%1").arg(n), receipt.NetByVat[n - 1]);
        insert.Set(QStringLiteral("RC_TOTFV%1").arg(n), receipt.GrossByVat[n - 1] - receipt.NetByVat[n - 1]);
    }
    if (TransferRcId > 0)
        TransferRefText = QStringLiteral("@ ") + SeriesCode + number;
    // The receipt's posting starts here: kinds and periods are read again for it.
    ReceiptPosting().StartSave();
    const TPostedHeader header = PostedHeader(m_engine, m_receiptId, SiteNumber, m_warehouseId, fiscalType ? 0 : 1, m_customerId);
    if (PostAccounts)
        ReceiptPosting().PostReceiptChange(&header, nullptr);
    insert.Insert();
}

TDocumentPosting &TRetailReceiptStore::ReceiptPosting()
{
    // Made again only when the switches or the local warehouse changed.
    const int warehouse = LocalWarehouse();
    if (!m_posting || m_posting->Switches().Accounts != PostAccounts || m_posting->Switches().Items != PostItems
        || m_posting->LocalWarehouse() != warehouse)
        m_posting = std::make_unique<TDocumentPosting>(m_transaction, TPostingSwitches{PostAccounts, PostItems},
                                                       warehouse);
    return *m_posting;
}

TDocumentPosting *TRetailReceiptStore::Posting(bool on, TPostedHeader &header)
{
    if (!on)
        return nullptr;
    header = PostedHeader(m_engine, m_receiptId, SiteNumber, m_warehouseId, m_engine.Receipt.Header().Fiscal ? 0 : 1,
                          m_customerId);
    return &ReceiptPosting();
}

void TRetailReceiptStore::InsertLines()
{
    const QDateTime when = ReceiptDateTime(m_engine);
    TDocumentRowWriter &insert = RowWriter(m_lineRows, TDocumentTable::ItemSale);
    insert.Set(QStringLiteral("IS_QUANT2"), 0);
    TPostedHeader header;
    TDocumentPosting *const posting = Posting(PostItems, header);
    for (const auto &sale : m_engine.Receipt.Lines()) {
        const TSalesRec &line = sale.rec;
        if (!line.Committed || line.Kind == SaleLineKind::TotalDiscount)
            continue;
        insert.Set(QStringLiteral("RC_ID"), m_receiptId);
        insert.Set(QStringLiteral("IS_POS"), SiteNumber);
        insert.Set(QStringLiteral("IP_ID"), line.PriceId);
        insert.Set(QStringLiteral("IT_BARCODE"), line.Code.text());
        insert.Set(QStringLiteral("IS_KIND"), qint32(line.Kind));
        insert.Set(QStringLiteral("IS_QUANT"), line.Quantity);
        insert.Set(QStringLiteral("IS_PRICE"), line.Price);
        insert.Set(QStringLiteral("IS_VALUE"), line.Amount);
        insert.Set(QStringLiteral("IS_NETVALUE"), line.NetAmount);
        insert.Set(QStringLiteral("IS_DISC"), StoredLineDiscount(line));
        insert.Set(QStringLiteral("IS_DISCP"), line.ShownDiscountPercent);
        insert.Set(QStringLiteral("VAT_CODE"), NullIfEmpty(VatCodeText(line.VatCode)));
        insert.Set(QStringLiteral("VAT_DATA"), line.VatRate);
        insert.Set(QStringLiteral("IS_QUANT3"), line.SecondQuantity);
        insert.Set(QStringLiteral("IS_DATE"), when.date());
        insert.Set(QStringLiteral("IS_TIME"), when.time());
        insert.Set(QStringLiteral("ACC_ID"), m_customerId);
        insert.Set(QStringLiteral("SL_ID"), line.SellerId > 0 ? QVariant(line.SellerId) : QVariant());
        insert.Set(QStringLiteral("IS_ADDONS"), sale.addOns.isEmpty() ? QVariant() : QVariant(sale.addOns));
        if (posting) {
            TPostedLine posted;
            posted.IpId = line.PriceId;
            posted.ItId = line.ItemId > 0 ? QVariant(line.ItemId) : QVariant();
            posted.Barcode = line.Code.text();
            posted.Quant = line.Quantity;
            posted.NetValue = line.NetAmount;
            posted.Kind = qint32(line.Kind);
            posting->PostItemSaleChange(&posted, &header, nullptr, nullptr);
        }
        insert.Insert();
    }
}

void TRetailReceiptStore::InsertPayments()
{
    const QDateTime when = ReceiptDateTime(m_engine);
    TDocumentRowWriter &insert = RowWriter(m_paymentRows, TDocumentTable::Payment);
    TPostedHeader header;
    TDocumentPosting *const posting = Posting(PostAccounts, header);
    for (const TPayLineRec &line : m_engine.Receipt.Payments()) {
        if (line.Committed != 1)
            continue;
        insert.Set(QStringLiteral("RC_ID"), m_receiptId);
        insert.Set(QStringLiteral("PT_POS"), SiteNumber);
        insert.Set(QStringLiteral("PT_VALUE"), line.Value);
        insert.Set(QStringLiteral("PT_CURRVALUE"), line.CurrencyAmount);
        insert.Set(QStringLiteral("PM_ID"), line.PmId);
        insert.Set(QStringLiteral("PK_ID"), line.PayKind);
        insert.Set(QStringLiteral("PT_CARDNO"), NullIfEmpty(line.CardNo.text()));
        insert.Set(QStringLiteral("PT_CARDNAME"), NullIfEmpty(line.CardName.text()));
        insert.Set(QStringLiteral("PT_DATE"), when.date());
        insert.Set(QStringLiteral("PT_TIME"), when.time());
        insert.Set(QStringLiteral("PT_TERMINALINFO"), NullIfEmpty(line.TerminalInfo.text()));
        insert.Set(QStringLiteral("PT_TRANSACTIONINFO"), NullIfEmpty(line.TransactionInfo.text()));
        insert.Set(QStringLiteral("PT_PRV_SIGNATURE"), NullIfEmpty(line.PrvSignature.text()));
        insert.Set(QStringLiteral("PT_PRV_TRANSACTIONID"), NullIfEmpty(line.PrvTransactionId.text()));
        insert.Set(QStringLiteral("PT_PRV_TERMINALID"), NullIfEmpty(line.PrvTerminalId.text()));
        insert.Set(QStringLiteral("ACC_ID"), m_customerId);
        if (posting) {
            TPostedPayment posted{m_customerId, line.PayKind, line.Value, when.date()};
            posting->PostPaymentChange(&posted, &header, nullptr, nullptr);
        }
        insert.Insert();
    }
}

void TRetailReceiptStore::InsertPresents()
{
    fb::Query &insert = m_statements->statement(QStringLiteral(
        " INSERT INTO RECEIPTPRESENT (RC_ID,RC_POS,PR_ID,BN_ID,RP_DESC) VALUES (:RC_ID,:RC_POS,:PR_ID,:BN_ID,:RP_DESC)"));
    auto write = [&](qint32 present, qint32 bonus, const QString &text) {
        insert.setParam(QStringLiteral("RC_ID"), m_receiptId);
        insert.setParam(QStringLiteral("RC_POS"), SiteNumber);
        insert.setParam(QStringLiteral("PR_ID"), present);
        insert.setParam(QStringLiteral("BN_ID"), bonus);
        insert.setParam(QStringLiteral("RP_DESC"), text.left(39));
        insert.execute();
    };
    for (auto it = m_engine.Loyalty.Promotions().Presents.rbegin(); it != m_engine.Loyalty.Promotions().Presents.rend(); ++it) {
        if (it->Given && it->Mode == 1)
            write(it->Id, 0, it->Description);
    }
    for (auto it = m_engine.Loyalty.Promotions().Bonuses.rbegin(); it != m_engine.Loyalty.Promotions().Bonuses.rend(); ++it) {
        if (it->Due && it->Type == BonusReward::Coupon)
            write(0, it->Id, it->Description);
    }
}

void TRetailReceiptStore::RemoveStoredReceipt()
{
    try {
        AdvanceSeriesNumber(-1);
        const char *statements[] = {
            "DELETE FROM RECEIPTPRESENT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS",
            "DELETE FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS",
            "DELETE FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS",
            "DELETE FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS",
        };
        // The card's visit goes back with the receipt row: its delete trigger takes it back.
        for (const char *sql : statements) {
            fb::Query &remove = m_statements->statement(QLatin1String(sql));
            remove.setParam(QStringLiteral("RC_ID"), m_receiptId);
            remove.setParam(QStringLiteral("RC_POS"), SiteNumber);
            remove.execute();
        }
        // The vouchers it used are free again: the receipt they paid is gone.
        m_vouchers.Unuse();
        m_transaction.commitRetaining();
    } catch (const std::exception &) {
        try {
            m_transaction.rollbackRetaining();
        } catch (const std::exception &) {
        }
    }
}

bool TRetailReceiptStore::CardTimeRangePassed() const
{
    const double last = CardOf(m_engine).LastUse;
    if (last == 0.0)
        return true;
    const double now = TRetailBaseRequests::ToDayNumber(QDateTime::currentDateTime());
    auto frac = [](double d) { return d - std::floor(d); };
    return (frac(now) * 24 - frac(last) * 24) * 100 * 0.6 >= m_engine.Loyalty.Promotions().MinVisitInterval;
}

qint32 TRetailReceiptStore::ReceiptExists()
{
    // A receipt is stored only after its end was written to the journal: one
    // still open is never the stored row, whatever shares its number and time
    // (a device that gives no numbers, a series numbered again).
    if (m_engine.Receipt.EndKind() == ReceiptEndKind::Open)
        return 0;
    const TReceiptRec &receipt = m_engine.Receipt.Header();
    const QDateTime when = ReceiptDateTime(m_engine);
    // The server still away: not known, and the store that follows waits for it.
    if (!Connected())
        return 0;
    for (int attempt = 1;; ++attempt) {
        try {
            fb::Query &query = m_statements->statement(QStringLiteral(
                "SELECT RC_ID FROM RECEIPT WHERE RC_POS=:POS AND RC_DATE=:DATE AND RC_TIME=:TIME AND RC_NO=:NO "));
            query.setParam(QStringLiteral("POS"), SiteNumber);
            query.setParam(QStringLiteral("DATE"), when.date());
            query.setParam(QStringLiteral("TIME"), when.time());
            query.setParam(QStringLiteral("NO"), receipt.ReceiptNo.text());
            query.execute();
            const bool found = query.next();
            query.close();
            return found ? 1 : 0;
        } catch (const fb::DatabaseError &error) {
            if (attempt == 1 && Reconnected(error))
                continue;
            if (IsConnectionLost(error))
                return 0;
            throw;
        }
    }
}

TGiftVoucherCheck TRetailReceiptStore::CheckGiftVoucher(const QString &code, double amount)
{
    return m_vouchers.Hold(code, amount, VoucherHolder(), VoucherTill());
}

bool TRetailReceiptStore::GiftVoucherHeld(qint32 id)
{
    // Not known while the server is away: taken to stand; the store that follows waits for it.
    if (!Connected())
        return true;
    // A guard that went with the connection is taken again on a new one, which
    // tells whether the hold still stands.
    const bool held = m_vouchers.Holds(id, VoucherHolder());
    if (m_vouchers.TakeConnectionLost() && Reconnect && Reconnect())
        return m_vouchers.Holds(id, VoucherHolder());
    return held;
}

void TRetailReceiptStore::ReleaseGiftVoucher(qint32 id)
{
    m_vouchers.Release(id, VoucherHolder());
}

void TRetailReceiptStore::KeepGiftVouchers(const QList<qint32> &kept)
{
    m_vouchers.Keep(kept, VoucherHolder());
}

QString TRetailReceiptStore::VoucherTill() const
{
    return SiteNumber > 0 ? QStringLiteral("%1 (%2)").arg(SiteNumber).arg(StationName) : StationName;
}

QString TRetailReceiptStore::VoucherHolder() const
{
    // One till to a journal (its lock), so the computer and the journal name the till.
    const QByteArray till = QSysInfo::machineUniqueId() + '\n' + m_engine.Journal.Path().toUtf8();
    return StationName.left(40) + u'#'
        + QString::fromLatin1(QCryptographicHash::hash(till, QCryptographicHash::Sha256).toHex().left(8));
}
