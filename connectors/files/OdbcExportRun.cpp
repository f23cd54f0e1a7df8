/*
 * Holds a borrowed connection in manual commit mode while a run is open; a non-null m_connection
 * marks the open run, so the connection must outlive it.
 */
#include "OdbcExportRun.h"

#include <connectors/odbc/OdbcConnection.h>
#include <connectors/odbc/OdbcError.h>

#include <QCoreApplication>

#include <utility>

void TOdbcExportRun::Begin(odbc::Connection *connection)
{
    if (m_connection || !connection || !connection->IsOpen())
        return;
    connection->SetAutoCommit(false);
    m_connection = connection;
}

bool TOdbcExportRun::Commit(QString &error)
{
    if (!m_connection)
        return true;
    // The pointer is cleared first, so the run is over even if the commit fails, and a later
    // Rollback does nothing.
    odbc::Connection *connection = std::exchange(m_connection, nullptr);
    try {
        connection->Commit();
        connection->SetAutoCommit(true);
        return true;
    } catch (const odbc::Error &failure) {
        error = QCoreApplication::translate("TOdbcExportRun", "Η εμπορική εφαρμογή δεν δέχτηκε την ενημέρωση: %1")
                    .arg(failure.Text());
        try {
            // Rollback must precede SetAutoCommit(true), because ODBC commits an open transaction
            // when autocommit is switched on.
            connection->Rollback();
            connection->SetAutoCommit(true);
        } catch (const odbc::Error &) {
            // The link is gone; its transaction went with it.
        }
        return false;
    }
}

void TOdbcExportRun::Rollback()
{
    if (!m_connection)
        return;
    odbc::Connection *connection = std::exchange(m_connection, nullptr);
    try {
        connection->Rollback();
        connection->SetAutoCommit(true);
    } catch (const odbc::Error &) {
        // The link is gone; its transaction went with it.
    }
}
