/*
 * Defines the windows that edit feature tables for items and for trading parties. Items and
 * parties each have one database table holding two levels: rows with table number 0 name the
 * feature tables, and rows whose table number equals such a row's code are its values. The
 * single-level windows edit the names, while the master and detail windows show the values of the
 * selected name beside it. The setup helpers give a dataset its statements and fields first; the
 * constructors then restrict fields, inserts and deletes. Customer and supplier variants pass
 * their party type, 2 or 1, to a common base.
 */
#include "DetailGridForm.h"
#include "ItemSideForms.h"
#include "SideRules.h"
#include <framework/recordforms/TableStatements.h>

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/ProjClss.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/EAbort.h>

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QToolButton>

namespace {

QString Tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

// IF_CODE is text, so the cast is needed for numeric order: as text, 21 would sort between 2 and
// 3; with the cast the tables run 1, 2, 3, 4, 9, 21 to 24.
const QString ItemTableListSQL
    = QStringLiteral("SELECT IF_ID, IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE WHERE /*FLT1*/ IF_TBNO = 0 "
                     "AND IF_CODE IN ('1', '2', '3', '4', '9', '21', '22', '23', '24') "
                     "ORDER BY /*ORD1*/ CAST(IF_CODE AS INTEGER)");

// The statements and fields of an ITEMFEATURE dataset with codes and descriptions of the given sizes.
void SetupItemFeatureDataSet(TFIBDataSet &dataSet, const QString &select, int codeSize, int descSize)
{
    dataSet.SetSelectSQL(select);
    SetTableStatements(dataSet, QStringLiteral("ITEMFEATURE"), QStringLiteral("IF_ID"),
        { QStringLiteral("IF_TBNO"), QStringLiteral("IF_CODE"), QStringLiteral("IF_DESC") },
        QStringLiteral("ITEMFEATURE_SEQ"));
    dataSet.AddField(QStringLiteral("IF_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("IF_TBNO"), ftInteger).SetVisible(false);
    // The two levels differ in width: callers pass 5 and 39 characters for table rows, 16 and 49
    // for value rows.
    dataSet.AddField(QStringLiteral("IF_CODE"), ftString, codeSize).SetRequired(true);
    dataSet.AddField(QStringLiteral("IF_DESC"), ftString, descSize);
    dataSet.Loaded();
}

// The same for ACCOUNTFEATURE.
void SetupAccountFeatureDataSet(TFIBDataSet &dataSet, const QString &select, int descSize)
{
    // The code width is 5 on both levels here; only the description varies, 19 for a table and 49
    // for a value. ACC_TYPE is stored as well, so that a row is tied to one kind of party.
    dataSet.SetSelectSQL(select);
    SetTableStatements(dataSet, QStringLiteral("ACCOUNTFEATURE"), QStringLiteral("AF_ID"),
        { QStringLiteral("AF_TBNO"), QStringLiteral("ACC_TYPE"), QStringLiteral("AF_CODE"),
            QStringLiteral("AF_DESC") },
        QStringLiteral("ACCOUNTFEATURE_SEQ"));
    dataSet.AddField(QStringLiteral("AF_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("AF_TBNO"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("ACC_TYPE"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("AF_CODE"), ftString, 5).SetRequired(true);
    dataSet.AddField(QStringLiteral("AF_DESC"), ftString, descSize);
    dataSet.Loaded();
}

// " AND ACC_TYPE = n" for a kind of party, empty for all.
QString AccountTypeCondition(int accountType)
{
    // Begins with AND, so it can only follow an existing condition: type 2 turns "AF_TBNO = 0%1"
    // into "AF_TBNO = 0 AND ACC_TYPE = 2", and type 0 leaves "AF_TBNO = 0".
    return accountType > 0 ? QStringLiteral(" AND ACC_TYPE = %1").arg(accountType) : QString();
}

// "Πίνακας Κατηγοριών Ειδών": the captions of the item feature tables.
class TItemFeatureForm final : public T_AuxForm
{
public:
    TItemFeatureForm()
    {
        setObjectName(QStringLiteral("ItemFeatureForm"));
        setWindowTitle(Tr("TItemFeatureForm", "Πίνακας Κατηγοριών Ειδών"));
        SetupItemFeatureDataSet(*DataTable, ItemTableListSQL, 5, 39);
        MasterGrid->SetColumns({ { QStringLiteral("IF_CODE"), Tr("TItemFeatureForm", "α/α"), 40, true },
            { QStringLiteral("IF_DESC"), Tr("TItemFeatureForm", "Περιγραφή"), 250, true } });
        // These two events guard posts and deletes made directly on the dataset; the FormAction
        // hooks below guard the record cycle.
        DataTable->BeforePost = [](TDataSet &dataSet) { DataTableBeforePost(dataSet); };
        DataTable->BeforeDelete = [](TDataSet &) { Abort(); };
        TFormAction &action = FormAction();
        action.BeforeDelete = [](bool &result) { result = false; };
        // The record cycle's save posts with the dataset's own events off.
        action.BeforePost = [this](bool &result) {
            if (IsItemFeatureTable(DataTable->FieldByName(QStringLiteral("IF_CODE")).AsString()))
                return;
            // Refusing alone would leave the row in its edit state, so Cancel also discards it.
            result = false;
            DataTable->Cancel();
        };
        // The hook is copied before it is replaced; calling action.OnDefaultValues inside the new
        // lambda would call itself without end. The inherited defaults run first, so the 0 set
        // here has the last word: it marks the row as a table name, and the list statement selects
        // only such rows.
        auto inherited = action.OnDefaultValues;
        action.OnDefaultValues = [inherited](TDataSet &dataSet) {
            if (inherited)
                inherited(dataSet);
            dataSet.FieldByName(QStringLiteral("IF_TBNO")).SetAsInteger(0);
        };
    }

    // A row naming a table that is not an item feature table is dropped silently.
    static void DataTableBeforePost(TDataSet &dataSet)
    {
        if (IsItemFeatureTable(dataSet.FieldByName(QStringLiteral("IF_CODE")).AsString()))
            return;
        // Cancel drops the edits, and Abort then stops the post under way by a silent exception;
        // without it the post would go on after its row was cancelled.
        dataSet.Cancel();
        Abort();
    }
};

// "Πίνακες (Κατηγορίες) Λογαριασμών": the captions of the party feature tables
// of one kind of party (all kinds when accountType is 0); only the captions change.
class TAccountFeatureForm : public T_AuxForm
{
public:
    explicit TAccountFeatureForm(int accountType = 0)
    {
        setObjectName(QStringLiteral("AccountFeatureForm"));
        setWindowTitle(Tr("TAccountFeatureForm", "Πίνακες (Κατηγορίες) Λογαριασμών"));
        SetupAccountFeatureDataSet(*DataTable,
            QStringLiteral("SELECT AF_ID, AF_TBNO, ACC_TYPE, AF_CODE, AF_DESC FROM ACCOUNTFEATURE WHERE "
                           "/*FLT1*/ AF_TBNO = 0%1 "
                           "ORDER BY /*ORD1*/ AF_CODE")
                .arg(AccountTypeCondition(accountType)),
            19);
        // The field exists only after the setup call above. A read-only code keeps the link to the
        // values, whose AF_TBNO repeats it.
        DataTable->FieldByName(QStringLiteral("AF_CODE")).SetReadOnly(true);
        MasterGrid->SetColumns({ { QStringLiteral("AF_CODE"), Tr("TAccountFeatureForm", "α/α"), 40, true },
            { QStringLiteral("AF_DESC"), Tr("TAccountFeatureForm", "Περιγραφή"), 200, true } });
        // Refused on two levels: Abort stops the dataset itself, and the FormAction hooks answer
        // the record cycle.
        DataTable->BeforeInsert = [](TDataSet &) { Abort(); };
        DataTable->BeforeDelete = [](TDataSet &) { Abort(); };
        FormAction().OnInsert = [](bool &result) { result = false; };
        FormAction().BeforeDelete = [](bool &result) { result = false; };
    }
};

// "Πίνακας Κατηγοριών Πελατών".
class TCustomerFeatForm final : public TAccountFeatureForm
{
public:
    // The base constructor has already named the window, so the name and title set here replace
    // its own; the statement is by then limited to ACC_TYPE = 2.
    TCustomerFeatForm()
        : TAccountFeatureForm(2)
    {
        setObjectName(QStringLiteral("CustomerFeatForm"));
        setWindowTitle(Tr("TCustomerFeatForm", "Πίνακας Κατηγοριών Πελατών"));
    }
};

// "Πίνακες (Κατηγορίες) Προμηθευτών".
class TSupplierFeatForm final : public TAccountFeatureForm
{
public:
    TSupplierFeatForm()
        : TAccountFeatureForm(1)
    {
        setObjectName(QStringLiteral("SupplierFeatForm"));
        setWindowTitle(Tr("TSupplierFeatForm", "Πίνακες (Κατηγορίες) Προμηθευτών"));
    }
};

// "Κατηγορίες Ειδών": the item feature tables beside the values of the selected one.
class TItemFeatDetailForm final : public TDetailGridForm
{
public:
    TItemFeatDetailForm()
    {
        setObjectName(QStringLiteral("ItemFeatDetailForm"));
        setWindowTitle(Tr("TItemFeatDetailForm", "Κατηγορίες Ειδών"));
        SetupItemFeatureDataSet(*Master, ItemTableListSQL, 5, 39);
        Master->SetNullFilter(QStringLiteral("IF_ID = -1"));
        Master->FieldByName(QStringLiteral("IF_CODE")).SetReadOnly(true);
        // :IF_CODE is filled from the current master row: with table 21 selected, the grid lists
        // the rows with IF_TBNO = 21.
        SetupItemFeatureDataSet(*Detail,
            QStringLiteral(
                "SELECT IF_ID, IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE WHERE IF_TBNO = :IF_CODE "
                "ORDER BY IF_CODE"),
            16, 49);
        MasterGrid->SetColumns({ { QStringLiteral("IF_CODE"), Tr("TItemFeatDetailForm", "α/α"), 40, true },
            { QStringLiteral("IF_DESC"), Tr("TItemFeatDetailForm", "Περιγραφή"), 200, true } });
        // The limit of 39 equals the size given to IF_DESC in the master's setup; the two must
        // change together.
        AddMasterEdit(QStringLiteral("IF_DESC"), Tr("TItemFeatDetailForm", "Περιγραφή"), 39);
        DetailGrid->SetColumns({ { QStringLiteral("IF_CODE"), Tr("TItemFeatDetailForm", "Κωδ"), 90, true },
            { QStringLiteral("IF_DESC"), Tr("TItemFeatDetailForm", "Περιγραφή"), 250, true } });
        DetailGrid->horizontalHeader()->setStyleSheet(QStringLiteral("color: white"));
        RefuseMasterInsertDelete();
    }

protected:
    // A new value belongs to the selected table and starts without a code.
    void DefaultValues(TDataSet &dataSet) override
    {
        // The base calls this hook for both datasets, so a master row can arrive here too; it gets
        // no defaults.
        if (&dataSet != Detail)
            return;
        // The table's code text becomes the number that the detail statement selects by: code "21"
        // gives IF_TBNO 21. Without it the new row would be missing from the grid after the next
        // reopening.
        Detail->FieldByName(QStringLiteral("IF_TBNO"))
            .SetAsInteger(Master->FieldByName(QStringLiteral("IF_CODE")).AsString().trimmed().toInt());
        Detail->FieldByName(QStringLiteral("IF_CODE")).SetAsString(QString());
    }
};

// "Κατηγορίες Λογαριασμών": the party feature tables of one kind (all kinds when
// accountType is 0) beside the values of the selected one.
class TAccFeatDetailForm : public TDetailGridForm
{
public:
    explicit TAccFeatDetailForm(int accountType = 0)
        : m_accountType(accountType)
    {
        setObjectName(QStringLiteral("AccFeatDetailForm"));
        setWindowTitle(Tr("TAccFeatDetailForm", "Κατηγορίες Λογαριασμών"));
        // The same condition goes into both statements, so a window for one kind of party shows
        // neither tables nor values of another.
        const QString condition = AccountTypeCondition(accountType);
        SetupAccountFeatureDataSet(*Master,
            QStringLiteral("SELECT AF_ID, AF_TBNO, ACC_TYPE, AF_CODE, AF_DESC FROM ACCOUNTFEATURE WHERE "
                           "/*FLT1*/ AF_TBNO = 0%1 "
                           "ORDER BY /*ORD1*/ AF_CODE")
                .arg(condition),
            19);
        Master->SetNullFilter(QStringLiteral("AF_ID = -1"));
        Master->FieldByName(QStringLiteral("AF_CODE")).SetReadOnly(true);
        SetupAccountFeatureDataSet(*Detail,
            QStringLiteral("SELECT AF_ID, AF_TBNO, ACC_TYPE, AF_CODE, AF_DESC FROM ACCOUNTFEATURE "
                           "WHERE AF_TBNO = :AF_CODE%1 ORDER BY AF_CODE")
                .arg(condition),
            49);
        MasterGrid->SetColumns({ { QStringLiteral("AF_CODE"), Tr("TAccFeatDetailForm", "α/α"), 40, true },
            { QStringLiteral("AF_DESC"), Tr("TAccFeatDetailForm", "Περιγραφή"), 200, true } });
        AddMasterEdit(QStringLiteral("AF_DESC"), Tr("TAccFeatDetailForm", "Περιγραφή"), 19);
        DetailGrid->SetColumns({ { QStringLiteral("AF_CODE"), Tr("TAccFeatDetailForm", "Κωδικός"), 90, true },
            { QStringLiteral("AF_DESC"), Tr("TAccFeatDetailForm", "Περιγραφή"), 250, true } });
        RefuseMasterInsertDelete();
    }

protected:
    // A new value belongs to the selected table and kind of party and starts without a code.
    void DefaultValues(TDataSet &dataSet) override
    {
        if (&dataSet != Detail)
            return;
        Detail->FieldByName(QStringLiteral("AF_TBNO"))
            .SetAsInteger(Master->FieldByName(QStringLiteral("AF_CODE")).AsString().trimmed().toInt());
        Detail->FieldByName(QStringLiteral("AF_CODE")).SetAsString(QString());
        // A window for one kind writes that kind, so new customer values get 2; the general
        // window, with type 0, copies the kind from the selected table row.
        Detail->FieldByName(QStringLiteral("ACC_TYPE"))
            .SetValue(m_accountType > 0 ? QVariant(m_accountType)
                                        : Master->FieldByName(QStringLiteral("ACC_TYPE")).Value());
    }

private:
    int m_accountType;
};

// "Κατηγορίες Πελατών".
class TCustFeatDetailForm final : public TAccFeatDetailForm
{
public:
    TCustFeatDetailForm()
        : TAccFeatDetailForm(2)
    {
        setObjectName(QStringLiteral("CustFeatDetailForm"));
        setWindowTitle(Tr("TCustFeatDetailForm", "Κατηγορίες Πελατών"));
    }
};

// "Κατηγορίες Προμηθευτών".
class TSuppFeatDetailForm final : public TAccFeatDetailForm
{
public:
    // The 1 reaches both statements and, through m_accountType, the new values, so rows made here
    // stay within the supplier kind.
    TSuppFeatDetailForm()
        : TAccFeatDetailForm(1)
    {
        setObjectName(QStringLiteral("SuppFeatDetailForm"));
        setWindowTitle(Tr("TSuppFeatDetailForm", "Κατηγορίες Προμηθευτών"));
    }
};

} // namespace

// The names are the registry's keys for these windows, so renaming one means changing whoever asks
// for it. The two general account windows are made with their default argument 0, which covers all
// kinds of party.
void RegisterFeatureForms(TFormRegistry &registry)
{
    registry.Register(QStringLiteral("TItemFeatureForm"), [] { return new TItemFeatureForm; });
    registry.Register(QStringLiteral("TAccountFeatureForm"), [] { return new TAccountFeatureForm; });
    registry.Register(QStringLiteral("TCustomerFeatForm"), [] { return new TCustomerFeatForm; });
    registry.Register(QStringLiteral("TSupplierFeatForm"), [] { return new TSupplierFeatForm; });
    registry.Register(QStringLiteral("TItemFeatDetailForm"), [] { return new TItemFeatDetailForm; });
    registry.Register(QStringLiteral("TAccFeatDetailForm"), [] { return new TAccFeatDetailForm; });
    registry.Register(QStringLiteral("TCustFeatDetailForm"), [] { return new TCustFeatDetailForm; });
    registry.Register(QStringLiteral("TSuppFeatDetailForm"), [] { return new TSuppFeatDetailForm; });
}
