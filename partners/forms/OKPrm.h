#pragma once

#include <framework/recordforms/PForm.h>

#include <QMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableWidget;

// "Παράμετροι ΟΚ Markets": the OK_* settings of the bridge in APPINFO, the site's
// OK Markets mode, the three code maps of OKREF (VAT, purchase series, stock
// units) and the chain's codes of the payment modes and document series.
class TOKParamForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TOKParamForm(QWidget *parent = nullptr);
    ~TOKParamForm() override;

    void LoadParams() override;
    void SaveParams() override;
    // Any check box: without "Ανανέωση τιμών" the two offer-price boxes are unticked.
    void CheckBarcodeCBoxClick();

    QTabWidget *Pages;
    QLineEdit *ShopNoEdit;
    QComboBox *FtpCombo;
    QLineEdit *FolderEdit;
    QLineEdit *SupplierEdit;
    QComboBox *GroupCombo;
    QComboBox *OrderCombo;
    QCheckBox *MarketsModeBox;
    // The flag boxes by APPINFO key.
    QMap<QString, QCheckBox *> Flags;
    // The OKREF grids of REF_TYPE 1, 2 and 3.
    QTableWidget *RefGrids[3];
    QTableWidget *PayModeGrid;
    QTableWidget *SeriesGrid;
    QLineEdit *GlFolderEdit;
    QLineEdit *CompanyEdit;

    // Adds an empty map row to the grid of REF_TYPE type (1 to 3).
    void NewRefRow(int type);
    void DeleteRefRow(int type);

private:
    void fillRefGrid(int type);
    void fillCombo(QComboBox *combo, const QString &sql, int current, bool dash);
    void saveRefGrid(int type);

    // Per grid, the codes of the rows as they were read (renamed and deleted rows).
    QList<QString> m_readCodes[3];
    bool m_filling = false;
};
