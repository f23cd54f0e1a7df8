#pragma once

#include <QList>
#include <QString>

namespace fb {
class Transaction;
}

// The VATREF rows of a connector kind: the ERP's code of each local VAT category.
struct VatRefRow
{
    int VatId = 0;
    QString VatCode;
    double VatRate = 0;
    QString ErpCode;
};

// Every VAT category in VAT_ID order with the kind's code for it (empty when it has none).
QList<VatRefRow> ReadVatRefRows(fb::Transaction &transaction, int kind);
// Sets the kind's code of the category: edits the kind's row of that VAT_ID, or
// appends one with its VR_ID from VATREF_SEQ. Text beyond 15 characters is cut.
void StoreVatRef(fb::Transaction &transaction, int kind, int vatId, const QString &erpCode);
// "Αρχικές Ρυθμίσεις": each category's code becomes its own VAT_CODE.
void ResetVatRefs(fb::Transaction &transaction, int kind);

#include <QTableWidget>

#include <functional>

// "Αντιστοίχιση ΦΠΑ": the kind's VATREF rows with the local code and rate; only
// the ERP code is typed, and each typed code is stored at once in the window's
// transaction (changed is called then; a failed store shows its message).
class TVatRefGrid final : public QTableWidget
{
    Q_OBJECT
public:
    TVatRefGrid(int kind, const QString &codeTitle, QWidget *parent = nullptr);

    void Fill(fb::Transaction &transaction);

    std::function<void()> Changed;

private:
    void itemStored(QTableWidgetItem *item);

    int m_kind;
    fb::Transaction *m_transaction = nullptr;
    bool m_filling = false;
};
