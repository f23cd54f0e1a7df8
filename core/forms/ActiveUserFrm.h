#pragma once

#include "ModlFrm.h"

class QLabel;

// How many connections the database has now.
class TActiveUserFrm final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TActiveUserFrm(QWidget *parent = nullptr);
    ~TActiveUserFrm() override;

    QLabel *LblUsers;
};
