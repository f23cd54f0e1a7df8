#pragma once

#include <framework/recordforms/DPForm.h>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QTabWidget;
class TDBEdit;
class TDBLookupComboBox;
class TFIBDataSet;
class TLookupDataSet;

// "Παράμετροι Παραγγελιών": the ordering profiles (ORDERPARAM), one per supplier:
// where the supplier's item list comes from, how orders are numbered, and how
// an order file is written and delivered.
class TOrderParamForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TOrderParamForm(QWidget *parent = nullptr);
    ~TOrderParamForm() override;

    void LoadParams() override;
    void SaveParams() override;

    // Visibility rules of the import and export pages.
    void ApplyImportMode();
    void ApplyExportMode();
    void ApplyEmailVisibility();
    void ApplySeparatorVisibility();
    // Appends the placeholder of picker item index to ORP_EXPFILE.
    void AppendPlaceholder(int index);
    // The preview of the file name pattern.
    void RefreshPreview();

    TFIBDataSet *OrderParamFDS;
    TFIBDataSet *SupplierFDS;
    TFIBDataSet *FtpFDS;
    QTabWidget *Pages;
    QCheckBox *AutoBox;
    QCheckBox *EmailSendBox;
    QCheckBox *EmailShowBox;
    TDBLookupComboBox *ImpModeBox;
    TDBLookupComboBox *ImpCodePageBox;
    TDBLookupComboBox *ImpSepBox;
    TDBEdit *ImpSepEdit;
    TDBLookupComboBox *ImpFtpBox;
    TDBLookupComboBox *ExpModeBox;
    TDBLookupComboBox *ExpFileTypeBox;
    TDBLookupComboBox *ExpSepBox;
    TDBEdit *ExpSepEdit;
    TDBLookupComboBox *ExpFtpBox;
    TDBEdit *ExpFileEdit;
    QComboBox *PlaceholderBox;
    QLabel *PreviewLabel;

protected:
    void FormCreate() override;

private:
    void BoxClicked();
    void SetRowVisible(QFormLayout *form, QWidget *field, bool visible);

    QFormLayout *m_import;
    QFormLayout *m_export;
    TDBEdit *m_impFile;
    TDBEdit *m_impFolder;
    TDBEdit *m_expFolder;
    TDBEdit *m_subject;
    TDBEdit *m_receiver;
    TLookupDataSet *m_fileTypes;
};
