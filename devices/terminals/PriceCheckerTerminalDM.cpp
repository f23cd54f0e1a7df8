/*
 * Answers the codes handed to a price checker. TextReceived empties the answer, lets answer() read
 * the code through SearchItemCode with look-ups that end in FindItem, FindOfferItem and FindCard,
 * and then copies the result to the driver when there is one. The look-ups leave their rows in
 * m_item, m_offer and m_card, which belong to the current code only when the look-up returned
 * true. Queries are made on first use and kept with the holder, so DataMod must exist before the
 * first look-up.
 */
#include "PriceCheckerTerminalDM.h"

#include <core/data/DataMod.h>
#include <core/data/displayformat.h>
#include <core/db/fbquery.h>
#include <core/db/fbtransaction.h>
#include <core/ean/ean.h>
#include <core/numbers/NumberText.h>
#include <core/numbers/Rounding.h>
#include <core/settings/AppSettings.h>
#include <core/settings/MainState.h>
#include <core/ui/Dlgs.h>

#include <exception>

namespace {

// The current price row of a barcode (mode 0: the offer when one runs) and the
// price of the procedure's regular mode; each either equal to the code or
// starting with it.
QString PriceSql(int mode, bool exact)
{
    // Of the rows of a barcode, only the one GETPRICE names for it passes. The order matters to
    // the prefix search, whose reader takes just the first row: the lowest barcode that starts
    // with the code.
    return QStringLiteral("SELECT IP.IP_ID, IP.IP_PRICE, IP.IT_BARCODE, IP.IT_DESC2, IP.IP_POINT FROM ITEMPRICE IP "
                          "WHERE IP.IT_BARCODE %1 :CODE AND IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,%2,0)) "
                          "ORDER BY IP.IT_BARCODE")
        .arg(exact ? QStringLiteral("=") : QStringLiteral("STARTING WITH"))
        .arg(mode);
}

// A card without a totals row for the given site is not found, because the join starts from
// CARDTOTAL.
const QString CardSql = QStringLiteral(
    "SELECT C.CD_NAME, CTL.CTL_DEBIT1 - CTL.CTL_CREDIT1, CTL.CTL_DEBIT2 - CTL.CTL_CREDIT2 "
    "FROM CARDTOTAL CTL JOIN CARD C ON C.CD_CODE = CTL.CD_CODE WHERE CTL.CD_CODE = :CODE AND CTL.CD_POS = :POS");

} // namespace

T_PriceCheckerTerminalDM::T_PriceCheckerTerminalDM(QObject *parent) : TTerminalRowDM(parent)
{
}

TPriceCheckerTerminalDM::TPriceCheckerTerminalDM(QObject *parent) : T_PriceCheckerTerminalDM(parent)
{
    LoadBarcodeRules();
}

// The prepared queries go before the holder's driver and row.
TPriceCheckerTerminalDM::~TPriceCheckerTerminalDM() = default;

void TPriceCheckerTerminalDM::LoadBarcodeRules()
{
    // Cleared first, so a reload replaces the rules and a holder made without DataMod has none.
    // The leading :: is needed because this method hides the free function of the same name.
    m_rules.clear();
    if (DataMod)
        m_rules = ::LoadBarcodeRules(DataMod->IBTransaction);
}

fb::Query &TPriceCheckerTerminalDM::query(std::unique_ptr<fb::Query> &slot, const QString &sql)
{
    // The SQL counts only while the slot is empty, so a slot must be given the same text each
    // time.
    if (!slot) {
        slot = std::make_unique<fb::Query>(&DataMod->IBTransaction, sql);
        slot->prepare();
    }
    return *slot;
}

// Takes the first row of the chosen query. Without a match, row keeps what an earlier code left in
// it, so callers must go by the result.
bool TPriceCheckerTerminalDM::findPrice(fb::Query &exact, fb::Query &prefix, const QString &code, bool isExact,
                                        TItemRow &row)
{
    fb::Query &search = isExact ? exact : prefix;
    search.close();
    search.setParam(QStringLiteral("CODE"), code);
    search.execute();
    const bool found = search.next();
    if (found) {
        row.PriceId = static_cast<qint32>(search.asInt64(0));
        row.Price = search.asDouble(1);
        row.Barcode = search.asString(2);
        row.Description = search.asString(3);
        row.Points = static_cast<qint32>(search.asInt64(4));
    }
    search.close();
    return found;
}

bool TPriceCheckerTerminalDM::FindItem(const QString &code, bool exact)
{
    return findPrice(query(m_itemExact, PriceSql(0, true)), query(m_itemPrefix, PriceSql(0, false)), code, exact, m_item);
}

bool TPriceCheckerTerminalDM::FindOfferItem(const QString &code, bool exact)
{
    return findPrice(query(m_offerExact, PriceSql(1, true)), query(m_offerPrefix, PriceSql(1, false)), code, exact,
                     m_offer);
}

bool TPriceCheckerTerminalDM::FindCard(const QString &code)
{
    fb::Query &card = query(m_cardQuery, CardSql);
    card.close();
    card.setParam(QStringLiteral("CODE"), code);
    card.setParam(QStringLiteral("POS"), MainState().SiteNumber);
    card.execute();
    const bool found = card.next();
    if (found)
        m_card = {card.asString(0), card.asDouble(1), card.asDouble(2)};
    card.close();
    return found;
}

void TPriceCheckerTerminalDM::answer(const QString &request)
{
    // A numeric EAN code whose check digit is wrong is unknown without a look-up.
    const qsizetype length = request.size();
    if ((length == 13 || length == 8 || length == 14) && IsNumericText(request, false) && !IsValidEanCode(request))
        return;

    TCodeLookups lookups;
    // An item is found when both its current and its regular price row are.
    lookups.FindItem = [this](const QString &code, bool exact) {
        return FindItem(code, exact) && FindOfferItem(code, exact);
    };
    lookups.FindCard = [this](const QString &code) { return FindCard(code); };
    TCodeReading reading;
    const bool found = SearchItemCode(request, m_rules, lookups, reading);
    // Copied before the result is tested, so an unknown code still reports how it was read.
    m_answer.RuleType = reading.Kind;
    m_answer.Weight = reading.Weight;
    m_answer.EmbeddedValue = reading.Value;
    if (!found)
        return;

    switch (m_answer.RuleType) {
    case 0:
    case 1:
    case 2:
        m_answer.Found = true;
        m_answer.AnswerKind = 0;
        m_answer.Price = m_item.Price;
        m_answer.Value = CodeAmount(reading, m_answer.Price);
        m_answer.PriceId = m_item.PriceId;
        m_answer.Barcode = m_item.Barcode.left(15);
        m_answer.Description = m_item.Description.left(39);
        // The kind starts at 0 and becomes 1 when the two prices differ. Points are tested last so
        // that they win: 2.50 against 3.00 gives 1, but with 5 points and loyalty cards enabled it
        // gives 2.
        if (SignWithTolerance(m_offer.Price - m_answer.Price) != 0)
            m_answer.AnswerKind = 1;
        if (IsLoyaltyCardsEnabled() && m_item.Points > 0) {
            m_answer.Points = m_item.Points;
            m_answer.AnswerKind = 2;
        }
        break;
    case 4:
        m_answer.Found = true;
        m_answer.AnswerKind = 3;
        m_answer.Description = m_card.Name.left(39);
        m_answer.CardBalance1 = FloatToStr(m_card.Balance1);
        m_answer.CardBalance2 = FloatToStr(m_card.Balance2);
        break;
    default:
        // A coupon is nothing a price checker can show: it stays unknown.
        break;
    }
}

void TPriceCheckerTerminalDM::TextReceived(const QString &text)
{
    m_answer = TPriceAnswer();
    answer(text);
    if (Driver)
        Driver->PriceAnswer = m_answer;
}

void TPriceCheckerTerminalDM::SaveParams()
{
    try {
        T_PriceCheckerTerminalDM::SaveParams();
    } catch (const std::exception &) {
        ShowErrorAbort(tr("Σφάλμα κατά την καταχώρηση των παραμέτρων"));
    }
}
