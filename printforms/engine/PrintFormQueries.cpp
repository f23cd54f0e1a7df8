/*
 * Chooses the SQL that fetches the rows behind a printed form, by the form's kind. Fixed
 * statements serve documents, receipts with their payments and loyalty cards, while the item
 * statements are put together on each call from shared column and join fragments. Of the two
 * functions at the end, one gives the main statement and the other a separate payment list for the
 * document kinds. The code only returns text, so preparing it and binding its parameters is left
 * to the caller.
 */
#include "PrintFormQueries.h"

#include "PrintFormEngine.h"

namespace {

// Joins the receipt to its ITEMSALE lines, so the header columns repeat on every line's row. All
// joins are outer: a receipt without lines, or with a missing lookup, still gives a row with
// nulls. Payments are summed in a subselect because joining them would multiply the rows; 3 lines
// and 2 payments would come back as 6.
const QString DocumentSql = QStringLiteral(
    "SELECT R.*, IP.*, IP1.*, ACC.*, ACF.*, DLV.*, IT.*, SU.*, SU2.*, SU3.*, SU4.*, PA.*, SD.*, IF1.*, TR.*, "
    "CA.*, WH.*, C.*, GP.*, CM.*, B.*, MD.*, PR.*, CN.*, D.*, D1.*, CPV.*, DS.*, ISL.*, DK.*, VAT.*, SL.*, "
    "DL.*, DP.*, US.*, ISK.*, ITT.*, "
    "(SELECT SUM(PT.PT_VALUE) FROM PAYMENT PT WHERE PT.PT_POS = R.RC_POS AND PT.RC_ID = R.RC_ID) AS PT_VALUE "
    "FROM RECEIPT R "
    "LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID "
    "LEFT OUTER JOIN ITEMSALE ISL ON R.RC_ID = ISL.RC_ID AND R.RC_POS = ISL.IS_POS "
    "LEFT OUTER JOIN ITEMSALEKIND ISK ON ISK.IK_ID = ISL.IS_KIND "
    "LEFT OUTER JOIN ITEMPRICE IP ON ISL.IP_ID = IP.IP_ID "
    "LEFT OUTER JOIN DEPARTMENT DP ON IP.DP_NO = DP.DP_NO "
    "LEFT OUTER JOIN VAT ON ISL.VAT_CODE = VAT.VAT_CODE "
    "LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = ISL.IS_KIND "
    "LEFT OUTER JOIN SELLER SL ON R.SL_ID = SL.SL_ID "
    "LEFT OUTER JOIN DELIVER DL ON R.DLV_ID = DL.DLV_ID "
    "LEFT OUTER JOIN USERS US ON US.USER_ID = R.RC_OPERATOR "
    "LEFT OUTER JOIN ITEMTYPE ITT ON IP.ITT_ID = ITT.ITT_ID "
    "LEFT OUTER JOIN MYDATA MD ON R.RC_ID = MD.RC_ID AND R.RC_POS = MD.RC_POS "
    "LEFT OUTER JOIN PROVIDER PR ON R.RC_ID = PR.RC_ID AND R.RC_POS = PR.RC_POS "
    "LEFT OUTER JOIN ACCOUNT ACC ON R.ACC_ID = ACC.ACC_ID "
    "LEFT OUTER JOIN COUNTRY CN ON ACC.CN_CODE = CN.CN_CODE "
    "LEFT OUTER JOIN ACCOUNT DLV ON R.ACC2_ID = DLV.ACC_ID "
    "LEFT OUTER JOIN ITEM IT ON IP.IT_ID = IT.IT_ID "
    "LEFT OUTER JOIN ACCOUNT SUP ON IT.ACC_ID = SUP.ACC_ID "
    "LEFT OUTER JOIN ACCOUNT FAC ON IT.IT_FACTACCID = FAC.ACC_ID "
    "LEFT OUTER JOIN STOCKUNIT SU ON IT.SU_ID = SU.SU_ID "
    "LEFT OUTER JOIN STOCKUNIT SU2 ON IT.SU2_ID = SU2.SU_ID "
    "LEFT OUTER JOIN STOCKUNIT SU3 ON IT.SU3_ID = SU3.SU_ID "
    "LEFT OUTER JOIN STOCKUNIT SU4 ON IT.SU4_ID = SU4.SU_ID "
    "LEFT OUTER JOIN PAYTYPE PA ON R.PA_ID = PA.PA_ID "
    "LEFT OUTER JOIN SENDTYPE SD ON R.SD_ID = SD.SD_ID "
    "LEFT OUTER JOIN ACCOUNTFIN(R.ACC_ID,:FY_ID) ACF ON ACC.ACC_ID = ACF.ACC_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF1 ON IT.IF1_ID = IF1.IF_ID "
    "LEFT OUTER JOIN TRANSPORT TR ON R.TR_ID = TR.TR_ID "
    "LEFT OUTER JOIN CARD C ON R.RC_CARDNO = C.CD_CODE "
    "LEFT OUTER JOIN CARDMODE CM ON C.CM_ID = CM.CM_ID "
    "LEFT OUTER JOIN RECEIPTPRESENT RP ON R.RC_ID = RP.RC_ID AND R.RC_POS = RP.RC_POS "
    "LEFT OUTER JOIN PRESENT P ON RP.PR_ID = P.PR_ID "
    "LEFT OUTER JOIN BONUS B ON RP.BN_ID = B.BN_ID "
    "LEFT OUTER JOIN CASH CA ON R.CA_POS = CA.CA_POS "
    "LEFT OUTER JOIN WHOUSE WH ON R.WH_ID = WH.WH_ID "
    "LEFT OUTER JOIN DOY D ON ACC.DOY_ID = D.DOY_ID "
    "LEFT OUTER JOIN DOY D1 ON DLV.DOY_ID = D1.DOY_ID "
    "LEFT OUTER JOIN GETPOINTS(C.CD_CODE, 0) GP ON C.CD_CODE = GP.CD_CODE "
    "LEFT OUTER JOIN CPVCODES CPV ON IT.CPV_CODE = CPV.CPV_CODE "
    "LEFT OUTER JOIN ITEMPRICE IP1 ON IP1.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE, 1,0)) "
    "WHERE R.RC_ID = :ID AND R.RC_POS = :RC_POS");

// Lists the payments one by one, since the main document statement carries just their sum as
// PT_VALUE. PAYMENT holds the position in PT_POS, which is matched with :RC_POS. There is no
// :FY_ID to bind here.
const QString DocumentPaymentSql = QStringLiteral(
    "SELECT * FROM PAYMENT PT LEFT OUTER JOIN PAYKIND PK ON PT.PK_ID = PK.PK_ID "
    "LEFT OUTER JOIN PAYMODE PM ON PT.PM_ID = PM.PM_ID "
    "WHERE PT.RC_ID = :ID AND PT.PT_POS = :RC_POS");

// Joins the payments directly, so a receipt with two PAYMENT rows comes back as two rows that
// repeat the receipt and account columns. A receipt without payments still gives a row, with nulls
// in the PT, PK, PM and CC columns.
const QString ReceiptSql = QStringLiteral(
    "SELECT R.*,ACC.*, CC.*, ACF.*,DS.*,PT.*,PK.*, PM.*FROM RECEIPT R "
    "LEFT OUTER JOIN DOCSERIES DS ON R.DS_ID = DS.DS_ID "
    "LEFT OUTER JOIN PAYMENT PT ON R.RC_ID = PT.RC_ID AND R.RC_POS = PT.PT_POS "
    "LEFT OUTER JOIN PAYKIND PK ON PT.PK_ID = PK.PK_ID "
    "LEFT OUTER JOIN PAYMODE PM ON PT.PM_ID = PM.PM_ID "
    "LEFT OUTER JOIN ACCOUNT ACC ON R.ACC_ID = ACC.ACC_ID "
    "LEFT OUTER JOIN CREDITCARD CC ON PT.CC_ID = CC.CC_ID "
    "LEFT OUTER JOIN ACCOUNTFIN(R.ACC_ID,:FY_ID)ACF ON ACC.ACC_ID = ACF.ACC_ID "
    "WHERE R.RC_ID = :ID AND R.RC_POS = :RC_POS");

// CARD is an inner join, unlike the rest: a receipt whose RC_CARDNO matches no card gives no row
// at all. Several RECEIPTPRESENT rows repeat the receipt and card columns.
const QString LoyaltySql = QStringLiteral(
    " SELECT *  FROM RECEIPT R  JOIN CARD C ON R.RC_CARDNO = C.CD_CODE "
    " LEFT OUTER JOIN CASH CA ON R.CA_POS = CA.CA_POS "
    " LEFT OUTER JOIN RECEIPTPRESENT RP ON R.RC_ID = RP.RC_ID AND R.RC_POS = RP.RC_POS "
    " LEFT OUTER JOIN PRESENT P ON RP.PR_ID = P.PR_ID "
    " LEFT OUTER JOIN BONUS B ON RP.BN_ID = B.BN_ID "
    " LEFT OUTER JOIN USERS US ON R.RC_OPERATOR = US.USER_ID "
    " LEFT OUTER JOIN GETPOINTS(C.CD_CODE, 0) GP ON C.CD_CODE= GP.CD_CODE "
    " LEFT OUTER JOIN CARDMODE CM ON C.CM_ID = CM.CM_ID "
    " WHERE R.RC_ID = :ID  AND R.RC_POS = :RC_POS");

// All four feature joins read ITEMFEATURE, so the columns need separate names to be told apart.
// The fragment ends the select list: it has no trailing comma, and its last blank keeps it from
// running into FROM.
const QString FeatureColumns = QStringLiteral(
    "IF1.IF_CODE IF1_CODE, IF1.IF_DESC IF1_DESC, IF2.IF_CODE IF2_CODE, IF2.IF_DESC IF2_DESC, "
    "IF3.IF_CODE IF3_CODE, IF3.IF_DESC IF3_DESC, IF4.IF_CODE IF4_CODE, IF4.IF_DESC IF4_DESC ");

// Relies on the aliases IT and IP from the FROM clause before it. The closing blank is needed
// because a further join or the WHERE is appended directly.
const QString ItemJoins = QStringLiteral(
    "LEFT OUTER JOIN COLOR CL ON IP.IP_COLOR = CL.CL_CODE "
    "LEFT OUTER JOIN STOCKUNIT SU ON IT.SU_ID = SU.SU_ID "
    "LEFT OUTER JOIN ITEMVOLUMERATIO IVR ON IT.IVR_ID = IVR.IVR_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF1 ON IT.IF1_ID = IF1.IF_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF2 ON IT.IF2_ID = IF2.IF_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF3 ON IT.IF3_ID = IF3.IF_ID "
    "LEFT OUTER JOIN ITEMFEATURE IF4 ON IT.IF4_ID = IF4.IF_ID ");

// Adds as IP1 the price row that GETPRICE picks with 1 as its second argument, provided it belongs
// to the same item. If there is none, PRICE2 and DESC2 are null and the item's row stays.
const QString SecondPriceJoin = QStringLiteral(
    "LEFT OUTER JOIN ITEMPRICE IP1 ON IP1.IT_ID = IT.IT_ID "
    "AND IP1.IP_ID =(SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE, 1,0)) ");

// In the item statements :ID is an ITEMPRICE key (IP_ID), not an item key, and neither :RC_POS nor
// :FY_ID occurs.
QString ItemSql(int kind)
{
    // This kind gives a row only when :ID is the very price row GETPRICE picks for its barcode
    // with 0 as second argument. The unit aliases are shifted against the document statement: SU2
    // comes from IVR.IVR_VOL, so IT.SU2_ID lands in SU3, IT.SU3_ID in SU4 and IT.SU4_ID in SU5.
    // ItemJoins has to precede these joins because it defines IVR.
    if (kind == PrintFormKind::ItemLabel)
        return QStringLiteral("SELECT IP.*, IP1.IP_PRICE AS PRICE2, IP1.IT_DESC2 AS DESC2, IT.*, CL.*,IVR.*, "
                              "SU.*,SU2.*,SU3.*,SU4.*,SU5.*,ACC1.ACC_NAME ACC_NAME1, ACC2.ACC_NAME ACC_NAME2,"
                              "IT_STOCKVALUE2, IT_STOCKVALUE3, IT_STOCKVALUE4,")
               + FeatureColumns
               + QStringLiteral("FROM ITEM IT JOIN ITEMPRICE IP ON IT.IT_ID = IP.IT_ID "
                                "AND IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,0,0)) ")
               + ItemJoins + SecondPriceJoin
               + QStringLiteral("LEFT OUTER JOIN ACCOUNT ACC1 ON IT.ACC_ID = ACC1.ACC_ID "
                                "LEFT OUTER JOIN ACCOUNT ACC2 ON IT.IT_FACTACCID = ACC2.ACC_ID "
                                "LEFT OUTER JOIN STOCKUNIT SU2 ON SU2.SU_ID = IVR.IVR_VOL "
                                "LEFT OUTER JOIN STOCKUNIT SU3 ON IT.SU2_ID = SU3.SU_ID "
                                "LEFT OUTER JOIN STOCKUNIT SU4 ON IT.SU3_ID = SU4.SU_ID "
                                "LEFT OUTER JOIN STOCKUNIT SU5 ON IT.SU4_ID = SU5.SU_ID "
                                "WHERE IP.IP_ID =:ID");
    const bool secondPrice = kind == PrintFormKind::ItemLabelAnyRow;
    // Without the second price, constants fill PRICE2 and DESC2 so that both kinds deliver the
    // same column names. The two tests of secondPrice must agree, as IP1 columns without their
    // join make the statement invalid.
    return QStringLiteral("SELECT IP.*, IT.*, CL.*,IVR.*, ")
           + (secondPrice ? QStringLiteral("IP1.IP_PRICE AS PRICE2, IP1.IT_DESC2 AS DESC2,")
                          : QStringLiteral("0 AS PRICE2, '' AS DESC2,"))
           + FeatureColumns + QStringLiteral("FROM ITEM IT JOIN ITEMPRICE IP ON IT.IT_ID = IP.IT_ID ") + ItemJoins
           + (secondPrice ? SecondPriceJoin : QString()) + QStringLiteral("WHERE IP.IP_ID =:ID");
}

} // namespace

QString PrintFormMainSql(int kind)
{
    switch (kind) {
    case PrintFormKind::Document:
    case PrintFormKind::DocumentFeature:
    case PrintFormKind::DocumentGrouped:
        return DocumentSql;
    case PrintFormKind::ItemLabel:
    case PrintFormKind::ItemLabelAnyRow:
    case PrintFormKind::ItemLabelPlain:
        return ItemSql(kind);
    case PrintFormKind::Payment:
        return ReceiptSql;
    case PrintFormKind::Loyalty:
        return LoyaltySql;
    default:
        // An unknown kind yields a null QString, so test the result with isEmpty() before
        // preparing a query.
        return {};
    }
}

// Payment forms get nothing here because ReceiptSql already joins their payments. A new document
// kind has to be added to both switches, or its payments are not fetched.
QString PrintFormPaymentSql(int kind)
{
    switch (kind) {
    case PrintFormKind::Document:
    case PrintFormKind::DocumentFeature:
    case PrintFormKind::DocumentGrouped:
        return DocumentPaymentSql;
    default:
        return {};
    }
}
