#pragma once

#include "MassImportSources.h"

#include <framework/recordforms/GenDbForm.h>
#include <items/masstools/MassListFilter.h>

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;
class TDataSource;
class TDBGrid;
class TFIBDataSet;
class TField;

// The working screen shared by the mass sale-price change and the mass item
// change: a record form with its tool bar hidden over a one-row dummy master
// (DUAL) and a list of price rows built by filters (ranges, description and the
// further filters) or from barcode lines (typed, a text file, a portable terminal
// or a store-terminal document), exported or cleared; the derived window applies
// its changes to the listed rows. A code, barcode, description or price id typed
// in the list is resolved by the record engine's look-up in Item1FDS (several
// matches open the pick list). The list is never stored.
class TMassListForm : public T_GenDbForm
{
    Q_OBJECT
public:
    TMassListForm(QWidget *parent, bool withItemType);
    ~TMassListForm() override;

    TMassListFilter Filter() const;
    // Built from lines at least once: OK needs no filter.
    bool ListMode() const { return m_listMode; }
    // Rebuilds the list from the filters (a typed filter left empty does nothing).
    void ApplyListFilters();
    // Lines of barcodes into the list: list mode, the question "Έλεγχος πολλαπλών
    // Barcode;", the rows, and the errors offered at the end.
    void ImportBarcodeLines(const QStringList &lines);
    void ImportFile(const QString &fileName);
    // "Εξαγωγή σε Αρχείο": the barcodes of the list, one per line; false when it
    // could not be written (the error was shown).
    bool ExportFile(const QString &fileName);
    void ImportTerminal();
    void ImportStoreTerminal();
    // "Διαγραφή Λίστας Εγγραφών" after the confirmation; list mode stays.
    void ClearList();
    void DeleteRow();
    // The listed rows with an item, each as its columns by name.
    QList<QVariantMap> ListedRows();

    // The window's transaction: the list, the choices and the apply run.
    fb::Transaction &Transaction() const { return IBTransaction(); }
    // The one-row dummy master.
    TFIBDataSet *MasterFDS;
    TFIBDataSet *ItemFDS;
    // The look-up list of typed values: the current price rows, or every row
    // after "Έλεγχος πολλαπλών Barcode;" was answered Yes.
    TFIBDataSet *Item1FDS;
    TDataSource *ItemSource;
    TDBGrid *Grid;
    QLineEdit *Code1;
    QLineEdit *Code2;
    QLineEdit *Barcode1;
    QLineEdit *Barcode2;
    QLineEdit *Desc;
    QPushButton *BtnFilters;
    QWidget *FiltersPanel;
    std::array<TChoicePair, 4> Features;
    TChoicePair Vat;
    TChoicePair Department;
    TChoicePair ItemType;
    TChoicePair PriceList;
    QMenu *GridMenu;
    // The open and save dialogs, replaceable in tests.
    std::function<QString()> ChooseFile;
    std::function<QString()> ChooseSaveFile;

protected:
    void FormCreate() override;
    // The list statement with "/*FLT1*/" and the parameters it needs.
    virtual QString ListSql() const = 0;
    virtual void SetListParams() {}
    // Reopens the list on a condition.
    void OpenList(const QString &condition);
    // Cancels a pending row that holds no item.
    void DropEmptyRow();
    QVBoxLayout *MainLayout;

private:
    void LookUpTyped(TField &field);
    void CopyLookedUpRow(TField &field);
    void AppendLookupRow(const QVariantMap &row);
    void SetLookupRows(bool allRows);
    TField *m_lookedUp = nullptr;
    bool m_withItemType;
    bool m_listMode = false;
    bool m_filling = false;
    bool m_allRows = false;
    QString m_condition;
};
