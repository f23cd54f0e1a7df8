#pragma once

#include <partners/okmarkets/OkLabelLists.h>

#include <core/forms/ModlFrm.h>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace fb {
class Transaction;
}

// "Εκτύπωση ετικετών ΟΚ Markets": after an item import, four lists of the
// imported price rows (new, changed, in-store, leaflet) whose rows the user marks,
// then printer, item-label form and copies; one label per copy and marked row.
class TOKPrintItemWizard final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TOKPrintItemWizard(QWidget *parent = nullptr);
    ~TOKPrintItemWizard() override;

    // Reads the four lists from TMP_OK_ITEMS; their row counts.
    void OpenLists();
    int RowCount(int list) const { return int(Lists[list].size()); }

    void BtnNoClick();  // "Επόμενο"
    void BtnYesClick(); // "Πίσω"
    void UpdatePage();
    void BtnOkClick();  // "Εκτύπωση"
    // The check boxes: "Επιλογή όλων" of each list and "Είδη που έχουν κινηθεί".
    void SelectAllClick(int list);
    void MovedItemsClick();
    // Toggles the mark of a row (the "Εκτύπωση" column's double-click).
    void ToggleMark(int list, int row);

    int Step = 0;
    QList<OkLabelLists::TRow> Lists[4];
    QLabel *Heading;
    QLabel *CountLabel;
    QStackedWidget *Pages;
    QTableWidget *Grids[4];
    QCheckBox *SelectAll[4];
    QCheckBox *MovedItems;
    QComboBox *PrinterCombo;
    QComboBox *FormCombo;
    QSpinBox *Copies;

private:
    void fillGrid(int list);
    void setMark(int list, int row, int mark);

    std::unique_ptr<fb::Transaction> m_transaction;
};

// The wizard after an item import: nothing when its four lists are empty; else
// the preset boxes from OK_PRINT_FILLADIO, OK_PRINT_INSTORE and OK_PRINT_ITEM, the
// question "Εκτύπωση αλλαγών τιμών;" and, on Yes, the wizard.
void PrintPriceChanges(QWidget *parent);
