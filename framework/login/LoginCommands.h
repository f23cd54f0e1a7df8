#pragma once

class QWidget;
class TLoginSession;

// The supervisor check of the start-up chain: true at once while a supervisor
// password is set; otherwise the supervisor dialog must end with OK.
bool CheckSupervisorPassword(QWidget *parent);
// The operator log-in: true, with the session taking the accepted operator,
// only when the dialog ends with OK and a password was accepted; otherwise the
// session keeps the previous operator.
bool LogInOperator(QWidget *parent, TLoginSession &session);
// The menu command "Διαχειριστής".
void ShowSupervisorDialog(QWidget *parent);
