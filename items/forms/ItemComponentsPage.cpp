/*
 * Edits the components of an item and adds up what they cost. Showing the page runs ReadRows(),
 * which loads the rows and their total. Starting an insert or edit first passes BeginRowChange(),
 * which puts the item record into edit, and each post or delete ends in RowStored(), which commits
 * and reads the rows again. The rows have a transaction of their own, so they are stored
 * independently of the item record. Looking up a component by code or description is left to the
 * controller of the surrounding form, where there is one.
 */
#include "ItemComponentsPage.h"

#include <framework/recordcycle/GenBase.h>
#include <framework/recordforms/GenDbForm.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/displayformat.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/data/params.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/DataMod.h>
#include <core/db/fbtransaction.h>
#include <core/forms/FormOptions.h>
#include <core/settings/AppSettings.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The right id of the items menu command, for a window that has none of its own.
constexpr int ItemFormRightId = 10001;

// The left joins keep a component row in the list even when its item or its figures for the year
// are not found; the joined columns are then null.
const QString RowsSql = QStringLiteral(
    "SELECT IC.IC_ID, IC.IT_ID, IC.IT_ID2, IC.IC_QUANT, IT2.IT_CODE, IT2.IT_DESC, F.IT_ABUYPRICE "
    "FROM ITEMCOMPONENT IC "
    "LEFT JOIN ITEM IT2 ON IT2.IT_ID = IC.IT_ID2 "
    "LEFT JOIN ITEMFIN(IT2.IT_ID, :FY_ID, -1) F ON 1 = 1 "
    "WHERE IC.IT_ID = :IT_ID ORDER BY IC.IC_ID");

} // namespace

TItemComponentsPage::TItemComponentsPage(const TItemSideContext &context, QWidget *parent)
    : TItemSidePage(context, parent)
    , ComponentFDS(new TFIBDataSet(this))
    , ComponentLookupFDS(new TFIBDataSet(this))
    , ComponentGrid(new TDBGrid(this))
    , TotalCostEdt(new QLineEdit(this))
    , m_transaction(std::make_unique<fb::Transaction>(&DataMod->IBase))
    , m_source(new TDataSource(this))
{
    setObjectName(QStringLiteral("ComponentsPage"));
    // Takes over the settings of the shared transaction, so this separate one runs under the same
    // parameters.
    m_transaction->setParams(DataMod->IBTransaction.params());

    // Kept out of the window's cached updates: the rows are stored at once.
    ComponentFDS->setObjectName(QStringLiteral("ComponentFDS"));
    ComponentFDS->SetTag(-1);
    ComponentFDS->SetTransaction(m_transaction.get());
    ComponentFDS->SetSelectSQL(RowsSql);
    // Only the four stored columns are written. Code, description and price come from the joins of
    // the select statement and have no place in the insert or update.
    ComponentFDS->SetInsertSQL(QStringLiteral("INSERT INTO ITEMCOMPONENT (IC_ID, IT_ID, IT_ID2, IC_QUANT) "
                                              "VALUES (:IC_ID, :IT_ID, :IT_ID2, :IC_QUANT)"));
    ComponentFDS->SetModifySQL(QStringLiteral("UPDATE ITEMCOMPONENT SET IT_ID2 = :IT_ID2, IC_QUANT = :IC_QUANT "
                                              "WHERE IC_ID = :OLD_IC_ID"));
    ComponentFDS->SetDeleteSQL(QStringLiteral("DELETE FROM ITEMCOMPONENT WHERE IC_ID = :OLD_IC_ID"));
    ComponentFDS->SetSequence(QStringLiteral("ITEMCOMPO_SEQ"));
    ComponentFDS->SetSequenceField(QStringLiteral("IC_ID"));

    ComponentLookupFDS->setObjectName(QStringLiteral("ComponentLookupFDS"));
    ComponentLookupFDS->SetTag(-1);
    ComponentLookupFDS->SetTransaction(m_transaction.get());
    ComponentLookupFDS->SetSelectSQL(
        QStringLiteral("SELECT IT_ID AS IT_ID2, IT_CODE, IT_DESC FROM ITEM /*FLT1*/ ORDER BY IT_CODE"));

    DeclareFields();
    // The generator goes into the insert statement; the set stays closed until shown.
    ComponentFDS->Loaded();
    ComponentFDS->Close();
    m_source->SetDataSet(ComponentFDS);

    // A new row belongs to the current item from the start and has a quantity of 1, so the user
    // only has to choose the component.
    ComponentFDS->OnNewRecord = [this](TDataSet &rows) {
        rows.FieldByName(QStringLiteral("IT_ID")).SetValue(ItemId());
        rows.FieldByName(QStringLiteral("IC_QUANT")).SetAsFloat(1);
    };
    // Both hooks run before the row changes state, so an Abort() inside them stops the insert or
    // edit altogether.
    ComponentFDS->BeforeInsert = [this](TDataSet &) { BeginRowChange(); };
    ComponentFDS->BeforeEdit = [this](TDataSet &) { BeginRowChange(); };
    ComponentFDS->AfterPost = [this](TDataSet &) { RowStored(); };
    ComponentFDS->AfterDelete = [this](TDataSet &) { RowStored(); };
    // Once the field the controller is waiting for changes, the rest of the chosen look-up row is
    // copied into the component row. Changes to other fields, and calls without a field, pass by.
    m_source->OnDataChange = [this](TField *field) {
        T_GenBase *controller = Controller();
        if (controller && field && field == controller->PendingLookupField)
            controller->CopyLookupValues();
    };

    // Held in a public function object, so a caller can replace how the component's window is
    // opened.
    OpenItem = [this](const QString &condition, int rightId) {
        OpenRecordModal(QStringLiteral("TItemForm"), condition, rightId);
    };

    ComponentGrid->setObjectName(QStringLiteral("ComponentGrid"));
    ComponentGrid->SetDataSource(m_source);
    ComponentGrid->AddColumn(QStringLiteral("IT_CODE"), tr("Κωδικός"), 120);
    ComponentGrid->AddColumn(QStringLiteral("IT_DESC"), tr("Περιγραφή Υλικού"), 240);
    ComponentGrid->AddColumn(QStringLiteral("IC_QUANT"), tr("Ποσότητα"), 80);
    ComponentGrid->AddColumn(QStringLiteral("IT_ABUYPRICE"), tr("Τιμή Αγ."), 80);
    ComponentGrid->AddColumn(QStringLiteral("IT_COST"), tr("Κόστος ποσ."), 90);
    ComponentGrid->setProperty(ClickActionProperty, true);
    connect(ComponentGrid, &QAbstractItemView::doubleClicked, this, &TItemComponentsPage::ComponentGridDblClick);

    TotalCostEdt->setObjectName(QStringLiteral("TotalCostEdt"));
    TotalCostEdt->setReadOnly(true);
    TotalCostEdt->setAlignment(Qt::AlignRight);
    TotalCostEdt->setMaximumWidth(120);
    ShowTotal();

    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(new QLabel(tr("Κόστος"), this));
    totalRow->addWidget(TotalCostEdt);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ComponentGrid);
    layout->addLayout(totalRow);
}

// The sets are children of the page and are deleted only after m_transaction is gone, so they are
// closed here while it still exists. The commit then ends the transaction that commitRetaining()
// and reading have kept active.
TItemComponentsPage::~TItemComponentsPage()
{
    ComponentFDS->Close();
    ComponentLookupFDS->Close();
    if (m_transaction->isActive())
        m_transaction->commit();
}

void TItemComponentsPage::DeclareFields()
{
    const QString costFormat = AppSettings().CostFormat;
    ComponentFDS->AddField(QStringLiteral("IC_ID"), ftInteger).SetVisible(false);
    ComponentFDS->AddField(QStringLiteral("IT_ID"), ftInteger).SetVisible(false);
    // The stored link to the component. It is hidden, and the look-up on code or description fills
    // it; a row without it cannot be posted.
    TField &component = ComponentFDS->AddField(QStringLiteral("IT_ID2"), ftInteger);
    component.SetVisible(false);
    component.SetRequired(true);
    component.SetDisplayLabel(tr("Κωδικός"));
    TField &code = ComponentFDS->AddField(QStringLiteral("IT_CODE"), ftString, 25, fkInternalCalc);
    code.SetDisplayLabel(tr("Κωδικός"));
    HookLookup(code);
    TField &desc = ComponentFDS->AddField(QStringLiteral("IT_DESC"), ftString, 39, fkInternalCalc);
    desc.SetDisplayLabel(tr("Περιγραφή Υλικού"));
    HookLookup(desc);
    ComponentFDS->AddField(QStringLiteral("IC_QUANT"), ftFloat).SetDisplayLabel(tr("Ποσότητα"));
    TField &price = ComponentFDS->AddField(QStringLiteral("IT_ABUYPRICE"), ftFloat, 0, fkInternalCalc);
    price.SetDisplayLabel(tr("Τιμή Αγ."));
    price.SetDisplayFormat(costFormat);
    price.SetReadOnly(true);
    TField &cost = ComponentFDS->AddField(QStringLiteral("IT_COST"), ftFloat, 0, fkCalculated);
    cost.SetDisplayLabel(tr("Κόστος ποσ."));
    cost.SetDisplayFormat(costFormat);
    // The cost is computed and never stored: a quantity of 3 at a price of 2.50 gives 7.50. A null
    // price counts as 0.
    ComponentFDS->OnCalcFields = [](TDataSet &rows) {
        rows.FieldByName(QStringLiteral("IT_COST"))
            .SetAsFloat(rows.FieldByName(QStringLiteral("IC_QUANT")).AsFloat()
                        * rows.FieldByName(QStringLiteral("IT_ABUYPRICE")).AsFloat());
    };

    // The id has the name it has in ComponentFDS, so the same field name serves on both sides when
    // the chosen row is copied.
    ComponentLookupFDS->AddField(QStringLiteral("IT_ID2"), ftInteger);
    ComponentLookupFDS->AddField(QStringLiteral("IT_CODE"), ftString, 25);
    ComponentLookupFDS->AddField(QStringLiteral("IT_DESC"), ftString, 39);
}

// The record cycle's look-up on a field of this page's own set: the typed code or
// description is searched in ComponentLookupFDS and the chosen row copied in.
void TItemComponentsPage::HookLookup(TField &field)
{
    field.SetLookupDataSet(ComponentLookupFDS);
    // Without a controller the typed text is accepted as it is and no component is looked up.
    field.OnValidate = [this](TField &f) {
        if (T_GenBase *controller = Controller())
            controller->ResolveLookup(f);
    };
    // The old value must be saved before SetAsString() overwrites it; afterwards the controller
    // would have nothing to restore.
    field.OnSetText = [this](TField &f, const QString &text) {
        if (T_GenBase *controller = Controller())
            controller->LookupRestoreValue = f.Value();
        f.SetAsString(text);
    };
}

// Null when the page has no form around it, so callers must test the result.
T_GenBase *TItemComponentsPage::Controller() const
{
    return Context().Form ? Context().Form->Controller() : nullptr;
}

// Aborts when the item has no id yet, because the row could not be linked to it. It then asks for
// the item to be put into edit and aborts if that did not happen.
void TItemComponentsPage::BeginRowChange()
{
    if (ItemId().isNull())
        Abort();
    TFIBDataSet *item = Context().Item;
    EditItem();
    // The state is checked instead of assuming that EditItem() succeeded; a new item in insert
    // state is accepted as well.
    if (item->State() != dsEdit && item->State() != dsInsert)
        Abort();
}

// Commits while keeping the transaction usable for the reading that follows. Reading again brings
// in the joined price of a newly chosen component and a fresh total.
void TItemComponentsPage::RowStored()
{
    m_transaction->commitRetaining();
    // Must be taken before ReadRows(), which closes the set and loses the current row. After the
    // last row is deleted there is no id, and the cursor goes to the end.
    const QVariant id = ComponentFDS->FieldByName(QStringLiteral("IC_ID")).Value();
    ReadRows();
    if (id.isNull())
        ComponentFDS->Last();
    else
        ComponentFDS->Locate(QStringLiteral("IC_ID"), id);
}

// Only closes the rows, without reading the new item's; PageShown() does that.
void TItemComponentsPage::ItemChanged()
{
    ComponentFDS->Close();
    m_total = 0;
    ShowTotal();
}

void TItemComponentsPage::PageShown()
{
    ReadRows();
}

// Reopens the set for the current item and year. With a null item id the condition matches no row,
// so the list is empty and the total is 0.
void TItemComponentsPage::ReadRows()
{
    ComponentFDS->DisableControls();
    ComponentFDS->Close();
    ComponentFDS->ParamByName(QStringLiteral("IT_ID")).SetValue(ItemId());
    ComponentFDS->ParamByName(QStringLiteral("FY_ID")).SetValue(FiscalYearId());
    ComponentFDS->Open();
    const TField &cost = ComponentFDS->FieldByName(QStringLiteral("IT_COST"));
    // Summed by row index, without moving the current record: 2 at 1.50 and 4 at 0.25 make a total
    // of 4.00.
    m_total = 0;
    for (int row = 0; row < ComponentFDS->RecordCount(); ++row)
        m_total += ComponentFDS->ValueAt(row, cost).toDouble();
    ComponentFDS->EnableControls();
    ShowTotal();
}

// Shows m_total as it stands, so it must be called after each change of that field.
void TItemComponentsPage::ShowTotal()
{
    TotalCostEdt->setText(FormatFloat(AppSettings().CostFormat, m_total));
}

// Opens nothing while a row is being entered or edited, so an unposted component choice is not
// followed.
void TItemComponentsPage::ComponentGridDblClick()
{
    if (!ComponentFDS->Active() || ComponentFDS->IsEmpty() || ComponentFDS->State() != dsBrowse)
        return;
    const QVariant component = ComponentFDS->FieldByName(QStringLiteral("IT_ID2")).Value();
    if (component.isNull())
        return;
    // The form's own right id is used when its Tag is above 0; a Tag of 0, or no form, gives
    // ItemFormRightId.
    const int rightId = Context().Form && Context().Form->Tag() > 0 ? Context().Form->Tag() : ItemFormRightId;
    OpenItem(QStringLiteral("IT.IT_ID = ") + QString::number(component.toInt()), rightId);
}
