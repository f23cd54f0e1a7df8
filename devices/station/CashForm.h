#pragma once

#include <core/forms/ModlFrm.h>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TDataSource;
class TdxMemData;
class TLookupDataSet;
class T_FiscalDeviceDM;

// "Παράμετροι Ταμειακού Συστήματος": the base of every fiscal device parameter
// dialog. It binds the device to a computer, shows its model, carries the VAT
// and department tables for its descendants and runs the acceptance: store the
// edits in the holder, write the holder's row and activate the device again.
// The caller sets Device, shows the dialog modally and frees it; the dialog
// never owns the holder.
class T_CashForm : public T_ModalForm
{
    Q_OBJECT
public:
    // departmentNameLength: the length of DepDesc (39 here, 19 in the station set-up form).
    explicit T_CashForm(QWidget *parent = nullptr, int departmentNameLength = 39);
    ~T_CashForm() override;

    // The holder being edited; set by the caller before the dialog is shown.
    T_FiscalDeviceDM *Device = nullptr;

    // Puts the model's default settings into the holder (asking first while the
    // device is open or activated); false when the user keeps the current ones.
    virtual bool SetDefault();
    // Shows the holder's settings in the controls.
    virtual void LoadParams();
    // Whether the controls differ from the holder; with store set they go into it.
    virtual bool StoreParams(bool store);
    // Follow the live device while the dialog is open; nothing here.
    virtual void StartMonitor();
    virtual void StopMonitor();
    // Applies without closing; nothing here.
    virtual void ApplyParams();

    // The acceptance sequence of OK.
    void BtnOkClick();
    void BtnApplyClick();
    void BtnDefaultPrmClick();
    void CurrentPCClick();
    void PCNameExit();

    QTabWidget *PageControl;
    QWidget *TabData;
    QLineEdit *DeviceType;
    QPushButton *BtnDefaultPrm;
    QGroupBox *BottomPanel;
    QLineEdit *PCName;
    QCheckBox *CurrentPC;
    QPushButton *BtnApply;
    // VAT categories (VatCode, VatData), sorted by VatCode.
    TdxMemData *VatMDS;
    // Departments (DepCode, DepDesc, DepVat, DepDef and the look-ups DepVatData,
    // DepDefault), sorted by DepCode.
    TdxMemData *DepMDS;
    TLookupDataSet *YesNoLDS;
    TDataSource *VatSource;
    TDataSource *DepSource;

protected:
    void FormShow() override;
    // The layout of TabData: the model panel first, the computer panel and a stretch last.
    QVBoxLayout *TabDataLayout;
    // The change question of a working device; true when the user answers Yes.
    bool ConfirmChange(bool withCancel);
    // The holder is open (status 1) or activated (status 3).
    bool DeviceOpen() const;

private:
    void renumberVatRows();
    bool m_renumbering = false;
};
