/*
 * Shows sellers in a master grid and, beside it, the current seller's base rate and a rate for
 * each value of the commission group. CommitionFDS is a detail of MasterSource, so moving to
 * another seller supplies a new SL_ID to its query. FormCreate settles the group, fills in missing
 * commission rows and sets TBNO before handing over to the base class.
 */
#include "SellerCommitionForm.h"

#include <items/parties/SellerCommission.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <QFormLayout>
#include <QVBoxLayout>

TSalesCommitionFrm::TSalesCommitionFrm(QWidget *parent) : T_DualParamForm(parent)
{
    setObjectName(QStringLiteral("SalesCommitionFrm"));
    setWindowTitle(tr("Προμήθειες πωλητών"));
    SellerFDS = new TFIBDataSet(this);
    SellerFDS->setObjectName(QStringLiteral("SellerFDS"));
    SellerFDS->SetSelectSQL(QStringLiteral("SELECT * FROM SELLER /*FLT1*/ ORDER BY /*ORD1*/ SL_CODE"));
    // Sellers have only an update statement here, and it writes nothing but the base rate, which
    // is why code and name are read-only.
    SellerFDS->SetModifySQL(QStringLiteral("UPDATE SELLER SET SL_COMMITION = :SL_COMMITION WHERE SL_ID = :OLD_SL_ID"));
    SellerFDS->AddField(QStringLiteral("SL_ID"), ftInteger).SetVisible(false);
    SellerFDS->AddField(QStringLiteral("SL_CODE"), ftString, 5).SetReadOnly(true);
    SellerFDS->AddField(QStringLiteral("SL_DESC"), ftString, 23).SetReadOnly(true);
    SellerFDS->AddField(QStringLiteral("SL_COMMITION"), ftFloat).SetDisplayFormat(QStringLiteral("#0.##"));
    MasterSource().SetDataSet(SellerFDS);
    MasterGrid->SetColumns({{QStringLiteral("SL_CODE"), tr("Κωδικός"), 60, true},
                            {QStringLiteral("SL_DESC"), tr("Όνομα"), 180, true}});

    CommitionFDS = new TFIBDataSet(this);
    CommitionFDS->setObjectName(QStringLiteral("CommitionFDS"));
    // The outer join yields a null SL_ID only for a value with no commission row at all. A value
    // that has rows just for other sellers passes neither test and would drop out of the list, so
    // the query relies on FormCreate having created every pair.
    CommitionFDS->SetSelectSQL(QStringLiteral(
        "SELECT ITF.IF_ID, ITF.IF_CODE, ITF.IF_DESC, SC.SL_ID, SC.SC_COMMITION FROM SALESCOMMITION SC "
        "RIGHT OUTER JOIN ITEMFEATURE ITF ON SC.IF_ID = ITF.IF_ID WHERE (SC.SL_ID = :SL_ID OR SC.SL_ID IS NULL) "
        "AND ITF.IF_TBNO = :TBNO ORDER BY ITF.IF_CODE"));
    CommitionFDS->SetModifySQL(QStringLiteral("UPDATE SALESCOMMITION SET SC_COMMITION = :SC_COMMITION "
                                              "WHERE SL_ID = :OLD_SL_ID AND IF_ID = :OLD_IF_ID"));
    CommitionFDS->AddField(QStringLiteral("IF_ID"), ftInteger).SetVisible(false);
    CommitionFDS->AddField(QStringLiteral("IF_CODE"), ftString, 16).SetReadOnly(true);
    CommitionFDS->AddField(QStringLiteral("IF_DESC"), ftString, 51).SetReadOnly(true);
    CommitionFDS->AddField(QStringLiteral("SC_COMMITION"), ftFloat).SetDisplayFormat(QStringLiteral("#0.##"));
    // SL_ID comes from the current seller through this source; TBNO is no seller column and is set
    // by hand in FormCreate.
    CommitionFDS->SetDataSource(&MasterSource());
    CommitionSource = new TDataSource(this);
    CommitionSource->SetDataSet(CommitionFDS);

    EdCommition = new TDBEdit(PanData);
    EdCommition->setObjectName(QStringLiteral("EdCommition"));
    EdCommition->SetDataSource(&MasterSource());
    EdCommition->SetDataField(QStringLiteral("SL_COMMITION"));
    CommitionGrid = new TDBGrid(PanData);
    CommitionGrid->setObjectName(QStringLiteral("CommitionGrid"));
    CommitionGrid->SetDataSource(CommitionSource);
    CommitionGrid->SetColumns({{QStringLiteral("IF_CODE"), tr("Ομάδα"), 70, true},
                               {QStringLiteral("IF_DESC"), tr("Ομάδα"), 180, true},
                               {QStringLiteral("SC_COMMITION"), tr("Προμήθεια"), 80, true}});
    auto *layout = new QVBoxLayout(PanData);
    auto *form = new QFormLayout;
    form->addRow(tr("Κεντρικό Ποσοστό Προμήθειας Πωλητή"), EdCommition);
    layout->addLayout(form);
    layout->addWidget(CommitionGrid);
}

TSalesCommitionFrm::~TSalesCommitionFrm() = default;

void TSalesCommitionFrm::FormCreate()
{
    m_group = SellerSalesGroup();
    fb::Transaction &transaction = DataMod->IBTransaction;
    CreateMissingCommissions(transaction, m_group);
    // Makes the new rows permanent at once while keeping the transaction context open for the
    // datasets.
    transaction.commitRetaining();
    // Has to precede the base FormCreate, so that the detail query never runs without its group.
    CommitionFDS->ParamByName(QStringLiteral("TBNO")).SetValue(m_group);
    T_DualParamForm::FormCreate();
}
