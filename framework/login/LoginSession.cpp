/*
 * Copies an accepted operator into the one session object, created on the first call to
 * CurrentLoginSession.
 */
#include "LoginSession.h"

#include "OperatorLogin.h"

void TLoginSession::Accept(const TOperatorRecord &user)
{
    UserId = user.UserId;
    UserGroupId = user.GroupId;
    UserName = user.Name;
    UserCode = user.Code;
    m_loggedIn = true;
}

TLoginSession &CurrentLoginSession()
{
    static TLoginSession session;
    return session;
}
