#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QFormLayout;
class QTabWidget;
class TDBEdit;
class TDBLookupComboBox;
class TFDBGrid;
class TFIBDataSet;
class TLookupDataSet;

// The settings of the document line imports kept in APPINFO: the text-file (and
// FTP) import (TDocImpPrmForm) and the Masoutis document import (TMasImpPrmForm),
// each with its VAT translation (VATREF rows of its source) on the page
// "Αντιστοίχιση ΦΠΑ", stored with the record.
class TDocImpPrmBase : public T_ParamForm
{
    Q_OBJECT
public:
    ~TDocImpPrmBase() override;

    // The unknown-item settings and the VAT page follow "Έλεγχος / Εισαγωγή αγνώστων ειδών".
    virtual void EnableItemImportControls();
    void ItemBoxClick();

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
    // Holds the controls the check box enables.
    QWidget *ItemImportBox;

protected:
    // vatSource: RM_ID of the window's VATREF rows; checkFields: the "Έλεγχος αγν. ειδών με" choices.
    TDocImpPrmBase(int vatSource, const QStringList &checkFields, QWidget *parent);
    void FormCreate() override;
    // Lays out the general page: the check boxes, then the item box rows, then the rest.
    QFormLayout *ItemForm() const { return m_itemForm; }
    QFormLayout *OtherForm() const { return m_otherForm; }
    QWidget *General() const { return m_general; }
    TLookupDataSet *CodePages() const { return m_codePages; }
    // The ledger group from a stored integer (none for 0 and -1), and back.
    void LoadGlGroup(const QString &field, int value);
    int StoredGlGroup(const QString &field) const;

private:
    QWidget *m_general;
    QFormLayout *m_itemForm;
    QFormLayout *m_otherForm;
    TLookupDataSet *m_codePages;
};

// "Παράμετροι Εισαγωγής Παραστατικών" of the text-file import: IMPORT_ITEM,
// CHKFIELD, ITCODE_PREFIX(_OTHER), DOCSEP(_OTHER), IMPDOCCODEPAGE, IMPGLGROUP and
// the FTP variant's IMPFTPFOLDER, IMPFTPFILE, IMPFTPID; VATREF source 100.
class TDocImpPrmForm final : public TDocImpPrmBase
{
    Q_OBJECT
public:
    explicit TDocImpPrmForm(QWidget *parent = nullptr);
    ~TDocImpPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;
    void EnableItemImportControls() override;
    // The one-character edit is shown exactly for separator 4.
    void ApplySeparatorVisibility();

    TDBLookupComboBox *SepCBox;
    TDBEdit *SepOtherEdt;
    TDBLookupComboBox *FtpCBox;
    TFIBDataSet *FtpFDS;

protected:
    void FormCreate() override;
};

// "Παράμετροι Εισαγωγής Παραστατικών" of the Masoutis document import (MAS_* keys,
// VATREF source 102), with the suggested unit and ledger group of new items.
class TMasImpPrmForm final : public TDocImpPrmBase
{
    Q_OBJECT
public:
    explicit TMasImpPrmForm(QWidget *parent = nullptr);
    ~TMasImpPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;

    QCheckBox *PluBox;
    TDBLookupComboBox *UnitCBox;
    TFIBDataSet *UnitFDS;
};
