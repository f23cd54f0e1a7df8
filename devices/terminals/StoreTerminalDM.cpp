#include "StoreTerminalDM.h"

#include "TerminalTransfer.h"

#include <devices/holders/T_TerminalsDM.h>
#include <documents/model/DocumentRowWriter.h>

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
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    if (DataMod)
        m_transaction->setConnection(&DataMod->IBase);
    ItemFDS->setObjectName(QStringLiteral("ItemFDS"));
    ItemFDS->SetTransaction(m_transaction.get());
    ItemFDS->SetSelectSQL(QStringLiteral("SELECT * FROM ITEMPRICE IP "
                                         "LEFT OUTER JOIN DEPARTMENT ON IP.DP_NO = DEPARTMENT.DP_NO "
                                         "LEFT OUTER JOIN VAT ON DEPARTMENT.VAT_ID = VAT.VAT_ID "
                                         "WHERE/*FLT1*/ IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) "
                                         "ORDER BY IT_BARCODE"));
}

TStoreTerminalDM::~TStoreTerminalDM()
{
    ItemFDS->Close();
    if (m_transaction->isActive())
        m_transaction->commit();
}

bool TStoreTerminalDM::HasCurrentPrice(const QString &barcode)
{
    QString condition;
    AddRangeCondition(condition, barcode, barcode, QStringLiteral("IP.IT_BARCODE"));
    ItemFDS->Close();
    ItemFDS->SetFilter(condition);
    ItemFDS->SetFiltersOn(true);
    if (!m_transaction->isActive())
        m_transaction->start();
    ItemFDS->Open();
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
        const qint64 rcId = fb::GeneratorValue(transaction, QStringLiteral("RECEIPT_SEQ"));
        TDocumentRowWriter receipt(transaction, TDocumentTable::Receipt, dwStoreTerminal);
        receipt.Set(QStringLiteral("RC_ID"), rcId)
            .Set(QStringLiteral("RC_POS"), site)
            .Set(QStringLiteral("CA_POS"), site)
            .Set(QStringLiteral("RC_DATE"), date)
            .Set(QStringLiteral("RC_TIME"), time)
            .Set(QStringLiteral("RC_STATE"), 1)
            .Set(QStringLiteral("RC_VALUE"), 1)
            .Set(QStringLiteral("DS_ID"), TerminalSalesSeries)
            .Set(QStringLiteral("RC_KIND"), TerminalSalesKind)
            .Set(QStringLiteral("RC_NO"), document.DocumentNo)
            .Set(QStringLiteral("RC_PRINTED"), QStringLiteral("F"))
            .Set(QStringLiteral("ACC_ID"), 0)
            .Set(QStringLiteral("SD_ID"), QVariant())
            .Set(QStringLiteral("PA_ID"), 0)
            .Set(QStringLiteral("RC_VATFLAG"), 1)
            .Insert();

        // The barcode only ever reaches the database as a parameter.
        fb::Query price(&transaction,
                        QStringLiteral("SELECT FIRST 1 IP.IP_ID, IP.IP_PRICE, IP.VAT_CODE FROM ITEMPRICE IP "
                                       "WHERE IP.IT_BARCODE STARTING WITH :CODE "
                                       "AND IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) "
                                       "ORDER BY IP.IT_BARCODE"));
        TDocumentRowWriter line(transaction, TDocumentTable::ItemSale, dwStoreTerminal);
        line.ByServer(QStringLiteral("IS_ID"), TServerValue::NextKey)
            .Set(QStringLiteral("IS_POS"), site)
            .Set(QStringLiteral("RC_ID"), rcId)
            .Set(QStringLiteral("IS_KIND"), TerminalSalesKind)
            .Set(QStringLiteral("IS_DATE"), date)
            .Set(QStringLiteral("IS_TIME"), time)
            .Set(QStringLiteral("ACC_ID"), 0);
        for (const TDevDocumentLine &item : document.Lines) {
            price.close();
            price.setParam(QStringLiteral("CODE"), item.Barcode);
            price.execute();
            if (!price.next())
                continue;
            line.Set(QStringLiteral("IT_BARCODE"), item.Barcode)
                .Set(QStringLiteral("IS_QUANT"), item.Quantity)
                .Set(QStringLiteral("IS_VALUE"), item.Value)
                .Set(QStringLiteral("IP_ID"), price.asInt64(0))
                .Set(QStringLiteral("IS_PRICE"), price.asDouble(1))
                .Set(QStringLiteral("VAT_CODE"), price.asString(2))
                .Insert();
        }
        price.close();
        guard.commit();
    } catch (const std::exception &error) {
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
    for (const TTransferTerminal &row : terminals)
        if (auto *terminal = qobject_cast<TStoreTerminalDM *>(FindTerminalHolder(row.RowId)))
            return terminal;
    return nullptr;
}

QStringList BarcodesPricedToday(TStoreTerminalDM &terminal, const QStringList &barcodes)
{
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
