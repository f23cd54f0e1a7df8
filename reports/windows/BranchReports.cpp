// The turnover and the barcode analysis of the branch stores, from the daily
// figures the stores report back.
#include "PartRegistrations.h"
#include "ReceiptPrintForm.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <reports/forms/ReportLayout.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>

#include <QEvent>

namespace {

// The parameters of both windows: the period and the stores, typed as codes
// or chosen with the store selector (double click).
class TBranchPrintForm : public TReceiptPrintForm
{
public:
    // The base is built with NoParams, and the parameter row is declared here instead. dateColumn
    // is the qualified date column of the window's own query, DZ.DZ_DATE or DB.DB_DATE, since the
    // two windows read different tables.
    TBranchPrintForm(const QString &className, const QString &caption, const QString &dateColumn)
        : TReceiptPrintForm(className, caption, NoParams)
        , BranchFDS(new TFIBDataSet(this))
    {
        DateColumn = dateColumn;
        // One row holds all the parameters. BRANCH, which the edit below is bound to, takes the
        // store codes as one text of up to 255 characters.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CASH VARCHAR(255)", "DAYS VARCHAR(255)",
                                                "ITCODE1 VARCHAR(25)", "ITCODE2 VARCHAR(25)", "BARCODE1 VARCHAR(25)",
                                                "BARCODE2 VARCHAR(25)", "BRANCH VARCHAR(255)"}));
        BranchEdit = Panel->AddEdit(tr("Καταστήματα"), QStringLiteral("BRANCH"), 200);
        BranchEdit->setToolTip(tr("Διπλό κλικ για επιλογή"));
        // Double clicks on the edit reach this form through eventFilter, which compares the
        // watched object with BranchEdit; the edit is therefore assigned before the filter is
        // installed.
        BranchEdit->installEventFilter(this);
        BranchFDS->SetName(QStringLiteral("BranchFDS"));
        BranchFDS->SetTag(-1);
        // Uses the form's own transaction; get() lends the pointer and the form keeps ownership.
        BranchFDS->SetTransaction(IBTransaction1.get());
        BranchFDS->SetSelectSQL(QStringLiteral("SELECT BR_CODE, BR_DESC FROM BRANCH ORDER BY BR_CODE"));
    }

    // The store selector.
    void DBEdit1DblClick() { Conventions->RunSelector(*BranchFDS, QStringLiteral("BRANCH"), AllBranches); }

    // The list of stores, code and description in code order, that the selector offers.
    TFIBDataSet *BranchFDS;
    TDBEdit *BranchEdit;
    // While this is true, SetPrmValues adds no store condition, whatever BRANCH holds. It starts
    // true, so a newly opened window covers all stores.
    bool AllBranches = true;

protected:
    void SetPrmValues() override
    {
        // The base sets its own values first; the store condition is then added to them.
        TReceiptPrintForm::SetPrmValues();
        const QString branches = ReportPrmFDS->FieldByName(QStringLiteral("BRANCH")).AsString().trimmed();
        // An empty list is left out because "IN ()" isn't valid SQL. BR_CODE carries no alias on
        // purpose of fit: BRANCH is BR in one query and B in the other, and the plain name works
        // in both. Once the condition applies, rows whose store isn't found in BRANCH drop out
        // too, since their BR_CODE is NULL.
        if (!AllBranches && !branches.isEmpty())
            AddPrmCondition(QStringLiteral("BR_CODE IN (") + QuoteList(branches) + u')');
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true ends the event here, so the edit doesn't also handle the double click,
        // for example by selecting a word. All other events go on to the base.
        if (watched == BranchEdit && event->type() == QEvent::MouseButtonDblClick) {
            DBEdit1DblClick();
            return true;
        }
        return TReceiptPrintForm::eventFilter(watched, event);
    }
};

// Money shows thousands separators and two decimals, counts the separators alone. Both are plain
// character pointers, as the .Format entries below take them; setting a format directly on a field
// needs the QLatin1String wrapper.
const char *const MoneyFormat = "###,###,##0.00";
const char *const CountFormat = "###,###,##0";

// "Τζίρος Καταστημάτων": the turnover per store and day.
class TReportSaleBranch final : public TBranchPrintForm
{
public:
    TReportSaleBranch()
        : TBranchPrintForm(QStringLiteral("TReportSaleBranch"), tr("Τζίρος Καταστημάτων"), QStringLiteral("DZ.DZ_DATE"))
    {
        // The three markers stand in the order SQL wants its clauses: filter, grouping, ordering.
        // Grouping has a place here because the amounts below are SUM expressions, and SQL then
        // requires the plain columns beside them to be grouped. The GROUP directive sits in a
        // comment, which the database skips. The LEFT JOIN keeps figures whose serial number
        // matches no store, with an empty description.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT CAST(DZ_POS AS VARCHAR(15)) AS DZ_POS, DZ.*, BR.* FROM DAILYZ DZ\n"
            "LEFT JOIN BRANCH BR ON BR.BR_SN = DZ.DZ_POS\n"
            "/*FLT1*/\n/*GRP1*/\n/*ORD1*/\n/*\nGROUP:BR_DESC,'Σύνολο Καταστήματος',F,F,F\n*/"));
        // Origins are SQL expressions, not just column names: DZ_POS repeats the cast of the
        // select list, and the amounts are sums over the stored days. Date, store code and serial
        // number start hidden, which leaves the store's description as the only visible column
        // that isn't a figure.
        DeclareFields(*ReportFDS, {
            {.Name = "DZ_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "DZ.DZ_DATE", .Visible = false},
            {.Name = "BR_CODE", .Size = 15, .Label = "Κωδ. Καταστήματος", .Origin = "BR_CODE", .Visible = false},
            {.Name = "BR_DESC", .Size = 39, .Label = "Κατάστημα", .Origin = "BR_DESC"},
            {.Name = "DZ_POS", .Size = 15, .Label = "S/N", .Origin = "CAST(DZ_POS AS VARCHAR(15))", .Visible = false},
            {.Name = "DZ_NVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθαρή Αξία", .Origin = "SUM(DZ.DZ_NVALUE)",
             .Sum = true, .Format = MoneyFormat},
            {.Name = "DZ_FVALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία ΦΠΑ", .Origin = "SUM(DZ.DZ_FVALUE)",
             .Sum = true, .Format = MoneyFormat},
            {.Name = "DZ_VALUE", .Type = ftBCD, .Size = 2, .Label = "Συν. Αξία", .Origin = "SUM(DZ.DZ_VALUE)",
             .Sum = true, .Format = MoneyFormat},
            {.Name = "DZ_CARDCNT", .Type = ftInteger, .Label = "Πλήθος Καρτών", .Origin = "SUM(DZ.DZ_CARDCNT)",
             .Visible = false, .Sum = true, .Format = CountFormat},
            {.Name = "DZ_CARDVALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία Καρτών",
             .Origin = "SUM(DZ.DZ_CARDVALUE)", .Visible = false, .Sum = true, .Format = MoneyFormat},
            {.Name = "DZ_RECEIPTCNT", .Type = ftInteger, .Label = "Πλήθος Αποδείξεων",
             .Origin = "SUM(DZ.DZ_RECEIPTCNT)", .Sum = true, .Format = CountFormat},
        });
        // Adds sixteen hidden fields in pairs, net value then VAT for each class: DZ_TOTNV1,
        // DZ_TOTFV1, DZ_TOTNV2 and so on up to DZ_TOTFV8.
        for (int n = 1; n <= 8; ++n) {
            for (const char *kind : {"NV", "FV"}) {
                // With kind "NV" and n = 3 the name is DZ_TOTNV3, its origin SUM(DZ.DZ_TOTNV3) and
                // its label "Καθ.Αξία(3)". The name must match the DAILYZ column, because the
                // origin is built from it.
                const QString name = QStringLiteral("DZ_TOT%1%2").arg(QLatin1String(kind)).arg(n);
                TField &field = ReportFDS->AddField(name, ftBCD, 2);
                // Wrapping kind in QLatin1String compares the characters; comparing the bare
                // pointers would not.
                field.SetDisplayLabel((QLatin1String(kind) == u"NV" ? tr("Καθ.Αξία(%1)") : tr("Αξία ΦΠΑ(%1)")).arg(n));
                field.SetOrigin(QStringLiteral("SUM(DZ.%1)").arg(name));
                field.SetVisible(false);
                // This SUM is the report's total over printed rows, while the one in the origin
                // adds up stored rows within the query. Both are needed for a total of grouped
                // figures.
                field.SetDefaultExpression(QStringLiteral("SUM"));
                field.SetDisplayFormat(QLatin1String(MoneyFormat));
            }
        }
    }
};

// "Ανάλυση Πωλήσεων Καταστημάτων": the stored rows per store, day and barcode.
class TReportBarcodeBranch final : public TBranchPrintForm
{
public:
    TReportBarcodeBranch()
        : TBranchPrintForm(QStringLiteral("TReportBarcodeBranch"), tr("Ανάλυση Πωλήσεων Καταστημάτων"),
                           QStringLiteral("DB.DB_DATE"))
    {
        // Unlike the turnover query this one has no grouping marker, and its amounts are plain
        // columns, so stored rows are listed one by one. Joins build on each other: the barcode
        // finds the price row, that finds the item and VAT rate, and the item finds its type and
        // four categories, so their order matters. LEFT JOINs keep a sale whose barcode is no
        // longer known. A barcode must occur once in ITEMPRICE, or its sales would be repeated and
        // the totals too high.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT DB.* FROM DAILYBARCODE DB\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IT_BARCODE = DB.DB_BARCODE\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN BRANCH B ON B.BR_SN = DB.DB_POS\n"
            "LEFT JOIN VAT V ON V.VAT_CODE = IP.VAT_CODE\n"
            "LEFT JOIN ITEMTYPE IE ON IE.ITT_ID = IT.ITT_ID\n"
            "LEFT JOIN ITEMFEATURE IF1 ON IF1.IF_ID = IT.IF1_ID\n"
            "LEFT JOIN ITEMFEATURE IF2 ON IF2.IF_ID = IT.IF2_ID\n"
            "LEFT JOIN ITEMFEATURE IF3 ON IF3.IF_ID = IT.IF3_ID\n"
            "LEFT JOIN ITEMFEATURE IF4 ON IF4.IF_ID = IT.IF4_ID\n"
            "/*FLT1*/\n/*ORD1*/"));
        // The first nine columns are visible and the rest optional. Only the three amounts are
        // totalled; DB_QUANT, with three decimals, is not. The description comes from the price
        // row (IP), so it belongs to the barcode, while IT_CODE comes from the item (IT).
        DeclareFields(*ReportFDS, {
            {.Name = "DB_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "DB.DB_DATE"},
            {.Name = "BR_CODE", .Size = 15, .Label = "Κωδ. Κατ.", .Origin = "B.BR_CODE"},
            {.Name = "BR_DESC", .Size = 39, .Label = "Κατάστημα", .Origin = "B.BR_DESC"},
            {.Name = "DB_BARCODE", .Size = 25, .Label = "Barcode", .Origin = "DB.DB_BARCODE"},
            {.Name = "IT_DESC", .Size = 50, .Label = "Περιγραφή", .Origin = "IP.IT_DESC"},
            {.Name = "DB_QUANT", .Type = ftBCD, .Size = 3, .Label = "Ποσότητα", .Origin = "DB.DB_QUANT"},
            {.Name = "DB_VALUE", .Type = ftBCD, .Size = 2, .Label = "Αξία", .Origin = "DB.DB_VALUE", .Sum = true,
             .Format = MoneyFormat},
            {.Name = "DB_NETVALUE", .Type = ftBCD, .Size = 2, .Label = "Καθαρή Αξία", .Origin = "DB.DB_NETVALUE",
             .Sum = true, .Format = MoneyFormat},
            {.Name = "DB_FPA", .Type = ftBCD, .Size = 2, .Label = "Αξία ΦΠΑ", .Origin = "DB.DB_FPA", .Sum = true,
             .Format = MoneyFormat},
            {.Name = "IT_CODE", .Size = 25, .Label = "Κωδ. Είδους", .Origin = "IT.IT_CODE", .Visible = false},
            {.Name = "DB_POS", .Type = ftInteger, .Label = "S/N", .Origin = "DB.DB_POS", .Visible = false},
            {.Name = "IT_SUGGPRICE", .Type = ftBCD, .Size = 2, .Label = "Ενδεικτική Λ.Τιμή", .Origin = "IT.IT_SUGGPRICE",
             .Visible = false},
            {.Name = "IP_PRICE", .Type = ftBCD, .Size = 2, .Label = "Λ.Τιμή", .Origin = "IP.IP_PRICE", .Visible = false},
            {.Name = "IP_WHPRICE", .Type = ftBCD, .Size = 2, .Label = "Χ. Τιμή", .Origin = "IP.IP_WHPRICE",
             .Visible = false},
            {.Name = "VAT_CODE", .Size = 5, .Label = "ΦΠΑ", .Origin = "V.VAT_CODE", .Visible = false},
            {.Name = "VAT_DATA", .Type = ftBCD, .Size = 2, .Label = "ΦΠΑ%", .Origin = "V.VAT_DATA", .Visible = false},
            {.Name = "ITT_ID", .Type = ftInteger, .Label = "Κωδ.Ε.Χ.", .Origin = "IP.ITT_ID", .Visible = false},
            {.Name = "ITT_DESC", .Size = 39, .Label = "Ειδ. Χαρ/στικά", .Origin = "IE.ITT_DESC", .Visible = false},
            {.Name = "IF1_CODE", .Size = 15, .Label = "Κωδ.Κατ1", .Origin = "IF1.IF_CODE", .Visible = false},
            {.Name = "IF1_DESC", .Size = 39, .Label = "Κατηγορία 1", .Origin = "IF1.IF_DESC", .Visible = false},
            {.Name = "IF2_CODE", .Size = 15, .Label = "Κωδ.Κατ2", .Origin = "IF2.IF_CODE", .Visible = false},
            {.Name = "IF2_DESC", .Size = 39, .Label = "Κατηγορία 2", .Origin = "IF2.IF_DESC", .Visible = false},
            {.Name = "IF3_CODE", .Size = 15, .Label = "Κωδ.Κατ3", .Origin = "IF3.IF_CODE", .Visible = false},
            {.Name = "IF3_DESC", .Size = 39, .Label = "Κατηγορία 3", .Origin = "IF3.IF_DESC", .Visible = false},
            {.Name = "IF4_CODE", .Size = 15, .Label = "Κωδ.Κατ4", .Origin = "IF4.IF_CODE", .Visible = false},
            {.Name = "IF4_DESC", .Size = 39, .Label = "Κατηγορία 4", .Origin = "IF4.IF_DESC", .Visible = false},
        });
    }
};

} // namespace

void RegisterBranchReports(TFormRegistry &registry)
{
    // The registered name is the same text the constructor passes to its base as class name;
    // change both together. The factory builds a new window at each call, so nothing is created at
    // registration.
    registry.Register(QStringLiteral("TReportSaleBranch"), [] { return new TReportSaleBranch; });
    registry.Register(QStringLiteral("TReportBarcodeBranch"), [] { return new TReportBarcodeBranch; });
}
