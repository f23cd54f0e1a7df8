/*
 * Reads the bank-card table and judges a typed card number and a typed expiry. CheckCardNumber
 * runs BestCreditCard over the rows of ReadCreditCards and copies what it finds into its own
 * result, so that result outlives the rows. The pointer BestCreditCard returns points into the
 * caller's vector and holds only while that vector lives unchanged. ParseTypedExpiry supplies the
 * date that IsCardExpired compares with the working date.
 */
#include "CreditCards.h"

#include "MSR.h"

#include <core/data/displayformat.h>
#include <core/db/fbquery.h>
#include <core/numbers/TextHelpers.h>

bool TCreditCard::Accepted() const
{
    if (Accept.isEmpty())
        return false;
    const QChar first = Accept.at(0);
    return first == QLatin1Char('T') || first == QLatin1Char('t') || first == QLatin1Char('Y')
        || first == QLatin1Char('y');
}

std::vector<TCreditCard> ReadCreditCards(fb::Transaction &transaction)
{
    fb::Query query(&transaction, QStringLiteral("SELECT * FROM CREDITCARD ORDER BY CC_INSTALMENT DESC"));
    query.execute();
    std::vector<TCreditCard> cards;
    while (query.next()) {
        TCreditCard card;
        card.Id = query.value(QStringLiteral("CC_ID")).toInt();
        card.Code = query.value(QStringLiteral("CC_CODE")).toString();
        card.Desc = query.value(QStringLiteral("CC_DESC")).toString();
        card.Mask = query.value(QStringLiteral("CC_MASK")).toString().trimmed();
        card.Accept = query.value(QStringLiteral("CC_ACCEPT")).toString();
        card.Instalments = query.value(QStringLiteral("CC_INSTALMENT")).toInt();
        cards.push_back(card);
    }
    return cards;
}

const TCreditCard *BestCreditCard(const std::vector<TCreditCard> &cards, const QString &number)
{
    const TCreditCard *best = nullptr;
    qsizetype bestLength = -1;
    for (const TCreditCard &card : cards) {
        if (!MatchesCharMask(number, card.Mask))
            continue;
        // The length without trailing stars measures how specific a mask is: "4111*" counts 4 and
        // beats "4*" with 1. A mask of stars alone counts 0, which still beats the starting -1, so
        // it serves as a fallback.
        QString stripped = card.Mask;
        while (stripped.endsWith(QLatin1Char('*')))
            stripped.chop(1);
        if (stripped.size() > bestLength) {
            bestLength = stripped.size();
            best = &card;
        }
    }
    return best;
}

TCardCheck CheckCardNumber(const std::vector<TCreditCard> &cards, const QString &number)
{
    TCardCheck check;
    if (const TCreditCard *best = BestCreditCard(cards, number)) {
        if (best->Id > 0)
            check.CcId = best->Id;
        check.Desc = best->Desc;
        check.MaxInstalments = best->Instalments;
        check.Accepted = best->Accepted();
    }
    return check;
}

bool IsCardExpired(const QDate &expiry, const QDate &workingDate)
{
    // A card is still good on its expiry day. An invalid date gives false too, so the Result of
    // ParseTypedExpiry has to be looked at first.
    return expiry.isValid() && expiry < workingDate;
}

TTypedExpiry ParseTypedExpiry(const QString &text)
{
    QString typed = RemoveSpaces(text).trimmed();
    TTypedExpiry result;
    if (typed.isEmpty())
        return result;
    // Every early return below reports Invalid; only reaching the end turns it into Date.
    result.Result = TTypedExpiry::Invalid;
    for (QChar &c : typed) {
        if (c == QLatin1Char('-') || c == QLatin1Char('.'))
            c = QLatin1Char('/');
    }
    const QStringList parts = typed.split(QLatin1Char('/'));
    if (parts.size() <= 2) {
        if (parts.size() < 2)
            return result;
        result.Value = CardExpiryMonthEnd(parts.at(0), parts.at(1));
        if (!result.Value.isValid())
            return result;
    } else {
        bool ok = false;
        const QDateTime date = StrToDateTime(typed, &ok);
        if (!ok || !date.date().isValid())
            return result;
        result.Value = date.date();
    }
    result.Result = TTypedExpiry::Date;
    return result;
}
