#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>

#include <memory>

class TDataSource;
class TDBGrid;
class TDateEdit;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Εξαγωγή πωλήσεων στην ΟΚ Markets": the retail receipts of a date range and
// the sending of their sales file to the chain's FTP folder. The task timer uses
// it hidden, with the end date excluded and messages off.
class TOKExportSalesForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TOKExportSalesForm(QWidget *parent = nullptr);
    ~TOKExportSalesForm() override;

    void LoadShopNo();
    // Reopens the receipt list from DATE1 to DATE2 (endIncluded: <= DATE2, else < DATE2).
    void OpenList(const QDate &from, const QDate &to, bool endIncluded);
    void DateTimePicker1Change();
    void BtnOkClick();
    // Writes the sales file of the open range and uploads it: true when sent.
    bool ExportAndSend();

    bool ShowMessages = true;
    QString ShopNo;

    TDateEdit *DateTimePicker1;
    TDateEdit *DateTimePicker2;
    TDBGrid *DBGrid1;
    TFIBDataSet *ReceiptQry;

protected:
    void FormShow() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
    TDataSource *m_source;
    QDate m_from;
    QDate m_to;
    bool m_endIncluded = true;
};
