/*
 * Edits the scenarios that say which item fields are carried: a master dataset on SYNCHROITEM and,
 * linked to it, a detail dataset with one numbered rule per field. Entering the empty detail grid
 * fills it with the default rules, and the grid's menu adds or deletes single ones. Every new rule
 * passes through the AfterInsert handler, which numbers it from m_lastRule, so code that appends
 * must set that counter first. The flag of a rule is read-only for the user and changes through a
 * double click.
 */
#include "SynchroItemForm.h"

#include "ItemFieldRules.h"

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QMenu>
#include <QVBoxLayout>

TSynchroItemForm::TSynchroItemForm(QWidget *parent)
    : T_GenDbForm(parent)
    , ItemFDS(new TFIBDataSet(this))
    , DetailFDS(new TFIBDataSet(this))
    , DetailSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("SynchroItemForm"));
    setWindowTitle(tr("Επιλογή Πεδίων Ειδών"));
    SetFormMode(2);
    SetFormOpenMode(1);
    ItemFDS->SetName(QStringLiteral("ItemFDS"));
    ItemFDS->SetSelectSQL(
        QStringLiteral("SELECT SI_CODE, SI_DESC FROM SYNCHROITEM SI /*FLT1*/ ORDER BY /*ORD1*/ SI.SI_CODE"));
    ItemFDS->SetInsertSQL(QStringLiteral("INSERT INTO SYNCHROITEM (SI_CODE, SI_DESC) VALUES (:SI_CODE, :SI_DESC)"));
    // The code may be edited, so :OLD_SI_CODE finds the row by its value before the edit.
    ItemFDS->SetModifySQL(
        QStringLiteral("UPDATE SYNCHROITEM SET SI_CODE = :SI_CODE, SI_DESC = :SI_DESC WHERE SI_CODE = :OLD_SI_CODE"));
    ItemFDS->SetDeleteSQL(QStringLiteral("DELETE FROM SYNCHROITEM WHERE SI_CODE = :OLD_SI_CODE"));
    ItemFDS->AddField(QStringLiteral("SI_CODE"), ftString, 15).SetRequired(true);
    ItemFDS->FieldByName(QStringLiteral("SI_CODE")).SetDisplayLabel(tr("Κωδικός"));
    ItemFDS->FieldByName(QStringLiteral("SI_CODE")).SetOrigin(QStringLiteral("SI.SI_CODE"));
    ItemFDS->AddField(QStringLiteral("SI_DESC"), ftString, 63).SetRequired(true);
    ItemFDS->FieldByName(QStringLiteral("SI_DESC")).SetDisplayLabel(tr("Περιγραφή"));
    ItemFDS->FieldByName(QStringLiteral("SI_DESC")).SetOrigin(QStringLiteral("SI.SI_DESC"));
    ItemFDS->Loaded();
    MasterSource().SetDataSet(ItemFDS);
    MasterGrid->SetColumns({{QStringLiteral("SI_CODE"), tr("Κωδικός"), 100, true},
                            {QStringLiteral("SI_DESC"), tr("Περιγραφή"), 260, true}});
    FormAction().OnSetCaption = [this] {
        return ItemFDS->Active() && !ItemFDS->IsEmpty() ? ItemFDS->FieldByName(QStringLiteral("SI_CODE")).AsString()
                                                         : QString();
    };

    DetailFDS->SetName(QStringLiteral("DetailFDS"));
    DetailFDS->SetSelectSQL(QStringLiteral("SELECT * FROM SYNCHROITEMDETAIL WHERE SI_CODE = :SI_CODE ORDER BY SD_ID"));
    DetailFDS->SetInsertSQL(QStringLiteral(
        "INSERT INTO SYNCHROITEMDETAIL (SI_CODE, SD_ID, SD_FTBL, SD_FNAME, SD_FDESC, SD_FT, SD_SZ, SD_M, SD_ATTR, "
        "SD_FIXV, SD_REFTABLE, SD_FKEY, SD_FCHK, SD_REF) VALUES (:SI_CODE, :SD_ID, :SD_FTBL, :SD_FNAME, :SD_FDESC, "
        ":SD_FT, :SD_SZ, :SD_M, :SD_ATTR, :SD_FIXV, :SD_REFTABLE, :SD_FKEY, :SD_FCHK, :SD_REF)"));
    // The rule's own key, SI_CODE and SD_ID, is left out of the SET list: a stored rule keeps its
    // scenario and number, and only its other columns change.
    DetailFDS->SetModifySQL(QStringLiteral(
        "UPDATE SYNCHROITEMDETAIL SET SD_FTBL = :SD_FTBL, SD_FNAME = :SD_FNAME, SD_FDESC = :SD_FDESC, "
        "SD_FT = :SD_FT, SD_SZ = :SD_SZ, SD_M = :SD_M, SD_ATTR = :SD_ATTR, SD_FIXV = :SD_FIXV, "
        "SD_REFTABLE = :SD_REFTABLE, SD_FKEY = :SD_FKEY, SD_FCHK = :SD_FCHK, SD_REF = :SD_REF "
        "WHERE SI_CODE = :OLD_SI_CODE AND SD_ID = :OLD_SD_ID"));
    DetailFDS->SetDeleteSQL(
        QStringLiteral("DELETE FROM SYNCHROITEMDETAIL WHERE SI_CODE = :OLD_SI_CODE AND SD_ID = :OLD_SD_ID"));
    DetailFDS->AddField(QStringLiteral("SI_CODE"), ftString, 15);
    DetailFDS->AddField(QStringLiteral("SD_ID"), ftInteger).SetDisplayLabel(tr("α/α"));
    DetailFDS->AddField(QStringLiteral("SD_FTBL"), ftString, 31);
    DetailFDS->AddField(QStringLiteral("SD_FNAME"), ftString, 31);
    DetailFDS->AddField(QStringLiteral("SD_FDESC"), ftString, 63).SetDisplayLabel(tr("Περιγραφή"));
    for (const char *name : {"SD_FT", "SD_SZ", "SD_M", "SD_ATTR"})
        DetailFDS->AddField(QLatin1String(name), ftInteger);
    DetailFDS->AddField(QStringLiteral("SD_FIXV"), ftString, 31);
    DetailFDS->AddField(QStringLiteral("SD_REFTABLE"), ftString, 31);
    DetailFDS->AddField(QStringLiteral("SD_FKEY"), ftString, 31);
    TField &carried = DetailFDS->AddField(QStringLiteral("SD_FCHK"), ftInteger);
    carried.SetDisplayLabel(tr("Ενημέρωση"));
    // Read-only keeps the flag from being typed into as a number. Code that sets it has to lift
    // the lock, assign and lock it again, as AfterInsert and DetailGridDblClick do.
    carried.SetReadOnly(true);
    // Three states are shown: nothing for null, one word for 1 and the other for all remaining
    // numbers.
    carried.OnGetText = [](TField &field, QString &text, bool) {
        text = field.IsNull() ? QString() : field.AsInteger() == 1 ? tr("Ναι") : tr("Όχι");
    };
    DetailFDS->AddField(QStringLiteral("SD_REF"), ftInteger);
    // The link to the master supplies :SI_CODE of the select, so the grid lists the rules of the
    // current scenario.
    DetailFDS->SetDataSource(&MasterSource());
    DetailFDS->Loaded();
    // A new rule belongs to the scenario, takes the next number and is carried.
    DetailFDS->AfterInsert = [this](TDataSet &dataSet) {
        dataSet.FieldByName(QStringLiteral("SI_CODE")).SetAsString(ItemFDS->FieldByName(QStringLiteral("SI_CODE")).AsString());
        // The counter is raised before use, so it must hold the highest number already taken: 0
        // gives the first rule number 1, and 5 gives 6.
        dataSet.FieldByName(QStringLiteral("SD_ID")).SetAsInteger(++m_lastRule);
        TField &carried = dataSet.FieldByName(QStringLiteral("SD_FCHK"));
        carried.SetReadOnly(false);
        carried.SetAsInteger(1);
        carried.SetReadOnly(true);
        // This is the six-character text itself and not a database null.
        dataSet.FieldByName(QStringLiteral("SD_FIXV")).SetAsString(QStringLiteral("[null]"));
    };
    DetailSource->SetDataSet(DetailFDS);

    EdCode = new TDBEdit(PanData);
    EdCode->setObjectName(QStringLiteral("EdCode"));
    EdCode->SetDataSource(&MasterSource());
    EdCode->SetDataField(QStringLiteral("SI_CODE"));
    EdDesc = new TDBEdit(PanData);
    EdDesc->setObjectName(QStringLiteral("EdDesc"));
    EdDesc->SetDataSource(&MasterSource());
    EdDesc->SetDataField(QStringLiteral("SI_DESC"));
    DetailGrid = new TDBGrid(PanData);
    DetailGrid->setObjectName(QStringLiteral("DetailGrid"));
    DetailGrid->SetDataSource(DetailSource);
    DetailGrid->SetColumns({{QStringLiteral("SD_ID"), tr("α/α"), 50, true},
                            {QStringLiteral("SD_FDESC"), tr("Περιγραφή"), 300, true},
                            {QStringLiteral("SD_FCHK"), tr("Ενημέρωση"), 90, true}});
    // The form needs to know when the grid receives the focus, and watching its events does that
    // without a grid subclass. eventFilter does the work.
    DetailGrid->installEventFilter(this);
    connect(DetailGrid, &QAbstractItemView::doubleClicked, this, &TSynchroItemForm::DetailGridDblClick);
    auto *menu = new QMenu(DetailGrid);
    connect(menu->addAction(tr("Νέα εγγραφή")), &QAction::triggered, this, &TSynchroItemForm::NewDetailClick);
    connect(menu->addAction(tr("Διαγραφή εγγραφής")), &QAction::triggered, this, &TSynchroItemForm::DeleteDetailClick);
    DetailGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position is relative to its viewport, so the viewport and not the
    // grid maps it to the screen; otherwise the menu would be off by the header's height.
    connect(DetailGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &position) { menu->popup(DetailGrid->viewport()->mapToGlobal(position)); });

    auto *form = new QFormLayout;
    form->addRow(tr("Κωδικός"), EdCode);
    form->addRow(tr("Περιγραφή"), EdDesc);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addWidget(DetailGrid, 1);
    resize(700, 424);
}

TSynchroItemForm::~TSynchroItemForm() = default;

bool TSynchroItemForm::eventFilter(QObject *watched, QEvent *event)
{
    // The rules are filled in before the grid handles the focus itself. The event is then passed
    // on with the base class's answer, so the focus change is not swallowed.
    if (watched == DetailGrid && event->type() == QEvent::FocusIn)
        DetailGridEnter();
    return T_GenDbForm::eventFilter(watched, event);
}

void TSynchroItemForm::DetailGridEnter()
{
    // Only an empty rule list is filled, so existing rules are never mixed with the defaults. It
    // also means that a scenario whose rules have all been deleted gets the defaults again the
    // next time the grid is entered.
    if (!ItemFDS->Active() || !DetailFDS->Active() || !DetailFDS->IsEmpty())
        return;
    // The rules take their SI_CODE from the master row, so without a code there is nothing to
    // attach them to. Blanks alone count as no code.
    if (ItemFDS->FieldByName(QStringLiteral("SI_CODE")).AsString().trimmed().isEmpty())
        return;
    // A scenario already being inserted or edited stays in that state; one at rest is put into
    // edit along with its new rules.
    if (ItemFDS->State() == dsBrowse)
        ItemFDS->Edit();
    // The list is known to be empty here, so numbering starts at 1 and follows the order of the
    // default rules.
    m_lastRule = 0;
    const QList<TItemFieldRule> rules = DefaultItemFieldRules();
    for (const TItemFieldRule &rule : rules) {
        // Append runs AfterInsert, which fills SI_CODE, SD_ID, SD_FCHK and SD_FIXV. The calls
        // below add only what comes from the rule, so the handler's values stand.
        DetailFDS->Append();
        const auto set = [this](const char *name, const QVariant &value) {
            DetailFDS->FieldByName(QLatin1String(name)).SetValue(value);
        };
        // An empty text becomes null, so a rule without a reference table or key stores no value
        // there; a Ref of 0 is treated likewise. The pointer is read at once and so must not be
        // null itself.
        const auto text = [](const char *value) { return *value ? QVariant(QString::fromLatin1(value)) : QVariant(); };
        set("SD_FTBL", QString::fromLatin1(rule.Table));
        set("SD_FNAME", QString::fromLatin1(rule.Name));
        set("SD_FDESC", QString::fromUtf16(rule.Caption));
        set("SD_FT", rule.Ft);
        set("SD_SZ", rule.Size);
        set("SD_M", rule.M);
        set("SD_ATTR", rule.Attr);
        set("SD_REFTABLE", text(rule.RefTable));
        set("SD_FKEY", text(rule.RefField));
        set("SD_REF", rule.Ref ? QVariant(rule.Ref) : QVariant());
        DetailFDS->Post();
    }
    DetailFDS->First();
}

void TSynchroItemForm::DetailGridDblClick(const QModelIndex &index)
{
    // The column is recognised by its field name, so the flag keeps working if the columns are put
    // in another order. Double clicks on other columns do nothing here.
    const QList<TDBGrid::TColumn> columns = DetailGrid->Columns();
    if (!index.isValid() || index.column() >= columns.size()
        || columns.at(index.column()).FieldName != QLatin1String("SD_FCHK"))
        return;
    if (!DetailFDS->Active() || DetailFDS->IsEmpty())
        return;
    TField &carried = DetailFDS->FieldByName(QStringLiteral("SD_FCHK"));
    // Everything except 1 turns into 1, a null included, so repeated double clicks on an unset
    // flag give 1, 0, 1. The value is worked out before the edit begins.
    const int next = carried.AsInteger() == 1 ? 0 : 1;
    DetailFDS->Edit();
    // The lock is lifted for this one assignment and is back before the post, so the user still
    // cannot type into the field.
    carried.SetReadOnly(false);
    carried.SetAsInteger(next);
    carried.SetReadOnly(true);
    DetailFDS->Post();
}

void TSynchroItemForm::NewDetailClick()
{
    if (!ItemFDS->Active() || ItemFDS->IsEmpty() || !DetailFDS->Active())
        return;
    // The highest number is looked up afresh each time, since the counter may belong to another
    // scenario or to rules deleted meanwhile. Rules 1, 2 and 5 lead to 6, so gaps are not filled;
    // an empty list leads to 1.
    m_lastRule = 0;
    DetailFDS->First();
    while (!DetailFDS->Eof()) {
        m_lastRule = qMax(m_lastRule, DetailFDS->FieldByName(QStringLiteral("SD_ID")).AsInteger());
        DetailFDS->Next();
    }
    // AfterInsert gives the new rule its number and flag. The row is left open, unlike the default
    // rules, so that the user can type its description.
    DetailFDS->Append();
}

void TSynchroItemForm::DeleteDetailClick()
{
    // The remaining rules keep their numbers: deleting 2 of 1, 2, 3 leaves 1 and 3. Deleting the
    // highest frees its number for the next new rule.
    if (DetailFDS->Active() && !DetailFDS->IsEmpty())
        DetailFDS->Delete();
}
