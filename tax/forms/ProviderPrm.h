#pragma once

#include <framework/recordforms/PForm.h>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TDBEdit;
class TDBGrid;
class TdxMemData;
class TProvider;

// "Πάροχος ηλεκτρονικής τιμολόγησης": the account of the e-invoicing provider
// (PROVIDER_*), the transmission type, the check of pending documents when the
// program closes and, on "Αποστολή", the computers allowed to send. The
// subscription key and password are kept scrambled and shown masked.
class TProviderParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TProviderParamForm(QWidget *parent = nullptr);
    ~TProviderParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // The credits text of the stored account: description " εως " day/month/year
    // ". Υπ.: " balance; empty without a key or when the look-up fails.
    QString GetCreditsText();
    // "Δοκιμή σύνδεσης" with the stored (not the edited) account.
    void TestBtnClick();
    // "+": this computer's name into the current row, or into a new one when the
    // current row holds a name already.
    void AddComputerClick();
    void NewComputerClick();
    void DeleteComputerClick();
    // The names of the computer list, comma-separated.
    QString ComputerCommaText() const;

    TProvider *Provider() const { return m_provider.get(); }

    QLabel *ProviderLbl;
    QLabel *CreditsLbl;
    TDBEdit *UserNameEdt;
    TDBEdit *KeyEdt;
    TDBEdit *PasswordEdt;
    TDBEdit *UrlEdt;
    TDBEdit *EmailIdEdt;
    TDBEdit *SmsIdEdt;
    QComboBox *TransmissionCmb;
    QCheckBox *CheckOnCloseCBox;
    QPushButton *TestBtn;
    QPushButton *AddComputerBtn;
    TdxMemData *ComputersMDS;
    TDBGrid *ComputersGrid;

protected:
    void FormActivate() override;

private:
    void ComputersExit();

    std::unique_ptr<TProvider> m_provider;
    QString m_computersText;
    bool m_creditsShown = false;
};
