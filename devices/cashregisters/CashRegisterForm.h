#pragma once

#include <framework/recordforms/AuxForm.h>

#include <QVariant>

#include <functional>
#include <map>

class QPushButton;
class TFIBDataSet;
class TLookupDataSet;
class T_FiscalDeviceDM;
class T_ModalForm;
class T_TerminalsDM;

// "Ταμειακές Μηχανές": the cash registers (CR) as a code table with the live
// status of each register's holder. A register working on this computer is
// restarted after Yes when its settings change, and one that stops being this
// computer's is deactivated after Yes; No keeps the row from being stored. A
// row without a holder in the registry gets one after its save.
class TCashRegisterForm final : public T_AuxForm
{
    Q_OBJECT
public:
    explicit TCashRegisterForm(QWidget *parent = nullptr);
    ~TCashRegisterForm() override;

    // "Παράμετροι" and a double click: saves the row, then opens the parameter
    // dialog of its own holder; a row without one is refused with a message.
    void ButtonPrmClick();

    // The registry whose holders the list shows and manages; the program's by default.
    T_TerminalsDM *Registry;
    // Runs a parameter dialog; its modal result.
    std::function<int(T_ModalForm &dialog)> ExecDialog;

    TLookupDataSet *ModelLDS;
    TFIBDataSet *POSSetupFDS;
    QPushButton *ButtonPrm;
    QVariant DefaultGroupId;

protected:
    void FormCreate() override;

private:
    T_FiscalDeviceDM *HolderOfRow(qint32 rowId) const;
    bool CheckRunningDevice(bool deleting);
    void AfterSave(int mode);

    // The rows saved since the last apply, by CR_ID: whether to (re)activate.
    std::map<qint32, bool> m_pending;
    bool m_restart = false;
};
