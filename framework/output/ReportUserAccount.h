#pragma once

#include <QString>

namespace fb {
class Connection;
} // namespace fb

// What a report's own attachment (TUserSqlSession) needs of the station's main
// connection: the report user's account, made ready there.
struct TReportLogin
{
    QString User;
    QString Password; // over a server only
    // The database file a user the program made is made for (its tag on the
    // server); empty for a user the site names.
    QString Home;
    bool Server = false;
};

// The report user of main's database (UserSqlUserName()) with the role granted,
// and over a server its password (ReportUserPassword()).
TReportLogin PrepareReportLogin(fb::Connection &main);

// Over a server, makes the user when the server's security database does not
// list it to main and main has the rights; true when it did. A user that exists
// with another password is left for a station's start (RenewReportUser).
bool CreateMissingReportUser(fb::Connection &main, const TReportLogin &login);
