// Sales reports by document, line, journal, order, seller and item, and the
// items sold together.
#include "AnalysisHelpers.h"
#include "PartRegistrations.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/text/sqlconditions.h>

namespace {

// The sign of a sales amount of the header's kind.
const QString SalesFactor = QStringLiteral("DK.DK_ST_OVF*DK.DK_CANC_F");

// The net value and the VAT of each of the eight VAT classes, each summed, and their totals.
void AddSalesVatClassFields(TDataSet &data, const QString &factor, bool totals)
{
    // The factor is appended to the amount with a bare multiplication sign, so it has to be a pure
    // product. With SalesFactor the template becomes "%1*DK.DK_ST_OVF*DK.DK_CANC_F"; a factor such
    // as "A+B" would multiply the amount by A only.
    AddVatClassFields(data, {.NetName = QStringLiteral("NET_V%1"), .VatName = QStringLiteral("VAT_V%1"),
                             .NetLabel = "Καθ.Αξία(%1)", .VatLabel = "Αξία ΦΠΑ(%1)",
                             .Value = QStringLiteral("%1*") + factor});
    // The caller passes its own full flag here, so the history list of TReportSales1 gets the VAT
    // class columns but neither of the two totals below.
    if (!totals)
        return;
    TField &vatTotal = data.AddField(QStringLiteral("VAT"), ftBCD, 2);
    vatTotal.SetDisplayLabel(QObject::tr("ΦΠΑ"));
    // As above, the factor follows the text of HeaderClassSum without brackets, so that text has
    // to be an expression that can be multiplied as a whole.
    vatTotal.SetOrigin(HeaderClassSum("RC_TOTFV") + u'*' + factor);
    vatTotal.SetDefaultExpression(QStringLiteral("SUM"));
    TField &netTotal = data.AddField(QStringLiteral("NET_VALUE"), ftBCD, 2);
    netTotal.SetDisplayLabel(QObject::tr("Καθαρή Αξία"));
    netTotal.SetOrigin(HeaderClassSum("RC_TOTNV") + u'*' + factor);
    netTotal.SetDefaultExpression(QStringLiteral("SUM"));
}

// The document list: one row per sales document and payment row.
class TReportSales1 final : public TReceiptPrintForm
{
public:
    // Sets up two sources with nearly the same columns: ReportFDS reads RECEIPT directly,
    // HReportFDS goes through HRECEIPT. The live text starts without the payment joins;
    // SetPrmValues chooses again at each run, when the columns are known.
    TReportSales1()
        : TReceiptPrintForm(QStringLiteral("TReportSales1"), tr("Κατάσταση Πωλήσεων"),
                            CashParam | DaysParam | StatisticalParam)
    {
        ReportFDS->SetSelectSQL(DocumentSql(false));
        DeclareDocumentFields(*ReportFDS, QStringLiteral("R.RC_DATE"), QStringLiteral("R.RC_TIME"), true);
        // HRECEIPT takes the two dates as parameters, and its rows are matched to RECEIPT on RC_ID
        // and RC_POS together. DOCKIND is left joined, but the tests on DK in the WHERE clause
        // drop rows without a kind, so it works as an inner join. Neither MonthJoin nor
        // PaymentJoins is in this text, so no column declared for this dataset may use the aliases
        // FP or PM. The GROUP and ORDER lines stand inside an SQL comment, which the database
        // server passes over.
        HReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT H.RC_DATE FROM HRECEIPT(:DATE1, :DATE2) H\n"
            "JOIN RECEIPT R ON R.RC_ID = H.RC_ID AND R.RC_POS = H.RC_POS\n"
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n")
            + HeaderJoins() + WeekdayJoin(QStringLiteral("H.RC_DATE"))
            + QStringLiteral("\nWHERE /*FLT1*/ DK.DK_TYPE = 2 AND DK.DK_ST_OVF<>0 AND R.RC_STATE=0\n/*GRP1*/\n/*ORD1*/\n"
                             "/*\nGROUP:RC_DATE,'Σύνολο ημέρας',T,T,F\nORDER:RC_DATE\n*/"));
        // Date and time come from H here and from R in the live list, which is why their origins
        // are arguments. The last argument is false to leave out the columns whose joins this text
        // lacks.
        DeclareDocumentFields(*HReportFDS, QStringLiteral("H.RC_DATE"), QStringLiteral("H.RC_TIME"), false);
    }

protected:
    // The text is chosen before the conditions go into it.
    void SetPrmValues() override
    {
        // Only the live text has a variant with payments; the history text stays as the
        // constructor set it. Joining payment rows can repeat a document, so the joins go in only
        // when a payment column calls for them: a document of 100.00 with two payment rows would
        // otherwise add 200.00 to TOT_VALUE. Setting the text anew also gives every run on this
        // source fresh markers, without the conditions of the run before.
        if (ReportSource() == ReportFDS)
            ReportFDS->SetSelectSQL(DocumentSql(PayModeColumnChosen(Columns)));
        TReceiptPrintForm::SetPrmValues();
    }

private:
    // Cash desk, operator, customer, series, seller, warehouse and branch of the header R.
    static QString HeaderJoins()
    {
        // Left joins keep a document that has no customer, seller, series or warehouse; its
        // columns are then null. BRANCH is reached through the warehouse, so WHOUSE has to be
        // joined before it. The seller's alias is SLR here but SL in LineJoins, so column origins
        // can't be copied between the two without changing it. The text ends with a line break, so
        // that the next join can follow directly.
        return QStringLiteral("LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
                              "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
                              "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
                              "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
                              "LEFT JOIN SELLER SLR ON SLR.SL_ID = R.SL_ID\n"
                              "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
                              "LEFT JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID\n");
    }

    // The documents, with their payment rows when payments is set.
    static QString DocumentSql(bool payments)
    {
        // The select list names just the date; the expressions of the other columns are in the
        // origins given by DeclareDocumentFields. A kind whose DK_ST_OVF is 0 is left out, as its
        // amounts would all be multiplied by 0. Text put in at FLT1 stands between WHERE and the
        // first test, so it has to end with AND.
        return QStringLiteral("SELECT R.RC_DATE FROM RECEIPT R\n"
                              "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n")
               + (payments ? PaymentJoins() : QString()) + HeaderJoins() + MonthJoin() + u'\n' + WeekdayJoin()
               + QStringLiteral(
                   "\nWHERE /*FLT1*/ DK.DK_TYPE = 2 AND DK.DK_ST_OVF<>0 AND R.RC_STATE=0\n/*GRP1*/\n/*ORD1*/\n"
                   "/*\nGROUP:RC_DATE,'Σύνολο ημέρας',T,T,F\nORDER:RC_DATE,\nORDER:RC_TIME,\n*/");
    }

    // Declares the columns of both lists, in the order in which they are added. A column outside
    // the full branches may use only aliases that both texts join: R, DK, DW and those of
    // HeaderJoins. One that needs MonthJoin or PaymentJoins belongs in a full branch, or the
    // history query would name an unknown table.
    static void DeclareDocumentFields(TDataSet &data, const QString &date, const QString &time, bool full)
    {
        TField &dateField = data.AddField(QStringLiteral("RC_DATE"), ftDate);
        dateField.SetDisplayLabel(tr("Ημερομηνία"));
        dateField.SetOrigin(date);
        TField &timeField = data.AddField(QStringLiteral("RC_TIME"), ftTime);
        timeField.SetDisplayLabel(tr("Ώρα"));
        timeField.SetOrigin(time);
        // The hour is a whole number, so 14:35 gives 14 and all documents from 14:00 to 14:59
        // share one value.
        if (full)
            DeclareFields(data, {{.Name = "RC_HT", .Type = ftSmallint, .Label = "Ωρα (00-23)",
                                  .Origin = "EXTRACT (HOUR FROM R.RC_TIME)", .Visible = false, .Tag = 16}});
        // CA, DS, ACC, U and SLR all come from HeaderJoins, which both texts contain, so these
        // columns need no branch.
        DeclareFields(data, {
            {.Name = "CA_NO", .Type = ftSmallint, .Label = "αρ.Ταμ", .Origin = "CA.CA_NO"},
            {.Name = "CA_DESC", .Size = 29, .Label = "Ταμείο", .Origin = "CA.CA_DESC"},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "DS_DESC", .Size = 39, .Label = "Πειργραφή Σειράς", .Origin = "DS.DS_DESC", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO"},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδ.Πελάτη", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "ACC_AFM", .Size = 15, .Label = "ΑΦΜ", .Origin = "ACC.ACC_AFM", .Visible = false, .Tag = 16},
            {.Name = "USER_CODE", .Size = 15, .Label = "Χειρ.", .Origin = "U.USER_CODE", .Visible = false, .Tag = 16},
            {.Name = "USER_NAME", .Size = 39, .Label = "Χειριστής", .Origin = "U.USER_NAME", .Visible = false, .Tag = 16},
            {.Name = "RC_DISC", .Type = ftBCD, .Size = 2, .Label = "Έκπτωση", .Origin = "R.RC_DISC", .Visible = false,
             .Sum = true},
            {.Name = "SL_CODE", .Size = 5, .Label = "Πωλ", .Origin = "SLR.SL_CODE", .Visible = false, .Tag = 16},
            {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SLR.SL_DESC", .Visible = false, .Tag = 16},
        });
        // Each amount is multiplied by the two factors of the header's kind: 50.00 with the
        // factors 1 and -1 counts as -50.00, so it lowers the sums.
        AddSalesVatClassFields(data, SalesFactor, full);
        // The origin of TOT_VALUE holds its own SUM and an alias. The alias gives the computed
        // column the name of the field, and the aggregate means that the plain columns selected
        // beside it have to be in the GROUP BY clause, whose place is GRP1.
        DeclareFields(data, {
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Συνολ. Αξία",
             .Origin = "SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE", .Sum = true},
            {.Name = "RC_COMMENT", .Size = 39, .Label = "Αιτιολογία", .Origin = "R.RC_COMMENT", .Visible = false,
             .Tag = 16},
            {.Name = "RC_REFDOC", .Size = 25, .Label = "Σχετ.Παρ/κό", .Origin = "R.RC_REFDOC", .Visible = false,
             .Tag = 16},
            {.Name = "DW_ID", .Type = ftSmallint, .Label = "Ημ.", .Origin = "DW.DW_ID", .Visible = false, .Tag = -1},
            {.Name = "DW_NAME", .Size = 15, .Label = "Ημέρα", .Origin = "DW.DW_NAME", .Visible = false},
        });
        // FP comes from MonthJoin, which only DocumentSql adds.
        if (full)
            DeclareFields(data, {
                {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false,
                 .Tag = -1},
                {.Name = "FP_NAME", .Size = 28, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            });
        // The branch shown is that of the document's warehouse, so a document without a warehouse
        // has none.
        DeclareFields(data, {
            {.Name = "WH_CODE", .Size = 5, .Label = "Α.Χ.", .Origin = "WH.WH_CODE", .Visible = false},
            {.Name = "WH_DESC", .Size = 29, .Label = "Α.Χώρος", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "BR_CODE", .Size = 5, .Label = "Κ.Υποκ.", .Origin = "BR.BR_CODE", .Visible = false},
            {.Name = "BR_DESC", .Size = 29, .Label = "Υποκατάστημα", .Origin = "BR.BR_DESC", .Visible = false},
        });
        // PM exists only when DocumentSql is called with payments set. The two columns are
        // declared from the start but hidden, and the first text has no such join, so
        // PayModeColumnChosen has to answer true as soon as either of them is used; otherwise the
        // query would name a table it doesn't join.
        if (full)
            DeclareFields(data, {
                {.Name = "PM_CODE", .Type = ftSmallint, .Label = "Κωδ. Τρόπος Πληρωμής", .Origin = "PM.PM_CODE",
                 .Visible = false},
                {.Name = "PM_DESC", .Size = 29, .Label = "Τρόπος Πληρωμής", .Origin = "PM.PM_DESC", .Visible = false},
            });
    }
};

// The joins of the line reports: header, lines, both kinds, item, cash desk, operator, customer, series, seller.
QString LineJoins()
{
    // DK is the kind of the header and IK the kind of the line; the sign expressions need both,
    // with the header's alias first in LINESIGN. Lines are matched on RC_ID and RC_POS together.
    // The header is repeated for each of its lines, so a report on these joins has to sum line
    // amounts: a header of 30.00 with three lines would add up to 90.00. ITEM hangs on ITEMPRICE
    // and has to follow it. The closing line break lets callers append further joins or the WHERE
    // clause.
    return QStringLiteral(
        "FROM RECEIPT R\n"
        "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
        "JOIN ITEMSALE I ON R.RC_POS = I.IS_POS AND R.RC_ID = I.RC_ID\n"
        "LEFT JOIN DOCKIND IK ON IK.DK_ID = I.IS_KIND\n"
        "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID\n"
        "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
        "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
        "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
        "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
        "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
        "LEFT JOIN SELLER SL ON SL.SL_ID = R.SL_ID\n");
}

// The sales documents with their lines, one group per document.
class TReportSales2 final : public TReceiptPrintForm
{
public:
    // Fills ReportFDS only; unlike TReportSales1 and TSalesItem, it gives HReportFDS neither a
    // text nor columns.
    TReportSales2()
        : TReceiptPrintForm(QStringLiteral("TReportSales2"), tr("Παραστατικά Πώλησης"), CashParam | DaysParam)
    {
        ResetSourceOnRun = true;
        // The additional joins go between LineJoins and WHERE; IF1 uses the alias IT and DLV the
        // alias R, both from LineJoins. The GROUP line names RC_DOC, a computed column declared
        // below, so renaming that column means changing this text too.
        ReportFDS->SetSelectSQL(
            QStringLiteral("SELECT R.RC_DATE ") + LineJoins()
            + QStringLiteral("LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
                             "LEFT JOIN DELIVER DLV ON DLV.DLV_ID = R.DLV_ID\n")
            + MonthJoin() + u'\n' + WeekdayJoin()
            + QStringLiteral("\nWHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0) AND DK.DK_ST_OVF <> 0\n"
                             "/*GRP1*/\n/*ORD1*/\n/*\nGROUP:RC_DOC,Παραστατικό,T,T,F\n*/"));
        // Quantities and amounts are multiplied by the outgoing minus the incoming factor of the
        // line's kind, then by LINESIGN. With LINESIGN 1, a quantity of 2 gives 2 for the factors
        // 1 and 0, and -2 for 0 and 1. IS_PRICE gets the same sign but isn't totalled, since it is
        // a unit price. RC_DOC joins date, cash desk, time and number into one group key. Its
        // COALESCE matters: a document without a cash desk has a null CA_NO, and one null part
        // would make the whole key null, throwing such documents into one group.
        DeclareFields(*ReportFDS, {
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "IT_CODE", .Size = 15, .Label = "Είδος", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή Είδους", .Origin = "IP.IT_DESC"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "I.IT_BARCODE"},
            {.Name = "IS_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "I.IS_QUANT * (IK.DK_ST_OQF-IK.DK_ST_IQF) * LINESIGN(DK, IK)", .Sum = true, .Format = "0.q"},
            {.Name = "IS_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
             .Origin = "I.IS_VALUE * (IK.DK_ST_OVF-IK.DK_ST_IVF) * LINESIGN(DK, IK)", .Sum = true},
            {.Name = "IS_PRICE", .Type = ftBCD, .Size = 2, .Label = "Τιμή",
             .Origin = "I.IS_PRICE * (IK.DK_ST_OVF-IK.DK_ST_IVF) * LINESIGN(DK, IK)"},
            {.Name = "IS_DISCP", .Type = ftFloat, .Label = "Έκπτωση%", .Origin = "I.IS_DISCP", .Format = "0.v"},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE", .Visible = false},
            {.Name = "RC_DOC", .Size = 60, .Label = "Παραστατικό",
             .Origin = "R.RC_DATE || ' ' || COALESCE(CA.CA_NO, 0) || ' ' || R.RC_TIME || ' ' || R.RC_NO",
             .Visible = false},
            {.Name = "IS_COMM", .Size = 19, .Origin = "CAST('' AS VARCHAR(19))", .Visible = false},
            {.Name = "CA_DESC", .Size = 29, .Label = "Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "SL_CODE", .Size = 5, .Label = "κ.Πωλ.", .Origin = "SL.SL_CODE", .Visible = false},
            {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SL.SL_DESC", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός ", .Origin = "ACC.ACC_CODE", .Visible = false},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME", .Visible = false},
            {.Name = "IS_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία",
             .Origin = "I.IS_NETVALUE * (IK.DK_ST_OVF-IK.DK_ST_IVF) * LINESIGN(DK, IK)", .Visible = false, .Sum = true},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "CA_NO", .Type = ftSmallint, .Label = "Ταμ", .Origin = "CA.CA_NO", .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "I.IS_KIND", .Visible = false},
            {.Name = "RC_KIND", .Type = ftSmallint, .Label = "ΚΚ Παραστ.", .Origin = "R.RC_KIND", .Visible = false},
            {.Name = "IF1_CODE", .Size = 15, .Label = "Κωδ.Κατ-1", .Origin = "IF1.IF_CODE", .Visible = false},
            {.Name = "DLV_CODE", .Size = 15, .Label = "Κωδ. Διανομέα", .Origin = "DLV.DLV_CODE", .Visible = false},
            {.Name = "DLV_DESC", .Size = 39, .Label = "Διανομέας", .Origin = "DLV.DLV_DESC", .Visible = false},
            {.Name = "RC_VEHICLE", .Size = 29, .Label = "Μεταφορικό Μέσο", .Origin = "R.RC_VEHICLE", .Visible = false},
            {.Name = "DW_ID", .Type = ftSmallint, .Label = "Ημ.", .Origin = "DW.DW_ID", .Visible = false, .Tag = -1},
            {.Name = "DW_NAME", .Size = 15, .Label = "Ημέρα", .Origin = "DW.DW_NAME", .Visible = false},
            {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 28, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
        });
    }
};

// The journal of the sales lines.
class TReportSalesJournal final : public TReceiptPrintForm
{
public:
    // Lists the lines by date, series and number with no group directive, so nothing in this text
    // asks for subtotals.
    TReportSalesJournal()
        : TReceiptPrintForm(QStringLiteral("TReportSalesJournal"), tr("Ημερολόγιο Πωλήσεων"), CashParam)
    {
        ResetSourceOnRun = true;
        // There is no test on DK_ST_OVF here, unlike in TReportSales2, so documents whose kind has
        // the factor 0 are also read.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT R.RC_DATE ") + LineJoins()
                                + QStringLiteral("WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0)\n/*GRP1*/\n/*ORD1*/\n"
                                                 "/*\nORDER:RC_DATE,Ημερομηνία\nORDER:DS_CODE,Σειρά\n"
                                                 "ORDER:RC_NO,Παραστατικό\n*/"));
        // Series, number, date and customer are shown at first; the item columns are there but
        // hidden. The code comes from the item, the description from the price row, and the
        // barcode from the sale line itself, so a line without a price row still has its barcode.
        DeclareFields(*ReportFDS, {
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO"},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE"},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός ", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "IS_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "I.IS_QUANT * (IK.DK_ST_OQF-IK.DK_ST_IQF) * LINESIGN(DK, IK)", .Sum = true, .Format = "0.q"},
            {.Name = "IS_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
             .Origin = "SUM(I.IS_VALUE * (IK.DK_ST_OVF-IK.DK_ST_IVF) * LINESIGN(DK, IK)) AS IS_VALUE", .Sum = true},
            {.Name = "CA_DESC", .Size = 29, .Label = "Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "SL_CODE", .Size = 5, .Label = "κ.Πωλ.", .Origin = "SL.SL_CODE", .Visible = false},
            {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SL.SL_DESC", .Visible = false},
            {.Name = "IT_CODE", .Size = 15, .Label = "Είδος", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή Είδους", .Origin = "IP.IT_DESC", .Visible = false},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "I.IT_BARCODE", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "IS_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία",
             .Origin = "I.IS_NETVALUE * (IK.DK_ST_OVF-IK.DK_ST_IVF) * LINESIGN(DK, IK)", .Visible = false, .Sum = true},
            {.Name = "IS_PRICE", .Type = ftBCD, .Size = 2, .Label = "Τιμή",
             .Origin = "SUM(I.IS_PRICE * DK.DK_CANC_F) AS IS_PRICE", .Visible = false},
            {.Name = "IS_DISCP", .Type = ftFloat, .Label = "Έκπτωση%", .Origin = "I.IS_DISCP", .Visible = false},
        });
    }
};

// The open sales orders: kinds that reserve stock.
class TReportSalesOrder final : public TReceiptPrintForm
{
public:
    // Offers none of the standard parameters that the other line reports ask for by flags, and
    // like them fills ReportFDS only.
    TReportSalesOrder()
        : TReceiptPrintForm(QStringLiteral("TReportSalesOrder"), tr("Κατάσταση Παραγγελιών"), NoParams)
    {
        ResetSourceOnRun = true;
        // DK_OR_RSF=1 picks the kinds wanted here. The value factor isn't tested, so an order kind
        // with DK_ST_OVF 0 stays in the list.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT R.RC_DATE ") + LineJoins()
                                + QStringLiteral("WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0) AND DK.DK_OR_RSF=1\n"
                                                 "/*GRP1*/\n/*ORD1*/\n/*\nORDER:RC_DATE,Ημερομηνία\nORDER:DS_CODE\n"
                                                 "ORDER:RC_NO\n*/"));
        // Quantity and net value are taken as stored, without the factors of the kind. A line of 5
        // therefore counts as 5 even when the stock factors of its kind are 0, where the signed
        // expression of the other reports would give 0.
        DeclareFields(*ReportFDS, {
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO"},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE"},
            {.Name = "RC_POS", .Type = ftInteger, .Label = "Σειριακός", .Origin = "R.RC_POS"},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός ", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή Είδους", .Origin = "IP.IT_DESC"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "I.IT_BARCODE"},
            {.Name = "IS_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα", .Origin = "I.IS_QUANT", .Sum = true,
             .Format = "0.q"},
            {.Name = "CA_DESC", .Size = 29, .Label = "Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "IT_CODE", .Size = 15, .Label = "Είδος", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_SUPCODE", .Size = 25, .Label = "Κωδικοποίση Προμ.", .Origin = "IT.IT_SUPCODE",
             .Visible = false},
            {.Name = "IT_STOCKPOS", .Size = 15, .Label = "Θέση-Ράφι", .Origin = "IT.IT_STOCKPOS", .Visible = false},
            {.Name = "IS_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. αξία", .Origin = "I.IS_NETVALUE",
             .Visible = false, .Sum = true},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
        });
    }
};

// Sales by seller and item category 1.
class TReportSalesSeller final : public TReceiptPrintForm
{
public:
    // Totals the sale lines on two levels, seller outside and item category inside, and works out
    // the commission of each seller from the same signed values.
    TReportSalesSeller()
        : TReceiptPrintForm(QStringLiteral("TReportSalesSeller"), tr("Πωλήσεις / Πωλητή"), CashParam)
    {
        ResetSourceOnRun = true;
        // Kinds of type 9 are read as well as type 2, so the totals can differ from those of the
        // other reports here, which take type 2 only. The ORDER lines follow the GROUP lines,
        // seller first and category second, because a group total needs the rows of its group to
        // stand together. Lines without a seller or category are kept by the left joins, with null
        // codes.
        ReportFDS->SetSelectSQL(
            QStringLiteral("SELECT R.RC_DATE ") + LineJoins()
            + QStringLiteral("LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
                             "WHERE /*FLT1*/ DK.DK_TYPE IN (2,9) AND R.RC_STATE IN (0) AND DK.DK_ST_OVF <> 0\n"
                             "/*GRP1*/\n/*ORD1*/\n/*\nGROUP:SL_CODE,'Πωλητής',T,F,F\nGROUP:IF1_CODE,'Kατηγορία',F,F,F\n"
                             "ORDER:SL_CODE\nORDER:IF1_CODE\n*/"));
        // The commission is worked out for each line and then summed: a signed value of 200.00 at
        // 5 percent gives 200.00 * 5 / 100 = 10.00, and a line with a negative value takes its
        // part back. The rate itself is averaged so that it needn't be grouped by. Within one
        // seller all the rows carry the same rate, so the average is that rate; in a row that
        // covers several sellers it is a mean over the lines. Lines without a seller have a null
        // rate and add nothing to the commission.
        DeclareFields(*ReportFDS, {
            {.Name = "SL_CODE", .Size = 5, .Label = "Κωδ.Πωλ.", .Origin = "SL.SL_CODE"},
            {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SL.SL_DESC"},
            {.Name = "IF1_CODE", .Size = 15, .Label = "Κωδ.Κατηγ", .Origin = "IF1.IF_CODE"},
            {.Name = "IF1_DESC", .Size = 39, .Label = "Κατηγορία", .Origin = "IF1.IF_DESC"},
            {.Name = "IS_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "SUM(I.IS_QUANT * (IK.DK_ST_OQF-IK.DK_ST_IQF) * LINESIGN(DK, IK)) AS IS_QUANT", .Sum = true,
             .Format = "0.q", .Tag = 8},
            {.Name = "IS_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
             .Origin = "SUM(I.IS_VALUE * (IK.DK_ST_OVF-IK.DK_ST_IVF) * LINESIGN(DK, IK)) AS IS_VALUE", .Sum = true,
             .Tag = 8},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "IT_CODE", .Size = 15, .Label = "Είδος", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή Είδους", .Origin = "IP.IT_DESC", .Visible = false},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "I.IT_BARCODE", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "I.IS_KIND", .Visible = false},
            {.Name = "SL_COMMITION", .Type = ftBCD, .Size = 2, .Label = "Προμ%",
             .Origin = "AVG(SL.SL_COMMITION) AS SL_COMMITION", .Visible = false},
            {.Name = "SELLERCOMMITION", .Type = ftBCD, .Size = 2, .Label = "Προμήθεια",
             .Origin = "SUM(I.IS_VALUE * (IK.DK_ST_OVF-IK.DK_ST_IVF) * LINESIGN(DK, IK) * SL.SL_COMMITION / 100) AS "
                       "SELLERCOMMITION",
             .Visible = false},
        });
    }
};

// The item sales statistics.
class TSalesItem final : public TReceiptPrintForm
{
public:
    // Sets up a live and a history source that share one column list. The two texts use the alias
    // DK for different things, so DeclareSalesItemFields has separate quantity and value
    // expressions for each.
    TSalesItem()
        : TReceiptPrintForm(QStringLiteral("TSalesItem"), tr("Στατιστική Πωλήσεων Ειδών"),
                            ItemParam | BarcodeParam | CashParam | DaysParam | StatisticalParam)
    {
        // Both texts join CASH as CA, so this column name is valid whichever source the report
        // runs on.
        CashColumn = QStringLiteral("CA.CA_NO");
        ReportFDS->SetSelectSQL(SalesItemSql());
        DeclareSalesItemFields(*ReportFDS, QStringLiteral("R.RC_DATE"), QStringLiteral("R.RC_TIME"), true);
        // Here DK is the kind of the line and DKR that of the header, whereas in SalesItemSql DK
        // is the header's. DKK is the line's kind in both; it repeats the DK join here so that the
        // shared DK_DESC column works on either source. The type is therefore tested on DKR.
        // Month, department, warehouse, supplier and manufacturer aren't joined, which rules out
        // the columns that come from them.
        HReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT H.RC_DATE FROM HRECEIPT(:DATE1, :DATE2) H\n"
            "JOIN RECEIPT R ON R.RC_ID = H.RC_ID AND R.RC_POS = H.RC_POS\n"
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = ITS.IS_KIND\n"
            "LEFT JOIN DOCKIND DKK ON DKK.DK_ID = ITS.IS_KIND\n"
            "LEFT JOIN DOCKIND DKR ON DKR.DK_ID = R.RC_KIND\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n")
            + WeekdayJoin(QStringLiteral("H.RC_DATE"))
            + QStringLiteral("\nWHERE /*FLT1*/ DKR.DK_TYPE = 2 AND R.RC_STATE IN (0)\n/*GRP1*/\n/*ORD1*/\n"));
        DeclareSalesItemFields(*HReportFDS, QStringLiteral("H.RC_DATE"), QStringLiteral("H.RC_TIME"), false);
    }

    static QString SalesItemSql()
    {
        // WHOUSE and ACCOUNT are each joined twice under different aliases: WH and WH2 for the two
        // warehouses of the document, SUPPLIER and FACT for the two accounts of the item.
        // DEPARTMENT depends on IP, the item features and accounts on IT, so those joins have to
        // come first. MonthJoin and WeekdayJoin are set apart by line breaks added here. The
        // output of ItemDayDirectives closes the text, after the last marker.
        return QStringLiteral(
                   "SELECT R.RC_DATE FROM RECEIPT R\n"
                   "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
                   "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
                   "LEFT JOIN DOCKIND DKK ON DKK.DK_ID = ITS.IS_KIND\n"
                   "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
                   "LEFT JOIN DEPARTMENT DP ON DP.DP_NO = IP.DP_NO\n"
                   "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
                   "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
                   "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
                   "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
                   "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
                   "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n")
             + MonthJoin() + u'\n' + WeekdayJoin()
             + QStringLiteral("\nLEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
                              "LEFT JOIN WHOUSE WH2 ON WH2.WH_ID = R.WH_ID2\n"
                              "LEFT JOIN ACCOUNT SUPPLIER ON SUPPLIER.ACC_ID = IT.ACC_ID\n"
                              "LEFT JOIN ACCOUNT FACT ON FACT.ACC_ID = IT.IT_FACTACCID\n"
                              "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0)\n/*GRP1*/\n/*ORD1*/\n")
             + ItemDayDirectives();
    }

private:
    // The full flag has two uses: it picks the sign expressions that fit the aliases of the text,
    // and it lets in the columns whose joins only SalesItemSql has. A new column placed outside
    // these branches has to work on both texts.
    static void DeclareSalesItemFields(TDataSet &data, const QString &date, const QString &time, bool full)
    {
        TField &dateField = data.AddField(QStringLiteral("RC_DATE"), ftDate);
        dateField.SetDisplayLabel(tr("Ημερ/νία"));
        dateField.SetOrigin(date);
        dateField.SetDisplayFormat(QStringLiteral("dd-mm-yy"));
        dateField.SetTag(512);
        // Built from the time argument, so the history source reads H.RC_TIME and the live one
        // R.RC_TIME; 17:45 gives 17.
        TField &hour = data.AddField(QStringLiteral("RC_HOUR"), ftSmallint);
        hour.SetDisplayLabel(tr("Ωρα (00-23)"));
        hour.SetOrigin(QStringLiteral("EXTRACT (HOUR FROM %1)").arg(time));
        DeclareFields(data, {
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "ITS.IT_BARCODE"},
            {.Name = "IT_DESC2", .Size = 39, .Label = "Περιγραφή (Barcode)", .Origin = "IP.IT_DESC2"},
        });
        // Both branches declare the same three names, so the rest of the report needn't know which
        // source is in use. The quantity takes the factor of the line's kind in both, written DKK
        // in the live text and DK in the history text, and LINESIGN gets header then line: (DK,
        // DKK) against (DKR, DK). Exchanging the branches would still name joined tables, so no
        // error would show, but the signs would be taken from the wrong kinds.
        if (full)
            DeclareFields(data, {
                {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
                 .Origin = "SUM(ITS.IS_QUANT*DKK.DK_ST_OQF*LINESIGN(DK, DKK)) AS TOT_QUANT", .Sum = true, .Format = "0.q"},
                {.Name = "IS_DISC", .Type = ftBCD, .Size = 2, .Label = "Έκπτωση", .Origin = "ITS.IS_DISC", .Sum = true},
                {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
                 .Origin = "SUM(ITS.IS_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS TOT_VALUE", .Sum = true, .Tag = 1024},
            });
        else
            DeclareFields(data, {
                {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
                 .Origin = "SUM(ITS.IS_QUANT * DK.DK_ST_OQF * LINESIGN(DKR, DK)) AS TOT_QUANT", .Sum = true,
                 .Format = "0.q"},
                {.Name = "IS_DISC", .Type = ftBCD, .Size = 2, .Label = "Έκπτωση", .Origin = "ITS.IS_DISC", .Sum = true},
                {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
                 .Origin = "SUM(ITS.IS_VALUE * DK.DK_ST_OVF * LINESIGN(DKR, DK)) AS TOT_VALUE", .Sum = true},
            });
        // GEN_COUNTER has no origin, so no expression of the query is named for it here. DK_DESC
        // is read through DKK and so describes the movement of the line, not the document.
        DeclareFields(data, {
            {.Name = "GEN_COUNTER", .Type = ftInteger, .Label = "α/α", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Visible = false},
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC", .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "ITS.IS_KIND", .Visible = false},
            {.Name = "DK_DESC", .Size = 29, .Label = "Αιτιολογία κίνησης", .Origin = "DKK.DK_DESC", .Visible = false},
        });
        // Called for both sources, so the columns it adds may use only aliases found in both
        // texts, such as IT and IF1 to IF4.
        AddItemGroupFields(data);
        DeclareFields(data, {
            {.Name = "DW_ID", .Type = ftSmallint, .Label = "Ημ.", .Origin = "DW.DW_ID", .Visible = false, .Tag = -1},
            {.Name = "DW_NAME", .Size = 15, .Label = "Ημέρα", .Origin = "DW.DW_NAME", .Visible = false},
        });
        // The history columns end here. Below, FP, DP, WH, WH2, SUPPLIER and FACT are used, and
        // none of them is joined in the history text.
        if (!full)
            return;
        // TOT_QUANT2 counts only documents with a second warehouse and turns the sign round: with
        // the factor and LINESIGN both 1, a quantity of 3 gives -3, and 0 when WH_ID2 is null.
        // VAT_DATA goes through MAX so that the rate can be shown without being grouped by. Its
        // name has no alias in front, so joining another table with a column of that name would
        // make it ambiguous.
        DeclareFields(data, {
            {.Name = "VAT_CODE", .Size = 1, .Label = "ΦΠΑ", .Origin = "ITS.VAT_CODE", .Visible = false},
            {.Name = "VAT_DATA", .Type = ftBCD, .Size = 2, .Label = "ΦΠΑ%", .Origin = "MAX(VAT_DATA) AS VAT_DATA",
             .Visible = false},
            {.Name = "IS_DISCP", .Type = ftFloat, .Label = "Έκπτωση%", .Origin = "ITS.IS_DISCP", .Visible = false},
            {.Name = "IS_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία",
             .Origin = "SUM(ITS.IS_NETVALUE*DK.DK_ST_OVF*DK.DK_CANC_F) AS IS_NETVALUE", .Visible = false, .Sum = true},
            {.Name = "DP_NO", .Type = ftSmallint, .Label = "Φορ. Τμήμτα", .Origin = "IP.DP_NO", .Visible = false},
            {.Name = "DP_CODE", .Size = 15, .Label = "Κωδ. (Φορ. Τμήμα)", .Origin = "DP.DP_CODE", .Visible = false},
            {.Name = "FP_NO", .Type = ftSmallint, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 28, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            {.Name = "WH_CODE", .Size = 5, .Label = "Κωδ. Α.Χ.1", .Origin = "WH.WH_CODE", .Visible = false},
            {.Name = "WH_DESC", .Size = 29, .Label = "Περιγ. Α.Χ.1", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "WH2_CODE", .Size = 5, .Label = "Κωδ. Α.Χ.2", .Origin = "WH2.WH_CODE", .Visible = false},
            {.Name = "WH2_DESC", .Size = 29, .Label = "Περιγ. Α.Χ.2", .Origin = "WH2.WH_DESC", .Visible = false},
            {.Name = "TOT_QUANT2", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα Α.Χ.2",
             .Origin = "SUM(IIF(R.WH_ID2 IS NOT NULL, -ITS.IS_QUANT,0) *DKK.DK_ST_OQF*LINESIGN(DK, DKK)) AS TOT_QUANT2",
             .Visible = false},
            {.Name = "IT_SUPCODE", .Size = 25, .Label = "Κωδ/ση Προμηθευτή", .Origin = "IT.IT_SUPCODE",
             .Visible = false},
            {.Name = "IT_FACTORYCODE", .Size = 25, .Label = "Κωδ/ση Κατασκευαστή", .Origin = "IT.IT_FACTORYCODE",
             .Visible = false},
            {.Name = "SUP_CODE", .Size = 15, .Label = "Κωδ. Προμηθευτή", .Origin = "SUPPLIER.ACC_CODE",
             .Visible = false},
            {.Name = "SUP_NAME", .Size = 39, .Label = "Προμηθευτής", .Origin = "SUPPLIER.ACC_NAME", .Visible = false},
            {.Name = "FACT_CODE", .Size = 15, .Label = "Κωδ. Κατασκευαστή", .Origin = "FACT.ACC_CODE",
             .Visible = false},
            {.Name = "FACT_NAME", .Size = 39, .Label = "Κατασκευαστής", .Origin = "FACT.ACC_NAME", .Visible = false},
        });
    }
};

// Documents that hold a chosen item, with all their lines.
class TReportSalewith final : public TReceiptPrintForm
{
public:
    // The base is asked for no standard parameters; the item and barcode ranges are added by hand.
    // SetPrmValues reads them back by the same four names, so a name changed here has to be
    // changed there too.
    TReportSalewith()
        : TReceiptPrintForm(QStringLiteral("TReportSalewith"), tr("Συνοδευτικά πωλήσεων"), NoParams)
    {
        Panel->AddRange(tr("Κωδικός"), QStringLiteral("ITCODE1"), QStringLiteral("ITCODE2"));
        Panel->AddRange(tr("BarCode"), QStringLiteral("BARCODE1"), QStringLiteral("BARCODE2"));
        // The inner query finds the documents that hold the chosen item, and the outer one lists
        // all the lines of those documents. ITEMFLT therefore stands only in the inner query: a
        // document with the items A, B and C, asked for by B, gives three lines, while the same
        // condition outside would leave only B. FLT1 stands in both, and both levels use the same
        // aliases, so one condition text is valid in either. ITEMFLT is followed by a test, so
        // what replaces it has to end with AND.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE FROM RECEIPT R\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE=0 AND R.RC_ID IN (\n"
            "  SELECT R.RC_ID FROM RECEIPT R\n"
            "  JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "  JOIN ITEMSALE ITS ON ITS.RC_ID = R.RC_ID AND ITS.IS_POS = R.RC_POS\n"
            "  LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "  LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "  WHERE /*FLT1*/ /*ITEMFLT*/ DK.DK_TYPE = 2 AND R.RC_STATE=0)\n"
            "/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:RC_DATE,'',T,T,F\nGROUP:RC_POS,'',T,T,F\nGROUP:RC_NO,'',T,T,F\nORDER:RC_DATE,RC_POS,RC_NO,\n*/"));
        // Amounts are shown as stored on the line, without sign factors, and none is marked to be
        // summed. RC_POS is hidden and has no label, but the GROUP and ORDER lines name it, so it
        // has to stay declared. The barcode is the one of the price row, the same column that the
        // barcode range tests.
        DeclareFields(*ReportFDS, {
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO"},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "R.RC_DATE"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "Barcode", .Origin = "IP.IT_BARCODE"},
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "VAT_CODE", .Size = 1, .Label = "ΦΠΑ", .Origin = "IP.VAT_CODE"},
            {.Name = "IS_QUANT", .Type = ftFloat, .Label = "Ποσότητα", .Origin = "ITS.IS_QUANT"},
            {.Name = "IS_NETVALUE", .Type = ftFloat, .Label = "Καθ. Αξία", .Origin = "ITS.IS_NETVALUE"},
            {.Name = "IS_VALUE", .Type = ftFloat, .Label = "Αξία", .Origin = "ITS.IS_VALUE"},
            {.Name = "RC_POS", .Type = ftInteger, .Origin = "R.RC_POS", .Visible = false},
            {.Name = "DS_DESC", .Size = 39, .Label = "Πειργραφή Σειράς", .Origin = "DS.DS_DESC", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "CA_NO", .Type = ftSmallint, .Label = "Ταμ", .Origin = "CA.CA_NO", .Visible = false},
            {.Name = "CA_DESC", .Size = 29, .Label = "Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 39, .Label = "Αιτιολογία", .Origin = "R.RC_COMMENT", .Visible = false},
        });
    }

protected:
    // Replaces the step of TReceiptPrintForm without calling it, so the period has to be handled
    // here. The item ranges are only gathered into m_itemCondition, not added to the general
    // conditions, because those would also limit the outer query. BeforeBuildReport reads the
    // result, so this has to run first.
    void SetPrmValues() override
    {
        Conventions->SetPeriodSubTitle();
        Conventions->AddPeriod(DateColumn);
        // The two calls below add to this string, so without clearing it the ranges of the
        // previous run would still apply.
        m_itemCondition.clear();
        auto text = [this](const char *name) { return ReportPrmFDS->FieldByName(QString::fromLatin1(name)).AsString(); };
        // Codes and barcodes share one string, which later goes into the query as a single
        // bracketed condition.
        AddRangeCondition(m_itemCondition, text("ITCODE1"), text("ITCODE2"), QStringLiteral("IT.IT_CODE"));
        AddRangeCondition(m_itemCondition, text("BARCODE1"), text("BARCODE2"), QStringLiteral("IP.IT_BARCODE"));
    }
    // Puts the item condition into the inner query for one run; AfterReport takes it out again. It
    // calls T_PrintForm directly, passing over any step of TReceiptPrintForm.
    void BeforeBuildReport() override
    {
        T_PrintForm::BeforeBuildReport();
        // Saved before the early return because AfterReport puts this text back in every case;
        // saved later, a run without an item range would restore an empty text or that of an
        // earlier run. It is read after the base call, so any change made there is part of it.
        m_keptSql = ReportFDS->SelectSQL();
        // With no range entered the marker stays in place as a plain SQL comment, and the inner
        // query lets through every document that meets its other tests.
        if (m_itemCondition.trimmed().isEmpty())
            return;
        QString sql = m_keptSql;
        // The brackets hold the condition together should it contain an OR, which binds more
        // loosely than AND. A condition IT.IT_CODE='A1' turns the inner clause into
        // "(IT.IT_CODE='A1') AND DK.DK_TYPE = 2" and so on. The marker is used up by this, so a
        // later run could not replace it in the changed text.
        sql.replace(QStringLiteral("/*ITEMFLT*/"), u'(' + m_itemCondition.trimmed() + QStringLiteral(") AND "));
        ReportFDS->SetSelectSQL(sql);
    }
    // Brings back the text that still has the ITEMFLT marker. Without this the next run would find
    // nothing to replace and would go on selecting by the old item range.
    void AfterReport() override
    {
        T_PrintForm::AfterReport();
        ReportFDS->SetSelectSQL(m_keptSql);
    }

private:
    // Written by SetPrmValues and read by BeforeBuildReport; blank means that no item or barcode
    // range was given.
    QString m_itemCondition;
    // The select text before the item condition went in. It is valid only from BeforeBuildReport
    // to the AfterReport of the same run, so the two have to come in pairs.
    QString m_keptSql;
};

} // namespace

// Each name equals the one that the class hands to its base constructor; the two are separate
// literals and have to be changed together. The entries hold functions, so no report and no query
// text is built until one is called. Each call makes a new object with a bare new and keeps no
// pointer to it, so the object is left to whoever called.
void RegisterSalesReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportSales1"), [] { return new TReportSales1; });
    registry.Register(QStringLiteral("TReportSales2"), [] { return new TReportSales2; });
    registry.Register(QStringLiteral("TReportSalesJournal"), [] { return new TReportSalesJournal; });
    registry.Register(QStringLiteral("TReportSalesOrder"), [] { return new TReportSalesOrder; });
    registry.Register(QStringLiteral("TReportSalesSeller"), [] { return new TReportSalesSeller; });
    registry.Register(QStringLiteral("TSalesItem"), [] { return new TSalesItem; });
    registry.Register(QStringLiteral("TReportSalewith"), [] { return new TReportSalewith; });
}
