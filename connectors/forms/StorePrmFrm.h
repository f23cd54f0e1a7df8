#pragma once

#include <framework/recordforms/PForm.h>

class TVatRefGrid;

// "Παράμετροι BackOffice" of the store terminal link (kind 8): only the VAT
// codes of the kind; its REMOTE row holds no record.
class TRemoteStorePrmForm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TRemoteStorePrmForm(QWidget *parent = nullptr);
    ~TRemoteStorePrmForm() override;

    void LoadParams() override;
    // Keeps the kind's REMOTE row, with an empty RM_DATA.
    void SaveParams() override;

    TVatRefGrid *VatGrid;
};
