#pragma once

#include "RightsTree.h"

#include <framework/recordforms/GenDbForm.h>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TDBEdit;
class TFIBDataSet;

// "Ομάδες Χρηστών - Δικαιώματα": the names of the operator groups above 0 and,
// per group, the main menu as a tree in which each command can be hidden or
// limited. Groups are only renamed here; rights rows are kept while a bit is set.
class TUserGroupRights final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TUserGroupRights(QWidget *parent = nullptr);
    ~TUserGroupRights() override;

    // The main menu's actions the tree is built from; unset: the main window's menu bar.
    std::function<QList<QAction *>()> MenuActions;

    // Rebuilds the tree for the current group from its rights rows.
    void LoadParams();
    void TreeViewClick();
    void TreeViewDblClick();
    // A right box was clicked: its bit follows the box (checked: granted).
    void ChkBoxClick(QCheckBox *box);
    void MenuEnableNodeClick();
    void MenuFullExpandClick();
    void MenuRightsExpandClick();
    // The selected node's bits into the group's USERRIGHT row; the form is modified.
    void StoreNodeRight();

    TRightsTree &Rights() { return m_rights; }

    TFIBDataSet *UserGroupFDS;
    TFIBDataSet *UserRightFDS;
    TDBEdit *DescEdt;
    QTreeWidget *TreeView;
    QLabel *NodeLbl;
    QCheckBox *ChkEnable;
    QCheckBox *ChkInsert;
    QCheckBox *ChkEdit;
    QCheckBox *ChkDelete;
    QCheckBox *ChkView;
    QMenu *TreeMenu;

protected:
    void FormCreate() override;

private:
    QList<QPair<QCheckBox *, int>> Boxes() const;
    void ShowNodeBoxes(QTreeWidgetItem *node);
    // A command whose rights the tree may change for a group (not the supervisor's own).
    static bool Changeable(const QTreeWidgetItem *node);
    void ToggleHide(QTreeWidgetItem *node);

    TRightsTree m_rights;
};
