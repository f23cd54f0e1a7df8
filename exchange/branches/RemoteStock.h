#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class TIBData;

namespace fb {
class Transaction;
}

// A store of the chain that another store can read stock from.
struct TStoreBranch
{
    QString Code;
    QString Desc;
    qint64 Serial = 0;
};

// One item price's stock in one store.
struct TRemoteStockRow
{
    QString Branch;
    QString Code;
    QString Barcode;
    QString Color;
    QString Size;
    double Remain = 0.0;
};

// The head office's serial numbers begin with the digits 1003.
bool IsHeadOfficeSerialText(qint64 serial);

// The local BRANCH rows by code, without the head office's and this site's own
// (ownSerial); false when the table has no row or cannot be read.
bool ListStoreBranches(fb::Transaction &local, qint64 ownSerial, QList<TStoreBranch> &stores);

// The stock of the item with code itemCode in a store's database, per item price,
// in the store's current fiscal year: opening plus movements in minus out over
// its accounting periods.
QList<TRemoteStockRow> ReadStoreStock(fb::Transaction &store, const QString &storeDesc, const QString &itemCode);

// Connects remote to the store whose local BRANCH row has the serial (its
// BR_SERVER + ":" + BR_DATABASE) and appends its rows of the item; the number of
// rows read, -1 when the store is not listed or cannot be reached. The
// connection stays open until the next one.
int GetRemoteStock(fb::Transaction &local, TIBData &remote, qint64 serial, const QString &itemCode,
                   QList<TRemoteStockRow> &rows);
