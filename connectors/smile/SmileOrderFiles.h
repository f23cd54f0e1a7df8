#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace odbc {
class Connection;
}

// What the order-file window selects: open Smile purchase orders by date,
// supplier code range and order series, for one store.
struct TSmileOrderFileSelection
{
    QDate fromDate;
    QDate toDate;
    QString supplierFrom;
    QString supplierTo;
    QStringList series; // the checked series codes
    QString store;      // "599" or "598"
    int promotion = 0;
};

// The two order files of the partner chain from Smile purchase orders.
class TSmileOrderFiles final
{
public:
    TSmileOrderFiles(odbc::Connection &connection, const TSmileOrderFileSelection &selection);

    QString HeaderFileName() const; // "PRHD<store>.SEQ"
    QString LineFileName() const;   // "PRDT<store>.SEQ"

    // One header record per order, in order code order.
    QByteArray HeaderText();
    // One line record per used order line.
    QByteArray LineText();

private:
    odbc::Connection &m_connection;
    TSmileOrderFileSelection m_selection;
};

// Deletes an existing file of that name and writes text as a new file; false
// when either fails.
bool ReplaceFile(const QString &fileName, const QByteArray &text);
