#pragma once

namespace fb {
class Connection;
class DatabaseError;
}

// The till's connection to the site's database server: whether an error says it
// went away (the server stopped, the link broke, the attachment was ended), and
// the connection opened again with the parameters it had.

// The error of a call that found the connection gone.
bool IsConnectionLost(const fb::DatabaseError &error);

// Closes what is left of the connection and opens it again; false while the server
// cannot be reached. The transactions on it end with the old attachment; those
// started again run on the new one, and prepared statements prepare again.
bool ReopenConnection(fb::Connection &connection);
