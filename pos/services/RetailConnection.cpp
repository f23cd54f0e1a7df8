#include "RetailConnection.h"

#include <core/db/fbconnection.h>
#include <core/db/fberror.h>

#include <exception>

bool IsConnectionLost(const fb::DatabaseError &error)
{
    constexpr long shutdown = 335544528;       // isc_shutdown: the database was shut down
    constexpr long networkError = 335544721;   // isc_network_error: the server cannot be reached
    constexpr long readError = 335544726;      // isc_net_read_err
    constexpr long writeError = 335544727;     // isc_net_write_err
    constexpr long lostConnection = 335544741; // isc_lost_db_connection
    constexpr long attachmentShut = 335544856; // isc_att_shutdown: the attachment was ended
    for (const long code : {shutdown, networkError, readError, writeError, lostConnection, attachmentShut}) {
        if (error.holds(code))
            return true;
    }
    return false;
}

bool ReopenConnection(fb::Connection &connection)
{
    try {
        connection.close();
    } catch (const std::exception &) {
        // A broken link cannot be detached: what is left of it is released.
    }
    try {
        connection.open();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
