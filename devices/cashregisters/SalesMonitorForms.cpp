/*
 * Two windows that watch sales come in by repeating their queries on a timer. In each, the row
 * chosen in the master grid decides what the detail grid shows. TSalesForm leaves that link to the
 * datasets, and a tick only reopens the detail. TCashierSalesForm sets the parameters of its
 * detail query itself, so a new desk, a new date, the button and the timer all lead to
 * RefreshReceipts. Both start the timer in FormCreate and use m_busy to keep one reread from
 * starting inside another.
 */
#include "SalesMonitorForms.h"

#include <core/data/DataMod.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dateedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/settings/AppSettings.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Hiding the controls removes the visible ways to add or change a record; the handlers answering
// false refuse a request that arrives by another way.
void HideNewAndEdit(T_GenForm &form)
{
    form.RecNew->setVisible(false);
    form.RecEdit->setVisible(false);
    form.ToolNew->hide();
    form.ToolEdit->hide();
    form.MenuInsert->setVisible(false);
    form.FormAction().OnInsert = [](bool &result) { result = false; };
    form.FormAction().OnEdit = [](bool &result) { result = false; };
}

// Closes and reopens a grid's dataset with its controls quiet.
void Reread(TFIBDataSet &dataSet)
{
    // Keeps the bound controls from showing the closed dataset between Close and Open. The
    // exception is held back below so that EnableControls is reached and the two calls stay
    // paired.
    dataSet.DisableControls();
    try {
        dataSet.Close();
        dataSet.Open();
    } catch (const std::exception &) {
        // The next tick tries again.
    }
    dataSet.EnableControls();
}

} // namespace

TSalesForm::TSalesForm(QWidget *parent)
    : T_GenDbForm(parent)
    , DateFDS(new TFIBDataSet(this))
    , SalesFDS(new TFIBDataSet(this))
    , SalesSource(new TDataSource(this))
    , GrdDetail(new TDBGrid(PanData))
    , Timer1(new QTimer(this))
{
    setObjectName(u"SalesForm"_s);
    setWindowTitle(tr("Ημερήσιες Πωλήσεις Καταστήματος"));
    SetFormMode(2);
    SetFormOpenMode(1);
    DateFDS->setObjectName(u"DateFDS"_s);
    // A day is listed when it has at least one receipt of state 0 and document type 2 with a value
    // above zero. The detail query repeats the conditions on state and type but not the one on the
    // value.
    DateFDS->SetSelectSQL(u"SELECT DISTINCT(RC_DATE)\nFROM RECEIPT RC\nJOIN DOCSERIES DS ON RC.DS_ID = DS.DS_ID\nJOIN "
                          "DOCKIND DK ON DS.DK_ID = DK.DK_ID\nWHERE /*FLT1*/ DK.DK_TYPE = 2\nAND RC.RC_STATE = 0\nAND "
                          "RC_VALUE > 0\nORDER BY RC_DATE DESC"_s);
    DateFDS->SetNullFilter(u"1=0"_s);
    DateFDS->AddField(u"RC_DATE"_s, ftDate).SetDisplayLabel(tr("Ημερομηνία"));
    MasterSource().SetDataSet(DateFDS);
    MasterGrid->SetColumns({{u"RC_DATE"_s, tr("Ημερομηνία"), 100, true}});

    SalesFDS->setObjectName(u"SalesFDS"_s);
    // Each value is multiplied by two factors of its document kind before it is summed, so a kind
    // with factors 1 and -1 lowers the total. COUNT(*) uses no factor: such a receipt still adds 1
    // to RECEIPTS.
    SalesFDS->SetSelectSQL(u"SELECT CA.CA_DESC, SUM(RC.RC_VALUE*DK.DK_ST_OVF*DK.DK_CANC_F) RC_VALUE, COUNT(*) RECEIPTS\n"
                           "FROM RECEIPT RC\nJOIN CASH CA ON RC.CA_POS = CA.CA_POS\nJOIN DOCSERIES DS ON RC.DS_ID = "
                           "DS.DS_ID\nJOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID\nWHERE RC.RC_DATE =:RC_DATE\nAND DK.DK_TYPE "
                           "= 2\nAND RC.RC_STATE = 0\nGROUP BY CA_DESC\nORDER BY CA_DESC"_s);
    // No code here sets :RC_DATE; it comes through this link from the current row of the day list.
    SalesFDS->SetDataSource(&MasterSource());
    SalesFDS->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Ταμείο"));
    TField &value = SalesFDS->AddField(u"RC_VALUE"_s, ftFloat);
    value.SetDisplayLabel(tr("Σύνολο Πωλήσεων"));
    value.SetDisplayFormat(u"#,##0.00"_s);
    SalesFDS->AddField(u"RECEIPTS"_s, ftInteger).SetDisplayLabel(tr("Πλήθος Απ"));
    SalesSource->SetDataSet(SalesFDS);
    GrdDetail->setObjectName(u"GrdDetail"_s);
    GrdDetail->SetDataSource(SalesSource);
    GrdDetail->SetReadOnly(true);
    GrdDetail->SetColumns({{u"CA_DESC"_s, tr("Ταμείο"), 180, true},
                           {u"RC_VALUE"_s, tr("Σύνολο Πωλήσεων"), 130, true},
                           {u"RECEIPTS"_s, tr("Πλήθος Απ"), 80, true}});
    GrdDetail->setMinimumHeight(200);
    auto *layout = new QVBoxLayout(PanData);
    layout->addWidget(GrdDetail);
    HideNewAndEdit(*this);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TSalesForm::Timer1Timer);
}

TSalesForm::~TSalesForm() = default;

void TSalesForm::FormCreate()
{
    T_GenDbForm::FormCreate();
    Timer1->start();
}

void TSalesForm::FormShow()
{
    T_GenDbForm::FormShow();
    m_busy = false;
}

void TSalesForm::Timer1Timer()
{
    // There is nothing to reread before the detail has been opened. m_busy covers a tick that is
    // delivered while the query runs, which would otherwise close the dataset in the middle of its
    // opening.
    if (m_busy || !SalesFDS->Active())
        return;
    m_busy = true;
    Reread(*SalesFDS);
    m_busy = false;
}

TCashierSalesForm::TCashierSalesForm(QWidget *parent)
    : T_GenDbForm(parent)
    , CashFDS(new TFIBDataSet(this))
    , ReceiptFDS(new TFIBDataSet(this))
    , ReceiptSource(new TDataSource(this))
    , GrdDetail(new TDBGrid(PanData))
    , DateEdit(new TDateEdit(PanData))
    , Timer1(new QTimer(this))
{
    setObjectName(u"CashierSalesForm"_s);
    setWindowTitle(tr("Ημερήσιες Πωλήσεις Ταμείου"));
    SetFormMode(2);
    SetFormOpenMode(1);
    CashFDS->setObjectName(u"CashFDS"_s);
    CashFDS->SetSelectSQL(u"SELECT * FROM CASH\n/*FLT1*/ ORDER BY /*ORD1*/ CA_NO"_s);
    CashFDS->SetNullFilter(u"1=0"_s);
    CashFDS->AddField(u"CA_ID"_s, ftInteger).SetVisible(false);
    CashFDS->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Ταμείο"));
    CashFDS->AddField(u"CA_POS"_s, ftInteger).SetDisplayLabel(tr("E.S.N."));
    MasterSource().SetDataSet(CashFDS);
    MasterGrid->SetColumns({{u"CA_DESC"_s, tr("Ταμείο"), 140, true}, {u"CA_POS"_s, tr("E.S.N."), 70, true}});

    ReceiptFDS->setObjectName(u"ReceiptFDS"_s);
    // The computed value is called RCVALUE because RC.* already brings a column RC_VALUE. The
    // order by time puts the latest receipt at the end, and RefreshReceipts relies on that when it
    // moves to the last row.
    ReceiptFDS->SetSelectSQL(u"SELECT\n(RC.RC_VALUE*(DK.DK_AC_DF-DK.DK_AC_CF)) RCVALUE,\nDS.DS_CODE, RC.*\nFROM RECEIPT "
                             "RC\nJOIN DOCSERIES DS ON RC.DS_ID = DS.DS_ID\nJOIN DOCKIND DK ON DS.DK_ID = DK.DK_ID\nWHERE "
                             "RC.RC_DATE = :RC_DATE\nAND RC.CA_POS = :CA_POS\nAND DK.DK_TYPE = 2\nAND RC.RC_STATE = "
                             "0\nORDER BY RC_TIME"_s);
    // RC_ID and RC_POS are not displayed, but GrdDetailDblClick builds its filter from them.
    ReceiptFDS->AddField(u"RC_ID"_s, ftInteger).SetVisible(false);
    ReceiptFDS->AddField(u"RC_POS"_s, ftInteger).SetVisible(false);
    ReceiptFDS->AddField(u"RC_DATE"_s, ftDate).SetDisplayLabel(tr("Ημερομηνία"));
    ReceiptFDS->AddField(u"RC_TIME"_s, ftTime).SetDisplayLabel(tr("Ώρα"));
    ReceiptFDS->AddField(u"DS_CODE"_s, ftString, 5).SetDisplayLabel(tr("Σειρά"));
    ReceiptFDS->AddField(u"RC_NO"_s, ftString, 9).SetDisplayLabel(tr("Αριθμός"));
    TField &value = ReceiptFDS->AddField(u"RCVALUE"_s, ftFloat);
    value.SetDisplayLabel(tr("Αξία"));
    value.SetDisplayFormat(u"#,##0.00"_s);
    ReceiptFDS->AddField(u"RC_CARDNO"_s, ftString, 29).SetDisplayLabel(tr("Κάρτα"));
    ReceiptSource->SetDataSet(ReceiptFDS);
    GrdDetail->setObjectName(u"GrdDetail"_s);
    GrdDetail->SetDataSource(ReceiptSource);
    GrdDetail->SetReadOnly(true);
    GrdDetail->SetRowSelect(true);
    QList<TDBGrid::TColumn> columns{{u"RC_DATE"_s, tr("Ημερομηνία"), 90, true},
                                    {u"RC_TIME"_s, tr("Ώρα"), 70, true},
                                    {u"DS_CODE"_s, tr("Σειρά"), 60, true},
                                    {u"RC_NO"_s, tr("Αριθμός"), 80, true},
                                    {u"RCVALUE"_s, tr("Αξία"), 90, true}};
    // The field RC_CARDNO exists in either case; only its column depends on the setting. DataMod
    // is tested first, so the setting is not asked for without it.
    if (DataMod && IsLoyaltyCardsEnabled())
        columns.append({u"RC_CARDNO"_s, tr("Κάρτα"), 120, true});
    GrdDetail->SetColumns(columns);
    GrdDetail->setMinimumHeight(200);
    connect(GrdDetail, &QAbstractItemView::doubleClicked, this, &TCashierSalesForm::GrdDetailDblClick);

    DateEdit->setObjectName(u"DateEdit"_s);
    DateEdit->setDate(QDate::currentDate());
    auto *refresh = new QPushButton(tr("Ανανέωση"), PanData);
    refresh->setObjectName(u"BtnRefresh"_s);
    connect(refresh, &QPushButton::clicked, this, &TCashierSalesForm::RefreshReceipts);
    connect(DateEdit, &QDateTimeEdit::editingFinished, this, [this] { SetDate(DateEdit->date()); });
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Ημερομηνία"), PanData));
    top->addWidget(DateEdit);
    top->addWidget(refresh);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(top);
    layout->addWidget(GrdDetail);
    HideNewAndEdit(*this);
    // ReceiptFDS has no link to the master source, so without this signal the receipts of the
    // previous desk would stay until the next tick.
    connect(&MasterSource(), &TDataSource::dataSetScrolled, this, &TCashierSalesForm::RefreshReceipts);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!m_busy)
            RefreshReceipts();
    });
}

TCashierSalesForm::~TCashierSalesForm() = default;

void TCashierSalesForm::FormCreate()
{
    T_GenDbForm::FormCreate();
    Timer1->start();
}

void TCashierSalesForm::FormShow()
{
    T_GenDbForm::FormShow();
    m_busy = false;
}

void TCashierSalesForm::SetDate(const QDate &date)
{
    DateEdit->setDate(date);
    // Returns at once if a refresh is already running; the new date is then picked up by the next
    // tick.
    RefreshReceipts();
}

// Closes the dataset, sets both parameters and opens it, since new values count only for a query
// that is run anew. If that fails, m_busy is still cleared, and because the method does not ask
// whether the dataset is active, a later call can open it again.
void TCashierSalesForm::RefreshReceipts()
{
    if (m_busy)
        return;
    m_busy = true;
    ReceiptFDS->DisableControls();
    try {
        ReceiptFDS->Close();
        ReceiptFDS->Params().ParamByName(u"RC_DATE"_s).SetValue(DateEdit->date());
        // With no desk to choose from, -1 takes its place: the query still runs, and the receipts
        // of an earlier desk do not stay in the grid.
        ReceiptFDS->Params().ParamByName(u"CA_POS"_s).SetValue(
            CashFDS->Active() && !CashFDS->IsEmpty() ? CashFDS->FieldByName(u"CA_POS"_s).Value() : QVariant(-1));
        ReceiptFDS->Open();
        ReceiptFDS->Last();
    } catch (const std::exception &) {
        // The next tick tries again.
    }
    ReceiptFDS->EnableControls();
    m_busy = false;
}

void TCashierSalesForm::GrdDetailDblClick()
{
    if (!ReceiptFDS->Active() || ReceiptFDS->IsEmpty())
        return;
    // RC_ID is counted separately for each register, so the position is needed as well to find one
    // receipt. Position 3 and number 120 give "(DOC.RC_POS = 3) AND(DOC.RC_ID  = 120)".
    OpenRecordWindowModal(u"TSalesDocForm"_s,
                          u"(DOC.RC_POS = %1) AND(DOC.RC_ID  = %2)"_s.arg(ReceiptFDS->FieldByName(u"RC_POS"_s).AsInteger())
                              .arg(ReceiptFDS->FieldByName(u"RC_ID"_s).AsInteger()),
                          40001);
}
