#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The two-list window: available items on the left, chosen items on the right
// in their order, move buttons between them, and an optional "descending" box.
class TMineDualListForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMineDualListForm(QWidget *parent = nullptr);

    // Enables the move buttons by what the two lists hold and select.
    void ListClick();
    void IncBtnClick();
    void IncAllBtnClick();
    void ExclBtnClick();
    void ExclAllBtnClick();
    // Ctrl+Up / Ctrl+Down move the focused item of an unsorted list.
    void MoveFocused(QListWidget *list, int step);

    static QStringList Items(const QListWidget *list);
    static void SetItems(QListWidget *list, const QStringList &items);

    QLabel *SrcLabel;
    QListWidget *SrcList;
    QLabel *DstLabel;
    QListWidget *DstList;
    QPushButton *IncBtn;
    QPushButton *IncAllBtn;
    QPushButton *ExclBtn;
    QPushButton *ExclAllBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void MoveSelected(QListWidget *from, QListWidget *to, bool all);
};

// The window with the "descending" check box at its lower left.
class TMineDualListForm1 final : public TMineDualListForm
{
    Q_OBJECT
public:
    explicit TMineDualListForm1(QWidget *parent = nullptr);

    // Whether the box was not unchecked when the window closed.
    bool IsDesc() const { return m_desc; }
    void done(int result) override;

    QCheckBox *IsDescCheckBox;

private:
    bool m_desc = false;
};

// The two-list chooser as callers use it: set the lists and captions, Execute,
// read the lists back when it answered true.
class TDDualListDialog final
{
public:
    TDDualListDialog();

    // Shows the window modally; on OK List1, List2 and DescChecked take its state.
    bool Execute(QWidget *parent = nullptr);

    QString Title;
    QStringList List1;
    QStringList List2;
    QString Label1Caption;
    QString Label2Caption;
    QString OkBtnCaption;
    QString CancelBtnCaption;
    QString HelpBtnCaption;
    bool ShowHelp = true;
    bool Ctl3D = true;
    bool Sorted = false;
    int HelpContext = 0;
    // Caption of the descending box; empty: the box is hidden.
    QString DescCaption;
    bool DescChecked = false;

    // Runs the prepared window and returns its modal result; exec() unless a test replaces it.
    std::function<int(TMineDualListForm1 &form)> RunForm;
};
