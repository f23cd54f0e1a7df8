// Seller commissions, the daily sheet of collections and payments, the
// collections per cash desk and the store's financial picture.
#include "CollectionReports.h"

#include "AnalysisHelpers.h"
#include "PartRegistrations.h"
#include "ReceiptPrintBaseForm.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <framework/recordforms/ProjClss.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QCoreApplication>

namespace {

// PeriodCaseSql numbers these names by position, entry 0 becoming period 1, so they must stay in
// calendar order. The list is a function-local static: it is built on the first call and later
// calls return a reference to the same object.
const QStringList &QuarterNames()
{
    static const QStringList names{QStringLiteral("Α Τρίμηνο"), QStringLiteral("Β Τρίμηνο"),
                                   QStringLiteral("Γ Τρίμηνο"), QStringLiteral("Δ Τρίμηνο")};
    return names;
}

// Same contract as QuarterNames, with entry 0 for January and February. Six names with a size of 2
// cover months 1 to 12; with one name fewer, November and December would fall to the ELSE text of
// PeriodCaseSql.
const QStringList &TwoMonthNames()
{
    static const QStringList names{QStringLiteral("Α Δίμηνο"), QStringLiteral("Β Δίμηνο"), QStringLiteral("Γ Δίμηνο"),
                                   QStringLiteral("Δ Δίμηνο"), QStringLiteral("Ε Δίμηνο"), QStringLiteral("ΣΤ Δίμηνο")};
    return names;
}

// Builds an SQL expression that turns the month of a date into a period name by integer division.
// Quarters use offset 2 and size 3: March gives (3 + 2) / 3 = 1, April (4 + 2) / 3 = 2, December
// (12 + 2) / 3 = 4. Two-month periods use offset 1 and size 2: February gives (2 + 1) / 2 = 1,
// March (3 + 1) / 2 = 2. The offset has to be size - 1, or the first months would land in period
// 0, which has no WHEN.
QString PeriodCaseSql(const QString &dateColumn, int offset, int size, const QStringList &names)
{
    // The names differ in length, so TRIM takes off blanks that may pad the shorter ones in the
    // CASE result. A padded name would not match its plain text.
    QString sql = QStringLiteral("TRIM(CASE ((EXTRACT(MONTH FROM %1) + %2) / %3)").arg(dateColumn).arg(offset).arg(size);
    // WHEN counts from 1 while the list counts from 0. Each name is put between single quotes as
    // it stands, so the lists must not hold an apostrophe.
    for (int i = 0; i < names.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(i + 1).arg(names.at(i));
    // A NULL date matches no WHEN and ends up here, so its rows are grouped under a visible text
    // instead of a blank name.
    return sql + QStringLiteral(" ELSE 'ΛΑΘΟΣ' END)");
}

// column IN (the numbers of field) when the field is not empty; anything but
// whole numbers separated by commas ends the run with a message.
void AddNumberListCondition(TReportFormBase &form, const QString &field, const QString &column)
{
    // The text comes from the parameter row, where the edit or a selector left it. Blank text
    // returns without a condition, because an empty IN () is not valid SQL.
    const QString text = form.ReportPrmFDS->FieldByName(field).AsString();
    if (text.trimmed().isEmpty())
        return;
    // The condition is made from the text ParseNumberList writes to numbers, not from what was
    // typed. The code after the check counts on ShowErrorAbort not returning: otherwise the
    // condition would be added for a list that was refused.
    QString numbers;
    if (!ParseNumberList(text, numbers))
        ShowErrorAbort(QCoreApplication::translate("ReportWindows",
                                                   "Η λίστα \"%1\" δέχεται μόνο ακέραιους αριθμούς χωρισμένους με κόμμα.")
                           .arg(text));
    form.AddPrmCondition(column + QStringLiteral(" IN (") + numbers + u')');
}

// A value x of a line "with I": sales kinds add it, purchase-type kinds subtract it,
// each signed by its document (HK) as the totals sign it.
QString SignedLine(const QString &value)
{
    // Both %1 marks receive the same value, which is not put in brackets: pass a column or a
    // product. With a sum such as A+B the factors would multiply B alone. For a value of 100 and a
    // line sign of 1, a kind with DK_ST_OVF 1 and DK_ST_IVF 0 gives 100, and one with the two
    // factors swapped gives -100.
    return WithDocumentSigns(QStringLiteral("SUM((%1*DK.DK_ST_OVF*LINESIGN(HK, DK))-(%1*DK.DK_ST_IVF*LINESIGN(HK, DK)))")
                             .arg(value));
}

// "Προμήθειες πωλητών": sales per seller with the seller's general commission
// and the commission of the item's category.
class TSalesCommition final : public TReceiptPrintForm
{
public:
    // Sets up the window first and the report query after it, since the configured category table
    // (m_group) shapes the label, the category selector and the report's join alike. The amounts
    // are built as SQL texts by SignedLine and handed to DeclareFields as column origins, so the
    // server works out the commissions and no loop here touches them.
    TSalesCommition()
        : TReceiptPrintForm(QStringLiteral("TSalesCommition"), tr("Προμήθειες πωλητών"), ItemParam | CashParam)
    {
        CashColumn = QStringLiteral("CA.CA_NO");
        // The parameter row must offer a column for each edit bound to it: SELLER and ITEMGROUP
        // are the fields of the two edits added below and are read back by name in SetPrmValues.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                                "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                                "BARCODE2 VARCHAR(25)", "SELLER VARCHAR(255)",
                                                "ITEMGROUP VARCHAR(255)"}));
        SellerEdit = Panel->AddEdit(tr("Πωλητές"), QStringLiteral("SELLER"), 200);
        ItemGroupEdit = Panel->AddEdit(tr("Κατηγορίες"), QStringLiteral("ITEMGROUP"), 200);
        // The setting is clamped to 1..4 because the number becomes part of a column name,
        // IT.IF1_ID to IT.IF4_ID. A setting of 0 is used as 1 and a setting of 9 as 4. It has to
        // be read before the label and the two queries that use it.
        m_group = qBound(1, GetAppInfoInt(QStringLiteral("SELLERSALES_GROUP"), 1), 4);
        // LastLabel() is taken right after the category edit is added, so it is that edit's label.
        // Adding another edit between the two would rename the wrong one.
        LabelCategoryTable(*Panel->LastLabel());
        for (TDBEdit *edit : {SellerEdit, ItemGroupEdit}) {
            edit->setToolTip(tr("Διπλό κλικ για επιλογή"));
            edit->installEventFilter(this);
        }
        SellerFDS->SetName(QStringLiteral("SellerFDS"));
        SellerFDS->SetTransaction(IBTransaction1.get());
        // In SQL, joining text with NULL gives NULL; COALESCE keeps a seller without a description
        // in the list as its code in brackets, for example "(07) ".
        SellerFDS->SetSelectSQL(
            QStringLiteral("SELECT SL_ID, '(' || TRIM(SL_CODE) || ') ' || COALESCE(SL_DESC, '') AS SELLER FROM SELLER "
                           "ORDER BY SL_CODE"));
        ITFFDS->SetName(QStringLiteral("ITFFDS"));
        ITFFDS->SetTransaction(IBTransaction1.get());
        // IF_TBNO picks the one category table in use, the same m_group that chooses the item
        // column in the report query. If the two differed, the ids picked here would not match the
        // ITF rows of the report.
        ITFFDS->SetSelectSQL(QStringLiteral("SELECT IF_ID, '(' || TRIM(IF_CODE) || ') ' || COALESCE(IF_DESC, '') "
                                            "AS ITEMGROUP FROM ITEMFEATURE WHERE IF_TBNO = %1 ORDER BY IF_CODE")
                                 .arg(m_group));
        ReportFDS->SetSelectSQL(
            QStringLiteral(
                "SELECT SL.SL_CODE FROM ITEMSALE ITS\n"
                "JOIN RECEIPT R ON R.RC_ID = ITS.RC_ID AND R.RC_POS = ITS.IS_POS\n"
                "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
                "LEFT JOIN DOCKIND DK ON DK.DK_ID = ITS.IS_KIND\n"
                "LEFT JOIN DOCKIND HK ON HK.DK_ID = R.RC_KIND\n"
                "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = ITS.IP_ID\n"
                "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
                "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
                "LEFT OUTER JOIN ITEMFEATURE ITF ON IT.IF%1_ID = ITF.IF_ID\n"
                "LEFT JOIN SELLER SL ON SL.SL_ID = ITS.SL_ID\n"
                "LEFT JOIN SALESCOMMITION SC ON SL.SL_ID = SC.SL_ID AND SC.IF_ID = ITF.IF_ID\n"
                "WHERE /*FLT1*/ DK.DK_TYPE IN (2,9) AND R.RC_STATE IN (0)\n/*GRP1*/\n/*ORD1*/\n"
                "/*\nFIELD:RC_DATE,'Ημερομηνία',12\nFIELD:GEN_COUNTER,'αα',5\nGROUP:SL_CODE,'Σύνολο πωλητή',T,F,F\n"
                "CHARTSERIES:TOT_QUANT,BAR,RC_DATE\nCHARTSERIES:TOT_VALUE,BAR,RC_DATE\n"
                "CHARTSERIES:NET_VALUE,BAR,RC_DATE\nCHARTSERIES:TOT_TOT_COMM,BAR,RC_DATE\n"
                "CHARTSERIES:TOT_NET_COMM,BAR,RC_DATE\nCHARTSERIES:GRP_TOT_COMM,BAR,RC_DATE\n"
                "CHARTSERIES:GRP_NET_COMM,BAR,RC_DATE\n*/")
                .arg(m_group));
        // Origin is a plain character pointer into these arrays, so they are named locals that
        // live through the DeclareFields call below.
        const QByteArray net = SignedLine(QStringLiteral("ITS.IS_NETVALUE")).toUtf8();
        // Rates are percentages, hence the 0.01: a net value of 200 at a rate of 5 gives 200 * 5 *
        // 0.01 = 10. The whole product goes through SignedLine, so a return takes back its
        // commission along with its turnover.
        const QByteArray netComm = SignedLine(QStringLiteral("ITS.IS_NETVALUE*SL.SL_COMMITION*0.01")).toUtf8();
        const QByteArray gross = SignedLine(QStringLiteral("ITS.IS_VALUE")).toUtf8();
        const QByteArray grossComm = SignedLine(QStringLiteral("ITS.IS_VALUE*SL.SL_COMMITION*0.01")).toUtf8();
        // These two use the category rate SC_COMMITION instead of the seller's own rate. Mind
        // which field takes which: GRP_TOT_COMM shows the product on the net value and
        // GRP_NET_COMM the one on the gross value.
        const QByteArray groupNet = SignedLine(QStringLiteral("ITS.IS_NETVALUE*SC.SC_COMMITION*0.01")).toUtf8();
        const QByteArray groupGross = SignedLine(QStringLiteral("ITS.IS_VALUE*SC.SC_COMMITION*0.01")).toUtf8();
        // The rates are declared as AVG and the desk number and VAT rate as MAX, so they are
        // aggregates like the sums and do not split the groups. In a group of one seller all lines
        // carry the same SL_COMMITION, so AVG returns that rate; in a group of several sellers it
        // is an average over lines, not weighted by turnover.
        DeclareFields(*ReportFDS, {
            {.Name = "SL_CODE", .Size = 5, .Label = "Πωλ.", .Origin = "SL.SL_CODE"},
            {.Name = "SL_DESC", .Size = 23, .Label = "Πωλητής", .Origin = "SL.SL_DESC"},
            {.Name = "SL_COMMITION", .Type = ftBCD, .Size = 2, .Label = "% Προμ", .Origin = "AVG(SL.SL_COMMITION)"},
            {.Name = "NET_VALUE", .Type = ftBCD, .Size = 2, .Label = "Τζίρος", .Origin = net.constData(),
             .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "TOT_NET_COMM", .Type = ftBCD, .Size = 2, .Label = "Προμήθ.Τζ", .Origin = netComm.constData(),
             .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "SC_COMMITION", .Type = ftBCD, .Size = 2, .Label = "%Προμ/Κατ.", .Origin = "AVG(SC.SC_COMMITION)",
             .Visible = false},
            {.Name = "TOT_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα",
             .Origin = "SUM((ITS.IS_QUANT*DK.DK_ST_OQF*LINESIGN(HK, DK))-(ITS.IS_QUANT*DK.DK_ST_IQF*LINESIGN(HK, DK)))",
             .Visible = false, .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Τζίρος Μικτ", .Origin = gross.constData(),
             .Visible = false, .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "TOT_TOT_COMM", .Type = ftBCD, .Size = 2, .Label = "Προμ.Τζ.Μ", .Origin = grossComm.constData(),
             .Visible = false, .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "GRP_TOT_COMM", .Type = ftBCD, .Size = 2, .Label = "Προμ/Κατ", .Origin = groupNet.constData(),
             .Visible = false, .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "GRP_NET_COMM", .Type = ftBCD, .Size = 2, .Label = "Προμ/Κ. Μ", .Origin = groupGross.constData(),
             .Visible = false, .Sum = true, .Format = "0.v", .Tag = 1024},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερ/νία", .Origin = "R.RC_DATE", .Visible = false,
             .Format = "dd-mm-yy", .Tag = 512},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ωρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "CA_NO", .Type = ftInteger, .Label = "Θ/Τ", .Origin = "MAX(CA_NO)", .Visible = false},
            {.Name = "CA_DESC", .Size = 29, .Label = "Θέση/Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδικός", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "IT.IT_DESC", .Visible = false},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "ITS.IT_BARCODE", .Visible = false},
            {.Name = "IT_DESC2", .Size = 39, .Label = "Περιγραφή (Barcode)", .Origin = "IP.IT_DESC2", .Visible = false},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ", .Origin = "ITS.IS_KIND", .Visible = false},
            {.Name = "DK_DESC", .Size = 39, .Label = "Αιτιολογία κίνησης", .Origin = "DK.DK_DESC", .Visible = false},
            {.Name = "VAT_CODE", .Size = 1, .Label = "ΦΠΑ", .Origin = "ITS.VAT_CODE", .Visible = false},
            {.Name = "VAT_DATA", .Type = ftBCD, .Size = 2, .Label = "ΦΠΑ%", .Origin = "MAX(VAT_DATA)",
             .Visible = false},
            {.Name = "IF_CODE", .Size = 15, .Label = "Κατ.", .Origin = "ITF.IF_CODE", .Visible = false},
            {.Name = "IF_DESC", .Size = 39, .Label = "Κατηγορία", .Origin = "ITF.IF_DESC", .Visible = false},
            {.Name = "IS_COMMENT", .Size = 39, .Label = "Σχόλιο Γραμμής", .Origin = "ITS.IS_COMMENT", .Visible = false},
        });
    }

protected:
    // Extends the conditions of the base form with the two lists. They are compared with the
    // internal ids SL_ID and IF_ID, not with the codes shown to the user, so a typed seller code
    // would select a different seller or none.
    void SetPrmValues() override
    {
        TReceiptPrintForm::SetPrmValues();
        AddNumberListCondition(*this, QStringLiteral("SELLER"), QStringLiteral("SL.SL_ID"));
        AddNumberListCondition(*this, QStringLiteral("ITEMGROUP"), QStringLiteral("ITF.IF_ID"));
    }

public:
    // The seller and category selectors only fill their fields: an empty
    // list means every seller or category.
    void DBEdit2DblClick()
    {
        // RunSelector takes this flag, but nothing reads it afterwards: SetPrmValues decides by
        // whether the SELLER field is blank.
        bool every = true;
        Conventions->RunSelector(*SellerFDS, QStringLiteral("SELLER"), every);
    }
    void DBEdit3DblClick()
    {
        bool every = true;
        Conventions->RunSelector(*ITFFDS, QStringLiteral("ITEMGROUP"), every);
    }

    TFIBDataSet *SellerFDS = new TFIBDataSet(this);
    TFIBDataSet *ITFFDS = new TFIBDataSet(this);
    TDBEdit *SellerEdit;
    TDBEdit *ItemGroupEdit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One filter serves both edits, so the watched object decides which selector opens. The
        // event type is tested first, and other events of the edits go on to the base form.
        if (event->type() == QEvent::MouseButtonDblClick && (watched == SellerEdit || watched == ItemGroupEdit)) {
            if (watched == SellerEdit)
                DBEdit2DblClick();
            else
                DBEdit3DblClick();
            // Returning true ends the handling here. Otherwise the edit would also get the double
            // click and select the word under the mouse.
            return true;
        }
        return TReceiptPrintForm::eventFilter(watched, event);
    }

private:
    // The category label shows the name of the category table that carries
    // the commissions.
    void LabelCategoryTable(QLabel &label) const
    {
        // Without the data module there is no database to ask, and the label keeps the general
        // caption given in the constructor.
        if (!DataMod)
            return;
        // Rows with IF_TBNO 0 name the category tables themselves, with the table number as their
        // code. For m_group 2 the query looks up the row with code '2' and takes its description
        // as the caption.
        fb::Query query(&DataMod->IBTransaction,
                        QStringLiteral("SELECT IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = 0 AND IF_CODE = :CODE"));
        query.setParam(QStringLiteral("CODE"), QString::number(m_group));
        query.execute();
        // A missing row or a blank description leaves the caption as it was, so the edit never
        // loses its label.
        if (query.next() && !query.value(QStringLiteral("IF_DESC")).toString().trimmed().isEmpty())
            label.setText(query.value(QStringLiteral("IF_DESC")).toString().trimmed());
    }

    int m_group = 1;
};

// "Ημερήσιο Φύλλο Εισπράξεων / Πληρωμών": payment rows by pay mode, split
// into cash, card and credit.
class TRepHFS final : public TReceiptPrintForm
{
public:
    // Reads payments and lets the flags of the pay kind (PK) spread each amount over the cash,
    // card and credit columns. Both check boxes start ticked, which means no restriction:
    // SetPrmValues adds a condition only for a cleared box.
    TRepHFS() : TReceiptPrintForm(QStringLiteral("TRepHFS"), tr("Ημερήσιο Φύλλο Εισπράξεων / Πληρωμών"), CashParam)
    {
        ChkBoxIncome = Panel->AddCheck(tr("Να περιληφθούν οι εισπράξεις"), QStringLiteral("ChkBoxIncome"));
        ChkBoxOutCome = Panel->AddCheck(tr("Να περιληφθούν οι πληρωμές"), QStringLiteral("ChkBoxOutCome"));
        ChkBoxIncome->setChecked(true);
        ChkBoxOutCome->setChecked(true);
        // Receipt, series and document kind are inner joins, so a payment without them is left
        // out, while a missing desk, pay kind, pay mode or account only leaves its columns empty.
        // FP, used by FP_NO and FP_NAME, is not joined in the text here; it comes from
        // MonthJoin().
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT DS.DS_CODE FROM PAYMENT P\n"
            "JOIN RECEIPT R ON R.RC_POS = P.PT_POS AND R.RC_ID = P.RC_ID\n"
            "JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "LEFT JOIN PAYKIND PK ON PK.PK_ID = P.PK_ID\n"
            "LEFT JOIN PAYMODE PM ON PM.PM_ID = P.PM_ID\n"
            "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
            "LEFT JOIN ACCOUNT ACC2 ON ACC2.ACC_ID = R.ACC2_ID\n") + MonthJoin() + QStringLiteral(
            "\n/*FLT1*/\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:PM_CODE,'Τρόπος Πληρωμής'\nCHARTSERIES:P.PT_VALUE,BAR,P.PM_CODE\n*/"));
        // This is the tail of an expression whose two opening brackets stand in front of the first
        // amount; its %1 takes the same amount again. The minus before DK_AC_DF cancels the
        // subtraction, so both factors add: an amount of 100 with DK_CANC_F 1 gives 100 for
        // DK_AC_CF 1 and DK_AC_DF 0, and also 0 - (100 * 1 * -1) = 100 for the reverse.
        const QString factors = QStringLiteral("*DK.DK_CANC_F*DK.DK_AC_CF)-(%1*DK.DK_CANC_F*-DK.DK_AC_DF))");
        const QByteArray net = (u"SUM((" + HeaderClassSum("RC_TOTNV") + factors.arg(HeaderClassSum("RC_TOTNV"))).toUtf8();
        const QByteArray vat = (u"SUM((" + HeaderClassSum("RC_TOTFV") + factors.arg(HeaderClassSum("RC_TOTFV"))).toUtf8();
        // Net and VAT are bracketed together so that the factors multiply their sum. Without the
        // brackets they would apply to the VAT part alone.
        const QString both = u'(' + HeaderClassSum("RC_TOTNV") + u'+' + HeaderClassSum("RC_TOTFV") + u')';
        const QByteArray payable = (u"SUM((" + both + factors.arg(both)).toUtf8();
        // PT_VALUE multiplies by the sum of the three flags and CASHV, CARDV and CHECKV by one
        // flag each, so the three columns add up to the first. A payment of 50 with PK_CC_F 1, the
        // other flags 0 and a sign of 1 shows 50 in CARDV and 50 in PT_VALUE. A kind with no flag
        // set counts in none of them. A change to one of these origins must be made in PT_VALUE
        // too.
        DeclareFields(*ReportFDS, {
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "PM_DESC", .Size = 29, .Label = "Τρόπος Πληρωμής", .Origin = "PM.PM_DESC"},
            {.Name = "PT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Σ. Πληρωμών",
             .Origin = "SUM(P.PT_VALUE* PAYSIGN(DK, PK)*( PK.PK_CASH_F+PK.PK_CC_F+PK.PK_CHK_F))", .Sum = true},
            {.Name = "CASHV", .Type = ftBCD, .Size = 2, .Label = "Μετρητά",
             .Origin = "SUM(P.PT_VALUE * PK.PK_CASH_F * PAYSIGN(DK, PK))", .Sum = true},
            {.Name = "CARDV", .Type = ftBCD, .Size = 2, .Label = "Κάρτες",
             .Origin = "SUM(P.PT_VALUE*PK.PK_CC_F* PAYSIGN(DK, PK))", .Sum = true},
            {.Name = "CHECKV", .Type = ftBCD, .Size = 2, .Label = "Πίστωση",
             .Origin = "SUM(P.PT_VALUE*PK.PK_CHK_F*PAYSIGN(DK, PK))", .Sum = true},
            {.Name = "PT_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "P.PT_DATE", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "PM_CODE", .Size = 5, .Label = "Κωδ. Τρ. Πληρ.", .Origin = "PM.PM_CODE", .Visible = false},
            {.Name = "PM_NO", .Type = ftInteger, .Label = "Τρ.Είσπ.", .Origin = "PM.PM_NO", .Visible = false},
            {.Name = "PK_ID", .Type = ftInteger, .Label = "ΚΚ", .Origin = "P.PK_ID", .Visible = false},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κ. Συναλ.", .Origin = "ACC.ACC_CODE", .Visible = false},
            {.Name = "ACC_NAME", .Size = 50, .Label = "Συναλλασσόμενος", .Origin = "ACC.ACC_NAME", .Visible = false},
            {.Name = "ACC_CODE1", .Size = 15, .Label = "Κωδ. Διανομέα", .Origin = "ACC2.ACC_CODE", .Visible = false},
            {.Name = "ACC_NAME1", .Size = 50, .Label = "Διανομέας", .Origin = "ACC2.ACC_NAME", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 60, .Label = "Αιτιολογία", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "RC_TOTNV", .Type = ftBCD, .Size = 2, .Label = "Σ.Καθ.Αξία", .Origin = net.constData(),
             .Visible = false, .Sum = true},
            {.Name = "RC_TOTFV", .Type = ftBCD, .Size = 2, .Label = "Σ.ΦΠΑ", .Origin = vat.constData(),
             .Visible = false, .Sum = true},
            {.Name = "RC_CASH", .Type = ftBCD, .Size = 2, .Label = "Πληρωτέο", .Origin = payable.constData(),
             .Visible = false, .Sum = true},
            {.Name = "DK_TYPE", .Type = ftSmallint, .Label = "Τύπος", .Origin = "DK.DK_TYPE", .Visible = false},
            {.Name = "FP_NO", .Type = ftInteger, .Label = "Μήν", .Origin = "min(FP_NO)", .Visible = false},
            {.Name = "FP_NAME", .Size = 19, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
        });
    }

    QCheckBox *ChkBoxIncome;
    QCheckBox *ChkBoxOutCome;

protected:
    // Does not call the base method, so subtitle, period and desk condition are set here one by
    // one. The period applies to the date of the document, R.RC_DATE, not to the payment's own
    // PT_DATE.
    void SetPrmValues() override
    {
        Conventions->SetPeriodSubTitle();
        Conventions->AddPeriod(QStringLiteral("R.RC_DATE"));
        // PK_TYPE 2 marks collections and 1 payments, so a cleared box excludes its own type. With
        // both cleared, neither type is left. A comparison with NULL is not true, so clearing a
        // box also drops payments whose pay kind was not found by the left join.
        if (!ChkBoxIncome->isChecked())
            AddPrmCondition(QStringLiteral("PK.PK_TYPE<>2"));
        if (!ChkBoxOutCome->isChecked())
            AddPrmCondition(QStringLiteral("PK.PK_TYPE<>1"));
        Conventions->AddCashCondition(QStringLiteral("CA_NO"));
    }
};

// "Εισπράξεις ανά Ταμείο": collections per day with a column per cash desk.
class TReportPayment01 final : public TReceiptPrintBaseForm
{
public:
    // The number of desks is known only at run time, so the columns cannot be part of the SQL. The
    // query returns one row per day and desk, and PrepareReportData turns these into one row per
    // day in ReportMDS, which is what the report then shows.
    TReportPayment01()
        : TReceiptPrintBaseForm(QStringLiteral("TReportPayment01"), tr("Εισπράξεις ανά Ταμείο"), CashParam)
        , ReportMDS(new TdxMemData(this))
    {
        ReportMDS->SetName(QStringLiteral("ReportMDS"));
        // The cash-desk edit (with its selector) and "Ανάλυση" are on the
        // window but take no part in the report: every desk gets its column.
        AnalysisCbox = Panel->AddCheck(tr("Ανάλυση"), QStringLiteral("AnalysisCbox"));
        cBoxCash = Panel->AddCheck(tr("Μετρητά"), QStringLiteral("cBoxCash"));
        cBoxCard = Panel->AddCheck(tr("Κάρτες"), QStringLiteral("cBoxCard"));
        cBoxCredit = Panel->AddCheck(tr("Πίστωση"), QStringLiteral("cBoxCredit"));
        for (QCheckBox *box : {cBoxCash, cBoxCard, cBoxCredit})
            box->setChecked(true);
        // The order by PT_DATE is needed, not cosmetic: FillCashPivot closes a day as soon as the
        // date changes, so unsorted rows would give several lines for one day. BETWEEN includes
        // both DATE1 and DATE2.
        ReportFDS->SetSelectSQL(WithDocumentSigns(QStringLiteral(
            "SELECT PT.PT_DATE, R.CA_POS,\n"
            "SUM(PT.PT_VALUE*PAYSIGN(DK, PK)*(PK.PK_CASH_F+PK.PK_CC_F+PK.PK_CHK_F)) AS PTVAL\n"
            "FROM PAYMENT PT\n"
            "LEFT JOIN RECEIPT R ON R.RC_ID = PT.RC_ID AND R.RC_POS = PT.PT_POS\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID\n"
            "LEFT JOIN PAYKIND PK ON PK.PK_ID = PT.PK_ID\n"
            "WHERE /*FLT1*/ R.RC_STATE = 0 AND DK.DK_TYPE IN (2,4,8,3,7) AND PT.PT_DATE BETWEEN :DATE1 AND :DATE2\n"
            "GROUP BY PT.PT_DATE, R.CA_POS\nORDER BY PT.PT_DATE")));
        DeclareFields(*ReportFDS, {
            {.Name = "PT_DATE", .Type = ftDate},
            {.Name = "CA_POS", .Type = ftInteger},
            {.Name = "PTVAL", .Type = ftFloat},
        });
    }

    TdxMemData *ReportMDS;
    QCheckBox *AnalysisCbox;
    QCheckBox *cBoxCash;
    QCheckBox *cBoxCard;
    QCheckBox *cBoxCredit;

protected:
    // The source is pointed at ReportFDS at the start of the run, because PrepareReportData
    // switches it to the pivot table later on.
    void SetPrmValues() override
    {
        ReportSrc->SetDataSet(ReportFDS);
        // A cleared box keeps the payments whose flag is 0, which removes that way of paying. With
        // all three cleared only kinds without any flag remain, and their amounts are multiplied
        // by 0 in PTVAL.
        if (!cBoxCash->isChecked())
            AddPrmCondition(QStringLiteral("PK.PK_CASH_F=0"));
        if (!cBoxCard->isChecked())
            AddPrmCondition(QStringLiteral("PK.PK_CC_F=0"));
        if (!cBoxCredit->isChecked())
            AddPrmCondition(QStringLiteral("PK.PK_CHK_F=0"));
    }

    // Collects desks and amounts into plain lists first and builds the pivot only when both are
    // complete. If reading fails, neither the pivot table nor the report's source has been
    // touched.
    void PrepareReportData() override
    {
        const TCursorGuard hourglass;
        QList<TCashColumn> desks;
        {
            // The desk query runs before ReportFDS is opened, so the transaction may not have been
            // started yet. The inner block ends the query object before the report query begins.
            if (!IBTransaction1->isActive())
                IBTransaction1->start();
            // The order by CA_NO fixes the order of the columns: the position in desks becomes the
            // number in the field name ID0, ID1 and so on. Desks without collections are read as
            // well and get an empty column.
            fb::Query cash(IBTransaction1.get(), QStringLiteral("SELECT CA_POS, CA_DESC FROM CASH ORDER BY CA_NO"));
            cash.execute();
            while (cash.next())
                desks.append({int(cash.asInt64(0)), cash.asString(1)});
        }
        QList<TCashCollection> rows;
        try {
            // The dates are bound as parameters and must be set before Open. They are taken from
            // the parameter row on each run, so a changed period takes effect without touching the
            // SQL.
            ReportFDS->ParamByName(QStringLiteral("DATE1")).SetValue(ReportPrmFDS->FieldByName(QStringLiteral("DATE1")).Value());
            ReportFDS->ParamByName(QStringLiteral("DATE2")).SetValue(ReportPrmFDS->FieldByName(QStringLiteral("DATE2")).Value());
            ReportFDS->FillSessionParams(MainState().ComId, GetPCName());
            ReportFDS->Open();
            for (ReportFDS->First(); !ReportFDS->Eof(); ReportFDS->Next())
                rows.append({ReportFDS->FieldByName(QStringLiteral("PT_DATE")).AsDate(),
                             ReportFDS->FieldByName(QStringLiteral("CA_POS")).AsInteger(),
                             ReportFDS->FieldByName(QStringLiteral("PTVAL")).AsFloat()});
            ReportFDS->Close();
        } catch (...) {
            // The dataset is closed on failure as on success, so it is not left open for the next
            // run. The exception then goes on to the caller, which keeps an incomplete report from
            // being shown.
            ReportFDS->Close();
            throw;
        }
        // Declaring comes first because it creates the fields and opens the table that
        // FillCashPivot writes to. Both calls must get the same desks list in the same order,
        // since the columns are matched by position.
        DeclareCashPivot(*ReportMDS, desks);
        FillCashPivot(*ReportMDS, desks, rows);
        ReportSrc->SetDataSet(ReportMDS);
    }

    // Undoes the switch made at the end of PrepareReportData, so that between runs the source is
    // bound to the query again.
    void AfterReport() override { ReportSrc->SetDataSet(ReportFDS); }
};

// "Οικονομική Εικόνα Καταστήματος": purchases, sales and expenses per quarter
// with the VAT balance.
class TPurchaseSales final : public TReceiptPrintForm
{
public:
    // Puts purchases, sales and expenses side by side in one row per group. The query reads all
    // three document types together, and the factors of the document kind make a document count as
    // 0 in the columns it does not belong to.
    TPurchaseSales() : TReceiptPrintForm(QStringLiteral("TPurchaseSales"), tr("Οικονομική Εικόνα Καταστήματος"), NoParams)
    {
        // FISCALYEAR is joined by date range, so its ranges must not overlap: a document dated
        // inside two of them would be counted twice. A document outside all ranges stays in the
        // report with an empty FY_NAME.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE FROM RECEIPT R\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
            "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
            "LEFT JOIN ACCOUNT ACC2 ON ACC2.ACC_ID = R.ACC2_ID\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
            "LEFT JOIN BRANCH BR ON BR.BR_ID = WH.BR_ID\n") + MonthJoin() + QStringLiteral(
            "\nLEFT JOIN FISCALYEAR FY ON R.RC_DATE BETWEEN FY.FY_DATE1 AND FY.FY_DATE2\n"
            "WHERE /*FLT1*/ DK.DK_TYPE IN (1,2,7) AND R.RC_STATE=0\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nGROUP:FY.FY_NAME,'Σύνολα Διαχ. Χρήσης',T,T,F\nGROUP:TR_NAME,'Σύνολα Τριμήνου',T,F,F\n"
            "ORDER:FY.FY_NAME\n*/"));
        // p and s are the purchase and sales factors appended to an amount. DK_CANC_F is in both,
        // so it affects the two sides in the same way.
        const QString p = QStringLiteral("*DK.DK_ST_IVF*DK.DK_CANC_F");
        const QString s = QStringLiteral("*DK.DK_ST_OVF*DK.DK_CANC_F");
        const QString net = HeaderClassSum("RC_TOTNV");
        const QString vat = HeaderClassSum("RC_TOTFV");
        // The order of this list is a contract with the numbered m_texts[...] uses below; a text
        // inserted in the middle would shift the origins of the fields after it. Entry 5 is sales
        // VAT minus purchase VAT: 240 and 100 give 140, and a negative result means that the
        // purchases carried more VAT.
        m_texts = {PeriodCaseSql(QStringLiteral("R.RC_DATE"), 2, 3, QuarterNames()).toUtf8(),
                   (u"SUM(" + net + p + u')').toUtf8(),
                   (u"SUM(" + net + s + u')').toUtf8(),
                   (u"SUM(" + vat + p + u')').toUtf8(),
                   (u"SUM(" + vat + s + u')').toUtf8(),
                   (u"SUM(" + vat + s + u'-' + vat + p + u')').toUtf8(),
                   PeriodCaseSql(QStringLiteral("R.RC_DATE"), 1, 2, TwoMonthNames()).toUtf8()};
        DeclareFields(*ReportFDS, {
            {.Name = "TR_NAME", .Size = 12, .Label = "Τρίμηνο", .Origin = m_texts[0].constData()},
            {.Name = "NET_VALUE", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία Αγορών", .Origin = m_texts[1].constData(),
             .Sum = true},
            {.Name = "NET_VALUES", .Type = ftBCD, .Size = 2, .Label = "Καθ. Αξία Πωλήσεων",
             .Origin = m_texts[2].constData(), .Sum = true},
            {.Name = "VAT_SUMP", .Type = ftBCD, .Size = 2, .Label = "Φ.Π.Α. Αγορών", .Origin = m_texts[3].constData(),
             .Sum = true},
            {.Name = "VAT_SUMS", .Type = ftBCD, .Size = 2, .Label = "Φ.Π.Α. Πωλήσεων", .Origin = m_texts[4].constData(),
             .Sum = true},
            {.Name = "VAT_DIF", .Type = ftBCD, .Size = 2, .Label = "Φ.Π.Α. Τελικό", .Origin = m_texts[5].constData(),
             .Sum = true},
            {.Name = "DI_NAME", .Size = 12, .Label = "Δίμηνο", .Origin = m_texts[6].constData(), .Visible = false},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "R.RC_DATE", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE", .Visible = false},
            {.Name = "DS_DESC", .Size = 39, .Label = "Πειργραφή Σειράς", .Origin = "DS.DS_DESC", .Visible = false},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρασ/κό", .Origin = "R.RC_NO", .Visible = false},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδ.Προμηθευτή/Πελάτη", .Origin = "ACC.ACC_CODE",
             .Visible = false},
            {.Name = "ACC_NAME", .Size = 50, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME", .Visible = false},
        });
        AddDocumentPartyFields(*ReportFDS);
        // Purchases, sales and expenses per VAT class, each with its gross total.
        AddVatClassFields(*ReportFDS, {.NetName = QStringLiteral("NET_V%1"), .VatName = QStringLiteral("VAT_V%1"),
                                       .NetLabel = "Καθ.Αξία Α.(%1)", .VatLabel = "ΦΠΑ Α.(%1)",
                                       .Value = QStringLiteral("%1") + p});
        // The gross total is taken from the document's own RC_VALUE, not added up from the class
        // columns before it. It uses the same two factors as they do.
        DeclareFields(*ReportFDS, {{.Name = "TOT_VALUE", .Type = ftBCD, .Size = 2, .Label = "Μικτή Αξία Αγορών",
                                    .Origin = "SUM(R.RC_VALUE*DK.DK_ST_IVF*DK.DK_CANC_F) ", .Visible = false,
                                    .Sum = true}});
        // The S at the end of the names keeps the sales columns apart from the purchase columns,
        // and the expenses use an X likewise. Field names are looked up by text, so the three sets
        // must not share one.
        AddVatClassFields(*ReportFDS, {.NetName = QStringLiteral("NET_V%1S"), .VatName = QStringLiteral("VAT_V%1S"),
                                       .NetLabel = "Καθ.Αξία Π.(%1)", .VatLabel = "ΦΠΑ Π.(%1)",
                                       .Value = QStringLiteral("%1") + s});
        DeclareFields(*ReportFDS, {{.Name = "TOT_VALUES", .Type = ftBCD, .Size = 2, .Label = "Μικτή Αξία Πωλήσεων",
                                    .Origin = "SUM(R.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) ", .Visible = false,
                                    .Sum = true}});
        // Expenses are not signed by the value factors.
        AddVatClassFields(*ReportFDS, {.NetName = QStringLiteral("NET_V%1X"), .VatName = QStringLiteral("VAT_V%1X"),
                                       .NetLabel = "Καθ.Αξία Δ.(%1)", .VatLabel = "ΦΠΑ Δ.(%1)",
                                       .Value = QStringLiteral("IIF(DK.DK_TYPE = 7, %1*DK.DK_CANC_F, 0)")});
        // Fiscal year and branch come through left joins, so a document outside every fiscal year,
        // or without a warehouse, leaves these columns empty but still counts in the sums.
        DeclareFields(*ReportFDS, {
            {.Name = "TOT_VALUEX", .Type = ftBCD, .Size = 2, .Label = "Μικτή Αξία Δαπανών",
             .Origin = "SUM(IIF(DK.DK_TYPE = 7, R.RC_VALUE, 0))", .Visible = false, .Sum = true},
            {.Name = "RC_REFDOC", .Size = 25, .Label = "Σχετ. Παρ/κό", .Origin = "R.RC_REFDOC", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 60, .Label = "Αιτιολογία", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "FP_NO", .Type = ftInteger, .Label = "Μην.", .Origin = "FP.FP_NO", .Visible = false, .Tag = -1},
            {.Name = "FP_NAME", .Size = 19, .Label = "Μήνας", .Origin = "FP.FP_NAME", .Visible = false},
            {.Name = "FY_NAME", .Size = 29, .Label = "Διαχ. Χρήση", .Origin = "FY.FY_NAME", .Visible = false},
            {.Name = "BR_CODE", .Size = 5, .Label = "Κ.Υποκ.", .Origin = "BR.BR_CODE", .Visible = false},
            {.Name = "BR_DESC", .Size = 39, .Label = "Υποκατάστημα", .Origin = "BR.BR_DESC", .Visible = false},
        });
    }

private:
    // Holds the UTF-8 texts that the Origin pointers refer to. As a member it outlives the
    // constructor; the entries should not be changed once the fields are declared.
    QList<QByteArray> m_texts;
};

} // namespace

// Creates the columns DATE, ID0 up to ID(n-1) and TOT; three desks give DATE, ID0, ID1, ID2 and
// TOT. The names carry the position in desks, not the desk's CashPos. The table is closed while
// fields are added and is open on return, as FillCashPivot needs. With no desks just DATE and TOT
// are made.
void DeclareCashPivot(TdxMemData &table, const QList<TCashColumn> &desks)
{
    table.Close();
    if (!table.FindField(QStringLiteral("DATE")))
        table.AddField(QStringLiteral("DATE"), ftDate).SetDisplayLabel(
            QCoreApplication::translate("ReportWindows", "Ημερ/νία"));
    // A field that already exists is skipped, so a second run with the same desks adds no
    // duplicates. The SUM expression marks the column for a total in the report.
    const auto addSum = [&table](const QString &name, const QString &label) {
        if (table.FindField(name))
            return;
        TField &field = table.AddField(name, ftFloat);
        field.SetDisplayLabel(label);
        field.SetDefaultExpression(QStringLiteral("SUM"));
        field.SetCurrency(true);
    };
    for (int i = 0; i < desks.size(); ++i)
        addSum(QStringLiteral("ID%1").arg(i), desks.at(i).Desc);
    // Added after the desks, so that on the first build the total is the last column.
    addSum(QStringLiteral("TOT"), QCoreApplication::translate("ReportWindows", "Σύνολο"));
    table.Open();
}

// Folds the rows into one record per day and needs them sorted by date. With desks 5 and 7, the
// rows (1 March, 5, 100), (1 March, 7, 40) and (2 March, 5, 60) become ID0 100, ID1 40, TOT 140
// for the first day and ID0 60, TOT 60 for the second.
void FillCashPivot(TdxMemData &table, const QList<TCashColumn> &desks, const QList<TCashCollection> &rows)
{
    TField &date = table.FieldByName(QStringLiteral("DATE"));
    TField &total = table.FieldByName(QStringLiteral("TOT"));
    for (const TCashCollection &row : rows) {
        // The insert state tells whether a day is being filled. A new date posts the finished day,
        // which ends that state, so the next test appends a record for the new one; rows of the
        // same date pass both tests and add to the open record.
        if (table.State() == dsInsert && date.AsDate() != row.Date)
            table.Post();
        if (table.State() != dsInsert) {
            table.Append();
            date.SetValue(row.Date);
        }
        // Finds the column by comparing CashPos with the list. A row whose desk is not in the list
        // adds nothing, not even to TOT, though its day still gets a record. The loop goes on
        // after a match, so each CashPos must appear once in desks or the amount would count
        // twice.
        for (int j = 0; j < desks.size(); ++j) {
            if (desks.at(j).CashPos != row.CashPos)
                continue;
            TField &column = table.FieldByName(QStringLiteral("ID%1").arg(j));
            // Adds to what the record already holds instead of overwriting it, so several rows for
            // one day and desk would also be summed. The first addition relies on an unset field
            // reading as 0.
            column.SetValue(column.AsFloat() + row.Value);
            total.SetValue(total.AsFloat() + row.Value);
        }
    }
    // The loop posts a day only when the next one begins, so the last day is still open here. With
    // no rows the table never entered the insert state and stays empty.
    if (table.State() == dsInsert)
        table.Post();
}

// Makes the four reports available by name. Each name equals the one the form passes to its base
// constructor, so the two must be changed together. The lambdas create a new form on each call and
// hand the pointer to the caller; nothing is built at registration.
void RegisterCollectionReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TSalesCommition"), [] { return new TSalesCommition; });
    registry.Register(QStringLiteral("TRepHFS"), [] { return new TRepHFS; });
    registry.Register(QStringLiteral("TReportPayment01"), [] { return new TReportPayment01; });
    registry.Register(QStringLiteral("TPurchaseSales"), [] { return new TPurchaseSales; });
}
