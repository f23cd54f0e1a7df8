/*
 * Shows what an operator took on a day and leads from those totals down to single payments and
 * their documents. The totals window has a master list of day and operator, and two detail grids
 * whose queries take their parameters from the current master row. A double click on a detail row
 * opens a modal payment list for that day, operator and payment kind; a double click there opens
 * the document behind the payment. The free functions build the SQL, fields, columns and layout,
 * and their names must agree: a column alias in a query is also the field name and the grid column
 * name.
 */
#include "CashReceiptForms.h"

#include <framework/maintenance/PrintDestination.h>

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/data/ReturnSign.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbtransaction.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Builds the query of the payment list. :PT_DATE is needed in each grouping, :RC_OPERATOR only for
// ByOperator and :RC_POS only for ByDesk; the desk and operator columns exist only for ByDay, so
// the constructor must declare the matching fields in that case alone.
QString PaymentListSql(TCashReceipt1Form::TPaymentGrouping list)
{
    const QString extraColumns = list == TCashReceipt1Form::ByDay ? u", CA.CA_NO, CA.CA_DESC, U.USER_NAME"_s : QString();
    const QString extraJoins = list == TCashReceipt1Form::ByDay
                                   ? u" LEFT OUTER JOIN CASH CA ON CA.CA_POS = R.CA_POS"
                                     " LEFT OUTER JOIN USERS U ON U.USER_ID = R.RC_OPERATOR"_s
                                   : QString();
    QString condition = u"PT.PT_DATE = :PT_DATE"_s;
    if (list == TCashReceipt1Form::ByOperator)
        condition += u" AND R.RC_OPERATOR = :RC_OPERATOR"_s;
    else if (list == TCashReceipt1Form::ByDesk)
        condition += u" AND R.RC_POS = :RC_POS"_s;
    // A receipt is identified by RC_ID together with its POS number, so the join needs both. The
    // outer joins keep a payment in the list when its kind, mode, series or document kind has no
    // row. Filters and orders set from outside must use the aliases given here.
    return u"SELECT PT.PT_DATE, PT.PT_TIME, DS.DS_CODE, R.RC_NO, PT.PK_ID, PK.PK_DESC, PM.PM_CODE, PM.PM_DESC, "
           "PT.PT_VALUE, PT.RC_ID, PT.PT_POS, PT.PM_ID, DK.DK_TYPE, R.RC_POS"_s
           + extraColumns
           + u" FROM PAYMENT PT JOIN RECEIPT R ON PT.RC_ID = R.RC_ID AND PT.PT_POS = R.RC_POS"
             " LEFT OUTER JOIN PAYKIND PK ON PK.PK_ID = PT.PK_ID LEFT OUTER JOIN PAYMODE PM ON PM.PM_ID = PT.PM_ID"
             " LEFT OUTER JOIN DOCSERIES DS ON DS.DS_ID = R.DS_ID LEFT OUTER JOIN DOCKIND DK ON DK.DK_ID = DS.DK_ID"_s
           + extraJoins + u" WHERE /*FLT1*/ "_s + condition + u" ORDER BY /*ORD1*/ PT.PT_DATE, PT.PT_TIME"_s;
}

} // namespace

// Makes a read-only grid that selects whole rows, so a double click concerns a row and not a cell.
// The parent owns it, and the caller still has to set the columns.
TDBGrid *NewTotalsGrid(QWidget *parent, TDataSource *source, const QString &name)
{
    auto *grid = new TDBGrid(parent);
    grid->setObjectName(name);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetRowSelect(true);
    grid->setMinimumHeight(140);
    return grid;
}

void AddMoneyField(TFIBDataSet &dataSet, const QString &name, const QString &label)
{
    TField &field = dataSet.AddField(name, ftFloat);
    field.SetDisplayLabel(label);
    field.SetDisplayFormat(u"#,##0.00"_s);
}

// Stacks the two grids and puts the print button on the toolbar. The caller creates these widgets
// beforehand and connects the button's click itself.
void PrepareTotalsWindow(T_GenDbForm &form, TDBGrid &upper, TDBGrid &lower, QToolButton &print)
{
    auto *layout = new QVBoxLayout(form.PanData);
    layout->addWidget(&upper);
    layout->addWidget(&lower);
    print.setObjectName(u"ToolPrintButton"_s);
    print.setText(QCoreApplication::translate("TCashReceiptForm", "Εκτύπωση"));
    print.setToolButtonStyle(Qt::ToolButtonTextOnly);
    form.ToolBar->addWidget(&print);
    // The date is worked out when the callback runs, not when the window is built, so a later call
    // gets the then current day. The condition names RC_DATE without an alias, so the form's
    // master query must have such a column.
    form.FormAction().OnSetFilter = [](bool &result, QString &filter) {
        filter = u"RC_DATE = '%1'"_s.arg(QDate::currentDate().toString(u"dd.MM.yyyy"_s));
        result = true;
    };
    // A row of the totals is a group of receipts and not one record, so there is nothing to add or
    // edit.
    form.RecNew->setVisible(false);
    form.RecEdit->setVisible(false);
    form.ToolNew->hide();
    form.ToolEdit->hide();
}

// A piece of a select list for queries that call PAYMENT P and PAYKIND PK; it ends without a comma
// so that FROM can follow. A payment of 50 whose kind has PK_TYPE 6 adds 50 to DRAWER_OUT and 0 to
// DRAWER_IN, while PTCASH sums PT_CURRVALUE whatever the type.
QString DrawerSumsSql()
{
    return u"SUM(P.PT_CURRVALUE) AS PTCASH,\nSUM(IIF(PK.PK_TYPE=5,PT_VALUE,0)) AS DRAWER_IN,\n"
           "SUM(IIF(PK.PK_TYPE=6,PT_VALUE,0)) AS DRAWER_OUT\n"_s;
}

// Totals the payments that meet the condition, one row per payment kind. The column tests exclude
// one another and the rows are grouped by PK_ID, so a row has at most one sum that is not zero:
// kind 42 fills PTCARD, kinds 21 to 29 fill PTPURCHASE. The condition may use the aliases P, R, PK
// and DK and bring its own parameters; it is joined on after arg() has run, so a percent sign in
// it is left alone. Kinds 1 to 4 are left out because the drawer grid shows them.
QString CollectionsSql(const QString &condition)
{
    // Each payment in the column of its kind, cash paid back on a return against
    // the takings (PaymentDirectionSql), so the drawer counts what it holds.
    return u"SELECT\nP.PK_ID,\ncast('0:0' as TIME) AS PT_TIME,\nPK.PK_DESC,\nSUM(IIF(P.PK_ID=41,P.PT_VALUE*%1,0) ) AS PTCASH,\n"
           "SUM(IIF(P.PK_ID=42,P.PT_VALUE*%1,0) ) AS PTCARD,\nSUM(IIF(P.PK_ID=43,P.PT_VALUE*%1,0) ) AS PTCHECK,\n"
           "SUM(IIF(P.PK_ID=44,P.PT_VALUE*%1,0) ) AS PTCOUPON,\nSUM(IIF(P.PK_ID=46,P.PT_VALUE*%1,0) ) AS PTCREDIT,\n"
           "SUM(IIF(P.PK_ID=49,P.PT_VALUE*%1,0) ) AS PTBANK,\nSUM(IIF(P.PK_ID>20 and P.PK_ID<30,P.PT_VALUE*%1,0) ) AS "
           "PTPURCHASE\nFROM PAYMENT P\nJOIN RECEIPT R ON R.RC_POS = P.PT_POS AND R.RC_ID = P.RC_ID\nJOIN PAYKIND PK ON "
           "P.PK_ID = PK.PK_ID\nLEFT JOIN DOCKIND DK ON DK.DK_ID = R.RC_KIND\nWHERE "_s
               .arg(PaymentDirectionSql(u"DK"_s, u"PK"_s))
           + condition + u"\nAND PK.PK_ID > 4\nGROUP BY P.PK_ID, PK.PK_DESC\nORDER BY P.PK_ID\n"_s;
}

namespace {

// The sums of the collections grid: field and label.
struct TCollectionSum
{
    // Must equal an alias in CollectionsSql, as it becomes both the field name and the grid column
    // name.
    const char *Name;
    // Only marked for translation here; TotalsText translates it when the fields and columns are
    // built.
    const char *Label;
};
// The order here is the order of the columns in the grid. A further sum needs an entry here and a
// column in CollectionsSql.
const TCollectionSum CollectionSums[] = {
    {"PTCASH", QT_TRANSLATE_NOOP("TCashReceiptForm", "Μετρητά")},
    {"PTCARD", QT_TRANSLATE_NOOP("TCashReceiptForm", "Κάρτες")},
    {"PTCHECK", QT_TRANSLATE_NOOP("TCashReceiptForm", "Αξιόγραφα")},
    {"PTCOUPON", QT_TRANSLATE_NOOP("TCashReceiptForm", "Κουπόνια")},
    {"PTCREDIT", QT_TRANSLATE_NOOP("TCashReceiptForm", "Πιστωτικά")},
    {"PTBANK", QT_TRANSLATE_NOOP("TCashReceiptForm", "Τράπεζα")},
    {"PTPURCHASE", QT_TRANSLATE_NOOP("TCashReceiptForm", "Αγορές")}};

// Free functions have no tr() of a form, so the context is given by name; it must match the one in
// the QT_TRANSLATE_NOOP marks, or the lookup falls back to the source text.
QString TotalsText(const char *text)
{
    return QCoreApplication::translate("TCashReceiptForm", text);
}

} // namespace

// Declares the fields for the result of CollectionsSql, and so belongs to a dataset that uses that
// query.
void DeclareCollectionFields(TFIBDataSet &dataSet)
{
    dataSet.AddField(u"PK_ID"_s, ftInteger).SetDisplayLabel(TotalsText("KK"));
    // The query returns a constant midnight here, since its rows are not split by time; hence the
    // field is hidden and CollectionColumns leaves it out.
    dataSet.AddField(u"PT_TIME"_s, ftTime).SetVisible(false);
    dataSet.AddField(u"PK_DESC"_s, ftString, 39).SetDisplayLabel(TotalsText("Περιγραφή Κίνησης"));
    for (const TCollectionSum &sum : CollectionSums)
        AddMoneyField(dataSet, QString::fromLatin1(sum.Name), TotalsText(sum.Label));
}

QList<TDBGrid::TColumn> CollectionColumns()
{
    QList<TDBGrid::TColumn> columns{{u"PK_ID"_s, TotalsText("KK"), 40, true},
                                    {u"PK_DESC"_s, TotalsText("Περιγραφή Κίνησης"), 160, true}};
    for (const TCollectionSum &sum : CollectionSums)
        columns.append({QString::fromLatin1(sum.Name), TotalsText(sum.Label), 80, true});
    return columns;
}

// Builds the list but leaves its dataset closed. The caller must set the parameters of the chosen
// grouping and open PaymentFDS before showing the window, as StrnGridDblClick does. The list reads
// through a transaction of its own.
TCashReceipt1Form::TCashReceipt1Form(TPaymentGrouping list, QWidget *parent)
    : T_ModalForm(parent)
    , PaymentFDS(new TFIBDataSet(this))
    , PaymentSource(new TDataSource(this))
    , GridPayment(nullptr)
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    setObjectName(u"CashReceipt1Form"_s);
    setWindowTitle(tr("Εισπράξεις"));
    // Kept as a replaceable function, so the double click can be led elsewhere than to the real
    // record windows.
    OpenDocument = [](const QString &className, const QString &condition, int rightId) {
        return OpenRecordWindowModal(className, condition, rightId);
    };
    PaymentFDS->setObjectName(u"PaymentFDS"_s);
    PaymentFDS->SetTransaction(m_transaction.get());
    PaymentFDS->SetSelectSQL(PaymentListSql(list));
    PaymentFDS->AddField(u"PT_DATE"_s, ftDate).SetDisplayLabel(tr("Ημερ/νία"));
    PaymentFDS->AddField(u"PT_TIME"_s, ftTime).SetDisplayLabel(tr("Ώρα"));
    PaymentFDS->AddField(u"DS_CODE"_s, ftString, 5).SetDisplayLabel(tr("Σειρά"));
    PaymentFDS->AddField(u"RC_NO"_s, ftString, 9).SetDisplayLabel(tr("Παρασ/κό"));
    PaymentFDS->AddField(u"PK_ID"_s, ftInteger).SetDisplayLabel(tr("ΚΚ"));
    PaymentFDS->AddField(u"PK_DESC"_s, ftString, 39).SetDisplayLabel(tr("Κίνηση Είσπραξης"));
    PaymentFDS->AddField(u"PM_CODE"_s, ftString, 5).SetDisplayLabel(tr("Κωδ"));
    PaymentFDS->AddField(u"PM_DESC"_s, ftString, 39).SetDisplayLabel(tr("Τρόπος Πληρωμής"));
    AddMoneyField(*PaymentFDS, u"PT_VALUE"_s, tr("Αξία"));
    // Not shown, but the double click needs RC_ID, RC_POS and DK_TYPE to find the document.
    for (const char *hidden : {"RC_ID", "PT_POS", "PM_ID", "DK_TYPE", "RC_POS"})
        PaymentFDS->AddField(QString::fromLatin1(hidden), ftInteger).SetVisible(false);
    QList<TDBGrid::TColumn> columns{{u"PT_DATE"_s, tr("Ημερ/νία"), 90, true},
                                    {u"PT_TIME"_s, tr("Ώρα"), 70, true},
                                    {u"DS_CODE"_s, tr("Σειρά"), 60, true},
                                    {u"RC_NO"_s, tr("Παρασ/κό"), 80, true},
                                    {u"PK_ID"_s, tr("ΚΚ"), 40, true},
                                    {u"PK_DESC"_s, tr("Κίνηση Είσπραξης"), 150, true},
                                    {u"PM_CODE"_s, tr("Κωδ"), 50, true},
                                    {u"PM_DESC"_s, tr("Τρόπος Πληρωμής"), 130, true},
                                    {u"PT_VALUE"_s, tr("Αξία"), 90, true}};
    // These three fields exist only in the ByDay form of PaymentListSql, so the condition must
    // stay the same in both places.
    if (list == ByDay) {
        PaymentFDS->AddField(u"CA_NO"_s, ftInteger).SetDisplayLabel(tr("Αρ."));
        PaymentFDS->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Ταμείο"));
        PaymentFDS->AddField(u"USER_NAME"_s, ftString, 39).SetDisplayLabel(tr("Χειριστής"));
        columns.append({{u"CA_NO"_s, tr("Αρ."), 40, true},
                        {u"CA_DESC"_s, tr("Ταμείο"), 120, true},
                        {u"USER_NAME"_s, tr("Χειριστής"), 120, true}});
    }
    PaymentSource->SetDataSet(PaymentFDS);
    GridPayment = NewTotalsGrid(PanClient, PaymentSource, u"GridPayment"_s);
    GridPayment->SetColumns(columns);
    GridPayment->setMinimumSize(760, 260);
    auto *layout = new QVBoxLayout(PanClient);
    layout->addWidget(GridPayment);
    // The header reports the logical index of a section, which does not change when the user moves
    // columns, so it can index the column list directly.
    connect(GridPayment->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TCashReceipt1Form::GridPaymentTitleBtnClick);
    connect(GridPayment, &QAbstractItemView::doubleClicked, this, &TCashReceipt1Form::GridPaymentDblClick);
}

TCashReceipt1Form::~TCashReceipt1Form()
{
    // PaymentFDS is a child object and is deleted only by the QObject base destructor, after the
    // member m_transaction has gone. Closing it here ends its use of the transaction while that
    // still exists.
    PaymentFDS->Close();
}

// Sorts by the clicked column. The field name is turned into its table-qualified form, because
// names such as PK_ID and PM_ID occur in more than one joined table; a column without an entry
// leaves the order as it was.
void TCashReceipt1Form::GridPaymentTitleBtnClick(int column)
{
    const QList<TDBGrid::TColumn> columns = GridPayment->Columns();
    if (column < 0 || column >= columns.size())
        return;
    const QString name = columns.at(column).FieldName;
    // The columns of the list come from these tables; the order names them exactly.
    static const QHash<QString, QString> origins{
        {u"PT_DATE"_s, u"PT.PT_DATE"_s}, {u"PT_TIME"_s, u"PT.PT_TIME"_s},   {u"DS_CODE"_s, u"DS.DS_CODE"_s},
        {u"RC_NO"_s, u"R.RC_NO"_s},      {u"PK_ID"_s, u"PT.PK_ID"_s},       {u"PK_DESC"_s, u"PK.PK_DESC"_s},
        {u"PM_CODE"_s, u"PM.PM_CODE"_s}, {u"PM_DESC"_s, u"PM.PM_DESC"_s},   {u"PT_VALUE"_s, u"PT.PT_VALUE"_s},
        {u"CA_NO"_s, u"CA.CA_NO"_s},     {u"CA_DESC"_s, u"CA.CA_DESC"_s},   {u"USER_NAME"_s, u"U.USER_NAME"_s}};
    const auto origin = origins.constFind(name);
    if (origin == origins.constEnd())
        return;
    // The comma joins the column to the fixed order after the ORD1 mark: a click on RC_NO sorts by
    // R.RC_NO, then by PT.PT_DATE and PT.PT_TIME.
    PaymentFDS->SetOrder(*origin + u","_s);
}

// Opens the document behind the current payment and then reads the list again.
void TCashReceipt1Form::GridPaymentDblClick()
{
    if (!PaymentFDS->Active() || PaymentFDS->IsEmpty() || PaymentFDS->FieldByName(u"RC_ID"_s).IsNull())
        return;
    const qint32 rcId = PaymentFDS->FieldByName(u"RC_ID"_s).AsInteger();
    const qint32 rcPos = PaymentFDS->FieldByName(u"RC_POS"_s).AsInteger();
    const QString condition = u"DOC.RC_POS = %1AND DOC.RC_ID = %2"_s.arg(rcPos).arg(rcId);
    // DK_TYPE picks the record window class and the right number passed with it; other types open
    // nothing.
    switch (PaymentFDS->FieldByName(u"DK_TYPE"_s).AsInteger()) {
    case 1:
        OpenDocument(u"TPurchaseDocForm"_s, condition, 50001);
        break;
    case 2:
        OpenDocument(u"TSalesDocForm"_s, condition, 40001);
        break;
    case 3:
        OpenDocument(u"TReceiptSupplierForm"_s, condition, 50003);
        break;
    case 4:
        OpenDocument(u"TReceiptCustomerForm"_s, condition, 40003);
        break;
    default:
        break;
    }
    // The document may have been changed in its modal window, so the payments are fetched anew;
    // this also happens when the type opened no window.
    PaymentFDS->Close();
    PaymentFDS->Open();
}

// Sets up the master list and its two details. Both detail queries name their parameters RC_DATE
// and RC_OPERATOR after the master fields, and get them through the master source, so renaming a
// master field means changing both queries.
TCashReceiptForm::TCashReceiptForm(QWidget *parent)
    : T_GenDbForm(parent)
    , MasterFDS(new TFIBDataSet(this))
    , UsersFDS(new TFIBDataSet(this))
    , DrawerFDS(new TFIBDataSet(this))
    , CollectFDS(new TFIBDataSet(this))
    , DrawerSource(new TDataSource(this))
    , CollectSource(new TDataSource(this))
    , DrawerGrid(nullptr)
    , CollectGrid(nullptr)
    , ToolPrintButton(new QToolButton(this))
{
    setObjectName(u"CashReceiptForm"_s);
    setWindowTitle(tr("Σύνολα Εισπράξεων Χειριστή (Συρτάρι)"));
    SetFormMode(2);
    SetFormOpenMode(1);
    // Receives the list already filled and opened; replaceable like OpenDocument.
    ShowPayments = [](TCashReceipt1Form &list) { list.exec(); };

    UsersFDS->setObjectName(u"UsersFDS"_s);
    UsersFDS->SetSelectSQL(u"SELECT USER_ID, USER_CODE, USER_NAME FROM USERS"_s);
    UsersFDS->AddField(u"USER_ID"_s, ftInteger);
    UsersFDS->AddField(u"USER_CODE"_s, ftString, 15);
    UsersFDS->AddField(u"USER_NAME"_s, ftString, 39);

    MasterFDS->setObjectName(u"MasterFDS"_s);
    // Grouping gives one row per day and operator, however many receipts lie behind it.
    MasterFDS->SetSelectSQL(u"select R.rc_date, R.rc_operator\nfrom receipt R\nWHERE /*FLT1*/ R.RC_STATE IN (0,1)\n"
                            "group by R.rc_date, R.rc_operator\n"_s);
    // This condition holds for no row, so the absence of a filter does not bring up the receipts
    // of all days.
    MasterFDS->SetNullFilter(u"1=0"_s);
    MasterFDS->AddField(u"RC_DATE"_s, ftDate).SetDisplayLabel(tr("Ημερ/νία"));
    MasterFDS->AddField(u"RC_OPERATOR"_s, ftInteger).SetVisible(false);
    // The code and name come from UsersFDS by RC_OPERATOR and not from the query, so they depend
    // on that dataset being open.
    MasterFDS->AddLookupField(u"USER_CODE"_s, ftString, 15, u"RC_OPERATOR"_s, UsersFDS, u"USER_ID"_s, u"USER_CODE"_s)
        .SetDisplayLabel(tr("Kωδ"));
    MasterFDS->AddLookupField(u"USER_NAME"_s, ftString, 39, u"RC_OPERATOR"_s, UsersFDS, u"USER_ID"_s, u"USER_NAME"_s)
        .SetDisplayLabel(tr("Χειριστής"));
    MasterSource().SetDataSet(MasterFDS);
    MasterGrid->SetColumns({{u"RC_DATE"_s, tr("Ημερ/νία"), 90, true},
                            {u"USER_CODE"_s, tr("Kωδ"), 50, true},
                            {u"USER_NAME"_s, tr("Χειριστής"), 140, true}});

    DrawerFDS->setObjectName(u"DrawerFDS"_s);
    // Takes kinds 1 to 4 only, where CollectionsSql takes those above 4, so no payment is counted
    // in both grids. PT_TIME is part of the grouping: one kind booked at 09:00 and at 14:00 gives
    // two rows.
    DrawerFDS->SetSelectSQL(u"SELECT\nP.PK_ID,\nP.PT_TIME,\nPK.PK_DESC,\n"_s + DrawerSumsSql()
                            + u"FROM PAYMENT P\nJOIN RECEIPT R ON R.RC_POS = P.PT_POS AND R.RC_ID = P.RC_ID\n"
                            "JOIN PAYKIND PK ON P.PK_ID = PK.PK_ID\nWHERE P.PT_DATE =:RC_DATE AND R.RC_OPERATOR = "
                            ":RC_OPERATOR\nAND PK.PK_ID IN(1,2,3,4)\nGROUP BY P.PK_ID, P.PT_TIME, PK.PK_DESC\nORDER BY "
                            "P.PK_ID"_s);
    DrawerFDS->SetDataSource(&MasterSource());
    DrawerFDS->AddField(u"PK_ID"_s, ftInteger).SetDisplayLabel(tr("KK"));
    DrawerFDS->AddField(u"PT_TIME"_s, ftTime).SetDisplayLabel(tr("Ώρα"));
    DrawerFDS->AddField(u"PK_DESC"_s, ftString, 39).SetDisplayLabel(tr("Περιγραφή Κίνησης"));
    AddMoneyField(*DrawerFDS, u"PTCASH"_s, tr("Μετρητά"));
    AddMoneyField(*DrawerFDS, u"DRAWER_IN"_s, tr("Κατάθεση"));
    AddMoneyField(*DrawerFDS, u"DRAWER_OUT"_s, tr("Ανάληψη"));
    DrawerSource->SetDataSet(DrawerFDS);

    CollectFDS->setObjectName(u"CollectFDS"_s);
    CollectFDS->SetSelectSQL(CollectionsSql(u"P.PT_DATE = :RC_DATE AND R.RC_OPERATOR = :RC_OPERATOR"_s));
    CollectFDS->SetDataSource(&MasterSource());
    DeclareCollectionFields(*CollectFDS);
    CollectSource->SetDataSet(CollectFDS);

    DrawerGrid = NewTotalsGrid(PanData, DrawerSource, u"DrawerGrid"_s);
    DrawerGrid->SetColumns({{u"PK_ID"_s, tr("KK"), 40, true},
                            {u"PT_TIME"_s, tr("Ώρα"), 60, true},
                            {u"PK_DESC"_s, tr("Περιγραφή Κίνησης"), 160, true},
                            {u"PTCASH"_s, tr("Μετρητά"), 80, true},
                            {u"DRAWER_IN"_s, tr("Κατάθεση"), 80, true},
                            {u"DRAWER_OUT"_s, tr("Ανάληψη"), 80, true}});
    CollectGrid = NewTotalsGrid(PanData, CollectSource, u"CollectGrid"_s);
    CollectGrid->SetColumns(CollectionColumns());
    PrepareTotalsWindow(*this, *DrawerGrid, *CollectGrid, *ToolPrintButton);
    // Both grids share one handler; the dataset passed along tells it which grid's row to use.
    connect(DrawerGrid, &QAbstractItemView::doubleClicked, this, [this] { StrnGridDblClick(*DrawerFDS); });
    connect(CollectGrid, &QAbstractItemView::doubleClicked, this, [this] { StrnGridDblClick(*CollectFDS); });
    connect(ToolPrintButton, &QToolButton::clicked, this, &TCashReceiptForm::ToolPrintButtonClick);
}

TCashReceiptForm::~TCashReceiptForm() = default;

void TCashReceiptForm::FormCreate()
{
    try {
        // Opened ahead of the base class step, so the lookup fields have their users by the time
        // the base sets up the window.
        UsersFDS->Open();
    } catch (const std::exception &) {
        // Without users the operators show their number only.
    }
    T_GenDbForm::FormCreate();
}

// Lists the payments behind the clicked total: day and operator come from the master row, the kind
// from the clicked row. For the drawer grid the row's time is not passed on, so the list shows
// that kind for the whole day.
void TCashReceiptForm::StrnGridDblClick(TFIBDataSet &grid)
{
    if (!MasterFDS->Active() || MasterFDS->IsEmpty() || !grid.Active() || grid.IsEmpty())
        return;
    // The list lives on the stack and is gone on return, so ShowPayments must be finished with it
    // when it returns and must not keep the reference.
    TCashReceipt1Form list(TCashReceipt1Form::ByOperator, this);
    list.PaymentFDS->Params().ParamByName(u"PT_DATE"_s).SetValue(MasterFDS->FieldByName(u"RC_DATE"_s).Value());
    list.PaymentFDS->Params().ParamByName(u"RC_OPERATOR"_s).SetValue(MasterFDS->FieldByName(u"RC_OPERATOR"_s).Value());
    // PT is the alias of PAYMENT in PaymentListSql. A click on kind 42 gives PT.PK_ID=42, on top
    // of the day and operator parameters.
    list.PaymentFDS->SetFilter(u"PT.PK_ID=%1"_s.arg(grid.FieldByName(u"PK_ID"_s).AsInteger()));
    list.PaymentFDS->SetFiltersOn(true);
    list.PaymentFDS->Open();
    ShowPayments(list);
}

// Passes on the drawer dataset alone; the collections are not part of this printout. The title
// carries the operator and day of the current master row.
void TCashReceiptForm::ToolPrintButtonClick()
{
    if (!DrawerFDS->Active())
        return;
    // Both values go into one arg() call, which fills the places in a single pass, so a "%2"
    // inside a user name would not be replaced.
    const QString subtitle = u"%1 (%2)"_s.arg(MasterFDS->FieldByName(u"USER_NAME"_s).AsString(),
                                              MasterFDS->FieldByName(u"RC_DATE"_s).AsString());
    ShowPrintDestination(*DrawerFDS, tr("Εισπράξεις Χειριστή") + u" - "_s + subtitle, this);
}
