/*
 * Opens the log-in and supervisor dialogs modally and turns their results into plain answers for
 * the callers.
 */
#include "LoginCommands.h"

#include "GUserFrm.h"
#include "LoginSession.h"
#include "SVisorFrm.h"
#include "SupervisorState.h"

#include <core/ModalResult.h>

bool CheckSupervisorPassword(QWidget *parent)
{
    if (SupervisorPasswordState() == TSupervisorState::Set)
        return true;
    TSuperVisorForm form(parent);
    return form.exec() == mrOk;
}

bool LogInOperator(QWidget *parent, TLoginSession &session)
{
    TSelectUserForm form(parent);
    if (form.exec() != mrOk || !form.PasswordAccepted)
        return false;
    // Accept copies the row, which belongs to the form and goes with it on return.
    session.Accept(form.AcceptedUser());
    return true;
}

void ShowSupervisorDialog(QWidget *parent)
{
    TSuperVisorForm form(parent);
    form.exec();
}
