#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class TFIBDataSet;

namespace fb {
class Query;
class Transaction;
}

// The rows of a document (RECEIPT, ITEMSALE, PAYMENT) are written in one place:
// each table has one list of the columns the program writes (DocumentRowWriter.cpp),
// every column marked with the writers that write it. A writer's statements take
// exactly its columns, so a new column is added to that list once and marked for
// the writers that fill it.

enum class TDocumentTable { Receipt, ItemSale, Payment };

// The writers of document rows, as marks of a column; a writer may combine them.
enum TDocumentWriter : unsigned {
    dwWindow = 1u << 0,     // the document windows (TDocForm, TDocumentForm, TReceiptForm)
    dwStockCount = 1u << 1, // what the physical inventory's lines write beyond the window's
    dwAccount = 1u << 2,    // account documents, a header only
    dwHeadless = 1u << 3,   // TDocumentDataSets: imports, tests, benches
    dwTill = 1u << 4,       // the till's receipt store
    dwRegister = 1u << 5,   // the host of the on-line cash registers
    dwTransfer = 1u << 6,   // the copy of a transfer for the receiving warehouse: what it takes from the source
    dwWaiter = 1u << 7,        // the waiter-terminal server's orders and receipts
    dwPartnerImport = 1u << 8, // documents a partner sends (e-shop orders, OK Markets purchases)
    dwStoreTerminal = 1u << 9, // the store terminal's documents
    dwStaging = 1u << 10,      // deliveries taken from the ERP staging tables
    dwPartnerSales = 1u << 11, // the sales a partner chain's tills report (ZUV)
};
using TDocumentWriters = unsigned;

// The columns the writers write, key first, in the table's order.
QStringList DocumentColumns(TDocumentTable table, TDocumentWriters writers);
// The table's name and its key columns (RC_ID, RC_POS; IS_ID; PT_ID).
QString DocumentTableName(TDocumentTable table);
QStringList DocumentKey(TDocumentTable table);

// The statements of a dataset that writes the table as the writers do: insert of
// their columns, update of their columns but the key, delete, both by the key's
// ":OLD_" values.
struct TDocumentStatements
{
    QString Insert;
    QString Modify;
    QString Delete;
};
TDocumentStatements DocumentStatements(TDocumentTable table, TDocumentWriters writers);
// Sets the dataset's insert, modify and delete statements to DocumentStatements.
void SetDocumentStatements(TFIBDataSet &dataSet, TDocumentTable table, TDocumentWriters writers);

// A value the server gives a column as the row is inserted.
enum class TServerValue {
    CurrentTimestamp, // CURRENT_TIMESTAMP
    NextKey,          // the table's generator (RECEIPT_SEQ, ITEMSALE_SEQ, PAYMENT_SEQ), one up
};

// Inserts rows of one table as one writer: the values are set by column name and
// stay for the next row, a column may be left to the server; the statement is
// prepared once at the first row. Setting a column the writer does not write, or
// inserting while one of its columns has no value, is a programming error and
// throws std::logic_error. A failing insert throws the database's error. A stored
// row is copied by reading its values with ReadRow and setting them with SetRow.
class TDocumentRowWriter
{
public:
    TDocumentRowWriter(fb::Transaction &transaction, TDocumentTable table, TDocumentWriters writer);
    ~TDocumentRowWriter();
    TDocumentRowWriter(const TDocumentRowWriter &) = delete;
    TDocumentRowWriter &operator=(const TDocumentRowWriter &) = delete;

    TDocumentRowWriter &Set(const QString &column, const QVariant &value);
    // Sets every column the row names, as Set does.
    TDocumentRowWriter &SetRow(const QVariantMap &row);
    // The values of this writer's columns, but those the server gives, in the row a
    // select of the table stands on.
    QVariantMap ReadRow(const fb::Query &stored) const;
    // The column takes the server's value in every row (before the first Insert).
    TDocumentRowWriter &ByServer(const QString &column, TServerValue value);
    void Insert();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
