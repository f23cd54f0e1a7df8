/*
 * Builds six grouped queries over RECEIPT, shows their rows in four tabbed grids and turns them
 * into a MYF statement file. Button1Click opens the queries of the ticked sections; printing and
 * export then read those same open rows instead of querying again, so it has to run first.
 * Revenues and cash registers each have two queries, with and without the 0% slot, and their data
 * sources point at the one in use, which is why later steps ask the source for its data set. The
 * queries and the fiscal-year lookups share one read-only transaction owned by the window.
 */
#include "MyfForm.h"

#include <tax/mydata/MyfStatement.h>

#include <reports/engine/PrinterDialog.h>

#include <core/data/AppInfo.h>
#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ui/CursorGuard.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString MyfTr(const char *text)
{
    return QCoreApplication::translate("TMYFForm", text);
}

// The sum of the eight VAT slots of a document column ("RC_TOTNV"), slot 5 (0%) left out on request.
QString MyfSlotSum(const char *column, bool withoutZeroRate)
{
    // COALESCE is applied per slot because a single NULL would make the whole SQL sum NULL. For
    // RC_TOTNV the terms run from COALESCE(R.RC_TOTNV1, 0) to COALESCE(R.RC_TOTNV8, 0); without
    // slot 5 seven remain. The outer parentheses let callers multiply the whole sum by the kind's
    // sign.
    QStringList slots;
    for (int slot = 1; slot <= 8; ++slot) {
        if (!(withoutZeroRate && slot == 5))
            slots << QStringLiteral("COALESCE(R.%1%2, 0)").arg(QLatin1String(column)).arg(slot);
    }
    return u'(' + slots.join(QLatin1String(" + ")) + u')';
}

// The joins are outer, but the DS_KEPYO test in MyfPeriod and the DK_ID conditions do not hold for
// NULL, so receipts without a series or kind still drop out of the queries below.
const QString MyfFrom = QStringLiteral(
    " FROM RECEIPT R LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID"
    " LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID");
// BETWEEN includes both bounds. Button1Click sets the two parameters by these names, so a rename
// has to be made there too.
const QString MyfPeriod = QStringLiteral(" R.RC_DATE BETWEEN :RCDATE1 AND :RCDATE2 AND DS.DS_KEPYO = 'T'");
// Nets cancellations out of the count: five receipts with a positive DK_CANC_F and two with a
// negative one give 3. A sign of zero counts on neither side.
const QString MyfInvoiceCount = QStringLiteral(
    "SUM(CASE WHEN DK.DK_CANC_F > 0 THEN 1 ELSE 0 END) - SUM(CASE WHEN DK.DK_CANC_F < 0 THEN 1 ELSE 0 END)");

// Sales invoices per customer VAT number and note; groups without invoices are left out.
QString MyfRevenuesSql(bool withoutZeroRate)
{
    // The ordinals in GROUP BY stand for AFM, ACC_NAME and NOTE, and ORDER BY 7 for RDATE, so
    // adding or moving a select column means renumbering them. Because NOTE is part of the
    // grouping, one customer can have two rows, a 'normal' and a 'credit' one.
    return QStringLiteral("SELECT ACC.ACC_AFM AS AFM, ACC.ACC_NAME, SUM(%1 * DK.DK_CANC_F) AS AMOUNT, "
                          "SUM(%2 * DK.DK_CANC_F) AS TAX, %3 AS INVOICES, "
                          "CAST(CASE WHEN DK.DK_ID IN (42, 43, 142, 143) THEN 'normal' ELSE 'credit' END "
                          "AS VARCHAR(6)) AS NOTE, MAX(R.RC_DATE) AS RDATE")
               .arg(MyfSlotSum("RC_TOTNV", withoutZeroRate), MyfSlotSum("RC_TOTFV", withoutZeroRate), MyfInvoiceCount)
        + MyfFrom
        + QStringLiteral(" JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID WHERE") + MyfPeriod
        + QStringLiteral(" AND DK.DK_ID IN (42, 43, 44, 45, 142, 143, 144, 145)"
                         " GROUP BY 1, 2, 6 HAVING %1 > 0 ORDER BY 7")
              .arg(MyfInvoiceCount);
}

// Retail receipts per cash register, without the kind's sign.
QString MyfCashRegisterSql(bool withoutZeroRate)
{
    // The outer join to CASH keeps receipts whose CA_POS matches no register; they gather in one
    // row with a NULL CA_FISCNO instead of vanishing from the totals.
    return QStringLiteral("SELECT C.CA_FISCNO, SUM(%1) AS AMOUNT, SUM(%2) AS TAX, MAX(R.RC_DATE) AS RDATE")
               .arg(MyfSlotSum("RC_TOTNV", withoutZeroRate), MyfSlotSum("RC_TOTFV", withoutZeroRate))
        + MyfFrom + QStringLiteral(" LEFT OUTER JOIN CASH C ON C.CA_POS = R.CA_POS WHERE") + MyfPeriod
        + QStringLiteral(" AND DK.DK_ID IN (0, 46) GROUP BY C.CA_FISCNO");
}

// Purchase invoices per supplier VAT number, note and obligation, every group listed.
QString MyfExpensesSql()
{
    // NONOBL is 1 unless ACC_OBLIGED is 'T', so a NULL flag also gives 1. With no HAVING, a
    // supplier whose documents cancel out stays as a row with INVOICES 0. The ordinals 6, 7 and 8
    // are NOTE, NONOBL and RDATE.
    return QStringLiteral("SELECT ACC.ACC_AFM AS AFM, ACC.ACC_NAME, SUM(%1 * DK.DK_CANC_F) AS AMOUNT, "
                          "SUM(%2 * DK.DK_CANC_F) AS TAX, %3 AS INVOICES, "
                          "CAST(CASE WHEN DK.DK_ID IN (22, 23, 122, 123) THEN 'normal' ELSE 'credit' END "
                          "AS VARCHAR(6)) AS NOTE, "
                          "CAST(CASE WHEN ACC.ACC_OBLIGED = 'T' THEN 0 ELSE 1 END AS INTEGER) AS NONOBL, "
                          "MAX(R.RC_DATE) AS RDATE")
               .arg(MyfSlotSum("RC_TOTNV", false), MyfSlotSum("RC_TOTFV", false), MyfInvoiceCount)
        + MyfFrom + QStringLiteral(" JOIN ACCOUNT ACC ON ACC.ACC_ID = R.ACC_ID WHERE") + MyfPeriod
        + QStringLiteral(" AND DK.DK_ID IN (22, 23, 24, 25, 28, 122, 123, 124, 125, 128)"
                         " GROUP BY 1, 2, 6, 7 ORDER BY 8");
}

// Other expenses per day.
QString MyfOtherExpensesSql()
{
    // RDATE is the grouping date itself here, not a MAX. The alias is still needed, because
    // AddQuery and MyfDate use the field by that name.
    return QStringLiteral("SELECT SUM(%1 * DK.DK_CANC_F) AS AMOUNT, SUM(%2 * DK.DK_CANC_F) AS TAX, R.RC_DATE AS RDATE")
               .arg(MyfSlotSum("RC_TOTNV", false), MyfSlotSum("RC_TOTFV", false))
        + MyfFrom + QStringLiteral(" WHERE") + MyfPeriod
        + QStringLiteral(" AND DK.DK_ID = 71 GROUP BY R.RC_DATE ORDER BY R.RC_DATE");
}

// A data set the export may read: open and with rows (a closed one counts as empty).
bool MyfHasRows(TDataSet *data)
{
    return data && data->Active() && !data->IsEmpty();
}

// Walks every row with the data set's controls quiet, enabled again also on failure.
void MyfWalk(TDataSet &data, const std::function<void()> &row)
{
    // The guard is created right after DisableControls so that the two calls stay paired when a
    // row callback throws. First starts the walk at the top wherever the user left the cursor; the
    // former position is not restored.
    data.DisableControls();
    const auto enable = qScopeGuard([&data] { data.EnableControls(); });
    for (data.First(); !data.Eof(); data.Next())
        row();
}

QString MyfText(TDataSet &data, const char *field)
{
    return data.FieldByName(QString::fromLatin1(field)).AsString();
}

QString MyfAmount(TDataSet &data, const char *field)
{
    // Takes the numeric value and leaves its text form to MyfAmountText, so the grid's display
    // format plays no part in the file.
    return MyfAmountText(data.FieldByName(QString::fromLatin1(field)).AsFloat());
}

QString MyfDate(TDataSet &data)
{
    // Gives year, month and day, so 31 March 2024 becomes 2024-03-31.
    return data.FieldByName(QStringLiteral("RDATE")).AsDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString MyfWhole(TDataSet &data, const char *field)
{
    return QString::number(data.FieldByName(QString::fromLatin1(field)).AsInteger());
}

} // namespace

// The transaction has to exist before the body runs, since AddQuery hands its pointer to each
// query. When there is no DataMod it is created with a null database pointer.
TMYFForm::TMYFForm(QWidget *parent)
    : T_BForm(parent)
    , ComboBox1(new QComboBox(PanMain))
    , DateEdit1(new TDateEdit(PanMain))
    , DateEdit2(new TDateEdit(PanMain))
    , RevenuesCBox(new QCheckBox(MyfTr("Τιμολόγια πωλήσεων"), PanMain))
    , CashRegistersCBox(new QCheckBox(MyfTr("Ταμεία"), PanMain))
    , ExpensesCBox(new QCheckBox(MyfTr("Τιμολόγια αγορών"), PanMain))
    , OtherExpensesCBox(new QCheckBox(MyfTr("Δαπάνες"), PanMain))
    , CheckBox1(new QCheckBox(MyfTr("Εξαίρεση Φ.Π.Α. 0%"), PanMain))
    , Button1(new QPushButton(MyfTr("Προβολή"), PanMain))
    , Button2(new QPushButton(MyfTr("Εκτύπωση"), PanMain))
    , PageControl1(new QTabWidget(PanMain))
    , RevenuesSource(new TDataSource(this))
    , CashRegisterSource(new TDataSource(this))
    , ExpensesSource(new TDataSource(this))
    , OtherExpensesSource(new TDataSource(this))
    , RevenuesGrid(new TDBGrid(PageControl1))
    , CashRegisterGrid(new TDBGrid(PageControl1))
    , ExpensesGrid(new TDBGrid(PageControl1))
    , OtherExpensesGrid(new TDBGrid(PageControl1))
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(QStringLiteral("MYFForm"));
    setWindowTitle(MyfTr("ΜΥΦ - Κατάσταση Πελατών Προμηθευτών και Συναλλαγών"));
    // Read-committed lets each query see what others have committed by the time it runs, and
    // rec_version reads the latest committed record version even while a newer one is pending.
    // Nothing is written through this transaction, so ending it by rollback loses nothing.
    m_transaction->setParams({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                              QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);

    RevenuesQry = AddQuery(QStringLiteral("RevenuesQry"), MyfRevenuesSql(false));
    RevenuesQry1 = AddQuery(QStringLiteral("RevenuesQry1"), MyfRevenuesSql(true));
    CashRegisterQry = AddQuery(QStringLiteral("CashRegisterQry"), MyfCashRegisterSql(false));
    CashRegisterQry1 = AddQuery(QStringLiteral("CashRegisterQry1"), MyfCashRegisterSql(true));
    ExpensesQry = AddQuery(QStringLiteral("ExpensesQry"), MyfExpensesSql());
    OtherExpensesQry = AddQuery(QStringLiteral("OtherExpensesQry"), MyfOtherExpensesSql());
    // The sources start on the queries with all eight slots, which matches the unticked CheckBox1.
    RevenuesSource->SetDataSet(RevenuesQry);
    CashRegisterSource->SetDataSet(CashRegisterQry);
    ExpensesSource->SetDataSet(ExpensesQry);
    OtherExpensesSource->SetDataSet(OtherExpensesQry);

    const auto amount = [](const QString &field) { return TDBGrid::TColumn{field, QString(), 100, true}; };
    const auto column = [](const QString &field, const QString &title, int width) {
        return TDBGrid::TColumn{field, title, width, true};
    };
    const TDBGrid::TColumn afm = column(QStringLiteral("AFM"), MyfTr("ΑΦΜ"), 110);
    TDBGrid::TColumn value = amount(QStringLiteral("AMOUNT"));
    value.Title = MyfTr("Αξία");
    TDBGrid::TColumn tax = amount(QStringLiteral("TAX"));
    tax.Title = MyfTr("ΦΠΑ");
    const TDBGrid::TColumn invoices = column(QStringLiteral("INVOICES"), MyfTr("Τιμολόγια"), 80);
    const TDBGrid::TColumn note = column(QStringLiteral("NOTE"), MyfTr("Σημείωση"), 80);
    const TDBGrid::TColumn date = column(QStringLiteral("RDATE"), MyfTr("Ημερομηνία"), 100);
    // The order of this table is the order of the tabs, and the switch in Button2Click depends on
    // it: 0 revenues, 1 cash registers, 2 purchases, 3 other expenses. The captions come from the
    // tick boxes, and Button2Click reuses them as print titles.
    const struct
    {
        TDBGrid *grid;
        TDataSource *source;
        QString name;
        QString caption;
        QList<TDBGrid::TColumn> columns;
    } pages[] = {
        {RevenuesGrid, RevenuesSource, QStringLiteral("RevenuesGrid"), RevenuesCBox->text(),
         {afm, value, tax, invoices, note, date}},
        {CashRegisterGrid, CashRegisterSource, QStringLiteral("CashRegisterGrid"), CashRegistersCBox->text(),
         {column(QStringLiteral("CA_FISCNO"), MyfTr("Αριθμός μητρώου"), 140), value, tax, date}},
        {ExpensesGrid, ExpensesSource, QStringLiteral("ExpensesGrid"), ExpensesCBox->text(),
         {afm, value, tax, invoices, note, column(QStringLiteral("NONOBL"), MyfTr("Υπόχρεος"), 70), date}},
        {OtherExpensesGrid, OtherExpensesSource, QStringLiteral("OtherExpensesGrid"), OtherExpensesCBox->text(),
         {value, tax, date}},
    };
    for (const auto &page : pages) {
        page.grid->setObjectName(page.name);
        page.grid->SetDataSource(page.source);
        page.grid->SetReadOnly(true);
        page.grid->SetRowSelect(true);
        page.grid->SetColumns(page.columns);
        PageControl1->addTab(page.grid, page.caption);
    }
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    // Both ends start at today, so the period is a single day until a fiscal year or other dates
    // are chosen.
    for (QDateEdit *edit : {DateEdit1, DateEdit2}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setDate(QDate::currentDate());
    }
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (QCheckBox *box : {RevenuesCBox, CashRegistersCBox, ExpensesCBox, OtherExpensesCBox})
        box->setChecked(true);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *period = new QGridLayout;
    period->addWidget(new QLabel(MyfTr("Χρήση"), PanMain), 0, 0);
    period->addWidget(ComboBox1, 0, 1, 1, 2);
    period->addWidget(new QLabel(MyfTr("Ημερομηνία"), PanMain), 1, 0);
    period->addWidget(DateEdit1, 1, 1);
    period->addWidget(DateEdit2, 1, 2);
    period->setColumnStretch(3, 1);
    auto *sections = new QHBoxLayout;
    for (QCheckBox *box : {RevenuesCBox, CashRegistersCBox, ExpensesCBox, OtherExpensesCBox})
        sections->addWidget(box);
    sections->addStretch();
    auto *commands = new QHBoxLayout;
    commands->addWidget(CheckBox1);
    commands->addStretch();
    commands->addWidget(Button1);
    commands->addWidget(Button2);
    auto *layout = new QVBoxLayout(PanMain);
    layout->addLayout(period);
    layout->addLayout(sections);
    layout->addLayout(commands);
    layout->addWidget(PageControl1, 1);
    PageControl1->setMinimumHeight(200);

    // A dialog object is used because the static getSaveFileName has no default suffix: typing myf
    // here gives myf.xml. Cancelling gives an empty string, on which BtnOKClick stops.
    ChooseFile = [](QWidget *owner) {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        dialog.setNameFilter(MyfTr("Αρχεία XML (*.xml)"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };
    PrintDataSet = [this](TDataSet &data, const QString &title) {
        T_PrinterDialog dialog(this);
        dialog.SetDataSet(&data);
        dialog.Title = title;
        dialog.exec();
    };

    // The activated signal comes only from the user's choice, so filling the list in FormCreate
    // leaves the dates alone. In the same way clicked does not fire on setChecked: code that ticks
    // CheckBox1 has to call CheckBox1Click itself for the sources to follow.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
    resize(760, 520);
}

TMYFForm::~TMYFForm() = default;

// Declares AMOUNT, TAX and RDATE up front to attach their display formats, so an SQL text passed
// in has to return columns with these three names. The window owns the returned query as its
// parent.
TFIBDataSet *TMYFForm::AddQuery(const QString &name, const QString &sql)
{
    auto *query = new TFIBDataSet(this);
    query->SetName(name);
    query->SetTag(-1);
    query->SetTransaction(m_transaction.get());
    query->SetSelectSQL(sql);
    query->SetReadOnly(true);
    for (const char *field : {"AMOUNT", "TAX"})
        query->AddField(QString::fromLatin1(field), ftFloat).SetDisplayFormat(QStringLiteral("0.00"));
    query->AddField(QStringLiteral("RDATE"), ftDate).SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    return query;
}

void TMYFForm::FormCreate()
{
    T_BForm::FormCreate();
    ComboBox1->clear();
    const auto years = fb::SelectRows(
        *m_transaction, QStringLiteral("SELECT F.FY_NAME, F.FY_DATE1, F.FY_DATE2 FROM FISCALYEAR F ORDER BY F.FY_DATE1 DESC"));
    while (years->next())
        ComboBox1->addItem(years->asString(0).trimmed());
    // Adding the first item to an empty combo box makes it current. Setting -1 undoes that, so no
    // year looks chosen while the dates still show today.
    ComboBox1->setCurrentIndex(-1);
    ActorAfm = GetAppInfoValue(QStringLiteral("MYF_AFM"), QString());
    XsdFile = GetAppInfoData(QStringLiteral("MYF_XSD_FILE"), QString());
    // With a blank setting the default schema address takes its place, and BtnOKClick passes the
    // result on to the statement.
    if (XsdFile.isEmpty())
        XsdFile = QString::fromLatin1(MyfDefaultSchemaUrl);
    PageControl1->setCurrentIndex(0);
}

void TMYFForm::ComboBox1Change()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    // The items carry only names, so the dates are looked up by the name shown. If several years
    // share it, the first row returned is used; if none is found, the period stays as it was. Rows
    // already in the grids keep their old period until Button1Click runs.
    const auto year = fb::SelectRows(*m_transaction,
                                     QStringLiteral("SELECT FY_DATE1, FY_DATE2 FROM FISCALYEAR WHERE FY_NAME = :NAME"),
                                     {{QStringLiteral("NAME"), ComboBox1->currentText()}});
    if (!year->next())
        return;
    DateEdit1->setDate(year->value(QStringLiteral("FY_DATE1")).toDate());
    DateEdit2->setDate(year->value(QStringLiteral("FY_DATE2")).toDate());
}

void TMYFForm::Button1Click()
{
    // The end date alone decides the statement's year and month: 01/01/2024 to 31/03/2024 gives
    // 2024 and 3, without a leading zero. They are stored here, not read at export, so they still
    // belong to the rows shown if the dates are edited afterwards.
    const QDate end = DateEdit2->date();
    Year = QString::number(end.year());
    Month = QString::number(end.month());
    // All six are closed, including those of unticked sections, so no rows of an earlier period
    // remain to be printed or exported. It also means that at most one query of each pair is open
    // afterwards.
    for (TFIBDataSet *query : {RevenuesQry, RevenuesQry1, CashRegisterQry, CashRegisterQry1, ExpensesQry, OtherExpensesQry})
        query->Close();
    TCursorGuard hourglass;
    const bool withoutZeroRate = CheckBox1->isChecked();
    const struct
    {
        QCheckBox *box;
        TFIBDataSet *query;
    } sections[] = {{RevenuesCBox, withoutZeroRate ? RevenuesQry1 : RevenuesQry},
                    {CashRegistersCBox, withoutZeroRate ? CashRegisterQry1 : CashRegisterQry},
                    {ExpensesCBox, ExpensesQry},
                    {OtherExpensesCBox, OtherExpensesQry}};
    for (const auto &section : sections) {
        // The query of an unticked section stays closed, which MyfHasRows later treats as empty.
        if (!section.box->isChecked())
            continue;
        section.query->ParamByName(QStringLiteral("RCDATE1")).SetValue(DateEdit1->date());
        section.query->ParamByName(QStringLiteral("RCDATE2")).SetValue(end);
        section.query->Open();
    }
}

// Runs no query. Button1Click opened only the query that matched the tick at that time, so after a
// change both grids point at a closed one; they stay empty, and printing and export skip them,
// until Button1Click runs again or the tick is put back. Purchases and other expenses are not
// affected.
void TMYFForm::CheckBox1Click()
{
    const bool withoutZeroRate = CheckBox1->isChecked();
    RevenuesSource->SetDataSet(withoutZeroRate ? RevenuesQry1 : RevenuesQry);
    CashRegisterSource->SetDataSet(withoutZeroRate ? CashRegisterQry1 : CashRegisterQry);
}

void TMYFForm::Button2Click()
{
    const int tab = PageControl1->currentIndex();
    // The first two tabs are read through their sources because either query of the pair may be
    // behind the grid. The default branch covers the index -1 of a tab widget with no current
    // page.
    TDataSet *data = nullptr;
    switch (tab) {
    case 0: data = RevenuesSource->DataSet(); break;
    case 1: data = CashRegisterSource->DataSet(); break;
    case 2: data = ExpensesQry; break;
    case 3: data = OtherExpensesQry; break;
    default: return;
    }
    if (!MyfHasRows(data))
        return;
    PrintDataSet(*data, PageControl1->tabText(tab));
}

// A section is added only if it is ticked now and its query is open with rows. One ticked after
// the last Button1Click is therefore skipped, and so is one unticked since, although its rows are
// still on screen. The package is added first, and a group is started only once rows are known to
// exist, so no group is left empty. Other expenses are added without a group call.
void TMYFForm::FillStatement(TMYFv6 &statement)
{
    statement.AddPackage(ActorAfm, Month, Year, QString());
    if (RevenuesCBox->isChecked()) {
        TDataSet *data = RevenuesSource->DataSet();
        if (MyfHasRows(data)) {
            statement.AddGroupedRevenues(QStringLiteral("replace"));
            MyfWalk(*data, [&] {
                statement.AddRevenue(MyfText(*data, "AFM"), MyfAmount(*data, "AMOUNT"), MyfAmount(*data, "TAX"),
                                     MyfWhole(*data, "INVOICES"), MyfText(*data, "NOTE"), MyfDate(*data));
            });
        }
    }
    if (CashRegistersCBox->isChecked()) {
        TDataSet *data = CashRegisterSource->DataSet();
        if (MyfHasRows(data)) {
            statement.AddGroupedCashRegisters(QStringLiteral("replace"));
            MyfWalk(*data, [&] {
                statement.AddCashRegister(MyfText(*data, "CA_FISCNO"), MyfAmount(*data, "AMOUNT"),
                                          MyfAmount(*data, "TAX"), MyfDate(*data));
            });
        }
    }
    if (ExpensesCBox->isChecked() && MyfHasRows(ExpensesQry)) {
        statement.AddGroupedExpenses(QStringLiteral("replace"));
        TDataSet &data = *ExpensesQry;
        MyfWalk(data, [&] {
            statement.AddExpense(MyfText(data, "AFM"), MyfAmount(data, "AMOUNT"), MyfAmount(data, "TAX"),
                                 MyfWhole(data, "INVOICES"), MyfText(data, "NOTE"), MyfWhole(data, "NONOBL"),
                                 MyfDate(data));
        });
    }
    if (OtherExpensesCBox->isChecked() && MyfHasRows(OtherExpensesQry)) {
        TDataSet &data = *OtherExpensesQry;
        MyfWalk(data, [&] { statement.AddOtherExpenses(MyfAmount(data, "AMOUNT"), MyfAmount(data, "TAX"), MyfDate(data)); });
    }
}

void TMYFForm::BtnOKClick()
{
    // The file is asked for first, so cancelling costs no building or validation.
    const QString fileName = ChooseFile(this);
    if (fileName.isEmpty())
        return;
    TMYFv6 statement;
    TCursorGuard hourglass;
    FillStatement(statement);
    statement.XsdFile = XsdFile;
    // Needs the filled statement and its XsdFile, so both come before it. The resulting text is
    // shown whatever it says and does not stop the file from being written. The hourglass is
    // restored first, because the message box waits for the user.
    const QString validation = statement.Validate();
    hourglass.Restore();
    ShowMessageKind(validation, QString(), MessageIcon::Warning);
    if (!statement.SaveToFile(fileName))
        ShowMessageKind(MyfTr("Το αρχείο %1 δεν γράφτηκε.").arg(fileName), QString(), MessageIcon::Error);
}
