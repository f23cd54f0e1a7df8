#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace fb {
class Connection;
class Transaction;
}

// A new item entered for an unknown barcode at the till.
struct TNewRetailItem
{
    QString Code;
    QString Barcode;
    QString Description;
    QVariant VatId;
    QString VatCode;
    QVariant DepartmentNo;
    QString Comments;
    // Empty when the cashier gave none.
    QString PriceText;
    double Points = 0;
};

// The warning of a new item without description, code or price.
QString MissingItemDataMessage();

// IT_ID of the item with code; -1 when there is none.
int FindItemIdByCode(fb::Transaction &transaction, const QString &code);

// Stores the item and its price row on a transaction of their own on connection:
// both rows or neither. Refuses an item without description, code or price with
// MissingItemDataMessage() in errorText; a database error also gives false.
bool InsertNewItem(fb::Connection &connection, const TNewRetailItem &item, const QDate &workingDate,
                   QString &errorText);

// The stock of an item in the fiscal year; 0 when there is no row or the
// statement fails.
double GetItemStock(fb::Transaction &transaction, int itemId, int fiscalYearId);

// The exclusions of one active bonus rule; -1 where a rule excludes nothing.
struct TBonusRuleExclusions
{
    int RuleId = 0;
    int VatId = -1;
    int ItemTypeId = -1;
    int Category[4] = {-1, -1, -1, -1};
};

// Whether the barcode's item is excluded from the rule: by VAT, item type or a
// category, or by the rule's list of excluded barcodes.
bool GetItemAttributes(fb::Transaction &transaction, const QString &barcode, const TBonusRuleExclusions &rule);

// A courier, a seller: id, code and name as the receipt keeps them (5 and 23 characters).
struct TPartyChoice
{
    int Id = 0;
    QString Code;
    QString Name;
};

// The courier with the code.
std::optional<TPartyChoice> SelectCourier(fb::Transaction &transaction, const QString &code);

// The active sellers, for the chooser and the materials dialog.
QList<TPartyChoice> ActiveSellers(fb::Transaction &transaction);

// The active seller with the code.
std::optional<TPartyChoice> FindActiveSeller(fb::Transaction &transaction, const QString &code);

// Whether a document's lines can be recalled by its barcode: 1 a document of kind
// 59, 2 unknown, 3 a receipt is already under way (saleCount above 1; the
// database is not read), 4 a document of another kind.
int FindReceiptByBarcode(fb::Transaction &transaction, const QString &barcode, int saleCount);

// One line of a recalled document, as the engine's sale line takes it.
struct TRecalledLine
{
    QString Barcode;
    QString Description;
    int PriceId = 0;
    int DepartmentNo = 0;
    int Kind = 0;
    int ItemId = 0;
    int ItemTypeId = 0;
    double Points = 0;
    double Price = 0;
    double Quantity = 0;
    double VatRate = 0;
    QChar VatLetter;
};

// The lines of the document with the barcode and its reference (series code and
// number, 15 characters). A line kind of 20 or more is entered as 0.
QList<TRecalledLine> RecallReceiptLines(fb::Transaction &transaction, const QString &barcode, QString &reference);
