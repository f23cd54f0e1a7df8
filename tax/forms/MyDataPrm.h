#pragma once

#include <framework/recordforms/FormLists.h>
#include <framework/recordforms/PForm.h>

class QCheckBox;
class QPushButton;
class QTabWidget;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDataSource;
class TdxMemData;

// "Παράμετροι - Ηλεκτρονικά Βιβλία ΑΑΔΕ": the platform's settings (user, key,
// address, schema files, start date, the close-time check), the computers
// allowed to send and the expense classification defaults the received-invoice
// windows propose. The key is stored scrambled and shown masked.
class TMyDataParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TMyDataParamForm(QWidget *parent = nullptr);
    ~TMyDataParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // "+": this computer's name into the list.
    void AddPcClick();
    // The comma text of the computer list, in order.
    QString PcListText() const;
    // Leaving the computer list: a changed list marks the window modified.
    void PcListExit();
    // "Δοκιμή σύνδεσης" with the values on the window; the text shown.
    QString TestConnectionClick();

    QTabWidget *Pages;
    TDBEdit *UserEdit;
    TDBEdit *KeyEdit;
    TDBEdit *UrlEdit;
    TDBDateEdit *DocDateEdit;
    QCheckBox *CheckOnCloseBox;
    TdxMemData *PcMDS;
    TDataSource *PcSource;
    TDBGrid *PcGrid;
    QPushButton *BtnAddPc;
    QPushButton *BtnTest;
    // "Χαρακτηρισμός εξόδων": the classification type, VAT classification type
    // and category (MYDATA_EXP_E3TYPE, MYDATA_EXP_VATTYPE, MYDATA_EXP_CATEGORY).
    QWidget *ExpensesPage;
    TDBLookupComboBox *ExpTypePick;
    TDBLookupComboBox *ExpVatTypePick;
    TDBLookupComboBox *ExpCategoryPick;

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFormLists m_lists;
    QString m_pcText;
};
