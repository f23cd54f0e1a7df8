#pragma once

#include <framework/recordforms/DPForm.h>

#include <memory>

class QCheckBox;
class QLabel;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TFIBDataSet;
class TFormLists;

// "Παροχές Επαναληπτικής Παρουσίας": the presents that collected loyalty points
// turn into (PRESENT), newest first, those not valid today in grey. The
// summary "Τύπος / Λογική" follows every change; "Αξία" shows for the discount
// modes, "Κείμενο" for the coupon. PR_REFUSED is kept on a hidden box.
class TPresentForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TPresentForm(QWidget *parent = nullptr);
    ~TPresentForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // The summary and the fields the mode shows.
    void ShowRule();

    TFIBDataSet *PresentFDS;
    QLabel *LblSummary;
    QLabel *LblValue;
    TDBEdit *EdValue;
    QLabel *LblComment;
    TDBMemo *MemComment;
    TDBLookupComboBox *CbType;
    TDBLookupComboBox *CbMode;
    QCheckBox *ChkRefused;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFormLists> m_lists;
};
