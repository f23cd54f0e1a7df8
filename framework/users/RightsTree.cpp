/*
 * Turns a menu into a tree whose nodes carry one group's denied bits, and writes changed bits back
 * as USERRIGHT rows. A caller sets up the rights dataset, reads its rows into a hash with
 * GroupRightBits and hands that to BuildRightsTree. From then on the tree items themselves hold
 * the state, in data roles on column 0, so the static helpers need only a node. Changing a bit
 * updates icons up to the root but touches no dataset; the caller stores the result with
 * StoreRightRow.
 */
#include "RightsTree.h"

#include <framework/recordcycle/UserRights.h>
#include <framework/recordforms/GenForm.h>

#include <core/data/dataset.h>
#include <core/data/datasource.h>
#include <core/data/fibdataset.h>
#include <core/data/field.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

namespace {

constexpr int JobRole = Qt::UserRole;
constexpr int GroupRole = Qt::UserRole + 1;
constexpr int BitsRole = Qt::UserRole + 2;
// The icon's number is kept beside the icon because a QIcon cannot be turned back into the number
// that NodeIcon returns.
constexpr int IconRole = Qt::UserRole + 3;

QIcon IconFor(int index)
{
    switch (index) {
    case 1:
        return QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton);
    case 2:
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return {};
    }
}

void SetIcon(QTreeWidgetItem *node, int index)
{
    node->setData(0, IconRole, index);
    node->setIcon(0, IconFor(index));
}

void SetExpandedAll(QTreeWidgetItem *node, bool expanded)
{
    node->setExpanded(expanded);
    for (int i = 0; i < node->childCount(); ++i)
        SetExpandedAll(node->child(i), expanded);
}

// Expands the nodes below node whose icon is not 0; true when one was found.
bool ExpandLimited(QTreeWidgetItem *node)
{
    bool found = false;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        // Skipping children with icon 0 loses nothing: UpdateNodeIcon marks every ancestor of a
        // limited node, so nothing below such a child is limited.
        if (TRightsTree::NodeIcon(child) != 0) {
            node->setExpanded(true);
            found = true;
            ExpandLimited(child);
        }
    }
    return found;
}

} // namespace

TRightsTree::TRightsTree(QTreeWidget *tree) : m_tree(tree)
{
}

int TRightsTree::ActionTag(const QAction *action)
{
    return action->property(TagProperty).toInt();
}

void TRightsTree::BuildRightsTree(const QList<QAction *> &actions, int groupId, const QHash<int, int> &rights)
{
    // Clearing deletes the old items, m_root among them, so node pointers kept from an earlier
    // build are invalid after this and m_root is replaced at once.
    m_tree->clear();
    m_root = new QTreeWidgetItem(m_tree, {QStringLiteral("Kestrano")});
    SetNodeData(m_root, {0, groupId, 0});
    SetIcon(m_root, 0);
    AddActions(m_root, actions, groupId, rights);
    m_root->setExpanded(true);
}

void TRightsTree::AddActions(QTreeWidgetItem *parent, const QList<QAction *> &actions, int groupId,
                             const QHash<int, int> &rights)
{
    for (QAction *action : actions) {
        const int tag = ActionTag(action);
        // A skipped action takes its whole sub-menu with it, as the recursion below is not
        // reached.
        if (tag > MaxRightId)
            continue;
        const QString text = action->text().remove(u'&');
        // Separators have no text, or only dashes. The test strips a copy, so a caption such as
        // "A-B" keeps its dash in the tree.
        if (QString(text).remove(u'-').isEmpty())
            continue;
        auto *node = new QTreeWidgetItem(parent, {text});
        // The supervisor's commands show what the group has of them: nothing
        // without a grant.
        const std::optional<int> row = rights.contains(tag) ? std::optional<int>(rights.value(tag)) : std::nullopt;
        // Items without a positive tag bypass EffectiveRightData and show just what the hash holds
        // for them, normally 0.
        const int bits = tag > 0 ? EffectiveRightData(tag, groupId, row) : row.value_or(0);
        SetNodeData(node, {tag, groupId, bits});
        // Icon 0 is set first because UpdateNodeIcon runs only for nodes with bits. A parent is
        // created before its children, and a limited child later marks it by climbing from below.
        SetIcon(node, 0);
        if (bits != 0)
            UpdateNodeIcon(node);
        if (QMenu *menu = action->menu())
            AddActions(node, menu->actions(), groupId, rights);
    }
}

RightsNodeData TRightsTree::NodeData(const QTreeWidgetItem *node)
{
    return {node->data(0, JobRole).toInt(), node->data(0, GroupRole).toInt(), node->data(0, BitsRole).toInt()};
}

void TRightsTree::SetNodeData(QTreeWidgetItem *node, const RightsNodeData &data)
{
    node->setData(0, JobRole, data.JOB_ID);
    node->setData(0, GroupRole, data.UG_ID);
    node->setData(0, BitsRole, data.UR_DATA);
}

int TRightsTree::NodeIcon(const QTreeWidgetItem *node)
{
    return node->data(0, IconRole).toInt();
}

void TRightsTree::UpdateNodeIcon(QTreeWidgetItem *node)
{
    // Each ancestor is worked out again from its own bits and its direct children, whose icons
    // must already be right; going from the bottom up ensures that. For example, a leaf with bits
    // 2 gets icon 2 and so does its parent with bits 0, while a parent with bit 1 set keeps icon
    // 1.
    for (QTreeWidgetItem *current = node; current; current = current->parent()) {
        const int bits = NodeData(current).UR_DATA;
        int icon = (bits & RIGHT_HIDE) ? 1 : bits != 0 ? 2 : 0;
        for (int i = 0; icon == 0 && i < current->childCount(); ++i)
            if (NodeIcon(current->child(i)) != 0)
                icon = 2;
        SetIcon(current, icon);
    }
}

bool TRightsTree::IsRightGranted(const QTreeWidgetItem *node, int bit)
{
    return (NodeData(node).UR_DATA & bit) == 0;
}

bool TRightsTree::SetNodeBit(QTreeWidgetItem *node, int bit, bool granted)
{
    // Callers use the false result to skip work, and the icons need no update as the bits are
    // unchanged.
    if (IsRightGranted(node, bit) == granted)
        return false;
    RightsNodeData data = NodeData(node);
    // With bits 2, denying 4 gives 2 | 4 = 6; granting 2 afterwards gives 6 & ~2 = 4. Other bits
    // stay as they were.
    data.UR_DATA = granted ? data.UR_DATA & ~bit : data.UR_DATA | bit;
    SetNodeData(node, data);
    UpdateNodeIcon(node);
    return true;
}

void TRightsTree::FullExpand(QTreeWidgetItem *node)
{
    SetExpandedAll(node, !node->isExpanded());
}

void TRightsTree::ExpandRestricted(QTreeWidgetItem *node)
{
    // Collapsing everything first is what leaves only the limited paths open afterwards.
    SetExpandedAll(node, false);
    ExpandLimited(node);
}

QTreeWidgetItem *TRightsTree::FindNode(int jobId) const
{
    // Searches level by level, so of several nodes with the same id the one nearest the root wins.
    // Before the first build m_root is null; it is dropped from the queue and the result is
    // nullptr.
    QList<QTreeWidgetItem *> pending = {m_root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeFirst();
        if (!node)
            continue;
        // The root is passed over because its id 0 is a filler, not a command.
        if (node != m_root && NodeData(node).JOB_ID == jobId)
            return node;
        for (int i = 0; i < node->childCount(); ++i)
            pending.append(node->child(i));
    }
    return nullptr;
}

void StoreRightRow(TDataSet &rights, int groupId, int jobId, int bits, bool keepClearedRow)
{
    // The bits the group has without a row: none denied, or everything for the
    // supervisor's windows, which a row with bit 0 clear grants.
    const int absent = EffectiveRightData(jobId, groupId, std::nullopt);
    if (rights.Locate(QStringLiteral("JOB_ID"), jobId)) {
        if (rights.FieldByName(QStringLiteral("UR_DATA")).AsInteger() == bits)
            return;
        // Where no row means 0, going from bits 2 to 0 deletes the row, or with keepClearedRow
        // updates it to 0. Where no row means denied, bits 0 differ from absent and are stored as
        // a row, which is the grant.
        if (bits == absent && !(keepClearedRow && bits == 0)) {
            rights.Delete();
            return;
        }
        rights.Edit();
        rights.FieldByName(QStringLiteral("UR_DATA")).SetAsInteger(bits);
        rights.Post();
        return;
    }
    if (bits == absent)
        return;
    rights.Append();
    // The key has to be in the row before a later change, because the update and delete statements
    // find the row by OLD_UR_ID.
    if (auto *fib = qobject_cast<TFIBDataSet *>(&rights); fib && fib->SequenceMode() == TFIBDataSet::OnPost)
        fib->AssignNextSequence();
    rights.FieldByName(QStringLiteral("UG_ID")).SetAsInteger(groupId);
    rights.FieldByName(QStringLiteral("JOB_ID")).SetAsInteger(jobId);
    rights.FieldByName(QStringLiteral("UR_DATA")).SetAsInteger(bits);
    rights.Post();
}

void SetUpGroupRightRows(TFIBDataSet &rights, TDataSource &groups)
{
    rights.SetSelectSQL(QStringLiteral("SELECT * FROM USERRIGHT WHERE UG_ID = :UG_ID"));
    rights.SetInsertSQL(QStringLiteral("INSERT INTO USERRIGHT (UR_ID, UG_ID, JOB_ID, UR_DATA) "
                                       "VALUES (:UR_ID, :UG_ID, :JOB_ID, :UR_DATA)"));
    rights.SetModifySQL(QStringLiteral("UPDATE USERRIGHT SET UR_DATA = :UR_DATA WHERE UR_ID = :OLD_UR_ID"));
    rights.SetDeleteSQL(QStringLiteral("DELETE FROM USERRIGHT WHERE UR_ID = :OLD_UR_ID"));
    rights.SetSequence(QStringLiteral("USERRIGHT_SEQ"));
    rights.SetSequenceField(QStringLiteral("UR_ID"));
    rights.SetSequenceMode(TFIBDataSet::OnPost);
    // The :UG_ID parameter of the select is filled from the current record of groups, so the rows
    // follow the chosen group.
    rights.SetDataSource(&groups);
    rights.Loaded();
}

QHash<int, int> GroupRightBits(TDataSet &rights)
{
    QHash<int, int> bits;
    if (!rights.Active())
        return bits;
    const TField &job = rights.FieldByName(QStringLiteral("JOB_ID"));
    const TField &data = rights.FieldByName(QStringLiteral("UR_DATA"));
    // Should a JOB_ID occur twice, the later row wins, as insert replaces the earlier value.
    for (int row = 0; row < rights.RecordCount(); ++row)
        bits.insert(rights.ValueAt(row, job).toInt(), rights.ValueAt(row, data).toInt());
    return bits;
}
