/*
 * Sets up the shared account window for expense accounts, with its own title and no payment type.
 */
#include "AccountExpForm.h"

#include <items/parties/AccountRules.h>

TAccountExpForm::TAccountExpForm(QWidget *parent) : TAccountForm(atExpense, parent)
{
    setObjectName(QStringLiteral("AccountExpForm"));
    setWindowTitle(tr("Λογαριασμοί Εξόδων"));
    HidePaymentType();
}
