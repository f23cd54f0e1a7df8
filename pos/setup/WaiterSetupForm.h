#pragma once

#include "PosSetTouchKeyForm.h"

#include <framework/recordforms/DPForm.h>

#include <QList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSource;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Ομάδες - Παράμετροι Φορητών Τερματικών Εστίασης": the waiter-terminal groups
// (POSSETUP rows with PS_TYPE 1) and their touch-key menus: pages of 15 keys in
// numbered menus, edited with the touch-key editor, filled from items, cleared,
// saved to and loaded from a touch-key file. The keys are written at once on a
// transaction of their own. Deleting a group deletes its keys with it, in one
// transaction.
class TWaiterSetupForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TWaiterSetupForm(QWidget *parent = nullptr);
    ~TWaiterSetupForm() override;

    void LoadParams() override;

    int Page() const { return m_page; }
    int Menu() const { return m_menu; }
    // The current group's PS_ID; 0 without one.
    int Group() const;
    void SetPage(int page);
    void SetMenu(int menu);
    // The "..." buttons: InputNumber, a number of 0 or more taken.
    void PageNumberClick();
    void MenuNumberClick();
    // Opens on-screen key button (0 to 14) in the touch-key editor.
    void KeyClick(int button);
    // "Δημιουργία" over the barcode range of EdFrom and EdTo.
    void FillClick();
    // "Καθ. Μενού" and "Καθαρισμός".
    void ClearMenuClick();
    void ClearAllClick();
    // The file buttons.
    void SaveFileClick();
    void LoadFileClick();
    // Redraws the 15 key buttons.
    void DrawKeys();

    TFIBDataSet *GroupFDS;
    TFIBDataSet *KeyFDS;
    TDataSource *KeySource;
    QList<QPushButton *> KeyButtons;
    QLabel *LblKeys;
    QLabel *LblMenu;
    QLabel *LblType;
    QLineEdit *EdFrom;
    QLineEdit *EdTo;
    QPushButton *BtnDefaults;

    // Replaceable dialogs: the touch-key editor's run, the file dialogs (Qt filter)
    // and the number question (caption, prompt; nothing when cancelled).
    std::function<int(TPosSetTouchKeyForm &editor)> RunKeyEditor;
    std::function<QString(const QString &filter)> PickOpenFile;
    std::function<QString(const QString &filter)> PickSaveFile;
    std::function<std::optional<int>(const QString &caption, const QString &prompt)> InputNumber;

protected:
    void FormCreate() override;

private:
    bool Commit();
    QWidget *BuildTouchPage();

    std::unique_ptr<fb::Transaction> m_keys;
    TTouchKeyTemplate m_template;
    bool m_apply = false;
    int m_page = 0;
    int m_menu = 0;
};
