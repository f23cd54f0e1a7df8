/*
 * Sets up a code table whose DataTable works on a transaction owned by the window, then narrows
 * the record actions to the operator's rights. The constructor creates the transaction before the
 * dataset, because DataTable is bound to it before it becomes the master. The destructor closes
 * the dataset while that transaction still exists.
 */
#include "AuxForm.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/UserRights.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>

#include <QAction>
#include <QMenu>

T_AuxForm::T_AuxForm(QWidget *parent)
    : T_AForm(parent)
    , m_transaction(std::make_unique<fb::Transaction>(DataMod ? &DataMod->IBase : nullptr))
{
    // Reads see the latest committed version of a row without waiting for its writer; a
    // conflicting update waits until the other transaction ends.
    m_transaction->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                              QStringLiteral("wait")});
    m_transaction->setDefaultAction(fb::Transaction::EndAction::Rollback);
    RecEnable = RecJobs->addAction(tr("Ενεργοποίηση Εγγραφής"));
    RecEnable->setObjectName(QStringLiteral("RecEnable"));
    DataTable = new TFIBDataSet(this);
    DataTable->setObjectName(QStringLiteral("DataTable"));
    DataTable->SetTransaction(m_transaction.get());
    DataTable->SetCachedUpdates(true);
    DataTable->SetNullFilter(QStringLiteral("1=0"));
    MasterSource().SetDataSet(DataTable);
}

T_AuxForm::~T_AuxForm()
{
    // The dataset outlives the transaction (it goes with the window's children).
    if (DataTable->Active())
        DataTable->Close();
}

void T_AuxForm::ApplyUserRights()
{
    // The base goes first and the loop below only disables, so a granted right does not bring back
    // an action the base turned off.
    T_AForm::ApplyUserRights();
    // Without a positive Tag or a connection no rights are read, and the base's result stands.
    if (Tag() < 1 || !m_transaction->connection())
        return;
    const TUserRights rights = ReadUserRights(*m_transaction, Tag(), CurrentLoginSession().UserGroupId);
    const std::pair<QAction *, bool> items[] = {{RecEnable, rights.Window}, {RecNew, rights.Insert},
                                                {RecEdit, rights.Edit},     {RecDel, rights.Delete},
                                                {RecView, rights.View}};
    for (const auto &[item, allowed] : items)
        if (!allowed)
            item->setEnabled(false);
}
