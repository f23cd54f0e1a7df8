#pragma once

#include "RepairRun.h"

#include <core/forms/ModlFrm.h>

#include <array>

class QCheckBox;
class QPushButton;
class TdxMemData;

// "Έλεγχος - Διόρθωση Αρχείων": the database check and repair dialog.
class TRepair1Form final : public T_ModalForm
{
    Q_OBJECT
public:
    explicit TRepair1Form(QWidget *parent = nullptr);
    ~TRepair1Form() override;

    void BtnOkClick();
    // Opens the print-destination dialog over the error list.
    void BtnErrorsClick();
    // The error list as the in-memory table the print dialog reads.
    std::unique_ptr<TdxMemData> ErrorTable() const;

    std::array<QCheckBox *, 8> ChkChecks{};
    QCheckBox *ChkRepair;
    QPushButton *BtnErrors;

private:
    QList<TRepairError> m_errors;
    bool m_ran = false;
};
