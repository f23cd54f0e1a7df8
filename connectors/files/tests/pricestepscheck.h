#pragma once

// The updates of the item-file refresh's barcode, supplier-cost and price phases
// against the statements they replaced (MERGEs whose values and change test are
// correlated SELECT FIRST 1 / EXISTS subqueries over the staged rows), over one
// varied catalogue and one staged batch: the same rows must change the same way,
// with the same row count. Used by the test at a small size and by the bench at
// the catalogue's full size.

#include <connectors/files/ItemFileRefresh.h>

#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace PriceStepsCheck {

using Step = TItemFileRefresh::Step;
inline constexpr Step Steps[] = {Step::ChangedBarcodes, Step::SupplierCosts, Step::SellingPrices,
                                 Step::SuggestedPrices};

inline QString StepName(Step step)
{
    switch (step) {
    case Step::ChangedBarcodes:
        return QStringLiteral("changed barcodes");
    case Step::SupplierCosts:
        return QStringLiteral("supplier costs");
    case Step::SellingPrices:
        return QStringLiteral("selling prices");
    case Step::SuggestedPrices:
        return QStringLiteral("suggested prices");
    }
    return QString();
}

// The statement each step replaced, as it ran.
inline QString ReferenceSql(Step step)
{
    const QString byBarcode = QStringLiteral(
        "FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = T.IT_CODE WHERE T.IB_BARCODE = P.IT_BARCODE");
    const QString byCode = QStringLiteral("FROM TMP_IMPORT T WHERE T.IT_CODE = I.IT_CODE");
    const QString byItem =
        QStringLiteral("FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = T.IT_CODE WHERE I.IT_ID = P.IT_ID");
    const QString itemKeys = QStringLiteral(
        "MERGE INTO ITEM I USING (SELECT DISTINCT I.IT_ID AS K FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = "
        "T.IT_CODE) S ON I.IT_ID = S.K WHEN MATCHED AND ");
    switch (step) {
    case Step::ChangedBarcodes:
        return QStringLiteral(
                   "MERGE INTO ITEMPRICE P USING (SELECT DISTINCT P.IP_ID AS K FROM TMP_IMPORT T JOIN ITEM I ON "
                   "I.IT_CODE = T.IT_CODE JOIN ITEMPRICE P ON P.IT_BARCODE = T.IB_BARCODE) S ON P.IP_ID = S.K WHEN "
                   "MATCHED AND (P.IP_DATEVALID1 <= CURRENT_DATE AND P.IP_DATEVALID2 IS NULL AND P.ACC_PRICEID = 0 "
                   "AND EXISTS (SELECT 1 ")
            + byBarcode
            + QStringLiteral(" AND ((P.IP_ACTIVE <> T.IB_ACTIVE OR (P.IP_ACTIVE IS NULL AND COALESCE(T.IB_ACTIVE, "
                             "'') <> '')) OR P.IP_DATEVALID1 IS DISTINCT FROM T.IB_DATE))) THEN UPDATE SET "
                             "IP_DATEVALID1 = (SELECT FIRST 1 T.IB_DATE ")
            + byBarcode + QStringLiteral("), IP_ACTIVE = (SELECT FIRST 1 T.IB_ACTIVE ") + byBarcode
            + QStringLiteral("), IP_VERSION = GEN_ID(PRICEVER_SEQ, 1)");
    case Step::SupplierCosts:
        return itemKeys + QStringLiteral("(EXISTS (SELECT 1 ") + byCode
            + QStringLiteral(
                " AND ((I.IT_SUPPRICE <> T.IP_PRICE OR (I.IT_SUPPRICE IS NULL AND COALESCE(T.IP_PRICE, 0) <> 0)) OR "
                "(I.IT_NETCOST <> T.IT_NETCOST OR (I.IT_NETCOST IS NULL AND COALESCE(T.IT_NETCOST, 0) <> 0)) OR "
                "(I.IT_SUPLDATE <> T.IP_DATE OR (I.IT_SUPLDATE IS NULL AND T.IP_DATE IS NOT NULL))))) THEN UPDATE "
                "SET IT_SUPLDATE = (SELECT FIRST 1 T.IP_DATE ")
            + byCode + QStringLiteral("), IT_SUPPRICE = COALESCE((SELECT FIRST 1 T.IP_PRICE ") + byCode
            + QStringLiteral("), 0), IT_NETCOST = (SELECT FIRST 1 T.IT_NETCOST ") + byCode + u')';
    case Step::SellingPrices:
        return QStringLiteral(
                   "MERGE INTO ITEMPRICE P USING (SELECT DISTINCT P.IP_ID AS K FROM TMP_IMPORT T JOIN ITEM I ON "
                   "I.IT_CODE = T.IT_CODE JOIN ITEMPRICE P ON P.IT_ID = I.IT_ID) S ON P.IP_ID = S.K WHEN MATCHED AND "
                   "(P.IP_DATEVALID2 IS NULL AND P.ACC_PRICEID = 0 AND P.IP_ACTIVE = 'A' AND EXISTS (SELECT 1 ")
            + byItem
            + QStringLiteral(" AND (P.IP_PRICE <> T.IP_PRICE OR (P.IP_PRICE IS NULL AND COALESCE(T.IP_PRICE, 0) <> "
                             "0)))) THEN UPDATE SET IP_PRICE = (SELECT FIRST 1 T.IP_PRICE ")
            + byItem + QStringLiteral("), IP_DATEVALID1 = (SELECT FIRST 1 T.IP_DATE ") + byItem
            + QStringLiteral("), IP_VERSION = GEN_ID(PRICEVER_SEQ, 1)");
    case Step::SuggestedPrices:
        return itemKeys
            + QStringLiteral(
                "(EXISTS (SELECT 1 FROM TMP_IMPORT T WHERE T.IT_CODE = I.IT_CODE AND I.IT_SUGGPRICE IS DISTINCT FROM "
                "T.IP_PRICE AND EXISTS (SELECT 1 FROM ITEMPRICE P WHERE P.IT_ID = I.IT_ID AND P.IP_DATEVALID2 IS "
                "NULL AND P.ACC_PRICEID = 0 AND P.IP_ACTIVE = 'A'))) THEN UPDATE SET IT_SUGGPRICE = (SELECT FIRST 1 "
                "T.IP_PRICE FROM TMP_IMPORT T WHERE T.IT_CODE = I.IT_CODE)");
    }
    return QString();
}

inline void Execute(fb::Transaction &transaction, const QString &sql)
{
    fb::Query query(&transaction);
    query.setParamCheck(false);
    query.setSql(sql);
    query.execute();
}

// Items "L0000001".. with 0 to 3 price rows each ("B<item>-<row>"), their supplier
// costs, suggested prices and rows in every state the statements tell apart:
// empty and equal values, closed, future, other-list and inactive rows.
inline void FillCatalogue(fb::Transaction &transaction, int items)
{
    Execute(transaction,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE H INTEGER; DECLARE J INTEGER; BEGIN WHILE (I <= %1) DO "
            "BEGIN H = MOD(I * 7919 + 13, 9973); "
            "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, IT_SUPPRICE, IT_NETCOST, IT_SUPLDATE, "
            "IT_SUGGPRICE) VALUES (:I, 'L' || LPAD(:I, 7, '0'), 'ΕΙΔΟΣ ' || :I, 'ΕΙΔΟΣ', 0, "
            "DECODE(MOD(:H, 4), 0, 0, 1, 1.25, 2, 3.4, 4.9), DECODE(MOD(:H / 4, 3), 0, NULL, 1, 0, 2.5), "
            "DECODE(MOD(:H / 12, 3), 0, NULL, 1, CURRENT_DATE - 1, CURRENT_DATE - 10), "
            "DECODE(MOD(:H / 36, 3), 0, NULL, 1, 4.9, 1)); "
            "J = 0; WHILE (J < MOD(:H / 108, 4)) DO BEGIN "
            "INSERT INTO ITEMPRICE (IP_ID, IT_ID, IT_BARCODE, IP_PRICE, IP_DATEVALID1, IP_DATEVALID2, ACC_PRICEID, "
            "IP_ACTIVE, IP_VERSION) VALUES (:I * 4 + :J, :I, 'B' || :I || '-' || :J, "
            "DECODE(MOD(:H + :J, 3), 0, NULL, 1, 1, 4.9), "
            "DECODE(MOD(:H / 3 + :J, 4), 0, CURRENT_DATE - 30, 1, CURRENT_DATE - 1, 2, CURRENT_DATE + 5, CURRENT_DATE - 10), "
            "IIF(MOD(:H + :J, 7) = 0, CURRENT_DATE - 2, NULL), IIF(MOD(:H + :J, 11) = 0, 3, 0), "
            "DECODE(MOD(:H / 5 + :J, 5), 0, 'C', 1, NULL, 'A'), 0); J = J + 1; END "
            "I = I + 1; END END")
            .arg(items));
    transaction.commit();
}

// TMP_IMPORT with the columns of the three phases' layouts, holding rows staged
// from the catalogue's codes: a code or barcode that is not there, a barcode of
// another item, repeated keys whose rows differ (the first staged wins), values
// empty, equal and new. An earlier batch is staged and deleted first, as the
// refresh does between batches, so the rows also fill places it left.
inline void StageBatch(fb::Transaction &transaction, int items, int rows)
{
    Execute(transaction,
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE TMP_IMPORT (IT_CODE VARCHAR(25), IB_DATE DATE, IB_BARCODE "
                       "VARCHAR(13), IB_ACTIVE VARCHAR(1), IP_DATE DATE, IT_NETCOST NUMERIC(12,3), IP_PRICE "
                       "NUMERIC(12,4)) ON COMMIT PRESERVE ROWS"));
    transaction.commit();
    const QString stage = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE R INTEGER = 1; DECLARE K INTEGER; DECLARE P INTEGER = 0; BEGIN "
        "WHILE (R <= %1) DO BEGIN K = MOD(R * 7919 + %3, %2 + %2 / 20) + 1; "
        "IF (MOD(R, 5) = 0) THEN K = P; P = K; "
        "INSERT INTO TMP_IMPORT VALUES ('L' || LPAD(:K, 7, '0'), "
        "DECODE(MOD(:R, 4), 0, NULL, 1, CURRENT_DATE - 30, CURRENT_DATE - 1), "
        "'B' || IIF(MOD(:R, 13) = 0, :K + 1, :K) || '-' || MOD(:R, 3), "
        "DECODE(MOD(:R, 5), 0, 'C', 1, NULL, 2, '', 'A'), "
        "DECODE(MOD(:R, 3), 0, NULL, 1, CURRENT_DATE - 1, CURRENT_DATE - 10), "
        "DECODE(MOD(:R / 2, 3), 0, NULL, 1, 0, 2.5), "
        "DECODE(MOD(:R / 3, 6), 0, NULL, 1, 0, 2, 1, 3, 4.9, 4, 3.4, 1.25)); R = R + 1; END END");
    Execute(transaction, stage.arg(rows).arg(items).arg(17));
    Execute(transaction, QStringLiteral("DELETE FROM TMP_IMPORT"));
    transaction.commit();
    Execute(transaction, QStringLiteral("SELECT COUNT(*) FROM TMP_IMPORT"));
    transaction.commit();
    Execute(transaction, stage.arg(rows).arg(items).arg(5));
    transaction.commit();
}

// The rows a step's statement leaves and the number it reports.
inline QStringList Outcome(fb::Transaction &transaction, Step step, const QString &sql, qint64 &count)
{
    const qint64 mark =
        fb::SelectValue(transaction, QStringLiteral("SELECT GEN_ID(PRICEVER_SEQ, 0) FROM RDB$DATABASE")).toLongLong();
    fb::Query statement(&transaction);
    statement.setParamCheck(false);
    statement.setSql(sql);
    statement.execute();
    count = statement.rowsAffected();
    const bool prices = step == Step::ChangedBarcodes || step == Step::SellingPrices;
    const auto rows = fb::SelectRows(transaction,
        prices ? QStringLiteral("SELECT IP_ID || '|' || COALESCE(IP_DATEVALID1, '-') || '|' || COALESCE(IP_ACTIVE, "
                                "'-') || '|' || COALESCE(IP_PRICE, '-') || '|' || IIF(IP_VERSION > %1, 'raised', "
                                "'kept') FROM ITEMPRICE ORDER BY IP_ID")
                     .arg(mark)
               : QStringLiteral("SELECT IT_ID || '|' || COALESCE(IT_SUPLDATE, '-') || '|' || COALESCE(IT_SUPPRICE, "
                                "'-') || '|' || COALESCE(IT_NETCOST, '-') || '|' || COALESCE(IT_SUGGPRICE, '-') FROM "
                                "ITEM ORDER BY IT_ID"));
    QStringList lines;
    while (rows->next())
        lines << rows->asString(0);
    transaction.rollback();
    return lines;
}

struct StepResult
{
    qint64 referenceCount = 0;
    qint64 count = 0;
    int changedRows = 0;        // rows the reference changed
    QStringList differences;    // "reference line / new line" of each row that differs
};

// Runs the step's reference statement and its statement from the same state (each
// rolled back) and compares what they leave.
inline StepResult Compare(fb::Transaction &transaction, Step step)
{
    StepResult result;
    qint64 none = 0;
    const QStringList before = Outcome(transaction, step, QStringLiteral("SELECT 1 FROM RDB$DATABASE"), none);
    const QStringList reference = Outcome(transaction, step, ReferenceSql(step), result.referenceCount);
    const QStringList now = Outcome(transaction, step, TItemFileRefresh::StepSql(step), result.count);
    for (int at = 0; at < int(reference.size()); ++at) {
        if (at < int(before.size()) && reference[at] != before[at])
            ++result.changedRows;
        if (at >= int(now.size()) || reference[at] != now[at])
            result.differences << reference[at] + QStringLiteral(" / ") + now.value(at);
    }
    return result;
}

} // namespace PriceStepsCheck
