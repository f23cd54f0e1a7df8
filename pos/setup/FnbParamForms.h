#pragma once

#include <framework/recordforms/SideTableForm.h>

#include <framework/recordforms/PForm.h>

#include <memory>

class QCheckBox;
class QComboBox;
class TDataSet;
class TDBEdit;
class TDBLookupComboBox;
class TFormLists;

// "Παράμετροι Εστίασης": the food-and-beverage module's switch (FNB_ENABLE) and
// the portable terminals' exit code (FNB_LOGOUT_PSW, stored with its default
// when missing). The code is never written to a trace.
class TFnbPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TFnbPrmForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;

    QCheckBox *ChkEnable;
    TDBEdit *EdLogout;
};

// "Παράμετροι ασύρματων τερματικών": the waiter server's port, the computer that
// runs it and the terminal group (WIRELESS_WAITER_PORT, _SERVER, _GROUP).
class TPocketPCPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TPocketPCPrmForm(QWidget *parent = nullptr);
    ~TPocketPCPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // "Τρέχον PC": this computer's name, or a single blank when cleared.
    void CurrentPcClick();

    TDBEdit *EdPort;
    TDBEdit *EdPcName;
    QCheckBox *ChkCurrentPc;
    TDBLookupComboBox *CbGroup;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFormLists> m_lists;
};

// "Παραμετροποίηση Παραγγελιοληψίας": each terminal operator with the seller,
// series and alternative department of his orders (FNB_USERMATCH, one row per
// operator), and the proposed series of FNB_DEFAULT_DOCSER.
class TFnbUserMatchForm final : public TSideTableForm
{
    Q_OBJECT
public:
    explicit TFnbUserMatchForm(QWidget *parent = nullptr);

    QComboBox *CbSeries;
    QCheckBox *ChkSeries;

protected:
    void FormCreate() override;

private:
    void StoreDefaultSeries();
    void SeriesChanged();
    bool m_loading = false;
};
