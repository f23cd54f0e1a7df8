/*
 * Maintains the user groups and, for each group, which handheld functions it may use and how.
 * LoadParams copies the rights rows of the current group into the tree nodes, and from then on the
 * node data is the working copy: ShowNodeBoxes draws the check boxes from it, and SetRightBit
 * changes it and passes the new bits on to the rights dataset. The rows of the group must
 * therefore be in UserRightFDS before LoadParams runs. The set m_appended remembers between clicks
 * which rows came into being since that load.
 */
#include "StoreUserRightsParamForm.h"

#include <framework/login/LoginSession.h>
#include <framework/recordcycle/UserRights.h>
#include <framework/users/RightsTree.h>

#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/data/dataseterror.h>
#include <core/ui/Dlgs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

// The number of each entry is the JOB_ID under which its rights are stored, so changing one
// detaches the rights already given. The texts are only marked for translation here; the
// constructor translates them, and its context string must stay the same as the one in this table.
const QList<TStoreHandheldFunction> &StoreHandheldFunctions()
{
    static const QList<TStoreHandheldFunction> functions{
        {201, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Παραλαβή")},
        {202, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Παραγγελία")},
        {203, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Τιμολόγηση")},
        {204, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Πληροφορίες είδους")},
        {205, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Καρτελάκια")},
        {206, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Λίστες τιμών")},
        {207, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Απογραφή")},
        {208, QT_TRANSLATE_NOOP("TStoreUserRightsParamForm", "Δελτία")},
    };
    return functions;
}

TStoreUserRightsParamForm::TStoreUserRightsParamForm(QWidget *parent)
    : T_DualParamForm(parent)
    , UserGroupFDS(new TFIBDataSet(this))
    , UserRightFDS(new TFIBDataSet(this))
    , DescEdt(new TDBEdit(PanData))
    , TreeView(new QTreeWidget(PanData))
    , NodeLbl(new QLabel(PanData))
    , ChkActive(new QCheckBox(tr("Ενεργοποίηση"), PanData))
    , ChkInsert(new QCheckBox(tr("Καταχώρηση στοιχείων"), PanData))
    , ChkUpdate(new QCheckBox(tr("Μεταβολή στοιχείων"), PanData))
    , ChkDelete(new QCheckBox(tr("Διαγραφή στοιχείων"), PanData))
    , ChkSelect(new QCheckBox(tr("Προβολή στοιχείων"), PanData))
    , ChkPrint(new QCheckBox(tr("Εκτύπωση στοιχείων"), PanData))
{
    setObjectName(QStringLiteral("StoreUserRightsParamForm"));
    setWindowTitle(tr("Ομάδες Χρηστών - Δικαιώματα"));

    UserGroupFDS->setObjectName(QStringLiteral("UserGroupFDS"));
    // Groups with an id of 0 or less are not listed, which lets LoadParams use 0 for "no group".
    UserGroupFDS->SetSelectSQL(QStringLiteral("SELECT * FROM USERGROUP WHERE /*FLT1*/ UG_ID > 0 ORDER BY UG_ID"));
    UserGroupFDS->SetInsertSQL(QStringLiteral("INSERT INTO USERGROUP (UG_ID, UG_DESC) VALUES (:UG_ID, :UG_DESC)"));
    UserGroupFDS->SetModifySQL(QStringLiteral("UPDATE USERGROUP SET UG_DESC = :UG_DESC WHERE UG_ID = :OLD_UG_ID"));
    UserGroupFDS->SetDeleteSQL(QStringLiteral("DELETE FROM USERGROUP WHERE UG_ID = :OLD_UG_ID"));
    UserGroupFDS->SetRefreshSQL(QStringLiteral("SELECT * FROM USERGROUP WHERE UG_ID = :UG_ID"));
    UserGroupFDS->SetSequence(QStringLiteral("USERGROUP_SEQ"));
    UserGroupFDS->SetSequenceField(QStringLiteral("UG_ID"));
    UserGroupFDS->AddField(QStringLiteral("UG_ID"), ftInteger);
    // The 19 characters are also the input limit of DescEdt below; keep both equal.
    UserGroupFDS->AddField(QStringLiteral("UG_DESC"), ftString, 19).SetRequired(true);
    // Nobody deletes his own group (and the rights with it).
    UserGroupFDS->BeforeDelete = [](TDataSet &groups) {
        if (!MayChangeRightsOf(CurrentLoginSession().UserGroupId, groups.FieldByName(QStringLiteral("UG_ID")).AsInteger())) {
            // The message comes before Abort, which stops the delete by an exception and gives no
            // explanation of its own.
            ShowMessageKind(OwnGroupRightsRefusal(), QString(), MessageIcon::Warning);
            Abort();
        }
    };
    UserGroupFDS->Loaded();
    MasterSource().SetDataSet(UserGroupFDS);
    MasterGrid->SetColumns({{QStringLiteral("UG_DESC"), tr("Ομάδα Χρηστών"), 160, true}});

    UserRightFDS->setObjectName(QStringLiteral("UserRightFDS"));
    SetUpGroupRightRows(*UserRightFDS, MasterSource());

    DescEdt->setObjectName(QStringLiteral("DescEdt"));
    DescEdt->SetDataSource(&MasterSource());
    DescEdt->SetDataField(QStringLiteral("UG_DESC"));
    DescEdt->setMaxLength(19);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    m_root = new QTreeWidgetItem(TreeView, {QStringLiteral("Kestrano Store")});
    for (const TStoreHandheldFunction &function : StoreHandheldFunctions()) {
        auto *node = new QTreeWidgetItem(m_root, {QCoreApplication::translate("TStoreUserRightsParamForm", function.Text)});
        // Group 0 and empty rights are placeholders until LoadParams fills in the current group;
        // only the JOB_ID is final.
        TRightsTree::SetNodeData(node, {function.JobId, 0, 0});
        TRightsTree::UpdateNodeIcon(node);
    }
    TreeView->expandAll();
    QFont bold = NodeLbl->font();
    bold.setBold(true);
    NodeLbl->setFont(bold);

    auto *side = new QVBoxLayout;
    side->addWidget(NodeLbl);
    for (const auto &[box, bit] : boxes()) {
        Q_UNUSED(bit);
        side->addWidget(box);
        box->hide();
        // A click by the user emits clicked but setChecked does not, so ShowNodeBoxes can set the
        // boxes without storing anything. The init capture copies the pointer, because a
        // structured binding cannot be captured directly before C++20.
        connect(box, &QCheckBox::clicked, this, [this, box = box] { SetRightBit(box); });
    }
    side->addStretch();
    auto *tree = new QHBoxLayout;
    tree->addWidget(TreeView, 1);
    tree->addLayout(side);
    auto *form = new QFormLayout;
    form->addRow(tr("Ομάδα Χρηστών"), DescEdt);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addLayout(tree, 1);
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { ShowNodeBoxes(node); });
    resize(700, 424);
}

TStoreUserRightsParamForm::~TStoreUserRightsParamForm() = default;

// Each box owns one bit of UR_DATA, so rights add up: insert and print give 2 + 32 = 34, and all
// six boxes give 63. The bits are stored values and must not be renumbered.
QList<QPair<QCheckBox *, int>> TStoreUserRightsParamForm::boxes() const
{
    return {{ChkActive, 1}, {ChkInsert, 2}, {ChkUpdate, 4}, {ChkDelete, 8}, {ChkSelect, 16}, {ChkPrint, 32}};
}

void TStoreUserRightsParamForm::LoadParams()
{
    const int groupId = UserGroupFDS->Active() && !UserGroupFDS->IsEmpty()
                            ? UserGroupFDS->FieldByName(QStringLiteral("UG_ID")).AsInteger()
                            : 0;
    // Every row present at this point counts as stored, including those appended before this load.
    m_appended.clear();
    const QHash<int, int> rights = GroupRightBits(*UserRightFDS);
    for (int i = 0; i < m_root->childCount(); ++i) {
        QTreeWidgetItem *node = m_root->child(i);
        const int jobId = TRightsTree::NodeData(node).JOB_ID;
        // A function without a row gets 0. A row with 17 = 1 + 16 for function 205 shows that
        // function as enabled and viewable, with the other four boxes clear.
        TRightsTree::SetNodeData(node, {jobId, groupId, rights.value(jobId, 0)});
        TRightsTree::UpdateNodeIcon(node);
    }
    // The selected node is still the same one, so currentItemChanged does not fire and the boxes
    // have to be redrawn by hand.
    ShowNodeBoxes(TreeView->currentItem());
}

// Accepts null, as when nothing is selected: the label is emptied and the boxes are hidden and
// cleared. The && tests keep the node from being read in that case.
void TStoreUserRightsParamForm::ShowNodeBoxes(QTreeWidgetItem *node)
{
    NodeLbl->setText(node ? node->text(0) : QString());
    const bool function = node && TRightsTree::NodeData(node).JOB_ID > 0;
    for (const auto &[box, bit] : boxes()) {
        box->setVisible(function);
        box->setChecked(function && TRightsTree::IsRightGranted(node, bit));
    }
}

void TStoreUserRightsParamForm::SetRightBit(QCheckBox *box)
{
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!node || TRightsTree::NodeData(node).JOB_ID <= 0)
        return;
    if (!MayChangeRightsOf(CurrentLoginSession().UserGroupId, TRightsTree::NodeData(node).UG_ID)) {
        // The click has already flipped the box, so it is drawn again from the unchanged node data
        // before the refusal is shown.
        ShowNodeBoxes(node);
        ShowMessageKind(OwnGroupRightsRefusal(), QString(), MessageIcon::Warning);
        return;
    }
    for (const auto &[candidate, bit] : boxes()) {
        if (candidate != box)
            continue;
        TRightsTree::SetNodeBit(node, bit, box->isChecked());
        ShowNodeBoxes(node);
        SetModified(true);
        // Read after SetNodeBit, so that UR_DATA already contains the change.
        const RightsNodeData data = TRightsTree::NodeData(node);
        // A row appended since the group was loaded goes again when its bits are all
        // clear; a stored row keeps its 0, which the handheld login still sends.
        const bool appended = m_appended.contains(data.JOB_ID);
        // Locate has to run before StoreRightRow, while a missing row can still be recognised.
        // Ticking insert on function 203 without a row gives UR_DATA 2 and notes 203 as appended;
        // clearing it again gives 0, takes 203 out of the set and passes false below, so the row
        // goes.
        if (!appended && data.UR_DATA != 0 && !UserRightFDS->Locate(QStringLiteral("JOB_ID"), data.JOB_ID))
            m_appended.insert(data.JOB_ID);
        if (appended && data.UR_DATA == 0)
            m_appended.remove(data.JOB_ID);
        // The last argument tells whether a row with 0 is to be kept. It uses the state from
        // before this click, which makes no difference on the click that appends a row, as its
        // bits are not 0.
        StoreRightRow(*UserRightFDS, data.UG_ID, data.JOB_ID, data.UR_DATA, !appended);
    }
}
