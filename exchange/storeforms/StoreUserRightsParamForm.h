#pragma once

#include <framework/recordforms/DPForm.h>

#include <QList>
#include <QPair>
#include <QSet>

class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TDBEdit;
class TFIBDataSet;

// The handheld functions of the store server, one right id (JOB_ID) each; the
// function number JOB_ID - 200 is also the type of its store documents.
struct TStoreHandheldFunction
{
    int JobId;
    const char *Text;
};
const QList<TStoreHandheldFunction> &StoreHandheldFunctions();

// "Ομάδες Χρηστών - Δικαιώματα" of the handhelds: per operator group (group 0
// is not listed and keeps its rights) which handheld functions are allowed and
// with which operations. A set bit of UR_DATA denies; the login of the store
// server sends the rows to the handheld.
class TStoreUserRightsParamForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TStoreUserRightsParamForm(QWidget *parent = nullptr);
    ~TStoreUserRightsParamForm() override;

    // Builds the group's right record on every node of the tree.
    void LoadParams() override;
    // Shows the boxes of the node, each ticked while its bit is clear.
    void ShowNodeBoxes(QTreeWidgetItem *node);
    // A clicked box: a ticked box clears its bit, a cleared one sets it; then the
    // group's row of the function is kept in step.
    void SetRightBit(QCheckBox *box);

    TFIBDataSet *UserGroupFDS;
    TFIBDataSet *UserRightFDS;
    TDBEdit *DescEdt;
    QTreeWidget *TreeView;
    QLabel *NodeLbl;
    QCheckBox *ChkActive;
    QCheckBox *ChkInsert;
    QCheckBox *ChkUpdate;
    QCheckBox *ChkDelete;
    QCheckBox *ChkSelect;
    QCheckBox *ChkPrint;

private:
    QList<QPair<QCheckBox *, int>> boxes() const;

    QTreeWidgetItem *m_root;
    // The functions whose row was appended since the group was loaded.
    QSet<int> m_appended;
};
