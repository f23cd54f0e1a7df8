// The purchase list, journal, open orders and item purchase statistics.
#include "AnalysisHelpers.h"
#include "PartRegistrations.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>

namespace {

// The lines of purchase documents with both kinds, the item and the parties.
QString PurchaseLineJoins()
{
    // Each line must find its document and both kinds, because those joins are inner; the rest are
    // left joins, so a line without a price row, cash desk or supplier still appears with empty
    // columns. DK is the kind of the document and IK the kind of the line. The item is reached
    // only through the price row, so IP must stay before IT, and IT before V. The text ends in a
    // line break so that callers can append further joins directly.
    return QStringLiteral(
        "FROM ITEMSALE I\n"
        "JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS\n"
        "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
        "JOIN DOCKIND IK ON IK.DK_ID = I.IS_KIND\n"
        "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID\n"
        "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
        "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
        "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
        "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
        "LEFT JOIN ACCOUNT ACC2 ON ACC2.ACC_ID = R.ACC2_ID\n"
        "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
        "LEFT JOIN SELLER SLR ON SLR.SL_ID = R.SL_ID\n"
        "LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID\n");
}

// "Κατάσταση Αγορών": one row per purchase document; with a pay-mode column
// one row per payment row of the document.
class TReportPurchase1 final : public TReceiptPrintForm
{
public:
    TReportPurchase1() : TReceiptPrintForm(QStringLiteral("TReportPurchase1"), tr("Κατάσταση Αγορών"), NoParams)
    {
        // The form starts with the text without payments; SetPrmValues puts in the other one when
        // the chosen columns call for it. The fields below are declared once and serve both texts.
        ReportFDS->SetSelectSQL(DocumentSql(false));
        // Both factors come from the kind of the document, and amounts are multiplied by them
        // inside the sums. A document of 124.00 with factors -1 and 1 counts as -124.00, and a
        // factor of 0 takes it out of the total.
        const QString factors = QStringLiteral("*DK.DK_ST_IVF*DK.DK_CANC_F");
        // The order matters: element 0 is read below as the origin of VAT_VALUE and element 1 as
        // that of NET_VALUE.
        m_texts = {(u"SUM(" + HeaderClassSum("RC_TOTFV") + factors + u')').toUtf8(),
                   (u"SUM(" + HeaderClassSum("RC_TOTNV") + factors + u')').toUtf8()};
        // The three amounts are SQL aggregates, while the other origins are plain columns. SQL
        // wants a plain column that is selected beside an aggregate in the GROUP BY, so a further
        // column can split a row but must not be left out of the grouping.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "R.RC_DATE"},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME"},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO"},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδ.Προμηθευτή", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 50, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "VAT_VALUE", .Type = ftBCD, .Size = 2, .Label = "ΦΠΑ", .Origin = m_texts[0].constData(),
             .Sum = true},
            {.Name = "NET_VALUE", .Type = ftBCD, .Size = 2, .Label = "Καθαρή Αξία", .Origin = m_texts[1].constData(),
             .Sum = true},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Συνολ. Αξία",
             .Origin = "SUM(R.RC_VALUE*DK.DK_ST_IVF*DK.DK_CANC_F) AS TOT_VALUE", .Sum = true},
        });
        AddDocumentPartyFields(*ReportFDS);
        // The %1 in Value is a placeholder that stays open here, as in the name and label
        // patterns. Only the factors are appended, so the amounts per VAT class carry the same
        // sign as the totals above.
        AddVatClassFields(*ReportFDS, {.NetName = QStringLiteral("NET_V%1"), .VatName = QStringLiteral("VAT_V%1"),
                                       .NetLabel = "Καθ.Αξία(%1)", .VatLabel = "Αξία ΦΠΑ(%1)",
                                       .Value = QStringLiteral("%1") + factors});
        // These start hidden. The FP columns depend on the month join, which both texts contain,
        // but the PM columns need the payment joins, which is why choosing a pay-mode column has
        // to change the text as well.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_REFDOC", .Size = 25, .Label = "Σχετ. Παρ/κό", .Origin = "R.RC_REFDOC", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 60, .Label = "Αιτιολογία", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 19, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            {.Name = "PM_CODE", .Type = ftSmallint, .Label = "Κωδ. Τρόπος Πληρωμής", .Origin = "PM.PM_CODE",
             .Visible = false},
            {.Name = "PM_DESC", .Size = 29, .Label = "Τρόπος Πληρωμής", .Origin = "PM.PM_DESC", .Visible = false},
        });
    }

protected:
    // The text is chosen before the conditions go into it.
    void SetPrmValues() override
    {
        // The choice depends on the columns as they stand now, so it is repeated at each call and
        // also goes back to the plain text once no pay-mode column is chosen. When another data
        // set is the source, the text of ReportFDS is left alone.
        if (ReportSource() == ReportFDS)
            ReportFDS->SetSelectSQL(DocumentSql(PayModeColumnChosen(Columns)));
        TReceiptPrintForm::SetPrmValues();
    }

private:
    static QString DocumentSql(bool payments)
    {
        // The select list names just one column; the others are described by the origins of the
        // declared fields. FLT1, GRP1 and ORD1 are SQL comments, so the statement is valid even
        // with nothing put there. A condition placed at FLT1 comes before DK.DK_TYPE and therefore
        // has to end in AND. Kinds with a zero DK_ST_IVF are left out, since that factor would
        // turn their amounts into zero. The GROUP and ORDER lines at the end sit inside a comment
        // too, so the database ignores them.
        return QStringLiteral(
                   "SELECT R.RC_DATE FROM RECEIPT R\n"
                   "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n")
               + (payments ? PaymentJoins() : QString())
               + QStringLiteral(
                   "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
                   "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
                   "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
                   "LEFT JOIN ACCOUNT ACC2 ON ACC2.ACC_ID = R.ACC2_ID\n"
                   "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n")
               + MonthJoin()
               + QStringLiteral(
                   "\nWHERE /*FLT1*/ DK.DK_TYPE = 1 AND DK.DK_ST_IVF<>0 AND R.RC_STATE=0\n/*GRP1*/\n/*ORD1*/\n"
                   "/*\nGROUP:RC_DATE,'Σύνολο ημέρας',T,T,F\nORDER:RC_DATE,\nORDER:RC_TIME,\n*/");
    }

    // Owns the UTF-8 bytes behind the two constData() origins declared in the constructor. As a
    // member it keeps those pointers valid for the life of the form; changing or clearing the list
    // later would invalidate them.
    QList<QByteArray> m_texts;
};

// The line columns the journal and the order list share.
void DeclarePurchaseLineFields(TDataSet &data)
{
    // The origins rely on the aliases DS, R and ACC, so the select text of the data set must
    // contain those joins. Both callers build theirs from PurchaseLineJoins and add their own
    // columns after these.
    DeclareFields(data, {
        {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
        {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO"},
        {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE"},
        {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός ", .Origin = "ACC.ACC_CODE"},
        {.Name = "ACC_NAME", .Size = 50, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
    });
}

// "Ημερολόγιο Αγορών": the lines of purchase documents.
class TReportPurchaseJournal final : public TReceiptPrintForm
{
public:
    TReportPurchaseJournal()
        : TReceiptPrintForm(QStringLiteral("TReportPurchaseJournal"), tr("Ημερολόγιο Αγορών"), CashParam)
    {
        // Unlike the purchase list, this does not ask for a nonzero DK_ST_IVF, so documents whose
        // kind has no value factor are listed as well. MonthJoin supplies the FP alias that the
        // hidden month columns read.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT R.RC_DATE ") + PurchaseLineJoins() + MonthJoin()
                                + QStringLiteral("\nWHERE /*FLT1*/ DK.DK_TYPE = 1 AND R.RC_STATE = 0\n/*GRP1*/\n/*ORD1*/\n"
                                                 "/*\nORDER:RC_DATE,Ημερομηνία\nORDER:DS_CODE\nORDER:RC_NO\n*/"));
        DeclarePurchaseLineFields(*ReportFDS);
        // No origin aggregates, so amounts are per document line. The sign is the in factor minus
        // the out factor of the line's kind, times the cancel factor of the document's kind: a
        // quantity of 5 with in 0, out 1 and cancel 1 shows as -5. VAT is the difference of two
        // stored amounts, so 124.00 with a net value of 100.00 gives 24.00 before the factors.
        // IS_GROSS is price times quantity and does not take IS_DISC into account.
        DeclareFields(*ReportFDS, {
            {.Name = "IS_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "I.IS_QUANT * (IK.DK_ST_IQF-IK.DK_ST_OQF) * DK.DK_CANC_F", .Format = "0.q"},
            {.Name = "IS_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία με ΦΠΑ",
             .Origin = "I.IS_VALUE * (IK.DK_ST_IVF-IK.DK_ST_OVF) * DK.DK_CANC_F", .Sum = true},
            {.Name = "IT_CODE", .Size = 25, .Label = "Είδος", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή Είδους", .Origin = "IP.IT_DESC", .Visible = false},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "I.IT_BARCODE", .Visible = false},
            {.Name = "IT_SUPCODE", .Size = 25, .Label = "Κωδικοποίση Προμ.", .Origin = "IT.IT_SUPCODE",
             .Visible = false},
            {.Name = "IT_STOCKPOS", .Size = 15, .Label = "Θέση-Ράφι", .Origin = "IT.IT_STOCKPOS", .Visible = false},
            {.Name = "IS_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ.Αξία",
             .Origin = "I.IS_NETVALUE * (IK.DK_ST_IVF-IK.DK_ST_OVF) * DK.DK_CANC_F", .Visible = false, .Sum = true},
            {.Name = "IS_VATVALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία ΦΠΑ",
             .Origin = "(I.IS_VALUE-I.IS_NETVALUE) * (IK.DK_ST_IVF-IK.DK_ST_OVF) * DK.DK_CANC_F", .Visible = false,
             .Sum = true},
            {.Name = "IS_DISC", .Type = ftBCD, .Size = 2, .Label = "Εκπτ", .Origin = "I.IS_DISC", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "IS_GROSS", .Type = ftBCD, .Size = 2, .Label = "Αξία προ Έκπτωσης",
             .Origin = "I.IS_PRICE * I.IS_QUANT * (IK.DK_ST_IVF-IK.DK_ST_OVF) * DK.DK_CANC_F", .Visible = false,
             .Sum = true},
            {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 19, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            {.Name = "ACC_CODE1", .Size = 15, .Label = "Κωδ. Διανομέα", .Origin = "ACC2.ACC_CODE", .Visible = false},
            {.Name = "ACC_NAME1", .Size = 50, .Label = "Διανομέας", .Origin = "ACC2.ACC_NAME", .Visible = false},
            {.Name = "RC_REFDOC", .Size = 25, .Label = "Σχ. Παραστατικό", .Origin = "R.RC_REFDOC", .Visible = false},
        });
    }

protected:
    void SetPrmValues() override
    {
        TReceiptPrintForm::SetPrmValues();
        // This comes after the base call so that it has the last word on the source. Only
        // ReportFDS is given a select text and fields in this form.
        ReportSrc->SetDataSet(ReportFDS);
    }
};

// "Κατάσταση Παραγγελιών" of the purchase reports: lines of kinds that wait for delivery.
class TReportPurchaseOrder final : public TReceiptPrintForm
{
public:
    TReportPurchaseOrder()
        : TReceiptPrintForm(QStringLiteral("TReportPurchaseOrder"), tr("Κατάσταση Παραγγελιών"), NoParams)
    {
        // ITEMFIN takes the item of the current row as its argument, so its join has to follow
        // those of PurchaseLineJoins, where IT is introduced. The left join keeps order lines for
        // which it returns no row; their IT_REMAIN is then empty. DK_OR_AWF=1 is what narrows the
        // purchase lines to orders.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT R.RC_DATE ") + PurchaseLineJoins()
                                + QStringLiteral("LEFT OUTER JOIN ITEMFIN(IT.IT_ID,:FY_ID,-1) ITF ON ITF.IT_ID = IT.IT_ID\n"
                                                 "WHERE /*FLT1*/ DK.DK_TYPE = 1 AND R.RC_STATE = 0 AND DK.DK_OR_AWF=1\n"
                                                 "/*GRP1*/\n/*ORD1*/\n"
                                                 "/*\nORDER:RC_DATE,Ημερομηνία\nORDER:DS_CODE\nORDER:RC_NO\n*/"));
        DeclarePurchaseLineFields(*ReportFDS);
        // The quantity is taken as it stands on the line, without the in, out and cancel factors
        // that the journal applies, so an ordered 5 shows as 5 whatever the factors of its kind
        // are. IT_REMAIN is the one column read from ITEMFIN.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_POS", .Type = ftInteger, .Label = "Σειριακός", .Origin = "R.RC_POS"},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή Είδους", .Origin = "IP.IT_DESC"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "I.IT_BARCODE"},
            {.Name = "IS_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα", .Origin = "I.IS_QUANT", .Sum = true,
             .Format = "0.q"},
            {.Name = "IT_CODE", .Size = 25, .Label = "Είδος", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_SUPCODE", .Size = 25, .Label = "Κωδικοποίση Προμ.", .Origin = "IT.IT_SUPCODE",
             .Visible = false},
            {.Name = "IT_STOCKPOS", .Size = 15, .Label = "Θέση-Ράφι", .Origin = "IT.IT_STOCKPOS", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "IT_REMAIN", .Type = ftBCD, .Size = 3, .Label = "Υπόλοιπο", .Origin = "ITF.IT_REMAIN",
             .Visible = false},
        });
    }

protected:
    void SetPrmValues() override
    {
        TReceiptPrintForm::SetPrmValues();
        // The ITEMFIN join is a fixed part of the text, so FY_ID is there on each run whether or
        // not the balance column is shown. It is set after the base call, once the conditions have
        // gone into the text, and follows the current working year.
        ReportFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(WorkingFiscalYearId());
        ReportSrc->SetDataSet(ReportFDS);
    }
};

// "Στατιστική Αγορών Ειδών": the purchase lines per item and day.
class TPurchaseItem final : public TReceiptPrintForm
{
public:
    TPurchaseItem()
        : TReceiptPrintForm(QStringLiteral("TPurchaseItem"), tr("Στατιστική Αγορών Ειδών"),
                            ItemParam | BarcodeParam | CashParam | StatisticalParam)
    {
        // These names must match aliases in the joins below; the lower case does no harm, as
        // unquoted SQL names ignore case. The barcode here is that of the price row, whereas the
        // IT_BARCODE column shows the one stored on the line.
        CashColumn = QStringLiteral("CA.CA_NO");
        ItemColumn = QStringLiteral("it.it_code");
        BarcodeColumn = QStringLiteral("ip.it_barcode");
        // Both data sets share these joins, so each FROM clause has to provide the document under
        // the alias R. DK is the kind of the document and DKK that of the line. WHOUSE is joined
        // twice, because a document can name a second warehouse.
        const QString lines = QStringLiteral(
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "JOIN DOCKIND DKK ON DKK.DK_ID = ITS.IS_KIND\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
            "LEFT JOIN WHOUSE WH2 ON WH2.WH_ID = R.WH_ID2\n");
        // The test is on the document's kind in both texts, even where the line's kind gives the
        // factors. The closing line break lets the directives for ReportFDS start on a line of
        // their own.
        const QString where = QStringLiteral(
            "\nWHERE /*FLT1*/ DK.DK_TYPE = 1 AND R.RC_STATE = 0 AND DK.DK_ST_IVF<>0\n/*GRP1*/\n/*ORD1*/\n");
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT R.RC_DATE FROM RECEIPT R\n") + lines + MonthJoin() + where
                                + ItemDayDirectives());
        // Date and factors both come from the document here, so all lines of one document are
        // multiplied by the same factors.
        DeclarePurchaseItemFields(*ReportFDS, QStringLiteral("R"), QStringLiteral("DK"));
        // By statistical date the documents come from HRECEIPT and the
        // factors from the kind of each line.
        HReportFDS->SetSelectSQL(QStringLiteral("SELECT H.RC_DATE FROM HRECEIPT(:DATE1, :DATE2) H\n"
                                                "JOIN RECEIPT R ON R.RC_ID = H.RC_ID AND R.RC_POS = H.RC_POS\n")
                                 + lines + MonthJoin(QStringLiteral("H.RC_DATE")) + where);
        // Dates and times are read from H, matching the H.RC_DATE given to MonthJoin. If the
        // procedure returns 2 February for a document dated 31 January, the row shows February in
        // both its date and its month.
        DeclarePurchaseItemFields(*HReportFDS, QStringLiteral("H"), QStringLiteral("DKK"));
    }

protected:
    // The last buying price reads the fiscal year of the working date: its
    // id goes into the column's expression as a whole number before each run.
    void BeforeBuildReport() override
    {
        // The column is missing from the chosen ones when the user does not show it, and then
        // there is nothing to fill in. The declared column is looked up separately because it
        // still holds the :FY_ID placeholder.
        TReportColumn *cost = FindColumn(Columns, QStringLiteral("IT_COST"));
        const TReportColumn *declared = FindColumn(FieldColumns(), QStringLiteral("IT_COST"));
        // The replacement starts from a copy of the declared text and not from the column's own.
        // With year id 7 the call becomes ITEMCOST (IT.IT_ID,7,NULL,NULL,1,2); on a later run with
        // id 8 the column would no longer contain :FY_ID, so replacing in it would leave the old
        // year in place.
        if (cost && declared)
            cost->ORIGIN = QString(declared->ORIGIN).replace(QStringLiteral(":FY_ID"),
                                                             QString::number(WorkingFiscalYearId()));
    }

private:
    // document: the alias that gives the date and time; kind: the alias of the factors.
    static void DeclarePurchaseItemFields(TDataSet &data, const QString &document, const QString &kind)
    {
        // The origins are passed as plain char pointers, so each text needs a named array that
        // lives until DeclareFields returns. Calling constData() on a temporary would leave a
        // dangling pointer.
        const QByteArray date = (document + QStringLiteral(".RC_DATE")).toUtf8();
        const QByteArray time = (document + QStringLiteral(".RC_TIME")).toUtf8();
        // Only the movement factor follows the kind argument; the cancel factor is always that of
        // the document. With DKK the result is SUM(ITS.IS_QUANT * DKK.DK_ST_IQF * DK.DK_CANC_F) AS
        // TOT_QUANT.
        const QByteArray quantity =
            QStringLiteral("SUM(ITS.IS_QUANT * %1.DK_ST_IQF * DK.DK_CANC_F) AS TOT_QUANT").arg(kind).toUtf8();
        const QByteArray net =
            QStringLiteral("SUM(ITS.IS_NETVALUE * %1.DK_ST_IVF * DK.DK_CANC_F) AS IS_NETVALUE").arg(kind).toUtf8();
        const QByteArray gross = QStringLiteral("SUM(ITS.IS_VALUE * %1.DK_ST_IVF * DK.DK_CANC_F)").arg(kind).toUtf8();
        // Counts only documents that name a second warehouse, with the sign turned round. For 5
        // pieces and factors of 1, TOT_QUANT is 5 and this gives -5; without a second warehouse it
        // gives 0.
        const QByteArray secondStore =
            QStringLiteral("SUM(IIF(R.WH_ID2 IS NOT NULL, -ITS.IS_QUANT,0) *%1.DK_ST_IQF*DK.DK_CANC_F) AS TOT_QUANT2")
                .arg(kind)
                .toUtf8();
        // GEN_COUNTER has no origin, so no SQL expression stands behind it. The origin of IT_COST
        // is not ready to run as declared: BeforeBuildReport must first put the year id in place
        // of :FY_ID.
        DeclareFields(data, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = date.constData()},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "ITS.IT_BARCODE"},
            {.Name = "IT_DESC2", .Size = 39, .Label = "Περιγραφή (Barcode)", .Origin = "IP.IT_DESC2"},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα", .Origin = quantity.constData(),
             .Sum = true},
            {.Name = "IS_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "K. Αξία", .Origin = net.constData(),
             .Sum = true},
            {.Name = "GEN_COUNTER", .Type = ftInteger, .Label = "α/α", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = time.constData(), .Visible = false},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "IT.IT_DESC", .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "ITS.IS_KIND", .Visible = false},
            {.Name = "DK_DESC", .Size = 39, .Label = "Αιτιολογία κίνησης", .Origin = "DKK.DK_DESC", .Visible = false},
            {.Name = "IS_COMMENT", .Size = 39, .Label = "Σχόλιο", .Origin = "ITS.IS_COMMENT", .Visible = false},
            {.Name = "IS_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία", .Origin = gross.constData(),
             .Visible = false, .Sum = true, .Tag = 1024},
            {.Name = "IT_COST", .Type = ftBCD, .Size = 4, .Label = "Τελ.Τιμή Αγοράς",
             .Origin = "(SELECT IT_COST FROM ITEMCOST (IT.IT_ID,:FY_ID,NULL,NULL,1,2) ) ", .Visible = false},
        });
        AddItemGroupFields(data);
        // WH and WH2 are the same table under two aliases, so the field names differ while the
        // column names in the origins repeat. Documents without a second warehouse leave the WH2
        // columns empty.
        DeclareFields(data, {
            {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 19, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            {.Name = "WH_CODE", .Size = 5, .Label = "Κωδ. Α.Χ.1", .Origin = "WH.WH_CODE", .Visible = false},
            {.Name = "WH_DESC", .Size = 29, .Label = "Περιγ. Α.Χ.1", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "WH2_CODE", .Size = 5, .Label = "Κωδ. Α.Χ.2", .Origin = "WH2.WH_CODE", .Visible = false},
            {.Name = "WH2_DESC", .Size = 29, .Label = "Περιγ. Α.Χ.2", .Origin = "WH2.WH_DESC", .Visible = false},
            {.Name = "TOT_QUANT2", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα Α.Χ.2",
             .Origin = secondStore.constData(), .Visible = false},
        });
    }
};

} // namespace

// The form classes are local to this source file, so other code can create them only through these
// entries. Nothing is built at registration: each function creates a new form when it is called
// and hands back a plain pointer. The key repeats the name that the form passes to its base class,
// so a rename has to change both.
void RegisterPurchaseReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportPurchase1"), [] { return new TReportPurchase1; });
    registry.Register(QStringLiteral("TReportPurchaseJournal"), [] { return new TReportPurchaseJournal; });
    registry.Register(QStringLiteral("TReportPurchaseOrder"), [] { return new TReportPurchaseOrder; });
    registry.Register(QStringLiteral("TPurchaseItem"), [] { return new TPurchaseItem; });
}
