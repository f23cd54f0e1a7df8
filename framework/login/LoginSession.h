#pragma once

#include <QString>

struct TOperatorRecord;

// The operator the program works for, as the log-in leaves it: what the main
// window reads as UserId, UserGroupId, UserName and UserCode. One object lives
// for the whole program (CurrentLoginSession) until the main window owns it.
class TLoginSession final
{
public:
    // Takes the accepted operator's id, group, name and code.
    void Accept(const TOperatorRecord &user);
    bool LoggedIn() const { return m_loggedIn; }

    int UserId = 0;
    int UserGroupId = 0;
    QString UserName;
    QString UserCode;

private:
    bool m_loggedIn = false;
};

TLoginSession &CurrentLoginSession();
