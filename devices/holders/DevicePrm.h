#pragma once

#include <core/forms/ModlFrm.h>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class T_TerminalDeviceDM;

// The parameter dialog of a terminal device: the model, the computer the
// device is bound to, and the save and re-activation of the device. The
// per-model dialogs derive from it and edit the device's settings too.
class T_DevicePrm : public T_ModalForm
{
    Q_OBJECT
public:
    explicit T_DevicePrm(QWidget *parent = nullptr);

    // The holder being edited; set by the caller before the dialog is shown.
    T_TerminalDeviceDM *Device = nullptr;

    // Takes the model's default settings (asking first while the device is
    // active); false when the user keeps the current ones.
    virtual bool SetDefaultParams();
    virtual void LoadParams();
    // Whether the edited settings differ from the holder's; with apply set
    // they go into the holder.
    virtual bool PCNameChanged(bool apply);
    virtual void AfterSave();
    virtual void BeforeReactivate();
    virtual void ApplyParams();

    void BtnOkClick();
    void BtnDefaultPrmClick();
    void BtnApplyClick();
    void CurrentPCClick();
    void PcNameExit();

    QTabWidget *PageControl;
    QWidget *DataPage;
    QLineEdit *DeviceType;
    QPushButton *BtnDefaultPrm;
    QLineEdit *PCName;
    QCheckBox *CurrentPC;
    QPushButton *BtnApply;

protected:
    void FormShow() override;
    // The change question of an active device; true when the user goes on.
    bool ConfirmChange();
};
