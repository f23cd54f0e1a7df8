/*
 * Form for editing which menu commands a user group may use. Choosing a group rebuilds the rights
 * tree from that group's rows, and choosing a node shows its bits as check boxes. A click on a
 * box, a double click or the context menu changes the node first, then refreshes the boxes, then
 * stores the bits through StoreNodeRight. The tree's current item is the shared state: the
 * handlers and the storing step both read it, so it must not move in between.
 */
#include "UGrpRght.h"

#include <framework/recordcycle/GenBase.h>
#include <framework/recordcycle/UserRights.h>

#include <core/data/dataseterror.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>
#include <core/datacontrols/dbedit.h>
#include <core/datacontrols/dbgrid.h>
#include <core/forms/ModlFrm.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TUserGroupRights", text);
}

QList<QAction *> MainMenuActions()
{
    // The cast gives null when the main form is not a QMainWindow, and the tree then holds just
    // its root.
    auto *main = qobject_cast<QMainWindow *>(ApplicationMainForm());
    return main ? main->menuBar()->actions() : QList<QAction *>();
}

} // namespace

TUserGroupRights::TUserGroupRights(QWidget *parent)
    : T_GenDbForm(parent)
    , UserGroupFDS(new TFIBDataSet(this))
    , UserRightFDS(new TFIBDataSet(this))
    , DescEdt(new TDBEdit(PanData))
    , TreeView(new QTreeWidget(PanData))
    , NodeLbl(new QLabel(PanData))
    , ChkEnable(new QCheckBox(Tr("Ενεργοποίηση"), PanData))
    , ChkInsert(new QCheckBox(Tr("Καταχώρηση στοιχείων"), PanData))
    , ChkEdit(new QCheckBox(Tr("Μεταβολή στοιχείων"), PanData))
    , ChkDelete(new QCheckBox(Tr("Διαγραφή στοιχείων"), PanData))
    , ChkView(new QCheckBox(Tr("Προβολή στοιχείων"), PanData))
    , TreeMenu(new QMenu(this))
    , m_rights(TreeView)
{
    setObjectName(QStringLiteral("UserGroupRights"));
    setWindowTitle(Tr("Ομάδες Χρηστών - Δικαιώματα"));
    SetFormMode(2);

    UserGroupFDS->setObjectName(QStringLiteral("UserGroupFDS"));
    UserGroupFDS->SetSelectSQL(QStringLiteral("SELECT * FROM USERGROUP WHERE /*FLT1*/ UG_ID > 0"));
    UserGroupFDS->SetModifySQL(QStringLiteral("UPDATE USERGROUP SET UG_DESC = :UG_DESC WHERE UG_ID = :OLD_UG_ID"));
    UserGroupFDS->SetRefreshSQL(QStringLiteral("SELECT * FROM USERGROUP WHERE UG_ID = :UG_ID"));
    // The length 19 is repeated as the edit's maximum below; the two must be changed together.
    UserGroupFDS->AddField(QStringLiteral("UG_DESC"), ftString, 19).SetRequired(true);
    // Groups are only renamed here: inserts and deletes are aborted in the dataset itself, since
    // hiding the tool buttons would not stop other ways of starting them. No insert or delete SQL
    // is set either.
    UserGroupFDS->BeforeInsert = [](TDataSet &) { Abort(); };
    UserGroupFDS->BeforeDelete = [](TDataSet &) { Abort(); };
    UserGroupFDS->Loaded();
    MasterSource().SetDataSet(UserGroupFDS);

    UserRightFDS->setObjectName(QStringLiteral("UserRightFDS"));
    // Comes after the master source has its dataset, as the rights rows take their UG_ID from it.
    SetUpGroupRightRows(*UserRightFDS, MasterSource());

    FormAction().OnRecordChanged = [this](TRecordState) { LoadParams(); };

    ToolNew->hide();
    ToolDelete->hide();
    MasterGrid->AddColumn(QStringLiteral("UG_ID"), Tr("Κωδικός"), 50);
    MasterGrid->AddColumn(QStringLiteral("UG_DESC"), Tr("Περιγραφή"), 150);
    DescEdt->SetDataSource(&MasterSource());
    DescEdt->SetDataField(QStringLiteral("UG_DESC"));
    DescEdt->setMaxLength(19);
    TreeView->setHeaderHidden(true);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont bold = NodeLbl->font();
    bold.setBold(true);
    NodeLbl->setFont(bold);

    TreeMenu->addAction(Tr("Ενεργοποίηση / Απενεργοποίηση"), this, [this] { MenuEnableNodeClick(); });
    TreeMenu->addAction(Tr("Πλήρης Ανάπτυξη (κόμβου)"), this, [this] { MenuFullExpandClick(); });
    TreeMenu->addAction(Tr("Ανάπτυξη Περιορισμών (κόμβου)"), this, [this] { MenuRightsExpandClick(); });
    connect(TreeView, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { TreeMenu->popup(TreeView->viewport()->mapToGlobal(at)); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewClick(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewDblClick(); });
    for (const auto &[box, bit] : Boxes()) {
        Q_UNUSED(bit);
        // Uses clicked rather than toggled: ShowNodeBoxes calls setChecked, which would otherwise
        // run the handler and store rights whenever a node is merely shown. The init-capture is
        // there because C++17 does not let a lambda capture a structured binding by name.
        connect(box, &QCheckBox::clicked, this, [this, box = box] { ChkBoxClick(box); });
        box->hide();
    }

    auto *side = new QVBoxLayout;
    side->addWidget(NodeLbl);
    for (const auto &[box, bit] : Boxes()) {
        Q_UNUSED(bit);
        side->addWidget(box);
    }
    side->addStretch();
    auto *tree = new QHBoxLayout;
    tree->addWidget(TreeView, 1);
    tree->addLayout(side);
    auto *form = new QFormLayout;
    form->addRow(Tr("Περιγραφή"), DescEdt);
    auto *layout = new QVBoxLayout(PanData);
    layout->addLayout(form);
    layout->addLayout(tree, 1);
    resize(700, 424);
}

TUserGroupRights::~TUserGroupRights() = default;

void TUserGroupRights::FormCreate()
{
    // Set before the base class runs, so that its FormCreate already finds this mode.
    SetFormOpenMode(1);
    T_GenDbForm::FormCreate();
}

// The single pairing of boxes and bits, walked by the constructor, ShowNodeBoxes and ChkBoxClick.
// A checked box means the bit is clear, so ChkEnable is checked when RIGHT_HIDE is not set.
QList<QPair<QCheckBox *, int>> TUserGroupRights::Boxes() const
{
    return {{ChkEnable, RIGHT_HIDE},
            {ChkInsert, RIGHT_NO_INSERT},
            {ChkEdit, RIGHT_NO_EDIT},
            {ChkDelete, RIGHT_NO_DELETE},
            {ChkView, RIGHT_NO_VIEW}};
}

void TUserGroupRights::LoadParams()
{
    // With no group to show the id is 0, which no listed group has because the select asks for
    // UG_ID > 0.
    const int groupId = UserGroupFDS->Active() && !UserGroupFDS->IsEmpty()
                            ? UserGroupFDS->FieldByName(QStringLiteral("UG_ID")).AsInteger()
                            : 0;
    const QHash<int, int> rights = GroupRightBits(*UserRightFDS);
    // MenuActions, when set, takes the place of the main window's menu as the source of commands.
    m_rights.BuildRightsTree(MenuActions ? MenuActions() : MainMenuActions(), groupId, rights);
    // The rebuild removed the node the boxes described, so they are cleared and hidden until
    // another is chosen.
    ShowNodeBoxes(nullptr);
}

void TUserGroupRights::ShowNodeBoxes(QTreeWidgetItem *node)
{
    const RightsNodeData data = node ? TRightsTree::NodeData(node) : RightsNodeData();
    NodeLbl->setText(node ? node->text(0) : QString());
    // The supervisor's own commands go to no other group: shown, not changed.
    const bool changeable = RightHolder(data.JOB_ID) != TRightHolder::SupervisorOnly;
    for (const auto &[box, bit] : Boxes()) {
        // A node with children offers only ChkEnable; a leaf offers all the boxes. Without a node
        // JOB_ID is 0, so the first test fails and node is not dereferenced; sub-menus with id 0
        // show no boxes for the same reason.
        const bool visible = data.JOB_ID > 0 && (bit == RIGHT_HIDE || node->childCount() == 0);
        box->setVisible(visible);
        box->setEnabled(changeable);
        box->setChecked(node && TRightsTree::IsRightGranted(node, bit));
    }
}

bool TUserGroupRights::Changeable(const QTreeWidgetItem *node)
{
    return node && TRightsTree::NodeData(node).JOB_ID > 0
           && RightHolder(TRightsTree::NodeData(node).JOB_ID) != TRightHolder::SupervisorOnly;
}

void TUserGroupRights::TreeViewClick()
{
    ShowNodeBoxes(TreeView->currentItem());
}

void TUserGroupRights::ToggleHide(QTreeWidgetItem *node)
{
    // Passing the opposite of the present state flips the bit: a granted command becomes hidden, a
    // hidden one granted. The node must be the tree's current item, because StoreNodeRight stores
    // that one.
    TRightsTree::SetNodeBit(node, RIGHT_HIDE, !TRightsTree::IsRightGranted(node, RIGHT_HIDE));
    ShowNodeBoxes(node);
    StoreNodeRight();
}

void TUserGroupRights::TreeViewDblClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    // Only leaves toggle here, since a double click on a branch already expands or collapses it in
    // Qt. The context menu can still toggle a branch.
    if (node && node->childCount() == 0 && Changeable(node))
        ToggleHide(node);
}

void TUserGroupRights::ChkBoxClick(QCheckBox *box)
{
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!Changeable(node)) {
        // Qt has already flipped the box by the time clicked arrives, so the boxes are set again
        // from the node's unchanged bits.
        ShowNodeBoxes(node);
        return;
    }
    for (const auto &[candidate, bit] : Boxes()) {
        if (candidate != box)
            continue;
        // The box's new state is the wanted grant: unchecking ChkEdit on bits 0 sets RIGHT_NO_EDIT
        // and gives 4.
        if (TRightsTree::SetNodeBit(node, bit, box->isChecked()))
            ShowNodeBoxes(node);
        StoreNodeRight();
    }
}

void TUserGroupRights::MenuEnableNodeClick()
{
    QTreeWidgetItem *node = TreeView->currentItem();
    if (Changeable(node))
        ToggleHide(node);
}

void TUserGroupRights::MenuFullExpandClick()
{
    if (QTreeWidgetItem *node = TreeView->currentItem())
        TRightsTree::FullExpand(node);
}

void TUserGroupRights::MenuRightsExpandClick()
{
    if (QTreeWidgetItem *node = TreeView->currentItem())
        TRightsTree::ExpandRestricted(node);
}

void TUserGroupRights::StoreNodeRight()
{
    SetModified(true);
    QTreeWidgetItem *node = TreeView->currentItem();
    if (!node)
        return;
    const RightsNodeData data = TRightsTree::NodeData(node);
    // A node without an id has no row to keep. Since keepClearedRow is left false, bits that
    // return to what the group has without a row delete the row.
    if (data.JOB_ID > 0)
        StoreRightRow(*UserRightFDS, data.UG_ID, data.JOB_ID, data.UR_DATA);
}
