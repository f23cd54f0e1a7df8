/*
 * Sets up the seller code table: the statements and fields of DataTable, the grid columns, and the
 * defaults of a new record. SL_ACTIVE is stored as T or F, and a pair of text handlers translates
 * it to and from the words the user sees. The rest of the editing comes from T_AuxForm.
 */
#include "SellerForm.h"

#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbgrid.h>

TSellerForm::TSellerForm(QWidget *parent) : T_AuxForm(parent)
{
    setObjectName(QStringLiteral("SellerForm"));
    setWindowTitle(tr("Πωλητές"));
    DataTable->SetSelectSQL(QStringLiteral("SELECT * FROM SELLER /*FLT1*/ ORDER BY /*ORD1*/ SL_CODE"));
    DataTable->SetInsertSQL(QStringLiteral("INSERT INTO SELLER (SL_ID, SL_CODE, SL_DESC, SL_COMMITION, SL_GLCODE, SL_ACTIVE, "
                                           "REC_VERSION) VALUES (:SL_ID, :SL_CODE, :SL_DESC, :SL_COMMITION, :SL_GLCODE, "
                                           ":SL_ACTIVE, 0)"));
    DataTable->SetModifySQL(QStringLiteral("UPDATE SELLER SET SL_CODE = :SL_CODE, SL_DESC = :SL_DESC, SL_COMMITION = "
                                           ":SL_COMMITION, SL_GLCODE = :SL_GLCODE, SL_ACTIVE = :SL_ACTIVE WHERE SL_ID = :OLD_SL_ID"));
    DataTable->SetDeleteSQL(QStringLiteral("DELETE FROM SELLER WHERE SL_ID = :OLD_SL_ID"));
    DataTable->SetRefreshSQL(QStringLiteral("SELECT * FROM SELLER WHERE SL_ID = :SL_ID"));
    DataTable->SetSequence(QStringLiteral("SELLER_SEQ"));
    DataTable->SetSequenceField(QStringLiteral("SL_ID"));
    // SL_ID is drawn from SELLER_SEQ when the record is posted, so a cancelled new seller uses up
    // no number.
    DataTable->SetSequenceMode(TFIBDataSet::OnPost);
    DataTable->AddField(QStringLiteral("SL_ID"), ftInteger).SetVisible(false);
    DataTable->AddField(QStringLiteral("SL_CODE"), ftString, 5).SetRequired(true);
    DataTable->AddField(QStringLiteral("SL_DESC"), ftString, 23);
    DataTable->AddField(QStringLiteral("SL_COMMITION"), ftFloat).SetDisplayFormat(QStringLiteral("#0.##"));
    DataTable->AddField(QStringLiteral("SL_GLCODE"), ftString, 15);
    TField &active = DataTable->AddField(QStringLiteral("SL_ACTIVE"), ftString, 1);
    // T shows as "Ναι" and F as "Όχι"; any other stored value is shown unchanged, so odd data
    // stays visible.
    active.OnGetText = [](TField &field, QString &text, bool) {
        const QString value = field.AsString();
        text = value == u"T" ? tr("Ναι") : value == u"F" ? tr("Όχι") : value;
    };
    // Reverse of the handler above: "Όχι" or F stores F, and any other text, an empty one
    // included, stores T.
    active.OnSetText = [](TField &field, const QString &text) {
        field.SetAsString(text == tr("Όχι") || text == u"F" ? QStringLiteral("F") : QStringLiteral("T"));
    };
    DataTable->Loaded();
    MasterGrid->SetColumns({{QStringLiteral("SL_CODE"), tr("Κωδικός"), 60, true},
                            {QStringLiteral("SL_DESC"), tr("Όνομα"), 180, true},
                            {QStringLiteral("SL_COMMITION"), tr("Προμ.%"), 60, true},
                            {QStringLiteral("SL_GLCODE"), tr("Κωδ.Λογ."), 100, true},
                            {QStringLiteral("SL_ACTIVE"), tr("Ενεργός"), 60, true}});

    TFormAction &action = FormAction();
    // Copied before the handler is replaced, and captured by value because this local is gone when
    // the constructor returns. Without the copy the base defaults would be lost.
    auto inherited = action.OnDefaultValues;
    action.OnDefaultValues = [inherited](TDataSet &dataSet) {
        if (inherited)
            inherited(dataSet);
        // Runs after the inherited defaults, so T stands whatever they set.
        dataSet.FieldByName(QStringLiteral("SL_ACTIVE")).SetAsString(QStringLiteral("T"));
    };
}

TSellerForm::~TSellerForm() = default;
