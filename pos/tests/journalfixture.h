#pragma once

#include "fakeretailhost.h"
#include <testsupport/retailaccess.h>

#include <QMap>

#include <cstring>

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
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
        engine.RecalcReceiptTotals();
        engine.Journal.WriteJournal(JournalRecord::SaleLine, i, -1);
    }
    engine.SetState(RetailState::Subtotal);
    engine.SetState(RetailState::Payment);
    TPayLineRec payment{};
    payment.Committed = 1;
    payment.Amount = 7.5;
    payment.PayKind = 42;
    payment.CardNo.setText(QStringLiteral("4111222233334444"));
    payment.CardExpiry.setText(QStringLiteral("12/29"));
    engine.Receipt.AddPayment(payment, TestReceiptKey());
    engine.Journal.WriteJournal(JournalRecord::Payment, 0, -1);
}

// The journal of log bytes in the older in-place layout, as the till wrote it
// before its commits became a log: the last state record (unmarked) first, then
// the last version of every line with its gift links, then every payment, each
// at its own place.
inline QByteArray InPlaceLayout(const QByteArray &log)
{
    const auto intAt = [&log](qint64 at) {
        qint32 value = 0;
        std::memcpy(&value, log.constData() + at, sizeof value);
        return value;
    };
    QByteArray state;
    QList<qint32> salePlaces;
    QMap<qint32, QByteArray> sales;
    QList<qint32> paymentPlaces;
    QMap<qint32, QByteArray> payments;
    qint32 lastSale = -1;
    for (qint64 at = 0; at + 8 <= log.size();) {
        const qint32 type = intAt(at);
        const qint32 size = intAt(at + 4);
        const qint64 length = 8 + (type == 3 ? qint64(size) * 21 : size);
        const QByteArray record = log.mid(at, length);
        if (type == 0) {
            state = record;
        } else if (type == 1) {
            lastSale = intAt(at + 8 + 384);
            if (!sales.contains(lastSale))
                salePlaces << lastSale;
            sales[lastSale] = record;
        } else if (type == 2) {
            const qint32 place = intAt(at + 8 + 629);
            if (!payments.contains(place))
                paymentPlaces << place;
            payments[place] = record;
        } else if (type == 3) {
            sales[lastSale] += record;
        }
        at += length;
    }
    state[8 + 702] = 0;
    state[8 + 704] = state[8 + 705] = state[8 + 706] = 0;
    QByteArray bytes = state;
    const auto place = [&bytes](QByteArray record, qint64 offset) {
        const qint32 at = qint32(bytes.size());
        std::memcpy(record.data() + offset, &at, sizeof at);
        bytes += record;
    };
    for (const qint32 p : std::as_const(salePlaces))
        place(sales[p], 8 + 384);
    for (const qint32 p : std::as_const(paymentPlaces))
        place(payments[p], 8 + 629);
    return bytes;
}
