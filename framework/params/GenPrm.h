#pragma once

#include <framework/recordforms/PForm.h>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class TDataSource;
class TDBGrid;
class TdxMemData;
struct TGeneralParams;

// "Παράμετροι Εφαρμογής": decimals, company name and shop number, start hour of
// the statistical day, lock date, VAT calculation, on-line posting, the backup
// question and the cloud sales upload with its computer list.
class TGenPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TGenPrmForm(QWidget *parent = nullptr);
    ~TGenPrmForm() override;

    void LoadParams() override;
    void SaveParams() override;

    QTabWidget *Pages;
    QSpinBox *EdVDecs;
    QSpinBox *EdPDecs;
    QSpinBox *EdCDecs;
    QSpinBox *EdQDecs;
    QSpinBox *EdDDecs;
    QLineEdit *EdCompanyName;
    QLineEdit *EdShopNo;
    QTimeEdit *EdZeroTime;
    QDateEdit *EdLockDate;
    QCheckBox *ChkLockDate;
    QComboBox *CbCalcVat;
    QCheckBox *ChkOnlineUpdate;
    QCheckBox *ChkOnlineUpdateItem;
    QCheckBox *ChkThousandSep;
    QCheckBox *ChkBackup;
    QCheckBox *ChkCloudEnabled;
    QCheckBox *ChkCloudCardEnabled;
    QLineEdit *EdCloudUser;
    QLineEdit *EdCloudKey;
    QLineEdit *EdCloudUrl;
    TdxMemData *PCFDS;
    TDataSource *PCSource;
    TDBGrid *PCGrid;

private:
    void BuildPages();
    void Changed();
    void PcListChanged();
    TGeneralParams Edited() const;
    QStringList PcNames() const;

    // The comma text of the computer list as last loaded or checked.
    QString m_pcText;
};
