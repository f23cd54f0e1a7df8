#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace fb {
class Transaction;
}

// The documents the store handhelds post (STORE_DOC with its lines in
// STORE_DOCITEM) and the statements the back office reads them with.

// The type of a store document (SD_TYPE); the handheld function of a type has
// the right JOB_ID 200 + type. 4 is the item information, which posts nothing.
enum StoreDocumentType {
    sdtReceipts = 1,
    sdtOrders = 2,
    sdtInvoices = 3,
    sdtItemInfo = 4,
    sdtLabels = 5,
    sdtPriceLists = 6,
    sdtStockCounts = 7,
    sdtDockets = 8,
};

// The documents of the types, newest first, with user, warehouse and line count:
// every user's for operators of group 0, else only those of :USERID.
QString StoreDocumentListSql(const QList<int> &types, bool groupZero);

// The documents of type :SD_TYPE for the document browser, as above.
QString StoreDocumentBrowserSql(bool groupZero);

// The lines of document :id whose barcode has an item price in force, with the
// item's code, supplier code, description and price.
QString StoreDocumentLinesSql();

// Whether the operator's group (USERS.UG_ID) is group 0.
bool IsGroupZeroUser(fb::Transaction &transaction, int userId);

// One line of the pick list's answer: "%-15s<sep>%8.2f" of the barcode and the
// price (type 6 among the types) or the quantity, for the order form (type 2)
// followed by "<sep>%-39s" of the description. The number has the decimal ",".
QString StoreDocumentLineText(const QList<int> &types, QChar separator, const QString &barcode, double price,
                              double quantity, const QString &description);

// The lines of a document as the importing windows read them, joined by CR LF.
QString StoreDocumentLinesText(fb::Transaction &transaction, int documentId, const QList<int> &types,
                               QChar separator);
