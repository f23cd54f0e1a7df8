#pragma once

#include <core/forms/BForm.h>

#include <QElapsedTimer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TdxMemData;
class TItemRefresh;
class TRemoteDbaseDM;

// "Ανανέωση Ειδών Αποθήκης": items and prices from the ERP connector through
// the item refresh, with its options, counters, duration and the review of the
// run's price and item changes and errors. The scheduled ERP update runs it
// hidden (its OK once, then it closes itself).
class TRefreshItemForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TRefreshItemForm(QWidget *parent = nullptr);
    ~TRefreshItemForm() override;

    // OK: the run the first time, closing afterwards.
    void BtnOKCLick();
    void BtnPriceChangesClick();
    void BtnItemChangesClick();
    void BtnErrorsClick();
    bool Done() const { return m_done; }

    QLineEdit *MaskEdit;
    QComboBox *LookupCombo;
    QComboBox *FrontCombo;
    QCheckBox *NewItemsCheck;
    QCheckBox *UpdateCheck;
    QCheckBox *ShortDescCheck;
    // [row: 0 items, 1 prices][column: inserted, changed, records, %, errors]
    QLineEdit *Counters[2][5];
    QLabel *DurationLabel;
    QPushButton *BtnClose;
    QPushButton *BtnPriceChanges;
    QPushButton *BtnItemChanges;
    QPushButton *BtnErrors;
    // "BarCode", "Αιτιολογία".
    TdxMemData *ErrorMDS;
    qint64 PriceMarks[2] = {0, 0};
    qint64 ItemMarks[2] = {0, 0};

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void run(TRemoteDbaseDM &connector);
    void showCounters(const TItemRefresh &refresh);
    void setCounter(int row, int column, int value);

    QElapsedTimer m_started;
    TRemoteDbaseDM *m_connector = nullptr;
    bool m_done = false;
    bool m_running = false;
};
