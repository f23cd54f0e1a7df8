#pragma once

#include <framework/recordforms/PForm.h>

#include <memory>

class QCheckBox;
class QLineEdit;
class TDBEdit;
class TDBLookupComboBox;
class TFormLists;

// The settings shared by the supplier price-list and offer downloads: the FTP
// row, the file and folder on the server, the column separator, the code page
// and the start-up download, kept in APPINFO under one key prefix ("SUPP_",
// "DISC_").
class TSupplierDownloadParamForm : public T_ParamForm
{
    Q_OBJECT
public:
    TSupplierDownloadParamForm(const QString &prefix, QWidget *parent);
    ~TSupplierDownloadParamForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Shows the one-character edit only while "Άλλο" is chosen.
    void ImpSeparatorClick();
    void RunOnStartupCBoxClick();

    TDBLookupComboBox *FtpCBox;
    TDBLookupComboBox *ImpSeparator;
    TDBEdit *SeparatorChar;
    TDBLookupComboBox *CodePageCBox;
    QCheckBox *RunOnStartupCBox;

protected:
    void FormCreate() override;
    // The form the derived window adds its own rows to.
    class QFormLayout *Rows;
    TFormLists &Lists() { return *m_lists; }
    QString Key(const char *name) const { return m_prefix + QLatin1String(name); }

private:
    QString m_prefix;
    std::unique_ptr<TFormLists> m_lists;
};

// "Παράμετροι τιμοκαταλόγου": the supplier price-list download (SUPP_*).
class TPriceListParamForm final : public TSupplierDownloadParamForm
{
    Q_OBJECT
public:
    explicit TPriceListParamForm(QWidget *parent = nullptr);

    void LoadParams() override;
    void SaveParams() override;

    TDBLookupComboBox *PriceListCBox;
};
