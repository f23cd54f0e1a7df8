// Customer, supplier and item journals and statements.
#include "MemoryReports.h"
#include "PartRegistrations.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/settings/MainState.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>

#include <QDate>
#include <QPushButton>

namespace {

// The name condition of the journals and statements: the first "*" read as "%", the text quoted.
QString NameLikeCondition(QString name)
{
    // Text without a star gets no wildcard, so LIKE then compares against the whole name. With
    // "AB*C*" only the first star changes, giving "AB%C*", and the second is searched for as a
    // plain star.
    const qsizetype star = name.indexOf(u'*');
    if (star >= 0)
        name[star] = u'%';
    // ACC_NAME carries no table alias, so the condition resolves against whichever query it is
    // added to. Quoting comes last, after the star is replaced, so the pattern goes into the SQL
    // as one literal.
    return QStringLiteral("ACC_NAME LIKE ") + SqlQuoted(name);
}

// The journal of customers or suppliers built in memory, with the carried-forward row and daily totals.
class TAccountJournal : public T_PrintBaseForm
{
public:
    // Prepares two queries with identical column aliases, one for opening figures and one for
    // documents, plus a memory table for their merged result. The supplier flag picks account
    // type, sign column and document kind here, and is kept for BuildJournal, which needs it at
    // run time.
    TAccountJournal(const QString &className, const QString &caption, bool supplier)
        : ReportMDS(new TdxMemData(this))
        , Report1FDS(new TFIBDataSet(this))
        , Supplier(supplier)
        , Panel(*this)
    {
        // The object name is the same string under which RegisterJournalReports registers the
        // form, so the two must be changed together.
        setObjectName(className);
        setWindowTitle(caption);
        // The names declared here are the keys shared by the panel controls below and by the
        // ParamText and ParamDate calls in the overrides. A renamed parameter has to be renamed in
        // all three places.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "ACCCODE1 VARCHAR(25)",
                                                "ACCCODE2 VARCHAR(25)", "NAME VARCHAR(25)"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("ACCCODE1"), QStringLiteral("ACCCODE2"));
        Panel.AddEdit(tr("Επωνυμία"), QStringLiteral("NAME"), 240);
        Panel.AddDateRange(tr("Ημερομηνία"), QStringLiteral("DATE1"), QStringLiteral("DATE2"));
        // The criteria window cannot reach the memory journal's sources: it is not offered.
        FilterButton->hide();
        ReportMDS->SetName(QStringLiteral("ReportMDS"));
        DeclareJournalTable(*ReportMDS);
        // ACC_TYPE is 1 for suppliers and 2 for customers throughout these reports. Both queries
        // below filter on it, so opening rows and documents come from the same group of accounts.
        const int type = supplier ? 1 : 2;
        const QString factor = supplier ? QStringLiteral("DK.DK_AC_CF") : QStringLiteral("DK.DK_AC_DF");
        const QString kind = supplier ? QStringLiteral("61") : QStringLiteral("81");
        // Opening rows, one per account total of type 0, dated at the start of its fiscal period.
        // The constants and empty casts exist to give the same fifteen aliases as the document
        // query, so that JournalRowOf can read a record of either. An alias added to one query has
        // to be added to the other.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT FP.FP_DATE1 AS RC_DATE, CAST(NULL AS TIME) AS RC_TIME, 0 AS DK_ID, 'ΑΠΟΓ' AS DS_CODE,\n"
            "CAST('' AS VARCHAR(15)) AS RC_NO, 'ΑΠΟΓΡΑΦΗ' AS DS_DESC, CAST('' AS VARCHAR(39)) AS RC_COMMENT,\n"
            "ACC.ACC_CODE, ACC.ACC_NAME, 0 AS RC_TOTNV, 0 AS RC_TOTFV, ATL.ATL_V1 AS RC_VALUE,\n"
            "ATL.ATL_V2 AS PT_VALUE, CAST('' AS VARCHAR(5)) AS SL_CODE, CAST('' AS VARCHAR(29)) AS SL_DESC\n"
            "FROM ACCOUNT ACC\n"
            "JOIN ACCOUNTTOTAL ATL ON ATL.ACC_ID = ACC.ACC_ID AND ATL.ATL_TYPE = 0\n"
            "JOIN FISCALPERIOD FP ON FP.FP_ID = ATL.FP_ID\n"
            "WHERE /*FLT1*/ ACC.ACC_TYPE = %1\n"
            "ORDER BY FP.FP_DATE1, ACC.ACC_CODE")
                                    .arg(type));
        // A receipt keeps its net value in eight separate columns, as it does its VAT. The
        // parentheses are needed because the query multiplies the whole sum by the sign factors;
        // without them only the last term would be multiplied.
        const QString net = QStringLiteral("(R.RC_TOTNV1+R.RC_TOTNV2+R.RC_TOTNV3+R.RC_TOTNV4+R.RC_TOTNV5+R.RC_TOTNV6+"
                                           "R.RC_TOTNV7+R.RC_TOTNV8)");
        const QString vat = QStringLiteral("(R.RC_TOTFV1+R.RC_TOTFV2+R.RC_TOTFV3+R.RC_TOTFV4+R.RC_TOTFV5+R.RC_TOTFV6+"
                                           "R.RC_TOTFV7+R.RC_TOTFV8)");
        Report1FDS->SetName(QStringLiteral("Report1FDS"));
        // This data set is created by the class itself, so it has to be attached to the form's
        // transaction explicitly before it can be opened.
        Report1FDS->SetTransaction(IBTransaction1.get());
        // Amounts are multiplied by the account factor and by DK_CANC_F. Rows of the kind in %4
        // differ: RC_VALUE becomes 0 and PT_VALUE keeps its stored sign. The test on PK_ID belongs
        // to the join, not to WHERE, so a receipt without a matching payment still appears, with a
        // null PT_VALUE. The four texts are filled in by one arg call and the number for %5 by a
        // second, because the multi-argument form takes strings.
        Report1FDS->SetSelectSQL(
            QStringLiteral(
                "SELECT R.RC_DATE, R.RC_TIME, R.RC_KIND AS DK_ID, DS.DS_CODE, R.RC_NO, DS.DS_DESC, R.RC_COMMENT,\n"
                "ACC.ACC_CODE, ACC.ACC_NAME, %1*%2*DK.DK_CANC_F AS RC_TOTNV, %3*%2*DK.DK_CANC_F AS RC_TOTFV,\n"
                "IIF(R.RC_KIND = %4, 0, R.RC_VALUE*%2*DK.DK_CANC_F) AS RC_VALUE,\n"
                "IIF(R.RC_KIND = %4, P.PT_VALUE, P.PT_VALUE*%2*DK.DK_CANC_F) AS PT_VALUE,\n"
                "SL.SL_CODE, SL.SL_DESC\n"
                "FROM RECEIPT R\n"
                "JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
                "LEFT JOIN PAYMENT P ON P.RC_ID = R.RC_ID AND P.PT_POS = R.RC_POS AND P.PK_ID <> 46\n"
                "LEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
                "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
                "LEFT JOIN SELLER SL ON SL.SL_ID = R.SL_ID\n"
                "WHERE /*FLT1*/ R.RC_STATE = 0 AND ACC.ACC_TYPE = %5\n"
                "ORDER BY R.RC_DATE, R.RC_TIME")
                .arg(net, factor, vat, kind)
                .arg(type));
    }

    // Receives the merged journal from BuildJournal and is the source of the printed rows from the
    // end of PrepareReportData until AfterReport.
    TdxMemData *ReportMDS;
    // Reads the documents, while the inherited ReportFDS reads the opening figures. Both are open
    // only while the journal is being built.
    TFIBDataSet *Report1FDS;
    // Passed to BuildJournal on each run; the SQL was already fixed from the same value in the
    // constructor.
    bool Supplier;

protected:
    // Collects the account conditions alone. They use the ACC alias or a bare ACC_NAME, which both
    // queries can resolve. The dates are left to PrepareReportData because they concern the
    // documents and not the opening rows.
    void SetPrmValues() override
    {
        // Starts each run from the query, whatever data set the report source was left on.
        ReportSrc->SetDataSet(ReportFDS);
        AddPrmRange(ParamText(*this, "ACCCODE1"), ParamText(*this, "ACCCODE2"), QStringLiteral("ACC.ACC_CODE"));
        const QString name = ParamText(*this, "NAME");
        if (!name.isEmpty())
            AddPrmCondition(NameLikeCondition(name));
    }

    // Filters and opens both queries, merges them into ReportMDS and makes that the report source.
    // It reads PrmCondition, so SetPrmValues must have run first.
    void PrepareReportData() override
    {
        // Copied before the date limit is added, since opening rows take the account conditions
        // without it and their query has no R alias.
        const QString accounts = PrmCondition;
        QString documents = accounts;
        // The lower limit is deliberately a null date. For a period of 1 March to 31 March the
        // January and February documents are still read, because BuildJournal receives DATE1 and
        // needs the earlier rows for the amount carried forward. Limiting the query to DATE1 would
        // lose them.
        AddDateRangeCondition(documents, QStringLiteral("R.RC_DATE"), QDate(), ParamDate(*this, "DATE2"));
        // Puts a fresh condition on a data set. It is closed and its filters are switched off
        // before the text changes, so nothing of an earlier run stays active. Filters are switched
        // on again just for a condition that is more than blanks, as when the user left every
        // account field empty.
        auto source = [](TFIBDataSet &data, const QString &condition) {
            data.Close();
            data.SetFiltersOn(false);
            data.SetBaseSQL(data.SelectSQL());
            data.SetFilter(condition.trimmed());
            data.SetFiltersOn(!condition.trimmed().isEmpty());
        };
        try {
            // Lives inside the try block, so it is destroyed both on normal completion and before
            // the catch handler runs.
            TCursorGuard hourglass;
            source(*ReportFDS, accounts);
            source(*Report1FDS, documents);
            ReportFDS->Open();
            Report1FDS->Open();
            ReportFDS->First();
            Report1FDS->First();
            // BuildJournal pulls its rows through the two callbacks, opening figures first and
            // documents second. Each callback returns false at the end of its query; otherwise it
            // copies the current record into the row and then advances. Both queries are sorted by
            // date, an order the callbacks pass on unchanged.
            BuildJournal(
                *ReportMDS,
                [this](TJournalRow &row) {
                    if (ReportFDS->Eof())
                        return false;
                    row = JournalRowOf(*ReportFDS);
                    ReportFDS->Next();
                    return true;
                },
                [this](TJournalRow &row) {
                    if (Report1FDS->Eof())
                        return false;
                    row = JournalRowOf(*Report1FDS);
                    Report1FDS->Next();
                    return true;
                },
                ParamDate(*this, "DATE1"), Supplier);
        } catch (...) {
            // A failure part way leaves both queries closed and the source back on ReportFDS, so
            // the half-filled memory table is not shown. The bare throw passes the original
            // exception on.
            ReportFDS->Close();
            Report1FDS->Close();
            ReportSrc->SetDataSet(ReportFDS);
            throw;
        }
        // The rows are now in memory, so the queries can be closed before printing starts.
        ReportFDS->Close();
        Report1FDS->Close();
        ReportSrc->SetDataSet(ReportMDS);
    }

    // Undoes the switch to ReportMDS made at the end of PrepareReportData, leaving the form as it
    // was before the run.
    void AfterReport() override { ReportSrc->SetDataSet(ReportFDS); }

private:
    // Declared after the other members, so it is constructed last and destroyed first, while the
    // form it refers to still exists.
    TParamPanel Panel;
};

// Passing false selects accounts of type 2 and the DK_AC_DF factor.
class TCustomerJurn final : public TAccountJournal
{
public:
    TCustomerJurn() : TAccountJournal(QStringLiteral("TCustomerJurn"), tr("Ημερολόγιο Πελατών"), false) {}
};

// Passing true selects accounts of type 1 and the DK_AC_CF factor.
class TSuplierJurn final : public TAccountJournal
{
public:
    TSuplierJurn() : TAccountJournal(QStringLiteral("TSuplierJurn"), tr("Ημερολόγιο Προμηθευτών"), true) {}
};

// The journal of customer or supplier documents with their statement balances.
class TAccountDocJournal : public T_PrintForm
{
public:
    // Unlike TAccountJournal, this form prints straight from one query, so the supplier flag is
    // fully used up here and is not stored.
    TAccountDocJournal(const QString &className, const QString &caption, bool supplier)
        : Panel(*this)
    {
        setObjectName(className);
        setWindowTitle(caption);
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE", "CODE1 VARCHAR(25)", "CODE2 VARCHAR(25)",
                                                "NAME VARCHAR(39)"}));
        Panel.AddDateRange(tr("Ημερομηνία"), QStringLiteral("DATE1"), QStringLiteral("DATE2"));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        Panel.AddEdit(tr("Επωνυμία"), QStringLiteral("NAME"), 240);
        const QString factor = supplier ? QStringLiteral("DK.DK_AC_CF") : QStringLiteral("DK.DK_AC_DF");
        // The select list names just RC_DATE; the other columns are declared below with their SQL
        // in Origin, so each Origin must use an alias joined here. ACCOUNTSTATEMENT is called for
        // the single day of each receipt and matched back by RC_ID and RC_POS. Being a left join,
        // it keeps a document that has no statement row, with null balances. The closing SQL
        // comment lists the ORDER choice and, for suppliers, a GROUP choice as well.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE FROM RECEIPT R\n"
            "JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
            "LEFT JOIN PAYMENT P ON P.RC_ID = R.RC_ID AND P.PT_POS = R.RC_POS AND P.PK_ID <> 46\n"
            "LEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN SELLER SL ON SL.SL_ID = R.SL_ID\n"
            "LEFT JOIN ACCOUNT ACC2 ON ACC2.ACC_ID = R.ACC2_ID\n"
            "LEFT JOIN ACCOUNTSTATEMENT(ACC.ACC_ID, R.RC_DATE, R.RC_DATE, 0) AST ON AST.RC_ID = R.RC_ID AND "
            "AST.RC_POS = R.RC_POS\n"
            "WHERE /*FLT1*/ R.RC_STATE = 0 AND ACC.ACC_TYPE = %1\n/*GRP1*/\n/*ORD1*/\n/*\n%2ORDER:RC_DATE,Ημερομηνία\n*/")
                                    .arg(supplier ? 1 : 2)
                                    .arg(supplier ? QStringLiteral("GROUP:RC_DATE,Ημερομηνία\n") : QString()));
        QStringList net;
        QStringList vat;
        // Builds one signed term per column. For a supplier and n = 1 the net term is
        // R.RC_TOTNV1*DK.DK_CANC_F*DK.DK_AC_CF. Each term carries its own factors, so the eight
        // can be joined with plus signs without parentheses.
        for (int n = 1; n <= 8; ++n) {
            net.append(QStringLiteral("R.RC_TOTNV%1*DK.DK_CANC_F*%2").arg(n).arg(factor));
            vat.append(QStringLiteral("R.RC_TOTFV%1*DK.DK_CANC_F*%2").arg(n).arg(factor));
        }
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "R.RC_DATE"},
            {.Name = "RC_KIND", .Type = ftSmallint, .Label = "KK", .Origin = "R.RC_KIND"},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO"},
            {.Name = "DS_DESC", .Size = 39, .Label = "Αιτιολογία", .Origin = "DS.DS_DESC"},
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
        });
        // These two fields need an Origin assembled at run time, so they are added one by one.
        // Placing them between the two DeclareFields calls puts them after ACC_NAME and before
        // ACC_DEBIT in declaration order.
        TField &netField = ReportFDS->AddField(QStringLiteral("RC_TOTNV"), ftBCD, 2);
        netField.SetDisplayLabel(tr("Καθ. Αξία"));
        netField.SetOrigin(net.join(u'+'));
        netField.SetDefaultExpression(QStringLiteral("SUM"));
        TField &vatField = ReportFDS->AddField(QStringLiteral("RC_TOTFV"), ftBCD, 2);
        vatField.SetDisplayLabel(tr("ΦΠΑ"));
        vatField.SetOrigin(vat.join(u'+'));
        vatField.SetDefaultExpression(QStringLiteral("SUM"));
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_DEBIT", .Type = ftBCD, .Size = 2, .Label = "Χρέωση", .Origin = "AST.ACC_DEBIT", .Sum = true},
            {.Name = "ACC_CREDIT", .Type = ftBCD, .Size = 2, .Label = "Πίστωση", .Origin = "AST.ACC_CREDIT",
             .Sum = true},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "RC_COMMENT", .Size = 39, .Label = "Αιτιολογία 2", .Origin = "R.RC_COMMENT", .Visible = false},
            {.Name = "ACC_DIFF", .Type = ftBCD, .Size = 2, .Label = "Διαφορά", .Origin = "AST.ACC_DEBIT-AST.ACC_CREDIT",
             .Visible = false, .Sum = true},
            {.Name = "ACC_PREMAIN", .Type = ftBCD, .Size = 2, .Label = "Υπόλοιπο", .Origin = "AST.ACC_PREMAIN",
             .Visible = false},
            {.Name = "ACC_PDEBIT", .Type = ftBCD, .Size = 2, .Label = supplier ? "Προοδ. Πίστωση" : "Προοδ. Χρέωση",
             .Origin = "AST.ACC_PDEBIT", .Visible = false},
            {.Name = "ACC_PCREDIT", .Type = ftBCD, .Size = 2, .Label = supplier ? "Προοδ. Χρέωση" : "Προοδ. Πίστωση",
             .Origin = "AST.ACC_PCREDIT", .Visible = false},
            {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SL.SL_DESC", .Visible = false},
        });
        // The query joins ACC2 in both variants, but its columns are offered for suppliers alone.
        // A receipt without a second account shows them as null.
        if (supplier)
            DeclareFields(*ReportFDS, {
                {.Name = "ACC2_CODE", .Size = 15, .Label = "Κωδ. Διανομέα", .Origin = "ACC2.ACC_CODE",
                 .Visible = false},
                {.Name = "ACC2_NAME", .Size = 39, .Label = "Διανομέας", .Origin = "ACC2.ACC_NAME", .Visible = false},
            });
    }

protected:
    // The base set-up runs first, so the working period is written into the date parameters
    // afterwards and is what the user sees as the default.
    void FormCreate() override
    {
        T_PrintForm::FormCreate();
        SetWorkingPeriod(*this);
    }
    // Here the period limits the documents on both sides, since no carried-forward row is built
    // from earlier ones. The same two dates feed the subtitle and the condition, so the heading
    // matches the rows.
    void SetPrmValues() override
    {
        const QDate from = ParamDate(*this, "DATE1");
        const QDate to = ParamDate(*this, "DATE2");
        SubTitle = PeriodSubTitle(from, to);
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), from, to);
        const QString name = ParamText(*this, "NAME");
        if (!name.isEmpty())
            AddPrmCondition(NameLikeCondition(name));
        // The ACC prefix is required, because ACC2 is a second join of the same table and also has
        // an ACC_CODE.
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("ACC.ACC_CODE"));
    }

private:
    TParamPanel Panel;
};

class TReportcustomerJournal final : public TAccountDocJournal
{
public:
    TReportcustomerJournal() : TAccountDocJournal(QStringLiteral("TReportcustomerJournal"), tr("Ημερολόγιο Πελατών"), false) {}
};

class TReportsuplierJournal final : public TAccountDocJournal
{
public:
    TReportsuplierJournal()
        : TAccountDocJournal(QStringLiteral("TReportsuplierJournal"), tr("Ημερολόγιο προμηθευτών"), true)
    {
    }
};

// The stock journal of document lines.
class TReportItemJournal final : public T_PrintForm
{
public:
    TReportItemJournal()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportItemJournal"));
        setWindowTitle(tr("Ημερολόγιο Αποθήκης"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"DATE1 DATE", "DATE2 DATE"}));
        Panel.AddDateRange(tr("Ημερομηνία"), QStringLiteral("DATE1"), QStringLiteral("DATE2"));
        // DK is the kind of the document and IK the kind of the line: DK decides which documents
        // are listed, IK supplies the stock factors. The two balance procedures take their keys as
        // arguments, so ON 1=1 is enough to join them, and the left join keeps a line for which
        // they return nothing. The year is needed twice and has a parameter name for each use.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT R.RC_DATE FROM RECEIPT R\n"
            "JOIN ITEMSALE I ON I.RC_ID = R.RC_ID AND I.IS_POS = R.RC_POS\n"
            "JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\n"
            "LEFT JOIN DOCKIND IK ON IK.DK_ID = I.IS_KIND\n"
            "LEFT JOIN ITEMPRICE IP ON IP.IP_ID = I.IP_ID\n"
            "LEFT JOIN ITEM IT ON IT.IT_ID = IP.IT_ID\n"
            "LEFT JOIN CASH CA ON CA.CA_POS = R.CA_POS\n"
            "LEFT JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
            "LEFT JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "LEFT JOIN SELLER SL ON SL.SL_ID = R.SL_ID\n"
            "LEFT JOIN WHOUSE WH ON WH.WH_ID = R.WH_ID\n"
            "LEFT JOIN WHOUSE WH2 ON WH2.WH_ID = R.WH_ID2\n"
            "LEFT JOIN ITEMPFIN(IP.IP_ID, :FY_ID, -1) IPF ON 1=1\n"
            "LEFT JOIN ITEMFIN(IP.IT_ID, :FY_ID2, -1) ITF ON 1=1\n"
            "WHERE /*FLT1*/ R.RC_STATE = 0 AND DK.DK_TYPE IN (1,2,9,11)\n/*GRP1*/\n/*ORD1*/\n"
            "/*\nORDER:RC_DATE,Ημερομηνία\nORDER:DS_CODE,Σειρά\nORDER:RC_NO,Παραστατικό\n*/"));
        // Quantities and values are split into in and out by the factors of IK. With a quantity of
        // 5, an in factor of 1, an out factor of 0 and a line sign of 1, INQ is 5, OUTQ is 0 and
        // LINEREMAIN is 5. If the receipt names a second warehouse, LINEREMAIN2 is -5, the
        // opposite movement there; otherwise it is 0.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία", .Origin = "R.RC_DATE"},
            {.Name = "DS_CODE", .Size = 5, .Label = "Σειρά", .Origin = "DS.DS_CODE"},
            {.Name = "RC_NO", .Size = 15, .Label = "Παρ/κό", .Origin = "R.RC_NO"},
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "IT.IT_CODE"},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Origin = "IT.IT_DESC"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "INQ", .Type = ftBCD, .Size = 3, .Label = "Ποσ. Είσ.",
             .Origin = "I.IS_QUANT*IK.DK_ST_IQF*LINESIGN(DK, IK)", .Sum = true, .Format = "0.q"},
            {.Name = "INV", .Type = ftBCD, .Size = 2, .Label = "Αξία Είσ.",
             .Origin = "I.IS_NETVALUE*IK.DK_ST_IVF*LINESIGN(DK, IK)", .Sum = true},
            {.Name = "OUTQ", .Type = ftBCD, .Size = 3, .Label = "Ποσ. Εξ.",
             .Origin = "I.IS_QUANT*IK.DK_ST_OQF*LINESIGN(DK, IK)", .Sum = true, .Format = "0.q"},
            {.Name = "OUTV", .Type = ftBCD, .Size = 2, .Label = "Αξία Εξ.",
             .Origin = "I.IS_NETVALUE*IK.DK_ST_OVF*LINESIGN(DK, IK)", .Sum = true},
            {.Name = "LINEREMAIN", .Type = ftBCD, .Size = 3, .Label = "Υπόλοιπο",
             .Origin = "I.IS_QUANT*(IK.DK_ST_IQF-IK.DK_ST_OQF)*LINESIGN(DK, IK)", .Visible = false, .Sum = true},
            {.Name = "LINEREMAIN2", .Type = ftBCD, .Size = 3, .Label = "Υπόλοιπο Α.Χ.2",
             .Origin = "IIF(R.WH_ID2 IS NULL, 0, -I.IS_QUANT*(IK.DK_ST_IQF-IK.DK_ST_OQF)*LINESIGN(DK, IK))",
             .Visible = false, .Sum = true},
            {.Name = "WH_DESC", .Size = 29, .Label = "Α.Χώρος", .Origin = "WH.WH_DESC", .Visible = false},
            {.Name = "WH2_DESC", .Size = 29, .Label = "Α.Χώρος 2", .Origin = "WH2.WH_DESC", .Visible = false},
            {.Name = "CA_DESC", .Size = 29, .Label = "Ταμείο", .Origin = "CA.CA_DESC", .Visible = false},
            {.Name = "SL_DESC", .Size = 29, .Label = "Πωλητής", .Origin = "SL.SL_DESC", .Visible = false},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Origin = "I.IT_BARCODE", .Visible = false},
            {.Name = "RC_TIME", .Type = ftTime, .Label = "Ώρα", .Origin = "R.RC_TIME", .Visible = false},
            {.Name = "IP_REMAIN", .Type = ftBCD, .Size = 3, .Label = "Υπόλοιπο BarCode", .Origin = "IPF.IT_REMAIN",
             .Visible = false, .Sum = true},
            {.Name = "IT_REMAIN", .Type = ftBCD, .Size = 3, .Label = "Υπόλοιπο Είδους", .Origin = "ITF.IT_REMAIN",
             .Visible = false, .Sum = true},
        });
    }

protected:
    void FormCreate() override
    {
        T_PrintForm::FormCreate();
        SetWorkingPeriod(*this);
    }
    // The dates are the sole criteria of this report; the document types are fixed in the query.
    void SetPrmValues() override
    {
        const QDate from = ParamDate(*this, "DATE1");
        const QDate to = ParamDate(*this, "DATE2");
        SubTitle = PeriodSubTitle(from, to);
        AddPrmDateRange(QStringLiteral("R.RC_DATE"), from, to);
    }
    // Supplies the fiscal year that the two balance procedures need. It is not a criterion on the
    // panel, so it is read again for each run.
    void PrepareReportData() override
    {
        const int year = WorkingFiscalYearId();
        // Both names receive the same year. The lookup is made on RepFDS, and a name that its SQL
        // does not contain is skipped instead of raising an error.
        for (const char *name : {"FY_ID", "FY_ID2"})
            if (TParam *param = RepFDS->Params().FindParam(QString::fromLatin1(name)))
                param->SetValue(year);
    }

private:
    TParamPanel Panel;
};

// The statement of each account on a page of its own.
class TAccountStatement : public T_PrintBaseForm
{
public:
    // The period goes to the statement procedure as arguments, not as a filter, which is why the
    // date parameters are called FDATE and LDATE like those in the SQL.
    TAccountStatement(const QString &className, const QString &caption, bool supplier)
        : Supplier(supplier)
        , Panel(*this)
    {
        setObjectName(className);
        setWindowTitle(caption);
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(25)", "CODE2 VARCHAR(25)", "NAME VARCHAR(39)",
                                                "FDATE DATE", "LDATE DATE"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        Panel.AddEdit(tr("Επωνυμία"), QStringLiteral("NAME"), 240);
        Panel.AddDateRange(tr("Ημερομηνία"), QStringLiteral("FDATE"), QStringLiteral("LDATE"));
        // The procedure runs once per account and returns its movements. The inner join drops an
        // account for which it returns no rows. DOC is null for a row without a receipt, since
        // joining text with null gives null in SQL. Sorting by ACC_CODE keeps the rows of an
        // account together, which the grouping in SetPrmValues depends on. The two numbers are 1
        // and 1 for suppliers, 0 and 2 for customers.
        ReportFDS->SetSelectSQL(
            QStringLiteral("SELECT AST.RC_DATE, DS.DS_CODE || ' ' || R.RC_NO AS DOC, AST.RC_KIND, AST.RC_DESC,\n"
                           "AST.ACC_DEBIT, AST.ACC_CREDIT, AST.ACC_PREMAIN, ACC.ACC_CODE, ACC.ACC_NAME\n"
                           "FROM ACCOUNT ACC\n"
                           "JOIN ACCOUNTSTATEMENT(ACC.ACC_ID, :FDATE, :LDATE, %1) AST ON 1=1\n"
                           "LEFT JOIN RECEIPT R ON R.RC_ID = AST.RC_ID AND R.RC_POS = AST.RC_POS\n"
                           "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
                           "WHERE /*FLT1*/ ACC.ACC_TYPE = %2\n"
                           "ORDER BY ACC.ACC_CODE")
                .arg(supplier ? 1 : 0)
                .arg(supplier ? 1 : 2));
        // ACC_PREMAIN is a running balance, so unlike debit and credit it is not summed. ACC_CODE
        // and ACC_NAME are the same on all rows of an account; they are hidden as columns and
        // carry Tag 1, the number of the group built on ACC_CODE.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία"},
            {.Name = "DOC", .Size = 25, .Label = "Παραστατικό"},
            {.Name = "RC_KIND", .Type = ftSmallint, .Label = "KK"},
            {.Name = "RC_DESC", .Size = 79, .Label = "Αιτιολογία Κίνησης"},
            {.Name = "ACC_DEBIT", .Type = ftFloat, .Label = "Χρέωση", .Sum = true, .Currency = true},
            {.Name = "ACC_CREDIT", .Type = ftFloat, .Label = "Πίστωση", .Sum = true, .Currency = true},
            {.Name = "ACC_PREMAIN", .Type = ftFloat, .Label = "Υπόλοιπο", .Currency = true},
            {.Name = "ACC_CODE", .Size = 15, .Label = supplier ? "Προμηθευτής" : "Πελάτης", .Visible = false, .Tag = 1},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Visible = false, .Tag = 1},
        });
    }

    // Kept because SetPrmValues chooses its conditions by it on each run.
    bool Supplier;

protected:
    // The defaults are the first and last day of the working fiscal year, written after the base
    // set-up so that they are in place when the form appears.
    void FormCreate() override
    {
        T_PrintBaseForm::FormCreate();
        const auto [first, last] = WorkingFiscalYearDates();
        ReportPrmFDS->FieldByName(QStringLiteral("FDATE")).SetValue(first);
        ReportPrmFDS->FieldByName(QStringLiteral("LDATE")).SetValue(last);
    }
    // Runs the base step first, then sets the heading, the account conditions, the procedure's
    // dates and the grouping.
    void SetPrmValues() override
    {
        T_PrintBaseForm::SetPrmValues();
        const QDate from = ParamDate(*this, "FDATE");
        const QDate to = ParamDate(*this, "LDATE");
        SubTitle = tr("Χρονική περίοδος %1 - %2").arg(from.toString(u"dd/MM/yyyy"), to.toString(u"dd/MM/yyyy"));
        const QString name = ParamText(*this, "NAME");
        if (Supplier)
            AddPrmRange(name, QString(), QStringLiteral("ACC_NAME"));
        else if (!name.isEmpty())
            AddPrmCondition(QStringLiteral("ACC_NAME LIKE ") + SqlQuoted(name));
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("ACC.ACC_CODE"));
        if (Supplier)
            AddPrmDateRange(QStringLiteral("R.RC_DATE"), from, to);
        // These are arguments of ACCOUNTSTATEMENT inside the join, so they have to be bound as
        // query parameters before the query opens. A condition in WHERE could not take their
        // place.
        ReportFDS->ParamByName(QStringLiteral("FDATE")).SetValue(from);
        ReportFDS->ParamByName(QStringLiteral("LDATE")).SetValue(to);
        // Group 1 breaks when ACC_CODE changes, which gives each account its own section as long
        // as the query stays sorted by that column.
        SetGroupField(ReportFDS->FindField(QStringLiteral("ACC_CODE")), 1);
        SetGroupOptions(1, true, tr("Σύνολο"), false);
    }

private:
    TParamPanel Panel;
};

class TReportCustomerStatement final : public TAccountStatement
{
public:
    TReportCustomerStatement() : TAccountStatement(QStringLiteral("TReportCustomerStatement"), tr("Καρτέλα Πελάτη"), false) {}
};

class TReportSupplierStatement final : public TAccountStatement
{
public:
    TReportSupplierStatement()
        : TAccountStatement(QStringLiteral("TReportSupplierStatement"), tr("Καρτέλα Προμηθευτή"), true)
    {
    }
};

// The statement of each item on a page of its own.
class TReportItemStatement final : public T_PrintBaseForm
{
public:
    // Follows the pattern of the account statement, with one addition: the FROM clause is left
    // open here and chosen by SetPrmValues according to the bar code criteria.
    TReportItemStatement()
        : Panel(*this)
    {
        setObjectName(QStringLiteral("TReportItemStatement"));
        setWindowTitle(tr("Καρτέλα Eίδους"));
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(25)", "CODE2 VARCHAR(25)", "NAME VARCHAR(39)",
                                                "FDATE DATE", "LDATE DATE", "BARCODE1 VARCHAR(15)",
                                                "BARCODE2 VARCHAR(15)"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        Panel.AddEdit(tr("Περιγραφή"), QStringLiteral("NAME"), 240);
        Panel.AddDateRange(tr("Ημερομηνία"), QStringLiteral("FDATE"), QStringLiteral("LDATE"));
        Panel.AddRange(tr("BarCode"), QStringLiteral("BARCODE1"), QStringLiteral("BARCODE2"));
        // The text cannot run as it stands: the CFLT marker holds the place of the FROM clause.
        // The 1=1 keeps WHERE valid when no criterion is given. For rows of one date the sort
        // expression yields 0 for the opening balance, 1 for rows with an IS_ID and 2 for the
        // closing row, so the balance printed last is the final one.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT IST.IS_DATE AS RC_DATE, DS.DS_CODE || ' ' || R.RC_NO AS DOC, I.IS_KIND, IST.IS_DESC,\n"
            "IST.IS_Q, IST.IS_V, IST.IS_PINQUANT, IST.IS_PINVALUE, IST.IS_POUTQUANT, IST.IS_POUTVALUE,\n"
            "IST.IS_PREMAIN, IT.IT_CODE, IT.IT_DESC, I.IT_BARCODE\n"
            "/*CFLT*/\n"
            "JOIN ITEMSTATEMENT(IT.IT_ID, :FDATE, :LDATE) IST ON 1=1\n"
            "LEFT JOIN ITEMSALE I ON I.IS_ID = IST.IS_ID\n"
            "LEFT JOIN RECEIPT R ON R.RC_ID = I.RC_ID AND R.RC_POS = I.IS_POS\n"
            "LEFT JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID\n"
            "WHERE /*FLT1*/ 1=1\n"
            // Within an item the rows keep the statement's own order (opening
            // balance, the lines by date and line, the year's closing), the order
            // in which its running totals were summed.
            "ORDER BY IT.IT_CODE, IST.IS_DATE,\n"
            "IIF(IST.IS_ID IS NOT NULL, 1, IIF(IST.IS_DESC = 'Κλείσιμο Χρήσης', 2, 0)), IST.IS_ID"));
        // No column is summed here. The IS_P columns already hold running totals, and adding them
        // up would count earlier movements again.
        DeclareFields(*ReportFDS, {
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία"},
            {.Name = "DOC", .Size = 25, .Label = "Παραστατικό"},
            {.Name = "IS_KIND", .Type = ftSmallint, .Label = "ΚΚ"},
            {.Name = "IS_DESC", .Size = 39, .Label = "Αιτιολογία"},
            {.Name = "IS_Q", .Type = ftFloat, .Label = "Ποσότητα", .Format = "0.q"},
            {.Name = "IS_V", .Type = ftFloat, .Label = "Αξία", .Currency = true},
            {.Name = "IS_PINQUANT", .Type = ftFloat, .Label = "Προοδ. Ποσ. Εισ.", .Format = "0.q"},
            {.Name = "IS_PINVALUE", .Type = ftFloat, .Label = "Προοδ. Αξία Εισ.", .Currency = true},
            {.Name = "IS_POUTQUANT", .Type = ftFloat, .Label = "Προοδ. Ποσ. Εξ.", .Format = "0.q"},
            {.Name = "IS_POUTVALUE", .Type = ftFloat, .Label = "Προοδ. Αξία Εξ.", .Currency = true},
            {.Name = "IS_PREMAIN", .Type = ftFloat, .Label = "Υπόλοιπο", .Format = "0.q"},
            {.Name = "IT_CODE", .Size = 15, .Label = "Κωδικός", .Visible = false, .Tag = 1},
            {.Name = "IT_DESC", .Size = 39, .Label = "Περιγραφή", .Visible = false, .Tag = 1},
            {.Name = "IT_BARCODE", .Size = 25, .Label = "BarCode", .Visible = false},
        });
    }

protected:
    void FormCreate() override
    {
        T_PrintBaseForm::FormCreate();
        const auto [first, last] = WorkingFiscalYearDates();
        ReportPrmFDS->FieldByName(QStringLiteral("FDATE")).SetValue(first);
        ReportPrmFDS->FieldByName(QStringLiteral("LDATE")).SetValue(last);
    }
    // Completes the SQL before anything is bound or grouped, then adds the criteria and hands the
    // period to ITEMSTATEMENT.
    void SetPrmValues() override
    {
        T_PrintBaseForm::SetPrmValues();
        // One filled bound is enough, so an open-ended bar code range also switches to the price
        // table.
        const bool barcode = !ParamText(*this, "BARCODE1").isEmpty() || !ParamText(*this, "BARCODE2").isEmpty();
        // The bar code condition needs the IP alias, which exists only in the first form. Without
        // bar codes the query reads ITEM alone: starting from ITEMPRICE would repeat the whole
        // statement for each price row, so an item with three of them would be printed three
        // times.
        const QString from = barcode ? QStringLiteral(" FROM ITEMPRICE IP LEFT OUTER JOIN ITEM IT ON IT.IT_ID = IP.IT_ID ")
                                     : QStringLiteral(" FROM ITEM IT ");
        // Parameter values are saved before the SQL text is replaced and restored after it, so
        // that the change of text cannot lose them.
        const auto saved = ReportFDS->Params().Save();
        ReportFDS->SetSelectSQL(ReportFDS->SelectSQL().replace(QStringLiteral("/*CFLT*/"), from));
        ReportFDS->Params().Restore(saved);
        const QDate first = ParamDate(*this, "FDATE");
        const QDate last = ParamDate(*this, "LDATE");
        SubTitle = tr("Χρονική περίοδος %1 - %2").arg(first.toString(u"dd/MM/yyyy"), last.toString(u"dd/MM/yyyy"));
        const QString name = ParamText(*this, "NAME");
        // The same text is passed as both bounds, unlike the code and bar code ranges, which have
        // two fields on the panel.
        AddPrmRange(name, name, QStringLiteral("IT.IT_DESC"));
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("IT.IT_CODE"));
        // With both bounds empty the query has no IP alias, so this call must add no condition in
        // that case.
        AddPrmRange(ParamText(*this, "BARCODE1"), ParamText(*this, "BARCODE2"), QStringLiteral("IP.IT_BARCODE"));
        ReportFDS->ParamByName(QStringLiteral("FDATE")).SetValue(first);
        ReportFDS->ParamByName(QStringLiteral("LDATE")).SetValue(last);
        // Rows of an item must be adjacent for this group, which the leading IT_CODE in the sort
        // order ensures.
        SetGroupField(ReportFDS->FindField(QStringLiteral("IT_CODE")), 1);
        SetGroupOptions(1, true, tr("Σύνολο"), false);
    }

private:
    TParamPanel Panel;
};

} // namespace

// The form classes are in an unnamed namespace, so other source files reach them through these
// registrations.
void RegisterJournalReports(TFormRegistry &registry)
{
    // Each key repeats the class name given to the constructor, including its spelling, so a
    // lookup has to use exactly that text. The lambdas capture nothing and build a new form on
    // each call, so registering creates no form, and whoever calls one receives a raw pointer to a
    // fresh object.
    registry.Register(QStringLiteral("TCustomerJurn"), [] { return new TCustomerJurn; });
    registry.Register(QStringLiteral("TSuplierJurn"), [] { return new TSuplierJurn; });
    registry.Register(QStringLiteral("TReportcustomerJournal"), [] { return new TReportcustomerJournal; });
    registry.Register(QStringLiteral("TReportsuplierJournal"), [] { return new TReportsuplierJournal; });
    registry.Register(QStringLiteral("TReportItemJournal"), [] { return new TReportItemJournal; });
    registry.Register(QStringLiteral("TReportCustomerStatement"), [] { return new TReportCustomerStatement; });
    registry.Register(QStringLiteral("TReportSupplierStatement"), [] { return new TReportSupplierStatement; });
    registry.Register(QStringLiteral("TReportItemStatement"), [] { return new TReportItemStatement; });
}
