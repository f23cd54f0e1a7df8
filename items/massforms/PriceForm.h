#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <QStringList>

#include <functional>

class QMenu;
class TDataSource;
class TDBGrid;
class TFIBDataSet;
class TField;

// "Μαζική μεταβολή τιμών λιανικής": a record form over a one-row dummy master
// (DUAL) whose lines are a barcode and its new retail price, typed or imported
// (text file, portable terminal, store terminal). A typed barcode, code or
// description is resolved by the record engine's look-up in the price rows in
// force today (the running offer, else the regular row). Saving the window (the
// record engine's save) writes every line into its price row with a new version,
// valid from today, then offers shelf labels.
class TPriceForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TPriceForm(QWidget *parent = nullptr);
    ~TPriceForm() override;

    // The lines of "barcode price" into the list; errors offered at the end.
    void ImportPriceLines(const QStringList &lines);
    void ImportFile(const QString &fileName);
    void MenuNewDetailClick() override;
    void MenuDeleteDetailClick() override;

    TFIBDataSet *MasterFDS;
    TFIBDataSet *ItemPriceFDS;
    // The look-up list: the price rows in force today.
    TFIBDataSet *ItemFDS;
    TDataSource *PriceSource;
    TDBGrid *PriceGrid;
    QMenu *GridMenu;
    std::function<QString()> ChooseFile;

protected:
    void FormCreate() override;

private:
    void LookUpLine(TField &field);
    void PrintLabels();
};
