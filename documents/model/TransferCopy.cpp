#include "TransferCopy.h"

#include <core/db/IBError.h>
#include <core/db/fberror.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace {

const QStringList &HeaderColumns()
{
    static const QStringList columns = [] {
        QStringList list{QStringLiteral("RC_ID"),      QStringLiteral("RC_DATE"),    QStringLiteral("RC_TIME"),
                         QStringLiteral("RC_POS"),     QStringLiteral("RC_OPERATOR"), QStringLiteral("RC_KIND"),
                         QStringLiteral("RC_CURRENCY"), QStringLiteral("RC_CARDNO"), QStringLiteral("RC_VALUE"),
                         QStringLiteral("RC_CURRVALUE"), QStringLiteral("RC_UPDTIME"), QStringLiteral("RC_NO"),
                         QStringLiteral("ACC_ID"),     QStringLiteral("DS_ID"),      QStringLiteral("RC_DISC")};
        for (int slot = 1; slot <= 8; ++slot)
            list << QStringLiteral("RC_TOTNV%1").arg(slot);
        for (int slot = 1; slot <= 8; ++slot)
            list << QStringLiteral("RC_TOTFV%1").arg(slot);
        list << QStringLiteral("RC_COMMENT") << QStringLiteral("RC_PRINTED") << QStringLiteral("RC_STATE")
             << QStringLiteral("PA_ID") << QStringLiteral("SD_ID") << QStringLiteral("RC_VATFLAG")
             << QStringLiteral("RC_CDATA") << QStringLiteral("CA_POS") << QStringLiteral("REC_VERSION")
             << QStringLiteral("SL_ID") << QStringLiteral("WH_ID2") << QStringLiteral("ACC2_ID")
             << QStringLiteral("DLV_ID") << QStringLiteral("RC_PTDEB") << QStringLiteral("RC_PTDEB2")
             << QStringLiteral("RC_PTCRED") << QStringLiteral("RC_PTCRED2") << QStringLiteral("WH_ID")
             << QStringLiteral("TR_ID") << QStringLiteral("RC_REFDOC") << QStringLiteral("RC_DATE2")
             << QStringLiteral("RC_VEHICLE") << QStringLiteral("RC_MEMO");
        return list;
    }();
    return columns;
}

const QStringList &LineColumns()
{
    static const QStringList columns{
        QStringLiteral("RC_ID"),      QStringLiteral("IS_POS"),     QStringLiteral("IS_QUANT"),
        QStringLiteral("IS_VALUE"),   QStringLiteral("IT_BARCODE"), QStringLiteral("IS_KIND"),
        QStringLiteral("IP_ID"),      QStringLiteral("VAT_CODE"),   QStringLiteral("IS_UPDTIME"),
        QStringLiteral("IS_PRICE"),   QStringLiteral("IS_DISCP"),   QStringLiteral("IS_DISC"),
        QStringLiteral("IS_NETVALUE"), QStringLiteral("IS_ID"),     QStringLiteral("IS_QUANT2"),
        QStringLiteral("IS_PFLAG"),   QStringLiteral("IS_COMMENT"), QStringLiteral("IS_DATE"),
        QStringLiteral("IS_TIME"),    QStringLiteral("ACC_ID"),     QStringLiteral("IS_ADDONS"),
        QStringLiteral("REC_VERSION")};
    return columns;
}

const QStringList &PaymentColumns()
{
    static const QStringList columns{
        QStringLiteral("PT_ID"),      QStringLiteral("RC_ID"),       QStringLiteral("PT_POS"),
        QStringLiteral("PM_ID"),      QStringLiteral("PT_VALUE"),    QStringLiteral("PT_CURRVALUE"),
        QStringLiteral("PT_CARDNO"),  QStringLiteral("PT_CARDNAME"), QStringLiteral("PK_ID"),
        QStringLiteral("BK_ID"),      QStringLiteral("PT_CHECKDATE"), QStringLiteral("PT_DATE"),
        QStringLiteral("PT_TIME"),    QStringLiteral("ACC_ID"),      QStringLiteral("PT_INSTALMENT"),
        QStringLiteral("CC_ID"),      QStringLiteral("REC_VERSION")};
    return columns;
}

QString InsertSql(const QString &table, const QStringList &columns)
{
    QStringList parameters;
    for (const QString &column : columns)
        parameters << u':' + column;
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + parameters.join(QStringLiteral(", ")) + u')';
}

struct TSource
{
    int RcId = 0;
    int RcPos = 0;
    QVariant WhId;
    QVariant WhId2;
    QString Reference;
};

} // namespace

TTransferCopy::TTransferCopy(fb::Connection &connection, int siteNumber)
    : m_connection(connection)
    , m_site(siteNumber)
{
}

TTransferCopyResult TTransferCopy::Run()
{
    TTransferCopyResult result;
    fb::Transaction transaction(&m_connection);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    try {
        transaction.start();
        const QVariant watermark = fb::SelectValue(
            transaction, QStringLiteral("SELECT PRM_INT FROM APPINFO WHERE PRM_NAME = 'LAST_PENDINGDOCID'"));
        fb::Query sources(&transaction, QStringLiteral("SELECT R.*, DS.DS_CODE FROM RECEIPT R "
                                                       "LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID "
                                                       "WHERE R.WH_ID2 IS NOT NULL AND R.RC_REFDOC IS NULL "
                                                       "AND R.REC_VERSION > :OLD_RC ORDER BY R.REC_VERSION"));
        sources.setParam(QStringLiteral("OLD_RC"), watermark.isNull() ? 0 : watermark.toInt());
        sources.execute();
        // Every source is read first, so the run knows its total before it writes anything.
        std::vector<QVariantMap> headers;
        std::vector<TSource> keys;
        while (sources.next()) {
            QVariantMap header;
            for (const QString &column : HeaderColumns())
                header.insert(column, sources.value(column));
            headers.push_back(header);
            keys.push_back({sources.value(QStringLiteral("RC_ID")).toInt(), sources.value(QStringLiteral("RC_POS")).toInt(),
                            sources.value(QStringLiteral("WH_ID")), sources.value(QStringLiteral("WH_ID2")),
                            sources.value(QStringLiteral("DS_CODE")).toString().trimmed()
                                + sources.value(QStringLiteral("RC_NO")).toString()});
        }
        result.Sources = int(keys.size());
        if (keys.empty()) {
            transaction.rollback();
            return result;
        }

        fb::Query insertHeader(&transaction, InsertSql(QStringLiteral("RECEIPT"), HeaderColumns()));
        fb::Query insertLine(&transaction, InsertSql(QStringLiteral("ITEMSALE"), LineColumns()));
        fb::Query insertPayment(&transaction, InsertSql(QStringLiteral("PAYMENT"), PaymentColumns()));
        fb::Query lines(&transaction, QStringLiteral("SELECT * FROM ITEMSALE WHERE RC_ID = :RC_ID AND IS_POS = :RC_POS"));
        fb::Query payments(&transaction, QStringLiteral("SELECT * FROM PAYMENT WHERE RC_ID = :RC_ID AND PT_POS = :RC_POS"));
        int lastId = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            const TSource &source = keys[i];
            const QVariant copied = fb::SelectValue(
                transaction,
                QStringLiteral("SELECT FIRST 1 RC_ID FROM RECEIPT WHERE RC_POS = :RC_POS AND RC_REFDOC = :REFDOC "
                               "AND WH_ID = :WH_ID AND WH_ID2 = :WH_ID2"),
                {{QStringLiteral("RC_POS"), m_site},
                 {QStringLiteral("REFDOC"), source.Reference},
                 {QStringLiteral("WH_ID"), source.WhId2},
                 {QStringLiteral("WH_ID2"), source.WhId}});
            if (!copied.isNull()) {
                ++result.Skipped;
                continue;
            }
            const int newId = int(fb::GeneratorValue(transaction, QStringLiteral("RECEIPT_SEQ")));
            QVariant account = fb::SelectValue(
                transaction,
                QStringLiteral("SELECT ACC.ACC_ID FROM ACCOUNT ACC LEFT OUTER JOIN BRANCH BR ON BR.ACC_ID = ACC.ACC_ID "
                               "LEFT OUTER JOIN WHOUSE WH ON WH.BR_ID = BR.BR_ID WHERE WH.WH_ID = :WH_ID"),
                {{QStringLiteral("WH_ID"), source.WhId}});
            if (account.isNull())
                account = 0;
            QVariantMap header = headers[i];
            header.insert(QStringLiteral("ACC_ID"), account);
            header.insert(QStringLiteral("WH_ID"), source.WhId2);
            header.insert(QStringLiteral("WH_ID2"), source.WhId);
            header.insert(QStringLiteral("RC_ID"), newId);
            header.insert(QStringLiteral("RC_POS"), m_site);
            header.insert(QStringLiteral("RC_REFDOC"), source.Reference);
            header.insert(QStringLiteral("RC_STATE"), 4);
            header.insert(QStringLiteral("RC_PRINTED"), QStringLiteral("F"));
            for (const QString &column : HeaderColumns())
                insertHeader.setParam(column, header.value(column));
            insertHeader.execute();

            // The payments and lines of the source, each under a new key in the copy.
            const auto copyRows = [&](fb::Query &rows, fb::Query &insert, const QStringList &columns,
                                      const QString &key, const QString &generator, const QString &position,
                                      const QVariantMap &replaced) {
                rows.setParam(QStringLiteral("RC_ID"), source.RcId);
                rows.setParam(QStringLiteral("RC_POS"), source.RcPos);
                rows.execute();
                std::vector<QVariantMap> read;
                while (rows.next()) {
                    QVariantMap row;
                    for (const QString &column : columns)
                        row.insert(column, rows.value(column));
                    read.push_back(row);
                }
                for (QVariantMap &row : read) {
                    row.insert(key, fb::GeneratorValue(transaction, generator));
                    row.insert(QStringLiteral("RC_ID"), newId);
                    row.insert(position, m_site);
                    for (auto it = replaced.begin(); it != replaced.end(); ++it)
                        row.insert(it.key(), it.value());
                    for (const QString &column : columns)
                        insert.setParam(column, row.value(column));
                    insert.execute();
                }
            };
            copyRows(payments, insertPayment, PaymentColumns(), QStringLiteral("PT_ID"), QStringLiteral("PAYMENT_SEQ"),
                     QStringLiteral("PT_POS"), {{QStringLiteral("ACC_ID"), account}});
            copyRows(lines, insertLine, LineColumns(), QStringLiteral("IS_ID"), QStringLiteral("ITEMSALE_SEQ"),
                     QStringLiteral("IS_POS"), {});
            lastId = newId;
            ++result.Copied;
            if (Progress)
                Progress(result.Copied + result.Skipped, result.Sources);
        }
        if (lastId > 0) {
            const QVariant version = fb::SelectValue(
                transaction, QStringLiteral("SELECT REC_VERSION FROM RECEIPT WHERE RC_ID = :RC_ID AND RC_POS = :RC_POS"),
                {{QStringLiteral("RC_ID"), lastId}, {QStringLiteral("RC_POS"), m_site}});
            fb::Query store(&transaction, QStringLiteral("UPDATE OR INSERT INTO APPINFO (PRM_NAME, PRM_INT) "
                                                         "VALUES ('LAST_PENDINGDOCID', :VERSION) MATCHING (PRM_NAME)"));
            store.setParam(QStringLiteral("VERSION"), version);
            store.execute();
        }
        transaction.commit();
    } catch (const fb::DatabaseError &error) {
        result.Failed = true;
        result.Error = TranslateIBError(error.message(), error.sqlCode());
    } catch (const std::exception &error) {
        result.Failed = true;
        result.Error = QString::fromUtf8(error.what());
    }
    if (result.Failed) {
        result.Copied = 0;
        try {
            if (transaction.isActive())
                transaction.rollback();
        } catch (const std::exception &) {
        }
    }
    return result;
}
