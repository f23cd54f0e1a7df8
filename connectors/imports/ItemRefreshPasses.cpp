// The set passes of the item refresh over the staged rows of TMP_IMPORT.
#include "ItemRefresh.h"

#include <core/db/fbquery.h>
#include <core/db/fbstatementcache.h>
#include <core/db/fbtransaction.h>
#include <core/text/debugtrace.h>

#include <QVariantMap>

#include <exception>

namespace ItemRefreshPasses {

const QString PassTrace = QStringLiteral("TRefreshItemForm");

// Every row of a select, by column name, read before any row is changed.
QList<QVariantMap> ReadRows(fb::Query &query)
{
    // The map is keyed by column name, so a later column of the same name would replace an earlier
    // one. The selects therefore give staged values aliases such as T_PRICE beside the stored
    // IP_PRICE.
    QList<QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        for (int column = 0; column < query.columnCount(); ++column)
            row.insert(query.column(column).name, query.value(column));
        rows << row;
    }
    return rows;
}

// Runs a prepared statement per row with the named values; a failing row is skipped.
int ExecutePerRow(fb::Query &statement, const QList<QVariantMap> &rows)
{
    // Values without a matching parameter are ignored, which lets one map serve two statements.
    // Nothing is reset between rows, so a map should carry every parameter of its statement. The
    // result counts the rows that went through: 3 rows with 1 failure give 2.
    int done = 0;
    for (const QVariantMap &values : rows) {
        try {
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (statement.hasParam(it.key()))
                    statement.setParam(it.key(), it.value());
            statement.execute();
            ++done;
        } catch (const std::exception &error) {
            AddDebugTrace(PassTrace, QString::fromUtf8(error.what()));
        }
    }
    return done;
}

// Only null gives way: a staged 0 or an empty text that is not null still wins over the stored
// value.
QVariant Either(const QVariant &preferred, const QVariant &otherwise)
{
    return preferred.isNull() ? otherwise : preferred;
}

// "stored differs from staged, or stored is null while staged is not".
QString Differs(const QString &stored, const QString &staged)
{
    // A null staged value never selects a row: stored 5 against staged null makes the first
    // comparison unknown and the second part false. Stored 5 against 7, or stored null against 0,
    // does select it.
    return QStringLiteral("(%1 <> %2 OR (%1 IS NULL AND %2 IS NOT NULL))").arg(stored, staged);
}

// The looked-up keys of a staged row T; a code that matches no row gives null,
// and so does a code that is not staged (without looking).
QString LookUp(const QString &key, const QString &from, const QString &staged, const QString &alias)
{
    // The from text ends with the code column, which the "= T." then completes: STOCKUNIT WHERE
    // SU_CODE with IT_UNITCODE becomes SELECT FIRST 1 SU_ID FROM STOCKUNIT WHERE SU_CODE =
    // T.IT_UNITCODE. FIRST 1 keeps the subquery to a single value when a code is stored twice.
    return QStringLiteral("IIF(T.%3 IS NULL, NULL, (SELECT FIRST 1 %1 FROM %2 = T.%3)) AS %4")
        .arg(key, from, staged, alias);
}

// Shared by newItems and classification, which both have to name the staging table T. The aliases
// L_IF1_ID to L_IF4_ID are also built by name in classification, as "L_" plus the key column, so
// they have to keep this form.
const QString LookedUpKeys = QStringList{
    LookUp(QStringLiteral("SU_ID"), QStringLiteral("STOCKUNIT WHERE SU_CODE"), QStringLiteral("IT_UNITCODE"),
           QStringLiteral("L_SU_ID")),
    LookUp(QStringLiteral("SZ_ID"), QStringLiteral("SIZES WHERE SZ_CODE"), QStringLiteral("SZ_CODE"),
           QStringLiteral("L_SZ_ID")),
    LookUp(QStringLiteral("IF_ID"), QStringLiteral("ITEMFEATURE WHERE IF_TBNO = 1 AND IF_CODE"),
           QStringLiteral("IT_SECTOR"), QStringLiteral("L_IF1_ID")),
    LookUp(QStringLiteral("IF_ID"), QStringLiteral("ITEMFEATURE WHERE IF_TBNO = 2 AND IF_CODE"),
           QStringLiteral("IT_RAYON"), QStringLiteral("L_IF2_ID")),
    LookUp(QStringLiteral("IF_ID"), QStringLiteral("ITEMFEATURE WHERE IF_TBNO = 3 AND IF_CODE"),
           QStringLiteral("IT_FAMILY"), QStringLiteral("L_IF3_ID")),
    LookUp(QStringLiteral("IF_ID"), QStringLiteral("ITEMFEATURE WHERE IF_TBNO = 4 AND IF_CODE"),
           QStringLiteral("IT_SUBFAMILY"), QStringLiteral("L_IF4_ID")),
    LookUp(QStringLiteral("IVR_ID"), QStringLiteral("ITEMVOLUMERATIO WHERE IVR_CODE"), QStringLiteral("IT_VCODE"),
           QStringLiteral("L_IVR_ID"))}.join(QStringLiteral(", "));

// The price row a sub-pass works on for barcode expression B and import date D:
// 0 (C) the price in force when D is not later than today, 1 (F) the open-ended
// base row of date D when D is later, 2 (L) the previous price when D is later and
// no such row exists.
QString TargetRow(int subPass, const QString &barcode)
{
    // The text refers to T, so it fits only inside a select that gives the staging table that
    // alias. When no price row qualifies, the subquery yields null and the join in TargetedRows
    // drops the staged row.
    switch (subPass) {
    case 0:
        return QStringLiteral("(SELECT FIRST 1 G.IP_ID FROM GETPRICE(%1, 1, 0) G)").arg(barcode);
    case 1:
        return QStringLiteral("(SELECT FIRST 1 G.IP_ID FROM GETPRICE(%1, -1, 0) G WHERE G.IP_DATEVALID1 = "
                              "T.IP_DATEVALID1)").arg(barcode);
    default:
        return QStringLiteral("(SELECT FIRST 1 G.IP_ID FROM GETPRICE(%1, 4, 0) G)").arg(barcode);
    }
}

QString TargetCondition(int subPass, const QString &barcode)
{
    // For a given state of the prices the three conditions exclude one another, so a staged row is
    // handled by one sub-pass. If today is the 10th, a row dated the 10th belongs to sub-pass 0;
    // one dated the 12th belongs to 1 when a price row of the 12th exists, otherwise to 2. A null
    // date meets none of them.
    switch (subPass) {
    case 0:
        return QStringLiteral("T.IP_DATEVALID1 <= CURRENT_DATE");
    case 1:
        return QStringLiteral("T.IP_DATEVALID1 > CURRENT_DATE");
    default:
        return QStringLiteral("T.IP_DATEVALID1 > CURRENT_DATE AND NOT EXISTS (SELECT 1 FROM GETPRICE(%1, -1, 0) G "
                              "WHERE G.IP_DATEVALID1 = T.IP_DATEVALID1)").arg(barcode);
    }
}

// The staged item rows (VAT known, item existing) with the price row R of a sub-pass.
QString TargetedRows(int subPass, const QString &columns, const QString &condition)
{
    // The inner select X carries the staged columns and the item's values under ITEM_ names; R is
    // the price row to be changed. The callers' columns and condition may therefore refer to X and
    // R, not to T or I. The condition makes up the whole outer WHERE, so parts joined by OR need
    // no brackets.
    const QString barcode = QStringLiteral("T.IT_BARCODE");
    return QStringLiteral("SELECT ") + columns +
           QStringLiteral(" FROM (SELECT T.*, I.IT_ID AS ITEM_ID, I.VAT_ID AS ITEM_VAT_ID, I.IT_DESC2 AS ITEM_DESC2, "
                          "I.IT_COMMONPRICE AS ITEM_COMMONPRICE, ") +
           TargetRow(subPass, barcode) +
           QStringLiteral(" AS TARGET_ID FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = T.IT_CODE WHERE T.VAT_ID > 0 "
                          "AND ") +
           TargetCondition(subPass, barcode) +
           QStringLiteral(") X JOIN ITEMPRICE R ON R.IP_ID = X.TARGET_ID WHERE ") + condition;
}

QVariant LaterDate(const QVariant &a, const QVariant &b)
{
    // Keeps a price date from moving backwards: staged 20 April against stored 1 May gives 1 May.
    // A null loses to a date, and two nulls give null.
    if (a.isNull())
        return b;
    if (b.isNull())
        return a;
    return a.toDate() >= b.toDate() ? a : b;
}

} // namespace ItemRefreshPasses

using namespace ItemRefreshPasses;

// Creates the items whose code is not in ITEM yet, taking the staged rows with a known VAT code.
// Feature and volume codes that do not exist yet give null keys here, as missingCodes runs later.
// The short description starts as a copy of the description.
int TItemRefresh::newItems()
{
    // One row per new code: two barcodes of a new item create it once.
    const qint64 inserted = m_statements->execute(QStringLiteral(
        "INSERT INTO ITEM (IT_ID, IT_CODE, IT_DESC, IT_DESC2, VAT_ID, DP_NO, IT_MARKUP, IT_SUPCODE, SU_ID, IF1_ID, "
        "IF2_ID, IF3_ID, IF4_ID, ITT_ID, IT_WGTM, BT_ID, SZ_ID, IT_SUGGPRICE, IT_ACTIVE, IT_IVRATIO, IVR_ID) "
        "SELECT GEN_ID(ITEM_SEQ, 1), X.IT_CODE, X.IT_DESC, X.IT_DESC, X.VAT_ID, X.DP_NO, X.IT_MARKUP, X.IT_SUPCODE, "
        "X.L_SU_ID, X.L_IF1_ID, X.L_IF2_ID, X.L_IF3_ID, X.L_IF4_ID, X.ITT_ID, X.IT_WGTM, X.BT_ID, X.L_SZ_ID, "
        "X.IT_SUGGPRICE, 'A', X.IT_IVRATIO, X.L_IVR_ID FROM (SELECT T.*, ") + LookedUpKeys +
        QStringLiteral(", ROW_NUMBER() OVER (PARTITION BY T.IT_CODE) AS RN FROM TMP_IMPORT T WHERE T.VAT_ID > 0 AND "
                       "NOT EXISTS (SELECT 1 FROM ITEM I WHERE I.IT_CODE = T.IT_CODE)) X WHERE X.RN = 1"));
    return int(inserted);
}

// VAT_ID 0 is the mark StageItemRecord leaves for a VAT code not found in the map. Since newItems
// has already run, a code that also came with a valid VAT code in another row of the batch exists
// by now and is not reported. Items that existed before are not reported either.
void TItemRefresh::wrongVatErrors()
{
    const auto rows = ReadRows(m_statements->select(QStringLiteral(
        "SELECT T.IT_BARCODE, T.IT_CODE, T.IT_DESC FROM TMP_IMPORT T WHERE T.VAT_ID = 0 AND "
        "NOT EXISTS (SELECT 1 FROM ITEM I WHERE I.IT_CODE = T.IT_CODE)")));
    for (const QVariantMap &row : rows)
        addError(row.value(QStringLiteral("IT_BARCODE")).toString(),
                 QStringLiteral("Λανθασμένα στοιχεία (Κωδ. ΦΠΑ) ") + row.value(QStringLiteral("IT_CODE")).toString() +
                     u' ' + row.value(QStringLiteral("IT_DESC")).toString(),
                 Items);
}

void TItemRefresh::missingCodes()
{
    // Each code is looked up once, after the distinct codes of the batch are taken;
    // a column whose codes all exist since an earlier batch has nothing to create.
    const char *const featureColumns[] = {"IT_SECTOR", "IT_RAYON", "IT_FAMILY", "IT_SUBFAMILY"};
    // Table number n stands at index n - 1 of m_codes, in the order of CodeColumns: table 3 is
    // index 2, IT_FAMILY. The two lists have to be kept in the same order.
    for (int table = 1; table <= 4; ++table) {
        if (!m_codes.hasNew(table - 1))
            continue;
        const QString column = QString::fromLatin1(featureColumns[table - 1]);
        // Each table has its own run, so a failure in one does not keep the others from being
        // filled. created() is reached only when the insert did not throw; otherwise the codes
        // stay marked as new.
        run(QStringLiteral("features"), [&] {
            m_statements->execute(QStringLiteral(
                "INSERT INTO ITEMFEATURE (IF_ID, IF_TBNO, IF_CODE, IF_DESC) SELECT GEN_ID(ITEMFEATURE_SEQ, 1), %1, "
                "S.C, '' FROM (SELECT DISTINCT T.%2 AS C FROM TMP_IMPORT T WHERE T.%2 <> '') S WHERE NOT EXISTS "
                "(SELECT 1 FROM ITEMFEATURE F WHERE F.IF_TBNO = %1 AND F.IF_CODE = S.C)")
                                      .arg(table)
                                      .arg(column));
            m_codes.created(table - 1);
            return 0;
        });
    }
    // Index 4 is IT_VCODE, the last of CodeColumns. Volume codes live in a table of their own and
    // start with a ratio of 1 and no description.
    if (!m_codes.hasNew(4))
        return;
    run(QStringLiteral("volume units"), [&] {
        m_statements->execute(QStringLiteral(
            "INSERT INTO ITEMVOLUMERATIO (IVR_ID, IVR_CODE, IVR_DESC, IVR_VOL, IVR_RATIO) SELECT "
            "GEN_ID(ITEMVOLUMERATIO_SEQ, 1), S.C, NULL, NULL, 1 FROM (SELECT DISTINCT T.IT_VCODE AS C FROM TMP_IMPORT "
            "T WHERE T.IT_VCODE <> '') S WHERE NOT EXISTS (SELECT 1 FROM ITEMVOLUMERATIO V WHERE V.IVR_CODE = S.C)"));
        m_codes.created(4);
        return 0;
    });
}

// Inserts a price row where the update passes would find none to change. That is so for a barcode
// without any price row, for a date up to today with no price in force, and for a later date with
// neither a row of that date nor a previous price. The new row is open-ended and has ACC_PRICEID
// 0, which makes it one of the rows the common price update in itemPrices can reach.
int TItemRefresh::newPriceRows()
{
    const qint64 inserted = m_statements->execute(QStringLiteral(
        "INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, ITT_ID, IP_PRICE, IP_WHPRICE, "
        "IP_POINT, IP_DATEVALID1, IP_DATEVALID2, IP_TIMEVALID1, IP_TIMEVALID2, IP_WEEKRANGE, IP_UPDATETIME, "
        "IP_UPDATETYPE, IT_ID, DP_NO, ACC_PRICEID, IP_SIZE, IP_COLOR, IT_LINKCODE, IT_FIXQUANT, IT_STICKERPRICE, "
        "IP_ACTIVE) SELECT GEN_ID(ITEMPRICE_SEQ, 1), T.IT_BARCODE, T.IT_DESC, T.IT_DESC, T.VAT_CODE, 0, T.IP_PRICE, "
        "T.IP_WHPRICE, T.IP_POINT, T.IP_DATEVALID1, NULL, NULL, NULL, NULL, CURRENT_TIMESTAMP, 1, I.IT_ID, T.DP_NO, "
        "0, T.IP_SIZE, T.IP_COLOR, T.IT_LINKCODE, T.IT_FIXQUANT, T.IT_STICKERPRICE, 'A' FROM TMP_IMPORT T JOIN ITEM "
        "I ON I.IT_CODE = T.IT_CODE WHERE T.VAT_ID > 0 AND ((T.IP_DATEVALID1 IS NOT NULL AND NOT EXISTS (SELECT 1 "
        "FROM ITEMPRICE B WHERE B.IT_BARCODE = T.IT_BARCODE)) OR (T.IP_DATEVALID1 <= CURRENT_DATE AND NOT EXISTS "
        "(SELECT 1 FROM GETPRICE(T.IT_BARCODE, 1, 0))) OR (T.IP_DATEVALID1 > CURRENT_DATE AND NOT EXISTS (SELECT 1 "
        "FROM GETPRICE(T.IT_BARCODE, -1, 0) G WHERE G.IP_DATEVALID1 = T.IP_DATEVALID1) AND NOT EXISTS (SELECT 1 "
        "FROM GETPRICE(T.IT_BARCODE, 4, 0))))"));
    return int(inserted);
}

// Finds the items that differ from their staged row in a classifying value, then writes each of
// them back with a full set of values worked out in memory. It runs after missingCodes, so codes
// created in this batch already resolve to keys.
int TItemRefresh::classification()
{
    const auto key = [](const char *item, const char *looked) {
        return QStringLiteral("(X.%2 IS NOT NULL AND X.%1 IS DISTINCT FROM X.%2)")
            .arg(QString::fromLatin1(item), QString::fromLatin1(looked));
    };
    // Stored null and staged 0 count as equal here, so a 0 does not cause an update of an item
    // that has no value: null against 0 is left alone, null against 1.5 is not.
    const auto number = [](const char *item, const char *staged) {
        return QStringLiteral("(X.%2 IS NOT NULL AND (X.%1 <> X.%2 OR (X.%1 IS NULL AND X.%2 <> 0)))")
            .arg(QString::fromLatin1(item), QString::fromLatin1(staged));
    };
    const auto plain = [](const char *item, const char *staged) {
        return QStringLiteral("(X.%2 IS NOT NULL AND X.%1 IS DISTINCT FROM X.%2)")
            .arg(QString::fromLatin1(item), QString::fromLatin1(staged));
    };
    const QString differs = QStringList{
        key("SU_ID", "L_SU_ID"), key("SZ_ID", "L_SZ_ID"), key("IF1_ID", "L_IF1_ID"), key("IF2_ID", "L_IF2_ID"),
        key("IF3_ID", "L_IF3_ID"), key("IF4_ID", "L_IF4_ID"), key("IVR_ID", "L_IVR_ID"),
        number("IT_MARKUP", "T_MARKUP"), number("IT_IVRATIO", "T_IVRATIO"),
        QStringLiteral("(X.T_SUPCODE IS NOT NULL AND (X.IT_SUPCODE <> X.T_SUPCODE OR (X.IT_SUPCODE IS NULL AND "
                       "X.T_SUPCODE <> '')))"),
        plain("IT_WGTM", "T_WGTM"), plain("BT_ID", "T_BT_ID"), plain("IT_SUGGPRICE", "T_SUGGPRICE")}
                                .join(QStringLiteral(" OR "));
    // T_CLASSIFIED is 1 as soon as one of the nine classifying columns is staged. It looks at the
    // staged codes and not at the keys found, so a code that matches nothing still counts.
    const auto rows = ReadRows(m_statements->select(QStringLiteral(
        "SELECT X.* FROM (SELECT T.IT_CODE AS T_CODE, T.IT_MARKUP AS T_MARKUP, T.IT_SUPCODE AS T_SUPCODE, "
        "T.IT_IVRATIO AS T_IVRATIO, T.IT_WGTM AS T_WGTM, T.BT_ID AS T_BT_ID, T.IT_SUGGPRICE AS T_SUGGPRICE, "
        "IIF(T.IT_SUPCODE IS NOT NULL OR T.IT_UNITCODE IS NOT NULL OR T.SZ_CODE IS NOT NULL OR T.IT_SECTOR IS NOT "
        "NULL OR T.IT_RAYON IS NOT NULL OR T.IT_FAMILY IS NOT NULL OR T.IT_SUBFAMILY IS NOT NULL OR T.IT_MARKUP IS "
        "NOT NULL OR T.IT_VCODE IS NOT NULL, 1, 0) AS T_CLASSIFIED, I.SU_ID, I.SZ_ID, I.IF1_ID, I.IF2_ID, I.IF3_ID, "
        "I.IF4_ID, I.IVR_ID, I.IT_MARKUP, I.IT_IVRATIO, I.IT_SUPCODE, I.IT_WGTM, I.BT_ID, I.IT_SUGGPRICE, ") +
        LookedUpKeys +
        QStringLiteral(" FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = T.IT_CODE WHERE T.VAT_ID > 0) X WHERE ") +
        differs));
    QList<QVariantMap> updates;
    for (const QVariantMap &x : rows) {
        QVariantMap u;
        const auto v = [&x](const char *name) { return x.value(QString::fromLatin1(name)); };
        // A classified record replaces the item's classification as a whole: with only a unit code
        // staged, the size and feature keys become null, the supplier code empty and the markup 0.
        // An unclassified record, selected for instance because of its suggested price, writes the
        // stored values back unchanged.
        const bool classified = v("T_CLASSIFIED").toInt() == 1;
        u[QStringLiteral("IT_CODE")] = v("T_CODE");
        u[QStringLiteral("IT_SUPCODE")] = classified ? Either(v("T_SUPCODE"), QString()) : v("IT_SUPCODE");
        u[QStringLiteral("SU_ID")] = classified ? v("L_SU_ID") : v("SU_ID");
        u[QStringLiteral("SZ_ID")] = classified ? v("L_SZ_ID") : v("SZ_ID");
        for (const char *feature : {"IF1_ID", "IF2_ID", "IF3_ID", "IF4_ID"})
            u[QString::fromLatin1(feature)] =
                classified ? x.value(QStringLiteral("L_") + QString::fromLatin1(feature)) : v(feature);
        u[QStringLiteral("IT_MARKUP")] = classified ? Either(v("T_MARKUP"), 0) : v("IT_MARKUP");
        u[QStringLiteral("IVR_ID")] = classified ? v("L_IVR_ID") : v("IVR_ID");
        // These three do not depend on the classification: a staged value is taken, a missing one
        // leaves the item's own.
        u[QStringLiteral("BT_ID")] = Either(v("T_BT_ID"), v("BT_ID"));
        u[QStringLiteral("IT_WGTM")] = Either(v("T_WGTM"), v("IT_WGTM"));
        u[QStringLiteral("IT_SUGGPRICE")] = Either(v("T_SUGGPRICE"), v("IT_SUGGPRICE"));
        u[QStringLiteral("IT_IVRATIO")] = Either(v("T_IVRATIO"), 0);
        // Set whenever the record brings a suggested price, even if another column caused the
        // update, so IT_SUGGDATE is then renewed too.
        u[QStringLiteral("NEW_SUGG")] = v("T_SUGGPRICE").isNull() ? 0 : 1;
        updates << u;
    }
    // The CAST gives the parameter a definite type, which a bare parameter compared inside a CASE
    // may lack when the statement is prepared.
    fb::Query &update = m_statements->statement(QStringLiteral(
        "UPDATE ITEM SET IT_SUPCODE = :IT_SUPCODE, SU_ID = :SU_ID, SZ_ID = :SZ_ID, IF1_ID = :IF1_ID, IF2_ID = "
        ":IF2_ID, IF3_ID = :IF3_ID, IF4_ID = :IF4_ID, IT_MARKUP = :IT_MARKUP, IVR_ID = :IVR_ID, BT_ID = :BT_ID, "
        "IT_WGTM = :IT_WGTM, IT_SUGGPRICE = :IT_SUGGPRICE, IT_IVRATIO = :IT_IVRATIO, IT_SUGGDATE = CASE WHEN "
        "CAST(:NEW_SUGG AS INTEGER) = 1 THEN CURRENT_TIMESTAMP ELSE IT_SUGGDATE END WHERE IT_CODE = :IT_CODE"));
    ExecutePerRow(update, updates);
    // This is the number of items found to differ, not the number of successful updates that
    // ExecutePerRow returns.
    return int(updates.size());
}

// Reports a staged barcode that has a dated price row under another item. VAT_ID IS NOT NULL also
// lets through the rows with an unknown VAT code, whose VAT_ID is 0. DISTINCT reduces several
// price rows of the same barcode and item to one line.
void TItemRefresh::doubleBarcodes()
{
    const auto rows = ReadRows(m_statements->select(QStringLiteral(
        "SELECT DISTINCT T.IT_BARCODE, T.IT_CODE AS IMPORT_CODE, I.IT_CODE AS OTHER_CODE FROM TMP_IMPORT T JOIN "
        "ITEMPRICE P ON P.IT_BARCODE = T.IT_BARCODE AND P.IP_DATEVALID1 IS NOT NULL JOIN ITEM I ON I.IT_ID = "
        "P.IT_ID WHERE T.VAT_ID IS NOT NULL AND I.IT_CODE <> T.IT_CODE")));
    for (const QVariantMap &row : rows)
        addError(row.value(QStringLiteral("IT_BARCODE")).toString(),
                 QStringLiteral("αναφέρεται σε δύο είδη :") + row.value(QStringLiteral("IMPORT_CODE")).toString() +
                     u',' + row.value(QStringLiteral("OTHER_CODE")).toString(),
                 Prices);
}

// Brings the descriptive columns of the price row chosen by the sub-pass, and of its item, in line
// with the staged row. Both sets of values are worked out from rows read beforehand, so the
// updates cannot influence which rows are picked. The IT_ID of the price row is set as well, which
// moves a barcode to the item it is staged under.
int TItemRefresh::descriptiveData(int subPass)
{
    QStringList differs{Differs(QStringLiteral("R.IT_DESC"), QStringLiteral("X.IT_DESC")),
                        Differs(QStringLiteral("R.VAT_CODE"), QStringLiteral("X.VAT_CODE")),
                        Differs(QStringLiteral("R.IT_ID"), QStringLiteral("X.ITEM_ID")),
                        Differs(QStringLiteral("R.ITT_ID"), QStringLiteral("X.ITT_ID")),
                        Differs(QStringLiteral("R.DP_NO"), QStringLiteral("X.DP_NO")),
                        Differs(QStringLiteral("R.IP_POINT"), QStringLiteral("X.IP_POINT")),
                        Differs(QStringLiteral("R.IP_SIZE"), QStringLiteral("X.IP_SIZE")),
                        Differs(QStringLiteral("R.IP_COLOR"), QStringLiteral("X.IP_COLOR")),
                        Differs(QStringLiteral("R.IT_LINKCODE"), QStringLiteral("X.IT_LINKCODE")),
                        Differs(QStringLiteral("R.IT_FIXQUANT"), QStringLiteral("X.IT_FIXQUANT")),
                        Differs(QStringLiteral("R.IT_STICKERPRICE"), QStringLiteral("X.IT_STICKERPRICE"))};
    // With the option off, a short description that differs is no reason to touch a row.
    if (Option.UpdateShortDesc)
        differs << Differs(QStringLiteral("R.IT_DESC2"), QStringLiteral("X.IT_DESC"));
    const auto rows = ReadRows(m_statements->select(TargetedRows(subPass, QStringLiteral(
        "R.IP_ID, X.ITEM_ID, X.IT_CODE, X.IT_DESC AS T_DESC, X.ITT_ID AS T_ITT_ID, X.VAT_CODE AS T_VAT_CODE, "
        "X.VAT_ID AS T_VAT_ID, X.DP_NO AS T_DP_NO, X.IP_SIZE AS T_SIZE, X.IP_COLOR AS T_COLOR, X.IP_POINT AS "
        "T_POINT, X.IT_LINKCODE, X.IT_FIXQUANT, X.IT_STICKERPRICE, X.IP_DATEVALID1 AS T_DATE, X.ITEM_VAT_ID, "
        "X.ITEM_DESC2, R.IT_DESC, R.ITT_ID, R.VAT_CODE, R.DP_NO, R.IP_SIZE, R.IP_COLOR, R.IP_POINT, R.IT_DESC2, "
        "R.IP_DATEVALID1"), differs.join(QStringLiteral(" OR ")))));
    QList<QVariantMap> prices, items;
    for (const QVariantMap &x : rows) {
        const auto v = [&x](const char *name) { return x.value(QString::fromLatin1(name)); };
        // The staged description becomes the short one only if the option is on and a description
        // was staged; otherwise the price row's own short description is written back.
        const QVariant desc2 =
            Option.UpdateShortDesc && !v("T_DESC").isNull() ? v("T_DESC") : v("IT_DESC2");
        QVariantMap p;
        p[QStringLiteral("IP_ID")] = v("IP_ID");
        p[QStringLiteral("IT_ID")] = v("ITEM_ID");
        p[QStringLiteral("IT_DESC")] = Either(v("T_DESC"), v("IT_DESC"));
        p[QStringLiteral("ITT_ID")] = Either(v("T_ITT_ID"), v("ITT_ID"));
        p[QStringLiteral("VAT_CODE")] = Either(v("T_VAT_CODE"), v("VAT_CODE"));
        p[QStringLiteral("DP_NO")] = Either(v("T_DP_NO"), v("DP_NO"));
        p[QStringLiteral("IP_SIZE")] = Either(v("T_SIZE"), v("IP_SIZE"));
        p[QStringLiteral("IP_COLOR")] = Either(v("T_COLOR"), v("IP_COLOR"));
        p[QStringLiteral("IP_POINT")] = Either(v("T_POINT"), v("IP_POINT"));
        p[QStringLiteral("IT_DESC2")] = desc2;
        p[QStringLiteral("IT_LINKCODE")] = v("IT_LINKCODE");
        p[QStringLiteral("IT_FIXQUANT")] = v("IT_FIXQUANT");
        p[QStringLiteral("IT_STICKERPRICE")] = v("IT_STICKERPRICE");
        p[QStringLiteral("IP_DATEVALID1")] = LaterDate(v("T_DATE"), v("IP_DATEVALID1"));
        prices << p;
        // The item's values start from those of the price row. Keys the ITEM update has no
        // parameter for, such as IP_SIZE, are passed over by ExecutePerRow, while IT_CODE and
        // VAT_ID have to be added.
        QVariantMap i = p;
        i.remove(QStringLiteral("IP_ID"));
        i[QStringLiteral("IT_CODE")] = v("IT_CODE");
        i[QStringLiteral("VAT_ID")] = Either(v("T_VAT_ID"), v("ITEM_VAT_ID"));
        // A price row without a short description does not clear the item's: the one in ITEM is
        // kept.
        i[QStringLiteral("IT_DESC2")] = Either(desc2, v("ITEM_DESC2"));
        items << i;
    }
    fb::Query &price = m_statements->statement(QStringLiteral(
        "UPDATE ITEMPRICE SET IT_ID = :IT_ID, IT_DESC = :IT_DESC, ITT_ID = :ITT_ID, VAT_CODE = :VAT_CODE, DP_NO = "
        ":DP_NO, IP_SIZE = :IP_SIZE, IP_COLOR = :IP_COLOR, IP_POINT = :IP_POINT, IT_DESC2 = :IT_DESC2, IT_LINKCODE = "
        ":IT_LINKCODE, IT_FIXQUANT = :IT_FIXQUANT, IT_STICKERPRICE = :IT_STICKERPRICE, IP_DATEVALID1 = "
        ":IP_DATEVALID1, IP_UPDATETIME = CURRENT_TIMESTAMP, IP_UPDATETYPE = 1 WHERE IP_ID = :IP_ID"));
    ExecutePerRow(price, prices);
    // An item with two differing barcodes appears twice in the list, and its ITEM row ends up with
    // the values of the one read later.
    fb::Query &item = m_statements->statement(QStringLiteral(
        "UPDATE ITEM SET IT_DESC = :IT_DESC, ITT_ID = :ITT_ID, VAT_ID = :VAT_ID, DP_NO = :DP_NO, IT_DESC2 = "
        ":IT_DESC2, IT_LINKCODE = :IT_LINKCODE, IT_FIXQUANT = :IT_FIXQUANT, IT_STICKERPRICE = :IT_STICKERPRICE "
        "WHERE IT_CODE = :IT_CODE"));
    ExecutePerRow(item, items);
    return int(rows.size());
}

// Compares only the two prices, and a price that was not staged takes no part. The sub-pass
// selects the price row exactly as in descriptiveData.
int TItemRefresh::itemPrices(int subPass)
{
    const auto rows = ReadRows(m_statements->select(TargetedRows(subPass, QStringLiteral(
        "R.IP_ID, X.ITEM_ID, X.ITEM_COMMONPRICE, X.IP_PRICE AS T_PRICE, X.IP_WHPRICE AS T_WHPRICE, X.IP_DATEVALID1 "
        "AS T_DATE, R.IP_PRICE, R.IP_WHPRICE, R.IP_DATEVALID1"), QStringLiteral(
        "((X.IP_PRICE IS NOT NULL AND R.IP_PRICE IS DISTINCT FROM X.IP_PRICE) OR (X.IP_WHPRICE IS NOT NULL AND "
        "R.IP_WHPRICE IS DISTINCT FROM X.IP_WHPRICE))"))));
    // Reaches all open-ended rows of the item with ACC_PRICEID 0 or null that are already in force
    // or bear the very date being written. Rows scheduled for another later date keep their price.
    fb::Query &common = m_statements->statement(QStringLiteral(
        "UPDATE ITEMPRICE SET IP_PRICE = :IP_PRICE, IP_WHPRICE = :IP_WHPRICE, IP_DATEVALID1 = :IP_DATEVALID1, "
        "IP_UPDATETYPE = 1, IP_UPDATETIME = CURRENT_TIMESTAMP WHERE IT_ID = :IT_ID AND COALESCE(ACC_PRICEID, 0) = 0 "
        "AND IP_DATEVALID2 IS NULL AND (IP_DATEVALID1 <= CURRENT_DATE OR IP_DATEVALID1 = :IP_DATEVALID1)"));
    fb::Query &own = m_statements->statement(QStringLiteral(
        "UPDATE ITEMPRICE SET IP_PRICE = :IP_PRICE, IP_WHPRICE = :IP_WHPRICE, IP_DATEVALID1 = :IP_DATEVALID1, "
        "IP_UPDATETYPE = 1, IP_UPDATETIME = CURRENT_TIMESTAMP WHERE IP_ID = :IP_ID"));
    for (const QVariantMap &x : rows) {
        const auto v = [&x](const char *name) { return x.value(QString::fromLatin1(name)); };
        QVariantMap u;
        u[QStringLiteral("IP_ID")] = v("IP_ID");
        u[QStringLiteral("IT_ID")] = v("ITEM_ID");
        // A price that was not staged is written back as stored: staged 2.50 without a wholesale
        // price against stored 2.40 and 1.80 gives 2.50 and 1.80.
        u[QStringLiteral("IP_PRICE")] = Either(v("T_PRICE"), v("IP_PRICE"));
        u[QStringLiteral("IP_WHPRICE")] = Either(v("T_WHPRICE"), v("IP_WHPRICE"));
        u[QStringLiteral("IP_DATEVALID1")] = LaterDate(v("T_DATE"), v("IP_DATEVALID1"));
        // Items with a common price pass it on to their other barcodes. The rows are applied in
        // the order read: two barcodes in force, staged at 2 and then at 3, both end at 3.
        if (v("ITEM_COMMONPRICE").toString() == u"T")
            ExecutePerRow(common, {u});
        // Needed after the common update too, whose WHERE can leave out the target row, for
        // example when that row has an end date.
        ExecutePerRow(own, {u});
    }
    return int(rows.size());
}

// Schedules a later price for the barcodes of a staged item by copying the price row in force with
// the new prices and date. Nothing is inserted when the barcode already has a row of that date or
// a previous price; priceChanges then rewrites that row instead. Price records carry no VAT code,
// so the check is on the item's own VAT_ID.
int TItemRefresh::scheduledPrices()
{
    const qint64 inserted = m_statements->execute(QStringLiteral(
        "INSERT INTO ITEMPRICE (IP_ID, IT_BARCODE, IT_DESC, IT_DESC2, VAT_CODE, ITT_ID, IP_PRICE, IP_WHPRICE, "
        "IP_POINT, IP_DATEVALID1, IP_UPDATETIME, IP_UPDATETYPE, IT_ID, DP_NO, ACC_PRICEID, IP_SIZE, IP_COLOR, "
        "IT_LINKCODE, IT_FIXQUANT, IT_STICKERPRICE, IP_ACTIVE) SELECT GEN_ID(ITEMPRICE_SEQ, 1), P.IT_BARCODE, "
        "P.IT_DESC, P.IT_DESC, P.VAT_CODE, 0, T.IP_PRICE, T.IP_WHPRICE, P.IP_POINT, T.IP_DATEVALID1, "
        "CURRENT_TIMESTAMP, 1, P.IT_ID, P.DP_NO, 0, P.IP_SIZE, P.IP_COLOR, P.IT_LINKCODE, P.IT_FIXQUANT, "
        "P.IT_STICKERPRICE, 'A' FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = T.IT_CODE JOIN ITEMPRICE P ON "
        "P.IT_ID = I.IT_ID WHERE I.VAT_ID > 0 AND T.IP_DATEVALID1 > CURRENT_DATE AND P.IP_ID = (SELECT FIRST 1 "
        "G.IP_ID FROM GETPRICE(P.IT_BARCODE, 1, 0) G) AND NOT EXISTS (SELECT 1 FROM GETPRICE(P.IT_BARCODE, -1, 0) "
        "G WHERE G.IP_DATEVALID1 = T.IP_DATEVALID1) AND NOT EXISTS (SELECT 1 FROM GETPRICE(P.IT_BARCODE, 4, 0))"));
    return int(inserted);
}

// Changes one existing price row per barcode of the staged item. For a later date it relies on
// scheduledPrices having run: without a row of that date and without a previous price, the
// COALESCE would end at the price in force and give it the future price and date.
int TItemRefresh::priceChanges()
{
    // Per staged code and barcode of its item: the scheduled row of that date, else
    // the previous price, else the price in force (a date not later than today: the
    // price in force).
    const auto rows = ReadRows(m_statements->select(QStringLiteral(
        "SELECT R.IP_ID, X.T_PRICE, X.T_WHPRICE, X.T_DATE, R.IP_PRICE, R.IP_WHPRICE, R.IP_DATEVALID1 FROM (SELECT "
        "B.*, IIF(B.T_DATE <= CURRENT_DATE, (SELECT FIRST 1 G.IP_ID FROM GETPRICE(B.IT_BARCODE, 1, 0) G), "
        "COALESCE((SELECT FIRST 1 G.IP_ID FROM GETPRICE(B.IT_BARCODE, -1, 0) G WHERE G.IP_DATEVALID1 = B.T_DATE), "
        "(SELECT FIRST 1 G.IP_ID FROM GETPRICE(B.IT_BARCODE, 4, 0) G), (SELECT FIRST 1 G.IP_ID FROM "
        "GETPRICE(B.IT_BARCODE, 1, 0) G))) AS TARGET_ID FROM (SELECT DISTINCT T.IP_PRICE AS T_PRICE, T.IP_WHPRICE AS "
        "T_WHPRICE, T.IP_DATEVALID1 AS T_DATE, P.IT_BARCODE FROM TMP_IMPORT T JOIN ITEM I ON I.IT_CODE = T.IT_CODE "
        "JOIN ITEMPRICE P ON P.IT_ID = I.IT_ID WHERE I.VAT_ID > 0 AND T.IP_DATEVALID1 IS NOT NULL AND P.IT_BARCODE "
        "IS NOT NULL) B) X JOIN ITEMPRICE R ON R.IP_ID = X.TARGET_ID WHERE (X.T_PRICE IS NOT NULL AND R.IP_PRICE IS "
        "DISTINCT FROM X.T_PRICE) OR (X.T_WHPRICE IS NOT NULL AND R.IP_WHPRICE IS DISTINCT FROM X.T_WHPRICE)")));
    // The new values are complete before the first update runs. A price that was not staged keeps
    // its stored value, and the date is the later of the staged and the stored one.
    QList<QVariantMap> updates;
    for (const QVariantMap &x : rows) {
        const auto v = [&x](const char *name) { return x.value(QString::fromLatin1(name)); };
        updates << QVariantMap{{QStringLiteral("IP_ID"), v("IP_ID")},
                               {QStringLiteral("IP_PRICE"), Either(v("T_PRICE"), v("IP_PRICE"))},
                               {QStringLiteral("IP_WHPRICE"), Either(v("T_WHPRICE"), v("IP_WHPRICE"))},
                               {QStringLiteral("IP_DATEVALID1"), LaterDate(v("T_DATE"), v("IP_DATEVALID1"))}};
    }
    fb::Query &update = m_statements->statement(QStringLiteral(
        "UPDATE ITEMPRICE SET IP_PRICE = :IP_PRICE, IP_WHPRICE = :IP_WHPRICE, IP_DATEVALID1 = :IP_DATEVALID1, "
        "IP_UPDATETYPE = 1, IP_UPDATETIME = CURRENT_TIMESTAMP WHERE IP_ID = :IP_ID"));
    // Here the successful updates are counted, so a row whose update failed is left out.
    return ExecutePerRow(update, updates);
}

// The error is added without a barcode, so addError does not suppress it as a repetition: the same
// unknown code staged twice gives two lines. Passing Prices raises both error counters.
void TItemRefresh::unknownCodes()
{
    const auto rows = ReadRows(m_statements->select(QStringLiteral(
        "SELECT T.IT_CODE FROM TMP_IMPORT T WHERE NOT EXISTS (SELECT 1 FROM ITEM I WHERE I.IT_CODE = T.IT_CODE)")));
    for (const QVariantMap &row : rows)
        addError(QString(), QStringLiteral("Άγνωστο είδος ") + row.value(QStringLiteral("IT_CODE")).toString(), Prices);
}

// Applies link code, fixed quantity and sticker price to the price rows of a staged barcode,
// whatever their dates, and to the item behind them. Rows are selected only where a staged value
// differs from the price row; ITEM itself is not compared.
int TItemRefresh::barcodeData()
{
    const auto rows = ReadRows(m_statements->select(QStringLiteral(
        "SELECT R.IP_ID, R.IT_ID, T.IT_LINKCODE AS T_LINKCODE, T.IT_FIXQUANT AS T_FIXQUANT, T.IT_STICKERPRICE AS "
        "T_STICKERPRICE, R.IT_LINKCODE, R.IT_FIXQUANT, R.IT_STICKERPRICE FROM TMP_IMPORT T JOIN ITEMPRICE R ON "
        "R.IT_BARCODE = T.IT_BARCODE WHERE ") +
        QStringList{Differs(QStringLiteral("R.IT_LINKCODE"), QStringLiteral("T.IT_LINKCODE")),
                    Differs(QStringLiteral("R.IT_FIXQUANT"), QStringLiteral("T.IT_FIXQUANT")),
                    Differs(QStringLiteral("R.IT_STICKERPRICE"), QStringLiteral("T.IT_STICKERPRICE"))}
            .join(QStringLiteral(" OR ")) +
        QStringLiteral(" ORDER BY R.IT_ID")));
    fb::Query &price = m_statements->statement(QStringLiteral(
        "UPDATE ITEMPRICE SET IT_LINKCODE = :IT_LINKCODE, IT_FIXQUANT = :IT_FIXQUANT, IT_STICKERPRICE = "
        ":IT_STICKERPRICE, IP_UPDATETIME = CURRENT_TIMESTAMP, IP_UPDATETYPE = 1 WHERE IP_ID = :IP_ID"));
    fb::Query &item = m_statements->statement(QStringLiteral(
        "UPDATE ITEM SET IT_LINKCODE = :IT_LINKCODE, IT_FIXQUANT = :IT_FIXQUANT, IT_STICKERPRICE = :IT_STICKERPRICE "
        "WHERE IT_ID = :IT_ID"));
    // The select is ordered by IT_ID, so the rows of one item follow each other and remembering
    // the last one is enough to update ITEM once. Rows with IT_ID 5, 5 and 7 give three price
    // updates and two item updates; item 5 gets the values of its first row.
    QVariant lastItem;
    int changed = 0;
    for (const QVariantMap &x : rows) {
        const auto v = [&x](const char *name) { return x.value(QString::fromLatin1(name)); };
        // One map serves both statements: the price update uses IP_ID and the item update IT_ID,
        // and ExecutePerRow ignores the key that a statement does not have.
        const QVariantMap u{{QStringLiteral("IP_ID"), v("IP_ID")},
                            {QStringLiteral("IT_ID"), v("IT_ID")},
                            {QStringLiteral("IT_LINKCODE"), Either(v("T_LINKCODE"), v("IT_LINKCODE"))},
                            {QStringLiteral("IT_FIXQUANT"), Either(v("T_FIXQUANT"), v("IT_FIXQUANT"))},
                            {QStringLiteral("IT_STICKERPRICE"), Either(v("T_STICKERPRICE"), v("IT_STICKERPRICE"))}};
        changed += ExecutePerRow(price, {u});
        // A price row without an item is still updated itself; there is just no ITEM row to follow
        // it.
        if (!v("IT_ID").isNull() && v("IT_ID") != lastItem) {
            ExecutePerRow(item, {u});
            lastItem = v("IT_ID");
        }
    }
    return changed;
}
