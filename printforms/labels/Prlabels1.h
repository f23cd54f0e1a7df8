#pragma once

#include "LabelLists.h"

#include <core/forms/BForm.h>

#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class TDataSource;
class TDBGrid;
class TdxMemData;
class TField;

// "Εκτύπωση Ετικεττών": the shelf-label list. Barcodes with a number of labels
// each, typed or scanned, filled from selection criteria, price changes, offers
// that end, text files, purchase documents or terminals, and printed through the
// item print forms on a chosen printer. Nothing of the list is stored.
class TPrlabels1 final : public T_BForm
{
    Q_OBJECT
public:
    explicit TPrlabels1(QWidget *parent = nullptr);
    ~TPrlabels1() override;

    // OK: fills the list from the criteria when it is empty, else prints it.
    void BtnOKClick();
    // Fills the list from the criteria, price changes and offers.
    void FillFromCriteria();
    void PrintList();
    // "Εισαγωγή ειδών από αρχείο".
    void ImportFile(const QString &fileName);
    // The handheld order files and the store-server documents.
    void ImportTerminalOrders();
    void ImportStoreDocuments();
    // "Εισαγωγή ειδών από Αγορές".
    void ImportPurchase();
    // "Διαγραφή Λίστας".
    void ClearLists();
    void ErrorBtnClick();

    // Appends a row for the barcode; false when the item is unknown (the row is dropped).
    bool AddRow(const QString &barcode, int quantity);
    // The rows as they print.
    QList<TShelfLabelRow> Rows() const;
    TShelfLabelCriteria Criteria() const;

    TdxMemData *ListFDS = nullptr;
    TdxMemData *ErrorMDS = nullptr;
    TDataSource *ListSource = nullptr;
    TDBGrid *GridList = nullptr;
    QComboBox *PrinterCombo = nullptr;
    QComboBox *FormCombo = nullptr;
    QLineEdit *Code1 = nullptr;
    QLineEdit *Code2 = nullptr;
    QLineEdit *Barcode1 = nullptr;
    QLineEdit *Barcode2 = nullptr;
    QLineEdit *PCode1 = nullptr;
    QLineEdit *PCode2 = nullptr;
    QDateEdit *ValidDate1 = nullptr;
    QDateEdit *ValidDate2 = nullptr;
    QLineEdit *Time1 = nullptr;
    QLineEdit *Time2 = nullptr;
    QSpinBox *Copies = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *ZeuxiCBox = nullptr;
    QPushButton *ErrorBtn = nullptr;
    // The file dialog and the purchase-quantity question, replaceable in tests.
    std::function<QString()> ChooseFile;
    // Today, replaceable in tests.
    std::function<QDate()> Today;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void LookUpBarcode(TField &field);
    void AddError(const QString &barcode, const QString &comment);
    void FillFromStatement(const QString &sql, const QVariantMap &params);

    bool m_typing = false;
    bool m_silent = false;
    bool m_printing = false;
    bool m_cancel = false;
};
