#pragma once

#include "ItemCodeSearch.h"

#include <devices/holders/TerminalRowDM.h>

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace fb {
class Query;
}

// The base of the price-checker holders: after the activation the link is
// tested, and the test's answer is the activation's result. The row is read and
// written as every terminal holder does.
class T_PriceCheckerTerminalDM : public TTerminalRowDM
{
    Q_OBJECT
public:
    explicit T_PriceCheckerTerminalDM(QObject *parent = nullptr);
};

// The holder of a price checker (terminal kind 6). Its driver hands it every
// code a customer scans; the holder looks the code up (item and its current
// price, offer, points, or a loyalty card of this site) and leaves the answer in
// the driver's PriceAnswer, which the driver then sends back. Every request
// starts from an empty answer; the code only ever reaches the database as a
// parameter.
class TPriceCheckerTerminalDM final : public T_PriceCheckerTerminalDM
{
    Q_OBJECT
public:
    explicit TPriceCheckerTerminalDM(QObject *parent = nullptr);
    ~TPriceCheckerTerminalDM() override;

    // Answers a scanned code into the driver's PriceAnswer (into Answer() when
    // the holder has no driver).
    void TextReceived(const QString &text) override;
    // Writes the row; a failure is told and ends the caller's step silently.
    void SaveParams() override;

    // The answer of the last request.
    const TPriceAnswer &Answer() const { return m_answer; }
    // The rules read when the holder was created, in the order of the table.
    const std::vector<TBarcodeRule> &BarcodeRules() const { return m_rules; }

    // Reads the rules of BARCODE (done at creation).
    void LoadBarcodeRules();
    // The current price row of a barcode equal to code (exact) or starting
    // with it; FindOfferItem takes the price the procedure gives in its offer mode.
    bool FindItem(const QString &code, bool exact);
    bool FindOfferItem(const QString &code, bool exact);
    // The totals of a loyalty card at this site.
    bool FindCard(const QString &code);

private:
    struct TItemRow
    {
        qint32 PriceId = 0;
        double Price = 0.0;
        QString Barcode;
        QString Description;
        qint32 Points = 0;
    };
    struct TCardRow
    {
        QString Name;
        double Balance1 = 0.0;
        double Balance2 = 0.0;
    };

    void answer(const QString &request);
    bool findPrice(fb::Query &exact, fb::Query &prefix, const QString &code, bool isExact, TItemRow &row);
    // The first query of a kind, prepared once per holder.
    fb::Query &query(std::unique_ptr<fb::Query> &slot, const QString &sql);

    TPriceAnswer m_answer;
    std::vector<TBarcodeRule> m_rules;
    TItemRow m_item;
    TItemRow m_offer;
    TCardRow m_card;
    std::unique_ptr<fb::Query> m_itemExact;
    std::unique_ptr<fb::Query> m_itemPrefix;
    std::unique_ptr<fb::Query> m_offerExact;
    std::unique_ptr<fb::Query> m_offerPrefix;
    std::unique_ptr<fb::Query> m_cardQuery;
};
