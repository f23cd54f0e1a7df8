/*
 * Looks up current prices on a long-lived transaction of the module's own, and turns a sales
 * document from a terminal into receipt rows on a separate, short one. HasCurrentPrice starts the
 * first transaction when needed and leaves it running for the next lookup; the destructor ends it.
 * DocumentReceived opens and ends its own, so a failed receipt does not disturb the price list.
 * BarcodesPricedToday repeats HasCurrentPrice for a list of barcodes and so moves the filter and
 * rows of the shared ItemFDS.
 */
#include "StoreTerminalDM.h"

#include "TerminalTransfer.h"

#include <devices/holders/T_TerminalsDM.h>

#include <core/data/DataMod.h>
#include <core/data/fibdataset.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/Dlgs.h>

#include <exception>

namespace {

// The document kind and series of the sales a terminal delivers.
constexpr int TerminalSalesKind = 59;
constexpr int TerminalSalesSeries = 13;

} // namespace

TStoreTerminalDM::TStoreTerminalDM(QObject *parent)
    : TTerminalRowDM(parent)
    , ItemFDS(new TFIBDataSet(this))
    , m_transaction(std::make_unique<fb::Transaction>())
{
    // The transaction stays open between lookups, so it must be read committed: a snapshot would
    // go on showing the prices as they stood when it started. With rec_version a row that another
    // user is changing is read in its last committed version.
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    if (DataMod)
        m_transaction->setConnection(&DataMod->IBase);
    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    ItemFDS->SetTransaction(m_transaction.get());
    // The subselect asks GETPRICE which price row is in force for the barcode, and only that row
    // passes. The outer joins keep a price row whose department or VAT row is missing, so it still
    // counts as a price.
    ItemFDS->SetSelectSQL(QStringLiteral("SELECT * FROM ITEMPRICE IP "
                                         "LEFT OUTER JOIN DEPARTMENT ON IP.DP_NO = DEPARTMENT.DP_NO "
                                         "LEFT OUTER JOIN VAT ON DEPARTMENT.VAT_ID = VAT.VAT_ID "
                                         "WHERE/*FLT1*/ IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) "
                                         "ORDER BY IT_BARCODE"));
}

TStoreTerminalDM::~TStoreTerminalDM()
{
    // The dataset is a child object and is deleted only after the members, m_transaction among
    // them, are gone. It has to be closed here, while its transaction still exists.
    ItemFDS->Close();
    if (m_transaction->isActive())
        m_transaction->commit();
}

bool TStoreTerminalDM::HasCurrentPrice(const QString &barcode)
{
    QString condition;
    // The same barcode as both ends narrows the range to that one value.
    AddRangeCondition(condition, barcode, barcode, QStringLiteral("IP.IT_BARCODE"));
    // Closed first, so that the Open below runs the select with the new filter instead of keeping
    // the rows of the previous barcode.
    ItemFDS->Close();
    ItemFDS->SetFilter(condition);
    ItemFDS->SetFiltersOn(true);
    if (!m_transaction->isActive())
        m_transaction->start();
    ItemFDS->Open();
    // The set stays open on the rows found, so a caller can read the price from ItemFDS until the
    // next lookup.
    return !ItemFDS->IsEmpty();
}

void TStoreTerminalDM::SaveParams()
{
    try {
        TTerminalRowDM::SaveParams();
    } catch (const std::exception &) {
        ShowErrorAbort(tr("Σφάλμα κατά την καταχώρηση των παραμέτρων"));
    }
}

void TStoreTerminalDM::DocumentReceived(const T_DevDocument &document)
{
    // No customer and no pay type: 0, as the columns take no null.
    const int site = MainState().SiteNumber;
    const QDate date = document.DateTime.date();
    const QTime time = document.DateTime.time();
    try {
        fb::Transaction transaction(&DataMod->IBase);
        fb::TransactionGuard guard(transaction);
        // Drawn before the insert because the lines below refer to it. Generators stand outside
        // the transaction, so a document that fails leaves a gap in the numbers.
        const qint64 rcId = fb::GeneratorValue(transaction, QStringLiteral("RECEIPT_SEQ"));
        fb::ExecuteWrite(transaction,
                       QStringLiteral("INSERT INTO RECEIPT (RC_ID, RC_POS, CA_POS, RC_DATE, RC_TIME, RC_STATE, "
                                      "RC_VALUE, DS_ID, RC_KIND, RC_NO, RC_PRINTED, ACC_ID, SD_ID, PA_ID, RC_VATFLAG) "
                                      "VALUES (:RC_ID, :RC_POS, :RC_POS, :RC_DATE, :RC_TIME, 1, 1, :DS_ID, :RC_KIND, "
                                      ":RC_NO, 'F', 0, NULL, 0, 1)"),
                       {{QStringLiteral("RC_ID"), rcId},
                        {QStringLiteral("RC_POS"), site},
                        {QStringLiteral("RC_DATE"), date},
                        {QStringLiteral("RC_TIME"), time},
                        {QStringLiteral("DS_ID"), TerminalSalesSeries},
                        {QStringLiteral("RC_KIND"), TerminalSalesKind},
                        {QStringLiteral("RC_NO"), document.DocumentNo}});

        // The barcode only ever reaches the database as a parameter.
        fb::Query price(&transaction,
                        QStringLiteral("SELECT FIRST 1 IP.IP_ID, IP.IP_PRICE, IP.VAT_CODE FROM ITEMPRICE IP "
                                       "WHERE IP.IT_BARCODE STARTING WITH :CODE "
                                       "AND IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) "
                                       "ORDER BY IP.IT_BARCODE"));
        fb::Query insert(&transaction,
                         QStringLiteral("INSERT INTO ITEMSALE (IS_ID, IS_POS, RC_ID, IT_BARCODE, IS_QUANT, IS_VALUE, "
                                        "IS_KIND, IS_DATE, IS_TIME, ACC_ID, IP_ID, IS_PRICE, VAT_CODE) VALUES (:IS_ID, "
                                        ":IS_POS, :RC_ID, :IT_BARCODE, :IS_QUANT, :IS_VALUE, :IS_KIND, :IS_DATE, "
                                        ":IS_TIME, 0, :IP_ID, :IS_PRICE, :VAT_CODE)"));
        for (const TDevDocumentLine &line : document.Lines) {
            // The previous line may have left its cursor open, so it is closed before another code
            // is bound.
            price.close();
            price.setParam(QStringLiteral("CODE"), line.Barcode);
            price.execute();
            if (!price.next())
                continue;
            // The id is drawn only after a price row was found, so a dropped line uses up no
            // number.
            insert.setParam(QStringLiteral("IS_ID"), fb::GeneratorValue(transaction, QStringLiteral("ITEMSALE_SEQ")));
            insert.setParam(QStringLiteral("IS_POS"), site);
            insert.setParam(QStringLiteral("RC_ID"), rcId);
            // The line keeps the barcode, quantity and value the terminal sent; only IP_ID, the
            // price and the VAT code come from the matched row. A code 27001 that matches the row
            // 2700199 is stored as 27001, and the value is not recomputed from the price.
            insert.setParam(QStringLiteral("IT_BARCODE"), line.Barcode);
            insert.setParam(QStringLiteral("IS_QUANT"), line.Quantity);
            insert.setParam(QStringLiteral("IS_VALUE"), line.Value);
            insert.setParam(QStringLiteral("IS_KIND"), TerminalSalesKind);
            insert.setParam(QStringLiteral("IS_DATE"), date);
            insert.setParam(QStringLiteral("IS_TIME"), time);
            insert.setParam(QStringLiteral("IP_ID"), price.asInt64(0));
            insert.setParam(QStringLiteral("IS_PRICE"), price.asDouble(1));
            insert.setParam(QStringLiteral("VAT_CODE"), price.asString(2));
            insert.execute();
        }
        price.close();
        guard.commit();
    } catch (const std::exception &error) {
        // The error is not passed on, so whoever delivers the document learns of the failure only
        // from LastError.
        LastError = QString::fromLocal8Bit(error.what());
    }
}

TStoreTerminalDM *StationStoreTerminal()
{
    const std::unique_ptr<fb::Transaction> transaction = NewWindowTransaction();
    const std::vector<TTransferTerminal> terminals
        = ReadTransferTerminals(*transaction, HolderKind::StoreTerminal);
    if (transaction->isActive())
        transaction->commit();
    // The cast gives null both for a row the registry does not hold and for a holder of another
    // class, so the search goes on to the next row.
    for (const TTransferTerminal &row : terminals)
        if (auto *terminal = qobject_cast<TStoreTerminalDM *>(FindTerminalHolder(row.RowId)))
            return terminal;
    return nullptr;
}

QStringList BarcodesPricedToday(TStoreTerminalDM &terminal, const QStringList &barcodes)
{
    // Order and duplicates are kept: for A, B, A with only A priced the result is A, A.
    QStringList priced;
    for (const QString &barcode : barcodes) {
        try {
            if (terminal.HasCurrentPrice(barcode))
                priced.append(barcode);
        } catch (const std::exception &) {
            // A barcode that cannot be read is left out.
        }
    }
    return priced;
}
