#pragma once

#include <framework/recordforms/DPForm.h>

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TFIBDataSet;
class TFormLists;

// Opens the item form modally on the item of a barcode.
void OpenItemOfBarcode(const QString &barcode);

// "Ομάδες ειδών": the mix-and-match item groups (GIFTGROUP) with their member
// items (barcode and offer price) and member item categories (GIFTITEM), and the
// barcode import and export of the items.
class TGiftGroupForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TGiftGroupForm(QWidget *parent = nullptr);
    ~TGiftGroupForm() override;

    void NewItemClick();
    void DeleteItemClick();
    void NewFeatureClick();
    void DeleteFeatureClick();
    // "Εισαγωγή από αρχείο": PickImportFile, then ImportLines.
    void ImportFileClick();
    // Appends the known barcodes of the lines with their offer prices; the others
    // go to the error list. Returns the rows added.
    int ImportLines(const QStringList &lines);
    // "Εξαγωγή σε αρχείο": PickExportFile with "Mix-Match (" + GG_DESC + ").txt".
    void ExportFileClick();
    // The two "Εισαγωγή από Φορητό Τερματικό" entries.
    void ImportTerminalClick();
    void ImportStoreClick();

    TFIBDataSet *GiftGroupFDS;
    TFIBDataSet *GiftItemFDS;
    TFIBDataSet *GiftFeatureFDS;
    TDataSource *GiftItemSource;
    TDataSource *GiftFeatureSource;
    TDBGrid *GridItems;
    TDBGrid *GridFeatures;

    std::function<QString(QWidget *parent)> PickImportFile;
    std::function<QString(QWidget *parent, const QString &proposed)> PickExportFile;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFormLists> m_lists;
    QHash<int, QString> m_tableNames;
    QHash<int, int> m_featureTables;
};

// "Προσφορές / Δώρα (Mix & Match)": the rules (GIFT), newest first and greyed
// when not valid today, with the groups and quantities each asks for
// (GIFTDETAIL). The value field's label and format follow the type.
class TGiftForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TGiftForm(QWidget *parent = nullptr);
    ~TGiftForm() override;

    void LoadParams() override;
    // "Ομάδα Δώρου" for types 3 and 4, the value field hidden for type 8, its label
    // and format by the type.
    void ShowType();
    void NewDetailClick();
    void DeleteDetailClick();
    // "Ομάδες": the group window, modal.
    void GroupsClick();

    TFIBDataSet *GiftFDS;
    TFIBDataSet *GiftDetailFDS;
    TDataSource *GiftDetailSource;
    TDBGrid *GridDetail;
    QLabel *LblValue;
    TDBEdit *EdValue;
    QLabel *LblGiftGroup;
    TDBLookupComboBox *CbGiftGroup;
    QPushButton *BtnGroups;

protected:
    void FormCreate() override;

private:
    std::unique_ptr<TFormLists> m_lists;
};
