#pragma once

#include <connectors/erp/BinaryRecord.h>

#include <framework/recordforms/PForm.h>

class QLineEdit;
class QPushButton;
class TVatRefGrid;

// "Οδηγός επικοινωνίας Atlantis" (kind 6): the data source, login and day
// difference of the Atlantis connector, kept in the settings record of REMOTE
// row 6, and the kind's VAT codes. The password is only ever shown masked.
class TRemoteAtlantisPrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TRemoteAtlantisPrmForm(QWidget *parent = nullptr);
    ~TRemoteAtlantisPrmForm() override;

    void LoadParams() override;
    // Writes the whole record; a failed write refuses the save with its message.
    void SaveParams() override;
    // "Αρχικές Ρυθμίσεις": "Atlantis", "sa", no password (the day difference
    // stays), and every VAT category's code set to its own.
    void BtnDefaultClick();

    QLineEdit *PathEdit;
    QLineEdit *UserEdit;
    QLineEdit *PasswordEdit;
    QLineEdit *DateDiffEdit;
    QPushButton *BtnDefault;
    TVatRefGrid *VatGrid;

private:
    TBinaryRecord m_record;
};
