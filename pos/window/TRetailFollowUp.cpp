/*
 * Carries the customer and card of a receipt with a waiting document over to the next receipt, and
 * adds the window's customer search by text and its list chooser. Start and CustomerFound collect
 * the values; PrepareReceiptCustomer applies them to the new receipt after the default customer.
 */
#include "TRetailFollowUp.h"

#include "RetailDialogs.h"
#include "TRetailDBForm.h"

#include <pos/engine/T_Retail.h>

#include <algorithm>
#include <cstring>

void TRetailFollowUp::Start(const QString &cardCode)
{
    Active = true;
    MayUpdate = true;
    CardCode = cardCode.left(15);
}

void TRetailFollowUp::CustomerFound(const QString &taxId)
{
    // With no document waiting the tax id follows the customer found; with one waiting it is fixed
    // once MayUpdate is off.
    if (!Active || MayUpdate)
        TaxId = taxId.left(20);
}

void TRetailFollowUp::Clear()
{
    Active = false;
    MayUpdate = false;
    TaxId.clear();
    CardCode.clear();
}

void TRetailDBForm::PrepareReceiptCustomer()
{
    T_Retail &engine = Engine();
    // A receipt without a waiting document hands nothing on: a customer or card
    // of an earlier receipt must not reach a later follow-up.
    if (!m_followUp.Active)
        m_followUp.Clear();
    qint32 id = 0;
    const QString defaultTaxId = RetailLookup::CustomerTaxId(*m_transaction, m_values.DefaultCustomerId);
    if (!defaultTaxId.isEmpty()) {
        // Switched off before the search, so that finding the default customer cannot replace the
        // kept tax id.
        m_followUp.MayUpdate = false;
        SelectCustomerByText(defaultTaxId.left(15), id);
    }
    if (!m_followUp.Active)
        return;
    const qint32 second = RetailLookup::TransactionCode(*m_transaction, engine.Settings().SecondTransaction);
    if (second > 0)
        engine.Session.SetReceiptTransactionType(second);
    // Comes after the default customer, so the kept one prevails.
    if (!m_followUp.TaxId.isEmpty() && SelectCustomerByText(m_followUp.TaxId.left(15), id) == 1)
        engine.Session.TakeCustomer(id);
    if (!m_followUp.CardCode.isEmpty())
        engine.Loyalty.FindLoyaltyCard(m_followUp.CardCode);
}

qint32 TRetailDBForm::SelectCustomerByText(const QString &text, qint32 &id)
{
    TCustomerSearch search;
    ClearRecord(search);
    search.Text.setText(text);
    QByteArray record(reinterpret_cast<const char *>(&search), sizeof search);
    const qint32 result = SelectRecord(record);
    std::memcpy(static_cast<void *>(&search), record.constData(), std::min<std::size_t>(sizeof search, std::size_t(record.size())));
    // Without a match id is the session's present customer, not 0.
    id = result == 1 ? search.Id : Engine().Session.CustomerId();
    return result;
}

int TRetailDBForm::MainPanelFontSize() const
{
    return font().pointSize();
}

int TRetailDBForm::ChooserFontSize() const
{
    return (m_touchWindow ? font().pointSize() : MainPanelFontSize()) - 2;
}

int TRetailDBForm::ChooseFromList(const QStringList &titles, const QList<QStringList> &rows)
{
    return T_RetListForm::Choose(&Engine(), this, windowTitle(), titles, rows, ChooserFontSize());
}
