#pragma once

#include <framework/recordforms/PForm.h>

class TDBLookupComboBox;

// "Παράμετροι Παραγωγής": the document series proposed for production documents
// (PRODUCE_DOCSERIES, -1 for none).
class TProductPrmFrm final : public T_ParamForm
{
    Q_OBJECT
public:
    explicit TProductPrmFrm(QWidget *parent = nullptr);
    ~TProductPrmFrm() override;

    void LoadParams() override;
    void SaveParams() override;

    TFIBDataSet *SeriesFDS;
    TDBLookupComboBox *SeriesCombo;

protected:
    void FormCreate() override;
};
