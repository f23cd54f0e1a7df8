#pragma once

#include <tax/mydata/TaxRegistry.h>

#include <core/forms/ModlFrm.h>
#include <framework/recordforms/PForm.h>

class QLineEdit;
class QListWidget;
class TDBEdit;
struct TTaxRegistryEntry;

// "Βασικά στοιχεία μητρώου επιχείρησης": the registry's answer for a VAT number,
// read-only, for the caller to accept (OK, modal result 1). The caller fills
// Request and AFMEdit, runs LookupAFM, and shows the dialog unless Response
// carries an error code or the call failed.
class TAFMInfoForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TAFMInfoForm(QWidget *parent = nullptr);
    ~TAFMInfoForm() override;

    // One registry call for Request.AfmCalledFor; false when the call failed
    // (Failure says why; Response stays empty). A refusal returns true with
    // Response.ErrorCode set.
    bool LookupAFM();
    // A failed call or a refusal as the single-account callers show it in their
    // warning: the error code, CR LF and the description; empty for an answer.
    QString RefusalText() const;

    TRequestInfo Request;
    TResponseInfo Response;
    QStringList Activities;
    QString Failure;

    QLineEdit *AFMEdit;
    QLineEdit *DOYCodeEdit;
    QLineEdit *DOYDescEdit;
    QLineEdit *CategoryEdit;
    QLineEdit *VatCodeEdit;
    QLineEdit *NameEdit;
    QLineEdit *TitleEdit;
    QLineEdit *AddressEdit;
    QLineEdit *AddressNoEdit;
    QLineEdit *ZipCodeEdit;
    QLineEdit *RegionEdit;
    QLineEdit *ActiveEdit;
    QLineEdit *StatusDescEdit;
    QListWidget *ListBox1;

protected:
    void FormShow() override;

private:
    bool m_called = false;
};

// "Παράμετροι αναζήτησης στοιχείων επιχειρήσεων": the registry's credentials
// AFMINFO_AFM, AFMINFO_USERNAME and AFMINFO_PASSWORD (kept scrambled, typed in a
// masked edit).
class TAFMInfoParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TAFMInfoParamForm(QWidget *parent = nullptr);
    ~TAFMInfoParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    TDBEdit *AfmEdit;
    TDBEdit *UserEdit;
    TDBEdit *PasswordEdit;
};

// The registry's request for a VAT number with the credentials of the settings.
TRequestInfo AfmRequestFromSettings(const QString &afmCalledFor);
// The look-up as the party cards' hook gives it: a failed call answers with the
// error code "999" and the reason.
TTaxRegistryEntry TaxRegistryEntryOf(const TAfmLookupResult &lookup);

// Fills the party cards' registry hooks (the look-up and its dialog).
void InstallTaxRegistryHooks();
