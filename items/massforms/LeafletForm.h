#pragma once

#include "LeafletWorkbook.h"

#include <core/db/fbtransaction.h>
#include <core/forms/BForm.h>
#include <items/masstools/LeafletFile.h>

#include <QStringList>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TFIBDataSet;
class TField;

// "Διαχείριση Φυλλαδίου": the offers leaflets. A leaflet is a code, a description
// and a period; its offers are the price rows with exactly its dates. Offers are
// typed, imported (the leaflet's text file, workbooks, terminals), exported to the
// text file and printed as labels with the offer or the regular price; the rows
// are stored with the leaflet when it is saved.
class TProspectusForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TProspectusForm(QWidget *parent = nullptr);
    ~TProspectusForm() override;

    // A new, empty leaflet.
    void NewLeaflet();
    // Shows the leaflet that is current in the list with its offers.
    void ShowCurrentLeaflet();
    // Stores the leaflet and its offers; false (error shown) when refused.
    bool SaveLeafletClick();
    // Lines of the leaflet file into the window: with a header line a new leaflet.
    void ImportProspectusLines(const QStringList &lines, QChar separator, bool linesOnly);
    void ImportFile(const QString &fileName);
    bool ExportFile(const QString &fileName);
    void ImportWorkbook(const QString &fileName, const TLeafletLayout &layout);
    // The offer rows as they stand in the window.
    QList<QVariantMap> OfferRows() const;
    TLeafletHeader Header() const;
    // "Εκτύπωση Ετικετών με τιμή προσφοράς" / "... λιανικής".
    void PrintOfferLabels(bool regularPrice);

    TFIBDataSet *ProspectusFDS;
    TDataSource *ProspectusSource;
    TDBGrid *ProspectusGrid;
    QLineEdit *EdCode;
    QLineEdit *EdDesc;
    QDateEdit *EdStart;
    QDateEdit *EdEnd;
    QCheckBox *CommonPrice;
    TdxMemData *ItemPriceMDS;
    TDataSource *ItemPriceSource;
    TDBGrid *GridDetail;
    QMenu *GridMenu;
    QMenu *ExcelMenu;
    fb::Transaction Transaction;
    std::function<QString()> ChooseFile;
    std::function<QString(const QString &proposed)> ChooseSaveFile;
    std::function<QString()> ChooseWorkbook;

protected:
    void FormCreate() override;

private:
    void AddExcelLayoutMenus();
    void AddOfferRow(const QVariantMap &row);
    void CheckDate(TField &field, bool start);
    void LookUpBarcode(TField &field);
    int m_prsId = 0;   // 0 while a new leaflet is being entered
    bool m_filling = false;
};
