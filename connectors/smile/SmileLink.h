#pragma once

namespace odbc {
class Connection;
}

// The link "odbcdb" of the main window's ERP connector, after the connection
// check every Smile window makes at creation: when the connector is not
// connected the main window recreates it once. nullptr when still not connected.
odbc::Connection *SmileErpLink();
