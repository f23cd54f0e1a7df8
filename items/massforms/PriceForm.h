#pragma once

#include <core/db/fbtransaction.h>
#include <core/forms/BForm.h>

#include <QStringList>

#include <functional>

class QMenu;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TField;

// "Μαζική μεταβολή τιμών λιανικής": lines of a barcode and its new retail price,
// typed or imported (text file, portable terminal, store terminal). OK writes every
// line into the price row in force today (the running offer, else the regular
// row) with a new version, valid from today, then offers shelf labels.
class TPriceForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TPriceForm(QWidget *parent = nullptr);
    ~TPriceForm() override;

    // The lines of "barcode price" into the list; errors offered at the end.
    void ImportPriceLines(const QStringList &lines);
    void ImportFile(const QString &fileName);
    // Writes the lines; false (error shown, lines kept) when it failed.
    bool SaveLines();

    TdxMemData *ItemPriceFDS;
    TDataSource *PriceSource;
    TDBGrid *PriceGrid;
    QMenu *GridMenu;
    fb::Transaction Transaction;
    std::function<QString()> ChooseFile;

protected:
    void FormCreate() override;

private:
    void LookUpBarcode(TField &field);
    void PrintLabels(const QList<int> &priceRows);
    bool m_silent = false;
};
