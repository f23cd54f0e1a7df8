#pragma once

#include "OKImportDialog.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TdxMemData;

namespace fb {
class Transaction;
}

// "Εισαγωγή ειδών από ΟΚ Markets": brings the chain's item file ("pos" +
// OK_SHOPNO) from the FTP server or from a chosen file into the item master
// through TOkItemImport, with a log, a progress bar and an error list.
class TOkImportItemForm final : public TOKImportDialog
{
    Q_OBJECT
public:
    explicit TOkImportItemForm(QWidget *parent = nullptr);
    ~TOkImportItemForm() override;

    // Reads the lines of the file, imports them and deletes the file (kept in
    // debug mode); false when the run stopped on an error (shown to the user).
    bool ReadItemFile(const QString &fileName);
    void BtnErrorClick();
    // "Εκτύπωση": the shelf-label wizard over the run's new and changed barcodes.
    void BitBtn1Click();

    QWidget *Panel4;
    QProgressBar *ProgressBar1;
    QLabel *Label1;
    QWidget *ErrorPanel;
    QPushButton *BtnError;
    QPushButton *BitBtn1;
    // (chain item code "Κωδικός", comment "Αιτιολογία"), sorted by code.
    TdxMemData *ErrorMDS;

protected:
    void ImportFromFtp() override;
    void ImportFromFile() override;

private:
    void addError(const QString &code, const QString &comment);

    std::unique_ptr<fb::Transaction> m_transaction;
};
