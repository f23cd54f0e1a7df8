#include "TRetailClosing.h"

#include "TRetailReceipt.h"

void TRetailClosing::NumberReceipt(const QString &number)
{
    m_receipt.SetReceiptNo(number, {});
}

void TRetailClosing::DateReceipt(double day)
{
    m_receipt.SetReceiptDate(day, {});
}

void TRetailClosing::TakeDocumentKind(qint32 kind)
{
    m_receipt.TakeDocumentKind(kind, {});
}

void TRetailClosing::MergeLineCorrections()
{
    m_receipt.MergeLineCorrections({});
}
