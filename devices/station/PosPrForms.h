#pragma once

#include <framework/recordforms/PForm.h>

#include <core/forms/BForm.h>

#include <QList>
#include <QVariant>

#include <functional>

class QComboBox;
class QPushButton;
class QSpinBox;
class T_ModalForm;
class T_TerminalsDM;

// "Παράμετροι Σύνδεσης POS": the station's POS device model, its POS group and
// the menu the sales window starts with (the RETAILCLIENT row), and
// "Παράμετροι", which saves and opens the device's parameter dialog on the
// station's own device.
class TPosPrForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TPosPrForm(QWidget *parent = nullptr);
    ~TPosPrForm() override;

    void LoadParams() override;
    // Writes the row; a group left empty becomes group 1.
    void SaveParams() override;
    void PosTypeChanged();
    void PrmBtnClick();

    // The registry whose station device the dialog edits; the program's by default.
    T_TerminalsDM *Registry;
    // Runs the device's parameter dialog; its modal result.
    std::function<int(T_ModalForm &dialog)> ExecDialog;

    QComboBox *PosType;
    QComboBox *GroupBox;
    QSpinBox *MenuEdit;
    QPushButton *PrmBtn;
    // The models of the list, in its order (code, name).
    QList<QPair<qint32, QString>> Models;
    // The groups of the list, in its order (PS_ID, PS_DESC).
    QList<QPair<qint32, QString>> Groups;

private:
    void changed();

    QVariant m_rowGroup;  // PS_ID of the row as read: the key of its update
    QVariant m_groupLink; // PG_ID, carried unchanged
    bool m_rowExists = false;
    qint32 m_lastType = 0;
    bool m_clearDeviceParams = false;
};

// "Παράμετροι Εφαρμογής Λιανικής POS": the station's POS group and the
// application's touch-panel group (APPINFO "POS_GROUP"), and "Παράμετροι",
// which saves and opens the group form on the chosen group.
class TPosAppPrForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TPosAppPrForm(QWidget *parent = nullptr);
    ~TPosAppPrForm() override;

    // Writes both choices in one transaction; false (rolled back, the form
    // stays open) when that fails.
    bool SaveRows();
    void BtnOkClick();
    void PrmBtnClick();

    // Opens the group form modally on a condition; replaceable for tests.
    std::function<void(const QString &condition)> OpenGroupForm;

    QComboBox *PosGroup;
    QComboBox *TouchGroup;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    QPushButton *PrmBtn;
    QList<QPair<qint32, QString>> PosGroups;
    QList<QPair<qint32, QString>> TouchGroups;

protected:
    void FormCreate() override;

private:
    QVariant m_rowGroup;
};
