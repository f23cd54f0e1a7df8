#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <array>

namespace fb {
class Transaction;
}

// A loyalty card as the till's card search reads it.
struct TRetailCard
{
    QString Code;
    QString Name;
    int ModeId = 0;
    int ModeColor = 0;
    QDate Expiry;
    std::array<QDate, 4> BirthDates;
    QString Phone1;
    QString Phone2;
    QString Phone3;
};

// The active cards whose name, phones or code match text with LIKE ("*" read
// as "%"), ordered by name. The text is a parameter.
QList<TRetailCard> SearchCards(fb::Transaction &transaction, const QString &text);

// The cards whose phone 1, 2 or 3 is phone.
QList<TRetailCard> CardsByPhone(fb::Transaction &transaction, const QString &phone);

// The card's points of kind 0 (first collection) or 1 (second); 0 when none.
int ReadCardPoints(fb::Transaction &transaction, const QString &code, int kind);

// The card's receipt counter at the site; 0 when none.
int ReadCardCounter(fb::Transaction &transaction, const QString &code, int site);

// The time of the card's last receipt today; null when there is none.
QTime LastCardReceiptTime(fb::Transaction &transaction, const QString &code);
