#pragma once

#include "fakeretailhost.h"

#include <memory>

// Writes the journal of an open receipt through the engine: an operator of group
// 1, two sale lines (the second with three gift links) and a card payment.
inline void WriteFixtureReceipt(T_Retail &engine, FakeRetailHost &host)
{
    host.logIn(1);
    engine.SetState(RetailState::Sales);
    for (int i = 0; i < 2; ++i) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Committed = 1;
        line->rec.Kind = SaleLineKind::Sale;
        line->rec.PriceId = 10 + i;
        line->rec.Quantity = 1 + i;
        line->rec.Price = 2.5;
        line->rec.VatCode = char(0xC1);
        line->rec.Description.setText(QStringLiteral("ΕΙΔΟΣ %1").arg(i + 1));
        line->color = QStringLiteral("ΚΟΚΚΙΝΟ");
        if (i == 1) {
            for (int k = 0; k < 3; ++k)
                line->giftLinks.append(TGiftLink{100 + k, 200 + k, 1.0 + k, quint8(k % 2), 1});
        }
        engine.SaleLines.push_back(std::move(line));
        engine.RecalcReceiptTotals();
        engine.WriteJournal(JournalRecord::SaleLine, i, -1);
    }
    engine.SetState(RetailState::Subtotal);
    engine.SetState(RetailState::Payment);
    TPayLineRec payment{};
    payment.Committed = 1;
    payment.Amount = 7.5;
    payment.PayKind = 42;
    payment.CardNo.setText(QStringLiteral("4111222233334444"));
    payment.CardExpiry.setText(QStringLiteral("12/29"));
    engine.PaymentLines.push_back(payment);
    engine.WriteJournal(JournalRecord::Payment, 0, -1);
}
