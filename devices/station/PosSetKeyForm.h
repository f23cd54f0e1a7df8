#pragma once

#include <core/forms/ModlFrm.h>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TKeyMessageHook;
class TPosSetupForm;

// "Στοιχεία πλήκτρου": the virtual key of one key of a POS group's keyboard,
// on the group form's current POSKEY row. OK answers 1, Cancel 2 and
// "Διακοπή λειτουργίας" 3 (the key loses its mapping). While it is shown any
// key pressed closes it with 2 and is remembered in PressedKey, so that the
// group form opens it again for that key.
class TPosSetKeyForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TPosSetKeyForm(TPosSetupForm &group, QWidget *parent = nullptr);
    ~TPosSetKeyForm() override;

    // The VK_ID chosen; 0 when none is.
    int ChosenKey() const;
    void ChooseKey(int vkId);
    // "Μεταβολή Συνάρτησης": the virtual-key editor on the chosen VKEY row.
    void ChangeFunctionClick();

    QLineEdit *EdKey;
    // "Λειτουργία" (VK_KEY) and "Περιγραφή" (VK_DESC) choose the same VK_ID.
    QComboBox *KeyList;
    QComboBox *DescList;
    QLabel *DataLabel;
    QPushButton *BtnStop;
    QPushButton *BtnChange;
    // The code of a key pressed while the dialog was shown; 0 when none was.
    int PressedKey = 0;
    // Runs the virtual-key editor; exec() unless replaced.
    std::function<int(QDialog &editor)> ExecEditor;

protected:
    void FormShow() override;
    void done(int result) override;

private:
    void fillLists();
    void showData();

    TPosSetupForm &m_group;
    std::unique_ptr<TKeyMessageHook> m_hook;
};
