// Customer, supplier and account lists, remains, balance sheets, turnover
// statistics, the period analysis and the balance as of a date.
#include "MemoryReports.h"
#include "PartRegistrations.h"
#include "ReceiptReportConventions.h"
#include "ReportDeclarations.h"

#include <reports/forms/PrintBaseForm.h>
#include <reports/forms/PrintForm.h>

#include <framework/recordforms/ProjClss.h>

#include <core/data/DataMod.h>
#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/memdata.h>
#include <core/data/params.h>
#include <core/db/fberror.h>
#include <core/settings/FiscalYear.h>
#include <core/settings/MainState.h>
#include <core/text/environment.h>
#include <core/text/sqlconditions.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QComboBox>
#include <QDate>
#include <QRadioButton>
#include <QButtonGroup>

#include <memory>

namespace {

// The account kind of a window: suppliers 1, customers 2.
int AccountType(bool supplier)
{
    // The number is written straight into the ACC_TYPE condition of the reports. Expense and
    // income accounts have kinds of their own, 3 and 4, which their windows supply themselves.
    return supplier ? 1 : 2;
}

// A configurable window over accounts with a code range, a name-from filter and the working year.
class TAccountPrintForm : public T_PrintForm
{
public:
    // A derived constructor runs after this one, so the code range and the name filter come first
    // in the panel and derived windows add their controls below. With withName false there is
    // neither a name box nor a name condition.
    TAccountPrintForm(const QString &className, const QString &caption, bool supplier, bool withName)
        : Supplier(supplier)
        , Panel(*this)
    {
        setObjectName(className);
        setWindowTitle(caption);
        // One parameter row serves all derived windows. YEAR1, MONTH1, YEAR2 and MONTH2 have no
        // control here; they are there for the year and period pickers that the balance windows
        // create under these column names.
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(25)", "CODE2 VARCHAR(25)", "NAME1 VARCHAR(39)",
                                                "YEAR1 INTEGER", "MONTH1 INTEGER", "YEAR2 INTEGER",
                                                "MONTH2 INTEGER"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        if (withName)
            Panel.AddEdit(tr("Επωνυμία"), QStringLiteral("NAME1"), 240);
        m_withName = withName;
    }

    // TAccountRemains passes false for each of its windows, suppliers included, and names the
    // account types in its SQL instead. There the flag says nothing about the kind of account.
    bool Supplier;

protected:
    // The conditions use the alias ACC, so every derived statement must select from ACCOUNT under
    // that name. The name has just a lower bound: the upper end of its range is passed empty.
    void SetPrmValues() override
    {
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("ACC.ACC_CODE"));
        if (m_withName)
            AddPrmRange(ParamText(*this, "NAME1"), QString(), QStringLiteral("ACC.ACC_NAME"));
    }
    void PrepareReportData() override
    {
        // Looked up with FindParam because a derived statement may have no FY_ID. Windows that let
        // the user choose the year override this method and do not call it, since it would set the
        // working year.
        if (RepFDS->Params().FindParam(QStringLiteral("FY_ID")))
            RepFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(WorkingFiscalYearId());
    }

    TParamPanel Panel;
    bool m_withName = false;
};

// Goes together with DeclareFeatureFields, whose fields refer to the aliases AF1 to AF4: use both
// or neither. The left joins keep accounts that lack some or all of the four features.
QString AccountFeatureJoins()
{
    return QStringLiteral("LEFT JOIN ACCOUNTFEATURE AF1 ON AF1.AF_ID = ACC.AF1_ID\n"
                          "LEFT JOIN ACCOUNTFEATURE AF2 ON AF2.AF_ID = ACC.AF2_ID\n"
                          "LEFT JOIN ACCOUNTFEATURE AF3 ON AF3.AF_ID = ACC.AF3_ID\n"
                          "LEFT JOIN ACCOUNTFEATURE AF4 ON AF4.AF_ID = ACC.AF4_ID\n");
}

// The fields start hidden, so the features are on offer without widening the default layout.
void DeclareFeatureFields(TDataSet &data)
{
    DeclareFields(data, {
        {.Name = "AF1_DESC", .Size = 39, .Label = "Χαρακτηριστικό 1", .Origin = "AF1.AF_DESC", .Visible = false},
        {.Name = "AF2_DESC", .Size = 39, .Label = "Χαρακτηριστικό 2", .Origin = "AF2.AF_DESC", .Visible = false},
        {.Name = "AF3_DESC", .Size = 39, .Label = "Χαρακτηριστικό 3", .Origin = "AF3.AF_DESC", .Visible = false},
        {.Name = "AF4_DESC", .Size = 39, .Label = "Χαρακτηριστικό 4", .Origin = "AF4.AF_DESC", .Visible = false},
    });
}

// The customer or supplier index.
class TAccountIndex : public TAccountPrintForm
{
public:
    TAccountIndex(const QString &className, const QString &caption, bool supplier)
        : TAccountPrintForm(className, caption, supplier, true)
    {
        // The statement itself selects just ACC_CODE; the other columns carry their SQL expression
        // in Origin. The left join on 1=1 calls ACCOUNTFIN once per account and keeps an account
        // for which it returns no row. The markers such as FLT1 are SQL comments, so the text is
        // valid with them in place. Note that arg binds to the last literal alone, so %1 may not
        // be used in the earlier pieces.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT ACC.ACC_CODE FROM ACCOUNT ACC\n"
                                               "LEFT JOIN ACCOUNTFIN(ACC.ACC_ID, :FY_ID) ACF ON 1=1\n")
                                + (supplier ? QString() : AccountFeatureJoins())
                                + QStringLiteral("WHERE /*FLT1*/ ACC.ACC_TYPE = %1\n/*GRP1*/\n/*ORD1*/\n"
                                                 "/*\nORDER:ACC_CODE\nCHARTSERIES:ACC_REMAIN,BAR,ACC_CODE\n*/")
                                      .arg(AccountType(supplier)));
        // Debit and credit remain are separate columns, and ACC_REMAIN is their difference: 70
        // debit against 100 credit shows as -30. It is summed for customers only.
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "ACC_ADDR1", .Size = 39, .Label = "Διεύθυνση", .Origin = "ACC.ACC_ADDR1"},
            {.Name = "ACC_ZIP", .Size = 9, .Label = "Τ.Κ.", .Origin = "ACC.ACC_ZIP"},
            {.Name = "ACC_AREA", .Size = 29, .Label = "Περιοχή", .Origin = "ACC.ACC_AREA"},
            {.Name = "ACC_PHONE1", .Size = 19, .Label = "Τηλέφωνο", .Origin = "ACC.ACC_PHONE1"},
            {.Name = "ACC_JOB", .Size = 39, .Label = "Επάγγελμα", .Origin = "ACC.ACC_JOB"},
            {.Name = "ACC_AFM", .Size = 15, .Label = "Α.Φ.Μ.", .Origin = "ACC.ACC_AFM"},
            {.Name = "ACC_DOY", .Size = 29, .Label = "Δ.Ο.Υ.", .Origin = "ACC.ACC_DOY"},
            {.Name = "ACC_ADDR2", .Size = 39, .Label = "Διεύθυνση 2", .Origin = "ACC.ACC_ADDR2", .Visible = false},
            {.Name = "ACC_PHONE2", .Size = 19, .Label = "Τηλέφωνο 2", .Origin = "ACC.ACC_PHONE2", .Visible = false},
            {.Name = "ACC_DEBREMAIN", .Type = ftBCD, .Size = 2, .Label = "Χρεωστικό Υπόλοιπο",
             .Origin = "ACF.ACC_DEBREMAIN", .Visible = false, .Sum = true},
            {.Name = "ACC_CREDREMAIN", .Type = ftBCD, .Size = 2, .Label = "Πιστωτικό Υπόλοιπο",
             .Origin = "ACF.ACC_CREDREMAIN", .Visible = false, .Sum = true},
            {.Name = "ACC_REMAIN", .Type = ftBCD, .Size = 2, .Label = "ΥΠΟΛΟΙΠΟ",
             .Origin = "ACF.ACC_DEBREMAIN-ACF.ACC_CREDREMAIN", .Visible = false, .Sum = !supplier},
            {.Name = "ACC_GLCODE", .Size = 25, .Label = "Κωδ. Γεν. Λογιστικής", .Origin = "ACC.ACC_GLCODE",
             .Visible = false},
        });
        // The same condition as for the joins in the SQL above. Declaring these fields for
        // suppliers would refer to aliases that their statement does not have.
        if (!supplier)
            DeclareFeatureFields(*ReportFDS);
    }
};

// Account type 2, with the feature joins and the four hidden feature columns.
class TReportCustomer final : public TAccountIndex
{
public:
    TReportCustomer() : TAccountIndex(QStringLiteral("TReportCustomer"), tr("Ευρετήριο Πελατών"), false) {}
};

// Account type 1, without feature columns and without a sum on ACC_REMAIN.
class TReportSupplier final : public TAccountIndex
{
public:
    TReportSupplier() : TAccountIndex(QStringLiteral("TReportSupplier"), tr("Ευρετήριο Προμηθευτών"), true) {}
};

// The remains of customers, suppliers, or expense and income accounts.
class TAccountRemains : public TAccountPrintForm
{
public:
    // The types argument is text placed inside an SQL IN list, so one window can cover several
    // kinds, as with "3,4". The base gets false for both flags: there is no name filter, and the
    // kind comes from the list alone.
    TAccountRemains(const QString &className, const QString &caption, const QString &types, bool features)
        : TAccountPrintForm(className, caption, false, false)
    {
        // FY_ID is the argument that picks the year of the remains. The inherited
        // PrepareReportData fills it with the working year at each run.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT ACC.ACC_CODE FROM ACCOUNT ACC\n"
                                               "LEFT JOIN ACCOUNTFIN(ACC.ACC_ID, :FY_ID) ACF ON 1=1\n")
                                + (features ? AccountFeatureJoins() : QString())
                                + QStringLiteral("WHERE /*FLT1*/ ACC.ACC_TYPE IN (%1)\n/*GRP1*/\n/*ORD1*/\n"
                                                 "/*\nORDER:ACC_CODE\nCHARTSERIES:ACC_REMAIN,BAR,ACC_CODE\n*/")
                                      .arg(types));
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "ACC_REMAIN", .Type = ftBCD, .Size = 2, .Label = "Υπόλοιπο",
             .Origin = "ACF.ACC_DEBREMAIN-ACF.ACC_CREDREMAIN", .Sum = true},
            {.Name = "ACC_DEBREMAIN", .Type = ftBCD, .Size = 2, .Label = "Χρεωστικό Υπόλοιπο",
             .Origin = "ACF.ACC_DEBREMAIN", .Visible = false, .Sum = true},
            {.Name = "ACC_CREDREMAIN", .Type = ftBCD, .Size = 2, .Label = "Πιστωτικό Υπόλοιπο",
             .Origin = "ACF.ACC_CREDREMAIN", .Visible = false, .Sum = true},
        });
        // Tied to the same flag as the joins, so that the AF aliases exist whenever the fields do.
        if (features)
            DeclareFeatureFields(*ReportFDS);
    }
};

// Lists type 2 with the feature columns.
class TReportCustRemain final : public TAccountRemains
{
public:
    TReportCustRemain() : TAccountRemains(QStringLiteral("TReportCustRemain"), tr("Υπόλοιπα Πελατών"), QStringLiteral("2"), true) {}
};

// Lists type 1. Unlike the supplier index, this window does have the feature columns.
class TReportSuppRemain final : public TAccountRemains
{
public:
    TReportSuppRemain()
        : TAccountRemains(QStringLiteral("TReportSuppRemain"), tr("Υπόλοιπα Προμηθευτών"), QStringLiteral("1"), true)
    {
    }
};

// Lists expense and income accounts together, types 3 and 4, and leaves out the feature joins.
class TReportBillRemain final : public TAccountRemains
{
public:
    TReportBillRemain()
        : TAccountRemains(QStringLiteral("TReportBillRemain"), tr("Υπόλοιπα Λογαριασμού"), QStringLiteral("3,4"), false)
    {
    }
};

// The balance sheet of customers or suppliers up to a period of a chosen year.
class TAccountBalance : public TAccountPrintForm
{
public:
    TAccountBalance(const QString &className, const QString &caption, bool supplier)
        : TAccountPrintForm(className, caption, supplier, true)
    {
        // Created in the constructor body because it needs the finished Panel of the base class.
        // It works on the first pair of year and month columns in the parameter row.
        Picker = std::make_unique<TYearPeriodPicker>(*this, Panel, QStringLiteral("YEAR1"), QStringLiteral("MONTH1"),
                                                     tr("Περίοδος"));
        // ACCOUNTFIN supplies the figures of the whole year and ACCOUNTFINM those up to the period
        // FP_NO. The last two arguments of ACCOUNTFINM are for a second year and period; this
        // report compares nothing and passes 0, while TAccountPeriodBalance fills them.
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT ACC.ACC_CODE FROM ACCOUNT ACC\n"
                                               "LEFT JOIN ACCOUNTFIN(ACC.ACC_ID, :FY_ID) ACF ON 1=1\n"
                                               "LEFT JOIN ACCOUNTFINM(ACC.ACC_ID, :FY_ID, :FP_NO, 0, 0) ACM ON 1=1\n")
                                + AccountFeatureJoins()
                                + QStringLiteral("WHERE /*FLT1*/ ACC.ACC_TYPE = %1\n/*GRP1*/\n/*ORD1*/\n"
                                                 "/*\nORDER:ACC_CODE\n*/")
                                      .arg(AccountType(supplier)));
        // The progressive columns add the opening to the movement of the year: an opening debit of
        // 100 and a year's debit of 40 give 140. All the columns taken from ACM, the figures by
        // month, start hidden, so the default layout shows the year.
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "ACC_OPEN", .Type = ftBCD, .Size = 2, .Label = "Απογραφή",
             .Origin = "ACF.ACC_DEBIT0-ACF.ACC_CREDIT0", .Sum = true},
            {.Name = "ACC_DEBIT", .Type = ftBCD, .Size = 2, .Label = "Χρέωση Χρήσης", .Origin = "ACF.ACC_DEBIT",
             .Sum = true},
            {.Name = "ACC_CREDIT", .Type = ftBCD, .Size = 2, .Label = "Πίστωση Χρήσης", .Origin = "ACF.ACC_CREDIT",
             .Sum = true},
            {.Name = "ACC_PDEBIT", .Type = ftBCD, .Size = 2,
             .Label = supplier ? "Προοδευτ. Χρέωση" : "Προοδ. Χρέωση", .Origin = "ACF.ACC_DEBIT0+ACF.ACC_DEBIT",
             .Sum = true},
            {.Name = "ACC_PCREDIT", .Type = ftBCD, .Size = 2,
             .Label = supplier ? "Προοδευτ. Πίστωση" : "Προοδ. Πίστωση", .Origin = "ACF.ACC_CREDIT0+ACF.ACC_CREDIT",
             .Sum = true},
            {.Name = "ACC_YREMAIN", .Type = ftBCD, .Size = 2, .Label = "Υπόλοιπο Χρήσης",
             .Origin = "ACF.ACC_DEBREMAIN-ACF.ACC_CREDREMAIN", .Sum = true},
            {.Name = "ACC_DEBITM", .Type = ftBCD, .Size = 2, .Label = "Χρέωση Μήνα", .Origin = "ACM.ACC_DEBITM",
             .Visible = false, .Sum = true},
            {.Name = "ACC_CREDITM", .Type = ftBCD, .Size = 2, .Label = "Πίστωση Μήνα", .Origin = "ACM.ACC_CREDITM",
             .Visible = false, .Sum = true},
            {.Name = "ACC_REMAINM", .Type = ftBCD, .Size = 2, .Label = "Υπόλοιπο Μήνα", .Origin = "ACM.ACC_REMAINM",
             .Visible = false, .Sum = true},
            {.Name = "ACC_DEBITPD1", .Type = ftBCD, .Size = 2, .Label = "Χρέωση Προηγ. Μηνών",
             .Origin = "ACM.ACC_DEBITPD1", .Visible = false, .Sum = true},
            {.Name = "ACC_CREDITPD1", .Type = ftBCD, .Size = 2, .Label = "Πίστωση Προηγ. Μηνών",
             .Origin = "ACM.ACC_CREDITPD1", .Visible = false, .Sum = true},
            {.Name = "ACC_REMAINPD1", .Type = ftBCD, .Size = 2, .Label = "Υπόλοιπο Προηγ. Μηνών",
             .Origin = "ACM.ACC_REMAINPD1", .Visible = false, .Sum = true},
            {.Name = "ACC_DEBITPD2", .Type = ftBCD, .Size = 2, .Label = "Προοδ. Χρέωση Μηνών",
             .Origin = "ACM.ACC_DEBITPD2", .Visible = false, .Sum = true},
            {.Name = "ACC_CREDITPD2", .Type = ftBCD, .Size = 2, .Label = "Προοδ. Πίστωση Μηνών",
             .Origin = "ACM.ACC_CREDITPD2", .Visible = false, .Sum = true},
            {.Name = "ACC_REMAINPD2", .Type = ftBCD, .Size = 2, .Label = "Προοδ. Υπόλοιπο Μηνών",
             .Origin = "ACM.ACC_REMAINPD2", .Visible = false, .Sum = true},
        });
        // Unconditional here, as the SQL above joins the features for customers and suppliers
        // alike.
        DeclareFeatureFields(*ReportFDS);
    }

    // Refers to the window and its Panel. Members of a derived class are destroyed before those of
    // its base, so the picker is gone before the Panel is.
    std::unique_ptr<TYearPeriodPicker> Picker;

protected:
    // The base prepares the window first; the picker, which works on the parameter row, starts
    // after it.
    void FormCreate() override
    {
        TAccountPrintForm::FormCreate();
        Picker->Start();
    }
    // The base adds the code and name conditions. The year and period add no condition: they reach
    // the SQL as procedure arguments and appear to the reader through the subtitle.
    void SetPrmValues() override
    {
        TAccountPrintForm::SetPrmValues();
        SubTitle = Picker->PeriodText() + QStringLiteral("  ") + Picker->YearText();
    }
    // Replaces the base method on purpose of the year: FY_ID must be the one chosen in the picker,
    // not the working year. It feeds both procedures, so the yearly and the monthly figures belong
    // to the same year.
    void PrepareReportData() override
    {
        RepFDS->ParamByName(QStringLiteral("FP_NO")).SetValue(Picker->Period());
        RepFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(Picker->Year());
    }
};

class TReportCustomerBalance final : public TAccountBalance
{
public:
    TReportCustomerBalance() : TAccountBalance(QStringLiteral("TReportCustomerBalance"), tr("Ισοζύγιο Πελατών"), false) {}
};

class TReportSupplierBalance final : public TAccountBalance
{
public:
    TReportSupplierBalance()
        : TAccountBalance(QStringLiteral("TReportSupplierBalance"), tr("Ισοζύγιο Προμηθευτών"), true)
    {
    }
};

// Turnover of a period compared with a second one.
class TAccountPeriodBalance : public TAccountPrintForm
{
public:
    // The two pickers use separate column pairs of the parameter row, YEAR1/MONTH1 and
    // YEAR2/MONTH2, so that one choice does not overwrite the other.
    TAccountPeriodBalance(const QString &className, const QString &caption, bool supplier)
        : TAccountPrintForm(className, caption, supplier, true)
    {
        First = std::make_unique<TYearPeriodPicker>(*this, Panel, QStringLiteral("YEAR1"), QStringLiteral("MONTH1"),
                                                    tr("Περίοδος"));
        Second = std::make_unique<TYearPeriodPicker>(*this, Panel, QStringLiteral("YEAR2"), QStringLiteral("MONTH2"),
                                                     tr("Σύγκριση με"));
        // Both periods are handed to a single call of ACCOUNTFINM, which returns the two turnovers
        // and their difference in one row. There is thus no second join to keep in step.
        ReportFDS->SetSelectSQL(
            QStringLiteral("SELECT ACC.ACC_CODE FROM ACCOUNT ACC\n"
                           "LEFT JOIN ACCOUNTFINM(ACC.ACC_ID, :FY_ID, :FP_NO, :FY_IDCOM1, :FP_NOCOM1) ACM ON 1=1\n"
                           "WHERE /*FLT1*/ ACC.ACC_TYPE = %1\n/*GRP1*/\n/*ORD1*/\n")
                .arg(AccountType(supplier)));
        // ACC_TZIROSPERC is the one amount column without a sum, since percentages of different
        // accounts do not add up: deviations of 50% and 10% do not make 60% in total. Besides the
        // turnovers, the debit, credit and remain of each period are available but hidden.
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
            {.Name = "ACC_TZIROS1", .Type = ftBCD, .Size = 2, .Label = "Τζίρος Τρεχ. Περ.", .Origin = "ACM.ACC_TZIROS1",
             .Sum = true},
            {.Name = "ACC_TZIROS2", .Type = ftBCD, .Size = 2, .Label = "Τζίρος 2ης Περ.", .Origin = "ACM.ACC_TZIROS2",
             .Sum = true},
            {.Name = "ACC_TZIROSDIFF", .Type = ftBCD, .Size = 2, .Label = "Απόκλιση Τζίρου",
             .Origin = "ACM.ACC_TZIROSDIFF", .Sum = true},
            {.Name = "ACC_TZIROSPERC", .Type = ftFloat, .Label = "Απόκλιση Τζίρου %", .Origin = "ACM.ACC_TZIROSPERC"},
            {.Name = "ACC_DEBITCOM1", .Type = ftBCD, .Size = 2, .Label = "Χρέωση 1", .Origin = "ACM.ACC_DEBITCOM1",
             .Visible = false, .Sum = true},
            {.Name = "ACC_CREDITCOM1", .Type = ftBCD, .Size = 2, .Label = "Πίστωση 1", .Origin = "ACM.ACC_CREDITCOM1",
             .Visible = false, .Sum = true},
            {.Name = "ACC_REMAINCOM1", .Type = ftBCD, .Size = 2, .Label = "Υπόλοιπο 1", .Origin = "ACM.ACC_REMAINCOM1",
             .Visible = false, .Sum = true},
            {.Name = "ACC_DEBITCOM2", .Type = ftBCD, .Size = 2, .Label = "Χρέωση 2", .Origin = "ACM.ACC_DEBITCOM2",
             .Visible = false, .Sum = true},
            {.Name = "ACC_CREDITCOM2", .Type = ftBCD, .Size = 2, .Label = "Πίστωση 2", .Origin = "ACM.ACC_CREDITCOM2",
             .Visible = false, .Sum = true},
            {.Name = "ACC_REMAINCOM2", .Type = ftBCD, .Size = 2, .Label = "Υπόλοιπο 2", .Origin = "ACM.ACC_REMAINCOM2",
             .Visible = false, .Sum = true},
            {.Name = "ACC_REMAINCOMPER1", .Type = ftBCD, .Size = 2, .Label = "Προοδ. Υπόλοιπο 1",
             .Origin = "ACM.ACC_REMAINCOMPER1", .Visible = false, .Sum = true},
            {.Name = "ACC_REMAINCOMPER2", .Type = ftBCD, .Size = 2, .Label = "Προοδ. Υπόλοιπο 2",
             .Origin = "ACM.ACC_REMAINCOMPER2", .Visible = false, .Sum = true},
        });
    }

    // The current period, and the base line of the deviation columns' first turnover.
    std::unique_ptr<TYearPeriodPicker> First;
    std::unique_ptr<TYearPeriodPicker> Second;

protected:
    void FormCreate() override
    {
        TAccountPrintForm::FormCreate();
        First->Start();
        Second->Start();
    }
    // When both pickers show the same period and year, the subtitle names it once instead of
    // comparing it with itself. Otherwise the two texts are joined with the word for "with".
    void SetPrmValues() override
    {
        TAccountPrintForm::SetPrmValues();
        const QString first = First->PeriodText() + QStringLiteral("  ") + First->YearText();
        const QString second = Second->PeriodText() + QStringLiteral("  ") + Second->YearText();
        SubTitle = first == second ? first : first + tr("  με  ") + second;
    }
    // The parameters ending in COM1 belong to the second picker, the plain ones to the first.
    // Swapping them would exchange the two turnover columns. The base method is left out because
    // it would set FY_ID to the working year.
    void PrepareReportData() override
    {
        RepFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(First->Year());
        RepFDS->ParamByName(QStringLiteral("FP_NO")).SetValue(First->Period());
        RepFDS->ParamByName(QStringLiteral("FY_IDCOM1")).SetValue(Second->Year());
        RepFDS->ParamByName(QStringLiteral("FP_NOCOM1")).SetValue(Second->Period());
    }
};

// Turnover comparison for account type 2.
class TReportCustPeriodBalance final : public TAccountPeriodBalance
{
public:
    TReportCustPeriodBalance()
        : TAccountPeriodBalance(QStringLiteral("TReportCustPeriodBalance"), tr("Στατιστική Τζίρου Πελατών"), false)
    {
    }
};

// The same comparison for account type 1; the columns are identical for both kinds.
class TReportSuppPeriodBalance final : public TAccountPeriodBalance
{
public:
    TReportSuppPeriodBalance()
        : TAccountPeriodBalance(QStringLiteral("TReportSuppPeriodBalance"), tr("Στατιστική Τζίρου Προμηθευτών"), true)
    {
    }
};

// The period analysis of accounts, built in memory.
class TAccountPeriodAnalysis : public TAccountPrintForm
{
public:
    // Two data sets take part: ReportFDS reads grouped totals, several rows per account, and
    // RepMDS receives them folded into one row per account. RepMDS has the window as its parent,
    // which deletes it. The window has no name filter.
    TAccountPeriodAnalysis(const QString &className, const QString &caption, bool supplier)
        : TAccountPrintForm(className, caption, supplier, false)
        , RepMDS(new TdxMemData(this))
    {
        RepMDS->SetName(QStringLiteral("RepMDS"));
        DeclarePeriodAnalysisTable(*RepMDS, supplier);
        // The group makes the two buttons exclusive and gives them the ids 0 and 1, which the
        // handler below uses to enable the matching list.
        auto *group = new QButtonGroup(this);
        Accounting = new QRadioButton(tr("Λογιστικές"), PanelParams);
        Accounting->setObjectName(QStringLiteral("Accounting"));
        Commercial = new QRadioButton(tr("Εμπορικές"), PanelParams);
        Commercial->setObjectName(QStringLiteral("Commercial"));
        group->addButton(Accounting, 0);
        group->addButton(Commercial, 1);
        FPType1cb = Panel.AddCombo(tr("Επιλογή περιόδων"), QStringLiteral("FPType1cb"));
        Panel.AddBeside(Accounting);
        FPType2cb = Panel.AddCombo(QString(), QStringLiteral("FPType2cb"));
        Panel.AddBeside(Commercial);
        // Reacts to clicks by the user. Checking a button from code does not emit idClicked, which
        // is why FormCreate sets the state of both lists itself.
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            FPType1cb->setEnabled(id == 0);
            FPType2cb->setEnabled(id == 1);
        });
        // The sort order is part of the calculation: within an account, ATL_TYPE 0 comes before 1,
        // so AddPeriodAnalysisRow knows the opening before it computes a remain. The statement
        // names all its columns itself, and the fields declared below therefore need no Origin.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT ACC.ACC_CODE, ACC.ACC_NAME, ATL.ATL_TYPE, FP.FP_TYPE, FP.FP_NO, SUM(ATL.ATL_V1) AS V1,\n"
            "SUM(ATL.ATL_V2) AS V2\n"
            "FROM ACCOUNT ACC\n"
            "LEFT JOIN ACCOUNTTOTAL ATL ON ATL.ACC_ID = ACC.ACC_ID\n"
            "LEFT JOIN FISCALPERIOD FP ON FP.FP_ID = ATL.FP_ID\n"
            "WHERE /*FLT1*/ ACC.ACC_TYPE = %1\n"
            "GROUP BY ACC.ACC_CODE, ACC.ACC_NAME, ATL.ATL_TYPE, FP.FP_TYPE, FP.FP_NO\n"
            "ORDER BY ACC.ACC_CODE, ACC.ACC_NAME, ATL.ATL_TYPE, FP.FP_TYPE, FP.FP_NO")
                                    .arg(AccountType(supplier)));
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία"},
            {.Name = "ATL_TYPE", .Type = ftSmallint, .Visible = false},
            {.Name = "FP_TYPE", .Type = ftSmallint, .Visible = false},
            {.Name = "FP_NO", .Type = ftSmallint, .Visible = false},
            {.Name = "V1", .Type = ftFloat, .Visible = false},
            {.Name = "V2", .Type = ftFloat, .Visible = false},
        });
    }

    // Filled anew for each run and closed again in AfterReport.
    TdxMemData *RepMDS;
    QRadioButton *Accounting;
    QRadioButton *Commercial;
    QComboBox *FPType1cb;
    QComboBox *FPType2cb;

protected:
    void FormCreate() override
    {
        TAccountPrintForm::FormCreate();
        const int year = WorkingFiscalYearId();
        // Period type 1 fills the accounting list and type 2 the commercial one. The query sorts
        // by FP_NO because PrepareReportData takes the position in the list as the period number.
        for (const auto &[type, list] : {std::pair{1, FPType1cb}, std::pair{2, FPType2cb}}) {
            TFIBDataSet periods;
            periods.SetTransaction(IBTransaction1.get());
            periods.SetSelectSQL(QStringLiteral(
                "SELECT FP_NO, FP_NAME FROM FISCALPERIOD WHERE FY_ID = :FY_ID AND FP_TYPE = :FP_TYPE ORDER BY FP_NO"));
            periods.ParamByName(QStringLiteral("FY_ID")).SetValue(year);
            periods.ParamByName(QStringLiteral("FP_TYPE")).SetValue(type);
            periods.Open();
            for (periods.First(); !periods.Eof(); periods.Next())
                list->addItem(u'(' + periods.FieldByName(QStringLiteral("FP_NO")).AsString() + u')'
                              + periods.FieldByName(QStringLiteral("FP_NAME")).AsString());
            periods.Close();
            // Preselects the last period, so the analysis covers the whole year by default. For an
            // empty list this gives index -1, meaning no selection, and the period number k then
            // becomes 0.
            list->setCurrentIndex(list->count() - 1);
        }
        // Sets by hand the state that a click on the accounting button would bring about.
        Accounting->setChecked(true);
        FPType1cb->setEnabled(true);
        FPType2cb->setEnabled(false);
    }

    // Does not call the base; it repeats the code range and adds the working year. The year
    // condition sits on a left-joined table, where a missing row gives null and fails the test, so
    // accounts without totals in that year drop out.
    void SetPrmValues() override
    {
        AddPrmCondition(QStringLiteral("FP.FY_ID=%1").arg(WorkingFiscalYearId()));
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("ACC.ACC_CODE"));
    }

    // The analysis from the grouped totals: the report source is always the window's own afterwards.
    void PrepareReportData() override
    {
        // The button decides both the period type and which list is read. List positions start at
        // 0 and periods at 1: the twelfth entry has index 11 and gives k = 12. This relies on
        // FP_NO running from 1 without gaps.
        const int type = Commercial->isChecked() ? 2 : 1;
        const int k = (type == 1 ? FPType1cb : FPType2cb)->currentIndex() + 1;
        RepMDS->Close();
        RepMDS->Open();
        // The grouped totals run as the window wrote them, with the conditions of this run.
        ReportFDS->Close();
        ReportFDS->Open();
        // Rows must be passed on in the order of the query. Each call finds or creates the
        // account's row in RepMDS and adds one group of totals to it.
        for (ReportFDS->First(); !ReportFDS->Eof(); ReportFDS->Next())
            AddPeriodAnalysisRow(*RepMDS, *ReportFDS, type, k);
        ReportFDS->Close();
        // Switched only once the table is complete, so the report sees finished rows.
        ReportSrc->SetDataSet(RepMDS);
    }

    // Undoes the switch made in PrepareReportData, so the window is back on its own data set
    // before another run.
    void AfterReport() override
    {
        RepMDS->Close();
        ReportSrc->SetDataSet(ReportFDS);
    }
};

// Customers, type 2; the code and name columns keep the field's default labels.
class TCustPerRemRep final : public TAccountPeriodAnalysis
{
public:
    TCustPerRemRep() : TAccountPeriodAnalysis(QStringLiteral("TCustPerRemRep"), QStringLiteral("CustPerRemRep"), false) {}
};

// Suppliers, type 1; here the code and name columns get Greek labels.
class TSupPerRemRep final : public TAccountPeriodAnalysis
{
public:
    TSupPerRemRep() : TAccountPeriodAnalysis(QStringLiteral("TSupPerRemRep"), QStringLiteral("SupPerRemRep"), true) {}
};

// The balance of each account at its latest movement up to a date.
class TAccountRemainByDate : public T_PrintBaseForm
{
public:
    // Built on T_PrintBaseForm rather than TAccountPrintForm, so it has its own parameter row,
    // panel and conditions. FDATE is a parameter without a control: the user picks only the end
    // date, and FormCreate sets the start.
    TAccountRemainByDate(const QString &className, const QString &caption, bool supplier)
        : RepMDS(new TdxMemData(this))
        , StatementFDS(new TFIBDataSet(this))
        , Panel(*this)
    {
        setObjectName(className);
        setWindowTitle(caption);
        ReportPrmFDS->SetSelectSQL(ParamRowSql({"CODE1 VARCHAR(25)", "CODE2 VARCHAR(25)", "NAME VARCHAR(39)",
                                                "FDATE DATE", "LDATE DATE"}));
        Panel.AddRange(tr("Κωδικός"), QStringLiteral("CODE1"), QStringLiteral("CODE2"));
        Panel.AddEdit(tr("Επωνυμία"), QStringLiteral("NAME"), 240);
        Panel.AddDate(tr("Ημερ/νία"), QStringLiteral("LDATE"));
        RepMDS->SetName(QStringLiteral("RepMDS"));
        // The table the report prints, one row per account. LASTDATE receives the RC_DATE of the
        // statement row that supplied the balance.
        DeclareFields(*RepMDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = supplier ? "Προμηθευτής" : "Πελάτης"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία"},
            {.Name = "ACC_PREMAIN", .Type = ftFloat, .Label = "Υπόλοιπο", .Currency = true},
            {.Name = "LASTDATE", .Type = ftDate, .Label = "Τελευταία Κίνηση"},
        });
        // Sorted by date and time, latest first, across all accounts; PrepareReportData depends on
        // this order. The inner join drops accounts without statement rows between the two dates.
        // RECEIPT is joined just for its time, and left so that a statement row without a receipt
        // stays in.
        ReportFDS->SetSelectSQL(QStringLiteral(
            "SELECT ACC.ACC_CODE, ACC.ACC_NAME, AST.ACC_PREMAIN, AST.RC_DATE\n"
            "FROM ACCOUNT ACC\n"
            "JOIN ACCOUNTSTATEMENT(ACC.ACC_ID, :FDATE, :LDATE, 0) AST ON 1=1\n"
            "LEFT JOIN RECEIPT R ON R.RC_ID = AST.RC_ID AND R.RC_POS = AST.RC_POS\n"
            "WHERE /*FLT1*/ ACC.ACC_TYPE = %1\n"
            "ORDER BY AST.RC_DATE DESC , R.RC_TIME DESC")
                                    .arg(AccountType(supplier)));
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = supplier ? "Προμηθευτής" : "Πελάτης"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία"},
            {.Name = "ACC_PREMAIN", .Type = ftFloat, .Label = "Υπόλοιπο"},
            {.Name = "RC_DATE", .Type = ftDate, .Label = "Ημερομηνία"},
        });
        StatementFDS->SetName(QStringLiteral("StatementFDS"));
        StatementFDS->SetTransaction(IBTransaction1.get());
    }

    TdxMemData *RepMDS;
    // Runs a copy of the report's statement, so the balances are gathered without opening
    // ReportFDS itself.
    TFIBDataSet *StatementFDS;

protected:
    void FormCreate() override
    {
        T_PrintBaseForm::FormCreate();
        // The values go in after the base's FormCreate. The statement starts at the first day of
        // the working fiscal year and ends, unless the user changes it, at the working date.
        ReportPrmFDS->FieldByName(QStringLiteral("FDATE")).SetValue(WorkingFiscalYearDates().first);
        ReportPrmFDS->FieldByName(QStringLiteral("LDATE")).SetValue(GetWorkingDate().date());
    }

    void SetPrmValues() override
    {
        T_PrintBaseForm::SetPrmValues();
        ReportSrc->SetDataSet(ReportFDS);
        const QString name = ParamText(*this, "NAME");
        // No wildcard is added here: the text goes into the LIKE pattern as the user typed it. An
        // empty box adds no condition.
        if (!name.isEmpty())
            AddPrmCondition(QStringLiteral("ACC_NAME LIKE ") + SqlQuoted(name));
        AddPrmRange(ParamText(*this, "CODE1"), ParamText(*this, "CODE2"), QStringLiteral("ACC.ACC_CODE"));
        // The same two dates also go to ACCOUNTSTATEMENT as arguments; this condition limits the
        // rows it returns to that range.
        AddPrmDateRange(QStringLiteral("AST.RC_DATE"), ReportPrmFDS->FieldByName(QStringLiteral("FDATE")).AsDate(),
                        ReportPrmFDS->FieldByName(QStringLiteral("LDATE")).AsDate());
    }

    // The statement rows of the run, latest first per account: the first row of an account is its balance.
    void PrepareReportData() override
    {
        StatementFDS->Close();
        // The text is taken at run time because the conditions differ from run to run. It must be
        // set before the two dates, as the parameters belong to the statement.
        StatementFDS->SetSelectSQL(ReportFDS->SelectSQL());
        StatementFDS->ParamByName(QStringLiteral("FDATE"))
            .SetValue(ReportPrmFDS->FieldByName(QStringLiteral("FDATE")).Value());
        StatementFDS->ParamByName(QStringLiteral("LDATE"))
            .SetValue(ReportPrmFDS->FieldByName(QStringLiteral("LDATE")).Value());
        RepMDS->Close();
        RepMDS->Open();
        try {
            // Lives inside the try block, so on an error it is destroyed before a handler shows
            // its message.
            TCursorGuard hourglass;
            StatementFDS->Open();
            for (StatementFDS->First(); !StatementFDS->Eof(); StatementFDS->Next()) {
                const QString code = StatementFDS->FieldByName(QStringLiteral("ACC_CODE")).AsString();
                // Keeps the first row met for an account and skips its older ones. With A 300 on
                // the 5th, B 50 on the 4th and A 120 on the 1st, the result is A 300 and B 50.
                if (RepMDS->Locate(QStringLiteral("ACC_CODE"), code))
                    continue;
                RepMDS->Append();
                RepMDS->FieldByName(QStringLiteral("ACC_CODE")).SetValue(code);
                RepMDS->FieldByName(QStringLiteral("ACC_NAME"))
                    .SetValue(StatementFDS->FieldByName(QStringLiteral("ACC_NAME")).Value());
                RepMDS->FieldByName(QStringLiteral("ACC_PREMAIN"))
                    .SetValue(StatementFDS->FieldByName(QStringLiteral("ACC_PREMAIN")).AsFloat());
                RepMDS->FieldByName(QStringLiteral("LASTDATE"))
                    .SetValue(StatementFDS->FieldByName(QStringLiteral("RC_DATE")).Value());
                RepMDS->Post();
            }
            StatementFDS->Close();
        } catch (const fb::DatabaseError &error) {
            // A failed statement ends the run with the server's words; the window's own data set stays the source.
            StatementFDS->Close();
            // The state is put back before the message, because ShowErrorAbort is expected not to
            // return. If it did, control would reach the last line and hand the closed RepMDS to
            // the report.
            RepMDS->Close();
            ReportSrc->SetDataSet(ReportFDS);
            ShowErrorAbort(error.message());
        } catch (const DataSetError &error) {
            // Errors raised by the data sets themselves, as opposed to the server, take the same
            // way out.
            StatementFDS->Close();
            RepMDS->Close();
            ReportSrc->SetDataSet(ReportFDS);
            ShowErrorAbort(error.message());
        }
        ReportSrc->SetDataSet(RepMDS);
    }

    // Mirrors the end of PrepareReportData: the memory table is closed and the source points to
    // ReportFDS again.
    void AfterReport() override
    {
        RepMDS->Close();
        ReportSrc->SetDataSet(ReportFDS);
    }

private:
    TParamPanel Panel;
};

// Customers, type 2; the code column is headed with the word for customer.
class TReportCustomRemain final : public TAccountRemainByDate
{
public:
    TReportCustomRemain()
        : TAccountRemainByDate(QStringLiteral("TReportCustomRemain"), tr("Υπόλοιπα Πελατών / Ημερομηνία"), false)
    {
    }
};

// Suppliers, type 1; the code column is headed with the word for supplier.
class TReportSupplierRemain final : public TAccountRemainByDate
{
public:
    TReportSupplierRemain()
        : TAccountRemainByDate(QStringLiteral("TReportSupplierRemain"), tr("Υπόλοιπα Προμηθευτών / Ημερομηνία"), true)
    {
    }
};

// The balance of expense or income accounts.
class TReportAccountBalance final : public TAccountPrintForm
{
public:
    TReportAccountBalance()
        : TAccountPrintForm(QStringLiteral("TReportAccountBalance"), tr("Ισοζύγιο Λογαριασμών"), false, true)
    {
        // Income comes first in the list, but index 1, expenses, is the default. PrepareReportData
        // goes by the text and not by the position.
        ComboBox1 = Panel.AddCombo(tr("Λογαριασμοί"), QStringLiteral("ComboBox1"));
        ComboBox1->addItems({tr("ΕΣΟΔΩΝ"), tr("ΕΞΟΔΩΝ")});
        ComboBox1->setCurrentIndex(1);
        // Builds one sub-select per amount. The value is pasted after "T.", so a difference must
        // carry the prefix on its second operand: "ATL_V1-T.ATL_V2". The type text brings its own
        // operator, "= 0" or "IN (0,1)". COALESCE turns the null sum of an account without totals
        // into 0, and FP_TYPE = 1 keeps the totals of commercial periods out.
        auto total = [](const QString &value, const QString &type) {
            return QStringLiteral("(SELECT COALESCE(SUM(T.%1), 0) FROM ACCOUNTTOTAL T JOIN FISCALPERIOD P ON "
                                  "P.FP_ID = T.FP_ID WHERE T.ACC_ID = ACC.ACC_ID AND P.FP_TYPE = 1 AND P.FY_ID = "
                                  ":FY_ID AND T.ATL_TYPE %2)")
                .arg(value, type);
        };
        ReportFDS->SetSelectSQL(QStringLiteral("SELECT ACC.ACC_CODE FROM ACCOUNT ACC\n"
                                               "WHERE /*FLT1*/ ACC.ACC_TYPE = :ACCTYPE\n/*GRP1*/\n/*ORD1*/\n"
                                               "/*\nORDER:ACC_CODE\n*/"));
        DeclareFields(*ReportFDS, {
            {.Name = "ACC_CODE", .Size = 15, .Label = "Κωδικός", .Origin = "ACC.ACC_CODE"},
            {.Name = "ACC_NAME", .Size = 39, .Label = "Επωνυμία", .Origin = "ACC.ACC_NAME"},
        });
        // Type 0 is the opening and type 1 the movement. An opening of 100/0 and movements of
        // 40/60 give ACC_OPEN 100, ACC_PDEBIT 140, ACC_PCREDIT 60 and ACC_REMAIN 80. The last
        // value of an entry says whether the column is visible at first.
        const std::tuple<const char *, const char *, QString, bool> columns[] = {
            {"ACC_OPEN", "Υπόλοιπο Απογραφής",
             total(QStringLiteral("ATL_V1-T.ATL_V2"), QStringLiteral("= 0")), false},
            {"ACC_DEBIT0", "Χρέωση Απογραφής", total(QStringLiteral("ATL_V1"), QStringLiteral("= 0")), false},
            {"ACC_CREDIT0", "Πίστωση Απογραφής", total(QStringLiteral("ATL_V2"), QStringLiteral("= 0")), false},
            {"ACC_DEBIT", "Χρέωση", total(QStringLiteral("ATL_V1"), QStringLiteral("= 1")), true},
            {"ACC_CREDIT", "Πίστωση", total(QStringLiteral("ATL_V2"), QStringLiteral("= 1")), true},
            {"ACC_PDEBIT", "Προοδ. Χρέωση", total(QStringLiteral("ATL_V1"), QStringLiteral("IN (0,1)")), false},
            {"ACC_PCREDIT", "Προοδ. Πίστωση", total(QStringLiteral("ATL_V2"), QStringLiteral("IN (0,1)")), false},
            {"ACC_REMAIN", "Υπόλοιπο", total(QStringLiteral("ATL_V1-T.ATL_V2"), QStringLiteral("IN (0,1)")), true},
        };
        // Added one by one because the origins are strings computed at run time. The sub-select
        // becomes the field's origin, and each amount is summed.
        for (const auto &[name, label, origin, visible] : columns) {
            TField &field = ReportFDS->AddField(QString::fromLatin1(name), ftBCD, 2);
            field.SetDisplayLabel(tr(label));
            field.SetOrigin(origin);
            field.SetVisible(visible);
            field.SetDefaultExpression(QStringLiteral("SUM"));
        }
    }

    QComboBox *ComboBox1;

protected:
    void PrepareReportData() override
    {
        TAccountPrintForm::PrepareReportData();
        const QString kind = ComboBox1->currentText();
        // Expenses are account type 3 and income type 4. The texts are compared through tr, as
        // they were when the list was filled, so both sides are in the same language. Any other
        // text gives 0.
        const int type = kind == tr("ΕΞΟΔΩΝ") ? 3 : kind == tr("ΕΣΟΔΩΝ") ? 4 : 0;
        // The sub-selects of the select list carry the year: it goes in as a number, the kind as a parameter.
        QString sql = RepFDS->SelectSQL();
        sql.replace(QStringLiteral(":FY_ID"), QString::number(WorkingFiscalYearId()));
        // The changed text goes in before ACCTYPE is set, so that the value belongs to the
        // statement that will run.
        RepFDS->SetSelectSQL(sql);
        RepFDS->ParamByName(QStringLiteral("ACCTYPE")).SetValue(type);
    }
};

} // namespace

// The keys are the same class names that the constructors set as object names. Each entry creates
// a new window per call and returns it as a plain pointer, without a parent, so the caller has to
// take charge of it.
void RegisterPartyReports(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TReportCustomer"), [] { return new TReportCustomer; });
    registry.Register(QStringLiteral("TReportSupplier"), [] { return new TReportSupplier; });
    registry.Register(QStringLiteral("TReportCustRemain"), [] { return new TReportCustRemain; });
    registry.Register(QStringLiteral("TReportSuppRemain"), [] { return new TReportSuppRemain; });
    registry.Register(QStringLiteral("TReportCustomerBalance"), [] { return new TReportCustomerBalance; });
    registry.Register(QStringLiteral("TReportSupplierBalance"), [] { return new TReportSupplierBalance; });
    registry.Register(QStringLiteral("TReportCustPeriodBalance"), [] { return new TReportCustPeriodBalance; });
    registry.Register(QStringLiteral("TReportSuppPeriodBalance"), [] { return new TReportSuppPeriodBalance; });
    registry.Register(QStringLiteral("TCustPerRemRep"), [] { return new TCustPerRemRep; });
    registry.Register(QStringLiteral("TSupPerRemRep"), [] { return new TSupPerRemRep; });
    registry.Register(QStringLiteral("TReportCustomRemain"), [] { return new TReportCustomRemain; });
    registry.Register(QStringLiteral("TReportSupplierRemain"), [] { return new TReportSupplierRemain; });
    registry.Register(QStringLiteral("TReportAccountBalance"), [] { return new TReportAccountBalance; });
    registry.Register(QStringLiteral("TReportBillRemain"), [] { return new TReportBillRemain; });
}
