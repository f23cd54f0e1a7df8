/*
 * Builds the windows that total a day's payments. One constructor serves both kinds of window: its
 * flag picks the SQL, the fields and the columns for a row per day and desk or a row per day. The
 * master row drives two detail datasets, whose :RC_DATE and :RC_POS parameters carry the names of
 * master fields. Double clicks on either lower-level grid meet in one handler, which hands the
 * master's values and the row's pay kind to a payments list, and printing takes its title from the
 * same master row.
 */
#include "StoreCollectionForms.h"

#include <devices/cashregisters/CashReceiptForms.h>
#include <framework/maintenance/PrintDestination.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>

#include <QHeaderView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Title texts of the grids in white.
void WhiteTitles(TDBGrid &grid)
{
    // The palette is copied, changed and set back, since the header hands it out read-only. The
    // style sheet repeats the same navy, #000080 being 0, 0, 128, for section painting that does
    // not follow the palette.
    QPalette palette = grid.horizontalHeader()->palette();
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Button, QColor(0, 0, 128));
    palette.setColor(QPalette::Window, QColor(0, 0, 128));
    grid.horizontalHeader()->setPalette(palette);
    grid.horizontalHeader()->setStyleSheet(u"QHeaderView::section { color: white; background-color: #000080; }"_s);
}

} // namespace

// The order matters here: datasets and their fields come first, then the sources, then the grids,
// which stay null until NewTotalsGrid makes them. Colouring the titles and connecting the double
// clicks need the finished grids.
TStoreCollectionForm::TStoreCollectionForm(bool perDesk, const QString &caption, QWidget *parent)
    : T_GenDbForm(parent)
    , MasterFDS(new TFIBDataSet(this))
    , DrawerFDS(new TFIBDataSet(this))
    , CollectFDS(new TFIBDataSet(this))
    , DrawerSource(new TDataSource(this))
    , CollectSource(new TDataSource(this))
    , DrawerGrid(nullptr)
    , CollectGrid(nullptr)
    , ToolPrintButton(new QToolButton(this))
    , m_perDesk(perDesk)
{
    setWindowTitle(caption);
    SetFormMode(2);
    SetFormOpenMode(1);
    // Set before the window can be used, so a double click finds a callable; a caller may replace
    // it afterwards to avoid the blocking exec.
    ShowPayments = [](TCashReceipt1Form &list) { list.exec(); };

    MasterFDS->setObjectName(u"MasterFDS"_s);
    // GROUP BY folds the receipts of a day, or of a day and desk, into one row, counting only
    // states 0 and 1. The left join keeps a desk that has no CASH row; its CA_DESC is then null.
    MasterFDS->SetSelectSQL(
        perDesk ? u"SELECT R.RC_DATE, R.RC_POS, CA.CA_ID, CA.CA_DESC\nFROM RECEIPT R\n"
                  "LEFT OUTER JOIN CASH CA ON CA.CA_POS = R.RC_POS\nWHERE /*FLT1*/ R.RC_STATE IN (0,1)\n"
                  "GROUP BY R.RC_DATE, R.RC_POS, CA.CA_ID, CA.CA_DESC\nORDER BY /*ORD1*/ R.RC_DATE, R.RC_POS\n"_s
                : u"SELECT R.RC_DATE\nFROM RECEIPT R\nWHERE /*FLT1*/ R.RC_STATE IN (0,1)\nGROUP BY R.RC_DATE\n"
                  "ORDER BY /*ORD1*/ R.RC_DATE\n"_s);
    // A condition that no row can meet.
    MasterFDS->SetNullFilter(u"1=0"_s);
    MasterFDS->AddField(u"RC_DATE"_s, ftDate).SetDisplayLabel(tr("Ημερ/νία"));
    QList<TDBGrid::TColumn> masterColumns{{u"RC_DATE"_s, tr("Ημερ/νία"), 90, true}};
    // These fields exist only in the per-desk SELECT, so they are declared only there. CA_ID is
    // fetched but kept out of sight and gets no column.
    if (perDesk) {
        MasterFDS->AddField(u"RC_POS"_s, ftInteger).SetDisplayLabel(tr("Ταμείο"));
        MasterFDS->AddField(u"CA_ID"_s, ftInteger).SetVisible(false);
        MasterFDS->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Περιγραφή"));
        masterColumns.append({{u"RC_POS"_s, tr("Ταμείο"), 50, true}, {u"CA_DESC"_s, tr("Περιγραφή"), 140, true}});
    }
    MasterSource().SetDataSet(MasterFDS);
    MasterGrid->SetColumns(masterColumns);

    // Receipts are matched on desk and number together, so the same RC_ID at another desk is not
    // mixed in. The trailing line break keeps the clauses appended below apart.
    const QString joins = u"FROM PAYMENT P\nJOIN RECEIPT R ON R.RC_POS = P.PT_POS AND R.RC_ID = P.RC_ID\n"
                          "JOIN PAYKIND PK ON P.PK_ID = PK.PK_ID\n"_s;
    DrawerFDS->setObjectName(u"DrawerFDS"_s);
    // Per desk, PT_TIME is part of the grouping: deposits of kind 2 at 10:00 and 10:05 make two
    // rows. For the store they make one, as its groups are pay kind and desk. Both select on the
    // payment's date, not the receipt's.
    if (perDesk)
        DrawerFDS->SetSelectSQL(u"SELECT\nP.PK_ID,\nP.PT_TIME,\nU.USER_NAME,\nPK.PK_DESC,\n"_s + DrawerSumsSql() + joins
                                + u"LEFT OUTER JOIN USERS U ON U.USER_ID = R.RC_OPERATOR\n"
                                  "WHERE P.PT_DATE = :RC_DATE AND R.RC_POS = :RC_POS\nAND PK.PK_ID IN (1,2,3,4)\n"
                                  "GROUP BY P.PK_ID, P.PT_TIME, R.RC_OPERATOR, U.USER_NAME, PK.PK_DESC\n"
                                  "ORDER BY P.PT_TIME, P.PK_ID"_s);
    else
        DrawerFDS->SetSelectSQL(u"SELECT\nP.PK_ID,\nR.RC_POS,\nCA.CA_DESC,\nPK.PK_DESC,\n"_s + DrawerSumsSql() + joins
                                + u"LEFT OUTER JOIN CASH CA ON CA.CA_POS = R.RC_POS\n"
                                  "WHERE P.PT_DATE = :RC_DATE\nAND PK.PK_ID IN (1,2,3,4)\n"
                                  "GROUP BY R.RC_POS, CA.CA_DESC, P.PK_ID, PK.PK_DESC\nORDER BY P.PK_ID, R.RC_POS"_s);
    // The current master row supplies the parameters, so moving in the master changes what this
    // dataset shows.
    DrawerFDS->SetDataSource(&MasterSource());
    DrawerFDS->AddField(u"PK_ID"_s, ftInteger).SetDisplayLabel(tr("KK"));
    QList<TDBGrid::TColumn> drawerColumns{{u"PK_ID"_s, tr("KK"), 40, true}};
    if (perDesk) {
        DrawerFDS->AddField(u"PT_TIME"_s, ftTime).SetDisplayLabel(tr("Ώρα"));
        DrawerFDS->FieldByName(u"PT_TIME"_s).SetDisplayFormat(u"hh:nn:ss"_s);
        DrawerFDS->AddField(u"USER_NAME"_s, ftString, 39).SetDisplayLabel(tr("Χειριστής"));
        drawerColumns.append({{u"PT_TIME"_s, tr("Ώρα"), 70, true}, {u"USER_NAME"_s, tr("Χειριστής"), 120, true}});
    } else {
        DrawerFDS->AddField(u"RC_POS"_s, ftInteger).SetDisplayLabel(tr("Ταμείο"));
        DrawerFDS->AddField(u"CA_DESC"_s, ftString, 19).SetDisplayLabel(tr("Περιγραφή"));
        drawerColumns.append({{u"RC_POS"_s, tr("Ταμείο"), 50, true}, {u"CA_DESC"_s, tr("Περιγραφή"), 120, true}});
    }
    DrawerFDS->AddField(u"PK_DESC"_s, ftString, 39).SetDisplayLabel(tr("Περιγραφή Κίνησης"));
    AddMoneyField(*DrawerFDS, u"PTCASH"_s, tr("Μετρητά"));
    AddMoneyField(*DrawerFDS, u"DRAWER_IN"_s, tr("Κατάθεση"));
    AddMoneyField(*DrawerFDS, u"DRAWER_OUT"_s, tr("Ανάληψη"));
    drawerColumns.append({{u"PK_DESC"_s, tr("Περιγραφή Κίνησης"), 160, true},
                          {u"PTCASH"_s, tr("Μετρητά"), 80, true},
                          {u"DRAWER_IN"_s, tr("Κατάθεση"), 80, true},
                          {u"DRAWER_OUT"_s, tr("Ανάληψη"), 80, true}});
    DrawerSource->SetDataSet(DrawerFDS);

    CollectFDS->setObjectName(u"CollectFDS"_s);
    // The store's master has no RC_POS field to fill a desk parameter, so its condition names the
    // date alone.
    CollectFDS->SetSelectSQL(CollectionsSql(perDesk ? u"P.PT_DATE = :RC_DATE AND R.RC_POS = :RC_POS"_s
                                                    : u"P.PT_DATE = :RC_DATE"_s));
    CollectFDS->SetDataSource(&MasterSource());
    DeclareCollectionFields(*CollectFDS);
    CollectSource->SetDataSet(CollectFDS);

    DrawerGrid = NewTotalsGrid(PanData, DrawerSource, u"DrawerGrid"_s);
    DrawerGrid->SetColumns(drawerColumns);
    CollectGrid = NewTotalsGrid(PanData, CollectSource, u"CollectGrid"_s);
    CollectGrid->SetColumns(CollectionColumns());
    WhiteTitles(*DrawerGrid);
    WhiteTitles(*CollectGrid);
    PrepareTotalsWindow(*this, *DrawerGrid, *CollectGrid, *ToolPrintButton);
    // Each grid passes its own dataset, because the shared handler reads PK_ID from that dataset's
    // current row.
    connect(DrawerGrid, &QAbstractItemView::doubleClicked, this, [this] { StrnGridDblClick(*DrawerFDS); });
    connect(CollectGrid, &QAbstractItemView::doubleClicked, this, [this] { StrnGridDblClick(*CollectFDS); });
    connect(ToolPrintButton, &QToolButton::clicked, this, &TStoreCollectionForm::ToolPrintButtonClick);
    // Deleting is hidden because the master rows are grouped results, not single stored records.
    RecDel->setVisible(false);
    ToolDelete->hide();
    SetClientSize(QSize(860, 480));
}

TStoreCollectionForm::~TStoreCollectionForm() = default;

void TStoreCollectionForm::StrnGridDblClick(TFIBDataSet &grid)
{
    // Both datasets must be open and have a current row, as the day comes from one and the pay
    // kind from the other.
    if (!MasterFDS->Active() || MasterFDS->IsEmpty() || !grid.Active() || grid.IsEmpty())
        return;
    // The list lives on the stack, so whatever is set as ShowPayments must not keep the reference
    // after it returns.
    TCashReceipt1Form list(m_perDesk ? TCashReceipt1Form::ByDesk : TCashReceipt1Form::ByDay, this);
    list.resize(970, list.height());
    list.PaymentFDS->Params().ParamByName(u"PT_DATE"_s).SetValue(MasterFDS->FieldByName(u"RC_DATE"_s).Value());
    // Only the by-desk list is given a desk. In the store window a row of desk 2 therefore lists
    // its pay kind over all desks, and in neither window does the row's time narrow the list.
    if (m_perDesk)
        list.PaymentFDS->Params().ParamByName(u"RC_POS"_s).SetValue(MasterFDS->FieldByName(u"RC_POS"_s).Value());
    // Parameters and filter are in place before Open, so the first fetch is already narrowed; a
    // row of kind 2 gives PT.PK_ID=2.
    list.PaymentFDS->SetFilter(u"PT.PK_ID=%1"_s.arg(grid.FieldByName(u"PK_ID"_s).AsInteger()));
    list.PaymentFDS->SetFiltersOn(true);
    list.PaymentFDS->Open();
    ShowPayments(list);
}

QString TStoreCollectionForm::PrintSubtitle() const
{
    // Without a master row there is no day to name, so the subtitle is empty.
    if (!MasterFDS->Active() || MasterFDS->IsEmpty())
        return QString();
    const QString day = MasterFDS->FieldByName(u"RC_DATE"_s).AsString();
    if (!m_perDesk)
        return day;
    // Both values go in through one arg call, so a percent marker inside a desk's description is
    // not replaced by the day.
    return u"%1 (%2)"_s.arg(MasterFDS->FieldByName(u"CA_DESC"_s).AsString(), day);
}

void TStoreCollectionForm::ToolPrintButtonClick()
{
    // Only a closed dataset stops the print; an open one without rows still brings up the dialog.
    if (!DrawerFDS->Active())
        return;
    ShowPrintDestination(*DrawerFDS, tr("Εισπράξεις Χειριστή") + u" - "_s + PrintSubtitle(), this);
}

TCashReceiptForm1::TCashReceiptForm1(QWidget *parent)
    : TStoreCollectionForm(true, tr("Σύνολα Εισπράξεων Ταμείου (Συρτάρι)"), parent)
{
    setObjectName(u"CashReceiptForm1"_s);
}

TCashReceiptForm2::TCashReceiptForm2(QWidget *parent)
    : TStoreCollectionForm(false, tr("Σύνολα Εισπράξεων Καταστήματος"), parent)
{
    setObjectName(u"CashReceiptForm2"_s);
}
