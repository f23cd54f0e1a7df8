#pragma once

#include <QString>

namespace odbc {
class Connection;
}

// One export run of a database ERP (the sales update's stock, documents and
// payments, the customer export) as one transaction of the ERP's connection: the
// rows reach the ERP together when the run commits (the caller's marks are
// committed right after) or none does. Begin turns autocommit off once per run;
// Commit and Rollback end the run and turn it back on.
class TOdbcExportRun final
{
public:
    void Begin(odbc::Connection *connection);
    // True when there is nothing to commit; false with the words of the ERP's refusal.
    bool Commit(QString &error);
    void Rollback();
    bool Active() const { return m_connection != nullptr; }

private:
    odbc::Connection *m_connection = nullptr;
};
