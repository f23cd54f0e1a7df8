#pragma once

#include "MacroHelp.h"

#include <framework/recordforms/AuxForm.h>
#include <framework/recordforms/GenDbForm.h>

#include <QHash>

#include <optional>

class QKeyEvent;
class TDBMemo;
class TFIBDataSet;
class TField;

// "Virtual Keys": the virtual keys of the sales window (VKEY) with their
// descriptions and macros. Keys are neither added nor deleted; a macro is
// taken only when the evaluator accepts it. F2 and F4 in the macro editor
// insert a function or a command at the caret.
class TMacroFunctionForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TMacroFunctionForm(QWidget *parent = nullptr);
    ~TMacroFunctionForm() override;

    // OnValidate of VK_DATA: "... στη θέση n" for a macro the evaluator refuses.
    void DataValidate(TField &field);
    // F2 (functions) or F4 (commands) in the macro editor; true when the key was one of them.
    bool DataKeyDown(int windowsCode);
    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;

    TFIBDataSet *VKeyFDS;
    TDBMemo *DataMemo;
    TMacroHelpList HelpList;

private:
    // Per VK_ID the names of the keys mapped to it in POSKEY (column PK_KEYS).
    QHash<int, QString> ReadMappedKeys() const;
    std::optional<QHash<int, QString>> m_mappedKeys;
};

// "Ειδικές Εργασίες": the special functions of the sales window (POSFUNCTION
// rows of mode 1 and 2). The built-in ones keep their command; the
// programmable ones take any command, F2 and F4 in its cell pick one.
class TPosFunctionForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TPosFunctionForm(QWidget *parent = nullptr);
    ~TPosFunctionForm() override;

    bool CMChildKey(QKeyEvent *event, QWidget *focused) override;
    // Inserts a help text into the command of the current row at the caret.
    void InsertCommandText(const QString &text);
    void MasterAfterScroll(TDataSet &dataSet) override;

    TMacroHelpList HelpList;

protected:
    void FormCreate() override;
};

// "Δικαιώματα Χειριστών POS": per operator group, which special functions its
// operators may run (USERRIGHT rows with JOB_ID = FN_ID). A double click
// switches a right; OK stores it.
class TPOSRightsForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TPOSRightsForm(QWidget *parent = nullptr);
    ~TPOSRightsForm() override;

    // Gives every operator group a right, allowed, for every function that has none.
    void CompleteRights();
    // The double click on a right: 'F' becomes 'T', anything else 'F'.
    void ToggleRight();

    TFIBDataSet *GroupFDS;
    TFIBDataSet *RightsFDS;
    TDBGrid *RightsGrid;

protected:
    void FormShow() override;
};
