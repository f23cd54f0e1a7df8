#pragma once

#include <framework/recordforms/SideTableForm.h>

#include <QStringList>

class QAction;
class TFormRegistry;

// "Απογραφή ειδών (έναρξης χρήσης)": the opening stock count of the working fiscal
// year, the ITEMPTOTAL rows of type 0 in its opening period. New rows name a
// barcode, show what is already counted for it in the counted warehouse and add
// their quantity and value to it; a listed row's quantity and value are replaced,
// a delete removes exactly that row. Files are read into the count in one unit;
// the bulk actions work on the counted warehouse, each in one transaction.
class TStockInventoryForm final : public TSideTableForm
{
    Q_OBJECT
public:
    TStockInventoryForm();
    ~TStockInventoryForm() override;

    int OpeningPeriod() const { return m_openingPeriod; }
    // The counted warehouse: the local one.
    int Warehouse = 1;

    void ImportFromFile();
    // The lines of a count file (or a terminal's) under the name the error file
    // takes ("<name>.err").
    void ImportLines(const QStringList &lines, const QString &errorFileName);
    void ImportFromTerminal();
    // "Μηδενισμός απογραφής", "Μηδενισμός αξιών", "Υπολογισμός Αξιών".
    void DeleteCount();
    void ZeroValues();
    void ComputeValues();

    QAction *ActImportFile;
    QAction *ActImportTerminal;
    QAction *ActImportStore;
    QAction *ActDeleteCount;
    QAction *ActZeroValues;
    QAction *ActComputeValues;

private:
    void barcodeChanged();
    void quantChanged();
    void valueChanged();
    void priceChanged();
    // Asks, runs the action in one transaction, commits and reads the list again.
    template <typename Action>
    void bulk(const QString &question, Action action);

    int m_openingPeriod = 0;
    bool m_calculating = false;
};

void RegisterStockInventoryForms(TFormRegistry &registry);
