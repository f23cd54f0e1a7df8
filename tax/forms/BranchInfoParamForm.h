#pragma once

#include <framework/recordforms/PForm.h>

#include <functional>

class QPushButton;
class TAFMInfoForm;
class TDBEdit;

// "Στοιχεία καταστήματος": the company identity COMPANY_* in 28 columns; the
// "..." beside the VAT number fills name, title, address and tax office from the
// tax registry. Saving writes every key and reloads the settings cache.
class TBranchInfoParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TBranchInfoParamForm(QWidget *parent = nullptr);
    ~TBranchInfoParamForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // The registry look-up of COMPANYAFM; a refusal or a failed call is a warning
    // and leaves the form as it was.
    void BitBtn2Click();

    // Shows the registry's dialog modally; tests replace it.
    std::function<int(TAFMInfoForm &dialog)> ExecDialog;

    // The edit of a column.
    TDBEdit *Edit(const QString &column) const;
    QPushButton *BitBtn2;

protected:
    void FormShow() override;

private:
    QList<TDBEdit *> m_edits;
};
