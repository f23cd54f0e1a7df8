#pragma once

#include <framework/recordforms/GenDbForm.h>

#include <QDate>

class QTimer;
class TDataSource;
class TDateEdit;
class TDBGrid;
class TFIBDataSet;

// "Ημερήσιες Πωλήσεις Καταστήματος": the days with sales, and for the chosen
// day the sales of every cash desk, re-read every 5,000 ms.
class TSalesForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TSalesForm(QWidget *parent = nullptr);
    ~TSalesForm() override;

    // Re-reads the desks' sales of the chosen day; a tick while one runs is skipped.
    void Timer1Timer();

    TFIBDataSet *DateFDS;
    TFIBDataSet *SalesFDS;
    TDataSource *SalesSource;
    TDBGrid *GrdDetail;
    QTimer *Timer1;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    bool m_busy = false;
};

// "Ημερήσιες Πωλήσεις Ταμείου": the cash desks, and the receipts of the chosen
// desk on the chosen day, re-read every 5,000 ms and on demand.
class TCashierSalesForm final : public T_GenDbForm
{
    Q_OBJECT
public:
    explicit TCashierSalesForm(QWidget *parent = nullptr);
    ~TCashierSalesForm() override;

    // Re-reads the receipts of the desk and date, ending on the last one.
    void RefreshReceipts();
    void SetDate(const QDate &date);
    // Double click: the sales document of the receipt, modally.
    void GrdDetailDblClick();

    TFIBDataSet *CashFDS;
    TFIBDataSet *ReceiptFDS;
    TDataSource *ReceiptSource;
    TDBGrid *GrdDetail;
    TDateEdit *DateEdit;
    QTimer *Timer1;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    bool m_busy = false;
};
