#pragma once

#include "OKImportDialog.h"

#include <memory>

namespace fb {
class Transaction;
}

// "Εισαγωγή προσφορών (Mix & Match)": replaces the store's mix-and-match offers
// with those of the chain's workbook "mixmatch.xlsx", from the FTP folder
// "/app/unx/mixmatchve/" or from a chosen workbook.
class TOKMixMatchForm final : public TOKImportDialog
{
    Q_OBJECT
public:
    explicit TOKMixMatchForm(QWidget *parent = nullptr);
    ~TOKMixMatchForm() override;

    // Reads the whole workbook, then replaces the offers; a workbook that cannot be
    // read is reported and the offers stay as they were. False then.
    bool ReadWorkbook(const QString &fileName);
    // The downloaded local copy, or empty after the error box.
    QString DownloadOffers();

protected:
    void ImportFromFtp() override;
    void ImportFromFile() override;

private:
    std::unique_ptr<fb::Transaction> m_transaction;
};
