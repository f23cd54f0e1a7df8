#pragma once

#include <core/forms/BForm.h>

#include <QStringList>

#include <memory>

class QLabel;

namespace fb {
class Transaction;
}

// "Εισαγωγή πωλήσεων από ZUV": imports the partner's sales file as receipts on
// OK, on a transaction of its own. The task timer runs it hidden with its
// messages off.
class TAristaSaleForm final : public T_BForm
{
    Q_OBJECT
public:
    explicit TAristaSaleForm(QWidget *parent = nullptr);
    ~TAristaSaleForm() override;

    // The import under the hourglass, then the window closes; an error (a
    // missing file, a database error) is shown and the window stays.
    void BtnOKClick();
    // Reads ZUV_SALES_PATH + "zuv_sales.txt" and imports it; errors travel on.
    void ImportSales();
    // The import of the lines; true when every line was imported.
    bool ImportLines(const QStringList &lines);

    // The import's warnings are shown (the timer switches them off).
    bool ShowMessages = true;
    QLabel *FileLabel;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};
