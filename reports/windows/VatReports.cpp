// VAT per cash desk, tax departments with their document ranges, weighing
// groups, and the daily sheet of income and expense accounts.
#include "AnalysisHelpers.h"
#include "PartRegistrations.h"
#include "ReceiptPrintBaseForm.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>

#include <QComboBox>

namespace {

// "Ανάλυση ΦΠΑ πωλήσεων": net value and VAT per cash desk.
class TRVATDetailSales final : public TReceiptPrintForm
{
public:
    // Prepares two data sets that give the same columns: one reads RECEIPT directly, the other
    // reaches it through the HRECEIPT procedure for a span of dates. Both are put together from
    // the same join and tail texts, so a change to those reaches both, and each gets its own call
    // of Declare for the parts that differ.
    TRVATDetailSales()
        : TReceiptPrintForm(QStringLiteral("TRVATDetailSales"), tr("Ανάλυση ΦΠΑ πωλήσεων"),
                            CashParam | DaysParam | StatisticalParam)
    {
        // These joins know the receipt as R, so a query that uses the text must give RECEIPT that
        // alias. WHOUSE has to come before BRANCH, because the branch is found through WH.BR_ID.
        // Being left joins, they keep receipts without a customer, seller or warehouse; the kind
        // alone is in effect required, since the WHERE clause tests DK columns and a null there
        // fails the test.
        const QString joins = QStringLiteral(
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN CASH CA ON R.RC_POS = CA.CA_POS\n"
            "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
            "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
            "LEFT JOIN SELLER SLR ON SLR.SL_ID = R.SL_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
            "LEFT JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID\n");
        // Text put in at FLT1 has to end in AND, as a condition follows directly. The markers and
        // the closing block are SQL comments, so the server takes the query with them in place.
        // The block refers to CA_DESC and TOT_VALUE by the names Declare gives them; rename them
        // in both places. Kinds with a zero DK_ST_OVF would add nothing to the sums, yet could
        // bring in rows of zeros.
        const QString tail = QStringLiteral(
            "\nWHERE /*FLT1*/ DK.DK_TYPE = 2 AND DK.DK_ST_OVF<>0 AND R.RC_STATE IN (0)\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:CA_DESC,'Ταμείο ',T,F,F\nCHARTSERIES:TOT_VALUE,BAR,CA_DESC\n*/");
        // The select list names a single column; the expressions of the others stand in the Origin
        // texts that Declare passes on. MonthJoin and WeekdayJoin have to be part of the query,
        // because the month and day columns use the aliases FP and DW, which none of the joins
        // above defines.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT CA.CA_DESC FROM RECEIPT R\n") + joins + MonthJoin() + u'\n'
                                + WeekdayJoin() + tail);
        // The cancel factor DK_CANC_F enters the sums of this query only; the one over HRECEIPT
        // multiplies by DK_ST_OVF alone. Both factor texts begin with an asterisk because Declare
        // pastes them straight behind a value.
        Declare(*ReportFDS, QStringLiteral("*DK.DK_ST_OVF*DK.DK_CANC_F"), QStringLiteral("R.RC_DATE"));
        // A receipt is matched by id and position together; by id alone, receipts of two positions
        // sharing one would be mixed up. The month, the weekday and the date column all take
        // H.RC_DATE here, so a row's date cannot disagree with its month or day name. Change one
        // of the three and the others must follow.
        HReportFDS->SetSelectSQL(QStringLiteral("SELECT CA.CA_DESC FROM HRECEIPT(:DATE1, :DATE2) H\n"
                                                "JOIN RECEIPT R ON R.RC_ID = H.RC_ID AND R.RC_POS = H.RC_POS\n")
                                 + joins + MonthJoin(QStringLiteral("H.RC_DATE")) + u'\n'
                                 + WeekdayJoin(QStringLiteral("H.RC_DATE")) + tail);
        Declare(*HReportFDS, QStringLiteral("*DK.DK_ST_OVF"), QStringLiteral("H.RC_DATE"));
    }

private:
    // Builds the column list for one data set. Only the three sums and the date differ between the
    // two, so those four come from texts made at run time while the rest are literals.
    void Declare(TFIBDataSet &data, const QString &factors, const QString &date)
    {
        // For the direct query the third text reads SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F). The
        // offsets used below rely on the order net, VAT, total, date.
        m_texts.append({(u"SUM(" + HeaderClassSum("RC_TOTNV") + factors + u')').toUtf8(),
                        (u"SUM(" + HeaderClassSum("RC_TOTFV") + factors + u')').toUtf8(),
                        (u"SUM(R.RC_VALUE" + factors + u')').toUtf8(), date.toUtf8()});
        // Four texts are added per call, so the first call finds its own at 0 to 3 and the second
        // at 4 to 7.
        const qsizetype at = m_texts.size() - 4;
        // Hidden columns carry an Origin as well, so the joins behind U, ACC, SLR, WH and BR have
        // to stay although no visible column uses them.
        DeclareFields(data, {
            {.Name = "CA_DESC", .Size = 29, .Label = "Θέση / Ταμείο", .Origin = "CA.CA_DESC"},
            {.Name = "NET_VALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ.Αξία", .Origin = m_texts[at].constData(),
             .Sum = true},
            {.Name = "VAT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία ΦΠΑ", .Origin = m_texts[at + 1].constData(),
             .Sum = true},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία", .Origin = m_texts[at + 2].constData(),
             .Sum = true},
            {.Name = "CA_NO", .Type = ftInteger, .Label = "Θ/Τ", .Origin = "CA.CA_NO", .Visible = false},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = m_texts[at + 3].constData(),
             .Visible = false},
            {.Name = "WH_CODE", .Size = 5, .Label = "Α.Χ.", .Origin = "WH.WH_CODE", .Visible = false},
            {.Name = "WH_DESC", .Size = 29, .Label = "Α.Χώρος", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "CA_FISCNO", .Size = 25, .Label = "Φορ. Στοιχεία", .Origin = "CA.CA_FISCNO", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 60, .Label = "Σχόλιο", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "USER_CODE", .Size = 15, .Label = "Χειρ.", .Origin = "U.USER_CODE", .Visible = false},
            {.Name = "USER_NAME", .Size = 39, .Label = "Χειριστής", .Origin = "U.USER_NAME", .Visible = false},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδ.Πελάτη", .Origin = "ACC.ACC_CODE", .Visible = false},
            {.Name = "ACC_NAME", .Size = 50, .Label = "Πελάτης", .Origin = "ACC.ACC_NAME", .Visible = false},
            {.Name = "SL_CODE", .Size = 5, .Label = "Πωλ", .Origin = "SLR.SL_CODE", .Visible = false},
            {.Name = "SL_DESC", .Size = 23, .Label = "Πωλητής", .Origin = "SLR.SL_DESC", .Visible = false},
            {.Name = "DW_ID", .Type = ftSmallint, .Label = "Ημ.", .Origin = "DW.DW_ID", .Visible = false, .Tag = -1},
            {.Name = "DW_NAME", .Size = 19, .Label = "Ημέρα", .Origin = "DW.DW_NAME", .Visible = false},
            {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 19, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            {.Name = "BR_CODE", .Size = 5, .Label = "Κ.Υποκ.", .Origin = "BR.BR_CODE", .Visible = false},
            {.Name = "BR_DESC", .Size = 39, .Label = "Υποκατάστημα", .Origin = "BR.BR_DESC", .Visible = false},
        });
    }

    // Owns the characters behind the Origin pointers taken with constData, so an entry must not be
    // changed or removed while a declaration may still point at it. Growing the list does no harm:
    // the QByteArray objects may move, but their character buffers stay where they are.
    QList<QByteArray> m_texts;
};

// "Πωλήσεις ανά Φορολογικό Τμήμα": per day, tax department and VAT rate, with
// the first and last document number.
class TReportSalesDepartment final : public TReceiptPrintBaseForm
{
public:
    // The query is written out in full, with its own select list, GROUP BY and ORDER BY, and FLT1
    // is its only marker. A new column therefore means changing the select list, the grouping
    // (unless it is an aggregate) and the declaration together.
    TReportSalesDepartment()
        : TReceiptPrintBaseForm(QStringLiteral("TReportSalesDepartment"), tr("Πωλήσεις ανά Φορολογικό Τμήμα"),
                                NoParams)
    {
        // VAT is the gross sum less the net sum: with both factors 1, a line of 124 gross and 100
        // net gives 24. DS_DESC is part of the grouping, so RC_NO1 and RC_NO2 span the documents
        // of one series description within a day, department and rate. ORDER BY 1,3 counts
        // positions in the select list, date and department text, so a column inserted before them
        // would change the sorting. Lines without a price row or department stay in, under a null
        // department.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE, DP.DP_NO, DP.DP_DESC, ITS.VAT_CODE,\n"
            "SUM(ITS.IS_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE,\n"
            "SUM(ITS.IS_NETVALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_NETVALUE,\n"
            "SUM(ITS.IS_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) - SUM(ITS.IS_NETVALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS VAT_VALUE,\n"
            "ITS.VAT_DATA, DS.DS_DESC, MIN(R.RC_NO) AS RC_NO1, MAX(R.RC_NO) AS RC_NO2\n"
            "FROM RECEIPT R\n"
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN DEPARTMENT DP ON IP.DP_NO = DP.DP_NO\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n") + WeekdayJoin() + QStringLiteral(
            "\nWHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0)\n"
            "GROUP BY R.RC_DATE, DP.DP_NO, DP.DP_DESC, ITS.VAT_CODE, ITS.VAT_DATA, DS.DS_DESC\nORDER BY 1,3"));
        // No Origin ties these to the query, so each Name has to equal a column or alias of its
        // result.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία"},
            {.Name = "DP_NO", .Type = ftInteger, .Label = "Φ.Τ."},
            {.Name = "DP_DESC", .Size = 19, .Label = "Φορολογικό Τμήμα"},
            {.Name = "VAT_CODE", .Size = 1, .Label = "ΦΠΑ"},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Μ. Αξία", .Sum = true, .Format = "0.v"},
            {.Name = "TOT_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία", .Sum = true, .Format = "0.v"},
            {.Name = "VAT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία ΦΠΑ", .Sum = true, .Format = "0.v"},
            {.Name = "VAT_DATA", .Type = ftBCD, .Size = 2, .Label = "ΦΠΑ%"},
            {.Name = "DS_DESC", .Size = 39, .Label = "Παραστατικό"},
            {.Name = "RC_NO1", .Size = 15, .Label = "Από"},
            {.Name = "RC_NO2", .Size = 15, .Label = "Εως"},
        });
    }

protected:
    // The base method is not called, unlike in the other two overrides here; the period is the
    // only condition added. Subtitle and condition use the same two dates, so the printed period
    // is the filtered one.
    void SetPrmValues() override
    {
        const QDate from = ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate();
        const QDate to = ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate();
        SubTitle = PeriodSubTitle(from, to);
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), from, to);
    }
};

// "Πωλήσεις Ειδών ανά Ομάδα Ζύγισης": weighed items by weighing group.
class TReportSalesScaleGroup final : public TReceiptPrintForm
{
public:
    TReportSalesScaleGroup()
        : TReceiptPrintForm(QStringLiteral("TReportSalesScaleGroup"), tr("Πωλήσεις Ειδών ανά Ομάδα Ζύγισης"),
                            ItemParam | CashParam)
    {
        // SQL text that has to fit the aliases of the query below, where CASH is joined as CA.
        CashColumn = QStringLiteral("CA.CA_NO");
        // States the whole parameter row, not just the additions. PLU1 and PLU2 must be spelled
        // alike here, in the range added to the panel and in SetPrmValues, which looks them up by
        // name.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                                "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                                "BARCODE2 VARCHAR(25)", "PLU1 INTEGER", "PLU2 INTEGER"}));
        Panel->AddRange(tr("Μνήμη PLU"), QStringLiteral("PLU1"), QStringLiteral("PLU2"));
        // DOCKIND is joined twice: DK is the kind of the line, HK the kind of the receipt, and
        // LINESIGN in the sums below needs both. The inner join to ITEMFEATURE limits the report
        // to items with a weighing group; although ITEM is a left join, a line without an item has
        // no IF12_ID to match and drops out.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE FROM RECEIPT R\n"
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = ITS.IS_KIND\n"
            "JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "JOIN ITEMFEATURE IF12 ON IT.IF12_ID = IF12.IF_ID\n"
            "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND IF12.IF_TBNO = 12 AND R.RC_STATE = 0\n/*GRP1*/\n/*ORD1*/"));
        // Both totals multiply the line by a factor of its own kind and by LINESIGN, so lines can
        // lower a group: a quantity of 1.250 with factor 1 and sign -1 takes 1.250 off.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE", .Format = "dd-mm-yy"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "ITS.IT_BARCODE"},
            {.Name = "IT_DESC2", .Size = 39, .Label = "Συν. Περιγραφή", .Origin = "IP.IT_DESC2"},
            {.Name = "IF_CODE", .Size = 15, .Label = "Κωδ. Ομ.", .Origin = "IF12.IF_CODE"},
            {.Name = "IF_DESC", .Size = 39, .Label = "Ομάδα", .Origin = "IF12.IF_DESC"},
            {.Name = "IT_WGTM", .Type = ftInteger, .Label = "Μνήμη", .Origin = "IT.IT_WGTM"},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "SUM(ITS.IS_QUANT * DK.DK_ST_OQF * LINESIGN(HK, DK)) AS TOT_QUANT", .Sum = true},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
             .Origin = "SUM(ITS.IS_VALUE * DK.DK_ST_OVF * LINESIGN(HK, DK)) AS TOT_VALUE", .Sum = true},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "CA_NO", .Type = ftInteger, .Label = "Θ/Τ", .Origin = "CA.CA_NO", .Visible = false},
            {.Name = "CA_DESC", .Size = 29, .Label = "Θέση/Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "IT.IT_DESC", .Visible = false},
        });
    }

protected:
    // Adds the scale memory bounds to what the base class has set up from the common parameters.
    void SetPrmValues() override
    {
        TReceiptPrintForm::SetPrmValues();
        const TField &from = ReportPrmFDS->FieldByName(QStringLiteral("PLU1"));
        const TField &to = ReportPrmFDS->FieldByName(QStringLiteral("PLU2"));
        // An empty bound adds no condition, so it is told apart from a typed 0. Both ends are
        // inclusive and independent: 100 and 200 keep 100 to 200, 100 alone keeps 100 and up, and
        // 100 in both keeps that one number. Once a bound is set, items with a null IT_WGTM fail
        // the comparison and disappear.
        if (!from.IsNull())
            AddPrmCondition(QStringLiteral("IT.IT_WGTM >= ") + QString::number(from.AsInteger()));
        if (!to.IsNull())
            AddPrmCondition(QStringLiteral("IT.IT_WGTM <= ") + QString::number(to.AsInteger()));
    }
};

// "Ημερήσιο Φύλλο Λογαριασμών": income and expense documents with their payments.
class TRep2HFS final : public TReceiptPrintForm
{
public:
    TRep2HFS() : TReceiptPrintForm(QStringLiteral("TRep2HFS"), tr("Ημερήσιο Φύλλο Λογαριασμών"), NoParams)
    {
        ComboBox1 = Panel->AddCombo(tr("Λογαριασμοί"), QStringLiteral("ComboBox1"));
        // SetPrmValues goes by position, not by text: 0 is both, 1 income, 2 expenses. Reordering
        // or inserting an entry means changing the parameter values there.
        ComboBox1->addItems({tr("ΕΣΟΔΩΝ / ΕΞΟΔΩΝ"), tr("ΕΣΟΔΩΝ"), tr("ΕΞΟΔΩΝ")});
        ComboBox1->setCurrentIndex(0);
        // The inner join to PAYMENT makes the payment the unit of the result, so a document
        // without payments does not appear. The payment mode and kind are left joins and may be
        // missing. DKTYPE1 and DKTYPE2 have no default in the text and are filled in by
        // SetPrmValues before the query runs.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT DS.DS_CODE FROM RECEIPT R\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
            "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "JOIN PAYMENT P ON P.PT_POS = R.RC_POS AND P.RC_ID = R.RC_ID\n"
            "LEFT JOIN PAYMODE PM ON PM.PM_ID = P.PM_ID\n"
            "LEFT JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID\n"
            "WHERE /*FLT1*/ DK.DK_TYPE IN(:DKTYPE1, :DKTYPE2)\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:RC_DATE,'Ημερομηνία'\n*/"));
        // PT_VALUE counts a payment through the flags of its kind: with flags 1, 0, 0 a payment of
        // 60 counts as 60, with three zeros as 0. CASHV, CARDV and CHECKV split the same sum flag
        // by flag. PT_VALUE1 is the bare sum of payments, without flags or cancel factor.
        DeclareFields(*ReportFDS, {
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO"},
            {.Name = "ACC_NAME", .Size = 50, .Label = "Επωνυμία Λογαριασμού", .Origin = "ACC.ACC_NAME"},
            {.Name = "RC_VALUE", .Type = ftBCD, .Size = 2, .Label = "Συν. Αξία", .Origin = "SUM(R.RC_VALUE * DK.DK_CANC_F)",
             .Sum = true},
            {.Name = "PT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Σ. Πληρωμών",
             .Origin = "SUM(P.PT_VALUE* DK.DK_CANC_F*( PK.PK_CASH_F+PK.PK_CC_F+PK.PK_CHK_F))", .Sum = true},
            {.Name = "PM_DESC", .Size = 29, .Label = "Τρόπος Πληρωμής", .Origin = "PM.PM_DESC"},
            {.Name = "PT_VALUE1", .Type = ftBCD, .Size = 2, .Label = "Αξία Τρ. Πληρ.", .Origin = "SUM(P.PT_VALUE)",
             .Sum = true},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κ. Συναλ.", .Origin = "ACC.ACC_CODE", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 60, .Label = "Αιτιολογία", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "DK_TYPE", .Type = ftSmallint, .Label = "Τύπος", .Origin = "DK.DK_TYPE", .Visible = false},
            {.Name = "PM_CODE", .Size = 5, .Label = "Κωδ. Τρ. Πληρ.", .Origin = "PM.PM_CODE", .Visible = false},
            {.Name = "RC_OPERATOR", .Type = ftInteger, .Label = "Χειρ", .Origin = "R.RC_OPERATOR", .Visible = false},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "R.RC_DATE", .Visible = false},
            {.Name = "CASHV", .Type = ftBCD, .Size = 2, .Label = "Μετρητά",
             .Origin = "SUM(P.PT_VALUE * PK.PK_CASH_F * DK.DK_CANC_F)", .Visible = false, .Sum = true},
            {.Name = "CARDV", .Type = ftBCD, .Size = 2, .Label = "Κάρτες",
             .Origin = "SUM(P.PT_VALUE*PK.PK_CC_F* DK.DK_CANC_F)", .Visible = false, .Sum = true},
            {.Name = "CHECKV", .Type = ftBCD, .Size = 2, .Label = "Πίστωση",
             .Origin = "SUM(P.PT_VALUE*PK.PK_CHK_F*DK.DK_CANC_F)", .Visible = false, .Sum = true},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
        });
    }

    // Created by the constructor through the panel and read again at each run, so the choice may
    // change between runs.
    QComboBox *ComboBox1;

protected:
    void SetPrmValues() override
    {
        TReceiptPrintForm::SetPrmValues();
        // Income documents are of kind type 8, expense documents of type 7.
        const int index = ComboBox1->currentIndex();
        // Both parameters get a value whatever the choice, because the IN list has two fixed
        // places. Index 0 gives 7 and 8, index 1 gives 8 and 8, index 2 gives 7 and 7; a repeated
        // value in IN selects the same rows as a single one.
        ReportFDS->ParamByName(QStringLiteral("DKTYPE1")).SetValue(index == 1 ? 8 : 7);
        ReportFDS->ParamByName(QStringLiteral("DKTYPE2")).SetValue(index == 2 ? 7 : 8);
    }
};

} // namespace

// The only way into these forms from outside, as their classes are local to the file. Each key
// repeats the name the form passes to its base constructor, and the two must stay equal, since a
// window is opened by the key and checked by its object name. The factories return a new form on
// each call and keep no pointer to it.
void RegisterVatReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TRVATDetailSales"), [] { return new TRVATDetailSales; });
    registry.Register(QStringLiteral("TReportSalesDepartment"), [] { return new TReportSalesDepartment; });
    registry.Register(QStringLiteral("TReportSalesScaleGroup"), [] { return new TReportSalesScaleGroup; });
    registry.Register(QStringLiteral("TRep2HFS"), [] { return new TRep2HFS; });
}
