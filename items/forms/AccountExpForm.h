#pragma once

#include "AccountForm.h"

// "Λογαριασμοί Εξόδων": the trading-party window of expense accounts.
class TAccountExpForm final : public TAccountForm
{
    Q_OBJECT
public:
    explicit TAccountExpForm(QWidget *parent = nullptr);
};
