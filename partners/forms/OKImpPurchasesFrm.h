#pragma once

#include "OKImportDialog.h"

#include <memory>

class QPushButton;
class TdxMemData;

namespace fb {
class Transaction;
}

namespace OkPurchases {
class TOkPurchaseImport;
}

// "Εισαγωγή παραστατικών από ΟΚ Markets": the chain's purchase documents ("ago" +
// OK_SHOPNO) from the FTP server or a chosen file, created as posted purchase
// documents; the documents that cannot be created are listed as errors.
class TOKImportPurchasesForm final : public TOKImportDialog
{
    Q_OBJECT
public:
    explicit TOKImportPurchasesForm(QWidget *parent = nullptr);
    ~TOKImportPurchasesForm() override;

    // Imports the file's lines and deletes the file (kept in debug mode); false when
    // the run stopped on an error (shown with its own message).
    bool ReadPurchasesFile(const QString &fileName);
    void BtnErrorClick();

    QPushButton *BtnError;
    // (document code "Παραστατικό", comment "Αιτιολογία"), sorted by code.
    TdxMemData *ErrorMDS;

protected:
    void ImportFromFtp() override;
    void ImportFromFile() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<OkPurchases::TOkPurchaseImport> m_import;
};
