#pragma once

#include "pos/engine/RetailRecords.h"
#include <testsupport/retailaccess.h>
#include "pos/engine/T_Retail.h"

#include <QString>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

// Till receipts made from a seed, for the tests that hold the till's amounts
// against a computation of their own: the lines as the cashier's keys (or a
// receipt issued again) leave them in the engine.
namespace generatedreceipts {

using K = SaleLineKind;

// Slots 1-4 of the station: the rates the receipts use, and their letters (Α Β Γ Δ
// in code page 1253).
constexpr std::array<double, 4> SlotRates = { 24, 13, 6, 0 };
constexpr char SlotLetters[] = { char(0xC1), char(0xC2), char(0xC3), char(0xC4) };

struct TTypedLine
{
    K Kind = K::Sale;
    double Quantity = 1;
    double Price = 0;
    double Percent = 0; // the line percent (DiscountPercent)
    int Slot = 0; // 1-4; 0 for a subtotal discount
};

// The station's VAT table: slots 1-4 of SlotRates, the other four at 0.
inline void SetStationSlots(T_Retail &engine)
{
    for (int i = 1; i <= 8; ++i)
        engine.SetupSettings().VatTable[std::size_t(i)]
            = { QChar(u"ΑΒΓΔΕΖΗΘ"[i - 1]), i <= 4 ? SlotRates[std::size_t(i - 1)] : 0.0 };
}

// The lines in the engine, committed, the receipt's totals computed.
inline void EnterReceipt(T_Retail &engine, const std::vector<TTypedLine> &lines)
{
    engine.Receipt.RestoreLines({}, engine.Receipt.Payments(), TestReceiptKey());
    int item = 0;
    for (const TTypedLine &typed : lines) {
        auto line = std::make_unique<TSaleLine>();
        line->rec.Kind = typed.Kind;
        line->rec.Quantity = typed.Quantity;
        line->rec.Price = typed.Price;
        line->rec.DiscountPercent = typed.Percent;
        line->rec.VatCode = typed.Slot > 0 ? SlotLetters[typed.Slot - 1] : char(0);
        line->rec.VatRate = typed.Slot > 0 ? SlotRates[std::size_t(typed.Slot - 1)] : 0.0;
        line->rec.PriceId = typed.Kind == K::TotalDiscount ? 0 : typed.Slot;
        line->rec.ItemId = line->rec.PriceId;
        line->rec.Code.setText(QStringLiteral("B%1").arg(line->rec.PriceId));
        line->rec.JournalPos = ++item;
        line->rec.Committed = 1;
        engine.Receipt.AddLine(std::move(line), TestReceiptKey());
    }
    engine.RecalcReceiptTotals();
}

// The receipt paid in cash (pay mode 1, pay kind 41) to its total, its other payments dropped.
inline void PayInCash(T_Retail &engine)
{
    engine.Receipt.DropPayments(TestReceiptKey());
    TPayLineRec payment {};
    payment.Committed = 1;
    payment.Value = payment.Amount = payment.CurrencyAmount = engine.Receipt.Header().Total;
    payment.PmId = 1;
    payment.PayKind = 41;
    engine.Receipt.AddPayment(payment, TestReceiptKey());
}

// A receipt of 1-40 lines: quantities with 3 decimals (whole on some), prices with
// 2-4, rates 24/13/6/0, line percents on half the receipts, item discounts,
// returns (about one line in ten) and at most one subtotal discount in % or in
// amount. With returns allowed false, no line takes a category below zero (the
// till refuses such a receipt before it is stored).
inline std::vector<TTypedLine> GenerateReceipt(std::mt19937 &random, bool returns = true)
{
    std::uniform_int_distribution<int> lineCount(1, 40), percent(0, 99), slot(1, 4), decimals(2, 4);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto decimal = [](double value, int places) {
        const double scale = std::pow(10.0, places);
        return std::round(value * scale) / scale;
    };
    const bool percents = percent(random) < 50;
    const int n = lineCount(random);
    std::vector<TTypedLine> lines;
    double running = 0;
    bool subtotal = false;
    for (int i = 0; i < n; ++i) {
        const int roll = percent(random);
        TTypedLine line;
        if (!lines.empty() && !subtotal && roll < 6 && running > 0.02) {
            // A subtotal discount: in % of what the receipt comes to so far, or an amount.
            line.Kind = K::TotalDiscount;
            const double amount = roll < 3 ? decimal(running * decimal(uniform(1, 30), 2) / 100, 2)
                                           : decimal(uniform(0.01, running / 2), 2);
            line.Price = -std::max(0.01, amount);
            subtotal = true;
        } else if (!lines.empty() && roll < 14 && lines.back().Kind == K::Sale) {
            // An item discount on the line before it.
            line.Kind = K::Discount;
            line.Slot = lines.back().Slot;
            line.Price
                = -decimal(uniform(0.01, std::max(0.02, lines.back().Quantity * lines.back().Price / 2)), 2);
        } else {
            line.Kind = returns && roll < 24 ? K::Refund : K::Sale;
            line.Slot = slot(random);
            line.Quantity
                = percent(random) < 40 ? double(1 + percent(random) % 5) : decimal(uniform(0.001, 20), 3);
            line.Price = decimal(uniform(0.01, 200), decimals(random));
            if (percents && percent(random) < 40)
                line.Percent = decimal(uniform(0.01, 50), 2);
        }
        running += line.Kind == K::Refund ? -line.Quantity * line.Price : line.Quantity * line.Price;
        lines.push_back(line);
    }
    return lines;
}

// The lines as a test's table writes them, to keep a receipt that failed.
inline QString Describe(const std::vector<TTypedLine> &lines)
{
    QString out;
    for (const TTypedLine &l : lines)
        out += QStringLiteral("{K(%1), %2, %3, %4, %5}, ")
                   .arg(int(l.Kind))
                   .arg(l.Quantity, 0, 'f', 3)
                   .arg(l.Price, 0, 'f', 4)
                   .arg(l.Percent, 0, 'f', 2)
                   .arg(l.Slot);
    return out;
}

} // namespace generatedreceipts
