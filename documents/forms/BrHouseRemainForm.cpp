/*
 * Shows one barcode's stock by branch and warehouse in a modal, read-only grid. The constructor
 * prepares the query and the grid, Open fills in the two parameters and runs it, and
 * InstallBranchStockDialog gives the item window a function that does both and waits for the
 * dialog to close.
 */
#include "BrHouseRemainForm.h"

#include <items/forms/BranchStockDriver.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>

#include <QVBoxLayout>

TBrHouseRemainForm::TBrHouseRemainForm(QWidget *parent)
    : T_ModalForm(parent)
    , RemainQry(new TFIBDataSet(this))
    , RemainSource(new TDataSource(this))
    , DBGrid1(new TDBGrid(PanClient))
{
    setObjectName(QStringLiteral("BrHouseRemainForm"));
    setWindowTitle(tr("Σύνολα Α/Χ Καταστημάτων"));
    resize(560, 300);

    RemainQry->setObjectName(QStringLiteral("RemainQry"));
    // REMAIN is summed over the year's periods of type 1: quantities in of 10 and 5 with 3 out
    // give 12.000. The inner joins leave out warehouses that have no matching branch.
    RemainQry->SetSelectSQL(QStringLiteral(
        "SELECT B.BR_CODE, B.BR_DESC, W.WH_CODE, W.WH_DESC, "
        "CAST(SUM(T.ITL_Q1) - SUM(T.ITL_Q2) AS NUMERIC(18,3)) AS REMAIN "
        "FROM ITEMPTOTAL T "
        "JOIN FISCALPERIOD P ON P.FP_ID = T.FP_ID AND P.FP_TYPE = 1 AND P.FY_ID = :FY_ID "
        "JOIN WHOUSE W ON W.WH_ID = T.WH_ID "
        "JOIN BRANCH B ON B.BR_ID = W.BR_ID "
        "WHERE T.IP_ID = :IP_ID "
        "GROUP BY B.BR_CODE, B.BR_DESC, W.WH_CODE, W.WH_DESC "
        "ORDER BY B.BR_CODE, W.WH_CODE"));
    RemainSource->SetDataSet(RemainQry);

    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(RemainSource);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetColumns({{QStringLiteral("BR_CODE"), tr("Κωδ.Κατ/τος"), 80, true},
                         {QStringLiteral("BR_DESC"), tr("Κατάστημα"), 160, true},
                         {QStringLiteral("WH_CODE"), tr("Α/Χ"), 60, true},
                         {QStringLiteral("WH_DESC"), tr("Αποθ. Χώρος"), 140, true},
                         {QStringLiteral("REMAIN"), tr("Υπόλοιπο"), 90, true}});
    auto *layout = new QVBoxLayout(PanClient);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    PanBottom->hide();
}

TBrHouseRemainForm::~TBrHouseRemainForm() = default;

void TBrHouseRemainForm::Open(int priceRowId, int fiscalYearId)
{
    // The query is closed first so that a second call on the same dialog runs it again with the
    // new barcode and year.
    RemainQry->Close();
    RemainQry->ParamByName(QStringLiteral("IP_ID")).SetValue(priceRowId);
    RemainQry->ParamByName(QStringLiteral("FY_ID")).SetValue(fiscalYearId);
    RemainQry->Open();
}

void InstallBranchStockDialog()
{
    // The form lives on the stack: exec returns when the dialog is closed, and the form and its
    // query go with it.
    BranchStockDialog() = [](QWidget *parent, int priceRowId, int fiscalYearId) {
        TBrHouseRemainForm form(parent);
        form.Open(priceRowId, fiscalYearId);
        form.exec();
    };
}
