#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace fb {
class Transaction;
}

// One row of the bank-card table CREDITCARD.
struct TCreditCard
{
    int Id = 0;           // CC_ID
    QString Code;         // CC_CODE
    QString Desc;         // CC_DESC
    QString Mask;         // CC_MASK: '*' matches any character
    QString Accept;       // CC_ACCEPT
    int Instalments = 0;  // CC_INSTALMENT: the most instalments allowed
    // CC_ACCEPT starts with "T", "t", "Y" or "y".
    bool Accepted() const;
};

// "SELECT * FROM CREDITCARD ORDER BY CC_INSTALMENT DESC".
std::vector<TCreditCard> ReadCreditCards(fb::Transaction &transaction);

// The card whose mask matches the number and is longest once its trailing '*'
// are stripped; a tie keeps the earlier row (more instalments). Null when none.
const TCreditCard *BestCreditCard(const std::vector<TCreditCard> &cards, const QString &number);

// What the number check of the card dialog finds.
struct TCardCheck
{
    std::optional<int> CcId; // the best card's CC_ID, none when there is none or it is not above 0
    QString Desc;
    int MaxInstalments = 0;
    bool Accepted = false;   // a best card exists and accepts
};
TCardCheck CheckCardNumber(const std::vector<TCreditCard> &cards, const QString &number);

// A card has expired when its date is before the working date; no date passes.
bool IsCardExpired(const QDate &expiry, const QDate &workingDate);

// The expiry as typed in the card dialog: blanks removed; "/", "-" and "." are
// separators; with at most one it is month and year ("12/25", "12-2025": the last
// day of the month; two-digit years below 80 are 20YY), with more a full date
// ("5/12/2025").
struct TTypedExpiry
{
    enum Kind { Empty, Invalid, Date } Result = Empty;
    QDate Value;
};
TTypedExpiry ParseTypedExpiry(const QString &text);
