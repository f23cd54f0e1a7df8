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
    return QStringLiteral("SELECT IP.IP_ID, IP.IP_PRICE, IP.IT_BARCODE, IP.IT_DESC2, IP.IP_POINT FROM ITEMPRICE IP "
                          "WHERE IP.IT_BARCODE %1 :CODE AND IP.IP_ID = (SELECT IP_ID FROM GETPRICE(IP.IT_BARCODE,%2,0)) "
                          "ORDER BY IP.IT_BARCODE")
        .arg(exact ? QStringLiteral("=") : QStringLiteral("STARTING WITH"))
        .arg(mode);
}

const QString CardSql = QStringLiteral(
    "SELECT C.CD_NAME, CTL.CTL_DEBIT1 - CTL.CTL_CREDIT1, CTL.CTL_DEBIT2 - CTL.CTL_CREDIT2 "
    "FROM CARDTOTAL CTL JOIN CARD C ON C.CD_CODE = CTL.CD_CODE WHERE CTL.CD_CODE = :CODE AND CTL.CD_POS = :POS");

// The number in the five characters from position 7 (0-based) of a code, 0
// when they are not one.
double EmbeddedNumber(const QString &code)
{
    const QString digits = code.mid(7, 5);
    return IsNumericText(digits, false) ? digits.toDouble() : 0.0;
}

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
    m_rules.clear();
    if (!DataMod)
        return;
    fb::Query rules(&DataMod->IBTransaction, QStringLiteral("SELECT BR_CODE, BR_TYPE, BR_DATA FROM BARCODE"));
    rules.execute();
    while (rules.next())
        m_rules.push_back({rules.asString(0), static_cast<qint32>(rules.asInt64(1)), rules.asDouble(2)});
}

void TPriceCheckerTerminalDM::ParseBarcodeRule(const QString &code)
{
    m_answer.Weight = 0.0;
    m_answer.EmbeddedValue = 0.0;
    m_answer.RuleType = 0;
    for (const TBarcodeRule &rule : m_rules) {
        if (rule.RuleCode.isEmpty() || !code.startsWith(rule.RuleCode))
            continue;
        m_answer.RuleType = rule.RuleKind;
        if (rule.RuleKind == 1)
            m_answer.Weight = EmbeddedNumber(code) * rule.Coefficient;
        else if (rule.RuleKind == 2)
            m_answer.EmbeddedValue = RoundAmount(EmbeddedNumber(code) * rule.Coefficient);
        return;
    }
}

fb::Query &TPriceCheckerTerminalDM::query(std::unique_ptr<fb::Query> &slot, const QString &sql)
{
    if (!slot) {
        slot = std::make_unique<fb::Query>(&DataMod->IBTransaction, sql);
        slot->prepare();
    }
    return *slot;
}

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

    QString code = request;
    bool found = false;
    for (int pass = 0;; ++pass) {
        m_answer.RuleType = 0;
        if (code.size() >= 12)
            ParseBarcodeRule(code);
        switch (m_answer.RuleType) {
        case 1:
        case 2:
            found = FindItem(code.mid(2, 5), true) || FindItem(code.left(7), false);
            if (found)
                found = FindOfferItem(code.mid(2, 5), true) || FindOfferItem(code.left(7), false);
            break;
        case 4:
            found = FindCard(code);
            break;
        default:
            found = FindItem(code, true) && FindOfferItem(code, true);
            if (!found && pass == 0) {
                if (code.size() == 12)
                    found = FindItem(code, false) && FindOfferItem(code, false);
                else if (code.size() == 13)
                    found = FindItem(code.left(12), true) && FindOfferItem(code.left(12), true);
            }
            break;
        }
        if (found)
            break;
        if (pass > 0) {
            code.prepend(u'0');
        } else {
            qsizetype zeros = 0;
            while (zeros < code.size() && code.at(zeros) == u'0')
                ++zeros;
            code.remove(0, zeros);
        }
        if (code.size() > 13)
            break;
    }
    if (!found)
        return;

    switch (m_answer.RuleType) {
    case 0:
    case 1:
    case 2:
        m_answer.Found = true;
        m_answer.AnswerKind = 0;
        m_answer.Price = m_item.Price;
        if (m_answer.RuleType == 0)
            m_answer.Value = m_answer.Price;
        else if (m_answer.RuleType == 1)
            m_answer.Value = RoundAmount(m_answer.Weight * m_answer.Price);
        else
            m_answer.Value = m_answer.EmbeddedValue;
        m_answer.PriceId = m_item.PriceId;
        m_answer.Barcode = m_item.Barcode.left(15);
        m_answer.Description = m_item.Description.left(39);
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
