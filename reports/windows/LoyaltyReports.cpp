// The loyalty card reports: the card index per store, the card movements, the
// statement per card and the items bought with each card.
#include "PartRegistrations.h"
#include "ReceiptPrintBaseForm.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>

namespace {

// "Ευρετήριο Καρτών": every card once per store where it has totals, once
// with empty totals when it has none.
class TReportLoycard final : public T_PrintForm
{
public:
    // The base class takes no arguments here, so the name, title, query and field list are all set
    // in this body. The class overrides nothing else, which leaves filtering and printing to
    // T_PrintForm.
    TReportLoycard()
    {
        // Same text as the key used for this form in RegisterLoyaltyReports; change the two
        // together.
        setObjectName(QStringLiteral("TReportLoycard"));
        setWindowTitle(tr("Ευρετήριο Καρτών"));
        // GETPOINTS runs once per card and gives a row for each store with totals, so a card with
        // totals in two stores fills two lines. BRANCH has to come after it, because its join uses
        // GP.CD_POS. The LEFT joins keep a card that has no totals: its GP and B columns are then
        // null. The marks are plain SQL comments, so the statement is valid with nothing put in
        // their place. There is no WHERE before FLT1, so a condition placed there must bring its
        // own.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT * FROM CARD C\n"
            "LEFT JOIN CARDMODE CM ON CM.CM_ID = C.CM_ID\n"
            "LEFT JOIN GETPOINTS(C.CD_CODE, -1) GP ON C.CD_CODE = GP.CD_CODE\n"
            "LEFT JOIN BRANCH B ON B.BR_SN = GP.CD_POS\n"
            "/*FLT1*/\n/*GRP1*/\n/*ORD1*/"));
        // Each Origin carries a table alias because the joined tables share column names: CD_CODE
        // exists in both C and GP, and CM_ID in both C and CM. An Origin may only use an alias
        // that the query above defines: C, CM, GP or B.
        DeclareFields(*ReportFDS, {
            {.Name = "BR_CODE", .Size = 15, .Label = "Κωδ. Κατ.", .Origin = "B.BR_CODE"},
            {.Name = "BR_DESC", .Size = 39, .Label = "Κατάστημα", .Origin = "B.BR_DESC"},
            {.Name = "CD_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "C.CD_CODE"},
            {.Name = "CD_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "C.CD_NAME"},
            {.Name = "CD_FNAME", .Size = 15, .Label = "Πατρώνυμο", .Origin = "C.CD_FNAME", .Visible = false},
            {.Name = "CD_ADDRESS", .Size = 29, .Label = "Διεύθυνση", .Origin = "C.CD_ADDRESS"},
            {.Name = "CD_ZIP", .Size = 7, .Label = "Ταχ.Κωδικός", .Origin = "C.CD_ZIP"},
            {.Name = "CD_AREA", .Size = 19, .Label = "Περιοχή", .Origin = "C.CD_AREA"},
            {.Name = "CD_PHONE1", .Size = 15, .Label = "Τηλέφωνο", .Origin = "C.CD_PHONE1"},
            {.Name = "CD_PHONE2", .Size = 15, .Label = "Τηλέφωνο-2", .Origin = "C.CD_PHONE2", .Visible = false},
            {.Name = "CD_PHONE3", .Size = 15, .Label = "Τηλέφωνο-3", .Origin = "C.CD_PHONE3", .Visible = false},
            {.Name = "CD_EMAIL", .Size = 39, .Label = "e-mail", .Origin = "C.CD_EMAIL", .Visible = false},
            {.Name = "CD_DATE", .Type = ftDate, .Label = "Εγγραφή", .Origin = "C.CD_DATE"},
            {.Name = "CD_JOB", .Size = 29, .Label = "Επάγγελμα", .Origin = "C.CD_JOB", .Visible = false},
            {.Name = "CD_BIRTHDATE", .Type = ftDate, .Label = "Γεννέθλια", .Origin = "C.CD_BIRTHDATE",
             .Visible = false},
            {.Name = "CM_CODE", .Size = 5, .Label = "Κωδ.Κατ. Κάρτας", .Origin = "CM.CM_CODE", .Visible = false},
            {.Name = "CM_DESC", .Size = 39, .Label = "Κατηγορία Κάρτας", .Origin = "CM.CM_DESC", .Visible = false},
            {.Name = "CD_TPOINT1", .Type = ftInteger, .Label = "Υπόλοιπο 1", .Origin = "GP.CD_TPOINT1"},
            {.Name = "CD_TPOINT2", .Type = ftInteger, .Label = "Υπόλοιπο 2", .Origin = "GP.CD_TPOINT2"},
            {.Name = "CD_DEBIT1", .Type = ftInteger, .Label = "Συν. Αγορών 1", .Origin = "GP.CD_DEBIT1"},
            {.Name = "CD_CREDIT1", .Type = ftInteger, .Label = "Συν. Δώρων 1", .Origin = "GP.CD_CREDIT1"},
            {.Name = "CD_DEBIT2", .Type = ftInteger, .Label = "Συν. Αγορών 2", .Origin = "GP.CD_DEBIT2"},
            {.Name = "CD_CREDIT2", .Type = ftInteger, .Label = "Συν. Δώρων 2", .Origin = "GP.CD_CREDIT2"},
            {.Name = "CD_CNT", .Type = ftInteger, .Label = "Επισκεψιμότητα", .Origin = "GP.CD_CNT"},
            {.Name = "CD_SEX", .Size = 1, .Label = "Φύλο", .Origin = "C.CD_SEX"},
        });
    }
};

// "Ημερήσια Κίνηση Καρτών": documents with a card, once per gift handed out.
class TReportLoyJournal final : public TReceiptPrintForm
{
public:
    // NoParams asks for none of the optional parameters, unlike the item report at the end, which
    // asks for two. SetPrmValues is not overridden, so filtering is left entirely to
    // TReceiptPrintForm.
    TReportLoyJournal() : TReceiptPrintForm(QStringLiteral("TReportLoyJournal"), tr("Ημερήσια Κίνηση Καρτών"), NoParams)
    {
        // The inner join to CARD leaves out documents with no card number, since null equals
        // nothing, and those whose number is not in CARD. Gifts are joined with LEFT: a document
        // with three gifts gives three rows, one without gifts gives a single row with empty RP
        // and PR columns. SUBSTRING must cut the text before the cast, because a longer text would
        // not fit in VARCHAR(250) and the query would fail.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE FROM RECEIPT R\n"
            "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "JOIN CARD C ON R.RC_CARDNO = C.CD_CODE\n"
            "LEFT JOIN CARDMODE CM ON CM.CM_ID = C.CM_ID\n"
            "LEFT JOIN BRANCH B ON B.BR_SN = R.RC_POS\n"
            "LEFT JOIN RECEIPTPRESENT RP ON R.RC_ID = RP.RC_ID\n"
            // The gift's text is a text blob: the report groups its first 250 characters.
            "LEFT JOIN (SELECT PR_ID, CAST(SUBSTRING(PR_COMMENT FROM 1 FOR 250) AS VARCHAR(250)) AS PR_COMMENT\n"
            "  FROM PRESENT) PR ON PR.PR_ID = RP.PR_ID\n"
            "/*FLT1*/\n/*GRP1*/\n/*ORD1*/"));
        // The query selects RC_DATE alone, and the other columns are described here by their
        // Origin, so the joins above must supply each alias used: R, B, C, DS, CM, RP and PR. The
        // 250 of PR_COMMENT has to stay equal to the length cut in the query; its Width of 60 is
        // set apart from that length.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "R.RC_DATE"},
            {.Name = "BR_CODE", .Size = 15, .Label = "Κωδ. Κατ.", .Origin = "B.BR_CODE"},
            {.Name = "BR_DESC", .Size = 39, .Label = "Κατάστημα", .Origin = "B.BR_DESC"},
            {.Name = "CD_CODE", .Size = 15, .Label = "Κάρτα", .Origin = "C.CD_CODE"},
            {.Name = "CD_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "C.CD_NAME"},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO"},
            {.Name = "RC_PTDEB", .Type = ftBCD, .Size = 2, .Label = "Πόντοι", .Origin = "R.RC_PTDEB", .Sum = true},
            {.Name = "RC_PTCRED", .Type = ftBCD, .Size = 2, .Label = "Δώρα", .Origin = "R.RC_PTCRED", .Sum = true},
            {.Name = "CM_CODE", .Size = 5, .Label = "Κωδ. Κατ. Κάρτας", .Origin = "CM.CM_CODE"},
            {.Name = "CM_DESC", .Size = 39, .Label = "Κατηγορία Κάρτας", .Origin = "CM.CM_DESC"},
            {.Name = "RP_DESC", .Size = 39, .Label = "Περιγραφή Παροχής", .Origin = "RP.RP_DESC"},
            {.Name = "RC_PTDEB2", .Type = ftBCD, .Size = 2, .Label = "Πόντοι(2)", .Origin = "R.RC_PTDEB2",
             .Visible = false, .Sum = true},
            {.Name = "RC_PTCRED2", .Type = ftBCD, .Size = 2, .Label = "Δώρα (2)", .Origin = "R.RC_PTCRED2",
             .Visible = false, .Sum = true},
            {.Name = "RC_POS", .Type = ftInteger, .Label = "Ταμείο", .Origin = "R.RC_POS", .Visible = false},
            {.Name = "RC_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία", .Origin = "R.RC_VALUE", .Visible = false,
             .Sum = true},
            {.Name = "RC_COMMENT", .Size = 60, .Label = "Αιτιολογία", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "PR_COMMENT", .Size = 250, .Label = "Κείμενο Παροχής", .Origin = "PR.PR_COMMENT", .Visible = false,
             .Width = 60},
        });
    }
};

// "Καρτέλα Κίνησης Καρτών": the statement of each card on a page of its own.
class TReportLoyStatement final : public TReceiptPrintBaseForm
{
public:
    // This form derives from TReceiptPrintBaseForm, not from TReceiptPrintForm as the journal
    // does, and builds its date and card filters itself in SetPrmValues.
    TReportLoyStatement()
        : TReceiptPrintBaseForm(QStringLiteral("TReportLoyStatement"), tr("Καρτέλα Κίνησης Καρτών"), NoParams)
    {
        // The names in this row are a contract with the rest of the class: SetPrmValues looks up
        // DATE1, DATE2, CODE1 and CODE2 by name, and the panel range below is tied to the last
        // two. The 15 characters of the codes match the size of CD_CODE.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                                "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                                "BARCODE2 VARCHAR(25)", "CODE1 VARCHAR(15)", "CODE2 VARCHAR(15)"}));
        Panel->AddRange(tr("Κάρτα"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        // The order is fixed, with no mark for another one, because the grouping set in
        // SetPrmValues breaks on CD_CODE. Sorted by date alone, rows could arrive as card A, B, A,
        // and the statement of A would be split in two. Within a card the rows run by date, while
        // documents of the same day have no set order among themselves. As in the card index, a
        // filter put at FLT1 must bring its own WHERE.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT C.CD_CODE, C.CD_NAME, R.RC_DATE, DS.DS_CODE, R.RC_NO, R.RC_PTDEB, R.RC_PTCRED, R.RC_PTDEB2, "
            "R.RC_PTCRED2\n"
            "FROM RECEIPT R\n"
            "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "JOIN CARD C ON R.RC_CARDNO = C.CD_CODE\n"
            "/*FLT1*/\nORDER BY C.CD_CODE, R.RC_DATE"));
        // No Origin is needed, since the query already lists these nine columns by name; a new
        // field must be added in both places. CD_CODE and CD_NAME are not shown as columns because
        // they repeat on each row of a card, but CD_CODE must stay declared: SetPrmValues looks it
        // up to group by it.
        DeclareFields(*ReportFDS, {
            {.Name = "CD_CODE", .Size = 15, .Label = "Κάρτα", .Visible = false, .Tag = 1},
            {.Name = "CD_NAME", .Size = 39, .Label = "Επωνυμία", .Visible = false, .Tag = 9},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία"},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό"},
            {.Name = "RC_PTDEB", .Type = ftBCD, .Size = 2, .Label = "Πόντοι", .Sum = true},
            {.Name = "RC_PTCRED", .Type = ftBCD, .Size = 2, .Label = "Δώρα", .Sum = true},
            {.Name = "RC_PTDEB2", .Type = ftBCD, .Size = 2, .Label = "Πόντοι(2)", .Visible = false, .Sum = true},
            {.Name = "RC_PTCRED2", .Type = ftBCD, .Size = 2, .Label = "Δώρα (2)", .Visible = false, .Sum = true},
        });
    }

protected:
    // Turns the parameter row into the filter, the grouping and the subtitle. It does not call the
    // inherited version, so a new parameter of this report has to be applied here.
    void SetPrmValues() override
    {
        const QDate from = ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsDate();
        const QDate to = ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsDate();
        // The alias R must match the one in the query. This helper takes the column first and the
        // bounds after it, the reverse of AddPrmRange below.
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), from, to);
        // Here the column comes last. All three arguments are strings, so a wrong order would
        // still compile. The codes stay text, which keeps leading zeros: "0012" does not become
        // 12.
        AddPrmRange(ReportPrmFDS->FieldByName(QStringLiteral("CODE1")).AsString(),
                    ReportPrmFDS->FieldByName(QStringLiteral("CODE2")).AsString(), QStringLiteral("C.CD_CODE"));
        // Level 1 ties this call to the next one, so both must name the same level. The rows must
        // already arrive sorted by this field, which the ORDER BY of the query ensures.
        SetGroupField(&ReportFDS->FieldByName(QStringLiteral("CD_CODE")), 1);
        SetGroupOptions(1, true, tr("Σύνολο"), false);
        // Both dates go into one arg call, so %1 and %2 are filled in a single pass and a
        // translation may put them in another order.
        SubTitle = tr("Χρονική περίοδος %1 - %2")
                       .arg(ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).AsString(),
                            ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).AsString());
    }
};

// "Πωλήσεις Ειδών / Κάρτα Μέλους": the items bought with each card.
class TReportLoyStatement2 final : public TReceiptPrintForm
{
public:
    // The two flags are joined with a bitwise OR and ask the base form for both the item and the
    // barcode parameters, which have their columns in the row below.
    TReportLoyStatement2()
        : TReceiptPrintForm(QStringLiteral("TReportLoyStatement2"), tr("Πωλήσεις Ειδών / Κάρτα Μέλους"),
                            ItemParam | BarcodeParam)
    {
        // This runs after the base constructor, so it is this row that stands in the end. It must
        // therefore hold the date, item and barcode columns as well as the card range. The card
        // columns are CDCODE1 and CDCODE2 here, not CODE1 and CODE2 as in the statement.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                                "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                                "BARCODE2 VARCHAR(25)", "CDCODE1 VARCHAR(15)", "CDCODE2 VARCHAR(15)"}));
        Panel->AddRange(tr("Κάρτα"), QStringLiteral("CDCODE1"), QStringLiteral("CDCODE2"));
        // DOCKIND is joined twice: DK is the kind of the line, HK the kind of its document, and
        // LINESIGN below needs both. Lines with no price or item entry are kept, with those
        // columns empty. FLT1 stands before fixed conditions, so text put there must end with AND,
        // and an OR inside it needs brackets. A line whose kind has DK_ST_OVF = 0 is left out
        // altogether, so its quantity is not counted either. The closing block is a comment to the
        // server; it carries the default fields, groups, order and chart series.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT C.CD_CODE FROM ITEMSALE ITS\n"
            "JOIN RECEIPT R ON R.RC_ID = ITS.RC_ID AND R.RC_POS = ITS.IS_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = ITS.IS_KIND\n"
            "JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN VAT V ON V.VAT_ID = IT.VAT_ID\n"
            "JOIN CARD C ON C.CD_CODE = R.RC_CARDNO\n"
            "LEFT JOIN CARDMODE CM ON CM.CM_ID = C.CM_ID\n"
            "LEFT JOIN BRANCH B ON B.BR_SN = R.RC_POS\n"
            "WHERE /*FLT1*/ DK.DK_TYPE = 2 AND R.RC_STATE IN (0) AND DK.DK_ST_OVF <> 0 AND R.RC_CARDNO IS NOT NULL\n"
            "/*GRP1*/\n/*ORD1*/\n"
            "/*\nFIELD:RC_DATE,'Ημερομηνία',12\nFIELD:GEN_COUNTER,'αα',5\nGROUP:CD_CODE,'Σύνολο κάρτας',T,T,T\n"
            "GROUP:IP.IT_BARCODE,'Είδος',F,F,F\nORDER:IP.IT_BARCODE,ASC,\nCHARTSERIES:TOT_QUANT,BAR,CD_CODE\n"
            "CHARTSERIES:TOT_VALUE,BAR,CD_CODE\n*/"));
        // The totals are signed sums: if LINESIGN gives 1, three pieces with factor 1 and one
        // piece with factor -1 make 3 - 1 = 2. Quantity uses DK_ST_OQF and the two values
        // DK_ST_OVF. The name after AS must equal the field's Name, and the chart series use it
        // too. In SQL a plain column selected beside a SUM must also be grouped, so adding RC_DATE
        // splits a card's total for an item by day.
        DeclareFields(*ReportFDS, {
            {.Name = "BR_CODE", .Size = 15, .Label = "Κωδ. Κατ.", .Origin = "B.BR_CODE"},
            {.Name = "BR_DESC", .Size = 39, .Label = "Κατάστημα", .Origin = "B.BR_DESC"},
            {.Name = "CD_CODE", .Size = 15, .Label = "Κωδ.Κάρτας", .Origin = "C.CD_CODE"},
            {.Name = "CD_NAME", .Size = 39, .Label = "Επωνυμία κάρτας", .Origin = "C.CD_NAME"},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "IP.IT_BARCODE"},
            {.Name = "IT_DESC2", .Size = 39, .Label = "Περιγραφή (Barcode)", .Origin = "IP.IT_DESC2"},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "SUM(ITS.IS_QUANT * DK.DK_ST_OQF * LINESIGN(HK, DK)) AS TOT_QUANT", .Sum = true},
            {.Name = "TOT_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ.Αξία",
             .Origin = "SUM(ITS.IS_NETVALUE * DK.DK_ST_OVF * LINESIGN(HK, DK)) AS TOT_NETVALUE", .Sum = true},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία",
             .Origin = "SUM(ITS.IS_VALUE * DK.DK_ST_OVF * LINESIGN(HK, DK)) AS TOT_VALUE", .Sum = true},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "IT.IT_DESC", .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "ITS.IS_KIND", .Visible = false},
            {.Name = "DK_DESC", .Size = 39, .Label = "Αιτιολογία κίνησης", .Origin = "DK.DK_DESC", .Visible = false},
            {.Name = "VAT_CODE", .Size = 5, .Label = "ΦΠΑ", .Origin = "V.VAT_CODE", .Visible = false},
            {.Name = "VAT_DATA", .Type = ftBCD, .Size = 2, .Label = "ΦΠΑ%", .Origin = "V.VAT_DATA", .Visible = false},
            {.Name = "CD_EXPDATE", .Type = ftDate, .Label = "Ημερομηνία Ισχύος", .Origin = "C.CD_EXPDATE",
             .Visible = false},
            {.Name = "CM_CODE", .Size = 5, .Label = "Κωδ.Κατ. Κάρτας", .Origin = "CM.CM_CODE", .Visible = false},
            {.Name = "CM_DESC", .Size = 39, .Label = "Κατηγορία Κάρτας", .Origin = "CM.CM_DESC", .Visible = false},
        });
    }

protected:
    void SetPrmValues() override
    {
        // The inherited version applies the parameters this form shares with its base. Without
        // this call only the card range below would be set here.
        TReceiptPrintForm::SetPrmValues();
        // Adds the card range to what the base has set. C.CD_CODE must use the alias of CARD in
        // the query, and again the column is the last argument.
        AddPrmRange(ReportPrmFDS->FieldByName(QStringLiteral("CDCODE1")).AsString(),
                    ReportPrmFDS->FieldByName(QStringLiteral("CDCODE2")).AsString(), QStringLiteral("C.CD_CODE"));
    }
};

} // namespace

// The report classes sit in an unnamed namespace, so other source files cannot name them and reach
// them through this function. Registering builds no form: each lambda creates a new one whenever
// it is called and keeps no pointer to it, so the receiver of the pointer has to see to its
// lifetime.
void RegisterLoyaltyReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportLoycard"), [] { return new TReportLoycard; });
    // For this form and the two below, the key repeats the name passed to the base constructor;
    // keep each pair equal when renaming.
    registry.Register(QStringLiteral("TReportLoyJournal"), [] { return new TReportLoyJournal; });
    registry.Register(QStringLiteral("TReportLoyStatement"), [] { return new TReportLoyStatement; });
    registry.Register(QStringLiteral("TReportLoyStatement2"), [] { return new TReportLoyStatement2; });
}
