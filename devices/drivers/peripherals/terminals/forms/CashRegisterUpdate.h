#pragma once

#include <core/forms/BForm.h>

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class PosTransferLog;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class T_FiscalDeviceDM;
class T_TerminalsDM;
class TDBGrid;
class TDataSource;
class TFIBDataSet;
class TdxMemData;

namespace fb {
class Transaction;
}

// What the two windows of the batch cash registers share: the list of this
// workstation's activated batch registers to check, the confirmation, the run
// over the checked registers with the driver's error event pointed at the
// window, and the error list. A failed run leaves the window open with
// "Σφάλματα"; it runs nothing more until it is closed and opened again.
class TCashRegisterTransferForm : public T_BForm
{
    Q_OBJECT
public:
    // The registry the registers come from; the program's unless a caller sets another before the first show.
    T_TerminalsDM *Registry = nullptr;

    QListWidget *CRListBox;
    QPlainTextEdit *Memo1;
    TdxMemData *ErrFDS;
    QPushButton *BtnError;
    QProgressBar *Gauge;

    // The registry index of each entry of CRListBox.
    const std::vector<int> &RegisterIndexes() const { return m_indexes; }
    bool Stopped() const { return m_stop; }

    void BtnOKClick();
    void BtnErrorClick();
    // A driver error: the run stops for this register and the error is listed.
    void RecordDriverError();

protected:
    TCashRegisterTransferForm(QWidget *parent, const QString &errorTitle);

    void FormCreate() override;
    // Whether a batch register's holder takes part.
    virtual bool Eligible(const T_FiscalDeviceDM &holder) const;
    // Before the confirmation (the item window refreshes its list).
    virtual void PrepareRun() {}
    // When the run starts (the item window hides its grid).
    virtual void ShowRun() {}
    // One register's transfer; sets the stop flag on failure.
    virtual void RunRegister(T_FiscalDeviceDM &holder) = 0;
    // A line in the run log.
    void Log(const QString &line);
    // A text at the end of the run log's last line.
    void AppendToLastLog(const QString &text);
    // The run log as a driver writes it.
    PosTransferLog RunLog();

    bool m_stop = false;
    int m_current = -1;

private:
    QString m_errorTitle;
    std::vector<int> m_indexes;
};

// "Ενημέρωση Εσωτερικών Ειδών Ταμειακών Μηχανών": sends the current item prices,
// narrowed by barcode, feature-code and description ranges, to the checked registers.
class TCashRegisterUpdate final : public TCashRegisterTransferForm
{
    Q_OBJECT
public:
    explicit TCashRegisterUpdate(QWidget *parent = nullptr);
    ~TCashRegisterUpdate() override;

    QLineEdit *Code1;
    QLineEdit *Code2;
    QLineEdit *BarCode1;
    QLineEdit *BarCode2;
    QLineEdit *ItfCode1;
    QLineEdit *ItfCode2;
    QLineEdit *Desc;
    QPushButton *BitBtn1;
    TDBGrid *DBGrid1;
    TFIBDataSet *CurrPriceFDS;

    // The filter of the ranges, the active items with a price; the list reopened.
    void ApplyItemFilter();
    // The condition ApplyItemFilter sets.
    QString ItemCondition() const;
    void UpdateRegister(T_FiscalDeviceDM &holder);
    void DBGrid1TitleClick(int column);

protected:
    void FormCreate() override;
    bool Eligible(const T_FiscalDeviceDM &holder) const override;
    void PrepareRun() override;
    void ShowRun() override;
    void RunRegister(T_FiscalDeviceDM &holder) override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
    TDataSource *m_source;
};

// "Ενημέρωση Πωλήσεων Ταμειακών Μηχανών": reads the sales of the checked registers.
class TCashRegisterSalesUpdate final : public TCashRegisterTransferForm
{
    Q_OBJECT
public:
    explicit TCashRegisterSalesUpdate(QWidget *parent = nullptr);

    void ReadRegister(T_FiscalDeviceDM &holder);

protected:
    void RunRegister(T_FiscalDeviceDM &holder) override;
};
