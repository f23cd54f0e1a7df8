#pragma once

#include <core/forms/ModlFrm.h>

#include <QDate>

#include <memory>

class QTabWidget;
class TDateEdit;
class TFIBDataSet;

namespace fb {
class Transaction;
}

// "Εξαγωγή λογιστικής": the documents, retail days, trading parties and payments
// of a date range, and the sending of the three accounting files to the chain's
// FTP folder OK_ITEM_FTP_GL_FOLDER. The task timer uses it hidden.
class TOKExportGLForm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TOKExportGLForm(QWidget *parent = nullptr);
    ~TOKExportGLForm() override;

    void LoadShopNo();
    // Binds DATE1 and DATE2 and reopens the lists.
    void OpenQueries(const QDate &from, const QDate &to);
    void DateTimePicker1Change();
    void BtnOkClick();
    // Writes the three files and uploads them: true only when all three were sent.
    bool ExportAndSend();

    QString ShopNo;
    TDateEdit *DateTimePicker1;
    TDateEdit *DateTimePicker2;
    QTabWidget *Pages;
    TFIBDataSet *DocumentQry;
    TFIBDataSet *SalesQry;
    TFIBDataSet *AccountQry;
    TFIBDataSet *PaymentQry;
    TFIBDataSet *PaymentRQry;

protected:
    void FormShow() override;

private:
    // Widens the window so that every list shows all its columns, within the main window.
    void WidenToColumns();

    std::unique_ptr<fb::Transaction> m_transaction;
    QDate m_from;
    QDate m_to;
};
