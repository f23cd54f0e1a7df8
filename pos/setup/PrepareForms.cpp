/*
 * Sets up three record forms over ITEMFEATURE, told apart by the IF_TBNO they select: 14, 1 and
 * 13. The first two keep ids inside the IF_DATA blob, so their combo boxes are filled in
 * FormCreate, set from the blob in LoadParams and packed back in SaveParams, while a user's choice
 * marks the record as changed. The second form offers departments that the first one maintains.
 * The third ties its detail rows to the master through a table number calculated from the master's
 * code.
 */
#include "PrepareForms.h"

#include "FnbRules.h"

#include <framework/recordforms/TableStatements.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/db/fbquery.h>
#include <core/ui/Dlgs.h>

#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

// The rows of a table number whose code is a positive whole number.
const QString PositiveCode = QStringLiteral("IF.IF_CODE SIMILAR TO '[0-9]*[1-9][0-9]*'");

void AddFeatureFields(TFIBDataSet &dataSet, int codeLength)
{
    dataSet.AddField(QStringLiteral("IF_ID"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("IF_TBNO"), ftInteger).SetVisible(false);
    dataSet.AddField(QStringLiteral("IF_CODE"), ftString, codeLength).SetRequired(true);
    dataSet.AddField(QStringLiteral("IF_DESC"), ftString, 49);
    dataSet.AddField(QStringLiteral("IF_DATA"), ftBlob).SetVisible(false);
}

// Fills a choice list with "-" (0) and the rows of sql (id, text).
void FillChoices(QComboBox &box, fb::Transaction &transaction, const QString &sql)
{
    box.clear();
    // The entry data holds the id, which ChooseId searches for and SaveParams stores; "-" stores
    // 0. The sql must give the id first and its text second.
    box.addItem(QStringLiteral("-"), 0);
    fb::Query query(&transaction, sql);
    query.execute();
    while (query.next())
        box.addItem(query.asString(1).trimmed(), int(query.asInt64(0)));
}

// Selects the entry of id; an id the list does not hold (a printer or form deleted
// since) gets an entry of its own, so that saving keeps it.
void ChooseId(QComboBox &box, int id)
{
    // With ids 0, 3 and 7 in the list, 7 is found at index 2, while 9 gets the entry "(9)" at
    // index 3. That entry stays until FillChoices runs again, so a later record with 9 finds it
    // instead of adding another.
    int index = box.findData(id);
    if (index < 0) {
        box.addItem(QStringLiteral("(%1)").arg(id), id);
        index = box.count() - 1;
    }
    box.setCurrentIndex(index);
}

} // namespace

TPrepareDepartmentForm::TPrepareDepartmentForm(QWidget *parent)
    : T_DualParamForm(parent)
    , DepartmentFDS(new TFIBDataSet(this))
    , CbPrinter(new QComboBox(PanData))
    , CbForm(new QComboBox(PanData))
{
    setObjectName(QStringLiteral("PrepareDepartmentForm"));
    setWindowTitle(tr("Τμήματα Προετοιμασίας"));
    DepartmentFDS->setObjectName(QStringLiteral("DepartmentFDS"));
    // To the server the FLT1 and ORD1 marks are plain comments, so the statement also runs as it
    // stands. The fixed table number keeps the other ITEMFEATURE tables out of the list.
    DepartmentFDS->SetSelectSQL(QStringLiteral("SELECT IF.IF_ID, IF.IF_TBNO, IF.IF_CODE, IF.IF_DESC, IF.IF_DATA "
                                               "FROM ITEMFEATURE IF WHERE /*FLT1*/ IF.IF_TBNO = 14 "
                                               "ORDER BY /*ORD1*/ IF.IF_CODE"));
    SetTableStatements(*DepartmentFDS, QStringLiteral("ITEMFEATURE"), QStringLiteral("IF_ID"),
                       {QStringLiteral("IF_TBNO"), QStringLiteral("IF_CODE"), QStringLiteral("IF_DESC"),
                        QStringLiteral("IF_DATA")},
                       QStringLiteral("ITEMFEATURE_SEQ"));
    DepartmentFDS->SetNullFilter(QStringLiteral("IF.IF_ID = -1"));
    AddFeatureFields(*DepartmentFDS, 9);
    DepartmentFDS->FieldByName(QStringLiteral("IF_CODE")).SetDisplayLabel(tr("Κωδ"));
    DepartmentFDS->FieldByName(QStringLiteral("IF_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    DepartmentFDS->Loaded();
    MasterSource().SetDataSet(DepartmentFDS);
    MasterGrid->SetColumns({{QStringLiteral("IF_CODE"), tr("Κωδ"), 50, true},
                            {QStringLiteral("IF_DESC"), tr("Περιγραφή"), 200, true}});
    CbPrinter->setObjectName(QStringLiteral("CbPrinter"));
    CbForm->setObjectName(QStringLiteral("CbForm"));
    auto *code = new TDBEdit(PanData);
    code->SetDataSource(&MasterSource());
    code->SetDataField(QStringLiteral("IF_CODE"));
    code->setMaxLength(9);
    code->setMaximumWidth(120);
    auto *desc = new TDBEdit(PanData);
    desc->SetDataSource(&MasterSource());
    desc->SetDataField(QStringLiteral("IF_DESC"));
    auto *form = new QFormLayout;
    form->addRow(tr("Κωδ"), code);
    form->addRow(tr("Περιγραφή"), desc);
    form->addRow(tr("Εκτυπωτής"), CbPrinter);
    form->addRow(tr("Φόρμα εκτύπωσης"), CbForm);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    // The boxes are not bound to a field, so their changes have to be reported by hand. The
    // activated signal comes from a user's choice and not from setCurrentIndex.
    connect(CbPrinter, &QComboBox::activated, this, &TPrepareDepartmentForm::Changed);
    connect(CbForm, &QComboBox::activated, this, &TPrepareDepartmentForm::Changed);
    // The handler set so far is captured before the assignment replaces it. It runs first, so the
    // table number set here wins over one it may give; without that number a new row would not
    // show up in this form's query.
    FormAction().OnDefaultValues = [inherited = FormAction().OnDefaultValues](TDataSet &row) {
        if (inherited)
            inherited(row);
        row.FieldByName(QStringLiteral("IF_TBNO")).SetAsInteger(14);
    };
    resize(640, 380);
}

void TPrepareDepartmentForm::FormCreate()
{
    // Both lists are filled before the inherited FormCreate: a record loaded into empty lists
    // would get "(id)" entries instead of names, and filling them afterwards would drop the
    // selection.
    FillChoices(*CbPrinter, IBTransaction(), QStringLiteral("SELECT PR_ID, PR_DESC FROM PRINTER ORDER BY PR_DESC"));
    FillChoices(*CbForm, IBTransaction(), QStringLiteral("SELECT VF_ID, VF_DESC FROM VFORM ORDER BY VF_DESC"));
    T_DualParamForm::FormCreate();
}

void TPrepareDepartmentForm::Changed()
{
    // A change made while a record loads is not an edit. Edit is called from browse alone, so a
    // record being inserted or already edited stays in its state.
    if (Loading())
        return;
    if (DepartmentFDS->State() == dsBrowse)
        DepartmentFDS->Edit();
    SetModified(true);
}

void TPrepareDepartmentForm::LoadParams()
{
    const QByteArray data = DepartmentFDS->FieldByName(QStringLiteral("IF_DATA")).AsBytes();
    // Position 0 is the printer and 1 the form, the order in which SaveParams lists them.
    ChooseId(*CbPrinter, FeatureDataInt(data, 0));
    ChooseId(*CbForm, FeatureDataInt(data, 1));
}

void TPrepareDepartmentForm::SaveParams()
{
    TField &data = DepartmentFDS->FieldByName(QStringLiteral("IF_DATA"));
    // The current bytes are handed over with the two new integers, since IF_DATA may hold more
    // behind them that has to survive the save.
    data.SetValue(SetFeatureDataInts(data.AsBytes(), {CbPrinter->currentData().toInt(), CbForm->currentData().toInt()}));
}

TPrepareGroupForm::TPrepareGroupForm(QWidget *parent)
    : T_DualParamForm(parent)
    , GroupFDS(new TFIBDataSet(this))
    , CbDepartment(new QComboBox(PanData))
{
    setObjectName(QStringLiteral("PrepareGroupForm"));
    setWindowTitle(tr("Τμήμα Προετοιμασίας / Κατηγορία"));
    GroupFDS->setObjectName(QStringLiteral("GroupFDS"));
    // PositiveCode lets "7" and "007" through, but not "0", "A1" or an empty code. It is spliced
    // in as text and relies on the alias IF, so a query using it must keep that alias.
    GroupFDS->SetSelectSQL(QStringLiteral("SELECT IF.IF_ID, IF.IF_TBNO, IF.IF_CODE, IF.IF_DESC, IF.IF_DATA "
                                          "FROM ITEMFEATURE IF WHERE /*FLT1*/ IF.IF_TBNO = 1 AND ")
                           + PositiveCode + QStringLiteral(" ORDER BY /*ORD1*/ IF.IF_CODE"));
    // The update writes IF_DATA alone, so a save from here leaves the code and description of the
    // category as they are.
    GroupFDS->SetModifySQL(QStringLiteral("UPDATE ITEMFEATURE SET IF_DATA = :IF_DATA WHERE IF_ID = :OLD_IF_ID"));
    GroupFDS->SetNullFilter(QStringLiteral("IF.IF_ID = -1"));
    AddFeatureFields(*GroupFDS, 16);
    GroupFDS->FieldByName(QStringLiteral("IF_CODE")).SetReadOnly(true);
    GroupFDS->FieldByName(QStringLiteral("IF_DESC")).SetReadOnly(true);
    GroupFDS->Loaded();
    MasterSource().SetDataSet(GroupFDS);
    MasterGrid->SetColumns({{QStringLiteral("IF_CODE"), tr("Κωδ"), 50, true},
                            {QStringLiteral("IF_DESC"), tr("Κατηγορία"), 200, true}});
    CbDepartment->setObjectName(QStringLiteral("CbDepartment"));
    auto *form = new QFormLayout;
    form->addRow(tr("Τμήμα Προετοιμασίας"), CbDepartment);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addStretch(1);
    connect(CbDepartment, &QComboBox::activated, this, [this] {
        if (Loading())
            return;
        if (GroupFDS->State() == dsBrowse)
            GroupFDS->Edit();
        SetModified(true);
    });
    // Hiding the actions and buttons below does not by itself stop an insert or delete requested
    // some other way, so both are refused here as well.
    FormAction().OnInsert = [](bool &result) { result = false; };
    FormAction().BeforeDelete = [](bool &result) { result = false; };
    for (QAction *item : {RecNew, RecDel, MenuInsert, MenuDelete})
        item->setVisible(false);
    ToolNew->hide();
    ToolDelete->hide();
    resize(600, 380);
}

void TPrepareGroupForm::FormCreate()
{
    // The department's id is stored, not its code, so renumbering a department keeps its
    // categories. A category pointing to a department whose code is not a positive number shows as
    // "(id)".
    FillChoices(*CbDepartment, IBTransaction(),
                QStringLiteral("SELECT IF.IF_ID, IF.IF_DESC FROM ITEMFEATURE IF WHERE IF.IF_TBNO = 14 AND ") + PositiveCode
                    + QStringLiteral(" ORDER BY IF.IF_CODE"));
    T_DualParamForm::FormCreate();
    // Hidden again after the inherited FormCreate, so the buttons stay away whatever that call
    // does to them.
    ToolNew->hide();
    ToolDelete->hide();
}

void TPrepareGroupForm::LoadParams()
{
    ChooseId(*CbDepartment, FeatureDataInt(GroupFDS->FieldByName(QStringLiteral("IF_DATA")).AsBytes(), 0));
}

void TPrepareGroupForm::SaveParams()
{
    TField &data = GroupFDS->FieldByName(QStringLiteral("IF_DATA"));
    data.SetValue(SetFeatureDataInts(data.AsBytes(), {CbDepartment->currentData().toInt()}));
}

TWaiterAddOnsForm::TWaiterAddOnsForm(QWidget *parent)
    : TDetailGridForm(parent)
{
    setObjectName(QStringLiteral("WaiterAddOnsForm"));
    setWindowTitle(tr("Προσθήκες / Παραλλαγές"));
    // Shared by master and detail, whose rows live in the same database table. IF_DATA is neither
    // selected nor listed.
    const QStringList columns = {QStringLiteral("IF_TBNO"), QStringLiteral("IF_CODE"), QStringLiteral("IF_DESC")};
    Master->SetSelectSQL(QStringLiteral("SELECT IF.IF_ID, IF.IF_TBNO, IF.IF_CODE, IF.IF_DESC FROM ITEMFEATURE IF "
                                        "WHERE /*FLT1*/ IF.IF_TBNO = 13 AND ")
                         + PositiveCode + QStringLiteral(" ORDER BY /*ORD1*/ IF.IF_CODE"));
    SetTableStatements(*Master, QStringLiteral("ITEMFEATURE"), QStringLiteral("IF_ID"), columns,
                       QStringLiteral("ITEMFEATURE_SEQ"));
    Master->SetNullFilter(QStringLiteral("IF.IF_ID = -1"));
    Master->AddField(QStringLiteral("IF_ID"), ftInteger).SetVisible(false);
    Master->AddField(QStringLiteral("IF_TBNO"), ftInteger).SetVisible(false);
    TField &code = Master->AddField(QStringLiteral("IF_CODE"), ftString, 5);
    code.SetRequired(true);
    code.SetDisplayLabel(tr("Κωδ"));
    // Digits only; anything else is refused without a message.
    code.OnValidate = [](TField &field) {
        if (!field.AsString().isEmpty() && !IsAddOnCategoryCode(field.AsString()))
            ShowErrorAbort(QString());
    };
    Master->AddField(QStringLiteral("IF_DESC"), ftString, 49).SetDisplayLabel(tr("Περιγραφή"));
    // The add-ons of a category live in table 30000 + its code.
    Master->AddField(QStringLiteral("ADDON_TBNO"), ftInteger, 0, fkCalculated).SetVisible(false);
    // Category "12" gives 30012. A code that is not accepted gives -1, which is no category's
    // table, so the detail does not show the add-ons of another category.
    Master->OnCalcFields = [](TDataSet &row) {
        const QString categoryCode = row.FieldByName(QStringLiteral("IF_CODE")).AsString();
        row.FieldByName(QStringLiteral("ADDON_TBNO"))
            .SetAsInteger(IsAddOnCategoryCode(categoryCode) ? 30000 + categoryCode.toInt() : -1);
    };
    Master->Loaded();

    // The parameter bears the name of the master's calculated field, so renaming one means
    // renaming the other.
    Detail->SetSelectSQL(QStringLiteral("SELECT IF_ID, IF_TBNO, IF_CODE, IF_DESC FROM ITEMFEATURE "
                                        "WHERE IF_TBNO = :ADDON_TBNO ORDER BY IF_CODE"));
    SetTableStatements(*Detail, QStringLiteral("ITEMFEATURE"), QStringLiteral("IF_ID"), columns,
                       QStringLiteral("ITEMFEATURE_SEQ"));
    Detail->AddField(QStringLiteral("IF_ID"), ftInteger).SetVisible(false);
    Detail->AddField(QStringLiteral("IF_TBNO"), ftInteger).SetVisible(false);
    Detail->AddField(QStringLiteral("IF_CODE"), ftString, 5).SetRequired(true);
    Detail->FieldByName(QStringLiteral("IF_CODE")).SetDisplayLabel(tr("Κωδικός"));
    Detail->AddField(QStringLiteral("IF_DESC"), ftString, 49).SetDisplayLabel(tr("Περιγραφή"));
    Detail->Loaded();

    MasterGrid->SetColumns({{QStringLiteral("IF_CODE"), tr("Κωδ"), 50, true},
                            {QStringLiteral("IF_DESC"), tr("Κατηγορία"), 200, true}});
    AddMasterEdit(QStringLiteral("IF_CODE"), tr("Κωδ"), 5)->setMaximumWidth(80);
    AddMasterEdit(QStringLiteral("IF_DESC"), tr("Περιγραφή"), 49);
    DetailGrid->SetColumns({{QStringLiteral("IF_CODE"), tr("Κωδικός"), 80, true},
                            {QStringLiteral("IF_DESC"), tr("Περιγραφή"), 240, true}});
    resize(620, 440);
}

void TWaiterAddOnsForm::DefaultValues(TDataSet &dataSet)
{
    // One method serves both datasets, told apart by address: new master rows go to table 13, and
    // any other dataset is taken as the add-ons.
    if (&dataSet == Master) {
        dataSet.FieldByName(QStringLiteral("IF_TBNO")).SetAsInteger(13);
        return;
    }
    const QString categoryCode = Master->FieldByName(QStringLiteral("IF_CODE")).AsString();
    // Has to agree with ADDON_TBNO, or the new add-on would be saved in a table the detail query
    // does not read: under category "12" both give 30012. The number comes from the master's
    // current code, so the category needs its code first.
    dataSet.FieldByName(QStringLiteral("IF_TBNO")).SetAsInteger(30000 + categoryCode.toInt());
    dataSet.FieldByName(QStringLiteral("IF_CODE")).SetAsString(QString());
}
