#pragma once

#include "AccountForm.h"

// "Λογαριασμοί Εσόδων": the trading-party window of income accounts.
class TAccountIncForm final : public TAccountForm
{
    Q_OBJECT
public:
    explicit TAccountIncForm(QWidget *parent = nullptr);
};
