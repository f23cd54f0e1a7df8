#pragma once

#include "CountTerminal.h"

#include <documents/model/StockCount.h>

#include <framework/recordforms/GenDbForm.h>

#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QPushButton;
class TDataSet;
class TFDBGrid;
class TFIBDataSet;
class TFormRegistry;

// "Απογραφή ειδών (έναρξης χρήσης)": the opening stock count of the working fiscal
// year, the ITEMPTOTAL rows of type 0 in its opening period. The list shows the
// counted rows; a listed row's value is changed on the record page and a delete
// removes exactly that row. A new count is entered in the entry grid (PanDetail),
// one row per barcode, whose quantities and values add to what the counted
// warehouse already holds for that barcode when the count is saved. Files and
// terminals are read into the entry grid; the bulk actions work on one warehouse.
class TStockInventoryForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TStockInventoryForm(QWidget *parent = nullptr);
    ~TStockInventoryForm() override;

    int OpeningPeriod() const { return m_openingPeriod; }
    // The counted warehouse: the local one, or the one picked when there are several.
    int Warehouse = 1;
    // Asks for the counted warehouse when the database has more than one; a cancelled
    // pick keeps the local warehouse.
    void ChooseWarehouse();

    void ImportFromFile();
    // The lines of a count file (or a terminal's) into the entry grid, a new count
    // started first when none is being entered; the failed lines go to the error
    // list and to the error file.
    void ImportLines(const QStringList &lines, const QString &errorFileName);
    void ImportFromTerminal();
    void ImportFromStore();
    // "Σφάλματα": the error list of the last import.
    void ShowErrors();
    // "Μηδενισμός απογραφής", "Μηδενισμός αξιών", "Υπολογισμός Αξιών".
    void DeleteCount();
    void ZeroValues();
    void ComputeValues();

    // The list of counted rows and the entry buffer of a new count.
    TFIBDataSet *StockFDS;
    TFIBDataSet *EntryFDS;
    TDataSource *EntrySource;
    QWidget *PanDetail;
    TFDBGrid *EntryGrid;
    QPushButton *BtnErrors;
    QAction *ActImportFile;
    QAction *ActImportTerminal;
    QAction *ActImportStore;
    QAction *ActDeleteCount;
    QAction *ActZeroValues;
    QAction *ActComputeValues;
    // The error rows of the last import (barcode, quantity, reason).
    QList<TStockCountError> Errors;

    // Replaceable for tests: the pick list over the warehouses (true: the current
    // row was picked) and the tick list of a terminal's documents.
    std::function<bool(TDataSet &warehouses)> PickWarehouse;
    TTerminalDocumentChooser ChooseDocuments;

private:
    void BuildList();
    void BuildRecordPage();
    void BuildEntryGrid();
    void BuildMenus();
    void barcodeChanged();
    void quantChanged();
    void valueChanged();
    void priceChanged();
    // A new count is under way, started when needed; false when it could not start.
    bool EntryStarted();
    // Asks, asks for the warehouse, runs the action in the window's transaction,
    // commits retaining and reads the list again.
    template <typename Action>
    void bulk(const QString &question, Action action);
    void ReadList();

    int m_openingPeriod = 0;
    bool m_calculating = false;
    bool m_importing = false;
};

void RegisterStockInventoryForms(TFormRegistry &registry);
