#pragma once

#include "PrintDrawnLabel.h"

#include <documents/import/TerminalImport.h>

#include <QDate>

#include <functional>
#include <optional>
#include <utility>

class QDateEdit;
class QLineEdit;
class TFIBDataSet;

// A date field of a parameter record that may stay empty (its lowest date shows blank).
QDateEdit *NewOptionalDateEdit(QWidget *parent);
QDate OptionalDate(const QDateEdit *edit);

// "Εκτύπωση ετικεττών": item and shelf labels (kind 1), always printed from the list.
class TItemPrintLabels : public T_PrintDrawnLabel
{
    Q_OBJECT
public:
    explicit TItemPrintLabels(QWidget *parent = nullptr);
    ~TItemPrintLabels() override;

    // Item labels always print from the list.
    void OkButtonClick() override;
    // "Εισαγωγή ειδών από αρχείο": returns the lines that were not taken.
    QStringList ImportFile(const QString &fileName);
    void ImportFileClick();
    // "Εισαγωγή από Φορ.Τερματικό": handheld order files and store-server documents.
    void ImportTerminalClick();
    void ImportStoreDocumentClick();
    // "Εισαγωγή απο Αγορές".
    void ImportPurchaseClick();

    // Adds a list row for a code with a quantity (and a price when one is given);
    // false when the look-up refused it.
    bool AddListRow(const QString &code, int quantity, const double *price = nullptr);

    TFIBDataSet *ItemSource = nullptr;
    TFIBDataSet *ItemLookup = nullptr;
    QLineEdit *Code1 = nullptr;
    QLineEdit *Code2 = nullptr;
    QLineEdit *Barcode1 = nullptr;
    QLineEdit *Barcode2 = nullptr;
    QDateEdit *ValidDate1 = nullptr;
    QDateEdit *ValidDate2 = nullptr;
    // The file dialog, replaceable in tests.
    std::function<QString()> ChooseFile;

protected:
    void SetPrmValues() override;
    void FormCreate() override;
};

// "Εκτύπωση Καρτών (Loyalty Cards)": loyalty-card labels (kind 2).
class TCardPrintLabels : public T_PrintDrawnLabel
{
    Q_OBJECT
public:
    explicit TCardPrintLabels(QWidget *parent = nullptr);
    ~TCardPrintLabels() override;

    QStringList ImportFile(const QString &fileName);
    void ImportFileClick();

    TFIBDataSet *CardSource = nullptr;
    TFIBDataSet *CardLookup = nullptr;
    QLineEdit *Code1 = nullptr;
    QLineEdit *Code2 = nullptr;
    QDateEdit *ValidDate1 = nullptr;
    QDateEdit *ValidDate2 = nullptr;
    std::function<QString()> ChooseFile;

protected:
    void SetPrmValues() override;
    void FormCreate() override;
};

// The unit price and the unit's name of the current record of an item query
// (IT_IVRATIO and IVR_DESC, from the stored ratio IT_STOREDRATIO).
void CalcItemUnitPrice(TDataSet &items);

// Receives the hand-held terminal's label orders and lets the user pick among
// them; the picked orders in the order chosen, none when nothing came or the
// user cancelled (a failed receive shows its error).
QList<TTerminalOrder> PickTerminalLabelOrders(QWidget *parent);

// Lets the user pick a purchase document of the working fiscal year (only those
// in force when inForceOnly) and answers its lines' barcodes and quantities;
// nothing when the user cancelled.
std::optional<QList<std::pair<QString, double>>> PickPurchaseLabelLines(QWidget *parent, bool inForceOnly);
