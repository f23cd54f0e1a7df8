#pragma once

#include <core/forms/BForm.h>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TCSDataSet;
class TDataSet;
class TDataSource;
class TDBGrid;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Αυτόματη Δημιουργία BarCode Χ/Μ": gives the items of a code range an automatic
// barcode for every colour of a palette and every size of each item's size group
// that has none yet. The new rows wait in the window's own transaction until the
// user confirms them with the second OK; Cancel or closing discards them.
class TAutoCreateItemBarcode final : public T_BForm
{
    Q_OBJECT
public:
    enum class TRunState { Idle, Running, Done };

    explicit TAutoCreateItemBarcode(QWidget *parent = nullptr);
    ~TAutoCreateItemBarcode() override;

    // "Εμφάνιση": the items of the code range.
    void BtnShowClick();
    // "Χρώματα": the colour list of the chosen palette.
    void BtnColorsClick();
    // OK: the run when idle, the confirmation when done.
    void BtnOKClick();
    // Opens the current item in the item form.
    void ItemGridDblClick();
    // Creates the missing barcodes of every listed item (first OK).
    void RunCreation();
    // Asks to keep the created barcodes, commits them on Yes and closes (second OK).
    void ConfirmAndClose();

    TRunState RunState() const { return m_state; }
    // The number shown under "Δημιουργημένα BarCode".
    int CreatedCount() const;
    // CP_ID of the chosen palette; 0 when none is chosen.
    int PaletteId() const;
    void SetPaletteId(int paletteId);
    // The number of colours of the chosen palette.
    int PaletteColourCount() const { return m_colourCount; }
    fb::Transaction &Transaction() const { return *m_transaction; }

    // "Κωδικός Απο", "Εως"
    QLineEdit *EdCodeFrom;
    QLineEdit *EdCodeTo;
    QPushButton *BtnShow;
    // "Επιλογή Χρωματολογίου"
    QComboBox *CbPalette;
    QPushButton *BtnColors;
    TDBGrid *ItemGrid;
    // Hidden until a run starts: the gauge and the counter.
    QWidget *PanProgress;
    QProgressBar *Gauge;
    QLabel *LblCreated;
    // The item list, with the created count of the run in CREATED.
    TFIBDataSet *ItemFDS;
    TDataSource *ItemSource;
    // The current item's barcode rows in force (or starting later).
    TFIBDataSet *PriceFDS;
    TDataSource *PriceSource;
    TCSDataSet *Matrix;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void PaletteChanged();
    void LockControls(bool running);
    void WriteBarcodeRow(TDataSet &row);

    std::unique_ptr<fb::Transaction> m_transaction;
    TRunState m_state = TRunState::Idle;
    int m_colourCount = 0;
    int m_itemCount = 0;
};
