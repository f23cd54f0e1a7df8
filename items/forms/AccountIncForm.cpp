/*
 * Fixes the general account window to income accounts and hides its payment type.
 */
#include "AccountIncForm.h"

#include <items/parties/AccountRules.h>

TAccountIncForm::TAccountIncForm(QWidget *parent) : TAccountForm(atIncome, parent)
{
    setObjectName(QStringLiteral("AccountIncForm"));
    setWindowTitle(tr("Λογαριασμοί Εσόδων"));
    HidePaymentType();
}
