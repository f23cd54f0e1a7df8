#pragma once

#include <QString>

#include <functional>
#include <memory>

class TRemoteDbaseDM;
struct TRemoteCustomerRecord;

namespace fb {
class Connection;
class Query;
class Transaction;
}

// The customer and supplier refresh from the ERP connector: each party record is
// staged in TMP_CIMPORT; every 1,000 records and at the end the batch adds the
// new parties of the refresh's kind and rewrites the existing ones (matched by
// ACC_CODE within the kind). All statements run on one transaction, committed
// when the staging table is rebuilt and at the end.
class TPartyRefresh final
{
public:
    // kind: 2 customers, 1 suppliers.
    TPartyRefresh(fb::Connection &database, int kind);
    ~TPartyRefresh();

    int Received = 0;
    int New = 0;
    int Updated = 0;
    // The file variant commits (retaining) after each batch applied in the callback.
    bool CommitEachBatch = false;
    // Called after every record (the window shows the counter and runs the message loop).
    std::function<void()> Progress;

    // Counters to 0, the staging table anew, the connector's record callback set;
    // import runs the connector's import; then the last batch, commit and the run
    // record in section ("CUSTOMERS" or "SUPPLIERS"). An error of the import or of
    // the last batch rolls back what came after the last commit and is rethrown.
    void Run(TRemoteDbaseDM &connector, const std::function<void()> &import, const QString &section);

    // The record callback.
    void ImportRecord(const TRemoteCustomerRecord &record);

    static QString CreateTableSql();

private:
    void recreateTable();
    void applyBatch();
    int newParties();
    int updatedParties();

    fb::Connection &m_database;
    int m_kind;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<fb::Query> m_insert;
};

// "Εξαγωγή πελατών στο κεντρικό σύστημα": every customer sent to the connector.
class TCustomerExport final
{
public:
    TCustomerExport(fb::Connection &database, TRemoteDbaseDM &connector);
    ~TCustomerExport();

    // SELECT COUNT of the customers: the progress maximum.
    int Count();
    int Maximum = 0;
    int Position = 0;
    // "%*.*d / %*.*d": both numbers zero-padded to the digits of the maximum.
    QString Label() const;
    // Called after each send; the window runs the message loop when the position is a multiple of 3.
    std::function<void()> Progress;
    // Sends every customer, whole or not at all: the connector's run (RdbDM.h) is
    // put in place at the end, or rolled back when an error stops the loop or the
    // connector can no longer hold it (rethrown, with its words; Position 0).
    void Run();

private:
    fb::Connection &m_database;
    TRemoteDbaseDM &m_connector;
    std::unique_ptr<fb::Transaction> m_transaction;
};
