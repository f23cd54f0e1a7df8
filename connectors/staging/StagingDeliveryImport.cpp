#include "StagingExchange.h"

#include "ZeuxiDM.h"

#include <documents/model/DocumentCalculator.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>

bool TStagingExchange::RunDeliveryNoteImport()
{
    TZeuxiRemoteDbaseDM *connector = staging();
    if (!Connected || !connector)
        return false;
    connector->OnStockLine = [this](TRemoteDbaseDM &) { handleStockLine(); };
    setReadDone();
    progress(QCoreApplication::translate("TRefreshItemZForm", "ΕΙΣΑΓΩΓΗ ΔΕΛΤΙΟΥ ΑΠΟΣΤΟΛΗΣ"));
    return guarded(QStringLiteral("Delivery-note import"), [&] {
        if (!m_transaction.isActive())
            m_transaction.start();
        connector->ReadStockLines();
    });
}

int TStagingExchange::lookupInt(const QString &sql, const QVariantMap &params)
{
    fb::Query &q = query(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.execute();
    const int value = q.next() && !q.isNull(0) ? int(q.asInt64(0)) : -1;
    q.close();
    return value;
}

void TStagingExchange::handleStockLine()
{
    const TZStockLinesRec &rec = staging()->StockLinesRec;
    const bool newDocument = rec.RegDate != m_lastDocDate || rec.DocNumber != m_lastDocNumber;
    if (newDocument) {
        m_importing = false;
        ++Counter[40];
    }
    ++Counter[50];
    const QString number = QStringLiteral("%1").arg(rec.DocNumber, 6, 10, QLatin1Char('0'));
    const int found = lookupInt(QStringLiteral("SELECT R.RC_ID FROM RECEIPT R JOIN DOCSERIES DS ON DS.DS_ID=R.DS_ID "
                                               "WHERE R.RC_NO=:RC_NO AND R.RC_DATE=:RC_DATE "),
                                {{QStringLiteral("RC_NO"), number}, {QStringLiteral("RC_DATE"), rec.RegDate}});
    if (found < 0 || m_importing) {
        if (newDocument) {
            m_rcId = 0;
            m_rcPos = 0;
            m_importing = true;
            insertDeliveryNote();
        }
        // The lines of a note whose header was not written would point at no document.
        if (!m_noteRefused)
            insertDeliveryNoteLine();
    }
    m_lastDocDate = rec.RegDate;
    m_lastDocNumber = rec.DocNumber;
    counters();
}

void TStagingExchange::insertDeliveryNote()
{
    const TZStockLinesRec &rec = staging()->StockLinesRec;
    ++Counter[41];
    m_noteRefused = false;
    const QString failure =
        QCoreApplication::translate("TRefreshItemZForm", "Σφάλμα κατά την εισαγωγή του παραστατικού ");
    m_rcId = fb::GeneratorValue(m_transaction, QStringLiteral("RECEIPT_SEQ"));
    m_rcPos = SiteNumber;
    const QVariantMap toBranch{{QStringLiteral("BR_CODE"), rec.ToCode}};
    const int branchId = lookupInt(QStringLiteral("SELECT BR_ID FROM BRANCH WHERE BR_CODE=:BR_CODE"), toBranch);
    const QString seriesCode = staging()->BranchSeries(branchId);
    const QVariantMap series{{QStringLiteral("DS_CODE"), seriesCode}};
    const int seriesId = lookupInt(QStringLiteral("SELECT DS_ID FROM DOCSERIES WHERE DS_CODE=:DS_CODE"), series);
    if (seriesId < 0) {
        // Written under no series the note could never be found again and would
        // be imported anew by every run.
        m_noteRefused = true;
        ++Counter[49];
        AddError(rec.DocCode, failure);
        return;
    }
    const int kind = lookupInt(QStringLiteral("SELECT DK_ID FROM DOCSERIES WHERE DS_CODE=:DS_CODE"), series);
    const int account = lookupInt(QStringLiteral("SELECT ACC_ID FROM BRANCH WHERE BR_CODE=:BR_CODE"), toBranch);
    const int house = lookupInt(QStringLiteral("SELECT WH_ID FROM WHOUSE WHERE WH_CODE=:BR_CODE"), toBranch);
    const int fromHouse = lookupInt(QStringLiteral("SELECT WH_ID FROM WHOUSE WHERE WH_CODE=:BR_CODE"),
                                    {{QStringLiteral("BR_CODE"), rec.FromCode}});
    QVariantMap values{{QStringLiteral("RC_ID"), m_rcId},
                       {QStringLiteral("RC_DATE"), rec.RegDate},
                       {QStringLiteral("RC_TIME"), rec.ReadTime},
                       {QStringLiteral("RC_POS"), m_rcPos},
                       {QStringLiteral("RC_KIND"), kind},
                       {QStringLiteral("RC_OPERATOR"), QVariant()},
                       {QStringLiteral("RC_VALUE"), 0},
                       {QStringLiteral("RC_NO"), QStringLiteral("%1").arg(rec.DocNumber, 6, 10, QLatin1Char('0'))},
                       {QStringLiteral("ACC_ID"), account},
                       {QStringLiteral("DS_ID"), seriesId},
                       {QStringLiteral("RC_DISC"), 0},
                       {QStringLiteral("RC_COMMENT"), QVariant()},
                       {QStringLiteral("RC_STATE"), 1},
                       {QStringLiteral("CA_POS"), m_rcPos},
                       {QStringLiteral("PA_ID"), 0},
                       {QStringLiteral("RC_VATFLAG"), 1},
                       {QStringLiteral("SD_ID"), 0},
                       {QStringLiteral("WH_ID"), house},
                       {QStringLiteral("RC_BARCODE"), DocumentBarcode(m_rcId, m_rcPos)},
                       {QStringLiteral("RC_REFDOC"), rec.DocCode},
                       {QStringLiteral("WH_ID2"), fromHouse}};
    for (int i = 1; i <= 8; ++i) {
        values.insert(QStringLiteral("RC_TOTNV%1").arg(i), 0);
        values.insert(QStringLiteral("RC_TOTFV%1").arg(i), 0);
    }
    if (!write(QStringLiteral(
                   "INSERT INTO RECEIPT (RC_ID, RC_DATE, RC_TIME, RC_POS, RC_KIND, RC_OPERATOR, RC_VALUE, RC_NO, ACC_ID, "
                   "DS_ID, RC_DISC, RC_COMMENT,  RC_STATE, CA_POS, PA_ID, RC_VATFLAG, SD_ID, WH_ID, RC_BARCODE, "
                   "RC_REFDOC,RC_TOTNV1, RC_TOTNV2, RC_TOTNV3, RC_TOTNV4, RC_TOTNV5, RC_TOTNV6, RC_TOTNV7, RC_TOTNV8, "
                   "RC_TOTFV1, RC_TOTFV2, RC_TOTFV3, RC_TOTFV4, RC_TOTFV5, RC_TOTFV6, RC_TOTFV7, RC_TOTFV8, WH_ID2) "
                   "VALUES (:RC_ID, :RC_DATE, :RC_TIME, :RC_POS, :RC_KIND,:RC_OPERATOR, :RC_VALUE, :RC_NO, :ACC_ID, "
                   ":DS_ID, :RC_DISC, :RC_COMMENT,  :RC_STATE, :CA_POS, :PA_ID, :RC_VATFLAG, :SD_ID, :WH_ID, "
                   ":RC_BARCODE, :RC_REFDOC,:RC_TOTNV1, :RC_TOTNV2, :RC_TOTNV3, :RC_TOTNV4, :RC_TOTNV5, :RC_TOTNV6, "
                   ":RC_TOTNV7, :RC_TOTNV8, :RC_TOTFV1, :RC_TOTFV2, :RC_TOTFV3, :RC_TOTFV4, :RC_TOTFV5, :RC_TOTFV6, "
                   ":RC_TOTFV7, :RC_TOTFV8, :WH_ID2) "),
               values)) {
        m_noteRefused = true;
        ++Counter[49];
        AddError(rec.DocCode, failure);
    }
}

void TStagingExchange::insertDeliveryNoteLine()
{
    const TZStockLinesRec &rec = staging()->StockLinesRec;
    ++Counter[51];
    const QVariantMap barcode{{QStringLiteral("IT_BARCODE"), rec.BarCode}};
    const int priceRow =
        lookupInt(QStringLiteral("SELECT IP_ID FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"), barcode);
    fb::Query &vat = query(QStringLiteral("SELECT VAT_CODE FROM ITEMPRICE WHERE IT_BARCODE=:IT_BARCODE"));
    vat.setParam(QStringLiteral("IT_BARCODE"), rec.BarCode);
    vat.execute();
    const QString vatCode = vat.next() && !vat.isNull(0) ? vat.asString(0) : QString();
    vat.close();
    const int account = lookupInt(QStringLiteral("SELECT ACC_ID FROM BRANCH WHERE BR_CODE=:BR_CODE"),
                                  {{QStringLiteral("BR_CODE"), rec.ToCode}});
    const QVariantMap values{{QStringLiteral("RC_ID"), m_rcId},
                             {QStringLiteral("IS_POS"), m_rcPos},
                             {QStringLiteral("IS_QUANT"), rec.Quantity},
                             {QStringLiteral("IS_VALUE"), 0},
                             {QStringLiteral("IT_BARCODE"), rec.BarCode},
                             {QStringLiteral("IS_KIND"), 0},
                             {QStringLiteral("IP_ID"), priceRow},
                             {QStringLiteral("IS_PRICE"), 0},
                             {QStringLiteral("IS_DISCP"), 0},
                             {QStringLiteral("IS_DISC"), 0},
                             {QStringLiteral("IS_NETVALUE"), 0},
                             {QStringLiteral("IS_ID"), fb::GeneratorValue(m_transaction, QStringLiteral("ITEMSALE_SEQ"))},
                             {QStringLiteral("IS_QUANT2"), 0},
                             {QStringLiteral("IS_DATE"), rec.RegDate},
                             {QStringLiteral("IS_TIME"), rec.ReadTime},
                             {QStringLiteral("ACC_ID"), account},
                             {QStringLiteral("VAT_CODE"), vatCode}};
    if (!write(QStringLiteral(
                   "INSERT INTO ITEMSALE (RC_ID, IS_POS, IS_QUANT, IS_VALUE, IT_BARCODE, IS_KIND, IP_ID, IS_PRICE,  "
                   "IS_DISCP, IS_DISC, IS_NETVALUE, IS_ID,  IS_QUANT2, IS_DATE, IS_TIME, ACC_ID, VAT_CODE)  VALUES "
                   "(:RC_ID, :IS_POS, :IS_QUANT, :IS_VALUE, :IT_BARCODE, :IS_KIND, :IP_ID, :IS_PRICE,  :IS_DISCP, "
                   ":IS_DISC, :IS_NETVALUE, :IS_ID,  :IS_QUANT2, :IS_DATE, :IS_TIME, :ACC_ID, :VAT_CODE)"),
               values)) {
        ++Counter[59];
        AddError(rec.BarCode,
                 QCoreApplication::translate("TRefreshItemZForm", "Σφάλμα κατά την εισαγωγή είδους στο παραστατικό"));
    }
}
