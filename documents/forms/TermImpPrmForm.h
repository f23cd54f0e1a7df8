#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QTabWidget;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TFDBGrid;
class TFIBDataSet;
class TLookupDataSet;

// "Παράμετροι Εισαγωγής Παραστατικών": the settings of the terminal and
// store-document line imports (TERM_* keys) and, on the tab "Αντιστοίχιση ΦΠΑ",
// the terminal VAT translation (VATREF rows of source 103), stored with the record.
class TTermImpPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TTermImpPrmForm(QWidget *parent = nullptr);
    ~TTermImpPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;
    void impItCboxClick();
    // The unknown-item settings and the VAT tab follow the check box; the ledger
    // group stays enabled and disabled controls keep their values.
    void EnableItemImportControls();

    QCheckBox *impItCbox;
    TDBLookupComboBox *PrefixCBox;
    TDBEdit *PrefOtherEdt;
    TDBLookupComboBox *ChkFldCBox;
    TDBLookupComboBox *CodePageCBox;
    TDBLookupComboBox *GlGroupCBox;
    TFIBDataSet *VatRefFDS;
    TFIBDataSet *GlGroupFDS;
    TFDBGrid *VatGrid;
    QTabWidget *Pages;
    QWidget *VatTab;
    // Holds the code composition, prefix, check field and code page.
    QWidget *ItemImportBox;

private:
    TLookupDataSet *m_prefixes;
    TLookupDataSet *m_checkFields;
    TLookupDataSet *m_codePages;
};

class TFormRegistry;

// Registers the window under its class name, as the main menu names it.
void RegisterTermImpPrmForm(TFormRegistry &registry);
