#pragma once

#include <core/forms/BForm.h>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QTabWidget;
class TMultiSelector;
struct TErpExportRun;

// "Ενημέρωση Εμπορικής Εφαρμογής" through the ERP connector: stock movements,
// documents and payments of the period, with the refused lines on the page
// "Σφάλματα". The scheduled ERP update runs it hidden.
class TUpdateForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TUpdateForm(QWidget *parent = nullptr);
    ~TUpdateForm() override;

    // The scheduler's settings of a hidden run.
    void Apply(const TErpExportRun &run);
    // OK: the run the first time, closing afterwards.
    void BtnOKClick();
    // Double-click on "Ταμεία": the desks chosen in the multi-selector.
    void DesksDblClick();
    bool Done() const { return m_done; }

    QCheckBox *StockDaily;
    QCheckBox *StockRetail;
    QCheckBox *StockDocuments;
    QCheckBox *StockPurchases;
    QCheckBox *DocRetail;
    QCheckBox *DocSales;
    QCheckBox *DocPurchases;
    QCheckBox *IncludeExported;
    QDateEdit *DateFrom;
    QDateEdit *DateTo;
    QLineEdit *DesksEdit;
    QLabel *StageLabel;
    QProgressBar *Progress;
    QLineEdit *ErrorCount;
    QTabWidget *Pages;
    QWidget *ErrorsPage;
    QListWidget *ErrorList;
    bool Unattended = false;
    // Runs the desk selector; true on OK.
    std::function<bool(TMultiSelector &)> RunSelector;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_done = false;
    bool m_running = false;
};

// "Ενημέρωση Εμπορικής Εφαρμογής" into the text file "ITEMSALE.ASC".
class TUpdate2Form final : public T_BForm
{
    Q_OBJECT
public:
    explicit TUpdate2Form(QWidget *parent = nullptr);

    void BtnOKClick();

    QDateEdit *DateFrom;
    QDateEdit *DateTo;
    QLineEdit *FileEdit;
    QCheckBox *IncludeExported;

protected:
    void FormCreate() override;

private:
    bool m_done = false;
};
