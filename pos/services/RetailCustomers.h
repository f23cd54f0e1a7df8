#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace fb {
class Transaction;
}
class TDataSet;
class TFIBDataSet;

// A customer (ACCOUNT of ACC_TYPE 2) as the till's search reads it.
struct TRetailCustomer
{
    int Id = 0;
    double DiscountPercent = 0;
    QVariant PriceListId;
    QString Code;
    QString Name;
    QString SecondName;
    QString TaxId;
    QString Phone1;
    QString Phone2;
    QString Mobile;
    QString Address1;
    QString Address2;
    QString Area;
    QString PostCode;
    QString Occupation;
    QString TaxOffice;
    QString Floor;
    QString City;
    QString StreetNo;
    // The customer card's own fields, read by ReadCustomerCard and written back
    // only when CardDetails is set.
    QString Comments;
    QString Latitude;
    QString Longitude;
    QByteArray Map;
    bool CardDetails = false;
};

// Opens rows on the customers whose tax id, phones, mobile, name or first
// address match text: "*" stands for "%"; a text holding "%" is matched with
// LIKE, any other by equality. The text is a parameter, matched as typed.
// Ordered by name; the rows are read as they are asked for.
void OpenCustomerSearch(TFIBDataSet &rows, fb::Transaction &transaction, const QString &text);
// The customer of the rows' current record.
TRetailCustomer CustomerAtCursor(const TDataSet &rows);
// Every customer of the search, read at once.
QList<TRetailCustomer> SearchCustomers(fb::Transaction &transaction, const QString &text);

// Chooses one of several customers from the rows of the search, shown from the
// first: true with the rows on the chosen one, false when cancelled.
using TCustomerChooser = std::function<bool(TDataSet &rows)>;

// The customer of a search: 1 chosen (the only match is taken without the
// chooser), 2 none found or cancelled, 3 database error.
int SelectRecord(fb::Transaction &transaction, const QString &text, const TCustomerChooser &chooser,
                 TRetailCustomer &customer);

// ACC_ID of the customer with code; -1 when none.
int FindCustomerIdByCode(fb::Transaction &transaction, const QString &code);

// The customer whose phone 1 or phone 2 is phone.
std::optional<TRetailCustomer> FindCustomerByPhone(fb::Transaction &transaction, const QString &phone);

// The customer card with every field it edits: the customer whose phone 1 or
// phone 2 is phone, or without a phone the customer id.
std::optional<TRetailCustomer> ReadCustomerCard(fb::Transaction &transaction, const QString &phone, int id);

// The name of the customer calling from number; the number itself when unknown.
QString FindCallerName(fb::Transaction &transaction, const QString &number);

// The text a withheld caller is logged with.
QString WithheldCallerText();

// Logs an incoming call (empty number: withheld) on line and commits.
void LogCall(fb::Transaction &transaction, int posNo, int userId, const QString &number, int line,
             const QDateTime &now);

// One row of today's call list.
struct TCallHistoryRow
{
    QString Code;
    QString Name;
    QString Phone;
    QTime Time;
    int Line = 0;
    QString UserName;
};

// Today's calls, latest first, each with the customer whose phone 1, phone 2 or
// mobile is the number.
QList<TCallHistoryRow> CallHistory(fb::Transaction &transaction);

// Whether a card expiring at expiry is expired today: its date lies before
// today's; a null expiry never expires.
bool CardExpired(const QDateTime &today, const QDateTime &expiry);

// Whether the card has a receipt after workingDate - days up to today.
bool CheckCardLastUse(fb::Transaction &transaction, const QString &code, int days, const QDate &workingDate);

// The warning of a customer card without name, code or phone.
QString MissingCustomerDataMessage();

// Whether the customer card can be stored: name and code given, and a phone.
bool CustomerDataComplete(const TRetailCustomer &customer);

// Stores the customer card: refused with MissingCustomerDataMessage() when
// incomplete (nothing written); a new customer is inserted, a known one updated;
// committed, and customer.Id read back by code. False with errorText on failure.
// A known customer given with the card as it was read (asRead) is written only
// while its row still holds what was read: a row changed or deleted since by
// another user, station or till is left as it is, and errorText names what
// changed.
bool SaveCustomerCard(fb::Transaction &transaction, TRetailCustomer &customer, QString &errorText,
                      const TRetailCustomer *asRead = nullptr);
