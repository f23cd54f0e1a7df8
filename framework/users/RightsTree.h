#pragma once

#include <QHash>
#include <QList>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TDataSource;
class TFIBDataSet;

// The bits of USERRIGHT.UR_DATA: each set bit denies one right to the group.
enum TRightBit {
    RIGHT_HIDE = 1,
    RIGHT_NO_INSERT = 2,
    RIGHT_NO_EDIT = 4,
    RIGHT_NO_DELETE = 8,
    RIGHT_NO_VIEW = 16,
};

// What one node of the rights tree stands for.
struct RightsNodeData
{
    int JOB_ID = 0;   // the menu item's right id (0: a sub-menu without rights)
    int UG_ID = 0;    // the group being edited
    int UR_DATA = 0;  // the group's bits for JOB_ID, 0 when it has no row
};

// The main menu as a tree of commands with one group's rights on each: icon 0
// when nothing is limited, 1 when the command is hidden, 2 when another right is
// denied or a node below is limited.
class TRightsTree final
{
public:
    explicit TRightsTree(QTreeWidget *tree);

    // Right ids above this are program items, never listed.
    static constexpr int MaxRightId = 0x10000000;
    // The right id of a menu action (its "Tag").
    static int ActionTag(const QAction *action);

    // Clears the tree and lists actions under the root "Kestrano", depth first,
    // with the group's bits from rights (JOB_ID -> UR_DATA).
    void BuildRightsTree(const QList<QAction *> &actions, int groupId, const QHash<int, int> &rights);

    static RightsNodeData NodeData(const QTreeWidgetItem *node);
    static void SetNodeData(QTreeWidgetItem *node, const RightsNodeData &data);
    static int NodeIcon(const QTreeWidgetItem *node);
    // The node's icon from its bits and children, then the same for every parent up to the root.
    static void UpdateNodeIcon(QTreeWidgetItem *node);
    // The bit is clear.
    static bool IsRightGranted(const QTreeWidgetItem *node, int bit);
    // Clears (granted) or sets the bit; false when it already had that value.
    static bool SetNodeBit(QTreeWidgetItem *node, int bit, bool granted);
    // An expanded node collapses with all below it, a collapsed one expands with all.
    static void FullExpand(QTreeWidgetItem *node);
    // Collapses the node with all below it, then opens exactly the paths to limited nodes.
    static void ExpandRestricted(QTreeWidgetItem *node);

    QTreeWidgetItem *Root() const { return m_root; }
    // The first node with the right id, nullptr when none.
    QTreeWidgetItem *FindNode(int jobId) const;

private:
    void AddActions(QTreeWidgetItem *parent, const QList<QAction *> &actions, int groupId,
                    const QHash<int, int> &rights);

    QTreeWidget *m_tree;
    QTreeWidgetItem *m_root = nullptr;
};

// Keeps the group's row of USERRIGHT for jobId in rights (a dataset of the
// group's rows; a Firebird dataset whose generator runs on post gives a new
// row its UR_ID at once, so the row can be changed again before a refresh): the bits the group has
// without a row (0; everything for the supervisor's windows, EffectiveRightData) delete the row (with
// keepClearedRow: bits 0 set it to 0), other bits update it or append one. No change when the row already
// holds bits, and no row is appended for the bits of no row.
void StoreRightRow(TDataSet &rights, int groupId, int jobId, int bits, bool keepClearedRow = false);

// Makes rights the USERRIGHT rows of the group current in groups: read by UG_ID,
// stored row by row, new rows numbered from USERRIGHT_SEQ on post.
void SetUpGroupRightRows(TFIBDataSet &rights, TDataSource &groups);
// The bits of each JOB_ID among the rows of an open rights dataset; empty when closed.
QHash<int, int> GroupRightBits(TDataSet &rights);
