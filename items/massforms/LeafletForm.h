#pragma once

#include "LeafletWorkbook.h"

#include <framework/recordforms/DPForm.h>
#include <items/masstools/LeafletFile.h>

#include <QStringList>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QMenu;
class TDataSource;
class TFDBGrid;
class TFIBDataSet;
class TField;

// "Διαχείριση Φυλλαδίου": the offers leaflets beside the leaflet's record. A
// leaflet is a code, a description and a period; its offers are the price rows
// with exactly its dates, a cached detail that the record cycle stores with the
// leaflet in one save (and deletes with it). Offers are typed (a barcode, code or
// short description looked up in the regular price rows), imported (the leaflet's
// text file, workbooks, terminals), exported to the text file and printed as
// labels with the offer or the regular price.
class TProspectusForm final : public T_DualParamForm
{
    Q_OBJECT
public:
    explicit TProspectusForm(QWidget *parent = nullptr);
    ~TProspectusForm() override;

    // Lines of the leaflet file into the window: with a header line a new leaflet.
    void ImportProspectusLines(const QStringList &lines, QChar separator, bool linesOnly);
    void ImportFile(const QString &fileName);
    bool ExportFile(const QString &fileName);
    void ImportWorkbook(const QString &fileName, const TLeafletLayout &layout);
    // The offer rows as they stand in the window, every one read.
    QList<QVariantMap> OfferRows();
    // The leaflet of the current record.
    TLeafletHeader Header() const;
    // "Εκτύπωση Ετικετών με τιμή προσφοράς" / "... λιανικής".
    void PrintOfferLabels(bool regularPrice);
    // "Διαγραφή εγγραφής": only the offers of a leaflet not stored yet.
    void MenuDeleteDetailClick() override;

    TFIBDataSet *ProspectusFDS;
    // The offer rows of the current leaflet.
    TFIBDataSet *ItemPriceFDS;
    // The look-up list of typed offers: the regular price rows in force today.
    TFIBDataSet *ItemFDS;
    TDataSource *ItemPriceSource;
    TFDBGrid *GridDetail;
    QCheckBox *CommonPrice;
    QMenu *ExcelMenu;
    std::function<QString()> ChooseFile;
    std::function<QString(const QString &proposed)> ChooseSaveFile;
    std::function<QString()> ChooseWorkbook;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void AddExcelLayoutMenus();
    void AddOfferRow(const QVariantMap &row);
    void SetDefaultValues(TDataSet &dataSet);
    void CheckDate(TField &field, const char *leafletField);
    bool Editing() const;
};
